// The I-V panel's current mode and recombination graph.
#include "characteristics/iv_modes_panel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphs/iv_display.h"
#include "model/ids_ivpanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "ui/ui.h"

namespace {

// Set by RegisterIVModeCallbacks and called by SetCurrentMode; null means that measured curves are
// not drawn again.
void (*redrawMeasurements)() = nullptr;

// A switch counts as on only with the value 1.
int SwitchOn(int control) {
    // The initial 0 makes a switch count as off if the read leaves the variable unchanged.
    int v = 0;
    ui::GetCtrlVal(ivpanelhandle, control, v);
    return v == 1 ? 1 : 0;
}

// The points of a record's I-V curve that can be drawn: the points done, within both arrays.
int CurvePoints(const SimulationRecord& r) {
    // A C-V request qualifies a record as well as an I-V request, but the number of points is
    // always taken from the I-V request.
    const bool requested = r.requests[REQUEST_IV].enabled != 0 || r.requests[REQUEST_CV].enabled != 0;
    if (!requested) return 0;
    const int done = r.requests[REQUEST_IV].ndone;
    // An array shorter than the count makes the whole curve undrawable; it is not cut to the
    // shorter length.
    if (done < 1 || static_cast<int>(r.iv_as.size()) < done || static_cast<int>(r.ivcurrent.size()) < done) return 0;
    return done;
}

// Format and precision are set by one call, so the present precision is read first and handed back
// unchanged.
void SetYFormat(int format) {
    ui::AxisInfo info;
    ui::GetAxisInfo(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS, info);
    ui::SetAxisFormat(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS, format, info.precision);
}

}  // namespace

// Works in a fixed order: clear the graph, draw the records, draw the measurements, then set the
// warning from what the record loop found. The panel and control arguments are ignored.
int SetCurrentMode(int /*panel*/, int /*control*/, int event, void* /*callbackData*/, int /*eventData1*/,
                   int /*eventData2*/) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int iv = ivpanelhandle;
    int mode = 0;
    ui::GetCtrlVal(iv, IVPANEL_CURRENT_MODE, mode);
    // Any mode that does not need Jsc is treated as the plain current density, so an unexpected
    // ring value still gives a defined graph.
    if (IVModeNeedsJsc(mode) == 0) mode = IV_MODE_J;
    const int absoluteJ = SwitchOn(IVPANEL_ABSOLUTE_J);
    const int absoluteV = SwitchOn(IVPANEL_ABSOLUTE_V);
    int drawn = 0, missing = 0, extrapolated = 0;

    ui::DeleteGraphPlot(iv, IVPANEL_GRAPH, -1, false);
    // The clearing above removed the measured curves too, so their handles are invalidated here,
    // before the registered function draws them again.
    for (Measurement* m = &eerstemeting; m != nullptr && m->listindex >= 0; m = m->next.get())
        if (m->type == MEAS_IV && m->ivmeasdata) m->ivmeasdata->plothandle = MEAS_NOT_PLOTTED;

    if (pointer_naar_eerste && pointer_naar_huidige != nullptr) {
        std::vector<double> x, y;
        for (SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get()) {
            const int P = CurvePoints(*r);
            if (P < 1) {
                r->ivplothandle = ui::NO_PLOT;
                continue;
            }
            ui::SetAxisName(iv, IVPANEL_GRAPH, ui::XAXIS, absoluteV ? "|V| (Volt)" : "V (Volt)");
            x.assign(r->iv_as.begin(), r->iv_as.begin() + P);
            if (absoluteV != 0)
                for (double& v : x) v = std::fabs(v);
            const IVParameterSet& p = r->ivparameters;
            // A mode normalised to Jsc has no meaning without a valid Jsc. The record is skipped
            // and noted, which later feeds the warning text.
            if (IVModeNeedsJsc(mode) != 0 && p.Jscvalid == 0) {
                missing = 1;
                r->ivplothandle = ui::NO_PLOT;
                continue;
            }
            // Counts only the curves really drawn, so skipped records use up no colour.
            ++drawn;
            ui::SetAxisName(iv, IVPANEL_GRAPH, ui::YAXIS, IVModeTitle(mode, absoluteJ));
            SetYFormat(mode == IV_MODE_J_OVER_JSC ? ui::FORMAT_DECIMAL : ui::FORMAT_SCIENTIFIC);
            // One drawn record with an extrapolated Jsc is enough to set the warning for the whole
            // graph.
            if (IVModeNeedsJsc(mode) != 0 && p.Jscextrapolated != 0) extrapolated = 1;
            y.assign(static_cast<std::size_t>(P), 0.0);
            IVModeValues(r->ivcurrent.data(), P, mode, p.Jsc, absoluteJ, y.data());
            // The colour index runs from 1 to 15 and then starts again: the first curve gets 1,
            // the fifteenth 15, the sixteenth 1. Entry 0 is not used here.
            r->ivplothandle = ui::PlotXY(iv, IVPANEL_GRAPH, x.data(), y.data(), P, ui::FAT_LINE, ui::POINT_EMPTY_SQUARE,
                                         ui::LINE_SOLID, kleur[(drawn - 1) % 15 + 1]);
        }
        IlluminationMessage(iv, wp.dark);
    }
    // Must come after the clearing above, which would otherwise remove the measured curves again.
    if (redrawMeasurements != nullptr) redrawMeasurements();

    // The text is kept in a shared variable because I_ModeWarning shows it later, when the user
    // presses the button. Outside the modes that need Jsc it is emptied, which also hides the
    // button.
    J_ModeWarningText = IVModeNeedsJsc(mode) != 0 ? IVModeWarning(missing, extrapolated) : std::string();
    const bool warning = !J_ModeWarningText.empty();
    ui::SetCtrlAttribute(iv, IVPANEL_MODE_WARNING, ui::ATTR_VISIBLE, warning ? 1 : 0);
    ui::SetCtrlAttribute(iv, IVPANEL_MODE_WARNING, ui::ATTR_DIMMED, warning ? 0 : 1);
    ui::RefreshGraph(iv, IVPANEL_GRAPH);
    return 0;
}

