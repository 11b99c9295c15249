// Naming of result graphs and curves for the curve-information window and the legend.
#include "graphs/curve_identification_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "graphs/scale_popup_panel.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/curve_math.h"
#include "model/defect.h"
#include "model/ids_acpanel.h"
#include "model/ids_aspanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_curvefitplotpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/ids_recresultpanel.h"
#include "model/ids_scriptplotpanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "model/recorder.h"
#include "model/simulation_record.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

int originalpanelh = 0;
int originalcontrol = 0;
PlotListLookup scriptPlotLookup = nullptr;
PlotListLookup curveFitPlotLookup = nullptr;

namespace {

constexpr double kDegree = 0.0174532925199433;
constexpr double kTwoPi = 6.283185307179586;
constexpr int kChargeView = 2;  // occupation view ring: the charge distribution

int IntValue(int panel, int control) {
    int v = 0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

int CtrlAttr(int panel, int control, int attr) {
    int v = 0;
    ui::GetCtrlAttributeInt(panel, control, attr, v);
    return v;
}

// A value of an array at a point; 0 outside it.
double At(const std::vector<double>& v, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : 0.0;
}
double At(const NodeArray& v, int i) {
    return i >= 0 && i < static_cast<int>(kNodes) ? v[static_cast<std::size_t>(i)] : 0.0;
}
bool NodeInRange(int i) { return i >= 0 && i < static_cast<int>(kNodes); }

// ---------------------------------------------------------------------------------------------
// Graph titles
// ---------------------------------------------------------------------------------------------

std::string OneToggle(int panel, int toggle) {
    return IntValue(panel, toggle) == 1 ? "\n(log-lin plot)" : "\n(lin-lin plot)";
}
std::string FrequencyToggle(int panel, int toggle) {
    return IntValue(panel, toggle) == 1 ? "\n(log-log plot)" : "\n(lin-log plot)";
}
std::string TwoToggles(int panel, int xToggle, int yToggle) {
    const bool x = IntValue(panel, xToggle) == 1, y = IntValue(panel, yToggle) == 1;
    if (x && y) return "\n(log-log plot)";
    if (x) return "\n(lin-log plot)";
    if (y) return "\n(log-lin plot)";
    return "\n(lin-lin plot)";
}

std::string SelectedLabel(int panel, int list) {
    int index = -1;
    std::string label;
    if (ui::GetCtrlIndex(panel, list, index) >= 0 && index >= 0) ui::GetLabelFromIndex(panel, list, index, label);
    return label;
}

// Where the window goes relative to the panel. A listed graph has the window beside it, where
// the back end laid the graph out; `fixed` offsets are the panel's own.
struct Offsets {
    int top = 0;
    int left = 0;
    bool fixed = false;
};

std::string AcTitle(int mode, bool top) {
    static const char* const kTop[6] = {
        "AC currents (jn, jp, jd and jtot vs. position x)\n(amplitude of complex j-phasors)\n(normalised to AC "
        "excitation = 1 kT/q)",
        "AC currents (jn, jp, jd and jtot vs. position x)\n(real part of complex j-phasors)\n(normalised to AC "
        "excitation = 1 kT/q)",
        "AC energy levels (EFn, EFp and Phi vs. x)\n(amplitude of complex phasors)\n(normalised to AC excitation = 1 "
        "kT/q)",
        "AC energy levels (EFn, EFp and Phi vs. x)\n(realpart of complex phasors)\n(normalised to AC excitation = 1 "
        "kT/q)",
        "AC charge densities (n, p, defects, total vs. position x)\n(amplitude of complex phasors)\n(normalised to AC "
        "excitation = 1 kT/q)",
        "AC charge densities (n, p, defects, total vs. position x)\n(real part of complex phasors)\n(normalised to AC "
        "excitation = 1 kT/q)"};
    static const char* const kBottom[6] = {
        "AC currents (jn, jp, jd and jtot vs. position x)\n(phase of complex j-phasors)",
        "AC currents (jn, jp, jd and jtot vs. position x)\n(imaginary part of complex j-phasors)\n(normalised to AC "
        "excitation = 1 kT/q)",
        "AC energy levels (EFn, EFp and Phi vs. x)\n(phase of complex phasors)",
        "AC energy levels (EFn, EFp and Phi vs. x)\n(imaginary part of of complex phasors)\n(normalised to AC "
        "excitation = 1 kT/q)",
        "AC charge densities (n, p, defects, total vs. position x)\n(phase of complex phasors)",
        "AC charge densities (n, p, defects, total vs. position x)\n(imaginary part of complex phasors)\n(normalised "
        "to AC excitation = 1 kT/q)"};
    if (mode < 0 || mode > 5) return {};
    return top ? kTop[mode] : kBottom[mode];
}

std::string QeTitle(int panel) {
    const bool absolute = IntValue(panel, QEPANEL_ABSOLUTE) != 0;
    std::string quantity;
    switch (IntValue(panel, QEPANEL_QUANTITY)) {
        case 1: quantity = "QE\xB2"; break;
        case 2: quantity = "hv*QE"; break;
        case 3: quantity = "(hv*QE)\xB2"; break;
        case 6: quantity = "normalised QE"; break;
        case 9: quantity = "SR"; break;
        default: quantity = "QE"; break;
    }
    std::string title = "Quantum efficiency: ";
    if (absolute) title += "|";
    title += quantity;
    if (absolute) title += "|";
    title += IntValue(panel, QEPANEL_PLOT_ABSCISSA) == 0 ? "(photon energy)" : "(lambda)";
    title += absolute ? "\n(absolue value)" : "\n(algebraic value)";
    return title;
}

std::string IvTitle(int panel) {
    const bool absolute = IntValue(panel, IVPANEL_ABSOLUTE_J) == 1;
    switch (IntValue(panel, IVPANEL_CURRENT_MODE)) {
        case 1: return absolute ? "|J|-V curve, scaled to Jsc: J(V)/Jsc" : "J-V curve, scaled to Jsc: J(V)/Jsc";
        case 2: return absolute ? "|J|-V curve, shifted over Jsc: J(V)+Jsc" : "J-V curve, shifted over Jsc: J(V)+Jsc";
        default: return absolute ? "|J|-V curve: J(V)" : "J-V curve: J(V)";
    }
}

// The title and offsets of a listed graph; false for a control the panel does not list.
bool GraphTitle(int panel, int control, std::string& title, Offsets& o) {
    if (panel == ebpanelhandle) {
        switch (control) {
            case EBPANEL_BANDS: title = "Energy bands\n(EC, EV, EFn and EFp versus position x)"; return true;
            case EBPANEL_DENSITIES: title = "Carrier densities\n(n, p and |rho| versus position x)"; return true;
            case EBPANEL_CURRENTS: title = "Current densities\n(Jn, Jp and Jtotal versus position x)"; return true;
            case EBPANEL_OCCUPATIONS: title = "Occupation of traps\n(ft versus position x)"; return true;
            default: return false;
        }
    }
    if (panel == ivpanelhandle) {
        if (control == IVPANEL_GRAPH) {
            title = IvTitle(panel) + OneToggle(panel, IVPANEL_LINLOG);
            return true;
        }
        if (control == IVPANEL_RECOMBINATION_GRAPH) {
            title = "Recombination currents vs. voltage\n(for last simulated I-V curve)" +
                    OneToggle(panel, IVPANEL_RECOMBINATION_LINLOG);
            return true;
        }
        return false;
    }
    if (panel == cvpanelhandle) {
        switch (control) {
            case CVPANEL_CAPACITANCE:
                title = "Capacitance-voltage curve: C(V)" +
                        TwoToggles(panel, CVPANEL_CAPACITANCE_V_LINLOG, CVPANEL_CAPACITANCE_LINLOG);
                return true;
            case CVPANEL_CONDUCTANCE:
                title = "Conductance-voltage curve: G(V)" +
                        TwoToggles(panel, CVPANEL_CONDUCTANCE_V_LINLOG, CVPANEL_CONDUCTANCE_LINLOG);
                return true;
            case CVPANEL_MOTT_SCHOTTKY: title = "Mott-Schottky plot: 1/C^2 (V)"; return true;
            case CVPANEL_DOPING:
                title = IntValue(panel, CVPANEL_DOPING_ABSCISSA) == 1
                            ? "Apparent doping profile N(W)\n(from the local slope of the Mott-Schottky plot)"
                            : "Apparent doping profile N(x)\n(from the local slope of the Mott-Schottky plot\nand an "
                              "assumed position of the junction and side of the SCL)";
                title += OneToggle(panel, CVPANEL_DOPING_LINLOG);
                return true;
            default: return false;
        }
    }
    if (panel == cfpanelhandle) {
        switch (control) {
            case CFPANEL_CAPACITANCE:
                title = "Capacitance-frequency curve: C(f)" + FrequencyToggle(panel, CFPANEL_CAPACITANCE_LINLOG);
                return true;
            case CFPANEL_NYQUIST: title = "Nyquist plot of impedance: Im(Z) vs. Re(Z)"; return true;
            case CFPANEL_CONDUCTANCE:
                title = "Conductance-frequency curve: G(f)" + FrequencyToggle(panel, CFPANEL_CONDUCTANCE_LINLOG);
                return true;
            case CFPANEL_CONDUCTANCE_OVER_OMEGA:
                // Its axis follows the conductance switch, so its suffix does too.
                title = "Conductance in G/omega vs. f plot" + FrequencyToggle(panel, CFPANEL_CONDUCTANCE_LINLOG);
                return true;
            default: return false;
        }
    }
    if (panel == qepanelhandle) {
        if (control != QEPANEL_GRAPH) return false;
        title = QeTitle(panel);
        return true;
    }
    if (panel == acpanelhandle) {
        int ring = 0;
        bool top = false;
        switch (control) {
            case ACPANEL_GRAPH_3: ring = ACPANEL_LEFT_QUANTITY, top = true; break;
            case ACPANEL_GRAPH_1: ring = ACPANEL_LEFT_QUANTITY; break;
            case ACPANEL_GRAPH_4: ring = ACPANEL_RIGHT_QUANTITY, top = true; break;
            case ACPANEL_GRAPH_2: ring = ACPANEL_RIGHT_QUANTITY; break;
            default: return false;
        }
        const std::string t = AcTitle(IntValue(panel, ring), top);
        if (!t.empty()) title = t;
        return true;
    }
    if (panel == generationpanelhandle) {
        if (control == GENERATIONPANEL_GENERATION) {
            title = "Generation-recombination profiles\n(various G and R functions versus position x)";
            return true;
        }
        if (control == GENERATIONPANEL_OCCUPATIONS) {
            title = "Occupation of traps\n(ft versus position x)";
            return true;
        }
        return false;
    }
    if (panel == recresultpanelhandle) {
        if (control != RECRESULTPANEL_GRAPH) return false;
        title = "Results of batch-recording\n" + SelectedLabel(panel, RECRESULTPANEL_PROPERTIES) +
                "\nx-axis: " + SelectedLabel(panel, RECRESULTPANEL_ABSCISSA);
        return true;
    }
    if (panel == scriptplotpanelhandle) {
        if (control != SCRIPTPLOTPANEL_GRAPH) return false;
        // The list of plotted script curves names the graph.
        title = "Visualisation of script variables\n" + SelectedLabel(panel, SCRIPTPLOTPANEL_PLOTS);
        return true;
    }
    if (panel == ASpanelhandle) {
        if (control != ASPANEL_GRAPH) return false;
        title = "Results of Admittance Spectroscopy";
        return true;
    }
    if (panel == curvefitplotpanelhandle) {
        const bool listed =
            measurement_graph_duplicated == 0 ? control == CURVEFITPLOTPANEL_GRAPH : control == duplicatecontrol;
        if (!listed) return false;
        ui::GetCtrlAttributeString(panel, CURVEFITPLOTPANEL_GRAPH, ui::ATTR_LABEL_TEXT, title);
        ui::Value h = 0, w = 0, infoH = 0;
        ui::GetPanelAttribute(panel, ui::PATTR_HEIGHT, h);
        ui::GetPanelAttribute(panel, ui::PATTR_WIDTH, w);
        ui::GetPanelAttribute(curveinfohandle, ui::PATTR_HEIGHT, infoH);
        auto asInt = [](const ui::Value& v) { return std::holds_alternative<int>(v) ? std::get<int>(v) : 0; };
        o.top = asInt(h) - asInt(infoH);
        o.left = asInt(w) / 2;
        o.fixed = true;
        return true;
    }
    return false;
}

bool KnownPanel(int panel) {
    for (int p :
         {ebpanelhandle, ivpanelhandle, cvpanelhandle, cfpanelhandle, qepanelhandle, acpanelhandle,
          generationpanelhandle, recresultpanelhandle, scriptplotpanelhandle, ASpanelhandle, curvefitplotpanelhandle})
        if (p != 0 && p == panel) return true;
    return false;
}

int PanelInt(int panel, int attr) {
    ui::Value v = 0;
    ui::GetPanelAttribute(panel, attr, v);
    return std::holds_alternative<int>(v) ? std::get<int>(v) : 0;
}

// ---------------------------------------------------------------------------------------------
// Point texts
// ---------------------------------------------------------------------------------------------

void AppendPoint(std::string& text, int index, double x, const std::string& xName, double y, const std::string& yName) {
    ui::Fmt(text, "%s[a]<point # %i", index);
    ui::Fmt(text, "%s[a]<\n%f[w13p4e2] %s", x, xName);
    ui::Fmt(text, "%s[a]<\n%f[w13p4e2] %s", y, yName);
}

}  // namespace

std::string UnitFromParameterName(const std::string& name) {
    const std::size_t open = name.find('[');
    if (open == std::string::npos) return {};
    const std::size_t close = name.find(']', open + 1);
    if (close == std::string::npos) return {};
    std::string unit = "(";
    unit.append(name, open + 1, close - open - 1);
    return unit += ")";
}

namespace {

// ---------------------------------------------------------------------------------------------
// Texts of defect curves
// ---------------------------------------------------------------------------------------------

const char* DefectType(int t) { return t >= 0 && t < NDEFECTTYPE ? defectTypeStrings[t] : ""; }
const char* LevelKind(int k) { return k >= 0 && k < NDEFLEVTYPE ? deflevTypeStrings[k] : ""; }
const char* Optical(int o) { return o == 1 ? "optically active" : "not optically active"; }
const char* Reference(int r) {
    if (r == 1) return "Ei + ";
    if (r == 2) return "EC - ";
    return "EV + ";
}
const char* DistributionShort(int d) {
    static const char* const kNames[5] = {"single level", "uniform band", "Gaussian band", "conduction band tail",
                                          "valence band tail"};
    return d >= 0 && d < 5 ? kNames[d] : "";
}
const char* DistributionLong(int d) {
    static const char* const kNames[5] = {
        "single level", "uniform band (central level shown)", "Gaussian band (central level shown)",
        "conduction band tail (edge level shown)", "valence band tail (edge level shown)"};
    return d >= 0 && d < 5 ? kNames[d] : "";
}

// The counts of the displayed state.
struct Counts {
    const CalculationParameters* calc = nullptr;
    int layers() const { return calc ? std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS) : 0; }
    int defects(int L) const { return calc ? std::clamp(calc->srhteller[L], 0, MAX_NUM_DEFECTS) : 0; }
    int levels(int L, int D) const {
        return calc ? std::clamp(calc->srh[L][D][0].numberoflevels, 0, MAX_NUM_LEVELS) : 0;
    }
    int subLevels() const { return calc ? std::clamp(calc->defectdiscretisations, 1, MAX_NUM_ENERGYLEVELS) : 1; }
};

std::string LayerName(int L) { return L >= 0 && L < MAX_NUM_LAYERS ? zonnecel.layer[L].name : std::string(); }

struct Found {
    bool found = false;
    double x = 0.0, y = 0.0;
};

// Occupation and metastable-fraction curves; `handles` and `meta` are the stores of the graph.
template <typename OccupationHandles, typename MetaHandles>
Found OccupationCurve(int plotHandle, int point, const OccupationHandles& handles, const MetaHandles& meta,
                      std::string& text) {
    Found f;
    const Counts counts{currentCalcVars.calcParas};
    const int view = IntValue(ebpanelhandle, EBPANEL_OCCUPATION_MODE);
    const int electrons = IntValue(ebpanelhandle, EBPANEL_OCCUPATION_ELECTRONS);
    const bool charge = view == kChargeView;
    const EnergyBandPlots& eb = EBplots;
    const bool inRange = NodeInRange(point);
    for (int L = 0; L < counts.layers() && !f.found; ++L) {
        for (int D = 0; D < counts.defects(L) && !f.found; ++D) {
            const int nv = counts.levels(L, D);
            // Only the charge view draws the state beyond the last level.
            const int states = charge ? nv + 1 : nv;
            const int dist = eb.distribution[L][D];
            const int nsub = dist == 0 ? 1 : counts.subLevels();
            for (int S = 0; S < states && !f.found; ++S)
                for (int E = 0; E < counts.subLevels() && !f.found; ++E) {
                    if (handles[L][D][S][E] != plotHandle) continue;
                    f.found = true;
                    const char* type = DefectType(eb.defect_type[L][D]);
                    if (charge) {
                        const int firstKind = eb.level_kind[L][D][0];
                        const int chargeOfState = firstKind == 0 ? 0 : firstKind - 3 - S;
                        std::string energy;
                        if (S == 0)
                            ui::Fmt(energy, "%s<%f[w7p4]", eb.ft_Et[L][D][0][E]);
                        else if (S < nv)
                            ui::Fmt(energy, "%s<(%f[w7p4]; %f[w7p4])", eb.ft_Et[L][D][S - 1][E], eb.ft_Et[L][D][S][E]);
                        else
                            ui::Fmt(energy, "%s<%f[w7p4]", eb.ft_Et[L][D][S - 1][E]);
                        ui::Fmt(text,
                                "%s<occupation probability of traps:\n charge distribution\n\tLayer %i = %s, trap #%i, "
                                "charge: %i\n%s type; %s\n(sub-level %i/%i at %s%s eV)",
                                L + 1, LayerName(L), D + 1, chargeOfState, type, DistributionShort(dist), E + 1, nsub,
                                Reference(eb.energy_reference[L][D]), energy);
                        if (inRange) f.y = eb.ft_holes(point, L, D, S, E);
                    } else {
                        const char* heading =
                            electrons != 0
                                ? "occupation probability of traps: electron occupation\n [VELDO 2.8 and earlier]"
                                : "occupation probability of traps: hole occupation";
                        ui::Fmt(text,
                                "%s<%s\n\tLayer %i = %s, trap #%i, level #%i {%s}\n%s type; %s; %s\n(sub-level %i/%i "
                                "at %s%f[w7p4] eV)",
                                heading, L + 1, LayerName(L), D + 1, S + 1, LevelKind(eb.level_kind[L][D][S]), type,
                                DistributionShort(dist), Optical(eb.optically_active[L][D][S]), E + 1, nsub,
                                Reference(eb.energy_reference[L][D]), eb.ft_Et[L][D][S][E]);
                        if (inRange)
                            f.y = electrons != 0 ? eb.ft_electrons(point, L, D, S, E) : eb.ft_holes(point, L, D, S, E);
                    }
                    if (inRange) f.x = eb.ft_x(point, L, D, E);
                }
        }
        for (int T = 0; T < static_cast<int>(kTransitions) && !f.found; ++T) {
            if (meta[L][T] != plotHandle) continue;
            f.found = true;
            ui::Fmt(text, "%s<%s\n\tLayer %i = %s; transition %i",
                    electrons != 0 ? "fraction of metastable defects in acceptor configuration"
                                   : "fraction of metastable defects in donor configuration",
                    L + 1, LayerName(L), T + 1);
            if (inRange) {
                f.x = eb.ftmeta_x[point][L][T];
                f.y = electrons != 0 ? eb.ftmeta_acceptor[point][L][T] : eb.ftmeta_donor[point][L][T];
            }
        }
    }
    return f;
}

Found EnergyBandCurve(int control, int plotHandle, int point, std::string& text) {
    Found f;
    const EnergyBandPlots& eb = EBplots;
    auto simple = [&](int handle, const char* name, const NodeArray& y) {
        if (f.found || handle != plotHandle) return;
        f.found = true;
        text = name;
        f.x = At(eb.x_um, point);
        f.y = At(y, point);
    };
    if (control == EBPANEL_BANDS) {
        simple(eb.EC_plothandle, "Conduction band: EC(x)", eb.EC);
        simple(eb.EV_plothandle, "Valence band: EV(x)", eb.EV);
        simple(eb.EFn_plothandle, "Electron Fermi level: EFn(x)", eb.EFn);
        simple(eb.EFp_plothandle, "Hole Fermi level: EFp(x)", eb.EFp);
        const Counts counts{currentCalcVars.calcParas};
        const bool inRange = NodeInRange(point);
        for (int L = 0; L < counts.layers() && !f.found; ++L) {
            for (int D = 0; D < counts.defects(L) && !f.found; ++D)
                for (int K = 0; K < counts.levels(L, D) && !f.found; ++K) {
                    if (eb.Et_plothandles[L][D][K] != plotHandle) continue;
                    f.found = true;
                    ui::Fmt(text,
                            "%s<trap level Et(x): layer %i, trap #%i, level #%i {%s}\nlayer = %s\n%s type; %s\n %s",
                            L + 1, D + 1, K + 1, LevelKind(eb.level_kind[L][D][K]), LayerName(L),
                            DefectType(eb.defect_type[L][D]), Optical(eb.optically_active[L][D][K]),
                            DistributionLong(eb.distribution[L][D]));
                    if (inRange) f.x = eb.Et_x[point][L][D][K], f.y = eb.Et[point][L][D][K];
                }
            for (int T = 0; T < static_cast<int>(kTransitions) && !f.found; ++T) {
                if (eb.ETR_plothandles[L][T] != plotHandle) continue;
                f.found = true;
                ui::Fmt(text, "%s<metastable defect transition energy E_TR(x): layer %i; transition %i, \nlayer = %s",
                        L + 1, T + 1, LayerName(L));
                if (inRange) f.x = eb.ETR_x[point][L][T], f.y = eb.ETR[point][L][T];
            }
        }
    } else if (control == EBPANEL_DENSITIES) {
        simple(eb.n_plothandle, "Electron density: n(x)", eb.n);
        simple(eb.p_plothandle, "Hole density p(x)", eb.p);
        simple(eb.rho_plothandle, "Total charge density: rho(x)", eb.rho);
    } else if (control == EBPANEL_CURRENTS) {
        simple(eb.jn_plothandle, "Electron current density: Jn(x)", eb.jn);
        simple(eb.jp_plothandle, "Hole current density: Jp(x)", eb.jp);
        simple(eb.jtot_plothandle, "Total current density: Jtot(x)", eb.jtot);
        simple(eb.jptunnel_plothandle, "Hole tunnelcurrent density: Jp(x) [tunnel]", eb.jptunnel);
        simple(eb.jntunnel_plothandle, "Electron tunnelcurrent density: Jn(x) [tunnel]", eb.jntunnel);
        // The graph shows the currents in the cell's sign convention; the point keeps the sign also
        // while the graph shows magnitudes.
        f.y *= zonnecel.signJ;
    } else if (control == EBPANEL_OCCUPATIONS) {
        f = OccupationCurve(plotHandle, point, eb.ft_plothandles, eb.ftmeta_plothandles, text);
    }
    return f;
}

Found AcCurve(int control, int plotHandle, int point, std::string& text) {
    Found f;
    int first = 0, ring = 0;
    bool top = false;
    switch (control) {
        case ACPANEL_GRAPH_3: first = 0, ring = ACPANEL_LEFT_QUANTITY, top = true; break;
        case ACPANEL_GRAPH_1: first = 4, ring = ACPANEL_LEFT_QUANTITY; break;
        case ACPANEL_GRAPH_4: first = 8, ring = ACPANEL_RIGHT_QUANTITY, top = true; break;
        case ACPANEL_GRAPH_2: first = 12, ring = ACPANEL_RIGHT_QUANTITY; break;
        default: return f;
    }
    const int mode = IntValue(acpanelhandle, ring);
    if (mode < 0 || mode > 5) return f;
    struct Quantity {
        const NodeArray* amplitude;
        const NodeArray* phase;
        const char* head;    // "AC electron current: "
        const char* symbol;  // "jn(x)"
    };
    const ACPlots& ac = ACplots;
    const std::array<Quantity, 4> currents = {
        Quantity{&ac.jn_amplitude, &ac.jn_phase, "AC electron current: ", "jn(x)"},
        Quantity{&ac.jp_amplitude, &ac.jp_phase, "AC hole current: ", "jp(x)"},
        Quantity{&ac.jdispl_amplitude, &ac.jdispl_phase, "AC displacement current: ", "jdispl(x)"},
        Quantity{&ac.j_amplitude, &ac.j_phase, "AC total current: ", "jtot(x)"}};
    const std::array<Quantity, 4> levels = {
        Quantity{&ac.Fn_amplitude, &ac.Fn_phase, "AC electron Fermi level: ", "EFn(x)"},
        Quantity{&ac.Fp_amplitude, &ac.Fp_phase, "AC hole Fermi level: ", "EFp(x)"},
        Quantity{&ac.psi_amplitude, &ac.psi_phase, "AC electrostatic potential: ", "Phi(x)"},
        Quantity{nullptr, nullptr, "", ""}};
    const std::array<Quantity, 4> densities = {
        Quantity{&ac.n_amplitude, &ac.n_phase, "AC electron density: ", "n(x)"},
        Quantity{&ac.p_amplitude, &ac.p_phase, "AC hole density: ", "p(x)"},
        Quantity{&ac.rho_defect_amplitude, &ac.rho_defect_phase, "AC defect charge density: ", "rho_defect/q (x)"},
        Quantity{&ac.rho_total_amplitude, &ac.rho_total_phase, "AC total charge density: ", "rho_tot/q (x)"}};
    const std::array<Quantity, 4>& family = mode <= 1 ? currents : mode <= 3 ? levels : densities;
    const bool polar = mode % 2 == 0;
    for (int slot = 0; slot < 4; ++slot) {
        const Quantity& q = family[static_cast<std::size_t>(slot)];
        if (q.amplitude == nullptr || ac.plothandles[static_cast<std::size_t>(first + slot)] != plotHandle) continue;
        f.found = true;
        // The words of the real and imaginary parts differ between the families.
        const bool chargePart = mode == 5 && slot >= 2;
        std::string op;
        if (polar) {
            op = top ? "|" : "arg(";
        } else if (mode == 1 || chargePart) {
            op = top ? "Re(" : "Im(";
        } else {
            op = top ? "Real(" : "Imag(";
        }
        const std::string close = op == "|" ? "|" : ")";
        text = std::string(q.head) + op + q.symbol + close;
        const double A = At(*q.amplitude, point), phi = At(*q.phase, point);
        f.x = At(ac.x_um, point);
        if (polar)
            f.y = top ? A : phi;
        else
            f.y = top ? A * std::cos(phi * kDegree) : A * std::sin(phi * kDegree);
        break;
    }
    return f;
}

Found GenerationCurve(int control, int plotHandle, int point, std::string& text) {
    Found f;
    const GenerationPlots& g = Genplots;
    if (control == GENERATIONPANEL_GENERATION) {
        auto simple = [&](int handle, const char* name, const NodeArray& y) {
            if (f.found || handle != plotHandle) return;
            f.found = true;
            text = name;
            f.x = At(g.x_um, point);
            f.y = At(y, point);
        };
        simple(g.Geh_plothandle,
               "generation of electron/hole pairs: Geh(x)\nNet effect of direct band-to-band excitation\n and IPV "
               "excitation",
               g.Geh);
        simple(g.U_tot_plothandle,
               "total recombination rate: U_tot (x)\nSum of radiative rec., Auger rec. and of all SRH rec. mechanisms",
               g.U_tot);
        simple(g.U_rad_plothandle, "radiative (band-to-band) recombination rate: U_rad (x)", g.U_rad);
        simple(g.U_A_plothandle, "Auger recombination rate: U_A(x)", g.U_A);
        simple(g.U_SRH_plothandle, "total SRH recombination rate: U_SRH (x)\nSum of all SRH rec. mechanisms", g.U_SRH);
        if (f.found) return f;
        const std::string gn = IntValue(generationpanelhandle, GENERATIONPANEL_IPV_ONLY) == 1 ? "gross" : "net";
        struct Kind {
            const GenerationPlots::PerLevel* handles;
            const GenerationPlots::LevelProfile* values;
            std::string head;
        };
        const std::array<Kind, 8> kinds = {
            Kind{&g.Gnopt_plothandles, &g.Gnopt,
                 gn + " IPV generation of electrons: Gnopt(x)\n(optically from defect to Conduction Band)"},
            Kind{&g.netGn_plothandles, &g.netGn,
                 gn + " generation of electrons: net Gn(x)\n( G_n(IPV) + Gen_n(therm) - Rec_n(therm) )"},
            Kind{&g.Gnth_plothandles, &g.Gnth,
                 "thermal generation of electrons: Gnth(x)\n(thermal emission from defect to Conduction Band)"},
            Kind{&g.Rnth_plothandles, &g.Rnth,
                 "thermal recombination of electrons: Rnth(x)\n(capture from Conduction Band to defect)"},
            Kind{&g.Gpopt_plothandles, &g.Gpopt,
                 gn + " IPV generation of holes: Gpopt(x)\n(optically from defect to Valence Band)"},
            Kind{&g.netGp_plothandles, &g.netGp,
                 gn + " generation of holes: net Gp(x)\n( G_p(IPV) + Gen_p(therm) - Rec_p(therm) )"},
            Kind{&g.Gpth_plothandles, &g.Gpth,
                 "thermal generation of holes: Gpth(x)\n(thermal emission from defect to Valence Band)"},
            Kind{&g.Rpth_plothandles, &g.Rpth,
                 "thermal recombination of holes: Rpth(x)\n(capture from Valence Band to defect)"}};
        const Counts counts{currentCalcVars.calcParas};
        const EnergyBandPlots& eb = EBplots;
        const bool inRange = NodeInRange(point);
        for (int L = 0; L < counts.layers() && !f.found; ++L)
            for (int D = 0; D < counts.defects(L) && !f.found; ++D)
                for (int V = 0; V < counts.levels(L, D) && !f.found; ++V)
                    for (const Kind& k : kinds) {
                        if ((*k.handles)[L][D][V] != plotHandle) continue;
                        f.found = true;
                        ui::Fmt(text, "%s<%s\n\tLayer %i = %s, trap #%i, level #%i\n%s type; %s; %s", k.head, L + 1,
                                LayerName(L), D + 1, V + 1, DefectType(eb.defect_type[L][D]),
                                DistributionShort(eb.distribution[L][D]), Optical(eb.optically_active[L][D][V]));
                        if (inRange) f.x = g.x_layer[point][L], f.y = (*k.values)[point][L][D][V];
                        break;
                    }
    } else if (control == GENERATIONPANEL_OCCUPATIONS) {
        f = OccupationCurve(plotHandle, point, g.ft_plothandles, g.ftmeta_plothandles, text);
    }
    return f;
}

// ---------------------------------------------------------------------------------------------
// Provenance
// ---------------------------------------------------------------------------------------------

// The owner of a plot and its point.
struct Owner {
    int outcome = CURVE_NOTHING;
    const SimulationRecord* record = nullptr;
    const Measurement* measurement = nullptr;
    PlotListPoint item;
    double x = 0.0, y = 0.0;
    double voltage = 0.0, frequency = 0.0;
};

template <typename Pick>
const SimulationRecord* FindRecord(int plotHandle, Pick pick) {
    for (const SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get())
        if (pick(*r) == plotHandle) return r;
    return nullptr;
}

template <typename Pick>
const Measurement* FindMeasurement(int plotHandle, int type, Pick pick) {
    for (const Measurement* m = &eerstemeting; m != nullptr; m = m->next.get()) {
        if (m->listindex < 0) break;
        if (m->show == 0 || m->type != type) continue;
        const int handle = pick(*m);
        if (handle != MEAS_NOT_PLOTTED && handle == plotHandle) return m;
    }
    return nullptr;
}

void IvConversion(Owner& o, double Jsc, bool determined) {
    const int mode = IntValue(ivpanelhandle, IVPANEL_CURRENT_MODE);
    if (mode != 1 && mode != 2) return;
    if (!determined) {
        o.x = o.y = 0.0;
        return;
    }
    o.y = mode == 1 ? o.y / Jsc : o.y + Jsc;
}

// The QE value of point i as the ordinate mode shows it; `x` the abscissa in use over the curve.
double QeValue(int mode, const std::vector<double>& qe, const std::vector<double>& hv, const std::vector<double>& x,
               int n, int i) {
    const double y = At(qe, i), e = At(hv, i);
    switch (mode) {
        case 1: return 0.0001 * y * y;
        case 2: return 0.01 * e * y;
        case 3: return 0.0001 * e * e * y * y;
        case 5: return 0.01 * y;
        case 6: {
            double qmax = -1e99;
            for (int k = 0; k < n; ++k) qmax = std::max(qmax, At(qe, k));
            return y / qmax;
        }
        case 7:
        case 8: {
            // The graph shows the derivative of the whole curve against the abscissa in use.
            const int m = std::min({n, static_cast<int>(qe.size()), static_cast<int>(x.size())});
            if (m <= 0 || i < 0 || i >= m) return 0.0;
            std::vector<double> d(static_cast<std::size_t>(m));
            MathDifferentiate(d.data(), x.data(), qe.data(), m);
            return 0.01 * d[static_cast<std::size_t>(i)];
        }
        case 9: return 0.01 * y / e;
        default: return y;
    }
}

Owner FindOwner(int panel, int control, int plotHandle, int point) {
    Owner o;
    auto fromRecord = [&](const SimulationRecord* r, const std::vector<double>& x, const std::vector<double>& y) {
        o.outcome = CURVE_IDENTIFIED;
        o.record = r;
        o.x = At(x, point);
        o.y = At(y, point);
    };
    auto fromMeasurement = [&](const Measurement* m, const std::vector<double>& x, const std::vector<double>& y) {
        o.outcome = CURVE_MEASURED;
        o.measurement = m;
        o.x = At(x, point);
        o.y = At(y, point);
    };
    if (panel == ivpanelhandle) {
        if (control == IVPANEL_GRAPH) {
            if (const SimulationRecord* r = FindRecord(plotHandle, [](const auto& r) { return r.ivplothandle; })) {
                fromRecord(r, r->iv_as, r->ivcurrent);
                IvConversion(o, r->ivparameters.Jsc, r->ivparameters.Jscvalid != 0);
            } else if (const Measurement* m = FindMeasurement(plotHandle, MEAS_IV, [](const Measurement& m) {
                           return m.ivmeasdata ? m.ivmeasdata->plothandle : MEAS_NOT_PLOTTED;
                       })) {
                fromMeasurement(m, m->ivmeasdata->V, m->ivmeasdata->J);
                IvConversion(o, m->ivmeasdata->ivparameters.Jsc, m->ivmeasdata->ivparameters.Jscvalid != 0);
            } else {
                o.outcome = CURVE_NOT_FOUND;
            }
        } else if (control == IVPANEL_RECOMBINATION_GRAPH) {
            const SimulationRecord* r = pointer_naar_huidige;
            if (r == nullptr) {
                o.outcome = CURVE_NOT_FOUND;
                return o;
            }
            struct Curve {
                int handle;
                const std::vector<double>* y;
                double factor;
                const char* title;
            };
            const std::array<Curve, 9> curves = {
                Curve{r->ivbulkplothandle, &r->ivbulk, 0.1,
                      "total bulk recombination current\n(integrated over all bulk layers)\nJrec,bulk (V)"},
                Curve{r->recSRHplothandle, &r->recSRH, 0.1,
                      "total SRH recombination current\n(integrated over all bulk layers)\nJrec,SRH (V)"},
                Curve{r->recRadiativeplothandle, &r->recRadiative, 0.1,
                      "total radiative recombination current\n(integrated over all bulk layers)\nJrec,Radiative (V)"},
                Curve{r->recAugerplothandle, &r->recAuger, 0.1,
                      "total Auger recombination current\n(integrated over all bulk layers)\nJrec,Auger (V)"},
                Curve{r->ivleftcontactplothandle, &r->ivleftcontact, 1.0,
                      "surface recombination current at n-contact:\nJncont (V)"},
                Curve{r->ivrightcontactplothandle, &r->ivrightcontact, 1.0,
                      "surface recombination current at p-contact:\nJpcont (V)"},
                Curve{r->ivifrplothandle, &r->ivifr, 0.1,
                      "interface recombination current (all interfaces):\nJifr (V)"},
                Curve{r->TotalRecplothandle, &r->TotalRec, 1.0,
                      "total recombination current\n(all layers,contacts and interfaces)\nJtotal_rec (V)"},
                Curve{r->TotalGenplothandle, &r->TotalGen, 1.0,
                      "total generation current\n(but not IPV)\nJtotal_gen (V)"}};
            o.outcome = CURVE_RECOMBINATION;
            o.record = r;
            o.x = At(r->rec_v_as, point);
            for (const Curve& c : curves)
                if (c.handle == plotHandle) {
                    o.item.xname = c.title;  // the provenance text of these curves is their title
                    o.y = At(*c.y, point) * c.factor;
                    break;
                }
        }
    } else if (panel == cvpanelhandle) {
        int slot = -1;
        int SimulationRecord::*handle = nullptr;
        switch (control) {
            case CVPANEL_CAPACITANCE: slot = 0, handle = &SimulationRecord::cvcapplothandle; break;
            case CVPANEL_CONDUCTANCE: slot = 1, handle = &SimulationRecord::cvconplothandle; break;
            case CVPANEL_MOTT_SCHOTTKY: slot = 2, handle = &SimulationRecord::cvMottplothandle; break;
            case CVPANEL_DOPING: slot = 3, handle = &SimulationRecord::cvNplothandle; break;
            default: return o;
        }
        if (const SimulationRecord* r = FindRecord(plotHandle, [&](const auto& r) { return r.*handle; })) {
            switch (slot) {
                case 0: fromRecord(r, r->cv_as, r->cvcap); break;
                case 1: fromRecord(r, r->cv_as, r->cvcon); break;
                case 2: fromRecord(r, r->cv_as, r->cvMott); break;
                default:
                    fromRecord(r, IntValue(panel, CVPANEL_DOPING_ABSCISSA) == 1 ? r->cvW : r->cvx, r->cvN);
                    o.voltage = At(r->cv_as, point);
                    break;
            }
        } else if (const Measurement* m = FindMeasurement(plotHandle, MEAS_CV, [&](const Measurement& m) {
                       return m.cvmeasdata ? m.cvmeasdata->plothandle[static_cast<std::size_t>(slot)]
                                           : MEAS_NOT_PLOTTED;
                   })) {
            const CVMeasData& d = *m->cvmeasdata;
            switch (slot) {
                case 0: fromMeasurement(m, d.V, d.C); break;
                case 1: fromMeasurement(m, d.V, d.G); break;
                case 2: fromMeasurement(m, d.V, d.Mott); break;
                default:
                    fromMeasurement(m, d.W, d.Napp);
                    o.voltage = At(d.V, point);
                    break;
            }
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    } else if (panel == cfpanelhandle) {
        int slot = -1;
        int SimulationRecord::*handle = nullptr;
        switch (control) {
            case CFPANEL_CAPACITANCE: slot = 0, handle = &SimulationRecord::cfcapplothandle; break;
            case CFPANEL_CONDUCTANCE: slot = 1, handle = &SimulationRecord::cfconplothandle; break;
            case CFPANEL_CONDUCTANCE_OVER_OMEGA: slot = 2, handle = &SimulationRecord::cfGomegaplothandle; break;
            case CFPANEL_NYQUIST: slot = 3, handle = &SimulationRecord::cfZplothandle; break;
            default: return o;
        }
        if (const SimulationRecord* r = FindRecord(plotHandle, [&](const auto& r) { return r.*handle; })) {
            switch (slot) {
                case 0: fromRecord(r, r->cf_as, r->cfcap); break;
                case 1: fromRecord(r, r->cf_as, r->cfcon); break;
                case 2:
                    fromRecord(r, r->cf_as, r->cfcon);
                    o.y = At(r->cfcon, point) / (kTwoPi * At(r->cf_as, point));
                    break;
                default:
                    fromRecord(r, r->cfZre, r->cfZim);
                    o.frequency = At(r->cf_as, point);
                    break;
            }
        } else if (const Measurement* m = FindMeasurement(plotHandle, MEAS_CF, [&](const Measurement& m) {
                       return m.cfmeasdata ? m.cfmeasdata->plothandle[static_cast<std::size_t>(slot)]
                                           : MEAS_NOT_PLOTTED;
                   })) {
            const CfMeasData& d = *m->cfmeasdata;
            switch (slot) {
                case 0: fromMeasurement(m, d.f, d.C); break;
                case 1: fromMeasurement(m, d.f, d.G); break;
                case 2: fromMeasurement(m, d.f, d.G_w); break;
                default:
                    fromMeasurement(m, d.ReZ, d.ImZ);
                    o.frequency = At(d.f, point);
                    break;
            }
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    } else if (panel == qepanelhandle) {
        if (control != QEPANEL_GRAPH) return o;
        const int abscissa = IntValue(panel, QEPANEL_PLOT_ABSCISSA);
        const int mode = IntValue(panel, QEPANEL_QUANTITY);
        if (const SimulationRecord* r = FindRecord(plotHandle, [](const auto& r) { return r.qeplothandle; })) {
            const std::vector<double>& x = abscissa == 0 ? r->hv_as : r->qe_as;
            fromRecord(r, x, r->qe);
            o.y = QeValue(mode, r->qe, r->hv_as, x, r->requests[REQUEST_QE].ndone, point);
        } else if (const Measurement* m = FindMeasurement(plotHandle, MEAS_QE, [](const Measurement& m) {
                       return m.qemeasdata ? m.qemeasdata->plothandle : MEAS_NOT_PLOTTED;
                   })) {
            const QEMeasData& d = *m->qemeasdata;
            const std::vector<double>& x = abscissa == 0 ? d.hv : d.lambda;
            fromMeasurement(m, x, d.IQE);
            o.y = QeValue(mode, d.IQE, d.hv, x, m->npoints, point);
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    } else if (panel == recresultpanelhandle) {
        if (control != RECRESULTPANEL_GRAPH) return o;
        if (const SimulationRecord* r = FindRecord(plotHandle, [](const auto& r) { return r.recordplothandle; })) {
            fromRecord(r, r->recordas, r->recordplot);
            int abscissa = -2;
            ui::GetCtrlVal(panel, RECRESULTPANEL_ABSCISSA, abscissa);
            if (abscissa >= -1) o.outcome = CURVE_RECORDING;
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    } else if (panel == ASpanelhandle) {
        if (control != ASPANEL_GRAPH) return o;
        if (const SimulationRecord* r = FindRecord(plotHandle, [](const auto& r) { return r.ASplothandle; })) {
            fromRecord(r, r->AS_as, r->AS_plot);
        } else if (const Measurement* m = FindMeasurement(plotHandle, MEAS_CF, [](const Measurement& m) {
                       return m.cfmeasdata ? m.cfmeasdata->plothandle[4] : MEAS_NOT_PLOTTED;
                   })) {
            // The graph draws a measurement from the same pair of arrays as a simulation.
            fromMeasurement(m, m->cfmeasdata->AS_as, m->cfmeasdata->AS_plot);
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    } else if (panel == scriptplotpanelhandle) {
        if (control != SCRIPTPLOTPANEL_GRAPH) return o;
        if (scriptPlotLookup != nullptr && scriptPlotLookup(plotHandle, point, o.item)) {
            o.outcome = CURVE_SCRIPT;
            o.x = o.item.x;
            o.y = o.item.y;
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    } else if (panel == curvefitplotpanelhandle) {
        if (control != CURVEFITPLOTPANEL_GRAPH) return o;
        if (curveFitPlotLookup != nullptr && curveFitPlotLookup(plotHandle, point, o.item)) {
            o.outcome = CURVE_FIT_DATA;
            o.x = o.item.x;
            o.y = o.item.y;
        } else {
            o.outcome = CURVE_NOT_FOUND;
        }
    }
    if (o.outcome == CURVE_IDENTIFIED) {
        const SimulationRecord& r = *o.record;
        if (r.numberofbatchparameters >= 1 || r.deffilebatch == 1)
            o.outcome = CURVE_BATCH;
        else if (r.numberoffitparameters >= 1)
            o.outcome = CURVE_FIT_SIMULATION;
        else
            o.outcome = CURVE_SINGLE_SHOT;
    }
    return o;
}

// The name of a batch parameter: its text up to the first colon.
std::string ParameterName(const std::string& text) { return text.substr(0, text.find(':')); }

bool Simultaneous(int i) {
    return i >= 0 && i < MAX_NUM_BATCHPARAMETERS &&
           resultsofrecording.batchdef.bp[static_cast<std::size_t>(i)].simultaneous != 0;
}

void RecordingText(const SimulationRecord& r, std::string& text) {
    int a = -2;
    ui::GetCtrlVal(recresultpanelhandle, RECRESULTPANEL_ABSCISSA, a);
    ui::Fmt(text, "%s<Batch simulation %i: %i param., %i steps of %i", r.simulationnumber, r.numberofbatchparameters,
            r.recordpoints, r.batchtotalnumberofsteps);
    if (a == -1) {
        text += "\nSeveral Definition files";
        if (Simultaneous(0)) a = 0;
    } else if (r.deffilebatch != 0) {
        int j = a;
        while (j >= 0 && Simultaneous(j)) --j;
        if (j < 0)
            text += "\nSeveral Definition files";
        else
            text += "\nDefinition file: " + r.deffilename;
    }
    const int n = std::clamp(r.numberofbatchparameters, 0, MAX_NUM_BATCHPARAMETERS);
    for (int i = 0; i < n; ++i) {
        bool together = false;
        if (a >= 0) {
            together = true;
            if (i < a) {
                for (int k = i + 1; k <= a; ++k) together = together && Simultaneous(k);
            } else if (i > a) {
                for (int k = a + 1; k <= i; ++k) together = together && Simultaneous(k);
            }
        }
        const std::string& line = r.batchparameterstrings[static_cast<std::size_t>(i)];
        if (together)
            text.append("\n").append(ParameterName(line)).append(": several values");
        else
            text += "\n" + line;
    }
    if (r.deffilebatch == 0) text += "\n---\nDefinition file: " + r.deffilename;
}

void ProvenanceText(const Owner& o, std::string& text) {
    switch (o.outcome) {
        case CURVE_SINGLE_SHOT:
            ui::Fmt(text, "%s<Single shot simulation # %i\n%s", o.record->simulationnumber, o.record->starttime);
            text += "\nDefinition file: " + o.record->deffilename;
            break;
        case CURVE_BATCH: {
            const SimulationRecord& r = *o.record;
            ui::Fmt(text, "%s<Batch simulation %i: %i param., step %i/%i", r.simulationnumber,
                    r.numberofbatchparameters, r.batchstepnumber, r.batchtotalnumberofsteps);
            if (r.deffilebatch != 0) text += "\nDefinition file: " + r.deffilename;
            for (int i = 0; i < std::clamp(r.numberofbatchparameters, 0, MAX_NUM_BATCHPARAMETERS); ++i)
                text += "\n" + r.batchparameterstrings[static_cast<std::size_t>(i)];
            if (r.deffilebatch == 0) text += "\n---\nDefinition file: " + r.deffilename;
            break;
        }
        case CURVE_MEASURED: {
            const Measurement& m = *o.measurement;
            ui::Fmt(text, "%s<%s %i", "Measurement", m.typeindex + 1);
            std::string drive, directory, file;
            ui::SplitPath(m.filename, drive, directory, file);
            int day = 0, month = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
            ui::GetFileDate(m.filename, month, day, year);
            ui::GetFileTime(m.filename, hours, minutes, seconds);
            text += "\nfile: " + file;
            ui::Fmt(text, "%s[a]<\ndate: %i-%i-%i, %i:%i:%i", day, month, year, hours, minutes, seconds);
            break;
        }
        case CURVE_RECOMBINATION: text = o.item.xname; break;
        case CURVE_RECORDING: RecordingText(*o.record, text); break;
        case CURVE_SCRIPT:
            text = "script data:";
            text += "\nx-data: " + o.item.xname;
            text += "\ny-data: " + o.item.yname;
            break;
        case CURVE_FIT_SIMULATION: {
            const SimulationRecord& r = *o.record;
            ui::Fmt(text, "%s<Curve fitting %i: %i param., step %i/%i", r.simulationnumber, r.numberoffitparameters,
                    r.fitstepnumber + 1, r.fittotalnumberofsteps);
            for (int i = 0; i < std::clamp(r.numberoffitparameters, 0, MAX_NUM_FITPARAMETERS); ++i)
                text += "\n" + r.fitparameterstrings[static_cast<std::size_t>(i)];
            if (r.fixedparameter != 0) text += "\nFixed: " + r.fixedparameterline;
            text += "\nDefinition file: " + r.deffilename;
            break;
        }
        case CURVE_FIT_DATA:
            text = "curvefitting data:";
            text += "\nx-data: " + o.item.xname;
            text += "\ny-data: " + o.item.yname;
            break;
        default: text = "No data found for the curve clicked"; break;
    }
}

}  // namespace

namespace {

// Whether the point under cursor 1 of a graph lies in the right half of its x range.
bool ClickedInRightHalf(int panel, int control) {
    int plot = ui::NO_PLOT, point = -1;
    if (ui::GetGraphCursorIndex(panel, control, 1, plot, point) < 0 || plot < 0 || point < 0) return false;
    const ui::PlotInfo* info = ui::GetPlotInfo(panel, control, plot);
    ui::AxisInfo axis;
    if (info == nullptr || static_cast<std::size_t>(point) >= info->x.size() ||
        ui::GetAxisInfo(panel, control, ui::XAXIS, axis) < 0)
        return false;
    double x = info->x[static_cast<std::size_t>(point)], lo = axis.min, hi = axis.max;
    if (axis.map != ui::MAP_LINEAR) {
        if (x <= 0 || lo <= 0 || hi <= 0) return false;
        x = std::log10(x), lo = std::log10(lo), hi = std::log10(hi);
    }
    return hi > lo && x > 0.5 * (lo + hi);
}

}  // namespace

void IdentifyGraph(int panel, int control, std::string& title, std::string& xAxisName, std::string& yAxisName) {
    const int panelTop = PanelInt(panel, ui::PATTR_TOP);
    const int panelLeft = PanelInt(panel, ui::PATTR_LEFT);
    ui::AxisInfo axis;
    xAxisName.clear();
    yAxisName.clear();
    if (ui::GetAxisInfo(panel, control, ui::XAXIS, axis) >= 0) xAxisName = axis.name;
    if (ui::GetAxisInfo(panel, control, ui::YAXIS, axis) >= 0) yAxisName = axis.name;
    Offsets o;
    bool listed = false;
    if (KnownPanel(panel)) {
        listed = GraphTitle(panel, control, title, o);
        if (!listed) {
            title = "Unidentified graph";
            o = Offsets{};
        }
    } else {
        title += "\nUnidentified panel";
    }
    if (curveinfohandle <= 0 || !ui::PanelExists(curveinfohandle)) return;
    // The window goes beside the graph (right of it, or left of it where the screen ends), but
    // never off the screen.
    int screenWidth = 0, screenHeight = 0;
    ui::GetScreenSize(screenWidth, screenHeight);
    const int width = PanelInt(curveinfohandle, ui::PATTR_WIDTH);
    const int height = PanelInt(curveinfohandle, ui::PATTR_HEIGHT);
    if (listed && !o.fixed) {
        const int graphLeft = CtrlAttr(panel, control, ui::ATTR_LEFT);
        const int graphWidth = CtrlAttr(panel, control, ui::ATTR_WIDTH);
        o.top = CtrlAttr(panel, control, ui::ATTR_TOP);
        o.left = graphLeft + graphWidth;
        if (panelLeft + o.left + width > screenWidth) {
            if (panelLeft + graphLeft - width >= 0) {
                o.left = graphLeft - width;
            } else {
                // No room on either side: the window goes over the half of the graph away from
                // the clicked point, so that the point stays in view.
                o.left = ClickedInRightHalf(panel, control) ? graphLeft : graphLeft + graphWidth - width;
            }
        }
    }
    const int top = std::clamp(panelTop + o.top, 0, std::max(0, screenHeight - height));
    const int left = std::clamp(panelLeft + o.left, 0, std::max(0, screenWidth - width));
    ui::SetPanelAttribute(curveinfohandle, ui::PATTR_TOP, top);
    ui::SetPanelAttribute(curveinfohandle, ui::PATTR_LEFT, left);
}

int FindCurveData(int panel, int control, int plotHandle, int pointIndex, std::string& curveText,
                  const std::string& xAxisName, const std::string& yAxisName, std::string& pointText) {
    curveText.clear();
    const Owner o = FindOwner(panel, control, plotHandle, pointIndex);
    ProvenanceText(o, curveText);
    if (panel == cfpanelhandle && control == CFPANEL_NYQUIST) {
        ui::Fmt(pointText, "%s[a]<point # %i: ", pointIndex);
        ui::Fmt(pointText, "%s[a]<%f[w13p4e2] %s", o.x, xAxisName);
        ui::Fmt(pointText, "%s[a]<\n                 %f[w13p4e2] %s", o.y, yAxisName);
        ui::Fmt(pointText, "%s[a]<\n                 %f[w13p4e2] f (Hz)", o.frequency);
    } else if (panel == cvpanelhandle && control == CVPANEL_DOPING) {
        ui::Fmt(pointText, "%s[a]<point # %i (at V = %f Volt)", pointIndex, o.voltage);
        ui::Fmt(pointText, "%s[a]<\n%f[w13p4e2] %s", o.x, xAxisName);
        ui::Fmt(pointText, "%s[a]<\n%f[w13p4e2] %s", o.y, yAxisName);
    } else if (panel == curvefitplotpanelhandle && control == CURVEFITPLOTPANEL_GRAPH) {
        AppendPoint(pointText, pointIndex, o.x, UnitFromParameterName(xAxisName), o.y,
                    UnitFromParameterName(yAxisName));
    } else {
        AppendPoint(pointText, pointIndex, o.x, xAxisName, o.y, yAxisName);
    }
    return o.outcome;
}

void IdentifyCurve(int panel, int control, int plotHandle, std::string& curveText, const std::string& xAxisName,
                   const std::string& yAxisName, std::string& pointText, int pointIndex) {
    int outcome = CURVE_NOTHING;
    bool recognised = false;
    Found f;
    const bool plotted = plotHandle > 0;  // 0 marks an empty store entry, never a plot
    if (panel != 0 && panel == ebpanelhandle) {
        recognised = true;
        if (plotted) f = EnergyBandCurve(control, plotHandle, pointIndex, curveText);
        outcome = f.found ? CURVE_IDENTIFIED : CURVE_NOT_FOUND;
    } else if (panel != 0 && (panel == ivpanelhandle || panel == cvpanelhandle || panel == cfpanelhandle ||
                              panel == qepanelhandle || panel == recresultpanelhandle || panel == ASpanelhandle ||
                              panel == scriptplotpanelhandle || panel == curvefitplotpanelhandle)) {
        recognised = true;
        outcome = FindCurveData(panel, control, plotHandle, pointIndex, curveText, xAxisName, yAxisName, pointText);
    } else if (panel != 0 && panel == acpanelhandle) {
        recognised = true;
        if (plotted) f = AcCurve(control, plotHandle, pointIndex, curveText);
        outcome = f.found ? CURVE_IDENTIFIED : CURVE_NOT_FOUND;
    } else if (panel != 0 && panel == generationpanelhandle) {
        recognised = true;
        if (plotted) f = GenerationCurve(control, plotHandle, pointIndex, curveText);
        outcome = f.found ? CURVE_IDENTIFIED : CURVE_NOT_FOUND;
    }
    if (f.found) AppendPoint(pointText, pointIndex, f.x, xAxisName, f.y, yAxisName);
    if (outcome == CURVE_NOTHING || outcome == CURVE_NOT_FOUND)
        curveText = "curve not identified:\nplothandle not found";
    if (!recognised) {
        curveText += "\nUnidentified panel/graph/curve";
        ui::Fmt(pointText, "%s[a]<coordinates of point # %i could not be identified", pointIndex);
    }
}
