/*
 * Lets the user edit a fixed set of global integer switches in a modal popup. One table pairs each
 * panel control with its variable, and the same table drives both the copy to the panel before the
 * popup and the copy back after it.
 */
#include "app/diagnostics_panel.h"

#include "model/diagnostics.h"
#include "model/ids_cdiagnose.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

struct Switch {
    int control;
    int* value;
};
const Switch kSwitches[] = {
    {CDIAGNOSE_TEKEN_JN, &teken_Jn},
    {CDIAGNOSE_TEKEN_JP, &teken_Jp},
    {CDIAGNOSE_TEKEN_JDISPLACEMENT, &teken_Jdisplacement},
    {CDIAGNOSE_VERSIEJAC, &VersieJac},
    {CDIAGNOSE_CALCULATION_OF_CURRENT, &calculation_of_current},
    {CDIAGNOSE_VERSIEKD, &VersieKD},
    {CDIAGNOSE_VERSIESCHATTING, &versieschatting},
};

}  // namespace

int CDiagnostics(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    for (const Switch& s : kSwitches) ui::SetCtrlVal(CDiagnosehandle, s.control, *s.value);
    ui::InstallPopup(CDiagnosehandle);
    for (;;) {
        int panel = 0;
        int control = 0;
        const int got = ui::GetUserEvent(true, panel, control);
        // A wait that can get no answer ends the popup as a close would.
        if (control == CDIAGNOSE_CLOSE || got < 0) break;
    }
    ui::RemovePopup(CDiagnosehandle);
    // Runs however the wait ended, so a wait that failed also stores what the controls hold at
    // that moment.
    for (const Switch& s : kSwitches) ui::GetCtrlVal(CDiagnosehandle, s.control, *s.value);
    return 0;
}
