#include "characteristics/junction_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Stand-in until the simulated characteristics are in place: the search itself, without the
// recolouring of the N(W) analysis panel's rows.
void VELDOSearchOfJunctionAndSCLSide(const CellDefinition* cell, NWAnalysisSettings* nw) {
    struct Side {
        int layer;
        int side;
        double net;  // Nd - Na at that side
        double eps;  // permittivity at that side
    };
    const int layers = std::clamp(cell->numberoflayers, 0, MAX_NUM_LAYERS);
    bool found = false;
    Side best{0, 1, 0.0, 0.0};
    double bestMeasure = std::numeric_limits<double>::infinity();
    for (int i = 0; i + 1 < layers; ++i) {
        const MaterialParameters& l = cell->layer[static_cast<std::size_t>(i)].material;
        const MaterialParameters& r = cell->layer[static_cast<std::size_t>(i + 1)].material;
        const Side left{i, +1, l.Nd.right - l.Na.right, l.eps.right};
        const Side right{i + 1, -1, r.Nd.left - r.Na.left, r.eps.left};
        if (!(left.net * right.net < 0.0)) continue;
        for (const Side& s : {left, right}) {
            const double measure = std::fabs(s.net * s.eps);
            if (measure < bestMeasure) {
                bestMeasure = measure;
                best = s;
                found = true;
            }
        }
    }
    nw->side = best.side;
    nw->layer = best.layer;
    if (!found) return;
    nw->ehType = best.net > 0.0 ? -1 : 1;
    if (nw->epsilonMode == 0) nw->constant_epsilon = best.eps;
}
