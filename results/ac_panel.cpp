/*
 * Redraws the four graphs of the AC panel when a control on it commits. RedrawACPanel deletes the
 * old plots, copies the x positions once, runs DrawColumn for the left and then the right column,
 * and refreshes the graphs last. DrawColumn reads a mode from the column's ring, sets labels,
 * titles and axes from kModes, and gets each curve from SourceOf as amplitude and phase. It
 * converts these where the mode asks for real and imaginary parts, and keeps the plot handles in
 * ACplots. The axes are set up before the curves are computed, since the logarithmic modes may
 * then replace the automatic range.
 */
#include "results/ac_panel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/calculation_variables.h"
#include "model/ids_acpanel.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "ui/ui.h"

namespace {

constexpr double kDegree = 0.0174532925199433;  // pi / 180

// The controls of one column of the panel.
struct Column {
    int ring;
    int top;
    int bottom;
    int topSwitch;
    int bottomSwitch;
    int holeLabel;
    int electronLabel;
    int thirdLabel;
    int totalLabel;
    int firstSlot;  // of the top graph in ACplots.plothandles; the bottom graph's follow at +4
};

// Filled by position, so the values must keep the order of Column's fields. The higher graph
// number is the upper graph: graph 3 is the top one here and graph 1 the bottom one, with handle
// slots 0 to 3 and 4 to 7.
constexpr Column kLeft{ACPANEL_LEFT_QUANTITY,
                       ACPANEL_GRAPH_3,
                       ACPANEL_GRAPH_1,
                       ACPANEL_TOP_LEFT_LINLOG,
                       ACPANEL_BOTTOM_LEFT_LINLOG,
                       ACPANEL_LEFT_HOLES,
                       ACPANEL_LEFT_ELECTRONS,
                       ACPANEL_LEFT_THIRD,
                       ACPANEL_LEFT_TOTAL,
                       0};
constexpr Column kRight{ACPANEL_RIGHT_QUANTITY,
                        ACPANEL_GRAPH_4,
                        ACPANEL_GRAPH_2,
                        ACPANEL_TOP_RIGHT_LINLOG,
                        ACPANEL_BOTTOM_RIGHT_LINLOG,
                        ACPANEL_RIGHT_HOLES,
                        ACPANEL_RIGHT_ELECTRONS,
                        ACPANEL_RIGHT_THIRD,
                        ACPANEL_RIGHT_TOTAL,
                        8};

// Curves 1 to 4: electron, hole, third quantity, total.
constexpr int kColours[4] = {0x0000FF, 0xFF0000, 0x000000, 0x00FF00};
constexpr int kLineStyles[4] = {ui::LINE_SOLID, ui::LINE_SOLID, ui::LINE_SOLID, ui::LINE_DASH};

// What a mode shows on the column's two graphs.
struct Mode {
    const char* labels[4];  // hole, electron, third, total
    const char* topTitle;
    const char* topName;
    int topFormat;
    const char* bottomTitle;
    const char* bottomName;
    int bottomFormat;
    int bottomPrecision;
};

// Indexed by the ring value. Even entries show amplitude and phase, odd ones real and imaginary
// part, and each pair shares one group of quantities. DrawColumn and SourceOf test the mode number
// directly, so reordering or inserting entries means changing both.
const Mode kModes[6] = {
    {{"holes", "electrons", "displacement", "total"},
     "Current density (amplitude)",
     "mA/cm2",
     ui::FORMAT_SCIENTIFIC,
     "Current density (phase)",
     "degrees",
     ui::FORMAT_DECIMAL,
     1},
    {{"holes", "electrons", "displacement", "total"},
     "Current density (real part)",
     "mA/cm2",
     ui::FORMAT_SCIENTIFIC,
     "Current density (imag.part)",
     "mA/cm2",
     ui::FORMAT_SCIENTIFIC,
     -1},
    {{"EFp", "EFn", "Psi", ""},
     "Psi, Fn and Fp (amplitude)",
     "units kT/q",
     ui::FORMAT_DECIMAL,
     "Psi, Fn and Fp (phase)",
     "degrees",
     ui::FORMAT_DECIMAL,
     1},
    {{"EFp", "EFn", "Psi", ""},
     "Psi, Fn and Fp (real part)",
     "units kT/q",
     ui::FORMAT_DECIMAL,
     "Psi, Fn and Fp (imag. part)",
     "units kT/q",
     ui::FORMAT_DECIMAL,
     -1},
    {{"holes", "electrons", "defects", "total"},
     "Charge density (amplitude)",
     "1/cm3",
     ui::FORMAT_SCIENTIFIC,
     "Charge density (phase)",
     "degrees",
     ui::FORMAT_DECIMAL,
     1},
    {{"holes", "electrons", "defects", "total"},
     "|Charge density (real part)|",
     "1/cm3",
     ui::FORMAT_SCIENTIFIC,
     "|Charge density (imaginary part)|",
     "1/cm3",
     ui::FORMAT_SCIENTIFIC,
     -1},
};

// The stored amplitude and phase of curve k (0 to 3) of a mode; null for a curve the mode lacks.
struct Source {
    const NodeArray* amplitude;
    const NodeArray* phase;
};

// Both modes of a pair get the same stored arrays; turning them into real and imaginary parts is
// left to DrawColumn. The curve order is electron, hole, third, total, as in kColours.
Source SourceOf(int mode, int k) {
    CompleteACPlots();
    const ACPlots& a = ACplots;
    if (mode <= 1) {
        const Source s[4] = {{&a.jn_amplitude, &a.jn_phase},
                             {&a.jp_amplitude, &a.jp_phase},
                             {&a.jdispl_amplitude, &a.jdispl_phase},
                             {&a.j_amplitude, &a.j_phase}};
        return s[k];
    }
    if (mode <= 3) {
        const Source s[4] = {{&a.Fn_amplitude, &a.Fn_phase},
                             {&a.Fp_amplitude, &a.Fp_phase},
                             {&a.psi_amplitude, &a.psi_phase},
                             {nullptr, nullptr}};
        return s[k];
    }
    const Source s[4] = {{&a.n_amplitude, &a.n_phase},
                         {&a.p_amplitude, &a.p_phase},
                         {&a.rho_defect_amplitude, &a.rho_defect_phase},
                         {&a.rho_total_amplitude, &a.rho_total_phase}};
    return s[k];
}

// A manual range the axis can show; otherwise the automatic scaling set before stays.
void SetDrawnRange(int panel, int graph, double smallest, double largest) {
    // The negated tests also reject NaN. One zero among the values makes the smallest 0 and keeps
    // the automatic scale, as does a flat curve set, where largest equals smallest. With no nodes
    // the extremes stay at 1e50 and 0, which fails the second test.
    if (!(smallest > 0.0) || !(largest > smallest)) return;
    ui::SetAxisRange(panel, graph, ui::YAXIS, ui::MANUAL, smallest, largest);
}

// Work arrays of one redraw: x and the values of curves 1 to 4 of the top and the bottom graph.
struct WorkArrays {
    std::vector<double> x;
    std::vector<double> top[4];
    std::vector<double> bottom[4];
};

void DrawColumn(int panel, const Column& c, int N, WorkArrays& w) {
    int mode = -1;
    ui::GetCtrlVal(panel, c.ring, mode);
    // Cleared before the mode is checked, so a ring value outside 0 to 5 leaves the column without
    // handles to plots that were just deleted.
    for (int k = 0; k < 8; ++k) ACplots.plothandles[static_cast<std::size_t>(c.firstSlot + k)] = 0;
    if (mode < 0 || mode > 5) return;
    const Mode& m = kModes[mode];
    // The potential modes have no total. Stopping at three curves keeps the loop below from
    // following the null pointers SourceOf returns for k = 3, and leaves that curve's slot at 0 in
    // both graphs.
    const int curves = mode == 2 || mode == 3 ? 3 : 4;
    const bool logarithmic = mode >= 4;
    const bool phases = mode % 2 == 0;

    // Must precede SetDrawnRange, which leaves this scaling in force when it refuses a range.
    ui::SetAxisRange(panel, c.top, ui::YAXIS, ui::AUTOSCALE, 0.0, 0.0);
    const int labels[4] = {c.holeLabel, c.electronLabel, c.thirdLabel, c.totalLabel};
    // Labels start with the hole but curves with the electron, so the first two colours are
    // swapped: label 0 takes colour 1, the one the hole curve is drawn in.
    const int labelColours[4] = {kColours[1], kColours[0], kColours[2], kColours[3]};
    for (int k = 0; k < 4; ++k) {
        ui::SetCtrlVal(panel, labels[k], m.labels[k]);
        ui::SetCtrlAttribute(panel, labels[k], ui::ATTR_TEXT_COLOR, labelColours[k]);
    }
    ui::SetGraphTitle(panel, c.top, m.topTitle);
    ui::SetGraphTitle(panel, c.bottom, m.bottomTitle);
    ui::SetAxisName(panel, c.top, ui::YAXIS, m.topName);
    ui::SetAxisName(panel, c.bottom, ui::YAXIS, m.bottomName);

    ui::SetCtrlVal(panel, c.topSwitch, logarithmic ? 1 : 0);
    ui::SetAxisMap(panel, c.top, ui::YAXIS, logarithmic ? ui::MAP_LOG : ui::MAP_LINEAR);
    // Mode 5 gets its top format only after the curves are computed. The linear modes pass back
    // the precision the axis already has, so only the format changes.
    if (mode != 5) {
        ui::AxisInfo info;
        ui::GetAxisInfo(panel, c.top, ui::YAXIS, info);
        ui::SetAxisFormat(panel, c.top, ui::YAXIS, m.topFormat, logarithmic ? -1 : info.precision);
    }

    // Only mode 5 has a logarithmic bottom graph. In mode 4 the top is logarithmic, but the bottom
    // holds phases, which can be negative.
    const int bottomLog = mode == 5 ? 1 : 0;
    ui::SetCtrlVal(panel, c.bottomSwitch, bottomLog);
    ui::SetCtrlAttribute(panel, c.bottomSwitch, ui::ATTR_VISIBLE, phases ? 0 : 1);
    ui::SetAxisMap(panel, c.bottom, ui::YAXIS, bottomLog != 0 ? ui::MAP_LOG : ui::MAP_LINEAR);
    // Phases get a fixed full circle, so their curves can be compared between redraws. The
    // automatic range of the other modes may still be replaced in mode 5.
    if (phases)
        ui::SetAxisRange(panel, c.bottom, ui::YAXIS, ui::MANUAL, -180.0, 180.0);
    else
        ui::SetAxisRange(panel, c.bottom, ui::YAXIS, ui::AUTOSCALE, 0.0, 0.0);
    ui::SetAxisFormat(panel, c.bottom, ui::YAXIS, m.bottomFormat, m.bottomPrecision);

    // Start values that the first ordinary value replaces. The extremes run over all curves of a
    // graph, not one curve, so that a single range fits them together.
    double topMax = 0.0, topMin = 1e50, bottomMax = 0.0, bottomMin = 1e50;
    for (int k = 0; k < curves; ++k) {
        const Source s = SourceOf(mode, k);
        double* top = w.top[k].data();
        double* bottom = w.bottom[k].data();
        for (int i = 0; i < N; ++i) {
            const double A = (*s.amplitude)[static_cast<std::size_t>(i)];
            const double phi = (*s.phase)[static_cast<std::size_t>(i)];
            if (phases) {
                top[i] = A;
                bottom[i] = phi;
            } else {
                // The phase is in degrees. An amplitude of 2 at 120 degrees gives -1 for the real
                // part and about 1.73 for the imaginary part.
                top[i] = A * std::cos(kDegree * phi);
                bottom[i] = A * std::sin(kDegree * phi);
                if (mode == 5) {
                    // A logarithmic axis cannot show negative values, so mode 5 plots magnitudes
                    // and the sign is lost; the bars in its titles say so.
                    top[i] = std::fabs(top[i]);
                    bottom[i] = std::fabs(bottom[i]);
                }
            }
            if (logarithmic) {
                topMax = std::max(topMax, top[i]);
                topMin = std::min(topMin, top[i]);
                if (mode == 5) {
                    bottomMax = std::max(bottomMax, bottom[i]);
                    bottomMin = std::min(bottomMin, bottom[i]);
                }
            }
        }
    }
    if (logarithmic) {
        SetDrawnRange(panel, c.top, topMin, topMax);
        ui::SetAxisFormat(panel, c.top, ui::YAXIS, ui::FORMAT_SCIENTIFIC, -1);
        if (mode == 5) {
            SetDrawnRange(panel, c.bottom, bottomMin, bottomMax);
            ui::SetAxisFormat(panel, c.bottom, ui::YAXIS, ui::FORMAT_SCIENTIFIC, -1);
        }
    }

    for (int k = 0; k < curves; ++k)
        ACplots.plothandles[static_cast<std::size_t>(c.firstSlot + k)] =
            ui::PlotXY(panel, c.top, w.x.data(), w.top[k].data(), N, ui::FAT_LINE, ui::POINT_EMPTY_SQUARE,
                       kLineStyles[k], kColours[k]);
    // The bottom curves use the second half of the column's eight slots: in the right column the
    // hole curve, k = 1, is stored at 8 + 4 + 1 = 13.
    for (int k = 0; k < curves; ++k)
        ACplots.plothandles[static_cast<std::size_t>(c.firstSlot + 4 + k)] =
            ui::PlotXY(panel, c.bottom, w.x.data(), w.bottom[k].data(), N, ui::FAT_LINE, ui::POINT_EMPTY_SQUARE,
                       kLineStyles[k], kColours[k]);
}

}  // namespace

