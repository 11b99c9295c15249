// The editor's requests: opening one pushes it on the service stack, makes the item's panel copy
// and dims the buttons and panels that may not be used meanwhile; closing it undoes that.
#include "editor/panel_copies.h"

#include <algorithm>
#include <span>

#include "editor/graded_parameter_codes.h"
#include "editor/navigator.h"
#include "editor/panel_copies_internal.h"
#include "editor/service_stack.h"
#include "model/panels.h"
#include "ui/ui.h"

using namespace panel_copies;

namespace {

void DimPanels(std::initializer_list<int> panels, int dimmed) {
    for (int p : panels) Dim(p, dimmed);
}

int PanelLeft(int panel) {
    ui::Value v = 0;
    ui::GetPanelAttribute(panel, ui::PATTR_LEFT, v);
    return std::holds_alternative<int>(v) ? std::get<int>(v) : 0;
}

int PanelTop(int panel) {
    ui::Value v = 0;
    ui::GetPanelAttribute(panel, ui::PATTR_TOP, v);
    return std::holds_alternative<int>(v) ? std::get<int>(v) : 0;
}

// Replaces the copy in `slot` by a new copy of `master` at the position of `placeFrom` (the
// platform centres it when `centred`); `master` then stands at that position itself.
void MakeCopy(int& slot, int master, int placeFrom, bool centred = false) {
    // The old copy goes first, so the slot never loses track of a panel; without a master it stays
    // 0, no copy.
    Discard(slot);
    if (master <= 0) return;
    if (centred) {
        // A negative result becomes 0, so a failed duplication reads as no copy in the tests of
        // the tables.
        slot = std::max(0, ui::DuplicatePanel(0, master, "", ui::AUTO_CENTER, ui::AUTO_CENTER));
        return;
    }
    const int left = PanelLeft(placeFrom), top = PanelTop(placeFrom);
    slot = std::max(0, ui::DuplicatePanel(0, master, "", top, left));
    // Moves the master only when placeFrom is another panel: the multi-level defect panel takes
    // the place of the single-level one.
    ui::SetPanelAttribute(master, ui::PATTR_LEFT, left);
    ui::SetPanelAttribute(master, ui::PATTR_TOP, top);
}

// Every copy of a table dimmed and shown, below the panel that serves the request.
void ShowCopies(std::span<const int> table, std::size_t copies) {
    // For tables with an owner place, copies leaves that last place out, since it holds an item
    // index and not a panel handle.
    for (std::size_t k = 0; k < std::min(copies, table.size()); ++k) {
        if (table[k] <= 0) continue;
        Dim(table[k], 1);
        ui::DisplayPanel(table[k]);
    }
}

// Tells a closing function whether its kind still has another item open. With handles {7, 9, 0}
// and except 1, place 0 holds 7, so the answer is true; with {0, 9, 0} it is false. A place with
// the same handle as the excepted one does not count.
bool OtherCopyExists(std::span<const int> table, std::size_t copies, std::size_t except) {
    if (except >= table.size()) return false;
    for (std::size_t k = 0; k < std::min(copies, table.size()); ++k)
        if (k != except && table[k] >= 1 && table[k] != table[except]) return true;
    return false;
}

void ShowActive(int panel) {
    if (panel <= 0) return;
    ui::DisplayPanel(panel);
    ui::SetActivePanel(panel);
}

}  // namespace

