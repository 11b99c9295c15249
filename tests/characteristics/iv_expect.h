// Checks of I-V parameters as the panel shows them: four significant digits.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "model/simulation_record.h"

namespace ivexpect {

// A value shown with four significant digits agrees to half a unit of its fourth digit.
inline void ExpectFourDigits(double expected, double actual) {
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(expected))) - 3);
    EXPECT_NEAR(expected, actual, 0.5 * unit + 1e-12) << "expected " << expected;
}

struct Six {
    double Jsc, Voc, V_MPP, J_MPP, FF, eta;
};

// The six values to four digits, with Voc, Jsc, FF and eta determined.
inline void ExpectParameters(const Six& e, const IVParameterSet& p) {
    ExpectFourDigits(e.Jsc, p.Jsc);
    ExpectFourDigits(e.Voc, p.Voc);
    ExpectFourDigits(e.V_MPP, p.V_MPP);
    ExpectFourDigits(e.J_MPP, p.J_MPP);
    ExpectFourDigits(e.FF, p.FF);
    ExpectFourDigits(e.eta, p.eta);
    EXPECT_EQ(1, p.Vocvalid);
    EXPECT_EQ(1, p.Jscvalid);
    EXPECT_EQ(1, p.FFvalid);
    EXPECT_EQ(1, p.etavalid);
}

}  // namespace ivexpect
