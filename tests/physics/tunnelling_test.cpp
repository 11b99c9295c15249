// Tunnel mass rules, the WKB exponent and the walks of carriers from the bands to an interface
// trap, on hand-made band profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/input_set.h"
#include "model/recombination_data.h"
#include "physics/tunnelling.h"

namespace {

constexpr double kVt = 0.0259;  // V, 300 K

TEST(ChooseTunnelMass, RulesOfTheSetting) {
    EXPECT_EQ(ChooseTunnelMass(1.0, 1.0, 4), 0.5);
    const struct {
        int rule;
        double mass;
    } cases[] = {{0, 0.2}, {1, 1.0}, {2, 0.6}, {3, 0.4472135954999579}, {4, 0.16666666666666669}, {-1, 0.2}, {5, 0.2}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ChooseTunnelMass(0.2, 1.0, c.rule), c.mass) << c.rule;
        EXPECT_DOUBLE_EQ(ChooseTunnelMass(1.0, 0.2, c.rule), c.mass) << c.rule;
    }
}

TEST(WKBExponent, ConstantAndSegments) {
    const double K = TunnelConstant(1.0, kVt);
    EXPECT_NEAR(K / 1.099352e9, 1.0, 1e-6);
    // Linear from 10 kT to 0 over 1 nm (length unit 1 m): (2/3) 2 kappa(10 kT) d.
    EXPECT_NEAR(K * WKBSegment(1e-9, 10.0, 0.0), 3.476456, 1e-6);
    EXPECT_EQ(WKBSegment(1e-9, 10.0, 0.0), WKBSegment(1e-9, 0.0, 10.0));
    // A flat barrier 1 nm at 4 kT is not transparent: 2 kappa d.
    EXPECT_NEAR(K * WKBSegment(1e-9, 4.0, 4.0), 3.298056, 1e-6);
    EXPECT_NEAR(WKBSegment(1e-9, 4.0, 4.0 + 1e-12) / WKBSegment(1e-9, 4.0, 4.0), 1.0, 1e-12);
    EXPECT_EQ(WKBSegment(1e-9, 0.0, 0.0), 0.0);
    // Against the quotient where it is well conditioned.
    EXPECT_NEAR(WKBSegment(2.0, 1.0, 9.0), 2.0 * (27.0 - 1.0) / 8.0, 1e-14);
}

// A hand-made cell: layers of given node counts, one band profile of one carrier (kT, on the
// carrier's axis), uniform step `h` (m, length unit 1 m) inside layers, 0 across interfaces.
struct Cell {
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();
    ScaleFactors savedUnits = schaal;
    int savedRule = parameterset1.convParas.TunnelMassChoice;

    Cell(const std::vector<int>& nodes, const std::vector<double>& band, double h, int carrier, double Eg = 1.12) {
        schaal.length = 1.0;
        parameterset1.convParas.TunnelMassChoice = 0;
        CalculationParameters& c = *calc;
        c.kT = c.kTq = kVt;
        c.Fi_m_left = 0.0;
        c.numberoflayers = static_cast<int>(nodes.size());
        c.convParas.Tunneliface_allowed = 1;
        MeshData& m = cv->mesh;
        int k = 0;
        for (std::size_t l = 0; l < nodes.size(); ++l) {
            m.firstPoint[l] = k;
            m.pointsInLayer[l] = nodes[l];
            k += nodes[l];
            m.lastPoint[l] = k - 1;
        }
        m.N = k;
        m.numberOfLayers = c.numberoflayers;
        for (int j = 0; j + 1 < k; ++j) m.h[j] = h;
        for (std::size_t l = 0; l + 1 < nodes.size(); ++l) m.h[m.lastPoint[l]] = 0.0;
        cv->calcParas = calc.get();
        cv->an = 1.0;
        cv->ap = 1.0;
        for (int j = 0; j < k; ++j) {
            c.Eg_x[j] = Eg;
            c.Chi_x[j] = 4.0;
            c.Massn_x[j] = c.Massp_x[j] = 0.2;
            // Electrons: Ec/kT = -chi/Vt - psi; holes: -Ev/kT = (chi + Eg)/Vt + psi.
            cv->psi[j] = carrier == 1 ? -c.Chi_x[j] / kVt - band[j] : band[j] - (c.Chi_x[j] + c.Eg_x[j]) / kVt;
        }
    }
    ~Cell() {
        schaal = savedUnits;
        parameterset1.convParas.TunnelMassChoice = savedRule;
    }

