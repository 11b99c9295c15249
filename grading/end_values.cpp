// End values of the graded profiles of a layer: the values at the two edges of the layer (and
// for a profile graded on the composition also those of the pure materials), recomputed from the
// profile's law in the units of the cell that holds the layer.
#include <algorithm>
#include <array>
#include <cstddef>

#include "datafiles/paths.h"
#include "grading/laws.h"
#include "model/layer.h"
#include "model/profile.h"

namespace {

// Factor that turns a value read from a grading file (SI) into the display unit of the quantity.
double DisplayFactor(const Profile& p) {
    const GradingQuantityInfo* q = FindGradingQuantity(p.quantity);
    return q != nullptr ? q->siToDisplay : 1.0;
}

void CompleteGradingFileName(Profile& p) { CheckVELDOPaths(&p.gradingfile, nullptr, p.gradingfile, FILEKIND_GRADING); }

// Evaluates the profile at N abscissae given in any order; the values come back in the order of
// the abscissae (the laws want rising abscissae). Values from a grading file are turned from SI
// into the display unit of the profile's quantity.
template <std::size_t N>
std::array<double, N> EvaluateAt(Profile& p, const std::array<double, N>& x, int setends) {
    std::array<std::size_t, N> order{};
    for (std::size_t i = 0; i < N; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&x](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    std::array<double, N> xs{};
    std::array<double, N> ys{};
    for (std::size_t i = 0; i < N; ++i) xs[i] = x[order[i]];
    interpolation(p, xs.data(), ys.data(), setends, static_cast<int>(N));
    std::array<double, N> y{};
    for (std::size_t i = 0; i < N; ++i) y[order[i]] = ys[i];
    if (p.law == LAW_FROM_FILE) {
        const double f = DisplayFactor(p);
        for (double& v : y) v *= f;
    }
    return y;
}

// A composition graded by a grading file gets its end values from the file once; later calls use
// the stored ends until the file state is reset.
void CompositionEndsFromFile(LayerParameters& layer, double d) {
    Profile& g = layer.composition;
    if (g.law != LAW_FROM_FILE || (g.filestate != 0 && g.filestate != 2)) return;
    if (g.filestate == 0) CompleteGradingFileName(g);
    const std::array<double, 3> y = EvaluateAt<3>(g, {0.0, d / 2.0, d}, 0);
    g.left = y[0];
    g.right = y[2];
    g.pureA = 0.0;
    g.pureB = 1.0;
    // 0 -> 1 or 2 -> 3; reading the values may have read the keyword lines as well (then 3).
    g.filestate |= 1;
}

void EndValues(Profile& p, LayerParameters& layer, bool completeFile, bool ntProfile) {
    const double d = layer.material.d;
    const Profile& g = layer.composition;
    p.thickness = d;
    if (p.dependence == DEPENDENCE_COMPOSITION) CompositionEndsFromFile(layer, d);
    if (completeFile && p.law == LAW_FROM_FILE && p.filestate == 0) CompleteGradingFileName(p);

    switch (p.dependence) {
        case DEPENDENCE_POSITION: {
            const std::array<double, 3> y = EvaluateAt<3>(p, {0.0, d / 2.0, d}, 1);
            p.left = y[0];
            p.right = y[2];
            if (ntProfile && p.law == LAW_FROM_FILE) {
                p.pureA = p.left;
                p.pureB = p.right;
            }
            break;
        }
        case DEPENDENCE_COMPOSITION: {
            const std::array<double, 4> y = EvaluateAt<4>(p, {0.0, g.left, g.right, 1.0}, 1);
            p.pureA = y[0];
            p.left = y[1];
            p.right = y[2];
            p.pureB = y[3];
            break;
        }
        case DEPENDENCE_UNIFORM:
            if (g.law == LAW_UNIFORM) {
                p.left = p.right = p.pureA;
            } else if (g.law == LAW_UNIFORM_PURE_B) {
                p.left = p.right = p.pureB;
            } else if (g.law == LAW_UNIFORM_Y) {
                const std::array<double, 3> y = EvaluateAt<3>(p, {0.0, (g.left + g.right) / 2.0, 1.0}, 1);
                p.left = p.right = y[1];
            }
            break;
        default: break;
    }
}

// The sixteen property profiles in the order in which their end values are recomputed.
constexpr int kRecalculationOrder[] = {QUANTITY_EG,       QUANTITY_CHI,      QUANTITY_EPS,   QUANTITY_NC,
                                       QUANTITY_NV,       QUANTITY_VTH_N,    QUANTITY_VTH_P, QUANTITY_MU_N,
                                       QUANTITY_MU_P,     QUANTITY_ND,       QUANTITY_NA,    QUANTITY_KRAD,
                                       QUANTITY_CN_AUGER, QUANTITY_CP_AUGER, QUANTITY_MASSN, QUANTITY_MASSP};

}  // namespace

void RecalculateLeftRightValues(LayerParameters& layer, int quantity) {
    if (quantity < 0) {
        for (int q : kRecalculationOrder)
            if (Profile* p = MaterialProfileOfQuantity(layer.material, q)) EndValues(*p, layer, true, false);
        return;
    }
    if (Profile* p = MaterialProfileOfQuantity(layer.material, quantity)) EndValues(*p, layer, true, false);
}

void RecalculateLeftRightNtValue(Profile& nt, LayerParameters& layer) { EndValues(nt, layer, false, true); }
