// Band-to-band tunnelling on prescribed states: the generation in a uniform field against the
// closed triangular WKB exponent (Kane's form), the balance of the paths' start, end and interval
// terms, the equilibrium, the switches, and the rules at layer edges and at the turning point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "model/input_set.h"
#include "physics/band_to_band_tunnelling.h"
#include "physics/tunnelling.h"
#include "solver/term_updates.h"

namespace {

constexpr double kPlanck = 6.6256e-34;        // J s
constexpr double kElectronMass = 9.1095e-31;  // kg
constexpr double kCharge = 1.602e-19;         // C
constexpr double kPi = 3.141592653589793;

// A prescribed state: layers with node positions (nm, length unit 1 nm), the conduction-band edge
// per node (kT, through psi with chi 0 and the reference 0), the gap per node (eV), density unit 1
// per layer unless set, masses, velocities and densities of states given, u = v = 1 with offsets 0
// (equilibrium) until a test sets them. Band-to-band tunnelling allowed, every layer switched on.
struct Prescribed {
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();
    ScaleFactors savedUnits = schaal;
    std::unique_ptr<CellDefinition> savedCell = std::make_unique<CellDefinition>(parameterset1.cellParas);

    Prescribed(const std::vector<std::vector<double>>& layers, const std::vector<double>& Ec, double Eg, double Vt) {
        SetDefaultValues();
        schaal.length = 1e-9;
        schaal.density.fill(1.0);
        CalculationParameters& c = *calc;
        c.convParas = DefaultParameters.convergence;
        c.convParas.TunnelBtoB_allowed = 1;
        c.kT = c.kTq = Vt;
        c.Fi_m_left = 0.0;
        c.numberoflayers = static_cast<int>(layers.size());
        CellDefinition& cell = parameterset1.cellParas;
        cell.numberoflayers = c.numberoflayers;
        for (int l = 0; l < MAX_NUM_LAYERS; ++l) cell.layer[l].material.TunnelingInLayer = 1;
        MeshData& m = cv->mesh;
        int k = 0;
        std::vector<double> x;
        for (std::size_t l = 0; l < layers.size(); ++l) {
            m.firstPoint[l] = k;
            m.pointsInLayer[l] = static_cast<int>(layers[l].size());
            for (double p : layers[l]) x.push_back(p);
            k += static_cast<int>(layers[l].size());
            m.lastPoint[l] = k - 1;
        }
        m.N = k;
        m.numberOfLayers = c.numberoflayers;
        for (int j = 0; j < k; ++j) m.x[j] = x[j];
        for (int j = 0; j + 1 < k; ++j) m.h[j] = x[j + 1] - x[j];
        cv->calcParas = calc.get();
        cv->an = cv->ap = 0.0;
        cv->exp_Va = 1.0;
        for (int j = 0; j < k; ++j) {
            c.Eg_x[j] = Eg;
            c.Chi_x[j] = 0.0;
            c.Massn_x[j] = c.Massp_x[j] = 0.2;
            c.vthn_x[j] = c.vthp_x[j] = 1.0;
            c.NC_x[j] = c.NV_x[j] = 1.0;
            cv->psi[j] = -Ec[j];
            cv->exp_psi[j] = std::exp(cv->psi[j]);
            cv->exp_min_psi[j] = std::exp(-cv->psi[j]);
            cv->u[j] = cv->v[j] = 1.0;
        }
        InitialiseTunnelCurrent(*cv, CARRIER_BOTH);
    }
    ~Prescribed() {
        schaal = savedUnits;
        parameterset1.cellParas = *savedCell;
    }
    int N() const { return cv->mesh.N; }
};

// Uniform positions from a to b (nm) with step h.
std::vector<double> Span(double a, double b, double h) {
    std::vector<double> x;
    const int n = static_cast<int>(std::lround((b - a) / h));
    for (int i = 0; i <= n; ++i) x.push_back(a + (b - a) * i / n);
    return x;
}

// One layer of 20 nm (0.1 nm steps) in a uniform field of 2e8 V/m at 300 K, gap 1.12 eV, both
// carrier variables 1e-3.
struct UniformField : Prescribed {
    UniformField() : Prescribed({Span(0.0, 20.0, 0.1)}, Band(), 1.12, kVt) {
        for (int i = 0; i < N(); ++i) cv->u[i] = cv->v[i] = 1e-3;
    }
    static constexpr double kVt = 0.0259;
    static std::vector<double> Band() {
        std::vector<double> Ec;
        for (double xi : Span(0.0, 20.0, 0.1)) Ec.push_back(-xi * 1e-9 * 2e8 / kVt);
        return Ec;
    }
};

// Kane's generation in a uniform field F: G = (qF/kT) v N exp(-B/F), B = (4/3) (2 m m0)^1/2 (q Eg)^3/2
// / (q hbar). Eg 1.12 eV, masses 0.2, v 1e7 cm/s, NC 2.8e19 and NV 1.04e19 cm^-3, flat quasi-Fermi
// levels with (u + an)(v + ap) = 1e-20, on a uniform 0.1 nm mesh: the start terms of a node over
// its box, away from the ends of the cell by more than the path length Eg / qF.
TEST(BandToBand, GenerationInAUniformFieldIsKanes) {
    const double Vt = 0.0259, Eg = 1.12, m = 0.2;
    const double hbar = kPlanck / (2.0 * kPi);
    const double B = 4.0 / 3.0 * std::sqrt(2.0 * m * kElectronMass) * std::pow(kCharge * Eg, 1.5) / (kCharge * hbar);
    EXPECT_NEAR(B / 3.621004e9, 1.0, 1e-6);
    const double v = 1e5, NC = 2.8e25, NV = 1.04e25;  // m/s, m^-3
    const struct {
        double F;         // V/m
        double electron;  // cm^-3 s^-1
        double hole;
    } cases[] = {{1e8, 2.03254e18, 7.54945e17}, {1.5e8, 5.32195e23, 1.97672e23}, {2e8, 2.96469e26, 1.10117e26}};
    double lnGF[3];
    int c = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.F);
        const double h = 0.1, length = 36.0;  // nm
        const std::vector<double> x = Span(0.0, length, h);
        std::vector<double> Ec(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) Ec[i] = -k.F * x[i] * 1e-9 / Vt;  // falls to the right
        Prescribed p({x}, Ec, Eg, Vt);
        for (int i = 0; i < p.N(); ++i) {
            p.calc->vthn_x[i] = p.calc->vthp_x[i] = v;
            p.calc->NC_x[i] = NC;
            p.calc->NV_x[i] = NV;
            p.cv->u[i] = p.cv->v[i] = 1e-10;
        }
        BandToBandTunneling(*p.cv);
        const double box = h * 1e-9 * 1e6;     // m per cm^3 per m^3
        const double reach = Eg / k.F / 1e-9;  // nm
        std::vector<double> Ge, Gh;
        for (int i = 0; i < p.N(); ++i) {
            if (x[i] <= reach + 0.5 || x[i] >= length - reach - 0.5) continue;
            Ge.push_back(-p.cv->b2b_n_electrons[i] / box);
            Gh.push_back(-p.cv->b2b_p_holes[i] / box);
        }
        ASSERT_GT(Ge.size(), 50u);
        for (std::size_t i = 0; i < Ge.size(); ++i) {
            EXPECT_NEAR(Ge[i] / k.electron, 1.0, 1e-3) << i;
            EXPECT_NEAR(Gh[i] / k.hole, 1.0, 1e-3) << i;
            // The same at every node of the uniform field.
            EXPECT_NEAR(Ge[i] / Ge[0], 1.0, 1e-9) << i;
        }
        // The electron and hole paths from theory: (qF/kT) v N exp(-B/F) with N of the start band.
        const double G0 = k.F / Vt * v * std::exp(-B / k.F) * 1e-6;
        EXPECT_NEAR(Ge[0] / (G0 * NC), 1.0, 1e-3);
        EXPECT_NEAR(Gh[0] / (G0 * NV), 1.0, 1e-3);
        lnGF[c++] = std::log(Ge[0] / k.F);
        // Every electron path lies within the one layer: its start and end terms cancel.
        double start = 0.0, end = 0.0;
        for (int i = 0; i < p.N(); ++i) {
            start += p.cv->b2b_n_electrons[i];
            end += p.cv->b2b_n_holes[i];
        }
        EXPECT_NEAR(start + end, 0.0, 1e-12 * std::fabs(start));
        EXPECT_EQ(p.cv->tunneling_active, 1);
    }
    // ln(G/F) against 1/F: slope -B.
    const double slope = (lnGF[2] - lnGF[0]) / (1.0 / 2e8 - 1.0 / 1e8);
    EXPECT_NEAR(slope / -B, 1.0, 1e-3);
}

