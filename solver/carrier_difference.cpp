#include "solver/carrier_difference.h"

#include <cmath>
#include <limits>

#include "model/calculation_variables.h"

namespace {

bool storedElectrons = false;
bool storedHoles = false;
bool solving = false;

double Difference(double wi, double wj, double offset, double d, bool stored) {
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
