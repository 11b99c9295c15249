// Texts of the curves of the state graphs: occupation and metastable fractions, energy bands and
// defect levels, small-signal quantities and generation, each with its layer and defect.
#include "graphs/curve_identification_parts_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "graphs/curve_identification_panel.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defect.h"
#include "model/ids_acpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/panels.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace curve_identification {

namespace {

// Factor pi / 180 that turns the phases, held in degrees, into the radians that std::cos and
// std::sin take.
constexpr double kDegree = 0.0174532925199433;
constexpr int kChargeView = 2;  // occupation view ring: the charge distribution

// A type outside the table yields an empty string, so an unexpected code leaves a gap in the text
// instead of reading past defectTypeStrings.
const char* DefectType(int t) { return t >= 0 && t < NDEFECTTYPE ? defectTypeStrings[t] : ""; }
const char* LevelKind(int k) { return k >= 0 && k < NDEFLEVTYPE ? deflevTypeStrings[k] : ""; }
// The test is for exactly 1; 0 and any other value read as not active.
const char* Optical(int o) { return o == 1 ? "optically active" : "not optically active"; }
// The returned text stands directly before the energy, so it carries the sign: reference 2 with
// energy 0.3 reads as 0.3 eV below EC. Any code other than 1 and 2, 0 included, counts from the
// valence band.
const char* Reference(int r) {
    if (r == 1) return "Ei + ";
    if (r == 2) return "EC - ";
    return "EV + ";
}
// Names for the occupation and generation texts. The distribution code is the index, so the order
// must match DistributionLong: code 2 is the Gaussian band in both.
const char* DistributionShort(int d) {
    static const char* const kNames[5] = {"single level", "uniform band", "Gaussian band", "conduction band tail",
                                          "valence band tail"};
    return d >= 0 && d < 5 ? kNames[d] : "";
}
// Used for the trap level curve, which draws one energy per level; the words in brackets tell
// which energy of the distribution that is. The array size and the bound in the return have to
// change together.
const char* DistributionLong(int d) {
    static const char* const kNames[5] = {
        "single level", "uniform band (central level shown)", "Gaussian band (central level shown)",
        "conduction band tail (edge level shown)", "valence band tail (edge level shown)"};
    return d >= 0 && d < 5 ? kNames[d] : "";
}

// The counts of the displayed state.
struct Counts {
    // May be null. The layer, defect and level counts are then 0, so the searches built on them
    // end without a match.
    const CalculationParameters* calc = nullptr;
    // The clamp keeps loop indices inside the fixed-size tables whatever count is stored: -1 gives
    // 0, and a count above MAX_NUM_LAYERS gives MAX_NUM_LAYERS.
    int layers() const { return calc ? std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS) : 0; }
    // L is used unchecked as an index, so it has to come from a loop bounded by layers().
    int defects(int L) const { return calc ? std::clamp(calc->srhteller[L], 0, MAX_NUM_DEFECTS) : 0; }
    // The number of levels is read from the record of level 0, which holds it for the whole
    // defect.
    int levels(int L, int D) const {
        return calc ? std::clamp(calc->srh[L][D][0].numberoflevels, 0, MAX_NUM_LEVELS) : 0;
    }
    // The lower bound is 1 and not 0, because a single level also has one curve, at E = 0.
    int subLevels() const { return calc ? std::clamp(calc->defectdiscretisations, 1, MAX_NUM_ENERGYLEVELS) : 1; }
};

// The name is read from zonnecel, whereas the counts come from currentCalcVars. An index outside
// the table gives an empty name.
std::string LayerName(int L) { return L >= 0 && L < MAX_NUM_LAYERS ? zonnecel.layer[L].name : std::string(); }

