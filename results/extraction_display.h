// What the band extraction hands to the band-diagram display.
#pragma once

#include <array>

// The kinds of bulk defect level and metastable transition that a band diagram holds.
struct BandDiagramSeen {
    std::array<bool, 7> defectType{};
    std::array<bool, 7> levelKind{};
    bool metastable = false;
};