// The interval fluxes of the electron paths balance their start and end terms at every node, in
// absolute units: each interval in the unit of its layer, a boundary interval in the unit of the
// layer the leftward paths end in. Two layers of density units 1 and 10, the band falling to the
// right over both, so that every electron path runs left; a reverse-biased occupation.
TEST(BandToBand, FluxesBalanceStartAndEndInTheUnitsOfTheirLayers) {
    const double Vt = 0.0259;
    const std::vector<double> a = Span(0.0, 10.0, 0.1), b = Span(10.0, 20.0, 0.1);
    std::vector<double> Ec;
    for (double x : a) Ec.push_back(-x * 1e-9 * 1.5e8 / Vt);
    for (double x : b) Ec.push_back(-x * 1e-9 * 1.5e8 / Vt);
    Prescribed p({a, b}, Ec, 1.12, Vt);
    schaal.density[1] = 10.0;
    for (int i = 0; i < p.N(); ++i) p.cv->u[i] = p.cv->v[i] = 1e-3;
    BandToBandTunneling(*p.cv);
    const MeshData& m = p.cv->mesh;
    auto unit = [&](int k) { return k <= m.lastPoint[0] ? 1.0 : 10.0; };
    // Flux of interval k (between nodes k and k + 1) in absolute units.
    auto flux = [&](int k) { return p.cv->J_b2b_n[k] * (k + 1 <= m.lastPoint[0] + 1 ? 1.0 : 10.0); };
    double largest = 0.0;
    for (int k = 0; k < p.N(); ++k) largest = std::max(largest, std::fabs(p.cv->b2b_n_electrons[k]));
    ASSERT_GT(largest, 0.0);
    for (int k = 0; k < p.N(); ++k) {
        const double in = k > 0 ? flux(k - 1) : 0.0, out = k + 1 < p.N() ? flux(k) : 0.0;
        const double source = (p.cv->b2b_n_electrons[k] + p.cv->b2b_n_holes[k]) * unit(k);
        EXPECT_NEAR(out - in, source, 1e-9 * largest * 10.0) << k;
    }
    // Start and end terms cancel in absolute units, paths crossing from layer 2 into layer 1.
    double sum = 0.0, scale = 0.0;
    for (int k = 0; k < p.N(); ++k) {
        sum += (p.cv->b2b_n_electrons[k] + p.cv->b2b_n_holes[k]) * unit(k);
        scale += std::fabs(p.cv->b2b_n_electrons[k]) * unit(k);
    }
    EXPECT_NEAR(sum, 0.0, 1e-12 * scale);
    EXPECT_NE(p.cv->b2b_n_holes[m.lastPoint[0] - 20], 0.0);  // ends of paths started in layer 2
}