    // A trap of interface `iface` lying `depth` kT below the band edge of `carrier` at the left node.
    IFRecData Trap(int iface, int carrier, double depth, double mass = 0.2) const {
        IFRecData rec;
        rec.interfacenumber = iface;
        rec.tunnelingToTrap = 1;
        rec.me = rec.mh = mass;
        const int l = cv->mesh.lastPoint[iface];
        rec.Etrap = carrier == 1 ? calc->Eg_x[l] - depth * kVt : depth * kVt;
        return rec;
    }
};

struct Walk {
    TunnelTerms gamma{};
    int turning = -7;
    double total = -7.0;
};

Walk WalkFrom(Cell& cell, const IFRecData& rec, int carrier, int direction) {
    Walk w;
    interfaceTrapTunneling(*cell.cv, rec, w.gamma, &w.turning, carrier, direction, &w.total);
    return w;
}

// The band falls linearly at 4.7e7 V/m away from the interface on the walked side; the trap lies
// 0.5 eV below the band at the interface; all masses 0.2.
struct LinearCase {
    int carrier;
    int direction;
    double step;   // m
    double total;  // the walk done by hand
    int turning;   // nodes from the interface
};

std::string Name(const ::testing::TestParamInfo<LinearCase>& info) {
    const LinearCase& c = info.param;
    return std::string(c.carrier == 1 ? "Electrons" : "Holes") + (c.direction == 1 ? "Right" : "Left") +
           (c.step < 3e-11 ? "Fine" : "Coarse");
}

class LinearBand : public ::testing::TestWithParam<LinearCase> {};

Cell LinearCell(const LinearCase& c) {
    const int walked = 600, other = 5;
    const std::vector<int> nodes = c.direction == 1 ? std::vector<int>{other, walked} : std::vector<int>{walked, other};
    std::vector<double> band(static_cast<std::size_t>(walked + other), 0.0);
    const double slope = 4.7e7 * c.step / kVt;  // kT per step
    if (c.direction == 1)
        for (int j = 0; j < walked; ++j) band[other + j] = -slope * j;
    else
        for (int j = 0; j < walked; ++j) band[walked - 1 - j] = -slope * j;
    return Cell(nodes, band, c.step, c.carrier);
}

