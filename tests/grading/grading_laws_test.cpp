// The grading laws against values worked out by hand from their formulas.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "grading/laws.h"
#include "model/error_log.h"
#include "model/profile.h"
#include "ui/headless.h"

namespace {

// Builds a profile for one law from plain numbers. Laws on composition take their end values from
// pureA and pureB, laws on position from left and right, so a case fills in one pair and often
// leaves the other at 0 or at values that must not show up. What par3, par4 and par5 mean depends
// on the law: a floor, a length, an exponent or a dose.
Profile makeProfile(int law, int dependence, double pureA, double pureB, double par3, double par4, double par5,
                    double left, double right) {
    Profile p;
    // Must come before the assignments; it also gives the fields that are not parameters here,
    // such as the table and the file name, a defined start.
    InitialiseProfile(p);
    p.law = law;
    p.dependence = dependence;
    p.pureA = pureA;
    p.pureB = pureB;
    p.par3 = par3;
    p.par4 = par4;
    p.par5 = par5;
    p.left = left;
    p.right = right;
    return p;
}

constexpr int Y = DEPENDENCE_COMPOSITION;
constexpr int X = DEPENDENCE_POSITION;
// acos(-1) is pi. The root enters the area under a Gaussian and the closed forms of the gamma and
// Beta functions below.
const double kSqrtPi = std::sqrt(std::acos(-1.0));

// One row of the law table. The formula is written out separately from the grading code, so an
// error there is not repeated in the expected value.
struct LawCase {
    std::string name;
    Profile profile;
    std::vector<double> x;
    std::function<double(double)> expected;  // the formula at one abscissa
};

// Regularised incomplete Beta function of integer a, b: the binomial sum.
double incompleteBetaIntegers(int a, int b, double x) {
    // The function equals the chance of at least a successes in n = a + b - 1 trials. For a = 2, b
    // = 3 and x = 0.5 that is (6 + 4 + 1) / 16 = 0.6875.
    const int n = a + b - 1;
    double sum = 0.0;
    for (int j = a; j <= n; ++j) {
        // tgamma(k + 1) is k!, so this is the binomial coefficient n over j.
        const double binom = std::tgamma(n + 1.0) / (std::tgamma(j + 1.0) * std::tgamma(n - j + 1.0));
        // At x = 1 only the term j = n is left, and it counts as 1 because pow(0, 0) is 1.
        sum += binom * std::pow(x, j) * std::pow(1.0 - x, n - j);
    }
    return sum;
}

// A grading file (two points, compositions 0 and 1) for the file law of the table.
std::string linearGradingFile() {
    // The process number keeps test runs going on at the same time from writing to each other's
    // file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("veldo_law_table_" + std::to_string(::getpid()) + ".grd");
    // The stream is a temporary that closes at the end of this statement, so the text is complete
    // on disk before the path is handed out. The caller removes the file.
    std::ofstream(path) << "interpolation: lin\n0 2\n1 6\n";
    return path.string();
}

// Collects at least one case for each law, plus cases for the limits at which a parameter is
// replaced. A profile holds no layer thickness: for laws on position the last abscissa acts as the
// length L, so those lists run from 0 up to L. The grading file must still exist when the cases
// are evaluated, not merely when they are built.
std::vector<LawCase> lawCases(const std::string& gradingFile) {
    const std::vector<double> ys = {0.0, 0.2, 0.5, 0.75, 1.0};
    const std::vector<double> xs = {0.0, 0.1, 0.3, 0.6, 0.95, 1.0};
    std::vector<LawCase> c;

    // 0: the pure-A value on y, the left value on x.
    c.push_back({"uniform on y", makeProfile(0, Y, 2.0, 5.0, 0, 0, 0, 7, 8), ys, [](double) { return 2.0; }});
    // Right is 7 and pureA is 2, so the expected 3 can only come from left.
    c.push_back({"uniform on x", makeProfile(0, X, 2.0, 5.0, 0, 0, 0, 3, 7), xs, [](double) { return 3.0; }});
    // 1: linear between the end values.
    c.push_back({"linear on y", makeProfile(1, Y, 1.0, 3.0, 0, 0, 0, 0, 0), ys,
                 [](double y) { return 1.0 * (1 - y) + 3.0 * y; }});
    // The list ends at 2.0, which makes L = 2. At 0.5 the value is 4 * 1.5 / 2 + 8 * 0.5 / 2 = 5;
    // with L = 1 it would be 6.
    c.push_back(
        {"linear on x over 2 um", makeProfile(1, X, 0, 0, 0, 0, 0, 4.0, 8.0), {0.0, 0.5, 1.5, 2.0}, [](double x) {
             return 4.0 * (2 - x) / 2 + 8.0 * x / 2;
         }});
    // 2: linear minus the bowing term, raised to the floor.
    c.push_back({"parabolic above its floor", makeProfile(2, Y, 1.0, 1.5, 1.0, 0.9, 0, 0, 0), ys,
                 [](double y) { return std::max(1.0 * (1 - y) + 1.5 * y - 1.0 * (1 - y) * y, 0.9); }});
    // At y = 0.5 the formula gives 1.25 - 0.25 = 1.0, which lies below the floor of 1.1. In the
    // case before, the curve bottoms out at 0.9375 and never reaches its floor of 0.9.
    c.push_back(
        {"parabolic on its floor", makeProfile(2, Y, 1.0, 1.5, 1.0, 1.1, 0, 0, 0), {0.5}, [](double) { return 1.1; }});
    // 3: linear in the logarithm; a zero end becomes 1e-10 times the other end.
    c.push_back({"logarithmic", makeProfile(3, Y, 1e16, 1e18, 0, 0, 0, 0, 0), ys,
                 [](double y) { return std::pow(1e16, 1 - y) * std::pow(1e18, y); }});
    // A zero has no logarithm, so the end becomes 1e-10 * 1e18 = 1e8, and the midpoint is 1e13.
    c.push_back({"logarithmic with a zero end", makeProfile(3, Y, 0.0, 1e18, 0, 0, 0, 0, 0), ys,
                 [](double y) { return std::pow(1e8, 1 - y) * std::pow(1e18, y); }});
    // With no positive end to scale from, both ends become 1e-10 and the curve is flat.
    c.push_back({"logarithmic with both ends negative",
                 makeProfile(3, Y, -1.0, -5.0, 0, 0, 0, 0, 0),
                 {0.0, 0.5, 1.0},
                 [](double) { return 1e-10; }});
    // 4: decay from both ends towards the background c = 5, lengths 0.2 and 0.5 um.
    c.push_back({"exponential", makeProfile(4, X, 0, 0, 5.0, 0.2, 0.5, 10.0, 20.0), xs, [](double x) {
                     // Each weight is 1 at its own end and 0 at the other, so the end values 10
                     // and 20 are met exactly however long the decay is.
                     const double wA = std::sinh((1 - x) / 0.2) / std::sinh(1 / 0.2);
                     const double wB = std::sinh(x / 0.5) / std::sinh(1 / 0.5);
                     return 5.0 + wA * (10.0 - 5.0) + wB * (20.0 - 5.0);
                 }});
    // With a length far below L the ratio of sinh values equals a plain exponential to within
    // rounding, so the simpler form is expected. Beyond 80 decay lengths the weight is exactly 0:
    // at x = 1 the left end is 100 lengths away and adds nothing.
    c.push_back({"exponential with lengths of L/100",
                 makeProfile(4, X, 0, 0, 5.0, 0.01, 0.01, 10.0, 20.0),
                 {0.0, 0.02, 0.5, 0.97, 1.0},
                 [](double x) {
                     const double wA = x / 0.01 <= 80 ? std::exp(-x / 0.01) : 0.0;
                     const double wB = (1 - x) / 0.01 <= 80 ? std::exp(-(1 - x) / 0.01) : 0.0;
                     return 5.0 + wA * 5.0 + wB * 15.0;
                 }});
    // A length of 0 would divide by zero. At the raised length of 0.001 the full ratio would need
    // sinh(1000), which overflows a double, so this case also covers the exponential form.
    c.push_back({"exponential with zero lengths raised to 0.001",
                 makeProfile(4, X, 0, 0, 5.0, 0.0, 0.0, 10.0, 20.0),
                 {0.0, 0.005, 0.5, 1.0},
                 [](double x) {
                     const double wA = x / 0.001 <= 80 ? std::exp(-x / 0.001) : 0.0;
                     const double wB = (1 - x) / 0.001 <= 80 ? std::exp(-(1 - x) / 0.001) : 0.0;
                     return 5.0 + wA * 5.0 + wB * 15.0;
                 }});
    // 5: regularised incomplete Beta function between the end values.
    c.push_back({"Beta function a=2 b=3", makeProfile(5, Y, 1.0, 4.0, 2.0, 3.0, 0, 0, 0), ys,
                 [](double y) { return 1.0 + 3.0 * incompleteBetaIntegers(2, 3, y); }});
    // For a = b = 1 the function is y itself, which leaves a straight line.
    c.push_back({"Beta function a=b=1 is linear", makeProfile(5, Y, 1.0, 4.0, 1.0, 1.0, 0, 0, 0), ys,
                 [](double y) { return 1.0 + 3.0 * y; }});
    // With b = 1 the function is y to the power a, so the replaced a can be read off directly:
    // 0.5^0.001 = 0.9993 puts the value at about 3.998.
    c.push_back(
        {"Beta function a=0 becomes 0.001", makeProfile(5, Y, 1.0, 4.0, 0.0, 1.0, 0, 0, 0), {0.5, 0.75}, [](double y) {
             return 1.0 + 3.0 * std::pow(y, 0.001);
         }});
    // The abscissa is close to 1 because the power vanishes elsewhere. 0.999^1000 is about 0.368
    // and gives about 2.10, while an exponent of 5000 would give about 1.02.
    c.push_back(
        {"Beta function a=5000 becomes 1000", makeProfile(5, Y, 1.0, 4.0, 5000.0, 1.0, 0, 0, 0), {0.999}, [](double y) {
             return 1.0 + 3.0 * std::pow(y, 1000.0);
         }});
    // 6: Bruggeman effective-medium mix.
    c.push_back({"effective medium", makeProfile(6, Y, 2.0, 8.0, 0, 0, 0, 0, 0), ys, [](double y) {
                     // Both ends come back exactly: at y = 0, q = -4 and (-4 + sqrt(128 + 16)) / 4
                     // = 2; at y = 1, q = 14 and (14 + sqrt(128 + 196)) / 4 = 8.
                     const double q = (2 * 2.0 - 8.0) * (1 - y) + (2 * 8.0 - 2.0) * y;
                     return (q + std::sqrt(8 * 2.0 * 8.0 + q * q)) / 4;
                 }});
    // 7: linear.
    c.push_back({"alpha interpolation", makeProfile(7, Y, 1200.0, 800.0, 250, 250, 0, 0, 0), ys,
                 [](double y) { return 1200.0 * (1 - y) + 800.0 * y; }});
    // 8: linear in the m-th root.
    c.push_back({"power law m=2", makeProfile(8, Y, 1.0, 9.0, 2.0, 0, 0, 0, 0), ys,
                 [](double y) { return std::pow((1 - y) * 1.0 + y * 3.0, 2.0); }});
    // The root of order 0.001 is the power 1000. 2^1000 is about 1e301 and still fits a double, so
    // pure values much above 2 would overflow at this limit. The result is 2^0.999, about 1.9986.
    c.push_back({"power law m=0 becomes 0.001", makeProfile(8, Y, 1.0, 2.0, 0.0, 0, 0, 0, 0), {0.5}, [](double) {
                     return std::pow(0.5 + 0.5 * std::pow(2.0, 1000.0), 0.001);
                 }});
    // At such a large m the law approaches the geometric mean, here about sqrt(2).
    c.push_back({"power law m=1e6 becomes 1000", makeProfile(8, Y, 1.0, 2.0, 1e6, 0, 0, 0, 0), {0.5}, [](double) {
                     return std::pow(0.5 + 0.5 * std::pow(2.0, 0.001), 1000.0);
                 }});
    // 9: two half-parabolas through (0.5, 1) on [0, 2]; a quartic for an extremum outside.
    c.push_back({"parabolic 2 inside",
                 makeProfile(9, X, 0, 0, 0.5, 1.0, 0, 3.0, 5.0),
                 {0.0, 0.25, 0.5, 1.25, 2.0},
                 [](double x) {
                     // par3 is the position of the extremum and par4 its value. Each half gets its
                     // own curvature so that it meets its end: 8 on the left, 4 / 2.25 on the
                     // right, which gives 1.5 at 0.25 and 2 at 1.25.
                     const double cA = (3.0 - 1.0) / (0.5 * 0.5);
                     const double cB = (5.0 - 1.0) / (1.5 * 1.5);
                     return 1.0 + (x < 0.5 ? cA : cB) * (x - 0.5) * (x - 0.5);
                 }});
    c.push_back(
        {"parabolic 2 outside", makeProfile(9, X, 0, 0, -1.0, 0.0, 0, 1.0, 10.0), {0.0, 0.5, 1.0}, [](double x) {
             // With u the squared distance from the extremum at -1, the curve p * u + q * u^2 has
             // to pass through both ends. Here D = 12 and p = q = 0.5, so x = 0 gives 0.5 + 0.5 =
             // 1 and x = 1 gives 2 + 8 = 10.
             const double u0 = 1.0, u1 = 4.0, D = u0 * u1 * (u1 - u0);
             const double p = (u1 * u1 * 1.0 - u0 * u0 * 10.0) / D;
             const double q = (u0 * 10.0 - u1 * 1.0) / D;
             const double u = (x + 1) * (x + 1);
             return p * u + q * u * u;
         }});
    // The left half has no width, so its curvature would divide by zero. The extremum value 2 wins
    // at x = 0 and the left value 3 is not used.
    c.push_back({"parabolic 2 with its extremum at the left end",
                 makeProfile(9, X, 0, 0, 0.0, 2.0, 0, 3.0, 6.0),
                 {0.0, 0.5, 1.0},
                 [](double x) { return 2.0 + (6.0 - 2.0) * x * x; }});
    // 10 and 11: constant.
    c.push_back({"uniform pure B on x", makeProfile(10, X, 0, 0, 0, 0, 0, 3.0, 7.0), xs, [](double) { return 7.0; }});
    c.push_back({"uniform y on x", makeProfile(11, X, 0, 0, 0, 0, 0, 0.3, 0.9), xs, [](double) { return 0.3; }});
    // 12: the grading file, linear between its points (0, 2) and (1, 6).
    Profile file = makeProfile(12, Y, 0, 0, 0, 0, 0, 0, 0);
    file.quantity = QUANTITY_EPS;
    // The complete path is given, so the result does not depend on the grading directory.
    file.gradingfile = gradingFile;
    c.push_back({"from file", file, ys, [](double y) { return 2.0 + 4.0 * y; }});
    // 13: linear in the profile's own table, held beyond it.
    Profile table = makeProfile(13, X, 0, 0, 0, 0, 0, 0, 0);
    table.xlist = {0.2, 0.6};
    table.ylist = {1.0, 3.0};
    // nf tells how many points of the two lists count and must agree with their sizes.
    table.nf = 2;
    c.push_back({"table", table, xs, [](double x) {
                     return x <= 0.2 ? 1.0 : x >= 0.6 ? 3.0 : 1.0 + (x - 0.2) * (3.0 - 1.0) / 0.4;
                 }});
    // 14: Gaussian of dose par3 from the right (par4 > 0) or the left (par4 < 0).
    c.push_back({"gauss from the right",
                 makeProfile(14, X, 0, 0, 1e18, 0.1, 0.0, 0, 0),
                 {0.0, 0.5, 0.9, 0.95, 1.0},
                 [](double x) {
                     // The area under half a Gaussian is s * sqrt(pi) / 2, so dividing the dose by
                     // it gives the peak, about 1.13e19. The offset par5 of 0 is raised to 0.001.
                     const double s = 0.1, o = 0.001, N0 = 1e18 / (s * kSqrtPi / 2);
                     const double u = ((1.0 - x) - o) / s;
                     // Beyond u * u = 80 the law writes an exact 0; at x = 0, u is 9.99 and its
                     // square 99.8.
                     return u * u < 80 ? N0 * std::exp(-u * u) : 0.0;
                 }});
    // The sign of par4 selects the side and its size is the depth, so s is 0.2. The peak lies at
    // the offset, x = 0.05.
    c.push_back(
        {"gauss from the left", makeProfile(14, X, 0, 0, 1e18, -0.2, 0.05, 0, 0), {0.0, 0.05, 0.3, 1.0}, [](double x) {
             const double s = 0.2, o = 0.05, N0 = 1e18 / (s * kSqrtPi / 2);
             const double u = (x - o) / s;
             return u * u < 80 ? N0 * std::exp(-u * u) : 0.0;
         }});
    // A depth of 0 counts as coming from the right and is raised to 0.001. The peak then sits at
    // 0.999, and the surface at 1.0 has u = -1, a factor of exp(-1) lower.
    c.push_back(
        {"gauss with zero depth", makeProfile(14, X, 0, 0, 1e18, 0.0, 0.0, 0, 0), {0.0, 0.999, 1.0}, [](double x) {
             const double s = 0.001, o = 0.001, N0 = 1e18 / (s * kSqrtPi / 2);
             const double u = ((1.0 - x) - o) / s;
             return u * u < 80 ? N0 * std::exp(-u * u) : 0.0;
         }});
    // 15: complementary error function of surface density par3.
    c.push_back(
        {"erfc from the left", makeProfile(15, X, 0, 0, 1e20, -0.1, 0, 0, 0), {0.0, 0.05, 0.2, 1.0}, [](double x) {
             return 1e20 * std::erfc(x / 0.1);
         }});
    // The depth is counted from L, so the surface density is met at x = 1, where erfc(0) = 1.
    c.push_back({"erfc from the right", makeProfile(15, X, 0, 0, 1e20, 0.1, 0, 0, 0), {0.0, 0.8, 1.0}, [](double x) {
                     return 1e20 * std::erfc((1.0 - x) / 0.1);
                 }});
    // Position 0.5 is 500 depths away, well past the limit of 80.
    c.push_back(
        {"erfc cut off beyond u = 80", makeProfile(15, X, 0, 0, 1e20, -0.001, 0, 0, 0), {0.0, 0.5}, [](double x) {
             return x / 0.001 < 80 ? 1e20 * std::erfc(x / 0.001) : 0.0;
         }});
    return c;
}

}  // namespace

