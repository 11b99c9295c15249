// The curve-fitting set-up without its panel.
#include "fitting/setup.h"

#include <algorithm>
#include <cmath>

#include "fitting/problem_values.h"
#include "model/batch_setup.h"

// Holds the table of batch services and the small rules by which the set-up classifies
// measurements, picks fit parameters and checks limits. The three Fit calls test their pointer on
// every use, so they may run before anything is registered and then give their empty answers. The
// remaining functions work from their arguments alone.
FitSetupServices fitSetupServices;

std::string FitKeyword(int code, int level) {
    if (fitSetupServices.keyword != nullptr) return fitSetupServices.keyword(code, level);
    return "nihil";
}

int FitCode(const std::string& keyword, int level) {
    return fitSetupServices.code != nullptr ? fitSetupServices.code(keyword, level) : -1;
}

int FitAvailable(int bp1, int bp2, int bp3, int bp4) {
    return fitSetupServices.available != nullptr ? fitSetupServices.available(0, bp1, bp2, bp3, bp4) : 0;
}

int CurveFitMeasurementTypeToSimulationMeasurementType(int type) {
    if (type >= 1 && type <= 2) return 1;
    if (type >= 3 && type <= 8) return 2;
    if (type >= 9 && type <= 16) return 3;
    if (type >= 17 && type <= 20) return 0;
    return -1;
}

int CurveFitTypeWithIllumination(int type, int illumination) {
    if (type < 1 || type > 20) return type;
    // Each pair starts at an odd code: type 6 gives odd 5, so illumination 0 returns 5 and any
    // other value returns 6.
    const int odd = type % 2 == 1 ? type : type - 1;
    return illumination != 0 ? odd + 1 : odd;
}

int CanBeFitParameter(const BatchParameter& bp) {
    if (bp.fromlist != 0 && bp.filenamevalues != 0) return 0;
    return OnOffType({bp.BP1, bp.BP2, bp.BP3, bp.BP4}) == 0 ? 1 : 0;
}

void FitParameterBounds(const BatchParameter& bp, double& minimum, double& maximum) {
    if (bp.fromlist != 0) {
        std::size_t n = bp.valuelist.size();
        // A positive nparameters limits the list: with 3 and five values, only the first three
        // count.
        if (bp.nparameters > 0) n = std::min(n, static_cast<std::size_t>(bp.nparameters));
        if (n == 0) {
            minimum = maximum = 0.0;
            return;
        }
        const auto [lo, hi] = std::minmax_element(bp.valuelist.begin(), bp.valuelist.begin() + static_cast<long>(n));
        minimum = *lo;
        maximum = *hi;
        return;
    }
    minimum = std::min(bp.startvalue, bp.stopvalue);
    maximum = std::max(bp.startvalue, bp.stopvalue);
}

double MiddleOfRange(double minimum, double maximum, bool logarithmic) {
    // For 1e14 to 1e18 the logarithmic middle is 1e16, the linear one about 5e17.
    return logarithmic ? std::sqrt(minimum * maximum) : (minimum + maximum) * 0.5;
}

bool ValidMaxSteps(double value) { return std::isfinite(value) && value >= 1.0 && value <= CF_MAX_STEPS; }

bool ValidMaxStepSize(double value) { return std::isfinite(value) && value > 0.0 && value <= 1.0; }
