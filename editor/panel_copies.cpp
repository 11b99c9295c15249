/*
 * Shows one item on the single working panel of its kind and puts the previous one aside. Each Get
 * function first saves the panel's state under the index of the item shown last, because showing
 * the new item overwrites what the user entered. A handle above 0 in the copy table means the item
 * is already open, and its saved state is recalled; otherwise the panel is filled from the record.
 * Graded properties get both steps, the build and then the recall. The new index is remembered
 * last, for the next save.
 */
#include "editor/panel_copies.h"

#include <cassert>

#include "editor/cell_edit.h"
#include "editor/control_maps.h"
#include "editor/defect_panel_hooks.h"
#include "editor/panel_copies_internal.h"
#include "grading/grading_panel.h"
#include "model/error_log.h"
#include "model/panels.h"
#include "ui/format.h"
#include "ui/ui.h"

std::array<int, MAX_NUM_LAYERS> layerdefpanelhandles{};
std::array<int, MAX_NUM_DEFECTS + 1> defectdefpanelhandles{};
std::array<int, NUMBER_OF_GRADED_PARAMETERS + 1> gradedparameterhandles{};
std::array<int, 3> gradedNthandle{};
std::array<int, MAX_NUM_INTERFACES> ifpanelhandles{};
std::array<int, MAX_NUM_IFDEFECTS + 1> defectdef2panelhandles{};
std::array<int, 3> metadefpanelhandles{};

// SaveState skips -1, so the first item shown saves nothing.
int lastlayer = -1, lastbulkdefect = -1, lastparameter = -1, lastinterface = -1, lastifdefect = -1;

using namespace panel_copies;

namespace {

void RecallState(int panel, const char* name, int index) {
    // A state that was never saved leaves the panel as it is.
    if (panel > 0 && index >= 0) ui::RecallPanelState(panel, ui::StateInMemory{name}, index);
}

}  // namespace

// An index out of range gives false without a message; only the stored one-level view is reported.
bool DefectPanelKindIsSound(int layer, int defect) {
    if (!InRange(layer, MAX_NUM_LAYERS) || !InRange(defect, MAX_NUM_DEFECTS)) return false;
    if (temppaneltype[layer][defect] != DEFPANEL_MULTILEVEL) return true;
    VELDOErrorMessage("Defect panel",
                      ui::Format("The defect panel kind of defect %i of layer %i is the view of one level of a "
                                 "multi-level defect, which is never stored "
                                 "(temppaneltype[layer][defect] != DEFPANEL_MULTILEVEL); the defect was not opened.",
                                 defect + 1, layer + 1));
    // Reached only with the broken kind, so it stops a debug build after the message; with NDEBUG
    // defined the function goes on to return false.
    assert(temppaneltype[layer][defect] != DEFPANEL_MULTILEVEL);
    return false;
}

void GetLayerPanel(LayerParameters* layer, int layerIndex) {
    if (!InRange(layerIndex, MAX_NUM_LAYERS)) return;
    SaveState(layerdefpanelhandle, LAYER_PANEL_STATE, lastlayer);
    // For a layer that is already open the record supplies only the accept label; the fields come
    // from the saved state, which may hold entries not yet in the record.
    if (layerdefpanelhandles[static_cast<std::size_t>(layerIndex)] > 0) {
        ui::SetCtrlAttribute(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT, ui::ATTR_LABEL_TEXT,
                             std::string(layer->newLayer == 1 ? "Add" : "Accept"));
        RecallState(layerdefpanelhandle, LAYER_PANEL_STATE, layerIndex);
        Dim(layerdefpanelhandle, 0);
    } else {
        prepare_layerdef_panel(layer, layerIndex);
    }
    lastlayer = layerIndex;
}

int GetDefectPanel(LayerParameters* layer, std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>& levels,
                   int defect) {
    if (!InRange(defect, MAX_NUM_DEFECTS) || !InRange(layer->layernumber, MAX_NUM_LAYERS)) return -1;
    const bool hasCopy = defectdefpanelhandles[static_cast<std::size_t>(defect)] > 0;
    // Tested only when a copy exists, since without one the kind is worked out below. It comes
    // before the saves, so a refused defect leaves the saved states and lastbulkdefect as they
    // were.
    if (hasCopy && !DefectPanelKindIsSound(layer->layernumber, defect)) return -1;
    SaveState(defectdefpanelhandle, DEFECT_PANEL_STATE, lastbulkdefect);
    SaveState(multileveldefpanelhandle, MULTIDEFECT_PANEL_STATE, lastbulkdefect);
    SaveState(layerdefpanelhandle, LAYER_PANEL_STATE, lastlayer);
    if (defectPanelRoutines.ntGradingModes) defectPanelRoutines.ntGradingModes(layer->composition.law);
    // A reference, so the kind found on first opening is stored for the later calls that recall
    // the defect.
    int& kind = temppaneltype[layer->layernumber][defect];
    if (!hasCopy) {
        kind = defectPanelRoutines.prepareBulk
                   ? defectPanelRoutines.prepareBulk(levels.data(), levels[0].defecttype, -1)
                   : DEFPANEL_SINGLE;
        if (kind == DEFPANEL_MULTIWHOLE && defectPanelRoutines.prepareMultiLevel)
            defectPanelRoutines.prepareMultiLevel();
    } else if (kind == DEFPANEL_MULTIWHOLE) {
        RecallState(multileveldefpanelhandle, MULTIDEFECT_PANEL_STATE, defect);
        RecallState(defectdefpanelhandle, DEFECT_PANEL_STATE, defect);
        if (defectdefpanelhandle > 0) ui::HidePanel(defectdefpanelhandle);
        Dim(multileveldefpanelhandle, 0);
        if (defectPanelRoutines.refreshMultiLevel) defectPanelRoutines.refreshMultiLevel();
    } else {
        RecallState(defectdefpanelhandle, DEFECT_PANEL_STATE, defect);
        Dim(defectdefpanelhandle, 0);
        // Type and level are read after the recall, so the refresh follows what the user had
        // chosen on the panel, which may differ from levels[0].
        int type = levels[0].defecttype, level = 0;
        ui::GetCtrlVal(defectdefpanelhandle, DEFECTDEFPANEL_DEFECT_TYPE, type);
        ui::GetCtrlVal(defectdefpanelhandle, DEFECTDEFPANEL_LEVEL, level);
        if (defectPanelRoutines.refreshBulk) defectPanelRoutines.refreshBulk(levels.data(), type, level);
    }
    lastbulkdefect = defect;
    return 0;
}

