// Helpers shared by the benches: silicon-like layers (through the test cells' material helper)
// and the median time of repeated runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include "model/layer.h"
#include "tests/model/calcset_fixture.h"

namespace bench {

// A silicon-like uniform layer of thickness d (m) with doping Nd, Na (m^-3), SI units.
inline void SiliconLikeLayer(LayerParameters& layer, double d, double Nd, double Na) {
    layer.newLayer = 0;
    calcset_test::SetMaterial(layer, {d, 1.12, 4.05, 11.9, 2.8e25, 1.04e25, 0.1, 0.04, 1e5, 1e5, Nd, Na});
}

// The median wall time of `repeats` calls of `run`, microseconds.
template <typename F>
double MedianMicroseconds(F&& run, int repeats) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> t;
    for (int r = 0; r < repeats; ++r) {
        const auto start = Clock::now();
        run();
        t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::nth_element(t.begin(), t.begin() + repeats / 2, t.end());
    return t[repeats / 2];
}

}  // namespace bench
