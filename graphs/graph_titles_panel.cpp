// Titles of the result graphs (with their lin/log scaling) and the place of the curve-information
// window beside the graph asked about.
#include "graphs/curve_identification_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphs/curve_identification_parts_panel.h"
#include "graphs/scale_popup_panel.h"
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
#include "model/panels.h"
#include "ui/ui.h"

using namespace curve_identification;

namespace {

// Returns 0 if the attribute cannot be read and v is left untouched.
int CtrlAttr(int panel, int control, int attr) {
    int v = 0;
    ui::GetCtrlAttributeInt(panel, control, attr, v);
    return v;
}

// The suffixes name the y scale first and the x scale second. These graphs have a fixed linear x
// axis, so the toggle changes the first word only; a value other than 1 counts as linear.
std::string OneToggle(int panel, int toggle) {
    return IntValue(panel, toggle) == 1 ? "\n(log-lin plot)" : "\n(lin-lin plot)";
}
// For graphs against frequency, where x is logarithmic in both cases and the toggle again sets y.
std::string FrequencyToggle(int panel, int toggle) {
    return IntValue(panel, toggle) == 1 ? "\n(log-log plot)" : "\n(lin-log plot)";
}
// Both axes can be switched here. With x logarithmic and y linear the result is "lin-log", as y is
// named first.
std::string TwoToggles(int panel, int xToggle, int yToggle) {
    const bool x = IntValue(panel, xToggle) == 1, y = IntValue(panel, yToggle) == 1;
    if (x && y) return "\n(log-log plot)";
    if (x) return "\n(lin-log plot)";
    if (y) return "\n(log-lin plot)";
    return "\n(lin-lin plot)";
}

std::string SelectedLabel(int panel, int list) {
    // Without a selection the label stays empty, and the title built from it simply lacks that
    // text.
    int index = -1;
    std::string label;
    if (ui::GetCtrlIndex(panel, list, index) >= 0 && index >= 0) ui::GetLabelFromIndex(panel, list, index, label);
    return label;
}

// Where the window goes relative to the panel. A listed graph has the window beside it, where
// the back end laid the graph out; `fixed` offsets are the panel's own.
struct Offsets {
    // Both offsets count from the panel's top left corner; IdentifyGraph adds the panel's screen
    // position to them.
    int top = 0;
    int left = 0;
    bool fixed = false;
};

// Modes come in pairs: 0 and 1 are currents, 2 and 3 energy levels, 4 and 5 charge densities. An
// even mode has the amplitude in the top graph and the phase in the bottom one, an odd mode the
// real and imaginary parts. The phase titles have no normalisation line. The order of both tables
// must match the values of the quantity ring.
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
    // An empty result tells GraphTitle to keep the title it was given, and keeps the index inside
    // the tables.
    if (mode < 0 || mode > 5) return {};
    return top ? kTop[mode] : kBottom[mode];
}

// Assembles the title from three controls. Quantity 2 with the absolute switch on and abscissa 0
// starts as "Quantum efficiency: |hv*QE|(photon energy)", followed by a line on the sign
// treatment.
std::string QeTitle(int panel) {
    const bool absolute = IntValue(panel, QEPANEL_ABSOLUTE) != 0;
    std::string quantity;
    switch (IntValue(panel, QEPANEL_QUANTITY)) {
        // The byte B2 is the superscript two in Latin-1. A hex escape swallows every hex digit
        // that follows it, so text added after it has to go in a separate literal.
        case 1: quantity = "QE\xB2"; break;
        case 2: quantity = "hv*QE"; break;
        case 3: quantity = "(hv*QE)\xB2"; break;
        case 6: quantity = "normalised QE"; break;
        case 9: quantity = "SR"; break;
        // Quantities without a case of their own share the plain name.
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
    // Modes other than 1 and 2 give the unscaled curve. The lin/log suffix is added by GraphTitle,
    // not here.
    switch (IntValue(panel, IVPANEL_CURRENT_MODE)) {
        case 1: return absolute ? "|J|-V curve, scaled to Jsc: J(V)/Jsc" : "J-V curve, scaled to Jsc: J(V)/Jsc";
        case 2: return absolute ? "|J|-V curve, shifted over Jsc: J(V)+Jsc" : "J-V curve, shifted over Jsc: J(V)+Jsc";
        default: return absolute ? "|J|-V curve: J(V)" : "J-V curve: J(V)";
    }
}

// The title and offsets of a listed graph; false for a control the panel does not list.
bool GraphTitle(int panel, int control, std::string& title, Offsets& o) {
    // The panel is tested before the control, since control IDs are only unique within a panel.
    // Each false return comes before title or offsets are written, so the caller's values survive.
    // A panel added here must be added to KnownPanel too, or IdentifyGraph will not ask for its
    // title.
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
                // The abscissa switch decides whether the profile is plotted against W or x; only
                // the title against x mentions the assumed junction position.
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
        // Graphs 3 and 1 are the top and bottom of the left side, 4 and 2 those of the right side,
        // and each pair shares one quantity ring. If the left ring is at 1, graph 3 is titled as
        // the real part of the currents and graph 1 as the imaginary part.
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
        // With a ring value outside the table the graph still counts as listed, so the window is
        // placed beside it while the incoming title stays.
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
        // While the measurement graph is duplicated, the duplicate is the listed control and the
        // original is not.
        const bool listed =
            measurement_graph_duplicated == 0 ? control == CURVEFITPLOTPANEL_GRAPH : control == duplicatecontrol;
        if (!listed) return false;
        // The title is read from the label of the original graph, also when the duplicate was
        // asked about.
        ui::GetCtrlAttributeString(panel, CURVEFITPLOTPANEL_GRAPH, ui::ATTR_LABEL_TEXT, title);
        ui::Value h = 0, w = 0, infoH = 0;
        ui::GetPanelAttribute(panel, ui::PATTR_HEIGHT, h);
        ui::GetPanelAttribute(panel, ui::PATTR_WIDTH, w);
        ui::GetPanelAttribute(curveinfohandle, ui::PATTR_HEIGHT, infoH);
        // A panel attribute arrives as a variant; anything but an int counts as 0.
        auto asInt = [](const ui::Value& v) { return std::holds_alternative<int>(v) ? std::get<int>(v) : 0; };
        // Puts the window at the bottom of the panel, starting at half its width. With a panel of
        // 800 by 600 and a window 200 high, both offsets are 400.
        o.top = asInt(h) - asInt(infoH);
        o.left = asInt(w) / 2;
        // Keeps IdentifyGraph from replacing these offsets by a place beside the graph.
        o.fixed = true;
        return true;
    }
    return false;
}