// The control that fired is not looked at. Both columns are rebuilt from their own rings, so
// changing one ring also redraws the other column.
int RedrawACPanel(int panel, int /*control*/, int event, void* /*callbackData*/, int /*eventData1*/,
                  int /*eventData2*/) {
    if (event != ui::EVENT_COMMIT || panel != acpanelhandle) return 0;
    for (int graph : {ACPANEL_GRAPH_3, ACPANEL_GRAPH_1, ACPANEL_GRAPH_4, ACPANEL_GRAPH_2})
        ui::DeleteGraphPlot(panel, graph, -1, false);
    // Bounds each copy and loop below, so a mesh count outside the range cannot size the work
    // arrays or run the node index past the maximum.
    const int N = std::clamp(currentCalcVars.mesh.N, 0, MAX_NUM_MESHPOINTS);
    WorkArrays w;
    w.x.assign(ACplots.x_um.begin(), ACplots.x_um.begin() + N);
    for (auto& v : w.top) v.assign(static_cast<std::size_t>(N), 0.0);
    for (auto& v : w.bottom) v.assign(static_cast<std::size_t>(N), 0.0);
    DrawColumn(panel, kLeft, N, w);
    DrawColumn(panel, kRight, N, w);
    for (int graph : {ACPANEL_GRAPH_3, ACPANEL_GRAPH_1, ACPANEL_GRAPH_4, ACPANEL_GRAPH_2})
        ui::RefreshGraph(panel, graph);
    return 0;
}

// The string is the name the callback is looked up by, so it has to stay as it is even if the
// function is renamed.
void RegisterACPanelCallbacks() { ui::RegisterControlCallback("RedrawACPanel", RedrawACPanel); }