// Runs the whole table through interpolation and collects the law numbers on the way. A law added
// to the grading code without a case here makes the last comparison fail.
TEST(GradingLaws, EveryLawAgainstItsFormula) {
    const std::string gradingFile = linearGradingFile();
    std::set<int> lawsSeen;
    for (LawCase& c : lawCases(gradingFile)) {
        lawsSeen.insert(c.profile.law);
        // Prefilled with a value no formula gives, so entries that are not written are noticed.
        std::vector<double> y(c.x.size(), -999.0);
        interpolation(c.profile, c.x.data(), y.data(), 0, static_cast<int>(c.x.size()));
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            // The Beta function is computed numerically and gets a wider margin; the other laws
            // follow closed formulas.
            const double tolerance = c.profile.law == LAW_BETA ? 1e-6 : 1e-9;
            const double e = c.expected(c.x[i]);
            // The margin is relative to the expected value. The 1e-30 keeps it above zero where
            // the formula gives exactly 0.
            EXPECT_NEAR(e, y[i], tolerance * std::max(std::fabs(e), 1e-30)) << c.name << " at " << c.x[i];
        }
    }
    // Only now can the file go: the file law reads it while the cases are being evaluated.
    std::filesystem::remove(gradingFile);
    EXPECT_EQ(static_cast<std::size_t>(NUMBER_OF_GRADING_LAWS), lawsSeen.size()) << "every law has a case";
}

