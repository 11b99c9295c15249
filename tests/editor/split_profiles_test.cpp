// Division of graded profiles between the two parts of a split layer, checked against the closed
// forms of the grading laws: each part, evaluated over its own thickness, must give the whole
// profile's values (exactly for the laws that divide exactly, at the ends and in slope for the
// others).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/split_profiles.h"
#include "grading/laws.h"
#include "model/profile.h"

namespace {

Profile PositionProfile(int law, double yL, double yR, double d) {
    Profile p;
    p.law = law;
    p.dependence = DEPENDENCE_POSITION;
    p.pureA = p.left = yL;
    p.pureB = p.right = yR;
    p.thickness = d;
    SetProfileScaleParameters(p);
    return p;
}

struct Split {
    Profile whole, left, right;
};

// Splits `p` (thickness d) at dleft as the layer operation does: the parts start as copies.
Split SplitAt(const Profile& p, double dleft) {
    Split s{p, p, p};
    s.left.thickness = dleft;
    s.right.thickness = p.thickness - dleft;
    SetSplitProfiles(&s.whole, &s.left, &s.right);
    return s;
}

double ValueAt(Profile p, double x, double length) {
    const double xs[3] = {0.0, x, length};
    double ys[3] = {0.0, 0.0, 0.0};
    interpolation(p, xs, ys, 0, 3);
    return ys[1];
}

// Largest difference between the whole profile and its parts at n points over the whole layer.
double LargestMismatch(const Split& s, int n) {
    const double d = s.whole.thickness;
    const double dl = s.left.thickness;
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = d * i / (n - 1);
        const double whole = ValueAt(s.whole, x, d);
        const double part = x <= dl ? ValueAt(s.left, x, dl) : ValueAt(s.right, x - dl, d - dl);
        worst = std::max(worst, std::fabs(whole - part));
    }
    return worst;
}

// y = yL (1-t) + yR t - b t (1-t).
double Parabola(double yL, double yR, double b, double t) { return yL * (1 - t) + yR * t - b * t * (1 - t); }

TEST(SplitProfiles, ParabolicDividesExactly) {
    const struct {
        double at, ym, bLeft, bRight;
    } cases[] = {
        {0.5, 1.25, 0.05, 0.05},
        {0.4, 1.192, 0.032, 0.072},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        Profile p = PositionProfile(LAW_PARABOLIC, 1.0, 1.6, 1.0);
        p.par3 = 0.2;
        p.par4 = 0.0;  // lower bound, below every value
        const Split s = SplitAt(p, c.at);
        EXPECT_NEAR(s.left.right, Parabola(1.0, 1.6, 0.2, c.at), 1e-14);
        EXPECT_NEAR(s.left.right, c.ym, 1e-12);
        EXPECT_DOUBLE_EQ(s.right.left, s.left.right);
        EXPECT_NEAR(s.left.par3, c.bLeft, 1e-14);
        EXPECT_NEAR(s.right.par3, c.bRight, 1e-14);
        EXPECT_EQ(s.left.law, LAW_PARABOLIC);
        EXPECT_EQ(s.right.law, LAW_PARABOLIC);
        EXPECT_LT(LargestMismatch(s, 101), 1e-12);
    }
}

TEST(SplitProfiles, Parabolic2WithTheVertexInTheRightPart) {
    Profile p = PositionProfile(LAW_PARABOLIC2, 2.0, 1.5, 1.0);
    p.par3 = 0.7;  // vertex position
    p.par4 = 1.0;  // vertex value
    const Split s = SplitAt(p, 0.5);
    // Left of the vertex: y = yp + (yL - yp)(x - xp)^2 / xp^2.
    const double ym = 1.0 + 1.0 * 0.2 * 0.2 / 0.49;
    EXPECT_NEAR(s.left.right, ym, 1e-12);
    EXPECT_NEAR(ym, 1.081633, 1e-6);
    EXPECT_EQ(s.left.law, LAW_PARABOLIC);
    EXPECT_NEAR(s.left.par3, (2.0 - 1.0) * 0.25 / 0.49, 1e-14);
    EXPECT_NEAR(s.left.par3, 0.510204, 1e-6);
    EXPECT_EQ(s.left.scalepar3, 1);  // the bowing is a value of the property
    EXPECT_EQ(s.right.law, LAW_PARABOLIC2);
    EXPECT_NEAR(s.right.par3, 0.2, 1e-14);
    EXPECT_DOUBLE_EQ(s.right.par4, 1.0);
    EXPECT_LT(LargestMismatch(s, 101), 1e-12);
}

TEST(SplitProfiles, Parabolic2WithTheVertexInTheLeftPart) {
    Profile p = PositionProfile(LAW_PARABOLIC2, 2.0, 1.5, 1.0);
    p.par3 = 0.3;
    p.par4 = 1.0;
    const Split s = SplitAt(p, 0.5);
    EXPECT_EQ(s.left.law, LAW_PARABOLIC2);
    EXPECT_DOUBLE_EQ(s.left.par3, 0.3);
    EXPECT_EQ(s.right.law, LAW_PARABOLIC);
    EXPECT_NEAR(s.right.par3, (1.5 - 1.0) * 0.25 / 0.49, 1e-14);
    EXPECT_LT(LargestMismatch(s, 101), 1e-12);
}