// A reset after an evaluation clears what it added, so the next evaluation gives the first one's
// results to the bit (the band-to-band terms add to what they find; the reset skips what it knows
// to be zero).
TEST(BandToBand, AnEvaluationAfterAResetGivesTheFirstOnesResults) {
    UniformField p;
    BandToBandTunneling(*p.cv);
    const CalculationVariables::PerNode first = p.cv->b2b_n_electrons;
    const CalculationVariables::PerInterval flux = p.cv->J_b2b_p;
    ASSERT_TRUE(std::any_of(first.begin(), first.begin() + p.N(), [](double b) { return b != 0.0; }));
    InitialiseTunnelCurrent(*p.cv, CARRIER_BOTH);
    for (int i = 0; i < p.N(); ++i) ASSERT_EQ(p.cv->b2b_n_electrons[i], 0.0) << i;
    BandToBandTunneling(*p.cv);
    EXPECT_EQ(p.cv->b2b_n_electrons, first);
    EXPECT_EQ(p.cv->J_b2b_p, flux);
}

// The slopes of every node at once are the slopes node by node (non-negative, some of them not 0),
// for the state last evaluated only: another state gets none.
TEST(BandToBand, SlopesOfAllNodesAreThoseOfEachNode) {
    UniformField p;
    BandToBandTunneling(*p.cv);
    for (int carrier : {1, 0}) {
        const double* slopes = BandToBandSlopes(*p.cv, carrier);
        ASSERT_NE(slopes, nullptr);
        int nonzero = 0;
        for (int k = 0; k < p.N(); ++k) {
            EXPECT_EQ(slopes[k], BandToBandSlope(*p.cv, carrier, k)) << carrier << " " << k;
            EXPECT_GE(slopes[k], 0.0);
            nonzero += slopes[k] != 0.0 ? 1 : 0;
        }
        EXPECT_GT(nonzero, 0) << carrier;
    }
    const auto other = std::make_unique<CalculationVariables>();
    other->mesh.N = p.N();
    EXPECT_EQ(BandToBandSlopes(*other, 1), nullptr);
    EXPECT_EQ(BandToBandSlopes(*other, 0), nullptr);
    EXPECT_EQ(BandToBandSlope(*other, 1, 5), 0.0);
}

