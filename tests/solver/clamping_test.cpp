// Clamping of Newton updates: the ramp, the five modes, and the carrier form that turns an update
// of u or v into a change of the quasi-Fermi level.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "solver/clamping.h"

namespace {

ConvergenceParameters Settings(int mode) {
    SetDefaultValues();
    ConvergenceParameters s = DefaultParameters.convergence;
    s.clampingmode = mode;
    return s;
}

TEST(Clamping, RampFromStartToFinalClamp) {
    ConvergenceParameters s = Settings(1);
    EXPECT_DOUBLE_EQ(ClampOfIteration(s, 0, KIND_PSI), 10.0);
    EXPECT_DOUBLE_EQ(ClampOfIteration(s, 1, KIND_PSI), 9.05);
    EXPECT_DOUBLE_EQ(ClampOfIteration(s, 9, KIND_PSI), 1.45);
    EXPECT_DOUBLE_EQ(ClampOfIteration(s, 10, KIND_PSI), 0.5);
    EXPECT_DOUBLE_EQ(ClampOfIteration(s, 500, KIND_PSI), 0.5);
    s.clamp_n = 0.3;
    s.clamp_p = 0.2;
    EXPECT_DOUBLE_EQ(ClampOfIteration(s, 20, KIND_ELECTRONS), 0.3);
    EXPECT_DOUBLE_EQ(ClampOfIteration(s, 20, -10), 0.3);
    EXPECT_DOUBLE_EQ(ClampOfIteration(s, 20, 10), 0.2);
    s.clamp_rampsteps = 0;
    EXPECT_DOUBLE_EQ(ClampOfIteration(s, 0, KIND_HOLES), 0.2);
}

struct ModeCase {
    const char* name;
    int mode;
    std::vector<double> in, out;
    double result;
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c) { return os << c.name; }

class Modes : public ::testing::TestWithParam<ModeCase> {};

// The final clamp L = 0.5 (iteration past the ramp).
TEST_P(Modes, LimitTheUpdate) {
    const ModeCase& c = GetParam();
    ConvergenceParameters s = Settings(c.mode);
    std::vector<double> v = c.in;
    EXPECT_DOUBLE_EQ(ApplyClamping(v.data(), static_cast<int>(v.size()), s, 10, KIND_PSI), c.result);
    ASSERT_EQ(v.size(), c.out.size());
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_DOUBLE_EQ(v[i], c.out[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Table, Modes,
                         ::testing::Values(ModeCase{"AllZeroMode1", 1, {0.0, 0.0}, {0.0, 0.0}, 0.0},
                                           ModeCase{"AllZeroMode4", 4, {0.0, 0.0}, {0.0, 0.0}, 0.0},
                                           ModeCase{"Mode0NeverClamps", 0, {3.0, -7.0}, {3.0, -7.0}, 7.0},
                                           ModeCase{"BelowClampMode2", 2, {0.4, -0.1}, {0.4, -0.1}, 0.4},
                                           ModeCase{"BelowClampMode4", 4, {-0.4, 0.1}, {-0.4, 0.1}, 0.4},
                                           ModeCase{"Mode2Cuts", 2, {3.0, -0.2, -0.7}, {0.5, -0.2, -0.5}, 0.5},
                                           ModeCase{"Mode1Scales", 1, {1.0, -0.2}, {0.5, -0.1}, 0.5},
                                           ModeCase{"Mode1PreLimited", 1, {5.0, 1.0}, {0.5, 0.2}, 0.5},
                                           ModeCase{"Mode3AsMode1", 3, {1.0, -0.2}, {0.5, -0.1}, 0.5},
                                           ModeCase{"Mode4Smooth", 4, {1.0, 0.1}, {0.5, 0.1 / 1.1}, 0.5},
                                           ModeCase{"UnknownModeOnlyPreLimits", 7, {5.0, 1.0}, {2.5, 1.0}, 0.5}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST(Clamping, MaximumAbsoluteValue) {
    const double v[] = {0.5, -3.0, 2.0};
    EXPECT_EQ(MaximumAbsoluteValue(v, 3), 3.0);
    EXPECT_EQ(MaximumAbsoluteValue(v, 1), 0.5);
    EXPECT_EQ(MaximumAbsoluteValue(v, 0), 0.0);
    EXPECT_EQ(MaximumAbsoluteValue(v, -2), 0.0);
}

// The largest magnitude is found wherever it stands, at any count (lanes of four and the entries
// left over), of either sign; entries that are not numbers are passed over, and negative zeros give
// a positive zero.
TEST(Clamping, MaximumAbsoluteValueAtEveryPlaceOfEveryCount) {
    const double nan = std::nan("");
    for (int count = 1; count <= 11; ++count) {
        for (int at = 0; at < count; ++at) {
            std::vector<double> v(count);
            for (int i = 0; i < count; ++i) v[i] = (i % 2 == 0 ? 1.0 : -1.0) * (0.25 + 0.01 * i);
            for (int i = 1; i < count; i += 3)
                if (i != at) v[i] = nan;
            v[at] = at % 2 == 0 ? 7.5 : -7.5;
            EXPECT_EQ(MaximumAbsoluteValue(v.data(), count), 7.5) << count << " " << at;
        }
        const std::vector<double> nans(count, nan), zeros(count, -0.0);
        EXPECT_EQ(MaximumAbsoluteValue(nans.data(), count), 0.0) << count;
        const double z = MaximumAbsoluteValue(zeros.data(), count);
        EXPECT_EQ(z, 0.0) << count;
        EXPECT_FALSE(std::signbit(z)) << count;
    }
}

// The node of the largest change is the first node where the change's magnitude is largest, at
// any count, with the change's sign; changes that are not numbers are passed over; no change at all
// gives node 0 and a change of 0.
TEST(Clamping, LargestChangeIsTheFirstNodeOfTheLargestMagnitude) {
    const double nan = std::nan("");
    for (int count = 1; count <= 11; ++count) {
        const std::vector<double> before(count, 2.0);
        for (int at = 0; at < count; ++at) {
            std::vector<double> level(count);
            for (int i = 0; i < count; ++i) level[i] = 2.0 + (i % 2 == 0 ? 0.25 : -0.25);
            for (int i = 1; i < count; i += 3)
                if (i != at) level[i] = nan;
            level[at] = at % 2 == 0 ? 1.5 : 2.5;  // a change of -0.5 or +0.5
            for (int later = at + 1; later < count; ++later)
                if (std::isnan(level[later]) == false) level[later] = 2.5;  // as large, further on
            int node = -1;
            double largest = 0.0;
            LargestChange(level.data(), before.data(), count, node, largest);
            EXPECT_EQ(node, at) << count << " " << at;
            EXPECT_EQ(largest, at % 2 == 0 ? -0.5 : 0.5) << count << " " << at;
        }
        int node = -1;
        double largest = 1.0;
        LargestChange(before.data(), before.data(), count, node, largest);
        EXPECT_EQ(node, 0) << count;
        EXPECT_EQ(largest, 0.0) << count;
    }
}

// A small state of 5 nodes with quasi-Fermi levels and carrier variables in step.
struct CarrierState {
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();
    CarrierState() {
        calc->convParas = Settings(1);
        cv->calcParas = calc.get();
        cv->mesh.N = 5;
        cv->an = 0.7;
        cv->ap = 1.3;
        for (int i = 0; i < 5; ++i) {
            cv->EFn[i] = 0.1 * i;
            cv->EFp[i] = -0.2 * i;
            cv->u[i] = std::exp(cv->EFn[i]) - cv->an;
            cv->v[i] = std::exp(-cv->EFp[i]) - cv->ap;
        }
    }
};

TEST(ClampingUorV, SmallUpdateIsAppliedExactlyAndConverges) {
    CarrierState s;
    CalculationVariables& cv = *s.cv;
    const std::vector<double> before(cv.u.begin(), cv.u.begin() + 5);
    const double du[] = {1e-5, -2e-5, 0.0, 3e-5, 1e-6};
    int steps = 0;
    EXPECT_EQ(clamping_u_or_v(cv, du, 0.5, KIND_ELECTRONS, 20, &steps), 0);
    EXPECT_EQ(steps, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(cv.u[i], before[i] + du[i], 1e-14) << i;
        EXPECT_NEAR(cv.u[i] + cv.an, std::exp(cv.EFn[i]), 1e-14) << i;
    }
    EXPECT_LT(cv.max_dEFn, 1e-3);
}

TEST(ClampingUorV, UpdateThatEmptiesTheCarrierMovesTheLevelByTenClamps) {
    for (int kind : {KIND_ELECTRONS, KIND_HOLES}) {
        SCOPED_TRACE(kind);
        CarrierState s;
        CalculationVariables& cv = *s.cv;
        s.calc->convParas.clampingmode = 0;  // show the change before clamping
        const double EF = kind == KIND_ELECTRONS ? cv.EFn[2] : cv.EFp[2];
        const double X = kind == KIND_ELECTRONS ? cv.u[2] + cv.an : cv.v[2] + cv.ap;
        double update[5] = {0.0, 0.0, -2.0 * X, 0.0, 0.0};
        int steps = 0;
        EXPECT_EQ(clamping_u_or_v(cv, update, 0.5, kind, 20, &steps), 1);
        // Past the ramp L = 0.5: the level moves by 10 L = 5 against the carrier.
        if (kind == KIND_ELECTRONS) {
            EXPECT_NEAR(cv.EFn[2], EF - 5.0, 1e-12);
            EXPECT_NEAR(cv.u[2] + cv.an, std::exp(cv.EFn[2]), 1e-14);
            EXPECT_DOUBLE_EQ(cv.max_dEFn, 5.0);
        } else {
            EXPECT_NEAR(cv.EFp[2], EF + 5.0, 1e-12);
            EXPECT_NEAR(cv.v[2] + cv.ap, std::exp(-cv.EFp[2]), 1e-14);
            EXPECT_DOUBLE_EQ(cv.max_dEFp, 5.0);
        }
    }
}

// The level change of a carrier update and the carrier variable after it are the maths library's
// log and exp of the same arguments, to the bit, for both carriers.
TEST(ClampingUorV, LevelChangeIsTheLibrarysLogAndExpToTheBit) {
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (int kind : {KIND_ELECTRONS, KIND_HOLES}) {
        SCOPED_TRACE(kind);
        CarrierState s;
        CalculationVariables& cv = *s.cv;
        s.calc->convParas.clampingmode = 0;  // the changes as they are
        const bool electrons = kind == KIND_ELECTRONS;
        const double sign = electrons ? 1.0 : -1.0;
        auto& EF = electrons ? cv.EFn : cv.EFp;
        const double offset = electrons ? cv.an : cv.ap;
        const double update[5] = {1e-9, -0.3, 0.0, 2.5, -1e-17};
        const std::vector<double> level(EF.begin(), EF.begin() + 5);
        double change[5] = {};
        CarrierLevelChange(cv, update, kind, 20, change);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(bits(change[i]), bits(sign * std::log(1.0 + update[i] * std::exp(-sign * level[i])))) << i;
        ApplyLevelChange(cv, change, kind);
        const auto& X = electrons ? cv.u : cv.v;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(bits(EF[i]), bits(level[i] + change[i])) << i;
            EXPECT_EQ(bits(X[i]), bits(std::exp(sign * EF[i]) - offset)) << i;
        }
    }
}

}  // namespace