TEST_P(LinearBand, TotalOfTheWalkAndItsTerms) {
    const LinearCase& c = GetParam();
    Cell cell = LinearCell(c);
    const IFRecData rec = cell.Trap(0, c.carrier, 0.5 / kVt);
    const Walk w = WalkFrom(cell, rec, c.carrier, c.direction);
    const int s = cell.cv->mesh.lastPoint[0] + (c.direction == 1 ? 1 : 0);
    EXPECT_EQ(w.turning, s + c.direction * c.turning);
    EXPECT_NEAR(w.total / c.total, 1.0, 1e-5);
    // The terms of the walked intervals sum to the total; nothing else is written.
    double sum = 0.0;
    for (int j = 0; j < MAX_NUM_MESHPOINTS; ++j) {
        const bool walked = c.direction == 1 ? j >= s && j < w.turning : j >= w.turning && j < s;
        if (walked)
            sum += w.gamma[j];
        else
            EXPECT_EQ(w.gamma[j], 0.0) << j;
    }
    EXPECT_NEAR(sum, w.total, 1e-12 * w.total);
    EXPECT_EQ(cell.cv->tunneling_active, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, LinearBand,
    ::testing::Values(LinearCase{1, 1, 0.04e-9, 14.1115, 265}, LinearCase{1, 1, 0.02e-9, 14.3742, 531},
                      LinearCase{0, 1, 0.04e-9, 14.1115, 265}, LinearCase{0, 1, 0.02e-9, 14.3742, 531},
                      LinearCase{1, -1, 0.04e-9, 14.1115, 265}, LinearCase{1, -1, 0.02e-9, 14.3742, 531},
                      LinearCase{0, -1, 0.04e-9, 14.1115, 265}, LinearCase{0, -1, 0.02e-9, 14.3742, 531}),
    Name);

// Richardson's extrapolation of the two meshes against the WKB integral
// (6 pi)^-1/2 int_0^E0 exp(e - K e^1.5 / a) de, a the field in kT per metre.
TEST(LinearBandLimit, ExtrapolatedWalkMeetsTheIntegral) {
    double totals[2];
    for (int i = 0; i < 2; ++i) {
        const LinearCase c{1, 1, i == 0 ? 0.04e-9 : 0.02e-9, 0.0, 0};
        Cell cell = LinearCell(c);
        totals[i] = WalkFrom(cell, cell.Trap(0, 1, 0.5 / kVt), 1, 1).total;
    }
    const double a = 4.7e7 / kVt;
    const double K = TunnelConstant(0.2, kVt);
    const double E0 = 0.5 / kVt;
    const int M = 200000;
    double integral = 0.0;
    for (int j = 0; j < M; ++j) {
        const double e = (j + 0.5) * E0 / M;
        integral += std::exp(e - K * std::pow(e, 1.5) / a) * E0 / M;
    }
    integral /= std::sqrt(6.0 * M_PI);
    EXPECT_NEAR(integral, 14.6417, 1e-4);
    EXPECT_NEAR((2.0 * totals[1] - totals[0]) / integral, 1.0, 3e-3);
}

// Band profiles on three layers with zero steps (no barrier: S = 0), walked right from the
// interface between layers 0 and 1; the trap deep below.
TEST(TrapWalk, BandJumpAcrossALayerBoundaryIsCutIntoSlices) {
    const double jump = 3.7;
    // Layer 1: 0, -0.5; layer 2: -4.2, then rising.
    Cell cell({2, 2, 3}, {0.0, 0.0, 0.0, -0.5, -0.5 - jump, -3.0, -2.0}, 0.0, 1);
    const Walk w = WalkFrom(cell, cell.Trap(0, 1, 20.0), 1, 1);
    EXPECT_EQ(w.turning, 4);
    const double r = std::sqrt(6.0 * M_PI);
    const double first = 0.5 / r * std::exp(0.25);
    const double step = jump / 3.0;
    double slices = 0.0, last = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double top = -0.5 - i * step;
        last = step / r * std::exp(-(top - step / 2.0));
        slices += last;
    }
    EXPECT_NEAR(w.gamma[2], first, 1e-14);
    EXPECT_NEAR(w.gamma[3] / last, 1.0, 1e-13);  // the entry keeps the last sub-slice
    EXPECT_NEAR(w.total / (first + slices), 1.0, 1e-13);
}

TEST(TrapWalk, SmallJumpIsOneSliceOfOneKT) {
    Cell cell({2, 2, 3}, {0.0, 0.0, 0.0, -0.5, -0.9, -0.6, -0.2}, 0.0, 1);
    const Walk w = WalkFrom(cell, cell.Trap(0, 1, 20.0), 1, 1);
    EXPECT_EQ(w.turning, 4);
    const double r = std::sqrt(6.0 * M_PI);
    EXPECT_NEAR(w.gamma[3], 1.0 / r * std::exp(-(-0.9 + 0.5)), 1e-14);
}

