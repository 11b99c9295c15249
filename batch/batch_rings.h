// The four cascaded choice rings of a batch row: what each offers for the cells in use, and the
// code a lower level takes when a choice above it leaves the lower code invalid.
#pragma once

#include <string>
#include <vector>

struct CellDefinition;
struct BatchParameter;

// One entry of a choice ring: the text shown and the code it stands for. A separator has the code
// -1 and the label BATCH_RING_SEPARATOR.
struct RingEntry {
    std::string label;
    int value = -1;
};
using RingEntries = std::vector<RingEntry>;

inline constexpr const char* BATCH_RING_SEPARATOR = "\x1bm-";

// The entries of the four rings, read from `cell`, the two working points, the model catalogue and
// the availability on the cells in use (CheckAvailability over every definition). Rings 2 to 4
// answer 1 when their level has choices for the codes above (ring 2 and 3 also when every tested
// entry failed), else 0 with no entry.
RingEntries Ring1Entries(const CellDefinition& cell);
int Ring2Entries(const CellDefinition& cell, int bp1, RingEntries& entries);
int Ring3Entries(const CellDefinition& cell, int bp1, int bp2, RingEntries& entries);
int Ring4Entries(const CellDefinition& cell, int bp1, int bp2, int bp3, RingEntries& entries);

// The default code of level 2 for an object (-1 when the object has no parameter level).
void SetDefaultBP2(int* bp2, int bp1);
// The default code of level 3 for a parameter; only the level-2 code decides.
void SetDefaultBP3(int* bp3, int bp1, int bp2);
// The first level-4 code offered with the three codes above, among the candidates of the object;
// when none is offered `bp4` keeps its value.
void SetDefaultBP4(int* bp4, int bp1, int bp2, int bp3);

// A pick of `code` in ring `level` (1 to 4) of a row: the code is taken (an object that is a
// separator or not offered becomes the illumination), and every lower level keeps its code while
// that code is offered with the codes above it, otherwise takes its default.
void SettleBatchCodes(BatchParameter& row, int level, int code);
