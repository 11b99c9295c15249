/*
 * Integrates a generation profile over its positions and stores the current density it would give
 * at full collection in the working point.
 */
#include "optics/ideal_current.h"

#include <algorithm>
#include <cstddef>

#include "model/panels.h"
#include "model/workpoint.h"
#include "optics/generation.h"

double IntegrateGenerationProfile(const std::vector<double>& x, const std::vector<double>& G) {
    const std::size_t n = std::min(x.size(), G.size());
    if (n < 2) return 0.0;
    // An end point weighs half its one interval, an inner point half the distance between its
    // neighbours. For x = 0, 1, 3 and G = 2, 4, 6 the ends give 1 + 6 and the inner point 6,
    // together 13.
    double S = G[0] * (x[1] - x[0]) / 2.0 + G[n - 1] * (x[n - 1] - x[n - 2]) / 2.0;
    for (std::size_t i = 1; i + 1 < n; ++i) S += G[i] * (x[i + 1] - x[i - 1]) / 2.0;
    return S;
}

double CalculateIdealCurrentFromGenerationFileOrModel(int panel, WorkPoint* point) {
    if (point == nullptr || (panel != actiepanelhandle && panel != secondwppanelhandle)) return -1.0;
    // Both readers scale the rates by the attenuation; read them at 100 % so that the integral
    // describes the unattenuated generation, also at an attenuation of 0 %.
    WorkPoint unattenuated = *point;
    unattenuated.attenuation = 100.0;
    std::vector<double> x;
    std::vector<double> G;
    int n = 0;
    const int result = point->generationfromfile == 1 ? GetGenerationFromFile(unattenuated, x, G, n)
                                                      : GetGenerationFromModel(unattenuated, x, G, n);
    // A failed read stores 0, so no current of an earlier profile stays behind.
    const double S = result < 0 ? 0.0 : IntegrateGenerationProfile(x, G);
    point->idealcurrent = S * IDEAL_CURRENT_PER_GENERATION;
    return S;
}
