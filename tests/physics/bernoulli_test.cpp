// The Bernoulli function of the Scharfetter-Gummel fluxes, its derivative, and the arrays of a
// solver state that depend on the potential.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "physics/bernoulli.h"
#include "tests/support/psi_arrays.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// x / (exp(x) - 1) in long double.
long double ReferenceBern(long double x) {
    if (x == 0.0L) return 1.0L;
    return x / std::expm1l(x);
}

// dB/dx in long double; a series where the closed form cancels in long double too.
long double ReferenceBernDeriv(long double x) {
    if (std::fabs(x) < 1e-3L) {
        const long double x2 = x * x;
        return -0.5L + x / 6.0L - x * x2 / 180.0L + x * x2 * x2 / 5040.0L;
    }
    const long double m = std::expm1l(x);
    return ((m - x) - x * m) / (m * m);
}

double Relative(double value, long double reference) {
    if (reference == 0.0L) return std::fabs(value);
    return static_cast<double>(std::fabs((value - reference) / reference));
}

// The break points of both functions, as the positive and negative arguments they are.
const std::vector<double> kBernBreaks = {-37.4295, -6.67569999502574e-10, 2.5999200004478915e-06, 37.4295, 46.7449};
const std::vector<double> kDerivBreaks = {-41.1467, -37.4295, -0.00080011, 9e-05, 37.4295, 52.2919};

// Arguments from 1e-12 to `top` on a log scale (both signs when `bothSigns`), with every break
// point of both functions and its two neighbours.
std::vector<double> Arguments(double top, bool bothSigns) {
    std::vector<double> xs;
    for (double x = 1e-12; x <= top; x *= 1.07) {
        xs.push_back(x);
        if (bothSigns) xs.push_back(-x);
    }
    for (const auto* breaks : {&kBernBreaks, &kDerivBreaks})
        for (double b : *breaks)
            for (double s : {1.0, -1.0}) {
                const double a = s * b;
                if (!bothSigns && a < 0.0) continue;
                xs.push_back(a);
                xs.push_back(std::nextafter(a, -kInf));
                xs.push_back(std::nextafter(a, kInf));
            }
    return xs;
}

TEST(Bern, EdgeValues) {
    EXPECT_EQ(Bern(0.0), 1.0);
    EXPECT_EQ(Bern(-37.4295), 37.4295);
    EXPECT_DOUBLE_EQ(Bern(37.4295), 37.4295 * std::exp(-37.4295));
    EXPECT_NEAR(Bern(37.4295), 2.0786851584462e-15, 1e-27);
    EXPECT_EQ(Bern(46.7449), 0.0);
    EXPECT_EQ(Bern(1e300), 0.0);
    EXPECT_EQ(Bern(-1e300), 1e300);
    EXPECT_TRUE(std::isnan(Bern(std::nan(""))));
}

TEST(BernDeriv, EdgeValues) {
    EXPECT_EQ(Bern_deriv(0.0), -0.5);
    EXPECT_EQ(Bern_deriv(-41.1467), -1.0);
    const double e = std::exp(-37.4295);
    EXPECT_DOUBLE_EQ(Bern_deriv(-37.4295), (e - 1.0) - (-37.4295) * e);
    EXPECT_EQ(Bern_deriv(9e-05), 9e-05 / 6.0 - 0.5);
    EXPECT_EQ(Bern_deriv(52.2919), 0.0);
    EXPECT_TRUE(std::isnan(Bern_deriv(std::nan(""))));
}

TEST(Sign, ZeroOfEitherSignIsZero) {
    EXPECT_EQ(sign(-0.0), 0);
    EXPECT_EQ(sign(0.0), 0);
    EXPECT_EQ(sign(1e-300), 1);
    EXPECT_EQ(sign(-1e-300), -1);
    EXPECT_EQ(sign(std::nan("")), 0);
}

