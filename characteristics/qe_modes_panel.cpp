// The QE panel's display modes.
#include "characteristics/qe_modes_panel.h"

#include <algorithm>
#include <string>

#include "characteristics/qe_sweep.h"
#include "characteristics/qe_sweep_panel.h"
#include "model/ids_qepanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/simulation_record.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// Set by RegisterQEModeCallbacks; while it is null, ToggleQEmode redraws only the simulated
// curves.
void (*redrawMeasurements)() = nullptr;

int IntControl(int control) {
    int v = 0;
    ui::GetCtrlVal(qepanelhandle, control, v);
    return v;
}

// The ordinate modes that show the plain QE with the fast-scale switch: in % (0, 4 and every value
// outside 0 to 9) and as a fraction (5).
bool IsPercent(int mode) { return mode == QE_PERCENT || mode == 4 || mode < 0 || mode > 9; }

// The full scale of the ordinate while the fast-scale switch is off, or 0 when the switch does not
// apply to the mode.
double FullScale(int mode) {
    if (IsPercent(mode)) return 100.0;
    if (mode == QE_FRACTION) return 1.0;
    return 0.0;
}

// Name and unit for the title of the y axis. Both point to string literals, so a Quantity can be
// returned by value.
struct Quantity {
    const char* name;
    const char* unit;
};

// Modes without a case of their own fall to plain QE in %, which matches IsPercent. The \xB2 byte
// is the superscript two of the Latin-1 character set.
Quantity OrdinateQuantity(int mode) {
    switch (mode) {
        case QE_SQUARED: return {"QE\xB2", "-"};
        case QE_HV_TIMES_QE: return {"hv x QE", "eV"};
        case QE_HV_TIMES_QE_SQUARED: return {"(hv x QE)\xB2", "eV\xB2"};
        case QE_FRACTION: return {"QE", "-"};
        case QE_NORMALISED: return {"normalised QE", "-"};
        case QE_DERIVATIVE_LAMBDA: return {"dQE/dlambda", "1/nm"};
        case QE_DERIVATIVE_HV: return {"dQE/dhv", "1/eV"};
        case QE_SPECTRAL_RESPONSE: return {"QE/hv = SR", "A/W"};
        default: return {"QE", "%"};
    }
}

// The points of a record's QE curve, or 0 when the record holds none.
int QEPoints(const SimulationRecord& r) {
    const MeasurementRequest& q = r.requests[REQUEST_QE];
    if (q.enabled == 0) return 0;
    // The shortest of the three arrays limits the count, as does the requested number of points:
    // arrays of 50 with npoints = 40 give 40. Plotting therefore stays inside all three arrays.
    const int n = static_cast<int>(std::min({r.qe_as.size(), r.hv_as.size(), r.qe.size()}));
    return std::min(n, q.npoints);
}

}  // namespace