int AssignActiveLayerPanel(int layer, int isNew) {
    if (!InRange(layer, MAX_NUM_LAYERS)) return -1;
    // The push comes first because it can be refused, and nothing has been changed by then. The
    // stack counts items from 1 and uses 0 for none: layer 2 is pushed as 3.
    if (IncrementServiceStack(isNew == 1 ? INPUT_NEWLAYER : INPUT_LAYER, layer + 1, 0, 0, 0, 0, 0, 0) < 0) return -1;
    const auto L = static_cast<std::size_t>(layer);
    // Has to run before MakeCopy: a handle in the slot would make it recall a saved state instead
    // of filling the panel from the record.
    GetLayerPanel(&current_layer, layer);
    MakeCopy(layerdefpanelhandles[L], layerdefpanelhandle, layerdefpanelhandle);
    current_layers[L] = current_layer;
    // The dimmed copies are displayed first, so that ShowActive at the end puts the working panel
    // in front of them.
    ShowCopies(layerdefpanelhandles, layerdefpanelhandles.size());
    bluebuttoncell = 1;
    SetBlueButtonCell(1);
    Dim(layerdefpanelhandle, 0);
    DimPanels({ifpanelhandle, defectdefpanelhandle, defectdef2panelhandle, gradingpanelhandle}, 1);
    DimLayerButton(layer, 1);
    if (isNew == 1) DimAllLayerAndInterfaceButtons(1);
    ShowActive(layerdefpanelhandle);
    return 0;
}

int AssignActiveInterfacePanel(int interface) {
    if (!InRange(interface, MAX_NUM_INTERFACES)) return -1;
    if (IncrementServiceStack(INPUT_INTERFACE, 0, 0, 0, 0, interface + 1, 0, 0) < 0) return -1;
    const auto I = static_cast<std::size_t>(interface);
    GetInterfacePanel(&current_interface, interface);
    DimInterfaceButton(interface, 1);
    MakeCopy(ifpanelhandles[I], ifpanelhandle, ifpanelhandle);
    current_interfaces[I] = current_interface;
    ShowCopies(ifpanelhandles, ifpanelhandles.size());
    bluebuttoncell = 1;
    SetBlueButtonCell(1);
    Dim(ifpanelhandle, 0);
    DimPanels({layerdefpanelhandle, defectdefpanelhandle, defectdef2panelhandle, gradingpanelhandle}, 1);
    ShowActive(ifpanelhandle);
    return 0;
}

int AssignActiveBulkDefectPanel(int layer, int defect) {
    if (!InRange(layer, MAX_NUM_LAYERS) || !InRange(defect, MAX_NUM_DEFECTS)) return -1;
    if (IncrementServiceStack(INPUT_BULKDEFECT, layer + 1, defect + 1, 0, 0, 0, 0, 0) < 0) return -1;
    // A broken panel kind opens nothing: the request just pushed is taken back.
    if (GetDefectPanel(&current_layer, current_defect, defect) < 0 || !DefectPanelKindIsSound(layer, defect)) {
        // The second test is needed for a first opening, where GetDefectPanel stores the kind
        // without testing it. No copy, record store or button has been changed yet, so only the
        // stack entry is taken back.
        DecrementServiceStack();
        return -1;
    }
    const auto D = static_cast<std::size_t>(defect);
    DimDefectButton(defect, 1);
    DimAllRemoveDefectButtons(1);
    // Bulk defects and graded properties of a layer exclude each other: this dims the property
    // buttons, and AssignActiveParameterPanel dims the defect buttons in turn.
    DimAllParameterButtons(1);
    // One owner serves all copies of the table, so defects open together must belong to one layer.
    // The index counts from 0 here, unlike on the stack.
    defectdefpanelhandles[MAX_NUM_DEFECTS] = layer;
    const int used =
        temppaneltype[layer][defect] == DEFPANEL_MULTIWHOLE ? multileveldefpanelhandle : defectdefpanelhandle;
    MakeCopy(defectdefpanelhandles[D], used, defectdefpanelhandle);
    current_defects[D] = current_defect;
    ShowCopies(defectdefpanelhandles, MAX_NUM_DEFECTS);
    bluebuttoncell = 1;
    SetBlueButtonCell(1);
    bluebuttonlayer = 1;
    SetBlueButtonLayer(1);
    DimPanels({layerdefpanelhandle, used}, 0);
    DimPanels({ifpanelhandle, defectdef2panelhandle, gradingpanelhandle, metadefectpanelhandle}, 1);
    ShowActive(used);
    return 0;
}

