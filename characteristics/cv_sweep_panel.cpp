// What the C-V sweep shows on the panels.
#include "characteristics/cv_sweep_panel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characteristics/cv_sweep.h"
#include "model/cell.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ivpanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "results/ac_panel.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// Status lines of the energy-band panel and the small-signal panel that name the point under way.
constexpr int kEbPointStatus = 9;
constexpr int kAcPointStatus = 25;
// The controls that lead to the AC panel.
constexpr int kIVToAC = 59;
constexpr int kEbToAC = 47;
constexpr int kActionToAC = 63;
// The AC panel's quantity control whose commit redraws it.
constexpr int kAcRedrawControl = 45;
// The C-V panel's control of the permittivity-profile mode.
constexpr int kCvEpsilonProfile = CVPANEL_DOPING_ABSCISSA;
// The plot of a measured C-V curve on the N(W) graph, among its four plots.
constexpr int kMeasuredDopingPlot = 3;

int Plot(int graph, const double* x, const double* y, int n) {
    return ui::PlotXY(cvpanelhandle, graph, x, y, n, ui::FAT_LINE, ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, kl);
}

}  // namespace

// Safe to call with the display suppressed: the control step for the first point runs before the
// early return, and only the text is skipped.
void ShowCVPointStatus(int index, double start, double stop, double v) {
    // Done once per sweep, at its first point, and ahead of the suppression test below. Moved
    // after that test, a sweep with a suppressed display would leave the three controls dimmed.
    if (index == 0) {
        ui::SetCtrlAttribute(ivpanelhandle, kIVToAC, ui::ATTR_DIMMED, 0);
        ui::SetCtrlAttribute(ebpanelhandle, kEbToAC, ui::ATTR_DIMMED, 0);
        ui::SetCtrlAttribute(actiepanelhandle, kActionToAC, ui::ATTR_DIMMED, 0);
    }
    if (SuppressDisplayUpdating != 0) return;
    // The sweep hands over the solver's voltages, and the factor turns them into the sign shown to
    // the user. With signV = -1, a solver voltage of 0.5 V is shown as -0.5 V. Start, stop and
    // present value need the same factor, or the line would contradict itself.
    const int s = zonnecel.signV;
    const std::string text =
        ui::Format("%s<Calculating C(V) at %f[w8p2e2] Hz from %f[p3] V to %f[p3] V: V = %f[p3] Volt", wp.f, start * s,
                   stop * s, v * s);
    ui::SetCtrlVal(ebpanelhandle, kEbPointStatus, text);
    ui::SetCtrlVal(acpanelhandle, kAcPointStatus, text);
}

void RemoveIVCurve(int handle) { ui::DeleteGraphPlot(ivpanelhandle, IVPANEL_GRAPH, handle, true); }

