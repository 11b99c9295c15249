// The I-V parameter display of the I-V panel.
#include "characteristics/curve_names.h"
#include "characteristics/iv_panel.h"
#include "model/ids_ivpanel.h"
#include "model/panels.h"
#include "model/simulation_record.h"
#include "ui/ui.h"

namespace {

// Shows four I-V parameters of one simulation record, each with an extrapolation indicator. A
// commit on the curve list looks the chosen name up in the linked list of records and hands the
// record found, or null, to the display routine. Records are matched by building their short names
// again, so the list items must have been made by MakeShortcurvename too.
struct Quantity {
    int value;
    int indicator;
};
constexpr Quantity kVoc{IVPANEL_VOC, IVPANEL_VOC_EXTRAPOLATED};
constexpr Quantity kJsc{IVPANEL_JSC, IVPANEL_JSC_EXTRAPOLATED};
constexpr Quantity kFF{IVPANEL_FF, IVPANEL_FF_EXTRAPOLATED};
constexpr Quantity kEta{IVPANEL_ETA, IVPANEL_ETA_EXTRAPOLATED};

// The value and its indicator share one visibility; the indicator's state is written even while it
// is hidden.
void ShowQuantity(const Quantity& q, int determined, int extrapolated) {
    ui::SetCtrlAttribute(ivpanelhandle, q.value, ui::ATTR_VISIBLE, determined != 0 ? 1 : 0);
    ui::SetCtrlAttribute(ivpanelhandle, q.indicator, ui::ATTR_VISIBLE, determined != 0 ? 1 : 0);
    ui::SetCtrlVal(ivpanelhandle, q.indicator, extrapolated);
}

}  // namespace

void VisibilitySimulatedIVParameters(const SimulationRecord* record) {
    // Stands in for a missing record so that the code below needs no null test; its valid flags
    // must default to 0 for everything to be hidden.
    const IVParameterSet none;
    const IVParameterSet& p = record != nullptr ? record->ivparameters : none;
    const bool inUse = p.Vocvalid != 0 || p.Jscvalid != 0 || p.FFvalid != 0 || p.etavalid != 0;
    ShowQuantity(kVoc, p.Vocvalid, p.Vocextrapolated);
    ShowQuantity(kJsc, p.Jscvalid, p.Jscextrapolated);
    ShowQuantity(kFF, p.FFvalid, p.FFextrapolated);
    // There is no separate extrapolation flag for eta here: its indicator follows MPPextrapolated.
    ShowQuantity(kEta, p.etavalid, p.MPPextrapolated);
    ui::SetCtrlAttribute(ivpanelhandle, IVPANEL_PARAMETERS_FRAME, ui::ATTR_VISIBLE, inUse ? 1 : 0);
    if (!inUse) return;
    ui::SetCtrlVal(ivpanelhandle, kVoc.value, p.Voc);
    ui::SetCtrlVal(ivpanelhandle, kJsc.value, p.Jsc);
    ui::SetCtrlVal(ivpanelhandle, kFF.value, p.FF);
    ui::SetCtrlVal(ivpanelhandle, kEta.value, p.eta);
    const char* label = p.collectionefficiency == 0   ? "eta (%)"
                        : p.collectionefficiency == 1 ? "collection efficiency (%)"
                                                      : "unknown generation_or_illumination";
    ui::SetCtrlAttribute(ivpanelhandle, kEta.value, ui::ATTR_LABEL_TEXT, label);
}

int SelectSimulatedIVParameters(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    int n = 0;
    ui::GetNumListItems(panel, control, n);
    const int shown = n > 0 ? 1 : 0;
    ui::SetCtrlAttribute(ivpanelhandle, IVPANEL_SIMULATED_CURVES, ui::ATTR_VISIBLE, shown);
    // This holds only until VisibilitySimulatedIVParameters below sets the frame again from the
    // valid flags of the chosen record.
    ui::SetCtrlAttribute(ivpanelhandle, IVPANEL_PARAMETERS_FRAME, ui::ATTR_VISIBLE, shown);
    const SimulationRecord* chosen = nullptr;
    if (n > 0) {
        int index = -1;
        ui::GetCtrlIndex(panel, control, index);
        ui::Value value;
        // A negative index or a failed read leaves `chosen` null, which hides the parameters.
        if (index >= 0 && ui::GetValueFromIndex(panel, control, index, value) >= 0) {
            // get_if gives null when the item's value is not a string; the loop then matches no
            // record.
            const std::string* name = std::get_if<std::string>(&value);
            for (const SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get()) {
                if (name != nullptr && MakeShortcurvename(*r) == *name) {
                    chosen = r;
                    break;
                }
            }
        }
    }
    VisibilitySimulatedIVParameters(chosen);
    return 0;
}

void RegisterIVParameterDisplayCallbacks() {
    ui::RegisterControlCallback("SelectSimulatedIVParameters", SelectSimulatedIVParameters);
}