TEST(Bern, MatchesTheExactFunctionBelowTheCutOff) {
    for (double x : Arguments(46.7449, true)) {
        if (x >= 46.7449) continue;
        EXPECT_LE(Relative(Bern(x), ReferenceBern(x)), 1e-12) << "x = " << x;
    }
    for (double x : {-700.0, -1e5, -1e300}) EXPECT_LE(Relative(Bern(x), ReferenceBern(x)), 1e-12) << "x = " << x;
}

TEST(Bern, DifferenceOfMirrorArgumentsIsMinusX) {
    for (double x : Arguments(700.0, false)) {
        const double d = Bern(x) - Bern(-x);
        EXPECT_LE(std::fabs(d + x), 1e-12 * std::max(1.0, x)) << "x = " << x;
    }
}

TEST(BernDeriv, MatchesTheExactDerivativeBelowTheCutOff) {
    for (double x : Arguments(52.2919, true)) {
        if (x >= 52.2919) continue;
        EXPECT_LE(Relative(Bern_deriv(x), ReferenceBernDeriv(x)), 1e-7) << "x = " << x;
    }
}

TEST(Bern, BothSidesOfEachBreakPointAgree) {
    for (double b : {-37.4295, -6.67569999502574e-10, 2.5999200004478915e-06, 37.4295}) {
        const double below = Bern(std::nextafter(b, -kInf));
        const double above = Bern(std::nextafter(b, kInf));
        EXPECT_LE(std::fabs(below - above), 1e-12 * std::fabs(above)) << "break " << b;
        EXPECT_LE(std::fabs(Bern(b) - above), 1e-12 * std::fabs(above)) << "break " << b;
    }
    // The cut-off to 0 jumps by the value just below it.
    EXPECT_LE(Bern(std::nextafter(46.7449, -kInf)), 2.4e-19);
    EXPECT_GT(Bern(std::nextafter(46.7449, -kInf)), 2.3e-19);
}

TEST(BernDeriv, BothSidesOfEachBreakPointAgree) {
    for (double b : {-41.1467, -37.4295, -1.0, -0.00080011, 9e-05, 1.0, 37.4295}) {
        const double below = Bern_deriv(std::nextafter(b, -kInf));
        const double above = Bern_deriv(std::nextafter(b, kInf));
        EXPECT_LE(std::fabs(below - above), 1e-10 * std::fabs(above)) << "break " << b;
        EXPECT_LE(std::fabs(Bern_deriv(b) - above), 1e-10 * std::fabs(above)) << "break " << b;
    }
    const double last = Bern_deriv(std::nextafter(52.2919, -kInf));
    EXPECT_LT(last, 0.0);
    EXPECT_LE(std::fabs(last), 1.0e-21);
    EXPECT_GT(std::fabs(last), 0.9e-21);
}

// A state on an evenly spaced mesh of `N` nodes with its own calculation set.
struct PsiState {
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();
    explicit PsiState(int N) {
        cv->calcParas = calc.get();
        cv->mesh.N = N;
    }
};

TEST(UpdatePsivar, LinearPotentialGivesConstantCoefficients) {
    PsiState s(50);
    const double slope = 0.37;
    for (int i = 0; i < 50; ++i) s.cv->psi[i] = -3.0 + slope * i;
    update_psivar(*s.cv);
    const CalculationVariables& cv = *s.cv;
    for (const auto* a : {&cv.Bern_n_plus, &cv.Bern_n_min, &cv.Bern_p_plus, &cv.Bern_p_min, &cv.Bern_deriv_n_plus,
                          &cv.Bern_deriv_n_min, &cv.Bern_deriv_p_plus, &cv.Bern_deriv_p_min})
        EXPECT_EQ((*a)[0], 0.0);
    for (int i = 1; i < 50; ++i) {
        EXPECT_NEAR(cv.Bern_n_plus[i], ReferenceBern(slope), 1e-12) << i;
        EXPECT_NEAR(cv.Bern_p_plus[i], ReferenceBern(slope), 1e-12) << i;
        EXPECT_NEAR(cv.Bern_n_min[i], ReferenceBern(-slope), 1e-12) << i;
        EXPECT_NEAR(cv.Bern_p_min[i], ReferenceBern(-slope), 1e-12) << i;
        EXPECT_NEAR(cv.Bern_deriv_n_plus[i], ReferenceBernDeriv(slope), 1e-12) << i;
        EXPECT_NEAR(cv.Bern_deriv_n_min[i], ReferenceBernDeriv(-slope), 1e-12) << i;
        EXPECT_NEAR(cv.Bern_deriv_p_plus[i], ReferenceBernDeriv(slope), 1e-12) << i;
        EXPECT_NEAR(cv.Bern_deriv_p_min[i], ReferenceBernDeriv(-slope), 1e-12) << i;
    }
    for (int i = 0; i < 50; ++i) {
        EXPECT_NEAR(cv.exp_psi[i] * cv.exp_min_psi[i], 1.0, 1e-15);
        EXPECT_NEAR(std::log(cv.exp_psi[i]), cv.psi[i], 1e-14);
    }
}

