// Inserting a level into a custom multi-level defect: room is made at the chosen slot, the new
// level starts as a copy of its neighbour one charge step further out, and the user's answer on
// the level editor either keeps it (the count grows by one) or puts the former levels back.
#pragma once

#include <array>

#include "editor/defect_edit.h"
#include "model/capacities.h"
#include "model/defect.h"

// The slot of an insert button, -1 for any other control.
int InsertButtonSlot(int control);

// True when a level can be inserted at the slot: fewer than MAX_NUM_LEVELS levels and the slot
// no further than one past the last level.
bool CanInsertLevel(const DefectLevels& levels, int slot);

// Makes room at the slot (the levels from the slot on move one slot down) and gives the new level
// its kind: inserted first it is one charge step more positive than the former first level,
// inserted later one step more negative than the level before it; a neutral level stays neutral
// and the kinds stop at the outermost ones. The level count is not changed yet.
void MakeRoomForLevel(DefectLevels& levels, int slot);
// The insertion is kept: every slot carries its index and the count grows by one.
void KeepInsertedLevel(DefectLevels& levels);

// Defines one level of a defect on the level editor; with takeAtOnce 0 it waits for the user:
// 1 accepted (the level's record holds the settings), 0 cancelled, -1 accepted while an optical
// capture is to come from a file that was not chosen (nothing stored).
using LevelDefiner = int (*)(BulkRecombinationParameters* levels, int level, int takeAtOnce);
// Installs the level editor's routine; nullptr restores the editor's own DefineLevel.
void SetLevelDefiner(LevelDefiner definer);

// Commit of an insert button of the multi-level panel: inserts a level into current_defect at
// the button's slot through the level editor; on cancel the defect is back as it was. Any other
// control, or a slot where no level can go, changes nothing. Returns 0.
int InsertNewLevel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds InsertNewLevel to its name for the panel resource.
void RegisterLevelInsertionCallbacks();
