#include "model/interpolation.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Table {
    std::vector<double> x, y;
    int n() const { return static_cast<int>(x.size()); }
};

struct Case {
    const char* name;
    Table table;
    double xv;
    int linearCode;
    double linearValue;
    int logCode;
    double logValue;
};

// Hand-computed values: linear (y0 (x1 - xv) + y1 (xv - x0)) / (x1 - x0); logarithmic the same in
// ln y.
const double e1 = std::exp(1.0), e2 = std::exp(2.0), e3 = std::exp(3.0);

class InterpolationTable : public ::testing::TestWithParam<Case> {};

TEST_P(InterpolationTable, ValueAndCode) {
    const Case& c = GetParam();
    double out = -99.0;
    EXPECT_EQ(LinearInterpolation(c.table.x.data(), c.table.y.data(), c.table.n(), c.xv, out), c.linearCode);
    EXPECT_NEAR(out, c.linearValue, 1e-12 * (1.0 + std::fabs(c.linearValue)));
    std::string text;
    out = -99.0;
    EXPECT_EQ(LogarithmicInterpolation(c.table.x.data(), c.table.y.data(), c.table.n(), c.xv, out, text), c.logCode);
    EXPECT_NEAR(out, c.logValue, 1e-12 * (1.0 + std::fabs(c.logValue)));
}

INSTANTIATE_TEST_SUITE_P(Cases, InterpolationTable,
                         ::testing::Values(
                             // Inside: a rising exponential is exact on the log scale.
                             Case{"inside", {{0, 1, 2}, {e1, e2, e3}}, 0.5, 1, (e1 + e2) / 2, 1, std::exp(1.5)},
                             Case{"first_point", {{0, 1, 2}, {e1, e2, e3}}, 0.0, 1, e1, 1, e1},
                             Case{"interior_point", {{0, 1, 2}, {e1, e2, e3}}, 1.0, 1, e2, 1, e2},
                             Case{"last_point", {{0, 1, 2}, {e1, e2, e3}}, 2.0, 1, e3, 1, e3},
                             // A single point: itself at its abscissa, held everywhere else.
                             Case{"single_at", {{5}, {3}}, 5.0, 1, 3.0, 1, 3.0},
                             Case{"single_below", {{5}, {3}}, 1.0, -2, 3.0, -2, 3.0},
                             Case{"single_above", {{5}, {3}}, 9.0, -2, 3.0, -2, 3.0},
                             Case{"single_nonpositive_at", {{5}, {0}}, 5.0, 1, 0.0, 1, 0.0},
                             // No points.
                             Case{"empty", {{}, {}}, 1.0, -1, 0.0, -1, 0.0},
                             // A repeated abscissa: no value anywhere.
                             Case{"repeated_inside", {{0, 1, 1, 2}, {1, 2, 3, 4}}, 0.5, -3, 0.0, -3, 0.0},
                             Case{"repeated_outside", {{0, 1, 1, 2}, {1, 2, 3, 4}}, 7.0, -3, 0.0, -3, 0.0},
                             Case{"falling_abscissa", {{0, 2, 1}, {1, 2, 3}}, 0.5, -3, 0.0, -3, 0.0},
                             // Below a falling start: linear extrapolates, logarithmic holds the end value.
                             Case{"below_falling", {{1, 2, 3}, {e3, e2, e1}}, 0.0, -2, 2 * e3 - e2, -2, e3},
                             // Below a rising start: both extrapolate.
                             Case{"below_rising", {{1, 2, 3}, {e1, e2, e3}}, 0.0, -2, 2 * e1 - e2, -2, std::exp(0.0)},
                             // Above a rising end: logarithmic holds the end value.
                             Case{"above_rising", {{1, 2, 3}, {e1, e2, e3}}, 4.0, -2, 2 * e3 - e2, -2, e3},
                             // Above a falling end: both extrapolate; linear goes below zero far out.
                             Case{"above_falling", {{1, 2, 3}, {e3, e2, e1}}, 4.0, -2, 2 * e1 - e2, -2, std::exp(0.0)},
                             Case{"above_falling_far", {{0, 1}, {2, 1}}, 10.0, -2, -8.0, -2, 2.0 * std::pow(0.5, 10.0)},
                             // Zero ordinate: each segment that touches it gives 0 on the log scale, code 1.
                             Case{"zero_left_segment", {{0, 1, 2}, {4, 0, 2}}, 0.5, 1, 2.0, 1, 0.0},
                             Case{"zero_right_segment", {{0, 1, 2}, {4, 0, 2}}, 1.5, 1, 1.0, 1, 0.0},
                             Case{"zero_at_point", {{0, 1, 2}, {4, 0, 2}}, 1.0, 1, 0.0, 1, 0.0},
                             Case{"zero_first_at_x0", {{0, 1}, {0, 2}}, 0.0, 1, 0.0, 1, 0.0},
                             Case{"zero_end_outside", {{0, 1, 2}, {4, 1, 0}}, 3.0, -2, -1.0, -2, 0.0},
                             // Negative ordinate inside the table: evaluated inside, code 1.
                             Case{"negative_inside", {{0, 1, 2}, {-1, 4, 16}}, 1.5, 1, 10.0, 1, 8.0},
                             Case{"negative_touching", {{0, 1, 2}, {-1, 4, 16}}, 0.5, 1, 1.5, 1, 0.0},
                             // Negative ordinate with the abscissa above the table: the end rule's value, code -4.
                             Case{"negative_above", {{0, 1, 2}, {-1, 16, 4}}, 3.0, -2, -8.0, -4, 1.0}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Interpolation, NotANumberCountsAsOutside) {
    const double x[] = {0, 1}, y[] = {1, 2};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double out = 0.0;
    EXPECT_EQ(LinearInterpolation(x, y, 2, nan, out), -2);
    std::string text;
    EXPECT_EQ(LogarithmicInterpolation(x, y, 2, nan, out, text), -2);
}

TEST(Interpolation, LogarithmicStatusTexts) {
    const double x[] = {0, 1}, y[] = {1, 2}, xr[] = {1, 0};
    double out = 0.0;
    std::string text;
    LogarithmicInterpolation(x, y, 2, 0.5, out, text);
    EXPECT_EQ(text, "LogarithmicInterpolation executed successfully");
    LogarithmicInterpolation(x, y, 0, 0.5, out, text);
    EXPECT_EQ(text, "Error in LogarithmicInterpolation(): number of points is smaller than 1");
    LogarithmicInterpolation(x, y, 2, 5.0, out, text);
    EXPECT_EQ(text, "Warning from LogarithmicInterpolation(): x value is outside interval, extrapolation was used");
    LogarithmicInterpolation(xr, y, 2, 0.5, out, text);
    EXPECT_EQ(text, "Error in LogarithmicInterpolation(): x array does not rise monotonically");
    const double yn[] = {-1, 2, 4}, x3[] = {0, 1, 2};
    LogarithmicInterpolation(x3, yn, 3, 5.0, out, text);
    EXPECT_EQ(text, "Error in LogarithmicInterpolation(): y array contains one or more zero or negative values");
    EXPECT_LE(text.size(), 92u);
}

TEST(Interpolation, RepeatedAbscissaWithNegativeOrdinateGivesNoValue) {
    // Abscissae that do not rise take precedence over a negative ordinate: no division by a zero
    // interval.
    const double x[] = {0, 0, 1}, y[] = {-1, 2, 3};
    double out = 5.0;
    std::string text;
    EXPECT_EQ(LogarithmicInterpolation(x, y, 3, -1.0, out, text), -3);
    EXPECT_EQ(out, 0.0);
}

}  // namespace
