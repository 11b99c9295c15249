/*
 * Turns capacitances into depletion widths and finds the local slope of 1/C^2 against voltage, the
 * two quantities an apparent-doping profile is built from. The width follows directly from a
 * constant permittivity, or from an iteration when the permittivity depends on the width itself.
 * For the slope, the settings are first clamped to a fit shape, which is then applied point by
 * point. Nothing is kept between calls.
 */
#include "characteristics/depletion_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "grading/permittivity_at_w.h"
#include "model/defaults.h"
#include "ui/analysis.h"

namespace {

constexpr double EPS0 = 8.854e-12;  // F/m
constexpr int MAX_WINDOW = 5;
constexpr int MAX_ORDER = 2;

}  // namespace

double SCL_WidthFrom1_C(double C, const NWAnalysisSettings& nw, double xJunction, double* position,
                        double* permittivity) {
    // The factor 1e-6 in the denominator converts metres to micrometres. For C = 1e-4 F/m2 this
    // gives 8.854e-12 / 1e-10 = 0.08854 um, so a relative permittivity of 10 means W = 0.8854 um.
    const double perEps = EPS0 / (C * 1e-6);  // W (um) per unit of relative permittivity
    if (nw.epsilonMode == 0) {
        const double W = nw.constant_epsilon * perEps;
        if (position != nullptr) *position = W;
        if (permittivity != nullptr) *permittivity = nw.constant_epsilon;
        return W;
    }
    const int n = std::clamp(nw.numEpsPoints, 0, MAX_NUM_MESHPOINTS);
    // Without a table of permittivities the constant one stands in for it.
    double W = n > 0 ? 0.5 * (nw.epsValue[0] + nw.epsValue[static_cast<std::size_t>(n - 1)]) * perEps
                     : nw.constant_epsilon * perEps;
    double eps = n > 0 ? nw.epsValue[0] : nw.constant_epsilon;
    // Solves W = eps(W) * perEps by relaxed substitution, starting from the mean of the table's
    // first and last permittivity. Mixing in 0.45 of the old width damps jumps where the
    // permittivity changes steeply.
    for (int round = 0; round < 100 && n > 0; ++round) {
        eps = WhichEpsilonEffectiveAtCalculatedW(W, n, nw.epsPosition.data(), nw.epsValue.data());
        const double next = 0.45 * W + 0.55 * eps * perEps;
        const bool settled = std::fabs(next - W) <= 1e-6;
        W = next;
        if (settled) break;
    }
    if (position != nullptr) *position = nw.side == -1 ? xJunction + W : xJunction - W;
    if (permittivity != nullptr) *permittivity = eps;
    return W;
}

MottSchottkyFitShape ClampedMottSchottkyFit(const NWAnalysisSettings& nw) {
    MottSchottkyFitShape s;
    s.window = nw.points <= 3 ? 3 : MAX_WINDOW;
    const int highest = std::min(MAX_ORDER, s.window - 1);
    s.orderMiddle = std::clamp(nw.order_middle, 1, highest);
    s.orderEdges = std::clamp(nw.order_edge, 1, highest);
    return s;
}

int LocalMottSchottkySlope(const double* v, const double* y, int n, int i, const MottSchottkyFitShape& shape,
                           double& slope) {
    slope = 0.0;
    const int w = std::clamp(shape.window, 1, MAX_WINDOW);
    if (n <= w || i < 0 || i >= n) return 0;
    const int h = w / 2;
    std::array<double, MAX_WINDOW> X{}, Y{};
    int order = shape.orderMiddle;
    // Near either end a centred window would run outside the arrays. With n = 20 and a window of
    // 5, points 0 and 1 use samples 0 to 4, and points 18 and 19 use samples 19 down to 15.
    if (i < h) {
        for (int j = 0; j < w; ++j) X[j] = v[j], Y[j] = y[j];
        order = shape.orderEdges;
    } else if (i >= n - h) {
        for (int j = 0; j < w; ++j) X[j] = v[n - 1 - j], Y[j] = y[n - 1 - j];
        order = shape.orderEdges;
    } else {
        for (int j = 0; j < w; ++j) X[j] = v[i - h + j], Y[j] = y[i - h + j];
    }
    order = std::clamp(order, 1, std::min(MAX_ORDER, w - 1));
    // A polynomial of a given order needs one more distinct voltage than its order; repeated
    // voltages add no information.
    int distinct = 0;
    for (int j = 0; j < w; ++j) {
        if (!std::isfinite(X[j]) || !std::isfinite(Y[j])) return 0;
        bool seen = false;
        for (int k = 0; k < j; ++k) seen = seen || X[k] == X[j];
        if (!seen) ++distinct;
    }
    if (distinct < order + 1) return 0;
    std::array<double, MAX_ORDER + 1> c{};
    std::array<double, MAX_WINDOW> fitted{};
    double mse = 0.0;
    if (ui::PolyFit(X.data(), Y.data(), w, order, fitted.data(), c.data(), mse) != ui::ANALYSIS_OK) return 0;
    double s = 0.0;
    // The derivative is the sum of k * c[k] * v^(k-1). For order 2 with c[1] = 3 and c[2] = 2 at v
    // = 0.5 it is 3 + 2 * 2 * 0.5 = 5.
    for (int k = 1; k <= order; ++k) s += c[static_cast<std::size_t>(k)] * k * std::pow(v[i], k - 1);
    if (!std::isfinite(s)) return 0;
    slope = s;
    return 1;
}