// In equilibrium ((u + an)(v + ap) = 1 everywhere, under each offset style) every term is exactly
// 0; with band-to-band tunnelling not allowed or every layer switched off, nothing is written and
// `tunneling_active` keeps its value.
TEST(BandToBand, EquilibriumAndSwitches) {
    const double Vt = 0.0259;
    const std::vector<double> x = Span(0.0, 20.0, 0.1);
    std::vector<double> Ec;
    for (double xi : x) Ec.push_back(-xi * 1e-9 * 2e8 / Vt);
    for (double offset : {0.0, 0.5}) {
        Prescribed p({x}, Ec, 1.12, Vt);
        p.cv->an = p.cv->ap = offset;
        for (int i = 0; i < p.N(); ++i) p.cv->u[i] = p.cv->v[i] = 1.0 - offset;
        BandToBandTunneling(*p.cv);
        EXPECT_EQ(p.cv->tunneling_active, 1);
        for (int i = 0; i < p.N(); ++i) {
            EXPECT_EQ(p.cv->b2b_n_electrons[i], 0.0);
            EXPECT_EQ(p.cv->b2b_n_holes[i], 0.0);
            EXPECT_EQ(p.cv->b2b_p_electrons[i], 0.0);
            EXPECT_EQ(p.cv->b2b_p_holes[i], 0.0);
            EXPECT_EQ(p.cv->J_b2b_n[i], 0.0);
            EXPECT_EQ(p.cv->J_b2b_p[i], 0.0);
        }
    }
    for (int which : {0, 1}) {
        Prescribed p({x}, Ec, 1.12, Vt);
        for (int i = 0; i < p.N(); ++i) p.cv->u[i] = p.cv->v[i] = 1e-5;
        if (which == 0)
            p.calc->convParas.TunnelBtoB_allowed = 0;
        else
            for (int l = 0; l < MAX_NUM_LAYERS; ++l) parameterset1.cellParas.layer[l].material.TunnelingInLayer = 0;
        p.cv->b2b_n_electrons.fill(7.0);
        p.cv->J_b2b_p.fill(-3.0);
        p.cv->tunneling_active = 0;
        BandToBandTunneling(*p.cv);
        EXPECT_EQ(p.cv->tunneling_active, 0);
        for (int i = 0; i < p.N(); ++i) {
            EXPECT_EQ(p.cv->b2b_n_electrons[i], 7.0);
            EXPECT_EQ(p.cv->J_b2b_p[i], -3.0);
        }
    }
}

