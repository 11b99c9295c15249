/*
 * Turns an insert button into a slot, checks the slot and shifts the levels to open it. LevelCount
 * reads the count from slot 0 alone. MakeRoomForLevel leaves that count as it was until
 * KeepInsertedLevel raises it.
 */
#include "editor/level_insertion.h"

#include <algorithm>

namespace {

int LevelCount(const DefectLevels& levels) { return levels[0].numberoflevels; }

}  // namespace

int InsertButtonSlot(int control) {
    int row = -1, role = -1;
    return FindLevelControl(control, row, role) && role == LEVELPROP_INSERT ? row : -1;
}

bool CanInsertLevel(const DefectLevels& levels, int slot) {
    const int n = LevelCount(levels);
    return n >= 0 && n < MAX_NUM_LEVELS && slot >= 0 && slot <= n;
}

void MakeRoomForLevel(DefectLevels& levels, int slot) {
    if (!CanInsertLevel(levels, slot)) return;
    // Runs from the end so that no level is overwritten before it is copied: with 2 levels and
    // slot 1, level 1 goes to 2, then 0 to 1, which leaves the neighbour's copy in the slot.
    for (int j = LevelCount(levels); j >= std::max(slot, 1); --j)
        CopyBulkRecombinationParameters(&levels[static_cast<std::size_t>(j)], &levels[static_cast<std::size_t>(j - 1)]);
    int& kind = levels[static_cast<std::size_t>(slot)].aard;
    if (kind == DEFLEVTYPE_NEUTRAL) return;
    if (slot == 0 && kind < DEFLEVTYPE_3PLUS_2PLUS) ++kind;
    if (slot > 0 && kind > DEFLEVTYPE_2MIN_3MIN) --kind;
}

void KeepInsertedLevel(DefectLevels& levels) {
    for (int j = 0; j < MAX_NUM_LEVELS; ++j) {
        levels[static_cast<std::size_t>(j)].levelnumber = j;
        levels[static_cast<std::size_t>(j)].numberoflevels += 1;
    }
}
