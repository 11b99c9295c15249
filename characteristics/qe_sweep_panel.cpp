// What the QE sweep shows on the panels.
#include "characteristics/qe_sweep_panel.h"

#include <vector>

#include "characteristics/qe_sweep.h"
#include "model/ids_qepanel.h"
#include "model/panels.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "ui/ui.h"

namespace {

constexpr int kEbProgress = 9;
constexpr int kAcProgress = 25;

int IntControl(int control) {
    int v = 0;
    ui::GetCtrlVal(qepanelhandle, control, v);
    return v;
}

// Reads wp.dark when called, so the label follows the working point as it stands at that moment.
void LabelLastCurve() { IlluminationMessage(qepanelhandle, wp.dark); }

}  // namespace

void ShowQEProgress(const std::string& text) {
    ui::SetCtrlVal(ebpanelhandle, kEbProgress, text);
    ui::SetCtrlVal(acpanelhandle, kAcProgress, text);
}

// The selectors are read anew on each call, so a redraw follows the panel's current settings; the
// record keeps the unconverted curve.
void PlotQECurve(SimulationRecord& record, int k) {
    const int absolute = IntControl(QEPANEL_ABSOLUTE);
    const int abscissa = IntControl(QEPANEL_PLOT_ABSCISSA);
    const int quantity = IntControl(QEPANEL_QUANTITY);
    std::vector<double> x, y;
    // The point count passed to the plot is x.size(), not k, so y must come back as long as x.
    QEPlotData(record.qe_as, record.hv_as, record.qe, k, quantity, abscissa, absolute, x, y);
    // Abscissa 0, the photon energy, gets connected points; a wavelength axis gets a fat line.
    const int style = abscissa == 0 ? ui::CONNECTED_POINTS : ui::FAT_LINE;
    // The new handle overwrites the one in the record, so an earlier plot can be reached through
    // the record only before this call.
    record.qeplothandle = ui::PlotXY(qepanelhandle, QEPANEL_GRAPH, x.data(), y.data(), static_cast<int>(x.size()),
                                     style, ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, record.qecolour);
}

// Sets all four hooks of the global qeDisplay, so a later call with null drops a redraw bound
// before.
void RegisterQEDisplay(void (*measurements)()) {
    qeDisplay.progress = ShowQEProgress;
    qeDisplay.label = LabelLastCurve;
    qeDisplay.results = PlotQECurve;
    qeDisplay.measurements = measurements;
}
