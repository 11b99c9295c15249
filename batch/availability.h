// Which batch parameters the cells in use offer: short digests of the active cell, or of every
// definition file of a definition-file batch, and the check of four batch codes against them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "problemfiles/short_cell.h"

// Room of the candidate lists of the four levels.
inline constexpr int BP1_LIST_SIZE = 32;
inline constexpr int BP2_LIST_SIZE = 70;
inline constexpr int BP3_LIST_SIZE = 50;
inline constexpr int BP4_LIST_SIZE = 25;
// The code that heads every candidate list: passed for a level that is not to be tested.
inline constexpr int BP_ANY = 1000;

using BP1List = std::array<int, BP1_LIST_SIZE>;
using BP2List = std::array<int, BP2_LIST_SIZE>;
using BP3List = std::array<int, BP3_LIST_SIZE>;
using BP4List = std::array<int, BP4_LIST_SIZE>;

// One digest per cell in use, in list order (the active cell alone when definition files are not
// varied); empty until the first refresh. Its size is the number of definitions tested.
extern std::vector<ShortCellDefinition> cellinfo;

// Refreshes `cellinfo` and `cell_for_batch`. With `vary` set, one digest per path (at least one,
// zero-filled when the list is empty) read from the definition files, and `cell_for_batch` read
// in full from the first; otherwise one digest of the active cell `zonnecel`, copied into
// `cell_for_batch`. A file that cannot be read is reported by its reader and keeps what was read.
void SetShortCellInfoFor(const std::vector<std::string>& definitionPaths, bool vary);

// 1 when the four codes name a batch parameter of the first digest (`allDefinitions` 0) or of
// every digest (any other value), else 0; always 0 before the first refresh. BP_ANY and -1 pass at
// every level. No allocation.
int CheckAvailability(int allDefinitions, int bp1, int bp2, int bp3, int bp4);
// 1 when `code` is one of the first `count` entries of `list`.
int isAvailable(int code, const int* list, int count);

// The candidate lists of one digest: every entry -1, then BP_ANY, then the codes the digest offers
// for the codes of the levels above.
void AvailableBP1_Constants(const ShortCellDefinition& info, BP1List& list);
void AvailableBP2_Constants(const ShortCellDefinition& info, BP2List& list, int bp1);
void AvailableBP3_Constants(const ShortCellDefinition& info, BP3List& list, int bp1, int bp2);
void AvailableBP4_Constants(const ShortCellDefinition& info, BP4List& list, int bp1, int bp2, int bp3);