int I_ModeWarning(int /*panel*/, int /*control*/, int event, void* /*callbackData*/, int /*eventData1*/,
                  int /*eventData2*/) {
    if (event == ui::EVENT_COMMIT) ui::MessagePopup("IV-plot current mode", J_ModeWarningText);
    return 0;
}

// Works through the table kRecombinationCurves, whose entries point to the record's members for
// values and plot handle. A new curve thus needs a table entry and no change in this loop.
void DrawRecombinationCurves(SimulationRecord& record, int n) {
    const int iv = ivpanelhandle;
    // The count is limited to the stored voltages, since x is copied from them. A negative n is
    // caught by the max below and gives empty arrays.
    n = std::min(n, static_cast<int>(record.rec_v_as.size()));
    const int absolute = SwitchOn(IVPANEL_ABSOLUTE_RECOMBINATION);
    std::vector<double> x(record.rec_v_as.begin(), record.rec_v_as.begin() + std::max(n, 0));
    std::vector<double> y(x.size(), 0.0);
    for (const RecombinationCurve& c : kRecombinationCurves) {
        int& handle = record.*c.handle;
        // The old plot goes before any test, so that unchecking a box or lacking data also removes
        // the curve. Resetting the handle prevents a second deletion of the same plot.
        if (handle >= 0) {
            ui::DeleteGraphPlot(iv, IVPANEL_RECOMBINATION_GRAPH, handle, false);
            handle = ui::NO_PLOT;
        }
        const std::vector<double>& values = record.*c.values;
        if (n < 1 || SwitchOn(c.toggle) != 1 || static_cast<int>(values.size()) < n) continue;
        for (int i = 0; i < n; ++i) {
            // The factor is applied before the magnitude is taken, so a negative factor does not
            // show with the absolute switch on.
            const double v = values[i] * c.factor;
            y[i] = absolute != 0 ? std::fabs(v) : v;
        }
        handle = ui::PlotXY(iv, IVPANEL_RECOMBINATION_GRAPH, x.data(), y.data(), n, ui::FAT_LINE,
                            ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, c.colour);
    }
    ui::RefreshGraph(iv, IVPANEL_RECOMBINATION_GRAPH);
}

int RedrawRecombination(int /*panel*/, int /*control*/, int event, void* /*callbackData*/, int /*eventData1*/,
                        int /*eventData2*/) {
    if (event != ui::EVENT_COMMIT) return 0;
    SimulationRecord* record = pointer_naar_huidige;
    // Tests the number of points done in the I-V request, so a record whose sweep has not yet
    // given a point leaves the graph as it is.
    if (record == nullptr || record->requests[REQUEST_IV].ndone <= 0) return 0;
    DrawRecombinationCurves(*record, record->requests[REQUEST_IV].ndone);
    return 0;
}

// Until this has run, SetCurrentMode redraws only the simulated curves. A later call replaces the
// function for the measurements.
void RegisterIVModeCallbacks(void (*measurements)()) {
    redrawMeasurements = measurements;
    ui::RegisterControlCallback("SetCurrentMode", SetCurrentMode);
    ui::RegisterControlCallback("I_ModeWarning", I_ModeWarning);
    ui::RegisterControlCallback("RedrawRecombination", RedrawRecombination);
}
