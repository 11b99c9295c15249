// One small-signal point on solved cells against physics: the geometric capacitance of carrier-free
// layers, the depletion capacitance of a one-sided junction from two independent Poisson solves,
// the conductance of the radiative diode, and at low frequency the derivatives of the DC road
// (the current, and the free carriers that pass the contacts) from two states at V +- dV. A cell
// mirrored (layers, contacts and bias reversed) gives the same admittance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/ac/ac_fixture.h"

using namespace actest;
using devicetest::ContactSpec;
using devicetest::Doped;
using devicetest::FlatBandInput;
using devicetest::LayerSpec;
using devicetest::MakeInput;

namespace {

// ---------------------------------------------------------------------------------------------
// Carrier-free layers: a gap of 6 eV with the contacts' work functions at mid-gap (Nc = Nv), so
// that only the displacement current flows: C = eps0 / sum(d / eps_r).
LayerSpec Insulating(double d, double eps) {
    LayerSpec s;
    s.d = d;
    s.Eg = 6.0;
    s.eps = eps;
    s.Nv = s.Nc;
    return s;
}

struct GeometricCase {
    const char* name;
    std::vector<LayerSpec> layers;
    double C;  // nF/cm2
};

class GeometricCapacitance : public ::testing::TestWithParam<GeometricCase> {};

TEST_P(GeometricCapacitance, IsTheSeriesCapacitanceOfTheLayers) {
    const GeometricCase& c = GetParam();
    double series = 0.0;
    for (const LayerSpec& s : c.layers) series += s.d / s.eps;
    EXPECT_NEAR(c.C, 1e5 * kEps0 / series, 1e-5 * c.C);  // the closed form
    const ContactSpec midGap{4.05 + 3.0, 1e7, 1e7};
    SolvedCell cell(MakeInput(c.layers, midGap, midGap));
    ASSERT_TRUE(cell.ok);
    for (double V : {0.0, 1.0, -1.0}) {
        ASSERT_TRUE(cell.MoveTo(V)) << V;
        for (double f : {1e3, 1e6}) {
            SCOPED_TRACE(::testing::Message() << V << " V, " << f << " Hz");
            const Admittance y = SmallSignalPoint(cell.cv(), f);
            ASSERT_EQ(0, y.result);
            EXPECT_NEAR(c.C, y.C, 1e-4 * c.C);
            EXPECT_NEAR(0.0, y.G, 1e-6 * 2e-3 * kPi * f * c.C);  // far below omega C (mS/cm2)
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GeometricCapacitance,
    ::testing::Values(GeometricCase{"OneLayer", {Insulating(1e-6, 10.0)}, 8.8540},
                      GeometricCase{"TwoLayers", {Insulating(0.2e-6, 10.0), Insulating(1e-6, 5.0)}, 4.02455}),
    [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// Junction J: p+ 0.2 um (Na 1e19 cm^-3) on n 3 um (Nd 1e16 cm^-3), flat-band contacts, dark.
// Vbi = 0.9134 V. Two nonlinear Poisson solves with flat quasi-Fermi levels at V +- dV give the
// charge that passes the contacts: C = 32.9, 21.6, 14.86 nF/cm2 at 0, -1, -3 V. (The depletion
// formula with the 2kT correction, 31.28, 21.28 and 14.78, is up to 5% low: the holes of the heavy
// side spill into the n layer.)
std::vector<LayerSpec> JunctionJ(bool mirrored) {
    const LayerSpec p = Doped(0.2e-6, 0.0, 1e25), n = Doped(3e-6, 1e22, 0.0);
    return mirrored ? std::vector<LayerSpec>{n, p} : std::vector<LayerSpec>{p, n};
}

struct JunctionPoint {
    double V;
    Admittance kHz, MHz;
    Derivatives dc;
};

std::vector<JunctionPoint> SolveJunction(bool mirrored) {
    std::vector<JunctionPoint> points;
    SolvedCell cell(FlatBandInput(JunctionJ(mirrored), 300.0));
    EXPECT_TRUE(cell.ok);
    if (!cell.ok) return points;
    const double sign = mirrored ? -1.0 : 1.0;
    for (double V : {0.0, -1.0, -3.0}) {
        JunctionPoint p{V, {}, {}, CentralDifferences(cell, sign * V, 0.01)};
        EXPECT_TRUE(p.dc.ok) << V;
        p.kHz = SmallSignalPoint(cell.cv(), 1e3);
        p.MHz = SmallSignalPoint(cell.cv(), 1e6);
        EXPECT_EQ(0, p.kHz.result);
        EXPECT_EQ(0, p.MHz.result);
        points.push_back(p);
    }
    return points;
}

TEST(JunctionCapacitance, DepletionCapacitanceMottSchottkyAndTheDCCharge) {
    const std::vector<JunctionPoint> points = SolveJunction(false);
    ASSERT_EQ(3u, points.size());
    const double expected[] = {32.9, 21.6, 14.86};
    for (int i = 0; i < 3; ++i) {
        const JunctionPoint& p = points[i];
        SCOPED_TRACE(p.V);
        EXPECT_NEAR(expected[i], p.kHz.C, 0.01 * expected[i]);
        // Low frequency: the charge that passes the contacts between the DC states at V +- 10 mV,
        // counted as the device's electrons and as its holes.
        EXPECT_NEAR(p.dc.qdN, p.kHz.C, 0.005 * p.dc.qdN);
        EXPECT_NEAR(p.dc.qdP, p.kHz.C, 0.005 * p.dc.qdP);
        EXPECT_NEAR(p.kHz.C, p.kHz.Cmean, 0.005 * p.kHz.C);
    }
    // Mott-Schottky between -1 and -3 V: N = 2 / (q eps d(C^-2)/dV) = 9.90e15 cm^-3.
    const double C1 = 1e-5 * points[1].kHz.C, C3 = 1e-5 * points[2].kHz.C;  // F/m2
    const double slope = (1.0 / (C3 * C3) - 1.0 / (C1 * C1)) / 2.0;
    const double N = 2.0 / (kQ * kEps0 * 11.9 * slope) * 1e-6;  // cm^-3
    EXPECT_NEAR(9.90e15, N, 0.005 * 9.90e15);
}

TEST(JunctionCapacitance, MirroredJunctionGivesTheSameAdmittance) {
    const std::vector<JunctionPoint> a = SolveJunction(false), b = SolveJunction(true);
    ASSERT_EQ(3u, a.size());
    ASSERT_EQ(3u, b.size());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(a[i].V);
        EXPECT_NEAR(a[i].kHz.C, b[i].kHz.C, 1e-3 * a[i].kHz.C);
        EXPECT_NEAR(a[i].MHz.C, b[i].MHz.C, 1e-3 * a[i].MHz.C);
        // The mirrored cell's voltage runs the other way.
        EXPECT_NEAR(-b[i].dc.qdN, b[i].kHz.C, 0.005 * b[i].kHz.C);
        EXPECT_NEAR(-b[i].dc.qdP, b[i].kHz.C, 0.005 * b[i].kHz.C);
    }
}

// ---------------------------------------------------------------------------------------------
// The radiative diodes of the biased steady state. R1: p 1 um (Na 1e16) / n 1 um (Nd 1e17),
// K 1e-10 cm3/s, selective contacts: flat quasi-Fermi levels and J = J0 (e^(V/kT) - 1), so at low
// frequency G = (J + J0) / kT. R2: p 20 um / n 20 um at 1e17 cm^-3, K 1e-9 cm3/s, mobilities
// 100 cm2/Vs, default contacts.
std::unique_ptr<InputParameters> R1() {
    return FlatBandInput({Doped(1e-6, 0.0, 1e22, 1e-16), Doped(1e-6, 1e23, 0.0, 1e-16)}, 300.0,
                         ContactSpec{0, 0.0, 1e5}, ContactSpec{0, 1e5, 0.0});
}

LayerSpec LongDiodeLayer(double Nd, double Na) {
    LayerSpec s = Doped(20e-6, Nd, Na, 1e-15);
    s.mu_n = s.mu_p = 0.01;
    return s;
}

std::unique_ptr<InputParameters> R2(bool mirrored) {
    const LayerSpec p = LongDiodeLayer(0.0, 1e23), n = LongDiodeLayer(1e23, 0.0);
    return FlatBandInput(mirrored ? std::vector<LayerSpec>{n, p} : std::vector<LayerSpec>{p, n}, 300.0);
}

// Without the half boxes of the interface and contact nodes the DC rows are the rows that the
// small-signal system linearises: the conductance is the derivative of the DC current to 2e-4.
// With them (the default) the two discretisations differ by a little more.
struct DiodeCase {
    const char* name;
    bool mirrored;
    int halfBoxes;
    double tolerance;  // of G against the DC derivative
};

class RadiativeDiodeConductance : public ::testing::TestWithParam<DiodeCase> {};

TEST_P(RadiativeDiodeConductance, R2IsTheDerivativeOfTheDCCurrent) {
    const DiodeCase& c = GetParam();
    SolvedCell cell(R2(c.mirrored), c.halfBoxes);
    ASSERT_TRUE(cell.ok);
    const double sign = c.mirrored ? -1.0 : 1.0;
    for (double V : {0.3, 0.4, 0.5}) {
        SCOPED_TRACE(V);
        const Derivatives dc = CentralDifferences(cell, sign * V, 5e-4);
        ASSERT_TRUE(dc.ok);
        const Admittance y = SmallSignalPoint(cell.cv(), 1.0);
        ASSERT_EQ(0, y.result);
        EXPECT_GT(y.G, 0.0);
        EXPECT_NEAR(std::fabs(dc.dJ), y.G, c.tolerance * std::fabs(dc.dJ));
        EXPECT_NEAR(y.G, y.Gmean, 0.005 * y.G);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RadiativeDiodeConductance,
                         ::testing::Values(DiodeCase{"PlainRows", false, 0, 2e-4},
                                           DiodeCase{"HalfBoxes", false, 1, 5e-3},
                                           DiodeCase{"MirroredPlainRows", true, 0, 2e-4},
                                           DiodeCase{"MirroredHalfBoxes", true, 1, 5e-3}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(RadiativeDiodeR1, ConductanceIsTheDerivativeOfTheDiodeLaw) {
    const double J0 = 1.54733e-10;  // mA/cm2
    const double V[] = {0.4, 0.5}, expected[] = {3.04462e-2, 1.44659};
    for (const DiodeCase& c : {DiodeCase{"PlainRows", false, 0, 2e-4}, DiodeCase{"HalfBoxes", false, 1, 5e-3}}) {
        SCOPED_TRACE(c.name);
        SolvedCell cell(R1(), c.halfBoxes);
        ASSERT_TRUE(cell.ok);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(V[i]);
            EXPECT_NEAR(expected[i], J0 * std::exp(V[i] / kTq) / kTq, 1e-5 * expected[i]);  // (J + J0) / kT
            const Derivatives dc = CentralDifferences(cell, V[i], 5e-4);
            ASSERT_TRUE(dc.ok);
            const Admittance y = SmallSignalPoint(cell.cv(), 1.0);
            ASSERT_EQ(0, y.result);
            EXPECT_NEAR(expected[i], y.G, 0.02 * expected[i]);
            EXPECT_NEAR(dc.dJ, y.G, c.tolerance * dc.dJ);
            EXPECT_NEAR(y.G, y.Gmean, 0.005 * y.G);
        }
    }
}

// R2 and its mirror at 1 kHz and 1 MHz: the same conductance and capacitance.
TEST(RadiativeDiodeMirror, SameAdmittanceAtTheMirroredBias) {
    SolvedCell a(R2(false)), b(R2(true));
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    for (double V : {0.3, 0.5}) {
        ASSERT_TRUE(a.MoveTo(V));
        ASSERT_TRUE(b.MoveTo(-V));
        for (double f : {1e3, 1e6}) {
            SCOPED_TRACE(::testing::Message() << V << " V, " << f << " Hz");
            const Admittance ya = SmallSignalPoint(a.cv(), f);
            const Admittance yb = SmallSignalPoint(b.cv(), f);
            ASSERT_EQ(0, ya.result);
            ASSERT_EQ(0, yb.result);
            EXPECT_NEAR(ya.G, yb.G, 1e-3 * ya.G);
            EXPECT_NEAR(ya.C, yb.C, 1e-3 * ya.C);
        }
    }
}

}  // namespace
