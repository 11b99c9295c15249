// Differences of the carrier variables between two nodes: the level-led form far from the reference
// density, where the product of the two densities leaves the range of a double, and the stored form
// with its scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/calculation_variables.h"
#include "solver/carrier_difference.h"
#include "solver/clamping.h"

namespace {

// Two nodes whose quasi-Fermi levels (kT) give the densities U = exp(EFn) and V = exp(-EFp), with
// u = U - an and v = V - ap.
std::unique_ptr<CalculationVariables> TwoNodes(double EF0, double EF1, double offset) {
    auto cv = std::make_unique<CalculationVariables>();
    cv->mesh.N = 2;
    cv->an = cv->ap = offset;
    cv->EFn[0] = EF0;
    cv->EFn[1] = EF1;
    cv->EFp[0] = -EF0;
    cv->EFp[1] = -EF1;
    for (int i = 0; i < 2; ++i) {
        cv->u[i] = std::exp(cv->EFn[i]) - offset;
        cv->v[i] = std::exp(-cv->EFp[i]) - offset;
    }
    return cv;
}

struct DifferenceCase {
    const char* name;
    double EF0, EF1;
};

class LevelLedDifference : public ::testing::TestWithParam<DifferenceCase> {};

// U0 - U1 = exp(EF0) - exp(EF1) from the closed form exp(m) 2 sinh(d / 2), m the mean level.
TEST_P(LevelLedDifference, FollowsTheExponentialsOfTheLevels) {
    const DifferenceCase& c = GetParam();
    const auto cv = TwoNodes(c.EF0, c.EF1, 1e-3);
    const double exact = std::exp(0.5 * (c.EF0 + c.EF1)) * 2.0 * std::sinh(0.5 * (c.EF0 - c.EF1));
    const double du = u_difference(cv.get(), 0, 1);
    const double dv = v_difference(cv.get(), 0, 1);
    ASSERT_TRUE(std::isfinite(du));
    ASSERT_TRUE(std::isfinite(dv));
    EXPECT_NEAR(du, exact, 1e-12 * std::fabs(exact));
    EXPECT_NEAR(dv, exact, 1e-12 * std::fabs(exact));
    EXPECT_EQ(u_difference(cv.get(), 1, 0), -du);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelLedDifference,
                         ::testing::Values(DifferenceCase{"Near", 3.0, 2.5},
                                           // each density below 1.8e308, their product beyond it
                                           DifferenceCase{"ProductBeyondRange", 400.0, 395.0},
                                           DifferenceCase{"BothBeyondHalfRange", 700.0, 699.0}),
                         [](const ::testing::TestParamInfo<DifferenceCase>& i) { return std::string(i.param.name); });

// The stored form takes the difference of the stored values where both lie above the reference
// density (a node shifted by far less than its level can hold keeps the shift), the level-led form
// elsewhere, and only within the scope of a solve.
TEST(StoredCarrierForm, DifferencesOfTheStoredValuesWithinASolve) {
    const auto cv = TwoNodes(-344.0, -352.0, 1e-163);
    // A relative shift of u at node 0 that its level (344 kT, resolved to 6e-14) cannot hold.
    cv->u[0] *= 1.0 + 1e-14;
    const double levelLed = u_difference(cv.get(), 0, 1);
    EXPECT_FALSE(StoredCarrierFormAllowed());
    {
        const CarrierFormScope solve;
        EXPECT_TRUE(StoredCarrierFormAllowed());
        EXPECT_FALSE(StoredCarrierForm(true));
        EXPECT_EQ(u_difference(cv.get(), 0, 1), levelLed);
        SetStoredCarrierForm(true, true);
        EXPECT_TRUE(StoredCarrierForm(true));
        EXPECT_FALSE(StoredCarrierForm(false));
        const double stored = u_difference(cv.get(), 0, 1);
        EXPECT_EQ(stored, cv->u[0] - cv->u[1]);
        // The level-led form sees half the shift (through the mean density only).
        EXPECT_NEAR(stored - levelLed, 0.5e-14 * cv->u[0], 0.1e-14 * cv->u[0]);
        // A node below the reference density (u < 0): from the levels.
        const auto low = TwoNodes(-380.0, -372.0, 1e-163);
        EXPECT_LT(low->u[0], 0.0);
        const double exact = std::exp(-376.0) * 2.0 * std::sinh(-4.0);
        EXPECT_NEAR(u_difference(low.get(), 0, 1), exact, 1e-12 * std::fabs(exact));
        // An update applied in the stored form scales the stored value itself: a change of the level
        // that the level cannot hold (344 + 1e-14 == 344) still moves u.
        const double before = cv->u[0];
        const double change[2] = {1e-14, 0.0};
        ApplyLevelChange(*cv, change, KIND_ELECTRONS);
        EXPECT_NEAR(cv->u[0] / before - 1.0, 1e-14, 1e-15);
    }
    EXPECT_FALSE(StoredCarrierFormAllowed());
    EXPECT_FALSE(StoredCarrierForm(true));
}

// The differences of every interval at once are those of the node pairs, bit for bit, in both forms
// of the variable and for every kind of interval: close levels (the plain difference), levels far
// apart (the sinh form, against the closed form of the densities), densities whose product leaves
// the range of a double, and nodes below the reference density. Node 0 of the result is untouched.
TEST(IntervalCarrierDifferences, EqualToThePairsInBothForms) {
    const std::vector<double> levels = {3.0, 2.5, 2.50000001, -1.0, 400.0, 395.0, -380.0, -372.0, -344.0, -352.0, 0.0};
    const int N = static_cast<int>(levels.size());
    const double offset = 1e-163;
    auto cv = std::make_unique<CalculationVariables>();
    cv->mesh.N = N;
    cv->an = cv->ap = offset;
    for (int i = 0; i < N; ++i) {
        cv->EFn[i] = levels[i];
        cv->EFp[i] = -levels[i];
        cv->u[i] = std::exp(levels[i]) - offset;
        cv->v[i] = std::exp(levels[i]) - offset;
    }
    cv->u[8] *= 1.0 + 1e-14;  // a shift only the stored form sees
    cv->v[8] *= 1.0 + 1e-14;
    const auto check = [&](const char* form) {
        for (const bool electrons : {true, false}) {
            std::vector<double> diff(N, 7.0);
            IntervalCarrierDifferences(cv.get(), electrons, N, diff.data());
            EXPECT_EQ(diff[0], 7.0) << form;
            for (int k = 1; k < N; ++k) {
                const double pair = electrons ? u_difference(cv.get(), k - 1, k) : v_difference(cv.get(), k - 1, k);
                EXPECT_EQ(std::memcmp(&diff[k], &pair, sizeof pair), 0)
                    << form << (electrons ? " electrons" : " holes") << ", interval " << k << ": " << diff[k]
                    << " against " << pair;
            }
        }
        // Both carriers at once, also with the holes' levels in the reverse order, so that the two
        // carriers of an interval take different forms: each value as the one-carrier call gives it.
        for (const bool reversed : {false, true}) {
            const auto reverseHoles = [&] {
                std::reverse(cv->EFp.begin(), cv->EFp.begin() + N);
                std::reverse(cv->v.begin(), cv->v.begin() + N);
            };
            if (reversed) reverseHoles();
            std::vector<double> n(N, 7.0), p(N, 7.0), nOne(N, 7.0), pOne(N, 7.0);
            IntervalCarrierDifferencesOfBoth(cv.get(), N, n.data(), p.data());
            IntervalCarrierDifferences(cv.get(), true, N, nOne.data());
            IntervalCarrierDifferences(cv.get(), false, N, pOne.data());
            for (int k = 0; k < N; ++k) {
                EXPECT_EQ(std::memcmp(&n[k], &nOne[k], sizeof(double)), 0) << form << " both, interval " << k;
                EXPECT_EQ(std::memcmp(&p[k], &pOne[k], sizeof(double)), 0) << form << " both, interval " << k;
            }
            if (reversed) reverseHoles();  // back to the order of the levels
        }
    };
    check("level-led");
    // Levels 5 kT apart: the closed form exp(mean) 2 sinh(d / 2) of the two densities.
    const double exact = std::exp(397.5) * 2.0 * std::sinh(2.5);
    std::vector<double> diff(N);
    IntervalCarrierDifferences(cv.get(), true, N, diff.data());
    EXPECT_NEAR(diff[5], exact, 1e-12 * exact);
    {
        const CarrierFormScope solve;
        SetStoredCarrierForm(true, true);
        SetStoredCarrierForm(false, true);
        check("stored");
        IntervalCarrierDifferences(cv.get(), true, N, diff.data());
        EXPECT_EQ(diff[9], cv->u[8] - cv->u[9]);
    }
}

}  // namespace