void GetParameterPanel(LayerParameters* layer, GradedVariable* record, int listIndex) {
    if (!InRange(listIndex, NUMBER_OF_GRADED_PARAMETERS)) return;
    SaveState(gradingpanelhandle, PARAMETER_PANEL_STATE, lastparameter);
    SaveState(layerdefpanelhandle, LAYER_PANEL_STATE, lastlayer);
    // The grading panel is built for the record's property of the layer, as its law ring would.
    GradingRingState ring;
    ring.quantity = record->quantitycode;
    ring.law = record->profile.law;
    ring.mode = record->profile.dependence;
    ring.valueA = record->profile.dependence == DEPENDENCE_POSITION ? record->profile.left : record->profile.pureA;
    ring.valueB = record->profile.dependence == DEPENDENCE_POSITION ? record->profile.right : record->profile.pureB;
    ring.thickness = layer->material.d;
    ring.bandGapA = layer->material.Eg.pureA;
    ring.bandGapB = layer->material.Eg.pureB;
    ring.layerName = layer->name;
    GradingPanelLook look;
    GradingInfo request = IdentifyGradedRequest(ring, *layer, &look);
    record->layernumber = layer->layernumber;
    PrepareGradingPanel(request, layer, &look);
    // Laid over the freshly built panel whether or not a copy exists; a property without a saved
    // state keeps the values built from its record.
    RecallState(gradingpanelhandle, PARAMETER_PANEL_STATE, listIndex);
    Dim(gradingpanelhandle, 0);
    lastparameter = listIndex;
}

// Files the contents under lastparameter, so it has to run before AssignActiveParameterPanel moves
// that index to the new property.
void SaveLastParameterPanelState() { SaveState(gradingpanelhandle, PARAMETER_PANEL_STATE, lastparameter); }

void GetInterfacePanel(InterfaceParameters* interface, int interfaceIndex) {
    if (!InRange(interfaceIndex, MAX_NUM_INTERFACES)) return;
    SaveState(ifpanelhandle, INTERFACE_PANEL_STATE, lastinterface);
    if (ifpanelhandles[static_cast<std::size_t>(interfaceIndex)] > 0) {
        RecallState(ifpanelhandle, INTERFACE_PANEL_STATE, interfaceIndex);
        Dim(ifpanelhandle, 0);
    } else {
        if (defectPanelRoutines.prepareInterface) defectPanelRoutines.prepareInterface(interface, interfaceIndex);
    }
    lastinterface = interfaceIndex;
}

void GetIFdefectPanel(InterfaceRecombinationParameters* ifdefect, int ifdefectIndex) {
    if (!InRange(ifdefectIndex, MAX_NUM_IFDEFECTS)) return;
    SaveState(defectdef2panelhandle, IFDEFECT_PANEL_STATE, lastifdefect);
    // The interface panel below the defect can hold entries of its own, so its state is kept as
    // well.
    SaveState(ifpanelhandle, INTERFACE_PANEL_STATE, lastinterface);
    if (defectdef2panelhandles[static_cast<std::size_t>(ifdefectIndex)] > 0) {
        RecallState(defectdef2panelhandle, IFDEFECT_PANEL_STATE, ifdefectIndex);
        Dim(defectdef2panelhandle, 0);
    } else {
        if (defectPanelRoutines.prepareInterfaceDefect) defectPanelRoutines.prepareInterfaceDefect(ifdefect);
    }
    lastifdefect = ifdefectIndex;
}

void DiscardEditorPanelCopies() {
    for (int& h : layerdefpanelhandles) Discard(h);
    // Stops before the last place, which holds the owning layer: Discard would take layer 3 there
    // for panel handle 3.
    for (std::size_t k = 0; k < MAX_NUM_DEFECTS; ++k) Discard(defectdefpanelhandles[k]);
    for (std::size_t k = 0; k < MAX_NUM_IFDEFECTS; ++k) Discard(defectdef2panelhandles[k]);
    for (std::size_t k = 0; k < NUMBER_OF_GRADED_PARAMETERS; ++k) Discard(gradedparameterhandles[k]);
    for (int& h : ifpanelhandles) Discard(h);
}