// Slope of the exponential law at x (closed form).
double ExponentialSlope(double yb, double yL, double yR, double d, double L1, double L2, double x) {
    return -(yL - yb) / L1 * std::cosh((d - x) / L1) / std::sinh(d / L1) +
           (yR - yb) / L2 * std::cosh(x / L2) / std::sinh(d / L2);
}

TEST(SplitProfiles, ExponentialPartsKeepTheEndSlopes) {
    Profile p = PositionProfile(LAW_EXPONENTIAL, 3.0, 2.0, 1.0);
    p.par3 = 1.0;  // base value
    p.par4 = 0.2;
    p.par5 = 0.3;
    const Split s = SplitAt(p, 0.4);
    const double ym =
        1.0 + 2.0 * std::sinh(0.6 / 0.2) / std::sinh(1.0 / 0.2) + std::sinh(0.4 / 0.3) / std::sinh(1.0 / 0.3);
    EXPECT_NEAR(s.left.right, ym, 1e-12);
    EXPECT_NEAR(ym, 1.396104, 1e-6);
    EXPECT_NEAR(s.left.par4, 0.200125, 1e-5);
    EXPECT_NEAR(s.left.par5, 0.221818, 1e-5);
    EXPECT_NEAR(s.right.par4, 0.222582, 1e-5);
    EXPECT_NEAR(s.right.par5, 0.300950, 1e-5);
    EXPECT_DOUBLE_EQ(s.left.par3, 1.0);
    EXPECT_DOUBLE_EQ(s.right.par3, 1.0);

    auto slope = [](const Profile& part, double yl, double yr, double l, double x) {
        return ExponentialSlope(part.par3, yl, yr, l, part.par4, part.par5, x);
    };
    const double ends[4][2] = {
        {slope(s.left, 3.0, ym, 0.4, 0.0), ExponentialSlope(1.0, 3.0, 2.0, 1.0, 0.2, 0.3, 0.0)},
        {slope(s.left, 3.0, ym, 0.4, 0.4), ExponentialSlope(1.0, 3.0, 2.0, 1.0, 0.2, 0.3, 0.4)},
        {slope(s.right, ym, 2.0, 0.6, 0.0), ExponentialSlope(1.0, 3.0, 2.0, 1.0, 0.2, 0.3, 0.4)},
        {slope(s.right, ym, 2.0, 0.6, 0.6), ExponentialSlope(1.0, 3.0, 2.0, 1.0, 0.2, 0.3, 1.0)},
    };
    for (const auto& e : ends) EXPECT_NEAR(e[0], e[1], 1e-6 * std::fabs(e[1]));
}

TEST(SplitProfiles, ExponentialPartWithoutALeftDecayKeepsTheWholeLengths) {
    // yL equals the base value: the left decay length has no effect, the Jacobian is singular.
    Profile p = PositionProfile(LAW_EXPONENTIAL, 1.0, 2.0, 1.0);
    p.par3 = 1.0;
    p.par4 = 0.2;
    p.par5 = 0.3;
    const Split s = SplitAt(p, 0.4);
    EXPECT_DOUBLE_EQ(s.left.par4, 0.2);
    EXPECT_DOUBLE_EQ(s.left.par5, 0.3);
    EXPECT_TRUE(std::isfinite(s.right.par4) && s.right.par4 > 0.0);
}

TEST(SplitProfiles, BetaPartsMeetWithTheWholeSlope) {
    const double p = 2.0, q = 3.0, yL = 1.0, yR = 2.0, d = 1.0, dl = 0.3;
    Profile whole = PositionProfile(LAW_BETA, yL, yR, d);
    whole.par3 = p;
    whole.par4 = q;
    const Split s = SplitAt(whole, dl);
    const double ym = yL + (yR - yL) * IncompleteBeta(p, q, dl / d);
    EXPECT_NEAR(s.left.right, ym, 1e-12);
    // Slope of the whole at the split: (yR - yL)/d t^(p-1) (1-t)^(q-1) / B(p, q).
    const double t = dl / d;
    const double wholeSlope = (yR - yL) / d * std::pow(t, p - 1) * std::pow(1 - t, q - 1) / Beta_function(p, q);
    EXPECT_DOUBLE_EQ(s.left.par4, 1.0);
    EXPECT_DOUBLE_EQ(s.right.par3, 1.0);
    // Left part yL + (ym - yL)(x/dl)^p1, right part ym + (yR - ym)(1 - (1 - x/dr)^q2).
    EXPECT_NEAR((ym - yL) * s.left.par3 / dl, wholeSlope, 1e-12 * wholeSlope);
    EXPECT_NEAR((yR - ym) * s.right.par4 / (d - dl), wholeSlope, 1e-12 * wholeSlope);
}

