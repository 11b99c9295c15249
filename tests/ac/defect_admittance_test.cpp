// Admittance of solved cells with bulk defects: at low frequency the conductance is the derivative
// of the DC current and the capacitance that of the charge, with a deep acceptor the capacitance
// steps down where the trap stops following (at twice its emission rate), distributions narrow
// against kT-scale occupations give the single level's admittance, and hostile defects leave the
// solve finite.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ac/ac_terms.h"
#include "ac/bulk_ac_terms.h"
#include "tests/ac/ac_fixture.h"
#include "tests/support/defect_fixture.h"

using namespace actest;
using devicetest::DefectSpec;
using devicetest::Doped;
using devicetest::FlatBandInput;
using devicetest::LayerSpec;
using devicetest::LevelSpec;

namespace {

// Junction J: p+ 0.2 um (Na 1e19 cm^-3) on n 3 um (Nd 1e16 cm^-3), flat-band contacts, 300 K
// (kT/q 0.0259 V, NC 2.8e19 cm^-3, vth 1e7 cm/s), dark.
std::unique_ptr<InputParameters> JunctionJ() {
    return FlatBandInput({Doped(0.2e-6, 0.0, 1e25), Doped(3e-6, 1e22, 0.0)}, 300.0);
}

// A single level: kind, energy (eV) in its reference, cross sections 1e-15 cm^2.
DefectSpec SingleLevel(int type, int kind, double Et, int reference, double Nt) {
    DefectSpec d;
    d.type = type;
    d.Nt = Nt;
    LevelSpec l;
    l.kind = kind;
    l.Et = Et;
    l.reference = reference;
    l.sigma_n = l.sigma_p = 1e-19;
    d.levels = {l};
    return d;
}

// The midgap recombination level (1e14 cm^-3) and the acceptor 0.40 eV below EC (1e15 cm^-3).
DefectSpec MidgapNeutral() { return SingleLevel(DEFTYPE_NEUTRAL, DEFLEVTYPE_NEUTRAL, 0.56, EREF_ABOVE_EV, 1e20); }
DefectSpec DeepAcceptor() { return SingleLevel(DEFTYPE_ACCEPTOR, DEFLEVTYPE_0_MIN, 0.40, EREF_BELOW_EC, 1e21); }

constexpr double kLowFrequency = 1e-3;  // Hz

TEST(DefectAdmittance, LowFrequencyConductanceIsTheDerivativeOfTheCurrent) {
    auto input = JunctionJ();
    devicetest::AddDefect(*input, 0, MidgapNeutral());
    devicetest::AddDefect(*input, 1, MidgapNeutral());
    SolvedCell cell(std::move(input));
    ASSERT_TRUE(cell.ok);
    for (double V : {0.3, 0.5}) {
        SCOPED_TRACE(V);
        const Derivatives d = CentralDifferences(cell, V, 0.5e-3);
        ASSERT_TRUE(d.ok);
        const Admittance y = SmallSignalPoint(cell.cv(), kLowFrequency);
        ASSERT_EQ(0, y.result);
        ASSERT_GT(d.dJ, 0.0);
        EXPECT_NEAR(d.dJ, y.G, 5e-3 * d.dJ);
    }
}

// The low-frequency capacitance against the holes that pass the p contact (by neutrality the free
// and trapped electrons that pass the other), and what the acceptor adds to either.
struct ChargeCase {
    const char* name;
    int useinterfacecharge;
    bool absolute;  // whether the capacitance itself is held to the change of the holes
};

class DeepAcceptorCharge : public ::testing::TestWithParam<ChargeCase> {};

TEST_P(DeepAcceptorCharge, LowFrequencyCapacitanceIsTheChangeOfTheHoles) {
    double C[2][2], qdP[2][2];  // [with the acceptor][bias]
    const double biases[2] = {0.0, -1.0};
    for (int withTrap = 0; withTrap < 2; ++withTrap) {
        auto input = JunctionJ();
        if (withTrap == 1) devicetest::AddDefect(*input, 1, DeepAcceptor());
        SolvedCell cell(std::move(input), GetParam().useinterfacecharge);
        ASSERT_TRUE(cell.ok);
        for (int b = 0; b < 2; ++b) {
            const Derivatives d = CentralDifferences(cell, biases[b], 0.5e-3);
            ASSERT_TRUE(d.ok);
            const Admittance y = SmallSignalPoint(cell.cv(), kLowFrequency);
            ASSERT_EQ(0, y.result);
            C[withTrap][b] = y.C;
            qdP[withTrap][b] = d.qdP;
        }
    }
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(biases[b]);
        if (GetParam().absolute) {
            EXPECT_NEAR(qdP[1][b], C[1][b], 5e-3 * qdP[1][b]);
        }
        const double trapDC = qdP[1][b] - qdP[0][b], trapAC = C[1][b] - C[0][b];
        EXPECT_GT(trapDC, 0.005 * qdP[1][b]);  // the acceptor adds to the charge
        EXPECT_NEAR(trapDC, trapAC, 2e-4 * qdP[1][b]);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DeepAcceptorCharge,
                         ::testing::Values(ChargeCase{"HalfBoxes", 1, true}, ChargeCase{"NodeTerms", 0, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// The acceptor's emission rate e_n = sigma v NC exp(-0.40 / kT) = 5.4942e4 /s: where the level
// crosses the Fermi level it relaxes at 2 e_n, so the capacitance falls from its low- to its
// high-frequency value around omega = 2 e_n, and -omega dC/domega peaks near f = e_n / pi.
//
// More closely: across the crossing point n / n1 = u runs through all values, the traps there
// relax at e_n (1 + u) and carry the weight u / (1 + u)^2 per unit of ln u, so -omega dC/domega is
// the sum of their Debye peaks, which puts its maximum a little below 2 e_n.
double DebyeSumPeak() {
    const auto spectrum = [](double w) {  // omega in units of e_n
        double sum = 0.0;
        for (int k = 0; k <= 6000; ++k) {
            const double u = std::exp(-30.0 + 0.01 * k), x = std::pow(w / (1.0 + u), 2);
            sum += u / ((1.0 + u) * (1.0 + u)) * 2.0 * x / ((1.0 + x) * (1.0 + x));
        }
        return sum;
    };
    double best = 1.0;
    for (double w = 1.0; w <= 3.0; w += 1e-3)
        if (spectrum(w) > spectrum(best)) best = w;
    return best;
}

TEST(DeepAcceptorStep, CapacitanceFallsAtTwiceTheEmissionRate) {
    const double en = 1e-19 * 1e5 * 2.8e25 * std::exp(-0.40 / 0.0259);
    EXPECT_NEAR(5.4942e4, en, 1e-4 * en);  // the closed form
    const double theory = DebyeSumPeak() * en / (2.0 * kPi);
    EXPECT_NEAR(0.91 * en / kPi, theory, 0.01 * en / kPi);
    // Junction J with its n layer cut to 0.6 um (it holds the depletion region and the crossing
    // point at 0 V), so that the mesh resolves the step of the occupation, about 10 nm wide.
    auto input = FlatBandInput({Doped(0.2e-6, 0.0, 1e25), Doped(0.6e-6, 1e22, 0.0)}, 300.0);
    devicetest::AddDefect(*input, 1, DeepAcceptor());
    SolvedCell cell(std::move(input));
    ASSERT_TRUE(cell.ok);
    // Ten points a decade from 100 Hz to 100 MHz.
    std::vector<double> f, C;
    for (int k = 0; k <= 60; ++k) {
        f.push_back(100.0 * std::pow(10.0, k / 10.0));
        const Admittance y = SmallSignalPoint(cell.cv(), f.back());
        ASSERT_EQ(0, y.result) << f.back();
        C.push_back(y.C);
    }
    EXPECT_GT(C.front(), 1.03 * C.back());  // a step
    for (std::size_t k = 1; k < C.size(); ++k) EXPECT_LE(C[k], C[k - 1] * (1.0 + 1e-9)) << f[k];
    // -dC / dln(omega) at the midpoints, its peak refined by a parabola in ln f.
    std::vector<double> slope;
    for (std::size_t k = 1; k < C.size(); ++k) slope.push_back(-(C[k] - C[k - 1]) / std::log(f[k] / f[k - 1]));
    std::size_t top = 1;
    for (std::size_t k = 1; k + 1 < slope.size(); ++k)
        if (slope[k] > slope[top]) top = k;
    ASSERT_GT(top, 0u);
    ASSERT_LT(top + 1, slope.size());
    const double a = slope[top - 1], b = slope[top], c = slope[top + 1];
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);  // in steps of a tenth of a decade
    const double peak = std::sqrt(f[top] * f[top + 1]) * std::pow(10.0, shift / 10.0);
    EXPECT_NEAR(en / kPi, peak, 0.1 * en / kPi);
    EXPECT_NEAR(theory, peak, 0.03 * theory);
}

// ---------------------------------------------------------------------------------------------
// A band of levels about midgap with the single level's whole density, 7 points: where the
// steady states agree to 1e-3 the low-frequency admittances do too.
struct BandCase {
    const char* name;
    int distribution;
    double Ekar;
};

class MidgapBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(MidgapBand, LowFrequencyAdmittanceOfTheSingleLevel) {
    double G[2], C[2], P[2];
    for (int variant = 0; variant < 2; ++variant) {
        auto input = JunctionJ();
        DefectSpec d = SingleLevel(DEFTYPE_ACCEPTOR, DEFLEVTYPE_0_MIN, 0.56, EREF_ABOVE_EV, 1e20);
        if (variant == 1) {
            d.levels[0].distribution = GetParam().distribution;
            d.levels[0].Ekar = GetParam().Ekar;
        }
        devicetest::AddDefect(*input, 1, d);
        input->convParas.defectdiscretisations = 7;
        SolvedCell cell(std::move(input));
        ASSERT_TRUE(cell.ok);
        ASSERT_TRUE(cell.MoveTo(0.3));
        const Admittance y = SmallSignalPoint(cell.cv(), kLowFrequency);
        ASSERT_EQ(0, y.result);
        G[variant] = y.G;
        C[variant] = y.C;
        P[variant] = FreeCarriers(cell.cv()).P;
    }
    ASSERT_NEAR(P[0], P[1], 1e-3 * P[0]);
    EXPECT_NEAR(G[0], G[1], 1e-3 * G[0]);
    EXPECT_NEAR(C[0], C[1], 1e-3 * C[0]);
}

INSTANTIATE_TEST_SUITE_P(Table, MidgapBand,
                         ::testing::Values(BandCase{"Uniform", ENERGYDISTR_UNIFORM, 0.2},
                                           BandCase{"Gauss", ENERGYDISTR_GAUSS, 0.05}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// Hostile defects: every block finite, the solve 0 or -1, never a number that is not one.
struct HostileCase {
    const char* name;
    DefectSpec defect;
    double Eg;
    double T;
};

std::vector<HostileCase> HostileCases() {
    std::vector<HostileCase> cases;
    {
        // Zero cross sections on the second of two levels.
        DefectSpec d = SingleLevel(DEFTYPE_AMPHOTERIC, DEFLEVTYPE_PLUS_0, 0.4, EREF_ABOVE_EV, 1e21);
        LevelSpec second = d.levels[0];
        second.kind = DEFLEVTYPE_0_MIN;
        second.Et = 0.7;
        second.sigma_n = second.sigma_p = 0.0;
        d.levels.push_back(second);
        cases.push_back({"ZeroCrossSections", d, 1.12, 300.0});
    }
    {
        // No hole capture on a level 0.1 eV above EV in a 3.4 eV gap at 50 K: the level can only
        // fill.
        DefectSpec d = SingleLevel(DEFTYPE_ACCEPTOR, DEFLEVTYPE_0_MIN, 0.1, EREF_ABOVE_EV, 1e21);
        d.levels[0].sigma_p = 0.0;
        cases.push_back({"NoHoleCaptureWideGapCold", d, 3.4, 50.0});
    }
    {
        // A distributed first level with a single second level.
        DefectSpec d = SingleLevel(DEFTYPE_AMPHOTERIC, DEFLEVTYPE_PLUS_0, 0.4, EREF_ABOVE_EV, 1e21);
        d.levels[0].distribution = ENERGYDISTR_GAUSS;
        d.levels[0].Ekar = 0.05;
        LevelSpec second = d.levels[0];
        second.kind = DEFLEVTYPE_0_MIN;
        second.distribution = ENERGYDISTR_SINGLE;
        second.Et = 0.7;
        d.levels.push_back(second);
        cases.push_back({"DistributedFirstLevel", d, 1.12, 300.0});
    }
    return cases;
}

class HostileDefect : public ::testing::TestWithParam<HostileCase> {};

// On every steady state the DC solver reaches (a failed one is no state to linearise).
TEST_P(HostileDefect, EveryBlockFiniteAndTheSolveNeverNaN) {
    const HostileCase& c = GetParam();
    static ACTerms terms;
    int solved = 0;
    for (const auto& [Nd, Na] : {std::pair{1e22, 0.0}, std::pair{0.0, 1e22}}) {
        SCOPED_TRACE(Nd > 0 ? "n type" : "p type");
        LayerSpec layer = Doped(2e-6, Nd, Na);
        layer.Eg = c.Eg;
        auto input = FlatBandInput({layer}, c.T);
        devicetest::AddDefect(*input, 0, c.defect);
        auto dev = std::make_unique<devicetest::Device>(std::move(input));
        ASSERT_EQ(0, dev->Build(c.T));
        CalculationVariables& cv = *dev->cv;
        equilibrium(cv);
        if (cv.iter_all < 0) continue;
        ++solved;
        cv.gp = dev->gen.get();
        for (double f : {0.0, 1e-3, 1e3, 1e9}) {
            SCOPED_TRACE(f);
            omega_us = 2.0 * kPi * f;
            omega = omega_us * schaal.time;
            totale_acr_bijdrage_multilevel(cv, terms);
            for (int i = 0; i < cv.mesh.N; ++i)
                for (const auto& row : terms[i].m)
                    for (const Complex& z : row) ASSERT_TRUE(std::isfinite(z.re) && std::isfinite(z.im)) << i;
            if (f == 0.0) continue;
            const Admittance y = SmallSignalPoint(cv, f);
            EXPECT_TRUE(y.result == 0 || y.result == -1);
            if (y.result == 0) {
                EXPECT_TRUE(std::isfinite(y.G) && std::isfinite(y.C));
            }
        }
    }
    EXPECT_GT(solved, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileDefect, ::testing::ValuesIn(HostileCases()),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