int ToggleQEmode(int /*panel*/, int control, int event, void* /*callbackData*/, int /*eventData1*/,
                 int /*eventData2*/) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int qe = qepanelhandle;
    const int absolute = IntControl(QEPANEL_ABSOLUTE);
    const int abscissa = IntControl(QEPANEL_PLOT_ABSCISSA);
    // Not const, because replacing the last ring entry below can change the value of the selected
    // item.
    int mode = IntControl(QEPANEL_QUANTITY);

    ui::SetAxisName(qe, QEPANEL_GRAPH, ui::XAXIS, abscissa == 0 ? "photon energy (eV)" : "wavelength (nm)");
    if (control == QEPANEL_PLOT_ABSCISSA) {
        int count = 0;
        ui::GetNumListItems(qe, QEPANEL_QUANTITY, count);
        if (count >= 1) {
            // The last ring entry is taken to be the derivative, whatever the length of the list;
            // an empty ring is left alone.
            if (abscissa == 0)
                ui::ReplaceListItem(qe, QEPANEL_QUANTITY, count - 1, "derivative dQE / dhv (1/eV)",
                                    ui::Value(int(QE_DERIVATIVE_HV)));
            else
                ui::ReplaceListItem(qe, QEPANEL_QUANTITY, count - 1, "derivative dQE / dlambda (1/nm)",
                                    ui::Value(int(QE_DERIVATIVE_LAMBDA)));
        }
        // Read again after the replacement: if the derivative was selected, its value may have
        // gone from QE_DERIVATIVE_LAMBDA to QE_DERIVATIVE_HV or back, and the title and scaling
        // below must follow the new one.
        mode = IntControl(QEPANEL_QUANTITY);
    }

    // Automatic scaling is set first, so a fixed range from an earlier mode does not stay behind;
    // the branches below put a fixed range over it where one applies.
    ui::SetAxisRange(qe, QEPANEL_GRAPH, ui::YAXIS, ui::AUTOSCALE, -1.0, 1.0);
    const Quantity quantity = OrdinateQuantity(IsPercent(mode) ? QE_PERCENT : mode);
    bool showSwitch = false;
    // A full scale above 0 also serves as the test that the fast-scale switch belongs to this
    // mode. The off text names the range that the switch gives when off, and that range is applied
    // here only if the switch reads 0.
    if (FullScale(mode) > 0.0) {
        showSwitch = true;
        ui::SetCtrlAttribute(qe, QEPANEL_FAST_SCALE, ui::ATTR_OFF_TEXT, IsPercent(mode) ? "0 - 100 %" : "0 - 1");
        if (IntControl(QEPANEL_FAST_SCALE) == 0)
            ui::SetAxisRange(qe, QEPANEL_GRAPH, ui::YAXIS, ui::MANUAL, 0.0, FullScale(mode));
    } else if (mode == QE_NORMALISED) {
        ui::SetAxisRange(qe, QEPANEL_GRAPH, ui::YAXIS, ui::MANUAL, 0.0, 1.0);
    }
    ui::SetCtrlAttribute(qe, QEPANEL_FAST_SCALE, ui::ATTR_VISIBLE, showSwitch ? 1 : 0);
    // With absolute values on, the name is set between bars, for example "|dQE/dhv| (1/eV)"
    // instead of "dQE/dhv (1/eV)".
    ui::SetAxisName(qe, QEPANEL_GRAPH, ui::YAXIS,
                    ui::Format(absolute != 0 ? "%s<|%s| (%s)" : "%s<%s (%s)", quantity.name, quantity.unit));

    ui::DeleteGraphPlot(qe, QEPANEL_GRAPH, -1, false);
    // The plots have just been deleted, so the handles kept with the QE measurements are stale.
    // They must be reset before redrawMeasurements runs, or they would still refer to deleted
    // plots. The walk ends at the first entry with a negative listindex.
    for (Measurement* m = &eerstemeting; m != nullptr && m->listindex >= 0; m = m->next.get())
        if (m->type == MEAS_QE && m->qemeasdata) m->qemeasdata->plothandle = MEAS_NOT_PLOTTED;
    if (redrawMeasurements != nullptr) redrawMeasurements();

    for (SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get()) {
        const int n = QEPoints(*r);
        if (n < 1) {
            // A record without a curve also loses its old handle, since any plot it had was
            // deleted above.
            r->qeplothandle = ui::NO_PLOT;
            continue;
        }
        PlotQECurve(*r, n);
    }
    ui::RefreshGraph(qe, QEPANEL_GRAPH);
    return 0;
}

// Changes only the y range and redraws no curve, unlike ToggleQEmode.
int fastScaleQE(int /*panel*/, int /*control*/, int event, void* /*callbackData*/, int /*eventData1*/,
                int /*eventData2*/) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int qe = qepanelhandle;
    if (IntControl(QEPANEL_FAST_SCALE) == 1) {
        ui::SetAxisRange(qe, QEPANEL_GRAPH, ui::YAXIS, ui::AUTOSCALE, -1.0, 1.0);
    } else {
        // The full scale is 0 for quantities without the switch, and the axis then keeps its
        // present range.
        const double top = FullScale(IntControl(QEPANEL_QUANTITY));
        if (top > 0.0) ui::SetAxisRange(qe, QEPANEL_GRAPH, ui::YAXIS, ui::MANUAL, 0.0, top);
    }
    ui::ProcessDrawEvents();
    return 0;
}

// The function is kept for later redraws, and another call replaces it. The names given here must
// match those used to look up the callbacks.
void RegisterQEModeCallbacks(void (*measurements)()) {
    redrawMeasurements = measurements;
    ui::RegisterControlCallback("ToggleQEmode", ToggleQEmode);
    ui::RegisterControlCallback("fastScaleQE", fastScaleQE);
}