// Occupation and metastable-fraction curves; `handles` and `meta` are the stores of the graph.
template <typename OccupationHandles, typename MetaHandles>
Found OccupationCurve(int plotHandle, int point, const OccupationHandles& handles, const MetaHandles& meta,
                      std::string& text) {
    // Searches layer by layer: first the curves of the layer's defects, then its metastable
    // transitions; the first match ends all loops through f.found. Each caller passes the handle
    // stores of its own graph, but the view settings and the plotted values are read from the
    // energy-band panel and EBplots in both cases.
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
            // Only the total printed in the text; the search below still runs over the full
            // sub-level count. A single level found at E = 0 therefore reads as sub-level 1/1.
            const int nsub = dist == 0 ? 1 : counts.subLevels();
            for (int S = 0; S < states && !f.found; ++S)
                for (int E = 0; E < counts.subLevels() && !f.found; ++E) {
                    if (handles[L][D][S][E] != plotHandle) continue;
                    f.found = true;
                    const char* type = DefectType(eb.defect_type[L][D]);
                    if (charge) {
                        // The kind of the first level fixes the charge of state 0, and each
                        // further state is one lower: kind 5 with two levels gives 2, 1 and 0 for
                        // S = 0, 1 and 2. With kind 0 the charge is 0 in each state.
                        const int firstKind = eb.level_kind[L][D][0];
                        const int chargeOfState = firstKind == 0 ? 0 : firstKind - 3 - S;
                        std::string energy;
                        // A charge state is bounded by the levels on either side of it, and the
                        // first and last state have just one. With nv = 2, S = 0 shows level 0, S
                        // = 1 shows levels 0 and 1, and S = 2 shows level 1; reading level S for
                        // the last state would go past the levels in use.
                        if (S == 0)
                            ui::Fmt(energy, "%s<%f[w7p4]", eb.ft_Et[L][D][0][E]);
                        else if (S < nv)
                            ui::Fmt(energy, "%s<(%f[w7p4]; %f[w7p4])", eb.ft_Et[L][D][S - 1][E], eb.ft_Et[L][D][S][E]);
                        else
                            ui::Fmt(energy, "%s<%f[w7p4]", eb.ft_Et[L][D][S - 1][E]);
                        // Indices are printed from 1: L = 0 and D = 2 read as Layer 1, trap #3.
                        ui::Fmt(text,
                                "%s<occupation probability of traps:\n charge distribution\n\tLayer %i = %s, trap #%i, "
                                "charge: %i\n%s type; %s\n(sub-level %i/%i at %s%s eV)",
                                L + 1, LayerName(L), D + 1, chargeOfState, type, DistributionShort(dist), E + 1, nsub,
                                Reference(eb.energy_reference[L][D]), energy);
                        // The charge view takes its value from ft_holes whatever the electron
                        // setting is; S may equal nv here.
                        if (inRange) f.y = eb.ft_holes(point, L, D, S, E);
                    } else {
                        // The electron setting picks the heading here and the table read below;
                        // both tests have to agree, or the text would name the wrong carrier.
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
                    // The position depends on the sub-level E but not on S, so all states of a
                    // defect share it.
                    if (inRange) f.x = eb.ft_x(point, L, D, E);
                }
        }
        // Runs outside the defect loop, so a layer without defects is still searched for its
        // transitions.
        for (int T = 0; T < static_cast<int>(kTransitions) && !f.found; ++T) {
            if (meta[L][T] != plotHandle) continue;
            f.found = true;
            ui::Fmt(text, "%s<%s\n\tLayer %i = %s; transition %i",
                    electrons != 0 ? "fraction of metastable defects in acceptor configuration"
                                   : "fraction of metastable defects in donor configuration",
                    L + 1, LayerName(L), T + 1);
            // For a node out of range the curve still counts as found and has its text; just the
            // coordinates keep their initial values.
            if (inRange) {
                f.x = eb.ftmeta_x[point][L][T];
                f.y = electrons != 0 ? eb.ftmeta_acceptor[point][L][T] : eb.ftmeta_donor[point][L][T];
            }
        }
    }
    return f;
}

}  // namespace