TEST(GradingLaws, EffectiveMediumSolvesTheBruggemanEquation) {
    Profile p = makeProfile(LAW_EFFECTIVE_MEDIUM, Y, 3.0, 12.0, 0, 0, 0, 0, 0);
    const std::vector<double> ys = {0.1, 0.4, 0.8};
    std::vector<double> e(ys.size());
    interpolation(p, ys.data(), e.data(), 0, 3);
    for (std::size_t i = 0; i < ys.size(); ++i) {
        const double f = ys[i];
        // The closed form is put back into the equation it solves: the polarisations of the two
        // materials, weighted by their fractions, must cancel. This checks the law without
        // repeating its formula.
        const double residual = (1 - f) * (3.0 - e[i]) / (3.0 + 2 * e[i]) + f * (12.0 - e[i]) / (12.0 + 2 * e[i]);
        EXPECT_NEAR(0.0, residual, 1e-12) << "y = " << f;
    }
}

TEST(GradingLaws, EffectiveMediumOnPositionsKeepsItsEndValues) {
    Profile p = makeProfile(LAW_EFFECTIVE_MEDIUM, X, 0, 0, 0, 0, 0, 3.0, 12.0);
    const std::vector<double> x = {0.0, 1.0, 2.0};
    std::vector<double> y(3);
    interpolation(p, x.data(), y.data(), 0, 3);
    EXPECT_NEAR(3.0, y[0], 1e-12);
    EXPECT_NEAR(12.0, y[2], 1e-12);
    // Position 1 of 2 um is a fraction of 0.5, so q = -3 + 10.5 = 7.5 and the value is about 6.51.
    const double q = (2 * 3.0 - 12.0) * 0.5 + (2 * 12.0 - 3.0) * 0.5;
    EXPECT_NEAR((q + std::sqrt(8 * 3.0 * 12.0 + q * q)) / 4, y[1], 1e-12);
}

