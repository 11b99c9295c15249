// The small-signal response of a bulk defect at one node: one charged level against its closed
// forms, chains of two to four levels against the same chains solved in exact rational arithmetic
// (tests/ac/defect_chain_cases.py), and levels without rates.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "ac/defect_ac_response.h"

namespace {

using cd = std::complex<double>;
cd Z(Complex c) { return {c.re, c.im}; }

// ---------------------------------------------------------------------------------------------
// One charged level, Nc_ref = Nv_ref = 1 (ni^2 = 1), n = E U and p = V / E. Emission from
// n1 = 4 and p1 = 0.25: en ep = cn cp ni^2 exactly.
struct OneLevelCase {
    const char* name;
    double U, V, E;
    double ratio;  // omega / beta
};

DefectNodeState OneLevel(const OneLevelCase& c) {
    DefectNodeState s;
    s.levels = 1;
    s.q0 = 0;
    s.Nt = 3.0;
    s.U = c.U;
    s.V = c.V;
    s.n = c.E * c.U;
    s.p = c.V / c.E;
    s.ni2 = 1.0;
    s.box = 0.02;
    s.level[0] = {2.0, 0.5, 8.0, 0.125, 0.0, 0.0};
    const double alpha = 2.0 * s.n + 0.125, beta = 0.5 * s.p + 8.0;
    s.phi[0] = beta / (alpha + beta);
    s.phi[1] = alpha / (alpha + beta);
    return s;
}

class OneChargedLevel : public ::testing::TestWithParam<OneLevelCase> {};

TEST_P(OneChargedLevel, ClosedForms) {
    const OneLevelCase& c = GetParam();
    const DefectNodeState s = OneLevel(c);
    const DefectLevelRates& r = s.level[0];
    const double alpha = r.cn * s.n + r.ep, beta = r.cp * s.p + r.en;
    const double omega = c.ratio * beta;
    DefectResponse out;
    const ComplexMatrix3x3 b = DefectNodeBlock(s, omega, &out);

    const cd delta{alpha + beta, omega};
    const double W[3] = {s.phi[0] * r.cn * s.n + s.phi[1] * r.cp * s.p, s.phi[0] * r.cn * s.n, s.phi[1] * r.cp * s.p};
    const auto near = [](cd expected, cd got, double rel) {
        return std::abs(got - expected) <= rel * std::abs(expected);
    };
    for (int col = 0; col < 3; ++col) {
        SCOPED_TRACE(col);
        const cd ns = W[col] / delta;
        EXPECT_TRUE(near(ns, Z(out.Ns[col][1]), 1e-12)) << Z(out.Ns[col][1]) << " " << ns;
        EXPECT_TRUE(near(-ns, Z(out.Ns[col][0]), 1e-12)) << Z(out.Ns[col][0]);
        EXPECT_TRUE(near(-s.Nt * ns, Z(b.m[0][col]), 1e-12)) << Z(b.m[0][col]);
        // The responses keep the sum of the probabilities.
        const double largest = std::max(std::abs(Z(out.Ns[col][0])), std::abs(Z(out.Ns[col][1])));
        EXPECT_LE(std::abs(Z(out.Ns[col][0]) + Z(out.Ns[col][1])), 1e-15 * largest);
        // Electron minus hole capture is the change of the trapped electrons per unit time.
        const cd balance = Z(out.B[col]) - Z(out.A[col]);
        const cd trapped = cd{0.0, omega} * Z(out.Ns[col][1]);
        EXPECT_LE(std::abs(balance - trapped), 1e-12 * std::max(std::abs(Z(out.B[col])), std::abs(Z(out.A[col]))));
    }
    const double bn = s.box * s.Nt;
    const cd e11 = -bn * r.cn * s.n * s.phi[0] * cd{r.cp * s.p + r.ep, omega} / delta;
    const cd e22 = bn * r.cp * s.p * s.phi[1] * cd{r.cn * s.n + r.en, omega} / delta;
    EXPECT_TRUE(near(e11, Z(b.m[1][1]), 1e-12)) << Z(b.m[1][1]) << " " << e11;
    EXPECT_TRUE(near(e22, Z(b.m[2][2]), 1e-12)) << Z(b.m[2][2]) << " " << e22;
    if (omega == 0.0) {
        for (int col = 0; col < 3; ++col) {
            for (int row = 0; row < 3; ++row) EXPECT_EQ(0.0, b.m[row][col].im);
            EXPECT_EQ(b.m[1][col].re, b.m[2][col].re);
        }
    }
    if (c.ratio >= 1e12) {
        // Far above the rates the occupation stands still: only the direct capture is left.
        EXPECT_LE(std::abs(Z(b.m[0][1])), 1.000001 * s.Nt * W[1] / omega);
        EXPECT_NEAR(-bn * r.cn * s.n * s.phi[0], b.m[1][1].re, 1e-11 * bn * r.cn * s.n * s.phi[0]);
        EXPECT_NEAR(bn * r.cp * s.p * s.phi[1], b.m[2][2].re, 1e-11 * bn * r.cp * s.p * s.phi[1]);
    }
}

std::vector<OneLevelCase> OneLevelCases() {
    std::vector<OneLevelCase> cases;
    const struct {
        const char* name;
        double U, V, E;
    } states[] = {
        {"LowInjectionN", 1.0, 1.0, 1e4}, {"LowInjectionP", 2.0, 0.3, 1e-5}, {"HighInjection", 3e5, 2e5, 1.0}};
    const struct {
        const char* name;
        double r;
    } ratios[] = {{"Zero", 0.0}, {"Slow", 1e-6}, {"Equal", 1.0}, {"Fast", 1e6}, {"Far", 1e12}};
    for (const auto& s : states)
        for (const auto& r : ratios) cases.push_back({s.name, s.U, s.V, s.E, r.r});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, OneChargedLevel, ::testing::ValuesIn(OneLevelCases()), [](const auto& i) {
    const OneLevelCase& c = i.param;
    const char* r = c.ratio == 0.0   ? "Zero"
                    : c.ratio < 1e-3 ? "Slow"
                    : c.ratio < 10   ? "Equal"
                    : c.ratio < 1e9  ? "Fast"
                                     : "Far";
    return std::string(c.name) + r;
});

// ---------------------------------------------------------------------------------------------
// Chains of two to four levels against the exact solution.
struct ChainCase {
    int levels, degeneracy;
    double n, p, U, V, omega;
    int q0;
    std::vector<std::array<double, 6>> rates;
    std::vector<double> phi;
    double block[9][2];
};

const std::vector<ChainCase>& ChainCases() {
    static const std::vector<ChainCase> cases = {
#include "tests/ac/defect_chain_cases.inc"
    };
    return cases;
}

DefectNodeState ChainState(const ChainCase& c) {
    DefectNodeState s;
    s.levels = c.levels;
    s.q0 = c.q0;
    s.Nt = 2.5;
    s.n = c.n;
    s.p = c.p;
    s.U = c.U;
    s.V = c.V;
    s.ni2 = 1.0;
    s.box = 0.01;
    for (int k = 0; k < c.levels; ++k) {
        const auto& r = c.rates[k];
        s.level[k] = {r[0], r[1], r[2], r[3], r[4], r[5]};
    }
    for (int k = 0; k <= c.levels; ++k) s.phi[k] = c.phi[k];
    return s;
}

// The recursion of the chain from its emptiest state, normalised at the end: exact in exact
// arithmetic, but its terms grow like powers of omega / beta and the normalisation subtracts them.
std::array<cd, MAX_DEFECT_STATES> RecursionResponse(const DefectNodeState& s, double omega, int col) {
    const int N = s.levels;
    std::array<cd, MAX_DEFECT_STATES> h{}, d{};
    h[0] = 1.0;
    cd P = 1.0, D = 0.0;
    for (int k = 0; k < N; ++k) {
        const DefectLevelRates& r = s.level[k];
        const double a = r.cn * s.n + r.ep + r.gp, b = r.cp * s.p + r.en + r.gn;
        const double w[3] = {(s.phi[k] * r.cn * s.n + s.phi[k + 1] * r.cp * s.p) / b, s.phi[k] * r.cn * s.n / b,
                             s.phi[k + 1] * r.cp * s.p / b};
        const cd jw{0.0, omega / b};
        h[k + 1] = P * jw + (a / b) * h[k];
        d[k + 1] = D * jw + (a / b) * d[k] + w[col];
        P += h[k + 1];
        D += d[k + 1];
    }
    std::array<cd, MAX_DEFECT_STATES> ns{};
    for (int k = 0; k <= N; ++k) ns[k] = d[k] - h[k] * D / P;
    return ns;
}

TEST(DefectChains, AgreeWithTheExactSolutionAtEveryFrequency) {
    int recursionMisses = 0;
    for (const ChainCase& c : ChainCases()) {
        SCOPED_TRACE(::testing::Message()
                     << c.levels << " levels, degeneracy " << c.degeneracy << ", n " << c.n << ", omega " << c.omega);
        const DefectNodeState s = ChainState(c);
        DefectResponse out;
        const ComplexMatrix3x3 b = DefectNodeBlock(s, c.omega, &out);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                const cd expected{c.block[3 * row + col][0], c.block[3 * row + col][1]};
                EXPECT_LE(std::abs(Z(b.m[row][col]) - expected), 1e-10 * std::abs(expected))
                    << row << col << " " << Z(b.m[row][col]) << " " << expected;
            }
        // The trapped-charge row is the recursion's charge where the recursion keeps its digits,
        // and misses it far above the rates.
        for (int col = 0; col < 3; ++col) {
            const auto ns = RecursionResponse(s, c.omega, col);
            cd Q = 0.0;
            for (int k = 0; k <= c.levels; ++k) Q += static_cast<double>(c.q0 - k) * s.Nt * ns[k];
            const cd expected{c.block[col][0], c.block[col][1]};
            if (std::abs(Q - expected) > 1e-10 * std::abs(expected)) ++recursionMisses;
        }
    }
    EXPECT_GT(recursionMisses, 0);  // the table reaches where the recursion fails
}