// The list must hold the same panels as GraphTitle, as it decides between "Unidentified graph" and
// "Unidentified panel".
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

// Whether the point under cursor 1 of a graph lies in the right half of its x range.
bool ClickedInRightHalf(int panel, int control) {
    int plot = ui::NO_PLOT, point = -1;
    // Without a usable cursor point the answer is false, which the caller treats like a point in
    // the left half.
    if (ui::GetGraphCursorIndex(panel, control, 1, plot, point) < 0 || plot < 0 || point < 0) return false;
    const ui::PlotInfo* info = ui::GetPlotInfo(panel, control, plot);
    ui::AxisInfo axis;
    // The point index is checked against the plot's data before it is used to read x.
    if (info == nullptr || static_cast<std::size_t>(point) >= info->x.size() ||
        ui::GetAxisInfo(panel, control, ui::XAXIS, axis) < 0)
        return false;
    double x = info->x[static_cast<std::size_t>(point)], lo = axis.min, hi = axis.max;
    // On a logarithmic axis the halves are equal in decades, not in value. From 1 to 10000 the
    // middle is 100, so x = 200 is in the right half although it lies far below 5000. Values of 0
    // or less have no logarithm and end the test.
    if (axis.map != ui::MAP_LINEAR) {
        if (x <= 0 || lo <= 0 || hi <= 0) return false;
        x = std::log10(x), lo = std::log10(lo), hi = std::log10(hi);
    }
    // An empty or reversed range gives false, and a point exactly in the middle counts as left.
    return hi > lo && x > 0.5 * (lo + hi);
}

}  // namespace

// Fills the title and axis names first, then moves the curve-information window. The title is both
// input and output: a listed graph normally replaces it, an unlisted graph gets a fixed text, and
// an unknown panel has a line appended to what the caller passed.
void IdentifyGraph(int panel, int control, std::string& title, std::string& xAxisName, std::string& yAxisName) {
    const int panelTop = PanelInt(panel, ui::PATTR_TOP);
    const int panelLeft = PanelInt(panel, ui::PATTR_LEFT);
    ui::AxisInfo axis;
    // Cleared first, so an axis that cannot be read leaves an empty name and not one from an
    // earlier call.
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
            // With zero offsets the window goes to the panel's top left corner, as it does for an
            // unknown panel.
            o = Offsets{};
        }
    } else {
        title += "\nUnidentified panel";
    }
    // The names are complete at this point, so the caller gets them even when there is no window
    // to place.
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
        // Offsets are relative to the panel and the tests are in screen coordinates, hence the
        // added panelLeft. Panel at 100, graph at 500 and 600 wide, window 300 wide, screen 1280:
        // the right side would end at 1500, so the left is tried; 100 + 500 - 300 = 300 fits and
        // the offset becomes 200.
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
    // The inner max keeps the upper limit from falling below 0, which std::clamp does not allow. A
    // window larger than the screen is placed at 0, so that its top left corner remains visible.
    const int top = std::clamp(panelTop + o.top, 0, std::max(0, screenHeight - height));
    const int left = std::clamp(panelLeft + o.left, 0, std::max(0, screenWidth - width));
    ui::SetPanelAttribute(curveinfohandle, ui::PATTR_TOP, top);
    ui::SetPanelAttribute(curveinfohandle, ui::PATTR_LEFT, left);
}