// Compares the handle only with curves of the graph named by `control`, so an equal handle number
// in another graph cannot match. With another control, or without a match, found stays unset and
// text is left alone.
Found EnergyBandCurve(int control, int plotHandle, int point, std::string& text) {
    Found f;
    const EnergyBandPlots& eb = EBplots;
    // Tests one curve that exists once per graph. After a match the later calls return at once, so
    // with equal handles the first call wins.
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
                    // The handle tables have no node index, while the value tables below take the
                    // node as their first index.
                    if (eb.Et_plothandles[L][D][K] != plotHandle) continue;
                    f.found = true;
                    ui::Fmt(text,
                            "%s<trap level Et(x): layer %i, trap #%i, level #%i {%s}\nlayer = %s\n%s type; %s\n %s",
                            L + 1, D + 1, K + 1, LevelKind(eb.level_kind[L][D][K]), LayerName(L),
                            DefectType(eb.defect_type[L][D]), Optical(eb.optically_active[L][D][K]),
                            DistributionLong(eb.distribution[L][D]));
                    // The comma puts both assignments under the one condition; as two statements
                    // without braces, the second would index Et with a node out of range.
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

// Works in three steps: `control` gives a block of four handles and the ring to read, the ring
// gives the family and the representation, and the matching slot gives the curve. For
// ACPANEL_GRAPH_1 in mode 3, slot 1 tests plothandles[5] and the text is AC hole Fermi level:
// Imag(EFp(x)).
Found AcCurve(int control, int plotHandle, int point, std::string& text) {
    Found f;
    int first = 0, ring = 0;
    bool top = false;
    // Each graph owns four consecutive handles starting at `first`. The two graphs that share a
    // ring show the same quantities: the one with `top` set the amplitude or real part, the other
    // the phase or imaginary part.
    switch (control) {
        case ACPANEL_GRAPH_3: first = 0, ring = ACPANEL_LEFT_QUANTITY, top = true; break;
        case ACPANEL_GRAPH_1: first = 4, ring = ACPANEL_LEFT_QUANTITY; break;
        case ACPANEL_GRAPH_4: first = 8, ring = ACPANEL_RIGHT_QUANTITY, top = true; break;
        case ACPANEL_GRAPH_2: first = 12, ring = ACPANEL_RIGHT_QUANTITY; break;
        default: return f;
    }
    const int mode = IntValue(acpanelhandle, ring);
    // Modes come in pairs: 0 and 1 currents, 2 and 3 levels, 4 and 5 densities, with the even one
    // polar. Without this test, 6 would be taken for a density and -1 for a current.
    if (mode < 0 || mode > 5) return f;
    struct Quantity {
        // Points into ACplots; a null amplitude marks a slot without a curve.
        const NodeArray* amplitude;
        const NodeArray* phase;
        const char* head;    // "AC electron current: "
        const char* symbol;  // "jn(x)"
    };
    CompleteACPlots();
    const ACPlots& ac = ACplots;
    const std::array<Quantity, 4> currents = {
        Quantity{&ac.jn_amplitude, &ac.jn_phase, "AC electron current: ", "jn(x)"},
        Quantity{&ac.jp_amplitude, &ac.jp_phase, "AC hole current: ", "jp(x)"},
        Quantity{&ac.jdispl_amplitude, &ac.jdispl_phase, "AC displacement current: ", "jdispl(x)"},
        Quantity{&ac.j_amplitude, &ac.j_phase, "AC total current: ", "jtot(x)"}};
    // The empty fourth entry keeps each family at four slots, in step with the handle blocks. The
    // loop skips it before either pointer is followed.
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
        // Matches the opening sign: a bar for the amplitude, a bracket for the rest.
        const std::string close = op == "|" ? "|" : ")";
        text = std::string(q.head) + op + q.symbol + close;
        // Amplitude and phase are the stored pair; the Cartesian parts are computed from them. A =
        // 2 with phi = 30 degrees gives a real part of 1.732 and an imaginary part of 1.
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

// Tries the five curves that exist once per graph, then the tables with a curve per level. For
// those, handles and values come from Genplots, but the defect type, distribution and optical flag
// come from EBplots, which must describe the same calculation.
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
        // A match so far skips composing the eight headings below.
        if (f.found) return f;
        // Changes only the wording of four of the headings; the value returned is the stored one
        // either way.
        const std::string gn = IntValue(generationpanelhandle, GENERATIONPANEL_IPV_ONLY) == 1 ? "gross" : "net";
        // Keeps the handle table of a curve next to its values and heading, so that a match in one
        // cannot be paired with the values of another.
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
                        // The position comes from x_layer, indexed by node and layer, and not from
                        // x_um as for the curves above.
                        if (inRange) f.x = g.x_layer[point][L], f.y = (*k.values)[point][L][D][V];
                        // Leaves just the loop over the kinds; the three outer loops stop because
                        // f.found is set.
                        break;
                    }
    } else if (control == GENERATIONPANEL_OCCUPATIONS) {
        // The argument order is the same as in EnergyBandCurve: occupation handles first, then the
        // metastable ones.
        f = OccupationCurve(plotHandle, point, g.ft_plothandles, g.ftmeta_plothandles, text);
    }
    return f;
}

}  // namespace curve_identification
