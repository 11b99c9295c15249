/*
 * Scans the layers of a cell for metastable transitions, to tell whether one is in use and why an
 * enabled one cannot be calculated. Both functions clamp the layer count to the array size and
 * only read the cell; neither sets META_Mode.
 */
#include "model/meta_mode.h"

#include <algorithm>
#include <string>

int META_Mode = 0;

int CheckMETAMode(const CellDefinition* cell) {
    const int layers = std::clamp(cell->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int i = 0; i < layers; ++i)
        for (const MetaStableDefectParameters& meta : cell->layer[static_cast<std::size_t>(i)].metadefect)
            if (meta.allowmeta == 1) return 1;
    return 0;
}

std::string MetaTransitionProblem(const CellDefinition* cell) {
    const int layers = std::clamp(cell->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int i = 0; i < layers; ++i) {
        const LayerParameters& layer = cell->layer[static_cast<std::size_t>(i)];
        for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) {
            const MetaStableDefectParameters& m = layer.metadefect[static_cast<std::size_t>(t)];
            if (m.allowmeta == 0) continue;
            const std::string head =
                "Metastable transition " + std::to_string(t + 1) + " of layer " + std::to_string(i + 1) + ": ";
            std::string why;
            // Must come before the level lookups: success guarantees that both defect indices lie
            // within the layer and that each defect has its linked level, so `k` below is not -1.
            if (MetaPairIsValid(layer, t, m.AcceptorDefect, m.DonorDefect, m.donorchargestate, &why) == 0)
                return head + why;
            const int kinds[2] = {GetDefectLevelFromChargeType(m.donorchargestate, 1),
                                  GetDefectLevelFromChargeType(m.donorchargestate - 2, 0)};
            const int pair[2] = {m.DonorDefect, m.AcceptorDefect};
            for (int c = 0; c < 2; ++c) {
                const auto& defect = layer.srh[static_cast<std::size_t>(pair[c])];
                const int k = FindDefectLevelOfKind(defect, kinds[c]);
                // MetaPairIsValid tests the energy distribution of level 0 only, while the linked
                // level may be a later one of a multi-level defect.
                if (defect[static_cast<std::size_t>(k)].energydistribution.type != ENERGYDISTR_SINGLE)
                    return head + "level " + std::to_string(k + 1) + " (" + deflevTypeStrings[kinds[c]] +
                           ") of defect " + std::to_string(pair[c] + 1) + " is not a single-energy level";
            }
        }
    }
    return {};
}
