/*
 * Checks the numeric helpers behind the plots and dialogs' numbers: median, polynomial fit,
 * sorting, extremes, matrix inverse, complex division and special functions. Expected values are
 * worked out by hand and compared exactly where binary arithmetic is exact, with a tolerance
 * elsewhere. Refused input is recognised by the returned status.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/analysis.h"

using namespace ui;

TEST(UiAnalysis, Median) {
    double m = 0;
    const double odd[] = {5, 1, 3};
    const double even[] = {4, 1, 3, 2};
    EXPECT_EQ(Median(odd, 3, m), ANALYSIS_OK);
    EXPECT_EQ(m, 3.0);
    // An even count takes the mean of the two middle values: (2 + 3) / 2.
    Median(even, 4, m);
    EXPECT_EQ(m, 2.5);
    EXPECT_EQ(Median(odd, 0, m), ANALYSIS_ERR_SIZE);
}

TEST(UiAnalysis, PolyFitRecoversAPolynomialAndFitsALine) {
    // y = 2 - 3x + 0.5x^2 exactly: the fit gives the coefficients back, ascending.
    double x[6], y[6], fitted[6], c[3], mse = -1;
    for (int i = 0; i < 6; ++i) {
        x[i] = 100.0 + i;  // far from zero: the normal equations would lose digits here
        y[i] = 2 - 3 * x[i] + 0.5 * x[i] * x[i];
    }
    ASSERT_EQ(PolyFit(x, y, 6, 2, fitted, c, mse), ANALYSIS_OK);
    // The tolerances grow with the power of x near 100: an error of 1e-10 in c[2] is worth 1e-8 in
    // c[1] and 1e-6 in c[0].
    EXPECT_NEAR(c[0], 2.0, 1e-6);
    EXPECT_NEAR(c[1], -3.0, 1e-8);
    EXPECT_NEAR(c[2], 0.5, 1e-10);
    EXPECT_NEAR(fitted[5], y[5], 1e-8);
    EXPECT_NEAR(mse, 0.0, 1e-12);
    // Least squares line through (0,0), (1,1), (2,1), (3,3): slope Sxy/Sxx = 4.5/5, intercept
    // 1.25 - 0.9 * 1.5.
    const double lx[] = {0, 1, 2, 3}, ly[] = {0, 1, 1, 3};
    double lc[2];
    PolyFit(lx, ly, 4, 1, nullptr, lc, mse);
    EXPECT_NEAR(lc[0], -0.1, 1e-12);
    EXPECT_NEAR(lc[1], 0.9, 1e-12);
    // The mean divides by the number of points, not by the degrees of freedom: 0.70 / 4 = 0.175.
    EXPECT_NEAR(mse, (0.01 + 0.04 + 0.49 + 0.16) / 4, 1e-12);  // residuals 0.1, 0.2, -0.7, 0.4
    // Degree 2 needs three points. The refusal must also come before any coefficient is written,
    // as lc has room for two.
    EXPECT_EQ(PolyFit(lx, ly, 2, 2, nullptr, lc, mse), ANALYSIS_ERR_SIZE);
    const double same[] = {1, 1, 1};
    EXPECT_EQ(PolyFit(same, ly, 3, 1, nullptr, lc, mse), ANALYSIS_ERR_SINGULAR);
}

TEST(UiAnalysis, SortMaxMinInverse) {
    double v[] = {3, -1, 2, 3};
    double out[4];
    Sort(v, 4, true, out);
    EXPECT_EQ(out[0], 3.0);
    EXPECT_EQ(out[3], -1.0);
    Sort(v, 4, false, v);  // in place
    EXPECT_EQ(v[0], -1.0);
    const double w[] = {1, 5, -2, 5, -2};
    double mx = 0, mn = 0;
    int imx = -1, imn = -1;
    MaxMin1D(w, 5, mx, imx, mn, imn);
    EXPECT_EQ(mx, 5.0);
    EXPECT_EQ(imx, 1);  // the first of equal values
    EXPECT_EQ(mn, -2.0);
    EXPECT_EQ(imn, 2);
    const double a[] = {4, 7, 2, 6};
    double inv[4];
    ASSERT_EQ(InvMatrix2x2(a, inv), ANALYSIS_OK);
    // Row by row, the determinant is 4 * 6 - 7 * 2 = 10 and the inverse {6, -7, -2, 4} / 10.
    EXPECT_NEAR(inv[0], 0.6, 1e-15);
    EXPECT_NEAR(inv[1], -0.7, 1e-15);
    EXPECT_NEAR(inv[2], -0.2, 1e-15);
    EXPECT_NEAR(inv[3], 0.4, 1e-15);
    const double singular[] = {1, 2, 2, 4};
    EXPECT_EQ(InvMatrix2x2(singular, inv), ANALYSIS_ERR_SINGULAR);
}

TEST(UiAnalysis, ComplexAndSpecialFunctions) {
    auto q = CxDiv({1, 2}, {3, 4});  // (1+2i)/(3+4i) = (11+2i)/25
    EXPECT_NEAR(q.real(), 0.44, 1e-15);
    EXPECT_NEAR(q.imag(), 0.08, 1e-15);
    // Squaring 1e300 overflows a double, so the textbook formula would give NaN here; the division
    // has to scale first.
    auto big = CxDiv({1e300, 1e300}, {1e300, 1e300});
    EXPECT_NEAR(big.real(), 1.0, 1e-15);
    EXPECT_TRUE(IsNotANumber(CxDiv({1, 0}, {0, 0}).real()));
    double r = 0, phi = 0;
    ToPolar(-1, 0, r, phi);
    EXPECT_EQ(r, 1.0);
    EXPECT_NEAR(phi, M_PI, 1e-15);
    ToPolar(3, 4, r, phi);
    EXPECT_EQ(r, 5.0);
    EXPECT_NEAR(Erfc(0), 1.0, 1e-15);
    EXPECT_NEAR(Erfc(1), 0.157299207050285, 1e-14);
    EXPECT_NEAR(Erfc(-1), 1.842700792949715, 1e-14);
    EXPECT_TRUE(IsNotANumber(NotANumber()));
    EXPECT_FALSE(IsNotANumber(1.0));
    // Halves go away from zero; rounding to even would give 2 and -2.
    EXPECT_EQ(RoundRealToNearestInteger(2.5), 3);
    EXPECT_EQ(RoundRealToNearestInteger(-2.5), -3);
}
