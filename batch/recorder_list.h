// Editing the recorder list: replacing, adding after and inserting before the selected row, with
// the whole-group choices expanded into their members, removing a row and clearing the list. The
// recorder panel mirrors these edits in its list; the edits themselves know no panel.
#pragma once

#include <vector>

#include "model/recorder.h"

// The edits of the recorder panel's buttons (their control identifiers).
enum RecorderEdit : int { REC_EDIT_REPLACE = 9, REC_EDIT_ADD_AFTER = 11, REC_EDIT_INSERT_BEFORE = 12 };

// The rows a choice stands for: a whole-group choice (all cell characteristics, the whole band
// diagram, all interface currents, all recombination mechanisms, all generation and recombination
// rates, the AC groups and both parts of an AC quantity) gives its members in the order they are
// stored, the first member first; any other choice gives itself.
std::vector<RecorderParameter> RecorderGroupMembers(const RecorderParameter& choice);

// What an edit did: where each stored row went (in the order of the members), which row the list
// selects afterwards, and how many members found the list full.
struct RecorderEditResult {
    std::vector<int> stored;  // indices of the stored rows, as they stand after the edit
    bool firstRow = false;    // the list was empty: the first member became row 0
    int selected = -1;        // the list's selected row after the edit, -1 none
    int notAdded = 0;         // members refused because the list held MAX_NUM_RECORDERPARAMETERS rows
};

// Applies `edit` with the choice `choice` to `recorder`, `selected` being the selected row (-1 when
// the list is empty or nothing is selected). An empty list takes the first member as row 0 whatever
// the edit. A replace overwrites the selected row; adding after and inserting before move the rows
// behind. The further members of a group follow the first one in their order, each inserted right
// after the one before it; each must find room by itself. Without a selection in a list that has
// rows nothing changes. `typeflag` is left alone.
RecorderEditResult EditRecorderList(Recorder& recorder, int selected, int edit, const RecorderParameter& choice);

// Removes row `selected`, moving the rows behind it one place up. Returns false (nothing changed)
// when `selected` is not a row of the list.
bool RemoveRecorderRow(Recorder& recorder, int selected);
// Empties the list.
void ClearRecorderList(Recorder& recorder);

// The type flags that the rows give: flag t is 1 when some row has type t.
void SetRecorderTypeFlags(Recorder& recorder);
// Whether the list records the terminal current (type 5, property 90) together with a cell
// characteristic (type 0), which one recording cannot do.
bool RecorderListIncompatible(const Recorder& recorder);
