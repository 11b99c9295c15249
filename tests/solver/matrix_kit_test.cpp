// The small vectors and matrices of the block solves and the clamp of a value into a range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "solver/matrix_kit.h"

namespace {

// The determinant is 1 * (0 - 24) - 2 * (0 - 20) + 3 * (0 - 5) = 1, so the inverse has whole
// entries too and the tests below can compare doubles exactly.
const matrix_3x3 kM = {{{1, 2, 3}, {0, 1, 4}, {5, 6, 0}}};

// Each of the first n entries scaled or summed as one double by another, at any count (lanes of
// four and the entries left over); nothing past n is touched.
TEST(MatrixKit, EntriesAreScaledAndAddedOneByOneUpToTheirCount) {
    // Counts 0 to 3 have no full lane of four; 8 to 11 have two full lanes with 0 to 3 entries
    // left over.
    for (int n = 0; n <= 11; ++n) {
        // The two extra entries show a write past the count.
        std::vector<double> x(n + 2), y(n + 2);
        for (int i = 0; i < n + 2; ++i) {
            // Magnitudes and signs differ from entry to entry, so a result landing in the wrong
            // place does not compare equal.
            x[i] = std::ldexp(1.0 + i / 3.0, i - 5) * (i % 2 == 0 ? 1.0 : -1.0);
            y[i] = 0.1 * (i + 1);
        }
        std::vector<double> scaled = x, summed = x;
        ScaleEntries(scaled.data(), 0.3, n);
        AddEntries(summed.data(), y.data(), n);
        for (int i = 0; i < n + 2; ++i) {
            EXPECT_EQ(scaled[i], i < n ? x[i] * 0.3 : x[i]) << n << " " << i;
            EXPECT_EQ(summed[i], i < n ? x[i] + y[i] : x[i]) << n << " " << i;
        }
    }
}

TEST(MatrixKit, MinorsAndInverseOfTheThreeByThreeExample) {
    EXPECT_EQ(determinant_3x3(kM), 1.0);
    const matrix_3x3 minors = {{{-24, 20, -5}, {18, -15, 4}, {5, -4, 1}}};
    // These minors already carry their cofactor signs but are not transposed: the 20 in row 0,
    // column 1 is -(0 * 0 - 4 * 5), and it moves to row 1, column 0 in the inverse.
    EXPECT_EQ(determinant_minor(kM), minors);
    const matrix_3x3 inverse = {{{-24, 18, 5}, {20, -15, -4}, {-5, 4, 1}}};
    EXPECT_EQ(invert_3x3(kM, 1.0), inverse);
    const matrix_3x3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    EXPECT_EQ(determinant_minor(identity), identity);
    EXPECT_EQ(multiply_3matrix_x_3matrix(kM, inverse), identity);
    EXPECT_EQ(multiply_3matrix_x_3matrix(inverse, kM), identity);
}

// The caller supplies the determinant and it is not recomputed: with 2 in place of the true 1, the
// entry -24 becomes -12.
TEST(MatrixKit, InverseUsesTheDeterminantItIsGiven) {
    const matrix_3x3 half = invert_3x3(kM, 2.0);
    const matrix_3x3 full = invert_3x3(kM, 1.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(half[r][c], full[r][c] / 2.0);
    // A determinant of 0 gives the zero matrix, not infinities.
    EXPECT_EQ(invert_3x3(kM, 0.0), matrix_3x3{});
}

TEST(MatrixKit, TwoByTwoArithmetic) {
    const matrix_2x2 A = {{{2, 1}, {1, 1}}};
    EXPECT_EQ(determinant(A), 1.0);
    const matrix_2x2 inverse = {{{1, -1}, {-1, 2}}};
    EXPECT_EQ(invert_2x2(A), inverse);
    const matrix_2x2 identity = {{{1, 0}, {0, 1}}};
    EXPECT_EQ(multiply_2matrix_x_2matrix(A, inverse), identity);
    EXPECT_EQ(subtract_2x2(A, identity), (matrix_2x2{{{1, 1}, {1, 0}}}));
    EXPECT_EQ(multiply_2matrix_x_2vector(A, {3, -1}), (vector_2x1{5, 2}));
    EXPECT_EQ(subtract_2x1({3, -1}, {1, 1}), (vector_2x1{2, -2}));
    EXPECT_EQ(copy_2x2(A), A);
    const matrix_2x2 singular = {{{1, 2}, {2, 4}}};
    // Unlike the 3x3 inverse, this one does not turn a zero determinant (1 * 4 - 2 * 2) into
    // zeros; a caller has to check for a non-finite result.
    EXPECT_FALSE(std::isfinite(invert_2x2(singular)[0][0]));
}

TEST(MatrixKit, ThreeByThreeVectorArithmetic) {
    EXPECT_EQ(multiply_3matrix_x_3vector(kM, {1, 1, 1}), (vector_3x1{6, 5, 11}));
    EXPECT_EQ(subtract_3x1({1, 2, 3}, {3, 2, 1}), (vector_3x1{-2, 0, 2}));
    EXPECT_EQ(subtract_3x3(kM, kM), matrix_3x3{});
    EXPECT_EQ(copy_3x3(kM), kM);
}

TEST(MatrixKit, ObjectsComeZeroFilledWithTheirCount) {
    const uv_trimatrix b(4);
    ASSERT_EQ(b.diagonal.size(), 4u);
    ASSERT_EQ(b.lower.size(), 4u);
    ASSERT_EQ(b.upper.size(), 4u);
    EXPECT_EQ(b.upper[3], matrix_2x2{});
    const Phiuv_trimatrix c(3);
    EXPECT_EQ(c.lower[2], matrix_3x3{});
    const Phiuv_row r(5);
    EXPECT_EQ(r.row[4], vector_3x1{});
    // A negative count gives an empty row; converted straight to a vector size it would be
    // enormous.
    const uv_row u(-1);
    EXPECT_TRUE(u.row.empty());
    trimatrix t(6);
    ASSERT_EQ(t.size(), 6);
    EXPECT_EQ(t[5], (std::array<double, 3>{}));
    t[2][1] = 4.0;
    EXPECT_EQ(t[2][1], 4.0);
}

struct CoerceCase {
    const char* name;
    double x, lo, hi;
    double result;
    int changed;
};

// Lets a failing case print its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const CoerceCase& c) { return os << c.name; }

class Coerce : public ::testing::TestWithParam<CoerceCase> {};

TEST_P(Coerce, ClampsUpperBoundFirst) {
    const CoerceCase& c = GetParam();
    // coerce changes its argument in place and returns whether it did, so it gets a copy of the
    // constant parameter.
    double x = c.x;
    EXPECT_EQ(coerce(x, c.lo, c.hi), c.changed);
    EXPECT_EQ(x, c.result);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Only one bound acts per call: with the bounds reversed (low 1, high 0), 0.5 drops to 0 and is
// not raised to 1 afterwards, while -0.5 passes the upper bound and becomes 1. NaN ends at the
// upper bound, and a value equal to a bound counts as unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, Coerce,
    ::testing::Values(CoerceCase{"AboveHigh", 0.9, 0.2, 0.7, 0.7, 1}, CoerceCase{"BelowLow", 0.1, 0.2, 0.7, 0.2, 1},
                      CoerceCase{"Inside", 0.5, 0.2, 0.7, 0.5, 0}, CoerceCase{"NotANumber", kNaN, 0.2, 0.7, 0.7, 1},
                      CoerceCase{"AtHigh", 0.7, 0.2, 0.7, 0.7, 0}, CoerceCase{"AtLow", 0.2, 0.2, 0.7, 0.2, 0},
                      CoerceCase{"ReversedBoundsAboveHigh", 0.5, 1.0, 0.0, 0.0, 1},
                      CoerceCase{"ReversedBoundsBelowHigh", -0.5, 1.0, 0.0, 1.0, 1}),
    [](const ::testing::TestParamInfo<CoerceCase>& info) { return info.param.name; });

}  // namespace
