/*
 * Puts the state of a fitting run on the screen: status text in the boxes of two panels, and the
 * switches on the action panel that decide what the next calculation computes. One function serves
 * all cases, chosen by `what`; `text` is read for Status only, `type` and `illumination` for
 * Requests only.
 */
#include "fitting/run_panel.h"

#include <utility>

#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_curvefitplotpanel.h"
#include "model/ids_ebpanel.h"
#include "model/panels.h"
#include "ui/ui.h"

void WriteFitRunPanel(FitRunPanelWrite what, const std::string& text, int type, int illumination) {
    const std::pair<int, int> boxes[] = {{ebpanelhandle, EBPANEL_BATCH_STEP}, {acpanelhandle, ACPANEL_BATCH_STEP}};
    switch (what) {
        case FitRunPanelWrite::Status:
            for (const auto& [panel, control] : boxes) {
                ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_TEXT, "Curve fitting. Hold SHIFT pressed to stop");
                ui::ResetTextBox(panel, control, text);
                ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, 1);
            }
            return;
        case FitRunPanelWrite::Hide:
        case FitRunPanelWrite::HideEmpty:
            for (const auto& [panel, control] : boxes) {
                if (what == FitRunPanelWrite::HideEmpty) ui::ResetTextBox(panel, control, "");
                ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, 0);
            }
            return;
        case FitRunPanelWrite::Requests: {
            const int a = actiepanelhandle;
            const bool iv = type == 1 || type == 2;
            const bool cv = type >= 3 && type <= 8;
            const bool cf = type >= 9 && type <= 16;
            const bool qe = type >= 17 && type <= 20;
            // Switches that are not wanted are written as well, so that none stays on from the
            // previous measurement. Type 5 with illumination 1 gives C-V on, the other requests
            // off and dark off; a type outside 1 to 20 turns all of them off.
            ui::SetCtrlVal(a, ACTIEPANEL_IV_ON, iv ? 1 : 0);
            ui::SetCtrlVal(a, ACTIEPANEL_CV_ON, cv ? 1 : 0);
            ui::SetCtrlVal(a, ACTIEPANEL_MIS_CV_ON, 0);
            ui::SetCtrlVal(a, ACTIEPANEL_CF_ON, cf ? 1 : 0);
            ui::SetCtrlVal(a, ACTIEPANEL_QE_ON, qe ? 1 : 0);
            ui::SetCtrlVal(a, ACTIEPANEL_DARK, illumination == 1 ? 0 : 1);
            ui::SetCtrlVal(a, ACTIEPANEL_IV_STOP_AFTER_VOC, 0);
            return;
        }
        case FitRunPanelWrite::BestSetUsable:
            ui::SetCtrlAttribute(curvefitplotpanelhandle, CURVEFITPLOTPANEL_BEST_SET, ui::ATTR_DIMMED, 0);
            return;
    }
}
