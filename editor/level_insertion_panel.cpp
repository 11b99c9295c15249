/*
 * Runs one insertion from button to answer. InsertNewLevel saves current_defect, opens the slot,
 * swaps the multi-level panel for the level editor and waits for its answer. Then the count grows
 * or the saved levels return, and the multi-level panel is filled again and shown.
 */
#include "editor/level_insertion.h"

#include <algorithm>
#include <memory>

#include "editor/defect_panels.h"
#include "model/edit_buffers.h"
#include "model/layer.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

LevelDefiner levelDefiner = nullptr;

int Define(BulkRecombinationParameters* levels, int level) {
    return (levelDefiner != nullptr ? levelDefiner : DefineLevel)(levels, level, 0);
}

}  // namespace

void SetLevelDefiner(LevelDefiner definer) { levelDefiner = definer; }

int InsertNewLevel(int, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int slot = InsertButtonSlot(control);
    if (slot < 0 || !CanInsertLevel(current_defect, slot)) return 0;

    // What a cancel puts back, slots beyond the count included.
    const auto before = std::make_unique<DefectLevels>(current_defect);
    MakeRoomForLevel(current_defect, slot);

    // Both numbers are clamped because they index temppaneltype.
    const int layer = std::clamp(current_layer.layernumber, 0, MAX_NUM_LAYERS - 1);
    const int defect = std::clamp(current_defect[0].defectnumber, 0, MAX_NUM_DEFECTS - 1);
    temppaneltype[layer][defect] =
        prepare_bulkrecombinationdef_panel(current_defect.data(), DEFTYPE_CUSTOMMULTILEVEL, slot);
    ui::HidePanel(multileveldefpanelhandle);
    ui::InstallPopup(defectdefpanelhandle);
    ui::SetPanelAttribute(defectdefpanelhandle, ui::PATTR_DIMMED, 0);

    int answer = Define(current_defect.data(), slot);
    // A negative answer stored nothing, so the same slot is asked again until the user accepts or
    // cancels.
    while (answer < 0) {
        ui::MessagePopup("Warning",
                         "Please choose an optical capture data file, or uncheck the corresponding checkbox!");
        answer = Define(current_defect.data(), slot);
    }
    // An answer of 0 restores the whole array, since making room has already moved the levels.
    if (answer == 1)
        KeepInsertedLevel(current_defect);
    else
        for (std::size_t j = 0; j < current_defect.size(); ++j)
            CopyBulkRecombinationParameters(&current_defect[j], &(*before)[j]);

    // Filled only now, so that the panel shows the levels as kept or restored.
    prepare_multideflev_panel();
    ui::RemovePopup(defectdefpanelhandle);
    temppaneltype[layer][defect] = DEFPANEL_MULTIWHOLE;
    ui::DisplayPanel(multileveldefpanelhandle);
    return 0;
}

void RegisterLevelInsertionCallbacks() { ui::RegisterControlCallback("InsertNewLevel", InsertNewLevel); }
