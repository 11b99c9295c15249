/*
 * Picks the layer side that holds the space-charge layer in one pass over the layer boundaries,
 * keeping the best product so far, and then reads carrier and permittivity from the chosen side.
 */
#include "characteristics/junction_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

void SearchJunctionAndSCLSide(const CellDefinition& cell, NWAnalysisSettings& nw) {
    const int layers = std::clamp(cell.numberoflayers, 0, MAX_NUM_LAYERS);
    const auto material = [&](int l) -> const MaterialParameters& {
        return cell.layer[static_cast<std::size_t>(l)].material;
    };
    double best = 1e99;
    int layer = -1;
    int side = 0;
    bool found = false;
    for (int i = 0; i + 1 < layers; ++i) {
        const MaterialParameters& l = material(i);
        const MaterialParameters& r = material(i + 1);
        const double Nr = l.Nd.right - l.Na.right;
        const double Nl = r.Nd.left - r.Na.left;
        // The flag stays set for the later boundaries. A side with zero net doping gives product
        // 0, which is no change of sign.
        if (Nr * Nl < 0.0) found = true;
        if (!found) continue;
        const double ar = std::fabs(Nr * l.eps.right);
        const double al = std::fabs(Nl * r.eps.left);
        if (!(ar < best || al < best)) continue;
        // For ar = 1e16 x 10 = 1e17 and al = 1e18 x 9 = 9e18, the left layer's right side wins:
        // layer i, side 1.
        if (al <= ar) {
            layer = i + 1;
            side = -1;
            best = al;
        } else {
            layer = i;
            side = 1;
            best = ar;
        }
    }
    if (layer < 0) {
        layer = 0;
        side = 1;
    }
    nw.layer = layer;
    nw.side = side;
    if (layers < 1) return;  // no layer to take a carrier or a permittivity from
    const MaterialParameters& m = material(layer);
    const bool left = side == -1;
    const double Nd = left ? m.Nd.left : m.Nd.right;
    const double Na = left ? m.Na.left : m.Na.right;
    nw.ehType = Nd > Na ? -1 : 1;
    if (nw.epsilonMode == 0) nw.constant_epsilon = left ? m.eps.left : m.eps.right;
}
