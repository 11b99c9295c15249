#include "model/meta_mode.h"

#include <algorithm>

int META_Mode = 0;

// Stand-in until the metastable-defect control is in place: the test of the in-use flags only.
int CheckMETAMode(const CellDefinition* cell) {
    const int layers = std::clamp(cell->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int i = 0; i < layers; ++i)
        for (const MetaStableDefectParameters& meta : cell->layer[static_cast<std::size_t>(i)].metadefect)
            if (meta.allowmeta == 1) return 1;
    return 0;
}