TEST(SplitProfiles, BetaPartWithEqualEndsKeepsTheWholeParameters) {
    // A very late rise: at the split position the value still equals yL in double precision
    // (I_0.1(50, 0.01) is far below the rounding of 1).
    Profile whole = PositionProfile(LAW_BETA, 1.0, 2.0, 1.0);
    whole.par3 = 50.0;
    whole.par4 = 0.01;
    const Split s = SplitAt(whole, 0.1);
    ASSERT_EQ(s.left.right, 1.0);
    EXPECT_DOUBLE_EQ(s.left.par3, 50.0);
    EXPECT_DOUBLE_EQ(s.left.par4, 0.01);
}

TEST(SplitProfiles, DiffusionFromTheRightMakesTheLeftPartLogarithmic) {
    Profile p = PositionProfile(LAW_DIFFUSION_GAUSS, 1e15, 1e18, 1.0);
    p.par3 = 1e18;
    p.par4 = 0.5;  // from the right side
    p.par5 = 0.0;
    ASSERT_EQ(p.scalepar3, 1);
    const Split s = SplitAt(p, 0.6);
    EXPECT_EQ(s.left.law, LAW_LOGARITHMIC);
    EXPECT_EQ(s.left.scalepar3, 0);
    EXPECT_DOUBLE_EQ(s.left.left, s.whole.left);
    EXPECT_DOUBLE_EQ(s.left.right, s.right.left);
    // The right part keeps its law and parameters; only its left end is the split value.
    EXPECT_EQ(s.right.law, LAW_DIFFUSION_GAUSS);
    EXPECT_EQ(s.right.par3, p.par3);
    EXPECT_EQ(s.right.par4, p.par4);
    EXPECT_EQ(s.right.par5, p.par5);
    EXPECT_EQ(s.right.scalepar3, 1);
    // Logarithmic between its ends: y = yL^(1-t) ym^t.
    const double ym = s.left.right;
    ASSERT_GT(s.whole.left, 0.0);
    EXPECT_NEAR(ValueAt(s.left, 0.3, 0.6), std::sqrt(s.whole.left * ym), 1e-9 * ym);
    // The right part measures its depth from the same side: it is the whole profile there.
    for (double x : {0.6, 0.7, 0.85, 1.0})
        EXPECT_NEAR(ValueAt(s.right, x - 0.6, 0.4), ValueAt(s.whole, x, 1.0), 1e-9 * ym) << x;
}

TEST(SplitProfiles, DiffusionFromTheLeftMakesTheRightPartLogarithmic) {
    Profile p = PositionProfile(LAW_DIFFUSION_ERFC, 1e18, 1e15, 1.0);
    p.par3 = 1e18;
    p.par4 = -0.1;
    const Split s = SplitAt(p, 0.6);
    EXPECT_EQ(s.left.law, LAW_DIFFUSION_ERFC);
    EXPECT_EQ(s.right.law, LAW_LOGARITHMIC);
    EXPECT_EQ(s.right.scalepar3, 0);
}

TEST(SplitProfiles, LinearCompositionGivesTwoLinearParts) {
    Profile p = PositionProfile(LAW_LINEAR, 0.0, 1.0, 1.0);
    p.quantity = QUANTITY_COMPOSITION;
    const Split s = SplitAt(p, 0.4);
    EXPECT_EQ(s.left.law, LAW_LINEAR);
    EXPECT_EQ(s.right.law, LAW_LINEAR);
    EXPECT_DOUBLE_EQ(s.left.left, 0.0);
    EXPECT_NEAR(s.left.right, 0.4, 1e-15);
    EXPECT_NEAR(s.right.left, 0.4, 1e-15);
    EXPECT_DOUBLE_EQ(s.right.right, 1.0);
    EXPECT_LT(LargestMismatch(s, 101), 1e-14);
}

TEST(SplitPoints, SortedWithoutRepeatsTheFirstPointWinning) {
    const struct {
        const char* name;
        std::vector<double> x, y, xOut, yOut;
    } cases[] = {
        {"EndPointsWin", {0, 1, 0, 0.5, 1}, {10, 11, 0, 5, 1}, {0, 0.5, 1}, {10, 5, 11}},
        {"Unsorted", {0.7, 0.1, 0.4}, {7, 1, 4}, {0.1, 0.4, 0.7}, {1, 4, 7}},
        {"ThreeAtOnePosition", {1, 1, 1, 0}, {1, 2, 3, 0}, {0, 1}, {0, 1}},
        {"RepeatAfterASwap", {5, 3, 1, 3}, {50, 30, 10, 31}, {1, 3, 5}, {10, 30, 50}},
        {"OnePoint", {2}, {3}, {2}, {3}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        int n = static_cast<int>(c.x.size());
        XYRemoveXDuplicatesAndSortX(c.x.data(), c.y.data(), &n);
        ASSERT_EQ(n, static_cast<int>(c.xOut.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(c.x[i], c.xOut[i]) << i;
            EXPECT_EQ(c.y[i], c.yOut[i]) << i;
        }
    }
}

}  // namespace
