// Complex values, blocks and vectors: the arithmetic against hand results, and the inverse of a
// block against the identity and its singular-block rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ac/complex_arithmetic.h"
#include "tests/ac/ac_test_support.h"

using actest::BeepCounter;
using actest::Diagonal;

namespace {

// With the default tolerance of 0 both parts must be equal, though 0 and -0 still match. A NaN on
// either side fails, because no comparison with it holds.
void ExpectComplex(Complex expected, Complex actual, double tol = 0.0) {
    EXPECT_NEAR(expected.re, actual.re, tol);
    EXPECT_NEAR(expected.im, actual.im, tol);
}

void ExpectBlock(const ComplexMatrix3x3& expected, const ComplexMatrix3x3& actual, double tol = 0.0) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The nine comparisons report the same line of ExpectComplex, so the trace is what
            // tells which entry failed.
            SCOPED_TRACE(::testing::Message() << "[" << r << "][" << c << "]");
            ExpectComplex(expected.m[r][c], actual.m[r][c], tol);
        }
}

struct ScalarCase {
    const char* name;
    Complex (*op)(Complex, Complex);
    Complex a, b, expected;
};

class ScalarOperations : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(ScalarOperations, GiveTheHandResult) {
    const ScalarCase& c = GetParam();
    ExpectComplex(c.expected, c.op(c.a, c.b), 1e-15);
}

// By hand: (1 + 2i)(3 + 4i) = 3 - 8 + (4 + 6)i = -5 + 10i, 1 / i = -i, and (3 + 4i) / (1 + i) = (3
// + 4i)(1 - i) / 2 = 3.5 + 0.5i.
INSTANTIATE_TEST_SUITE_P(Table, ScalarOperations,
                         ::testing::Values(ScalarCase{"Sum", cplus, {1, 2}, {3, -4}, {4, -2}},
                                           ScalarCase{"Difference", cmin, {1, 2}, {3, -4}, {-2, 6}},
                                           ScalarCase{"Product", cproduct, {1, 2}, {3, 4}, {-5, 10}},
                                           ScalarCase{"QuotientByI", cdeling, {1, 0}, {0, 1}, {0, -1}},
                                           ScalarCase{"Quotient", cdeling, {3, 4}, {1, 1}, {3.5, 0.5}}),
                         [](const auto& i) { return std::string(i.param.name); });

// 9 + 16 = 25, where the modulus itself would be 5; whole numbers this small are exact in a
// double.
TEST(ComplexArithmetic, NormIsTheSquaredModulus) { EXPECT_EQ(25.0, c_norm({3, 4})); }

TEST(ComplexArithmetic, DivisionByZeroIsNotFinite) {
    const Complex q = cdeling({1, 0}, {0, 0});
    // One non-finite part is enough: the test does not fix which part it is, nor whether it is
    // infinite or NaN.
    EXPECT_FALSE(std::isfinite(q.re) && std::isfinite(q.im));
}

// The generator comes by reference, so a second call goes on in its sequence and gives another
// block, while a fixed seed repeats the same blocks from run to run.
ComplexMatrix3x3 Random(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ComplexMatrix3x3 m;
    for (auto& row : m.m)
        for (auto& z : row) z = {u(rng), u(rng)};
    return m;
}

TEST(ComplexBlocks, ProductsAgreeWithComplexOfTheStandardLibrary) {
    std::mt19937 rng(7);
    const ComplexMatrix3x3 A = Random(rng), B = Random(rng);
    const ComplexVector3 x{{Complex{1, -2}, Complex{0.5, 0.25}, Complex{-3, 1}}};
    const ComplexMatrix3x3 P = cproduct3x3(A, B);
    const ComplexVector3 y = cproduct3x1(A, x);
    const ComplexMatrix3x3 S = cplus3x3(A, B), D = cmin3x3(A, B);
    for (int r = 0; r < 3; ++r) {
        std::complex<double> yr = 0.0;
        for (int c = 0; c < 3; ++c) {
            std::complex<double> p = 0.0;
            // The reference sums in std::complex, whose order of operations may differ from that
            // of the blocks, hence 1e-14 and not equality.
            for (int k = 0; k < 3; ++k) p += actest::Z(A.m[r][k]) * actest::Z(B.m[k][c]);
            EXPECT_NEAR(p.real(), P.m[r][c].re, 1e-14);
            EXPECT_NEAR(p.imag(), P.m[r][c].im, 1e-14);
            // An entry of a sum or a difference is one rounded operation, so it must agree
            // exactly. The sum is checked by its real parts, the difference by its imaginary
            // parts.
            EXPECT_EQ(A.m[r][c].re + B.m[r][c].re, S.m[r][c].re);
            EXPECT_EQ(A.m[r][c].im - B.m[r][c].im, D.m[r][c].im);
            yr += actest::Z(A.m[r][c]) * actest::Z(x.v[c]);
        }
        EXPECT_NEAR(yr.real(), y.v[r].re, 1e-14);
        EXPECT_NEAR(yr.imag(), y.v[r].im, 1e-14);
    }
    const ComplexVector3 s = cplus3x1(x, y), d = cmin3x1(x, y);
    EXPECT_EQ(x.v[2].re + y.v[2].re, s.v[2].re);
    EXPECT_EQ(x.v[1].im - y.v[1].im, d.v[1].im);
}