// e^psi and e^-psi of every node are the maths library's exp to the bit, also where the value
// overflows, underflows into subnormals or to zero, and for zeros of either sign.
TEST(UpdatePsivar, ExponentialsAreTheLibrarysExpToTheBit) {
    const std::vector<double> psi = {0.0,  -0.0,  1e-300, -1e-17, 0.37,   -0.37, 1.0,    -2.5,   37.4295, -41.1467,
                                     88.7, -88.7, 700.0,  709.78, 709.79, 710.0, -708.4, -740.0, -745.1,  -746.0};
    PsiState s(static_cast<int>(psi.size()));
    CalculationVariables& cv = *s.cv;
    std::copy(psi.begin(), psi.end(), cv.psi.begin());
    update_psivar(cv);
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (std::size_t i = 0; i < psi.size(); ++i) {
        EXPECT_EQ(bits(cv.exp_psi[i]), bits(std::exp(psi[i]))) << psi[i];
        EXPECT_EQ(bits(cv.exp_min_psi[i]), bits(std::exp(-psi[i]))) << psi[i];
    }
}

TEST(UpdatePsivar, OneNodeMeshSetsNodeZeroOnly) {
    PsiState s(1);
    CalculationVariables& cv = *s.cv;
    cv.psi[0] = 2.0;
    cv.psi[1] = 5.0;
    for (auto* a : {&cv.exp_psi, &cv.exp_min_psi, &cv.Bern_n_plus, &cv.Bern_n_min, &cv.Bern_p_plus, &cv.Bern_p_min,
                    &cv.Bern_deriv_n_plus, &cv.Bern_deriv_n_min, &cv.Bern_deriv_p_plus, &cv.Bern_deriv_p_min})
        a->fill(7.0);
    update_psivar(cv);
    EXPECT_DOUBLE_EQ(cv.exp_psi[0], std::exp(2.0));
    EXPECT_DOUBLE_EQ(cv.exp_min_psi[0], std::exp(-2.0));
    EXPECT_EQ(cv.exp_psi[1], 7.0);
    for (const auto* a : {&cv.Bern_n_plus, &cv.Bern_n_min, &cv.Bern_p_plus, &cv.Bern_p_min, &cv.Bern_deriv_n_plus,
                          &cv.Bern_deriv_n_min, &cv.Bern_deriv_p_plus, &cv.Bern_deriv_p_min}) {
        EXPECT_EQ((*a)[0], 0.0);
        EXPECT_EQ((*a)[1], 7.0);
    }
}

