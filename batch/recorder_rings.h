// The five choice rings of the recorder panel: record type, property, layer (or AC part or
// interface), defect and level (or transition kind). Their entries follow the codes chosen in the
// rings before them and the layers, interfaces, defects and levels of a cell.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CellDefinition;
struct RecorderParameter;

// The ring identifiers on the recorder panel, in the order in which the rings depend on each other.
inline constexpr int RECORDPAN_TYPERING = 6;
inline constexpr int RECORDPAN_RECORDRING_2 = 5;  // property
inline constexpr int RECORDPAN_RECORDRING_3 = 4;  // layer, AC part or interface
inline constexpr int RECORDPAN_RECORDRING_4 = 3;  // defect
inline constexpr int RECORDPAN_RECORDRING_5 = 2;  // level or transition kind

// The contents of one ring: its entries as (label, code), the ring's label and whether it is dimmed
// (a ring with nothing to choose shows one "---" entry of code -1).
struct RecordRing {
    std::vector<std::pair<std::string, int>> entries;
    std::string label;
    bool dimmed = false;
};

// Fills `ring` for ring `id` from the codes in `item` and the cell `cell`, and updates the code of
// `item` that belongs to the ring where the ring decides it (the type ring sets type 0, the property
// ring the first property, a ring of one "---" entry -1, the layer ring a layer within the cell).
// Returns the number of entries, or -1 when the ring cannot be filled for these codes (a record type
// outside 0 to 7 on the property and layer rings); any other ring identifier gives an empty ring
// and 0.
int RecordRingContents(RecorderParameter& item, int id, const CellDefinition& cell, RecordRing& ring);