// The exponent of one path in kT steps: thermal voltage 0.25 V (a power of two), gap 1 V = 4 kT,
// the conduction band rising 1 kT per 0.1 nm step to the left of the start. The valence band at the
// node before the end lies exactly at the carrier energy: the turning point is that node, the last
// segment adds nothing, and the barrier is the triangle of 4 kT over 4 steps, sum 8 h.
TEST(BandToBand, TurningPointAtANodeEndsTheBarrierThere) {
    const double Vt = 0.25, h = 0.1;
    const std::vector<double> x = Span(0.0, 3.0, h);
    const int n = static_cast<int>(x.size());
    std::vector<double> Ec(x.size());
    for (int i = 0; i < n; ++i) Ec[i] = static_cast<double>(n - 1 - i);  // 1 kT per step, rising left
    Prescribed p({x}, Ec, 1.0, Vt);
    for (int i = 0; i < p.N(); ++i) p.cv->u[i] = p.cv->v[i] = 0.5;  // (u + an)(v + ap) - 1 = -0.75
    BandToBandTunneling(*p.cv);
    const double S = TunnelConstant(0.2, Vt) * 1e-9 * 8.0 * h;
    const int i = n - 1 - 10;
    EXPECT_NEAR(p.cv->b2b_n_electrons[i] / (-0.75 * std::exp(-S)), 1.0, 1e-12);
    // The path ends 5 nodes left, where the valence band first lies above its energy; no other
    // path ends there.
    EXPECT_EQ(p.cv->b2b_n_holes[i - 5], -p.cv->b2b_n_electrons[i]);
    EXPECT_EQ(p.cv->b2b_n_holes[i - 4], -p.cv->b2b_n_electrons[i + 1]);
}

// The start band at a layer edge: two layers at one position, the right layer's conduction band
// `rise` kT above the left one's; the left layer flat, the right one rising 1 kT per step. The left
// layer's last node starts rightward paths only through slices of the rise: none below 1 kT, one
// at 1.5 kT, three of 3.5/3 kT at 3.5 kT, each with its own turning point and barrier. A start node
// with a flat neighbour in the direction of its path adds nothing.
TEST(BandToBand, LayerEdgeSlicesAndFlatStartBand) {
    const double Vt = 0.25, h = 0.1;
    struct Case {
        std::string name;
        double rise;  // kT
        int slices;
    };
    for (const Case& c : {Case{"0.6 kT", 0.6, 0}, Case{"3.5 kT", 3.5, 3}, Case{"1.5 kT", 1.5, 1}}) {
        SCOPED_TRACE(c.name);
        const std::vector<double> a = Span(0.0, 1.0, h), b = Span(1.0, 3.0, h);
        std::vector<double> Ec;
        for (std::size_t i = 0; i < a.size(); ++i) Ec.push_back(0.0);
        // Right layer: the band rises 1 kT per step from the edge value.
        for (std::size_t i = 0; i < b.size(); ++i) Ec.push_back(c.rise + static_cast<double>(i));
        Prescribed p({a, b}, Ec, 1.0, Vt);  // gap 4 kT
        for (int i = 0; i < p.N(); ++i) p.cv->u[i] = p.cv->v[i] = 0.5;
        BandToBandTunneling(*p.cv);
        const int last = p.cv->mesh.lastPoint[0];
        // The expected slices: energy E = rise x s / n above the left band, window rise / n; the
        // barrier from the edge: the band rises from rise - E at the far side of the edge by 1 kT per
        // step until the valence band, 4 kT below, passes E.
        double expected = 0.0;
        for (int s = 0; s < c.slices; ++s) {
            const double E = c.rise * s / c.slices, dE = c.rise / c.slices;
            // Nodes right of the edge: band values rise + m (m = 0, 1, ...); the valence band rise + m - 4.
            double sum = 0.0;
            int m = 0;
            while (c.rise + m - 4.0 <= E) {
                if (m > 0) sum += WKBSegment(h, c.rise + m - 1 - E, c.rise + m - E);
                ++m;
            }
            const double Oj = c.rise + m - 4.0, Oprev = c.rise + m - 5.0;
            const double afst = (Oj - E) / (Oj - Oprev);
            sum += WKBSegment(h * (1.0 - afst), c.rise + m - 1 - E, c.rise + m - E);
            expected += -0.75 * dE * std::exp(-TunnelConstant(0.2, Vt) * 1e-9 * sum);
        }
        if (c.slices == 0)
            EXPECT_EQ(p.cv->b2b_n_electrons[last], 0.0);
        else
            EXPECT_NEAR(p.cv->b2b_n_electrons[last] / expected, 1.0, 1e-12);
        // A node of the flat left layer whose right neighbour is level: no window, nothing.
        EXPECT_EQ(p.cv->b2b_n_electrons[last - 3], 0.0);
    }
}

}  // namespace