// A conduction band made flat by its band shift: the electrons see no drift (B = 1 both ways)
// while the holes see the whole potential step.
TEST(UpdatePsivar, BandShiftsEnterTheArguments) {
    PsiState s(20);
    CalculationVariables& cv = *s.cv;
    for (int i = 0; i < 20; ++i) {
        cv.psi[i] = 0.2 * i * i / 20.0;
        s.calc->Ecshift_x[i] = -cv.psi[i];
        s.calc->Evshift_x[i] = 0.5 * cv.psi[i];
    }
    update_psivar(cv);
    for (int i = 1; i < 20; ++i) {
        EXPECT_DOUBLE_EQ(cv.Bern_n_plus[i], 1.0) << i;
        EXPECT_DOUBLE_EQ(cv.Bern_n_min[i], 1.0) << i;
        EXPECT_DOUBLE_EQ(cv.Bern_deriv_n_plus[i], -0.5) << i;
        const double dp = 1.5 * (cv.psi[i] - cv.psi[i - 1]);
        EXPECT_NEAR(cv.Bern_p_plus[i], ReferenceBern(dp), 1e-12) << i;
        EXPECT_NEAR(cv.Bern_p_min[i], ReferenceBern(-dp), 1e-12) << i;
        EXPECT_NEAR(cv.Bern_p_plus[i] - cv.Bern_p_min[i], -dp, 1e-12) << i;
    }
}

// A state without a calculation set has no band shifts: its arrays are those of a state whose set
// shifts no band, to the bit, zeros of either sign in the potential included.
TEST(UpdatePsivar, AStateWithoutASetTakesNoBandShifts) {
    const std::vector<double> psi = {-0.0, 0.0, 0.37, -1.2, -1.2, 1e-12, -0.0, 4.0, 3.9995, 60.0, -2.0};
    const int N = static_cast<int>(psi.size());
    PsiState with(N);
    const auto state = std::make_unique<CalculationVariables>();
    CalculationVariables& bare = *state;
    bare.mesh.N = N;
    ASSERT_EQ(bare.calcParas, nullptr);
    std::copy(psi.begin(), psi.end(), with.cv->psi.begin());
    std::copy(psi.begin(), psi.end(), bare.psi.begin());
    update_psivar(*with.cv);
    update_psivar(bare);
    for (const psitest::Array a : psitest::kPsiArrays)
        for (int i = 0; i < N; ++i)
            EXPECT_EQ(std::bit_cast<std::uint64_t>((bare.*a)[i]), std::bit_cast<std::uint64_t>(((*with.cv).*a)[i]))
                << i;
}

// The values of an interval are formed together (shared expm1, divisions two at a time): each is
// the one Bern and Bern_deriv give for its own argument, to the bit, at every break point and its
// neighbours of both signs, for electrons and, with band shifts, for holes with other arguments.
TEST(UpdatePsivar, EachIntervalTakesTheValuesOfItsOwnArguments) {
    std::vector<double> xs = Arguments(60.0, true);
    xs.push_back(0.0);
    xs.push_back(-0.0);
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    const int N = MAX_NUM_MESHPOINTS;
    const int perState = (N - 1) / 2;
    int holesApart = 0, checked = 0;
    for (std::size_t first = 0; first < xs.size(); first += perState) {
        PsiState s(N);
        CalculationVariables& cv = *s.cv;
        // Potential 0, x, 0, x', ...: the intervals take the arguments x and -x exactly.
        for (int i = 0; i < N; ++i) {
            cv.psi[i] = i % 2 == 1 ? xs[(first + i / 2) % xs.size()] : 0.0;
            s.calc->Evshift_x[i] = i % 3 == 0 ? 0.75 : 0.0;
        }
        update_psivar(cv);
        for (int i = 1; i < N; ++i) {
            const double dn = cv.psi[i] - cv.psi[i - 1], dnRev = cv.psi[i - 1] - cv.psi[i];
            const double dp = (cv.psi[i] + s.calc->Evshift_x[i]) - (cv.psi[i - 1] + s.calc->Evshift_x[i - 1]);
            const double dpRev = (cv.psi[i - 1] + s.calc->Evshift_x[i - 1]) - (cv.psi[i] + s.calc->Evshift_x[i]);
            holesApart += dp != dn ? 1 : 0;
            ++checked;
            EXPECT_EQ(bits(cv.Bern_n_plus[i]), bits(Bern(dn))) << "argument " << dn;
            EXPECT_EQ(bits(cv.Bern_n_min[i]), bits(Bern(dnRev))) << "argument " << dnRev;
            EXPECT_EQ(bits(cv.Bern_deriv_n_plus[i]), bits(Bern_deriv(dn))) << "argument " << dn;
            EXPECT_EQ(bits(cv.Bern_deriv_n_min[i]), bits(Bern_deriv(dnRev))) << "argument " << dnRev;
            EXPECT_EQ(bits(cv.Bern_p_plus[i]), bits(Bern(dp))) << "argument " << dp;
            EXPECT_EQ(bits(cv.Bern_p_min[i]), bits(Bern(dpRev))) << "argument " << dpRev;
            EXPECT_EQ(bits(cv.Bern_deriv_p_plus[i]), bits(Bern_deriv(dp))) << "argument " << dp;
            EXPECT_EQ(bits(cv.Bern_deriv_p_min[i]), bits(Bern_deriv(dpRev))) << "argument " << dpRev;
        }
    }
    EXPECT_GT(holesApart, checked / 2);
}

