// The derivative of a tabulated curve: exact on parabolas (the three-point slopes of a non-uniform
// grid), the two-point rules where abscissae coincide, and the short tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/curve_math.h"

namespace {

TEST(MathDifferentiate, IsExactOnAParabolaOverANonUniformGrid) {
    // y = x^2: y' = 2x at every point, the ends included.
    std::vector<double> x = {0.0, 1.0, 3.0}, y = {0.0, 1.0, 9.0}, d(3);
    MathDifferentiate(d.data(), x.data(), y.data(), 3);
    EXPECT_NEAR(0.0, d[0], 1e-12);
    EXPECT_NEAR(2.0, d[1], 1e-12);
    EXPECT_NEAR(6.0, d[2], 1e-12);
    // y = 3 - 2x + 0.5x^2 on an uneven, longer grid: y' = -2 + x.
    x = {-1.0, -0.2, 0.5, 2.0, 2.1, 4.0};
    y.resize(x.size());
    d.assign(x.size(), 0.0);
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = 3.0 - 2.0 * x[i] + 0.5 * x[i] * x[i];
    MathDifferentiate(d.data(), x.data(), y.data(), static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(-2.0 + x[i], d[i], 1e-12) << i;
}

TEST(MathDifferentiate, CoincidingAbscissaeUseTheTwoPointSlope) {
    const std::vector<double> x = {0.0, 0.0, 1.0}, y = {1.0, 2.0, 3.0};
    std::vector<double> d(3, -7.0);
    MathDifferentiate(d.data(), x.data(), y.data(), 3);
    EXPECT_EQ(1.0, d[0]);  // (y2 - y1) / (x2 - x1)
    EXPECT_EQ(1.0, d[1]);
    EXPECT_EQ(1.0, d[2]);
    const std::vector<double> same = {2.0, 2.0, 2.0};
    MathDifferentiate(d.data(), same.data(), std::vector<double>{5.0, 5.0, 5.0}.data(), 3);
    EXPECT_EQ(0.0, d[1]);
    MathDifferentiate(d.data(), same.data(), y.data(), 3);
    EXPECT_TRUE(std::isnan(d[1]));
}

TEST(MathDifferentiate, ShortTables) {
    double d[2] = {-7.0, -7.0};
    const double x1[1] = {3.0}, y1[1] = {4.0};
    MathDifferentiate(d, x1, y1, 1);
    EXPECT_EQ(0.0, d[0]);
    const double x2[2] = {1.0, 3.0}, y2[2] = {1.0, 5.0};
    MathDifferentiate(d, x2, y2, 2);
    EXPECT_EQ(2.0, d[0]);
    EXPECT_EQ(2.0, d[1]);
    const double xe[2] = {1.0, 1.0}, ye[2] = {1.0, 1.0}, yd[2] = {1.0, 2.0};
    MathDifferentiate(d, xe, ye, 2);
    EXPECT_EQ(0.0, d[0]);
    MathDifferentiate(d, xe, yd, 2);
    EXPECT_TRUE(std::isnan(d[0]) && std::isnan(d[1]));
    d[0] = -7.0;
    MathDifferentiate(d, xe, yd, 0);
    EXPECT_EQ(-7.0, d[0]);
}

}  // namespace