// Stores the new plot handles in the current record. The arrays must hold at least n values each.
// With n below 1 or without a current record no curve is added, but the AC panel, the axes and the
// messages are still brought up to date.
void ShowCVResults(const double* v, const double* C, const double* mott, const double* G, int n, int analysed) {
    SimulationRecord* record = pointer_naar_huidige;
    // The callback is called directly with a commit event, as if the user had operated the
    // control.
    RedrawACPanel(acpanelhandle, kAcRedrawControl, ui::EVENT_COMMIT, nullptr, 0, 0);
    // Back to autoscaling on both axes, so that a range set earlier does not cut off the new
    // curve.
    for (const int graph : {CVPANEL_MOTT_SCHOTTKY, CVPANEL_CAPACITANCE, CVPANEL_CONDUCTANCE, CVPANEL_DOPING}) {
        ui::SetAxisRange(cvpanelhandle, graph, ui::XAXIS, ui::AUTOSCALE, 0.0, 1.0);
        ui::SetAxisRange(cvpanelhandle, graph, ui::YAXIS, ui::AUTOSCALE, 0.0, 1.0);
    }
    if (n >= 1 && record != nullptr) {
        record->cvcapplothandle = Plot(CVPANEL_CAPACITANCE, v, C, n);
        record->cvMottplothandle = Plot(CVPANEL_MOTT_SCHOTTKY, v, mott, n);
        record->cvconplothandle = Plot(CVPANEL_CONDUCTANCE, v, G, n);
    }
    // The N(W) plot is redrawn only after an analysis. Its abscissa control is revealed when a
    // permittivity profile is in use, because only then is there a choice between width and
    // position. This branch never hides the control again.
    if (analysed == 1) {
        if (NW.epsilonMode != 0) ui::SetCtrlAttribute(cvpanelhandle, kCvEpsilonProfile, ui::ATTR_VISIBLE, 1);
        RedrawNWplot(cvpanelhandle, kCvEpsilonProfile, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    IlluminationMessage(cvpanelhandle, wp.dark);
    IlluminationMessage(ivpanelhandle, wp.dark);
}

// Rebuilds the whole doping graph from the two switches, the simulated records first and the
// measurements after them. The control argument is ignored, so both switches, and ShowCVResults,
// can use the same function.
int RedrawNWplot(int panel, int /*control*/, int event, void* /*callbackData*/, int /*eventData1*/,
                 int /*eventData2*/) {
    if (event != ui::EVENT_COMMIT || panel != cvpanelhandle) return 0;
    int abscissa = 0, ordinate = 0;
    ui::GetCtrlVal(panel, CVPANEL_DOPING_ABSCISSA, abscissa);
    ui::GetCtrlVal(panel, CVPANEL_DOPING_ORDINATE, ordinate);
    const bool againstW = abscissa == 1;
    const bool magnitude = ordinate == 1;
    ui::SetAxisName(panel, CVPANEL_DOPING, ui::XAXIS,
                    againstW ? "depletion width W (\xB5m)" : "absolute position x (\xB5m)");
    ui::SetAxisName(panel, CVPANEL_DOPING, ui::YAXIS, magnitude ? "|Napp| /cm3" : "Napp /cm3");
    // Removes all plots at once, which makes every stored handle of this graph stale. Both loops
    // below therefore reset a handle before they decide whether to draw.
    ui::DeleteGraphPlot(panel, CVPANEL_DOPING, -1, false);

    std::vector<double> y;
    // Fills the shared buffer y with the first n dopings, as magnitudes when asked. The stored
    // arrays stay untouched, so switching back to signed values needs no new analysis.
    auto ordinates = [&](const std::vector<double>& napp, int n) {
        y.assign(napp.begin(), napp.begin() + n);
        if (magnitude)
            for (double& v : y) v = std::fabs(v);
    };
    for (SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get()) {
        r->cvNplothandle = ui::NO_PLOT;
        // Without a current record nothing is drawn, but the loop goes on so that the remaining
        // handles are reset too.
        if (pointer_naar_huidige == nullptr) continue;
        const MeasurementRequest& request = r->requests[REQUEST_CV];
        const int n = request.ndone;
        // The number of points done can exceed what the analysis stored, so both arrays must hold
        // n values before their data is passed on.
        if (request.enabled != 1 || n <= 0 || static_cast<int>(r->cvW.size()) < n ||
            static_cast<int>(r->cvN.size()) < n)
            continue;
        const std::vector<double>* x = &r->cvW;
        // A position exists only for records analysed with epsilonMode 1. Other records are left
        // out of the position plot instead of being drawn against the wrong abscissa.
        if (!againstW) {
            if (r->nwsettings.epsilonMode != 1 || static_cast<int>(r->cvx.size()) < n) continue;
            x = &r->cvx;
        }
        ordinates(r->cvN, n);
        r->cvNplothandle = ui::PlotXY(panel, CVPANEL_DOPING, x->data(), y.data(), n, ui::FAT_LINE,
                                      ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, r->cvNcolour);
    }
    // The list of measurements ends at a null pointer or at an element with a negative listindex,
    // whichever comes first.
    for (Measurement* m = &eerstemeting; m != nullptr && m->listindex >= 0; m = m->next.get()) {
        if (!m->cvmeasdata) continue;
        int& handle = m->cvmeasdata->plothandle[kMeasuredDopingPlot];
        handle = ui::NO_PLOT;
        const CVMeasData& data = *m->cvmeasdata;
        const int n = std::min({m->npoints, static_cast<int>(data.W.size()), static_cast<int>(data.Napp.size())});
        // Measured curves are drawn only against W, since only that abscissa is taken from their
        // data. Hidden ones and those of another type keep the handle NO_PLOT.
        if (!againstW || m->type != MEAS_CV || m->show == 0 || n < 1) continue;
        ordinates(data.Napp, n);
        handle = ui::PlotXY(panel, CVPANEL_DOPING, data.W.data(), y.data(), n, ui::SCATTER, ui::POINT_EMPTY_SQUARE,
                            ui::LINE_SOLID, MakeColour(0, 0, 0));
    }
    ui::RefreshGraph(panel, CVPANEL_DOPING);
    return 0;
}

void RegisterCVPanelCallbacks() { ui::RegisterControlCallback("RedrawNWplot", RedrawNWplot); }
