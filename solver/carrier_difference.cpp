#include "solver/carrier_difference.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/calculation_variables.h"
#include "physics/vector_clones.h"

namespace {

bool storedElectrons = false;
bool storedHoles = false;
bool solving = false;

[[gnu::always_inline]] inline double Difference(double wi, double wj, double offset, double d, bool stored) {
    if (stored && wi >= 0.0 && wj >= 0.0) return wi - wj;
    const double a = wi + offset;
    const double b = wj + offset;
    // Far from the reference density (some 355 kT each way, a reverse bias of about 9 V) the product
    // leaves the range of a double while each factor is still in it: the mean is then taken factor by
    // factor.
    if (a > 0.0 && b >= 1.0 && a > std::numeric_limits<double>::max() / b) {
        return std::fabs(d) > 1e-4 ? 2.0 * std::sqrt(a) * std::sqrt(b) * std::sinh(0.5 * d) : wi - wj;
    }
    const double q = a * b;
    if (q > 0.0 && std::fabs(d) > 1e-4) return 2.0 * std::sqrt(q) * std::sinh(0.5 * d);
    return wi - wj;
}

}  // namespace

double u_difference(const CalculationVariables* cv, int i, int j) {
    return Difference(cv->u[i], cv->u[j], cv->an, cv->EFn[i] - cv->EFn[j], storedElectrons);
}

double v_difference(const CalculationVariables* cv, int i, int j) {
    return Difference(cv->v[i], cv->v[j], cv->ap, cv->EFp[j] - cv->EFp[i], storedHoles);
}

void IntervalCarrierDifferences(const CalculationVariables* cv, bool electrons, int N, double* diff) {
    if (electrons) {
        for (int k = 1; k < N; ++k)
            diff[k] = Difference(cv->u[k - 1], cv->u[k], cv->an, cv->EFn[k - 1] - cv->EFn[k], storedElectrons);
    } else {
        for (int k = 1; k < N; ++k)
            diff[k] = Difference(cv->v[k - 1], cv->v[k], cv->ap, cv->EFp[k] - cv->EFp[k - 1], storedHoles);
    }
}

namespace {

// Pairs of doubles, each lane computed as the same operation on a double computes it.
typedef double Pair __attribute__((vector_size(16)));

// The square roots of both lanes, each as std::sqrt gives it (correctly rounded either way).
inline Pair Roots(const Pair& q) {
#if defined(__SSE2__)
    return _mm_sqrt_pd(q);
#else
    return Pair{std::sqrt(q[0]), std::sqrt(q[1])};
#endif
}

// The far-range test of Difference for a pair: a > 0, b >= 1 and a > max / b, lane by lane, the
// quotients formed two at a time and only when some lane needs one.
void FarPair(const Pair& a, const Pair& b, bool& far0, bool& far1) {
    const bool test0 = a[0] > 0.0 && b[0] >= 1.0, test1 = a[1] > 0.0 && b[1] >= 1.0;
    far0 = far1 = false;
    if (!test0 && !test1) return;
    const double top = std::numeric_limits<double>::max();
    const Pair limit = Pair{top, top} / Pair{test0 ? b[0] : 1.0, test1 ? b[1] : 1.0};
    far0 = test0 && a[0] > limit[0];
    far1 = test1 && a[1] > limit[1];
}

// One lane of Difference with the root of its product given: the same value Difference forms.
inline double DifferenceWithRoot(double wi, double wj, double a, double b, double q, double root, double d, bool stored,
                                 bool far) {
    if (stored && wi >= 0.0 && wj >= 0.0) return wi - wj;
    if (far) return std::fabs(d) > 1e-4 ? 2.0 * std::sqrt(a) * std::sqrt(b) * std::sinh(0.5 * d) : wi - wj;
    if (q > 0.0 && std::fabs(d) > 1e-4) return 2.0 * root * std::sinh(0.5 * d);
    return wi - wj;
}

}  // namespace

VELDO_VECTOR_CLONES void IntervalCarrierDifferencesOfBoth(const CalculationVariables* cv, int N, double* diffN,
                                                          double* diffP) {
    const double an = cv->an, ap = cv->ap;
    for (int k = 1; k < N; ++k) {
        const double ui = cv->u[k - 1], uj = cv->u[k], vi = cv->v[k - 1], vj = cv->v[k];
        const Pair a = Pair{ui + an, vi + ap}, b = Pair{uj + an, vj + ap};
        const Pair q = a * b;
        bool far0 = false, far1 = false;
        FarPair(a, b, far0, far1);
        // Both roots at once; a lane whose product is not positive does not use its root.
        const Pair root = Roots(q);
        diffN[k] =
            DifferenceWithRoot(ui, uj, a[0], b[0], q[0], root[0], cv->EFn[k - 1] - cv->EFn[k], storedElectrons, far0);
        diffP[k] =
            DifferenceWithRoot(vi, vj, a[1], b[1], q[1], root[1], cv->EFp[k] - cv->EFp[k - 1], storedHoles, far1);
    }
}

void SetStoredCarrierForm(bool electrons, bool stored) { (electrons ? storedElectrons : storedHoles) = stored; }

bool StoredCarrierForm(bool electrons) { return electrons ? storedElectrons : storedHoles; }

bool StoredCarrierFormAllowed() { return solving; }

CarrierFormScope::CarrierFormScope() : electrons_(storedElectrons), holes_(storedHoles), allowed_(solving) {
    storedElectrons = storedHoles = false;
    solving = true;
}

CarrierFormScope::~CarrierFormScope() {
    storedElectrons = electrons_;
    storedHoles = holes_;
    solving = allowed_;
}
