// The metastable transitions of a layer as the editor changes them, free of any panel: the defect
// pairs a transition may link, the switching on and off of a transition with the densities of its
// two defects, the links of a chosen pair and the acceptance of an edited transition.
#pragma once

#include <vector>

struct LayerParameters;
struct MetaStableDefectParameters;

// Grading law of a density that the metastable pass sets point by point (a table).
inline constexpr int META_DENSITY_LAW = 13;

// One pair that transition t of a layer may link, with its code on the transition panel's ring.
struct MetaPair {
    int acceptor = -1;          // defect of the acceptor configuration
    int donor = -1;             // defect of the donor configuration
    int donorchargestate = -1;  // charge type of the donor configuration, 2 to 6
    int code = -1;              // donor + 7 acceptor + 49 donorchargestate
};

// Every pair that transition `t` of `layer` may link, in the order acceptor defect, acceptor charge
// type, donor defect (each rising). Empty when the layer offers none.
std::vector<MetaPair> PossibleMetaPairs(const LayerParameters& layer, int t);

// The index in `pairs` of the pair that `m` names, or -1.
int FindMetaPair(const std::vector<MetaPair>& pairs, const MetaStableDefectParameters& m);

// Clears the transition links on level 0 of every defect in use of the layer.
void ClearMetaLinks(LayerParameters* layer);

// Switches transition `t` of `layer` on or off. Switching on sets the flag only. Switching off a
// transition that was on gives its two defects their densities back: every level of the acceptor
// defect takes the transition's total density times its initial acceptor share, every level of the
// donor defect the rest, both with the law of the total density; then all link marks of the layer
// are cleared. A stored pair that is no valid pair of the layer (never chosen, or a defect since
// removed) leaves every density as it is. A `t` other than 0 or 1 changes nothing.
void SwitchMetaTransition(LayerParameters* layer, int t, int on);

// Links the pair named by `m` (its transition number, defects and donor charge state) in `layer`:
// level 0 of the donor defect gets (transition, 0), of the acceptor defect (transition, 1); the four
// capture cross sections of `m` are taken from the two linked levels. Out of the layer's defects or
// without the levels of the pair nothing is changed and the result is 0, else 1. The levels used
// are returned in `donorLevel` and `acceptorLevel` when given.
int LinkMetaPair(LayerParameters* layer, MetaStableDefectParameters* m, int* donorLevel = nullptr,
                 int* acceptorLevel = nullptr);

// Accepts an edited transition `t`: `edit` becomes the layer's transition t, and every level of its
// two defects takes the density law of the metastable pass. Defect numbers outside the layer's
// defects are not written.
void AcceptMetaTransitionEdit(LayerParameters* layer, int t, const MetaStableDefectParameters& edit);
