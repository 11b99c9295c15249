// Cost of the state extraction on a 1000-node three-layer state: the current densities as the
// outer iteration asks for them (compute only, variants 1 and 2), and the band diagram, densities
// and occupations with the display suppressed. Prints nanoseconds per node (median of repeats).
//
// Run by hand: build-release/bench/extraction_bench
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "../tests/results/hand_state.h"
#include "model/defect.h"
#include "model/diagnostics.h"
#include "model/energy_distribution.h"
#include "model/run_flags.h"
#include "results/band_extraction.h"
#include "results/extraction_panel.h"
#include "results/occupation_extraction.h"
#include "solver/current_extraction.h"

namespace {

using Clock = std::chrono::steady_clock;

// Gives the timings a fixed state to work on, with no solver run. The potential and densities are
// smooth functions of mesh position: psi is 0 at x = 0 and x = 1 and peaks at 20 * 0.5 * 0.5 = 5,
// while electrons fall from 1e22 at x = 0 to about 6.7e19 at x = 1 and holes rise from 1e16 to
// about 3e19.
handstate::HandState ThreeLayers() {
    handstate::HandState s = handstate::Build({{50e-9, 200, 2.2e24, 1.8e25, 4.4, 3.3},
                                               {50e-9, 200, 2.2e24, 1.8e25, 4.2, 2.4},
                                               {2e-6, 600, 2.2e24, 1.8e25, 4.5, 1.15}});
    const int N = s.cv->mesh.N;
    for (int i = 0; i < N; ++i) {
        const double x = s.cv->mesh.x[i];
        s.cv->psi[i] = 20.0 * x * (1.0 - x);
        s.SetElectrons(i, 1e22 * std::exp(-5.0 * x));
        s.SetHoles(i, 1e16 * std::exp(8.0 * x));
        s.gp->G[i] = 1e-3 * std::exp(-x);
        s.cv->dc_total.rec[i] = 2e-4;
    }
    s.Finish();
    // One Gaussian defect of two levels with ten energy points in every layer.
    s.calc->defectdiscretisations = 10;
    for (int l = 0; l < 3; ++l) {
        s.calc->srhteller[l] = 1;
        // The occupation vectors below are sized by the layer's own node count, not by the whole
        // mesh.
        const int nodes = s.cv->mesh.pointsInLayer[l];
        for (int k = 0; k < 2; ++k) {
            BulkRecombinationParameters& level = s.calc->srh[l][0][k];
            level.defecttype = DEFTYPE_AMPHOTERIC;
            // The two levels differ only in their charge transition; both belong to the same
            // amphoteric defect.
            level.aard = k == 0 ? DEFLEVTYPE_0_MIN : DEFLEVTYPE_PLUS_0;
            level.numberoflevels = 2;
            level.energydistribution.type = ENERGYDISTR_GAUSS;
            std::vector<RecData>& recs = s.cv->rdata[l][0][k];
            // One record per energy point, so this size has to agree with defectdiscretisations
            // above: 3 layers * 2 levels * 10 points = 60 records.
            recs.resize(10);
            for (RecData& r : recs) {
                // The occupied and empty fractions are stored separately and must add up to 1,
                // here 0.3 + 0.7.
                r.f_t.assign(nodes, 0.3);
                r.een_min_f_t.assign(nodes, 0.7);
            }
        }
    }
    return s;
}

// Times each call of run separately and divides by the node count; repeats must be at least 1.
template <typename F>
double NanosecondsPerNode(F&& run, int nodes, int repeats) {
    std::vector<double> t;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        run();
        // The clock is read before push_back stores the value, so growth of the vector stays out
        // of the timing.
        t.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / nodes);
    }
    // Only the middle element needs its sorted place: with 2001 repeats that is index 1000, with
    // 1000 values on either side.
    std::nth_element(t.begin(), t.begin() + repeats / 2, t.end());
    return t[repeats / 2];
}

}  // namespace

int main() {
    SuppressDisplayUpdating = 1;
    handstate::HandState s = ThreeLayers();
    const int N = s.cv->mesh.N;
    std::printf("extraction on %d nodes, 3 layers (median ns per node)\n", N);
    for (int variant : {1, 2}) {
        // A global switch, set before the timed calls; the loop leaves it at 2 for the extraction
        // that follows.
        calculation_of_current = variant;
        const double ns = NanosecondsPerNode([&] { extraheer_stroom(s.cv.get(), -2); }, N, 2001);
        std::printf("  extraheer_stroom, mode -2, variant %d: %8.2f ns/node\n", variant, ns);
    }
    // The three extractions are timed together as one run, so the figure is their sum per node.
    const double ns = NanosecondsPerNode(
        [&] {
            extraheer_bandenschema(s.cv.get());
            extraheer_concentraties(s.cv.get());
            extraheer_veld(s.cv.get());
        },
        N, 201);
    std::printf("  band, density and occupation extraction (display suppressed): %8.2f ns/node\n", ns);
    return 0;
}
