/*
 * Stores the committed fraction and its complement in the two globals and writes the complement to
 * the other control, so that a reflection of 0.1 gives a transmission of 0.9. Events other than a
 * commit change nothing.
 */
#include "optics/reflection_panel.h"

#include "model/ids_cellpanel.h"
#include "model/light_settings.h"
#include "ui/ui.h"

int ChangeReflectionAtFront(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    double v = 0.0;
    if (control == CELLPANEL_RFRONT) {
        ui::GetCtrlVal(panel, CELLPANEL_RFRONT, v);
        Rfront = v;
        Tfront = 1.0 - v;
        ui::SetCtrlVal(panel, CELLPANEL_TFRONT, Tfront);
    } else if (control == CELLPANEL_TFRONT) {
        ui::GetCtrlVal(panel, CELLPANEL_TFRONT, v);
        Tfront = v;
        Rfront = 1.0 - v;
        ui::SetCtrlVal(panel, CELLPANEL_RFRONT, Rfront);
    }
    return 0;
}

void RegisterReflectionPanelCallbacks() {
    ui::RegisterControlCallback("ChangeReflectionAtFront", ChangeReflectionAtFront);
}