TEST(DefectChains, ResponsesKeepTheirSumAndTheBalanceOfTheTrappedElectrons) {
    for (const ChainCase& c : ChainCases()) {
        const DefectNodeState s = ChainState(c);
        DefectResponse out;
        DefectNodeBlock(s, c.omega, &out);
        for (int col = 0; col < 3; ++col) {
            cd sum = 0.0, electrons = 0.0;
            double largest = 0.0;
            for (int k = 0; k <= c.levels; ++k) {
                sum += Z(out.Ns[col][k]);
                electrons += static_cast<double>(k) * Z(out.Ns[col][k]);
                largest = std::max(largest, std::abs(Z(out.Ns[col][k])));
            }
            EXPECT_LE(std::abs(sum), 4e-15 * largest) << c.levels << " " << c.omega;
            const cd balance = Z(out.B[col]) - Z(out.A[col]);
            EXPECT_LE(std::abs(balance - cd{0.0, c.omega} * electrons),
                      1e-12 * std::max(std::abs(Z(out.B[col])), std::abs(Z(out.A[col]))))
                << c.levels << " " << c.omega;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Levels without rates: every block finite, and the states the steady state leaves empty do not
// respond.
TEST(DefectLevelsWithoutRates, StayFiniteAndLeaveTheEmptyStatesAlone) {
    DefectNodeState s;
    s.levels = 3;
    s.q0 = 1;
    s.Nt = 1.0;
    s.n = 2.0;
    s.p = 0.5;
    s.U = s.V = 1.0;
    s.ni2 = 1.0;
    s.box = 0.1;
    // Level 1 neither gains nor loses an electron: states 2 and 3 are empty.
    s.level[0] = {1.0, 1.0, 1.0, 1.0, 0.0, 0.0};
    s.level[1] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    s.level[2] = {1.0, 1.0, 1.0, 1.0, 0.0, 0.0};
    s.phi = {1.5 / 4.5, 3.0 / 4.5, 0.0, 0.0, 0.0};  // alpha 2 + 1, beta 0.5 + 1
    for (double omega : {0.0, 1e-3, 1.0, 1e9}) {
        DefectResponse out;
        const ComplexMatrix3x3 b = DefectNodeBlock(s, omega, &out);
        for (const auto& row : b.m)
            for (const Complex& z : row) EXPECT_TRUE(std::isfinite(z.re) && std::isfinite(z.im)) << omega;
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(0.0, std::abs(Z(out.Ns[col][2])));
            EXPECT_EQ(0.0, std::abs(Z(out.Ns[col][3])));
        }
        // The two lowest states behave as one level alone.
        DefectNodeState one = s;
        one.levels = 1;
        DefectResponse single;
        DefectNodeBlock(one, omega, &single);
        for (int col = 0; col < 3; ++col)
            EXPECT_LE(std::abs(Z(out.Ns[col][1]) - Z(single.Ns[col][1])), 1e-14 * std::abs(Z(single.Ns[col][1])));
    }

    // No hole capture and no electron emission on level 0, which still gains electrons: the
    // defect lies wholly above it, and at omega 0 nothing divides by the vanishing rate.
    s.level[0] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    s.level[1] = {1.0, 1.0, 1.0, 1.0, 0.0, 0.0};
    s.phi = {0.0, 1.0 / 7.0, 2.0 / 7.0, 4.0 / 7.0, 0.0};
    for (double omega : {0.0, 1.0}) {
        DefectResponse out;
        const ComplexMatrix3x3 b = DefectNodeBlock(s, omega, &out);
        for (const auto& row : b.m)
            for (const Complex& z : row) EXPECT_TRUE(std::isfinite(z.re) && std::isfinite(z.im)) << omega;
        for (int col = 0; col < 3; ++col) EXPECT_EQ(0.0, std::abs(Z(out.Ns[col][0])));
    }

    // Zero cross sections and no emission on every level: no response at all.
    for (auto& l : s.level) l = {};
    const ComplexMatrix3x3 b = DefectNodeBlock(s, 1.0);
    for (const auto& row : b.m)
        for (const Complex& z : row) EXPECT_EQ(0.0, std::abs(Z(z)));
}

}  // namespace