int AssignActiveIFDefectPanel(int interface, int ifdefect) {
    if (!InRange(interface, MAX_NUM_INTERFACES) || !InRange(ifdefect, MAX_NUM_IFDEFECTS)) return -1;
    if (IncrementServiceStack(INPUT_IFDEFECT, 0, 0, 0, 0, interface + 1, ifdefect + 1, 0) < 0) return -1;
    const auto K = static_cast<std::size_t>(ifdefect);
    GetIFdefectPanel(&current_ifdefect, ifdefect);
    DimIFDefectButton(ifdefect, 1);
    defectdef2panelhandles[MAX_NUM_IFDEFECTS] = interface;
    MakeCopy(defectdef2panelhandles[K], defectdef2panelhandle, defectdef2panelhandle);
    current_interfaces[static_cast<std::size_t>(interface)] = current_interface;
    current_ifdefects[K] = current_ifdefect;
    ShowCopies(defectdef2panelhandles, MAX_NUM_IFDEFECTS);
    bluebuttoncell = 1;
    SetBlueButtonCell(1);
    bluebuttoninterface = 1;
    SetBlueButtonInterface(1);
    DimPanels({ifpanelhandle, defectdef2panelhandle}, 0);
    DimPanels({layerdefpanelhandle, defectdefpanelhandle, gradingpanelhandle}, 1);
    ShowActive(defectdef2panelhandle);
    return 0;
}

int AssignActiveParameterPanel(int layer, int quantityCode) {
    const int P = GradingParameterValue_to_NumericValue(quantityCode);
    if (!InRange(layer, MAX_NUM_LAYERS) || !InRange(P, NUMBER_OF_GRADED_PARAMETERS)) return -1;
    if (IncrementServiceStack(INPUT_PARAMETER, layer + 1, 0, 0, P + 1, 0, 0, 0) < 0) return -1;
    // GetParameterPanel is not called here, so the grading panel must already show this property
    // when it is copied below, and lastparameter has to be set by hand.
    lastparameter = P;
    DimParameterButton(P, 1);
    DimAllDefectButtons(1);
    gradedparameterhandles[NUMBER_OF_GRADED_PARAMETERS] = layer;
    MakeCopy(gradedparameterhandles[static_cast<std::size_t>(P)], gradingpanelhandle, gradingpanelhandle);
    current_parameters[static_cast<std::size_t>(P)] = current_parameter;
    ShowCopies(gradedparameterhandles, NUMBER_OF_GRADED_PARAMETERS);
    bluebuttoncell = 1;
    SetBlueButtonCell(1);
    bluebuttonlayer = 1;
    SetBlueButtonLayer(1);
    DimPanels({layerdefpanelhandle, gradingpanelhandle}, 0);
    DimPanels({ifpanelhandle, defectdefpanelhandle, defectdef2panelhandle}, 1);
    ShowActive(gradingpanelhandle);
    return 0;
}

int AssignActiveNtPanel(int layer, int defect) {
    const bool metastable = defect == METASTABLE_DEFECT;
    if (!InRange(layer, MAX_NUM_LAYERS) || (!metastable && !InRange(defect, MAX_NUM_DEFECTS))) return -1;
    // For layer 2 and defect 4 the entry gets 3 and 5 with a last value of 0; for the metastable
    // defect of that layer it gets 3 and 0 with a last value of 1.
    if (IncrementServiceStack(INPUT_NTGRADING, layer + 1, metastable ? 0 : defect + 1, 1, 0, 0, 0, metastable ? 1 : 0) <
        0)
        return -1;
    DimNtButton(1);
    gradedNthandle[1] = layer;
    gradedNthandle[2] = defect;
    MakeCopy(gradedNthandle[0], gradingpanelhandle, gradingpanelhandle, true);
    // ShowCopies is not used, because places 1 and 2 hold a layer and a defect, not panels.
    if (gradedNthandle[0] > 0) {
        Dim(gradedNthandle[0], 1);
        ui::DisplayPanel(gradedNthandle[0]);
    }
    bluebuttoncell = 1;
    SetBlueButtonCell(1);
    bluebuttonlayer = 1;
    SetBlueButtonLayer(1);
    Dim(gradingpanelhandle, 0);
    // Unlike for a bulk defect or a property, the layer panel is dimmed too, so no other request
    // can be started from it during the grading.
    DimPanels({layerdefpanelhandle, ifpanelhandle, defectdefpanelhandle, defectdef2panelhandle, metadefectpanelhandle},
              1);
    ShowActive(gradingpanelhandle);
    return 0;
}

