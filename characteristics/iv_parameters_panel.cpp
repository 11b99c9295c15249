// Parameters of a sampled I-V curve: the choice of curve kind and the values on the I-V panel.
#include <string>

#include "characteristics/iv_panel.h"
#include "characteristics/iv_parameters_panel.h"
#include "control/workpoint_panel.h"
#include "model/cell.h"
#include "model/ids_ivpanel.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "ui/ui.h"

namespace {

// The panel controls that receive one curve kind's four values, so that ShowValues serves
// simulated and measured curves alike.
struct ValueControls {
    int voc, jsc, ff, eta;
};
constexpr ValueControls kSimulatedValues{IVPANEL_VOC, IVPANEL_JSC, IVPANEL_FF, IVPANEL_ETA};
constexpr ValueControls kMeasuredValues{IVPANEL_MEAS_VOC, IVPANEL_MEAS_JSC, IVPANEL_MEAS_FF, IVPANEL_MEAS_ETA};

// Writes all four values whatever their flags say, so one that could not be determined appears as
// the 0 that ComputeIVParameters left. Only the number format of Jsc depends on its flag.
void ShowValues(const ValueControls& c, const IVParameterSet& p) {
    const int panel = ivpanelhandle;
    ui::SetCtrlVal(panel, c.voc, p.Voc);
    ui::SetCtrlVal(panel, c.jsc, p.Jsc);
    ui::SetCtrlVal(panel, c.ff, p.FF);
    ui::SetCtrlVal(panel, c.eta, p.eta);
    if (p.Jscvalid) {
        // A Jsc of 35 is shown as a decimal; 0.5, 1500, the limits 1 and 1000 themselves and any
        // negative value take engineering notation.
        const bool engineering = p.Jsc <= 1.0 || p.Jsc >= 1000.0;
        ui::SetCtrlAttribute(panel, c.jsc, ui::ATTR_FORMAT, engineering ? ui::FORMAT_ENGINEERING : ui::FORMAT_DECIMAL);
        ui::SetCtrlAttribute(panel, c.jsc, ui::ATTR_PRECISION, 6);
    }
}

// The efficiency is a collection efficiency where the working point prescribes the generation.
void LabelEfficiency(const WorkPoint& w) {
    ui::SetCtrlAttribute(ivpanelhandle, IVPANEL_ETA, ui::ATTR_LABEL_TEXT,
                         w.generationspecified == 0 ? "eta (%)" : "collection efficiency (%)");
}

}  // namespace

// Reads the values from the current record, so SimulatedIVParameters must have stored them first.
// The label is renewed even when nothing was found; a dark working point leaves it as it was.
void ShowSimulatedIVParameters(int found) {
    if (pointer_naar_huidige == nullptr) return;
    if (wp.dark != 1) LabelEfficiency(wp);
    if (found == 1) ShowValues(kSimulatedValues, pointer_naar_huidige->ivparameters);
}

int IVParameters(const double* V, const double* J, int n, int mode, void* target) {
    if (n < 1) return 0;
    IVCurveConditions c;
    IVParameterSet* record = nullptr;
    IVMeasData* measured = nullptr;
    switch (mode) {
        case IVPARAMETERS_MEASURED:
            measured = static_cast<IVMeasData*>(target);
            if (measured == nullptr) return 0;
            record = &measured->ivparameters;
            // The signs keep their default of 1, so measured samples are used as they stand, and
            // eta is a plain efficiency of this power.
            c.incidentpower = measured->Pin;
            c.dark = measured->dark;
            break;
        case IVPARAMETERS_SIMULATED: {
            if (pointer_naar_huidige == nullptr) return 0;
            // No bound is passed, so an extrapolated open-circuit voltage is not checked against
            // the band gaps here.
            const int found = SimulatedIVParameters(V, J, n);
            ShowSimulatedIVParameters(found);
            return found;
        }
        case IVPARAMETERS_SCRIPT: {
            record = static_cast<IVParameterSet*>(target);
            if (record == nullptr) return 0;
            // The script reads its working point afresh, which also renews the display signs.
            const WorkPoint w = ReadWorkPoint(1);
            // Must follow ReadWorkPoint, or the signs would be those from before the renewal.
            c.signV = zonnecel.signV;
            c.signJ = zonnecel.signJ;
            c.dark = wp.dark;
            c.generationspecified = w.generationspecified;
            c.attenuation = w.attenuation;
            c.idealcurrent = w.idealcurrent;
            if (c.dark != 1) {
                // Prescribed generation needs some positive power here, since otherwise
                // ComputeIVParameters would not write the collection efficiency.
                c.incidentpower = w.generationspecified == 0 ? w.P_incident : 1000.0;  // only its sign counts
                LabelEfficiency(w);
            }
            break;
        }
        default: return 0;
    }
    if (ComputeIVParameters(V, J, n, c, *record) != 1) return 0;
    if (mode == IVPARAMETERS_MEASURED) ShowValues(kMeasuredValues, *record);
    return 1;
}
