// What the C-f sweep shows on the panels.
#include "characteristics/cf_sweep_panel.h"

#include "model/ids_cfpanel.h"
#include "model/panels.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "ui/ui.h"

namespace {

// Puts the C-f sweep on screen: the progress text goes to two panels, and four graphs are drawn
// from the record and the work arrays. The routines are reached through the function pointers in
// cfDisplay, which are null until RegisterCfDisplay sets them.
constexpr int kEbProgress = 9;
constexpr int kAcProgress = 25;

int Plot(int graph, const double* x, const double* y, int k, int colour) {
    return ui::PlotXY(cfpanelhandle, graph, x, y, k, ui::FAT_LINE, ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, colour);
}

}  // namespace

void ShowCfProgress(const std::string& text) {
    ui::SetCtrlVal(ebpanelhandle, kEbProgress, text);
    ui::SetCtrlVal(acpanelhandle, kAcProgress, text);
}

void ShowCfResults(SimulationRecord& record, CfWorkArrays& w, int k) {
    for (int graph : {CFPANEL_CAPACITANCE, CFPANEL_CONDUCTANCE, CFPANEL_CONDUCTANCE_OVER_OMEGA, CFPANEL_NYQUIST}) {
        // Both axes of every graph go to autoscale before plotting, so a range set earlier does
        // not clip the new curves.
        ui::SetAxisRange(cfpanelhandle, graph, ui::XAXIS, ui::AUTOSCALE, 0.0, 0.0);
        ui::SetAxisRange(cfpanelhandle, graph, ui::YAXIS, ui::AUTOSCALE, 0.0, 0.0);
    }
    const int colour = record.cfcolour;
    // Each plot reads k values through bare pointers, so the record's arrays and `w` must already
    // hold at least k points.
    record.cfcapplothandle = Plot(CFPANEL_CAPACITANCE, w.f_as.data(), record.cfcap.data(), k, colour);
    record.cfZplothandle = Plot(CFPANEL_NYQUIST, record.cfZre.data(), record.cfZim.data(), k, colour);
    record.cfconplothandle = Plot(CFPANEL_CONDUCTANCE, w.f_as.data(), record.cfcon.data(), k, colour);
    record.cfGomegaplothandle = Plot(CFPANEL_CONDUCTANCE_OVER_OMEGA, w.f_as.data(), w.Geleidbaarheid.data(), k, colour);
    IlluminationMessage(cfpanelhandle, wp.dark);
}

void RegisterCfDisplay() {
    cfDisplay.progress = ShowCfProgress;
    cfDisplay.results = ShowCfResults;
}