TEST(GradingLaws, TableLawIsLinearInsideAndHeldOutside) {
    Profile p = makeProfile(LAW_TABLE, X, 0, 0, 0, 0, 0, 0, 0);
    p.xlist = {0.0, 1.0, 2.0};
    p.ylist = {10.0, 20.0, 0.0};
    p.nf = 3;
    const std::vector<double> x = {-1.0, 0.0, 0.5, 1.0, 1.5, 2.0, 3.0};
    std::vector<double> y(x.size());
    interpolation(p, x.data(), y.data(), 1, static_cast<int>(x.size()));
    const std::vector<double> expected = {10.0, 10.0, 15.0, 20.0, 10.0, 0.0, 0.0};
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(expected[i], y[i]) << "x = " << x[i];
    // The call asked for the ends to be set, yet left still holds the 0 from makeProfile.
    EXPECT_EQ(0.0, p.left) << "the table law never sets its ends";

    // One point has no interval to interpolate in, so its value holds everywhere. The vector y is
    // longer than needed here, and only its first three entries are written and compared.
    Profile single = makeProfile(LAW_TABLE, Y, 0, 0, 0, 0, 0, 0, 0);
    single.xlist = {0.4};
    single.ylist = {7.0};
    single.nf = 1;
    const std::vector<double> ys = {0.0, 0.4, 1.0};
    interpolation(single, ys.data(), y.data(), 0, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(7.0, y[i]);
}

// With a uniform dependence the law plays no part: a linear law with ends 1 and 2 still gives
// pureA. Both ends are overwritten although the call passes 0 for setting them.
TEST(GradingLaws, UniformDependenceGivesPureAAndSetsTheEnds) {
    Profile p = makeProfile(LAW_LINEAR, DEPENDENCE_UNIFORM, 4.5, 9.0, 0, 0, 0, 1, 2);
    const std::vector<double> x = {0.0, 0.5, 1.0};
    std::vector<double> y(3);
    interpolation(p, x.data(), y.data(), 0, 3);
    for (double v : y) EXPECT_EQ(4.5, v);
    EXPECT_EQ(4.5, p.left);
    EXPECT_EQ(4.5, p.right);
}

// A single position gives no length to spread the law over, so the left value is returned whatever
// the abscissa is. The exception is the uniform pure B law, which keeps its right value of 7.
TEST(GradingLaws, SingleAbscissaOnPositionGivesTheEndValueA) {
    struct Case {
        int law;
        double expected;
    };
    for (const Case& c : {Case{LAW_UNIFORM, 3.0}, Case{LAW_UNIFORM_PURE_B, 7.0}, Case{LAW_LINEAR, 3.0},
                          Case{LAW_EXPONENTIAL, 3.0}, Case{LAW_DIFFUSION_GAUSS, 3.0}}) {
        Profile p = makeProfile(c.law, X, 0, 0, 1e18, 0.1, 0.1, 3.0, 7.0);
        const double x = 0.4;
        double y = -1;
        interpolation(p, &x, &y, 0, 1);
        EXPECT_EQ(c.expected, y) << "law " << c.law;
    }
}

// The uniform laws set their ends even when not asked, alpha interpolation does not even when
// asked, and the others tested follow the setends argument.
TEST(GradingLaws, WhichLawsSetTheirEnds) {
    struct Case {
        int law;
        int setends;
        bool endsSet;
    };
    const Case cases[] = {
        {LAW_UNIFORM, 0, true},
        {LAW_UNIFORM_PURE_B, 0, true},
        {LAW_UNIFORM_Y, 0, true},
        {LAW_LINEAR, 0, false},
        {LAW_LINEAR, 1, true},
        {LAW_PARABOLIC, 1, true},
        {LAW_ALPHA_INTERPOLATION, 1, false},
        {LAW_DIFFUSION_ERFC, 1, true},
        {LAW_DIFFUSION_ERFC, 0, false},
    };
    for (const Case& c : cases) {
        Profile p = makeProfile(c.law, Y, 2.0, 6.0, 0.0, 0.0, 0, -1.0, -1.0);
        // Gives the erfc law a depth from the left, and puts the floor of the parabolic law below
        // its values so that it does not cut in.
        p.par4 = -0.5;
        const std::vector<double> x = {0.25, 0.75};
        std::vector<double> y(2);
        interpolation(p, x.data(), y.data(), c.setends, 2);
        if (c.endsSet) {
            // The ends are the first and last computed values, not the pure ones. The linear law
            // gives 3 at 0.25 and 5 at 0.75, so left becomes 3, where pureA is 2.
            EXPECT_EQ(y[0], p.left) << "law " << c.law << " setends " << c.setends;
            EXPECT_EQ(y[1], p.right) << "law " << c.law << " setends " << c.setends;
        } else {
            EXPECT_EQ(-1.0, p.left) << "law " << c.law << " setends " << c.setends;
            EXPECT_EQ(-1.0, p.right) << "law " << c.law << " setends " << c.setends;
        }
    }
}

TEST(GradingLaws, LawOutsideTheTableWritesZerosWithAMessage) {
    ErrorMessageMode = 0;
    // 16 is the first number past the valid laws 0 to 15; the other two lie below and far above
    // the table.
    for (int law : {16, -1, 1000}) {
        // The transcript is shared by the whole program, so it is emptied before each law to make
        // the count of one message meaningful.
        ui::Headless()->clearTranscript();
        Profile p = makeProfile(law, Y, 2.0, 6.0, 0, 0, 0, 5.0, 5.0);
        const std::vector<double> x = {0.0, 0.5, 1.0};
        std::vector<double> y(3, 123.0);
        interpolation(p, x.data(), y.data(), 1, 3);
        for (double v : y) EXPECT_EQ(0.0, v) << "law " << law;
        // The failed call leaves the ends alone even though it asked for them to be set.
        EXPECT_EQ(5.0, p.left) << "law " << law;
        ASSERT_EQ(1u, ui::Headless()->transcript().size()) << "law " << law;
        EXPECT_NE(std::string::npos,
                  ui::Headless()->transcript()[0].find("Unknown grading law " + std::to_string(law)));
    }
}

TEST(GradingLaws, TableLawWithoutATableWritesZerosWithAMessage) {
    ErrorMessageMode = 0;
    ui::Headless()->clearTranscript();
    Profile p = makeProfile(LAW_TABLE, Y, 2.0, 6.0, 0, 0, 0, 0, 0);
    // The lists are empty, so going by nf alone would read past their ends. The law has to compare
    // it with what the lists hold.
    p.nf = 5;  // claims points it does not hold
    const std::vector<double> x = {0.0, 1.0};
    std::vector<double> y(2, 1.0);
    interpolation(p, x.data(), y.data(), 0, 2);
    EXPECT_EQ(0.0, y[0]);
    EXPECT_EQ(0.0, y[1]);
    EXPECT_EQ(1u, ui::Headless()->transcript().size());
}

TEST(GradingLaws, TableLawWithRepeatedAbscissaWritesZerosWithAMessage) {
    ErrorMessageMode = 0;
    ui::Headless()->clearTranscript();
    Profile p = makeProfile(LAW_TABLE, X, 0, 0, 0, 0, 0, 0, 0);
    p.xlist = {0.0, 0.0, 1.0};  // a step written as two points at one position
    p.ylist = {1.0, 2.0, 3.0};
    p.nf = 3;
    const std::vector<double> x = {0.0, 0.5, 1.0};
    std::vector<double> y(3, 9.0);
    interpolation(p, x.data(), y.data(), 0, 3);
    // The whole result is zeroed, also at 0.5, which lies in the proper interval from 0 to 1: one
    // bad pair rejects the table.
    for (double v : y) EXPECT_EQ(0.0, v) << "no NaN from a zero-width interval";
    ASSERT_EQ(1u, ui::Headless()->transcript().size());
    EXPECT_NE(std::string::npos, ui::Headless()->transcript()[0].find("do not rise"));
}

TEST(GradingLaws, BetaHelpersAgainstClosedForms) {
    // gammaln is the logarithm of the gamma function: gamma(5) = 4! = 24, and gamma(0.5) is the
    // root of pi.
    EXPECT_NEAR(std::log(24.0), gammaln(5.0), 1e-10);
    EXPECT_NEAR(std::log(kSqrtPi), gammaln(0.5), 1e-10);
    EXPECT_NEAR(std::lgamma(7.3), gammaln(7.3), 1e-10);
    // Beta(2, 3) = 1! * 2! / 4! = 1 / 12, and Beta(0.5, 0.5) below is pi.
    EXPECT_NEAR(1.0 / 12.0, Beta_function(2.0, 3.0), 1e-10);
    EXPECT_NEAR(kSqrtPi * kSqrtPi, Beta_function(0.5, 0.5), 1e-9);
    // The abscissas lie on both sides of the middle and near both ends. With b = 1 the function is
    // x^a, with a = 1 it is 1 - (1 - x)^b, which also covers a parameter that is not an integer.
    for (double x : {0.05, 0.3, 0.5, 0.7, 0.95}) {
        EXPECT_NEAR(3 * x * x - 2 * x * x * x, IncompleteBeta(2.0, 2.0, x), 1e-6) << x;
        EXPECT_NEAR(std::pow(x, 2.5), IncompleteBeta(2.5, 1.0, x), 1e-6) << x;
        EXPECT_NEAR(1.0 - std::pow(1.0 - x, 4.0), IncompleteBeta(1.0, 4.0, x), 1e-6) << x;
        // symmetry I_x(a, b) = 1 - I_{1-x}(b, a)
        EXPECT_NEAR(IncompleteBeta(3.5, 1.5, x), 1.0 - IncompleteBeta(1.5, 3.5, 1.0 - x), 1e-6) << x;
    }
    // At and beyond the ends the result is exactly 0 or 1, so an abscissa slightly outside 0..1
    // does no harm.
    EXPECT_EQ(0.0, IncompleteBeta(2.0, 3.0, 0.0));
    EXPECT_EQ(0.0, IncompleteBeta(2.0, 3.0, -0.5));
    EXPECT_EQ(1.0, IncompleteBeta(2.0, 3.0, 1.0));
    EXPECT_EQ(1.0, IncompleteBeta(2.0, 3.0, 1.5));
}