TEST(ComplexBlocks, IdentityIsNeutral) {
    std::mt19937 rng(3);
    const ComplexMatrix3x3 A = Random(rng), I = IdentityBlock();
    // Multiplying finite entries by 1 or 0 and adding the zeros rounds nothing, so the default
    // tolerance of 0 holds.
    ExpectBlock(A, cproduct3x3(I, A));
    ExpectBlock(A, cproduct3x3(A, I));
    const ComplexVector3 x{{Complex{1, 2}, Complex{3, 4}, Complex{5, 6}}};
    const ComplexVector3 y = cproduct3x1(I, x);
    for (int r = 0; r < 3; ++r) ExpectComplex(x.v[r], y.v[r]);
}

// Inverses that the hand gives, none singular: no beep, no flag.
struct InverseCase {
    const char* name;
    ComplexMatrix3x3 m, expected;
};

ComplexMatrix3x3 UpperUnit() {
    ComplexMatrix3x3 m = IdentityBlock();
    m.m[0][1] = {2, 0};
    return m;
}

ComplexMatrix3x3 UpperUnitInverse() {
    ComplexMatrix3x3 m = IdentityBlock();
    m.m[0][1] = {-2, 0};
    return m;
}

class BlockInverse : public ::testing::TestWithParam<InverseCase> {};

TEST_P(BlockInverse, GivesTheHandInverse) {
    const InverseCase& c = GetParam();
    BeepCounter counter;
    // Starts at the value not expected, so that the check below shows that the call itself clears
    // the flag.
    bool singular = true;
    const ComplexMatrix3x3 X = comkering3x3(c.m, &singular);
    ExpectBlock(c.expected, X, 1e-15);
    ExpectBlock(IdentityBlock(), cproduct3x3(c.m, X), 1e-15);
    EXPECT_FALSE(singular);
    EXPECT_EQ(0, counter.beeps());
}

// A diagonal block is inverted entry by entry: 1 / 2 = 0.5, 1 / i = -i, 1 / (1 + i) = (1 - i) / 2.
// The prefix names this suite Table/BlockInverse, apart from the plain BlockInverse tests below.
INSTANTIATE_TEST_SUITE_P(Table, BlockInverse,
                         ::testing::Values(InverseCase{"Identity", IdentityBlock(), IdentityBlock()},
                                           InverseCase{"Diagonal", Diagonal({2, 0}, {0, 1}, {1, 1}),
                                                       Diagonal({0.5, 0}, {0, -1}, {0.5, -0.5})},
                                           InverseCase{"UpperUnit", UpperUnit(), UpperUnitInverse()}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BlockInverse, RandomBlocksTimesTheirInverseGiveTheIdentity) {
    std::mt19937 rng(11);
    for (int k = 0; k < 20; ++k) {
        const ComplexMatrix3x3 A = Random(rng);
        // A random block can lie near a singular one, which magnifies the rounding, hence a bound
        // far looser than 1e-15. Both orders are tried because rounding affects the left and the
        // right product differently.
        ExpectBlock(IdentityBlock(), cproduct3x3(A, comkering3x3(A)), 1e-11);
        ExpectBlock(IdentityBlock(), cproduct3x3(comkering3x3(A), A), 1e-11);
    }
}

TEST(BlockInverse, SingularBlockBeepsOnceAndGivesTheInverseOfItsDiagonal) {
    BeepCounter counter;
    ComplexMatrix3x3 ones;
    // Three equal rows make the determinant 0. The diagonal holds ones, which are their own
    // reciprocals, so the expected result is exactly the identity.
    for (auto& row : ones.m)
        for (auto& z : row) z = {1, 0};
    bool singular = false;
    ExpectBlock(IdentityBlock(), comkering3x3(ones, &singular));
    EXPECT_TRUE(singular);
    EXPECT_EQ(1, counter.beeps());

    // Row 1 is zero, so the determinant is too. The 1 + i at [0][2] lies off the diagonal: the
    // result must drop it and keep 1 / 2 at [0][0].
    ComplexMatrix3x3 zeroRow = Diagonal({2, 0}, {0, 0}, {4, 0});
    zeroRow.m[0][2] = {1, 1};
    const ComplexMatrix3x3 X = comkering3x3(zeroRow, &singular);
    EXPECT_TRUE(singular);
    // The counter runs on from the first block, so one beep for each block makes two.
    EXPECT_EQ(2, counter.beeps());
    ExpectComplex({0.5, 0}, X.m[0][0]);
    ExpectComplex({0, 0}, X.m[0][2]);
    EXPECT_FALSE(std::isfinite(X.m[1][1].re));  // a zero on the diagonal has no reciprocal
}

TEST(BlockInverse, NonFiniteDeterminantIsFlaggedWithoutABeep) {
    BeepCounter counter;
    const double inf = std::numeric_limits<double>::infinity();
    bool singular = false;
    // The infinite entry carries into the determinant, which is then not 0 but of no use for
    // dividing; the flag alone reports it.
    comkering3x3(Diagonal({inf, 0}, {1, 0}, {1, 0}), &singular);
    EXPECT_TRUE(singular);
    comkering3x3(Diagonal({std::nan(""), 0}, {1, 0}, {1, 0}), &singular);
    EXPECT_TRUE(singular);
    EXPECT_EQ(0, counter.beeps());
}

}  // namespace