// The arrays of a state on a new mesh formed with those of the old one at hand: a node takes the
// old node's values only where the arguments have the same bits, so every value is the one a fresh
// update_psivar forms, whatever the map says: kept nodes with the same potential, with a potential
// moved by one rounding, with other band shifts, nodes mapped to a node of another potential, new
// nodes, and a map beyond the old mesh.
TEST(UpdatePsivar, ValuesTakenFromAnEarlierMeshAreThoseOfAFreshUpdate) {
    const int oldN = 40, newN = 61;
    PsiState before(oldN);
    for (int i = 0; i < oldN; ++i) {
        before.cv->psi[i] = 12.0 * std::tanh((i - 20.0) / 6.0);
        before.calc->Ecshift_x[i] = i < 25 ? 0.0 : -0.3;
        before.calc->Evshift_x[i] = i < 15 ? 0.0 : 0.45;
    }
    update_psivar(*before.cv);
    PsiVariables kept;
    KeepPsiVariables(*before.cv, kept);

    // New mesh: the old nodes at the even new nodes, new nodes between them.
    PsiState after(newN);
    std::vector<int> from(newN, -1);
    for (int j = 0; j < newN; ++j) {
        if (j % 2 == 0 && j / 2 < oldN) {
            from[j] = j / 2;
            after.cv->psi[j] = before.cv->psi[j / 2];
            after.calc->Ecshift_x[j] = before.calc->Ecshift_x[j / 2];
            after.calc->Evshift_x[j] = before.calc->Evshift_x[j / 2];
        } else {
            const int k = std::min(j / 2, oldN - 2);
            after.cv->psi[j] = 0.5 * (before.cv->psi[k] + before.cv->psi[k + 1]);
            after.calc->Ecshift_x[j] = before.calc->Ecshift_x[k];
            after.calc->Evshift_x[j] = before.calc->Evshift_x[k];
        }
    }
    // The old nodes 0 to 5 sit next to each other on the new mesh as well (the intervals kept).
    for (int j = 1; j < 6; ++j) {
        from[j] = j;
        after.cv->psi[j] = before.cv->psi[j];
    }
    after.cv->psi[10] = std::nextafter(after.cv->psi[10], 1e300);  // one rounding off
    after.calc->Ecshift_x[30] += 1e-3;                              // another shift, electrons
    after.calc->Evshift_x[34] -= 1e-3;                              // another shift, holes
    from[40] = 3;                                                   // a node of another potential
    from[7] = oldN + 5;                                             // beyond the old mesh
    from[60] = oldN - 1;
    after.cv->psi[60] = before.cv->psi[oldN - 1];

    update_psivar(*after.cv, kept, from.data());
    PsiState fresh(newN);
    fresh.cv->psi = after.cv->psi;
    fresh.calc->Ecshift_x = after.calc->Ecshift_x;
    fresh.calc->Evshift_x = after.calc->Evshift_x;
    update_psivar(*fresh.cv);
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (const psitest::Array a : psitest::kPsiArrays)
        for (int j = 0; j < newN; ++j)
            ASSERT_EQ(bits(((*after.cv).*a)[j]), bits(((*fresh.cv).*a)[j])) << "node " << j;
}

}  // namespace