TEST(TrapWalk, TiesFlatBandsAndSwitches) {
    // Two nodes at the same lowest band above the trap: the nearer is the turning node.
    {
        Cell cell({2, 5}, {0.0, 0.0, 0.0, -1.0, -2.0, -1.0, -2.0}, 1e-10, 1);
        EXPECT_EQ(WalkFrom(cell, cell.Trap(0, 1, 5.0), 1, 1).turning, 4);
        // Below the trap level only: no node qualifies.
        const Walk w = WalkFrom(cell, cell.Trap(0, 1, 0.5), 1, 1);
        EXPECT_EQ(w.turning, 2);
        EXPECT_EQ(w.total, 0.0);
    }
    // A rising band: total 0, turning node the start node, nothing written.
    {
        Cell cell({3, 3}, {-1.0, -0.5, 0.0, 0.0, 1.0, 2.0}, 1e-10, 0);
        Walk w = WalkFrom(cell, cell.Trap(0, 0, 5.0), 0, 1);
        EXPECT_EQ(w.turning, 3);
        EXPECT_EQ(w.total, 0.0);
        for (double g : w.gamma) EXPECT_EQ(g, 0.0);
        // The left side falls: it tunnels.
        w = WalkFrom(cell, cell.Trap(0, 0, 5.0), 0, -1);
        EXPECT_EQ(w.turning, 0);
        EXPECT_GT(w.total, 0.0);
    }
    // Either switch off: nothing written, the flag untouched.
    {
        Cell cell({2, 5}, {0.0, 0.0, 0.0, -1.0, -2.0, -3.0, -4.0}, 1e-10, 1);
        IFRecData rec = cell.Trap(0, 1, 10.0);
        rec.tunnelingToTrap = 0;
        Walk w = WalkFrom(cell, rec, 1, 1);
        EXPECT_EQ(w.turning, -7);
        EXPECT_EQ(w.total, -7.0);
        cell.calc->convParas.Tunneliface_allowed = 0;
        rec.tunnelingToTrap = 1;
        w = WalkFrom(cell, rec, 1, 1);
        EXPECT_EQ(w.total, -7.0);
        EXPECT_EQ(cell.cv->tunneling_active, 0);
    }
}

TEST(TrapWalk, CutOffEndsTheWalkWithZeroEntries) {
    // A steep band over long steps: the barrier grows fast and the far slices vanish.
    std::vector<double> band(40, 0.0);
    for (int j = 0; j < 38; ++j) band[2 + j] = -0.5 * j;
    Cell cell({2, 38}, band, 1e-9, 1);
    const Walk w = WalkFrom(cell, cell.Trap(0, 1, 30.0), 1, 1);
    EXPECT_EQ(w.turning, 39);
    int last = -1;
    for (int j = 2; j < 39; ++j)
        if (w.gamma[j] > 0.0) last = j;
    ASSERT_GT(last, 2);
    EXPECT_LT(last, 38);
    for (int j = last + 1; j < 39; ++j) EXPECT_EQ(w.gamma[j], 0.0);
}

// The two simpler walks are mirror images of each other on mirrored bands.
TEST(SimpleTrapWalks, MirrorImages) {
    const LinearCase right{1, 1, 0.04e-9, 0.0, 0}, left{0, -1, 0.04e-9, 0.0, 0};
    Cell a = LinearCell(right), b = LinearCell(left);
    IFRecData ra = a.Trap(0, 1, 0.5 / kVt), rb = b.Trap(0, 0, 0.5 / kVt);
    EcToTrapTunnelingRight(*a.cv, ra);
    EvToTrapTunnelingLeft(*b.cv, rb);
    EXPECT_GT(ra.tunnelterms[0], 0.0);
    EXPECT_NEAR(rb.tunnelterms[3] / ra.tunnelterms[0], 1.0, 1e-12);
    EXPECT_EQ(ra.tunnelterms[3], 0.0);
    EXPECT_EQ(rb.tunnelterms[0], 0.0);
    // Lower-end occupation, whole slices: at a fine linear band the sum lies above the walk's.
    const Walk w = WalkFrom(a, a.Trap(0, 1, 0.5 / kVt), 1, 1);
    EXPECT_GT(ra.tunnelterms[0], w.total);
    // They add: a second call doubles.
    EcToTrapTunnelingRight(*a.cv, ra);
    EXPECT_NEAR(ra.tunnelterms[0] / rb.tunnelterms[3], 2.0, 1e-12);
}

}  // namespace