// A long barrier right up to the opaque exponent: one electron path from the first node (energy
// 20 kT, window 4 kT) through a barrier whose height above that energy runs linearly from H0 to H1
// kT over hundreds of nodes, ending where the valence band jumps above the energy. The WKB integral
// of a linear band is closed, (4/3) (2 m m0 q Vt)^1/2 / hbar x L (H1^1.5 - H0^1.5) / (H1 - H0), with
// the steps at both ends a tenth of a picometre wide; the path's start term is -v N dE exp(-S)
// (within the resolution of a subnormal number near the end). Walks that give up on a barrier early
// (a bound of the exponent that overshoots it) lose these paths; beyond the exponent at which
// exp(-S) is 0 the path adds nothing.
TEST(BandToBand, LongBarriersCountUpToTheOpaqueExponent) {
    const double Vt = 0.0259, Eg = 1.12, m = 0.2, hbar = kPlanck / (2.0 * kPi), E = 20.0;
    const double Knm = 4.0 / 3.0 * std::sqrt(2.0 * m * kElectronMass * kCharge * Vt) / hbar * 1e-9;
    const struct {
        double H0, H1, S;
    } cases[] = {{4.0, 40.0, 700.0}, {10.0, 25.0, 650.0}, {30.0, 30.0, 735.0}, {30.0, 30.0, 760.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.S);
        const double rise =
            c.H1 == c.H0 ? 1.5 * std::sqrt(c.H0) : (std::pow(c.H1, 1.5) - std::pow(c.H0, 1.5)) / (c.H1 - c.H0);
        const double L = c.S / (Knm * rise);  // nm
        const double step = 1e-4;
        std::vector<double> x{0.0}, Ec{E};
        const int n = static_cast<int>(std::ceil(L / 0.5));
        for (int i = 0; i <= n; ++i) {
            x.push_back(step + L * i / n);
            Ec.push_back(E + c.H0 + (c.H1 - c.H0) * i / n);
        }
        x.push_back(x.back() + step);
        Ec.push_back(E + Eg / Vt + 5.0);
        Prescribed p({x}, Ec, Eg, Vt);
        p.cv->u[0] = 1e-10;
        BandToBandTunneling(*p.cv);
        const double start = p.cv->b2b_n_electrons[0];
        if (c.S > 745.2) {
            EXPECT_EQ(start, 0.0);
            continue;
        }
        ASSERT_LT(start, 0.0);
        const double dE = c.H0;
        const double resolution = std::numeric_limits<double>::denorm_min() * dE / -start;
        EXPECT_NEAR(-std::log(-start / (dE * (1.0 - 1e-10))), c.S, 1e-5 * c.S + 2.0 * resolution);
    }
}
