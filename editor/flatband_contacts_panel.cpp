// The flat-band contact computation at the temperature shown on the action panel.
#include <algorithm>

#include "editor/flatband_contacts.h"
#include "model/cell.h"
#include "model/ids_actiepanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "model/profile.h"
#include "ui/ui.h"

// Does nothing when either pointer is null. The temperature is read afresh from the action panel
// on every call.
void CheckContactsWithActualLayerParameters(int side, ContactParameters* contact, LayerParameters* layer, int control) {
    if (contact == nullptr || layer == nullptr) return;
    double T = 300.0;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_TEMPERATURE, T);
    ContactEnergiesAtTemperature(side, *contact, *layer, control, T, parameterset1.convParas);
}

// Each contact depends on end values that RecalculateLeftRightValues renews, so that call comes
// before the contact check on both sides.
void Recalculate_Workfunctions() {
    CellDefinition& cell = zonnecel;
    if (cell.leftContact.flatband == 1 && cell.leftContact.recalculate == 1) {
        RecalculateLeftRightValues(cell.layer[0], -1);
        CheckContactsWithActualLayerParameters(-1, &cell.leftContact, &cell.layer[0], CONTACTPANEL_WORKFUNCTION);
    }
    // The clamped count keeps layers - 1 inside the layer array, and the test for at least one
    // layer prevents an index of -1 in an empty cell.
    const int layers = std::clamp(cell.numberoflayers, 0, MAX_NUM_LAYERS);
    if (cell.rightContact.flatband == 1 && cell.rightContact.recalculate == 1 && layers >= 1) {
        LayerParameters& last = cell.layer[layers - 1];
        RecalculateLeftRightValues(last, -1);
        CheckContactsWithActualLayerParameters(1, &cell.rightContact, &last, CONTACTPANEL_WORKFUNCTION);
    }
}
