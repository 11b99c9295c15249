// Cost of the admittance-spectroscopy analysis: Calculate_AS over 100 records of 2001 C-f points
// each (1e2 .. 1e8 Hz, a capacitance step in ln f), formula 0, the default local fit. Reports the
// median microseconds per point of repeated runs. Aim: at most 0.5 us a point (one small fit per
// point, nothing allocated per point).
//
// Run by hand, on one core: taskset -c 0 build/bench/as_bench
#include <cmath>
#include <cstdio>
#include <memory>

#include "bench/bench_support.h"
#include "characteristics/admittance_spectroscopy.h"
#include "model/defaults.h"
#include "model/measurement.h"
#include "model/simulation_record.h"

int main() {
    constexpr int kRecords = 100;
    constexpr int kPoints = 2001;
    NW.points = 3;
    NW.order_middle = 2;
    NW.order_edge = 1;
    NW.epsilonMode = 0;
    NW.constant_epsilon = 10.0;
    eerstemeting.listindex = -1;
    SimulationRecord* last = nullptr;
    for (int r = 0; r < kRecords; ++r) {
        auto fresh = std::make_unique<SimulationRecord>();
        SimulationRecord* rec = fresh.get();
        rec->requests[REQUEST_CF] = {1, 1e2, 1e8, kPoints, kPoints};
        for (int i = 0; i < kPoints; ++i) {
            const double lf = std::log(1e2) + i * std::log(1e6) / (kPoints - 1);
            rec->cf_as.push_back(std::exp(lf));
            rec->cfcap.push_back(8.0 - 2.0 * std::tanh(lf - std::log(1e4 * (1 + r))));
        }
        if (last == nullptr)
            pointer_naar_eerste = std::move(fresh);
        else
            last->next = std::move(fresh);
        last = rec;
    }
    pointer_naar_huidige = last;
    const ASSettings settings;
    const double us = bench::MedianMicroseconds([&settings] { Calculate_AS(settings); }, 21);
    const double perPoint = us / (kRecords * kPoints);
    std::printf("Calculate_AS: %d records of %d points: %.1f ms, %.3f us a point (aim 0.5)\n", kRecords, kPoints,
                us / 1000.0, perPoint);
    pointer_naar_huidige = nullptr;
    pointer_naar_eerste.reset();
    return perPoint <= 0.5 ? 0 : 1;
}
