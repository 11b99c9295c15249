#include "solver/carrier_difference.h"

#include <cmath>

#include "model/calculation_variables.h"

namespace {

double Difference(double wi, double wj, double offset, double d) {
    const double q = (wi + offset) * (wj + offset);
    if (q > 0.0 && std::fabs(d) > 1e-4) return 2.0 * std::sqrt(q) * std::sinh(0.5 * d);
    return wi - wj;
}

}  // namespace

double u_difference(const CalculationVariables* cv, int i, int j) {
    return Difference(cv->u[i], cv->u[j], cv->an, cv->EFn[i] - cv->EFn[j]);
}

double v_difference(const CalculationVariables* cv, int i, int j) {
    return Difference(cv->v[i], cv->v[j], cv->ap, cv->EFp[j] - cv->EFp[i]);
}