void UnAssignActiveLayerPanel(int layer) {
    if (!InRange(layer, MAX_NUM_LAYERS)) return;
    // Pops whatever is on top, so the caller must close the newest request and pass its layer. An
    // index out of range returns before the pop.
    DecrementServiceStack();
    const auto L = static_cast<std::size_t>(layer);
    // With layers 0 and 3 open, closing 3 gives 1 and the cell panel keeps its open-request state;
    // closing 0 after that gives 0.
    const int flag = OtherCopyExists(layerdefpanelhandles, layerdefpanelhandles.size(), L) ? 1 : 0;
    Discard(layerdefpanelhandles[L]);
    DimLayerButton(layer, 0);
    bluebuttoncell = flag;
    SetBlueButtonCell(flag);
}

void UnAssignActiveInterfacePanel(int interface) {
    if (!InRange(interface, MAX_NUM_INTERFACES)) return;
    DecrementServiceStack();
    const auto I = static_cast<std::size_t>(interface);
    const int flag = OtherCopyExists(ifpanelhandles, ifpanelhandles.size(), I) ? 1 : 0;
    Discard(ifpanelhandles[I]);
    DimInterfaceButton(interface, 0);
    bluebuttoncell = flag;
    SetBlueButtonCell(flag);
}

void UnAssignActiveBulkDefectPanel(int layer, int defect) {
    (void)layer;  // the copies of the table all belong to its owner
    if (!InRange(defect, MAX_NUM_DEFECTS)) return;
    DecrementServiceStack();
    const auto D = static_cast<std::size_t>(defect);
    const int flag = OtherCopyExists(defectdefpanelhandles, MAX_NUM_DEFECTS, D) ? 1 : 0;
    Discard(defectdefpanelhandles[D]);
    DimDefectButton(defect, 0);
    DimAllRemoveDefectButtons(0);
    // bluebuttoncell is left alone, since the layer that owns the defect is still open below the
    // cell panel.
    bluebuttonlayer = flag;
    DimAllParameterButtons(flag);
    SetBlueButtonLayer(flag);
}

void UnAssignActiveIFDefectPanel(int interface, int ifdefect) {
    (void)interface;
    if (!InRange(ifdefect, MAX_NUM_IFDEFECTS)) return;
    DecrementServiceStack();
    const auto K = static_cast<std::size_t>(ifdefect);
    const int flag = OtherCopyExists(defectdef2panelhandles, MAX_NUM_IFDEFECTS, K) ? 1 : 0;
    Discard(defectdef2panelhandles[K]);
    DimIFDefectButton(ifdefect, 0);
    bluebuttoninterface = flag;
    SetBlueButtonInterface(flag);
}

void UnAssignActiveParameterPanel(int layer, int quantityCode) {
    (void)layer;
    const int P = GradingParameterValue_to_NumericValue(quantityCode);
    if (!InRange(P, NUMBER_OF_GRADED_PARAMETERS)) return;
    // GetParameterPanel recalls a state without asking for a copy, so this save is what gives a
    // closed property its last entries back when it is shown again.
    SaveState(gradingpanelhandle, PARAMETER_PANEL_STATE, P);
    DecrementServiceStack();
    const auto k = static_cast<std::size_t>(P);
    const int flag = OtherCopyExists(gradedparameterhandles, NUMBER_OF_GRADED_PARAMETERS, k) ? 1 : 0;
    Discard(gradedparameterhandles[k]);
    DimParameterButton(P, 0);
    bluebuttonlayer = flag;
    DimAllDefectButtons(flag);
    SetBlueButtonLayer(flag);
}

void UnAssignActiveNtPanel() {
    DecrementServiceStack();
    Discard(gradedNthandle[0]);
    DimNtButton(0);
    // Set to 1 without looking at a table: the defect whose density was graded is still open below
    // the layer panel.
    bluebuttonlayer = 1;
    SetBlueButtonLayer(1);
}
