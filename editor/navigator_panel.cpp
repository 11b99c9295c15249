/*
 * Lets the user jump between the open requests, or close them all, from one modal popup. A left
 * click on a navigator button dims the three buttons, rebuilds the tree and waits in its own event
 * loop until a control of the popup is chosen. The choice goes to SetActiveInputPanel, and the
 * buttons then get their old dimming back. Accept-all and cancel-all also have a commit callback,
 * which queues the closing events for the editing loops.
 */
#include "editor/navigator_panel.h"

#include <array>

#include "editor/control_maps.h"
#include "editor/navigator.h"
#include "editor/service_stack.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

struct NavigatorButton {
    const int* panel;
    int control;
};

// Holds pointers to the handles, not their values, so each click sees the panels that exist at
// that moment.
const std::array<NavigatorButton, 3> kNavigatorButtons = {{{&cellpanelhandle, CELLPANEL_NAVIGATOR},
                                                           {&layerdefpanelhandle, LAYERDEFPANEL_NAVIGATOR},
                                                           {&ifpanelhandle, IFPANEL_NAVIGATOR}}};

bool IsNavigatorControl(int control) {
    return control == BLUEBUTTONPANEL_TREE || control == BLUEBUTTONPANEL_GOTO ||
           control == BLUEBUTTONPANEL_ACCEPT_ALL || control == BLUEBUTTONPANEL_CANCEL_ALL;
}

}  // namespace

int BlueButton(int panel, int control, int event, void* data, int eventData1, int eventData2) {
    (void)panel, (void)control, (void)data, (void)eventData1, (void)eventData2;
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    // Keeps the state found before the click, so a button that was already dimmed is still dimmed
    // afterwards.
    std::array<int, 3> wasDimmed{};
    for (std::size_t k = 0; k < kNavigatorButtons.size(); ++k) {
        const NavigatorButton& b = kNavigatorButtons[k];
        if (*b.panel <= 0 || !ui::ControlExists(*b.panel, b.control)) continue;
        ui::GetCtrlAttributeInt(*b.panel, b.control, ui::ATTR_DIMMED, wasDimmed[k]);
        ui::SetCtrlAttribute(*b.panel, b.control, ui::ATTR_DIMMED, 1);
    }

    TreeItemTable table;
    table.fill(-1);
    const int top = MakeBlueButtonTree(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, table);
    // The newest request is entry 0 of the stack; its type is compared with the chosen item's type
    // below.
    const int topType = service_stack[0].inputtype;
    if (top >= 0) ui::SetTreeActiveItem(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, top);

    ui::InstallPopup(bluebuttonpanelhandle);
    int from = 0, chosen = 0;
    for (;;) {
        // A wait that can get no answer (nothing left to come) ends the navigator without a choice.
        if (ui::GetUserEvent(true, from, chosen) < 0) {
            chosen = 0;
            break;
        }
        // Events from other panels or controls are read and dropped here, so the popup stays up
        // until one of its own controls is used or the wait fails.
        if (from == bluebuttonpanelhandle && IsNavigatorControl(chosen)) break;
    }
    ui::RemovePopup(bluebuttonpanelhandle);

    if (chosen == BLUEBUTTONPANEL_TREE || chosen == BLUEBUTTONPANEL_GOTO) {
        int item = -1;
        ui::GetTreeActiveItem(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, item);
        // Without an active item the first one is used, so the index into the table is never
        // negative.
        if (item < 0) item = 0;
        int value = -1;
        if (ui::GetTreeItemValue(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE, item, value) >= 0 &&
            item < TREE_ITEM_TABLE_SIZE)
            SetActiveInputPanel(table[static_cast<std::size_t>(item)], value != topType ? 1 : 0);
    } else if (chosen == BLUEBUTTONPANEL_ACCEPT_ALL || chosen == BLUEBUTTONPANEL_CANCEL_ALL) {
        SetActiveInputPanel(0, 0);
    }

    for (std::size_t k = 0; k < kNavigatorButtons.size(); ++k) {
        const NavigatorButton& b = kNavigatorButtons[k];
        if (*b.panel > 0 && ui::ControlExists(*b.panel, b.control))
            ui::SetCtrlAttribute(*b.panel, b.control, ui::ATTR_DIMMED, wasDimmed[k]);
    }
    return 0;
}

int BlueButtonExitAll(int panel, int control, int event, void* data, int eventData1, int eventData2) {
    (void)panel, (void)data, (void)eventData1, (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    if (control == BLUEBUTTONPANEL_ACCEPT_ALL) BlueButtonExitAllRequests(1);
    if (control == BLUEBUTTONPANEL_CANCEL_ALL) BlueButtonExitAllRequests(0);
    return 0;
}

int BlueButtonEmergencyCall(int panel, int event, void* data, int eventData1, int eventData2) {
    (void)panel, (void)data, (void)eventData2;
    // The keys work only while requests are open below the cell panel; when both lower flags are
    // 1, F2 prefers the interface panel.
    if (event != ui::EVENT_KEYPRESS || bluebuttoncell != 1) return 0;
    if (eventData1 == ui::KEY_F1) {
        ui::SetActivePanel(cellpanelhandle);
    } else if (eventData1 == ui::KEY_F2) {
        if (bluebuttoninterface == 1)
            ui::SetActivePanel(ifpanelhandle);
        else if (bluebuttonlayer == 1)
            ui::SetActivePanel(layerdefpanelhandle);
    }
    return 0;
}

void RegisterNavigatorCallbacks() {
    ui::RegisterControlCallback("BlueButton", BlueButton);
    ui::RegisterControlCallback("BlueButtonExitAll", BlueButtonExitAll);
    ui::RegisterPanelCallback("BlueButtonEmergencyCall", BlueButtonEmergencyCall);
}
