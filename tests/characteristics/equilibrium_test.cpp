// Thermal equilibrium of a cell against the analytic junction: built-in voltage, neutral
// densities, the mass-action law, the junction potential and field from the first integral of
// Poisson's equation, and charge neutrality; the junction again on the mesh that the outer iteration
// refines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/light_settings.h"
#include "solver/mesh_refinement.h"
#include "solver/outer_iteration.h"
#include "solver/solver_counters.h"
#include "tests/support/device_fixture.h"
#include "ui/headless.h"

using namespace devicetest;

namespace {

// Cell A: silicon-like, p 2 um NA 1e16 cm^-3 on the left, n 1 um ND 1e17 cm^-3 on the right.
LayerSpec CellAMaterial(double d, double Nd, double Na, double eps = 11.9) {
    LayerSpec s = Doped(d, Nd, Na);
    s.eps = eps;
    return s;
}

std::vector<LayerSpec> CellA(double epsN = 11.9) {
    return {CellAMaterial(2e-6, 0.0, 1e22), CellAMaterial(1e-6, 1e23, 0.0, epsN)};
}

int LayerOf(const MeshData& m, int k) {
    for (int l = 0; l < m.numberOfLayers; ++l)
        if (k >= m.firstPoint[l] && k <= m.lastPoint[l]) return l;
    return -1;
}

// Densities in cm^-3 at node k.
double Electrons(const CalculationVariables& cv, int k) {
    const double unit = schaal.density[LayerOf(cv.mesh, k)];
    return cv.calcParas->n0_x[k] * (cv.u[k] + cv.an) * std::exp(cv.psi[k]) * unit * 1e-6;
}
double Holes(const CalculationVariables& cv, int k) {
    const double unit = schaal.density[LayerOf(cv.mesh, k)];
    return cv.calcParas->p0_x[k] * (cv.v[k] + cv.ap) * std::exp(-cv.psi[k]) * unit * 1e-6;
}

// The node nearest to position x (um).
int NodeAt(const MeshData& m, double x_um) {
    int best = 0;
    for (int k = 1; k < m.N; ++k)
        if (std::fabs(m.x_um[k] - x_um) < std::fabs(m.x_um[best] - x_um)) best = k;
    return best;
}

// The field (V/cm) in the interval from node k to node k + 1.
double Field(const CalculationVariables& cv, int k) {
    return -(cv.psi[k + 1] - cv.psi[k]) * cv.calcParas->kTq / (cv.mesh.x_m[k + 1] - cv.mesh.x_m[k]) / 100.0;
}

struct Case {
    const char* name;
    double T;
    double epsN;
    double ni;  // cm^-3
    double phiLeft, phiRight;
    double VbiOverkT;
    double psiJunction;     // kT, above the left contact
    double fieldP, fieldN;  // |E| beside the junction, V/cm
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class CellAEquilibrium : public ::testing::TestWithParam<Case> {};

TEST_P(CellAEquilibrium, MatchesTheAnalyticJunction) {
    const Case& c = GetParam();
    Device dev(FlatBandInput(CellA(c.epsN), c.T));
    ASSERT_EQ(dev.Build(c.T), 0);
    const CalculationVariables& cv = *dev.cv;
    const MeshData& m = cv.mesh;
    const double kT = 0.0259 * c.T / 300.0;
    EXPECT_NEAR(dev.input->cellParas.leftContact.Fi_m, c.phiLeft, 1e-6);
    EXPECT_NEAR(dev.input->cellParas.rightContact.Fi_m, c.phiRight, 1e-6);

    equilibrium(*dev.cv);
    ASSERT_EQ(cv.iter_all >= 0, true);
    EXPECT_EQ(CONVERGENTIEFALING, 0);
    EXPECT_EQ(EquilibriumConvergenceFailure, 0);

    // Built-in voltage between the neutral regions.
    const int p = NodeAt(m, 1.0);
    const int n = NodeAt(m, 2.5);
    EXPECT_NEAR(cv.psi[n] - cv.psi[p], c.VbiOverkT, 1e-3);
    EXPECT_NEAR((c.phiLeft - c.phiRight) / kT, c.VbiOverkT, 1e-4);

    // ni from the material (the table's value is rounded to six digits).
    const double ni2 = 2.8e19 * 1.04e19 * std::pow(c.T / 300.0, 3.0) * std::exp(-1.12 / kT);
    EXPECT_NEAR(std::sqrt(ni2) / c.ni, 1.0, 1e-5);
    for (int k = 0; k < m.N; ++k) {
        const double x = m.x_um[k];
        const double nk = Electrons(cv, k), pk = Holes(cv, k);
        EXPECT_NEAR(nk * pk / ni2, 1.0, 1e-12) << "node " << k;
        if (x <= 1.0) {
            EXPECT_NEAR(pk / 1e16, 1.0, 1e-6) << "node " << k;
        }
        if (x >= 2.3) {
            EXPECT_NEAR(nk / 1e17, 1.0, 1e-6) << "node " << k;
        }
    }

    // The junction: both interface nodes at 2 um carry one potential.
    const int l = m.lastPoint[0], f = m.firstPoint[1];
    EXPECT_EQ(cv.psi[l], cv.psi[f]);
    EXPECT_NEAR(cv.psi[l] - cv.psi[0], c.psiJunction, 0.01);
    EXPECT_NEAR(std::fabs(Field(cv, l - 1)), c.fieldP, 0.01 * c.fieldP);
    EXPECT_NEAR(std::fabs(Field(cv, f)), c.fieldN, 0.01 * c.fieldN);

    // Charge neutrality over the cell.
    double net = 0.0, total = 0.0;
    for (int layer = 0; layer < 2; ++layer)
        for (int k = m.firstPoint[layer]; k <= m.lastPoint[layer]; ++k) {
            const double left = k > m.firstPoint[layer] ? m.x_m[k] - m.x_m[k - 1] : 0.0;
            const double right = k < m.lastPoint[layer] ? m.x_m[k + 1] - m.x_m[k] : 0.0;
            const double box = (left + right) / 2.0;
            const double doping = layer == 0 ? -1e16 : 1e17;
            const double rho = Holes(cv, k) - Electrons(cv, k) + doping;
            net += box * rho;
            total += box * std::fabs(rho);
        }
    EXPECT_LE(std::fabs(net), 1e-6 * total);
}

INSTANTIATE_TEST_SUITE_P(Table, CellAEquilibrium,
                         ::testing::Values(Case{"At300K", 300.0, 11.9, 6.94936e9, 4.990073, 4.195941, 30.66148,
                                                27.05589, 4.5536e4, 4.5536e4},
                                           Case{"At400K", 400.0, 11.9, 2.38172e12, 4.915196, 4.259490, 18.98762,
                                                16.44329, 4.1282e4, 4.1282e4},
                                           Case{"LowPermittivityInN", 300.0, 5.0, 6.94936e9, 4.990073, 4.195941,
                                                30.66148, 24.14978, 4.2714e4, 1.0166e5}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The abrupt junction of cell A from the first integral of Poisson's equation on each side: with
// Y the band bending (kT) from the neutral side, majority density N and minority ni^2/N,
// (eps/2) E^2 = q kT [N (Y - 1 + e^-Y) + (ni^2/N) (e^Y - 1 - Y)], and D = eps E continuous at the
// junction, where the two bendings add up to Vbi/kT = ln(NA ND / ni^2).
struct ExactJunction {
    double psi;    // kT, junction above the neutral p side
    double field;  // |E| (V/cm) on the p side of the junction
};

ExactJunction FirstIntegralJunction(double NA, double ND, double epsP, double epsN, double T) {
    const double q = 1.602e-19, eps0 = 8.854e-12;  // SI; densities in m^-3
    const double kT = 0.0259 * T / 300.0;
    const double ni2 = 2.8e25 * 1.04e25 * std::pow(T / 300.0, 3.0) * std::exp(-1.12 / kT);
    auto field = [&](double N, double Y, double eps) {
        const double minority = ni2 / N;
        return std::sqrt(2.0 * q * kT / (eps * eps0) *
                         (N * (Y - 1.0 + std::exp(-Y)) + minority * std::expm1(Y) - minority * Y));
    };
    const double Vbi = std::log(NA * ND / ni2);
    double lo = 0.0, hi = Vbi;
    for (int i = 0; i < 200; ++i) {  // the p side's share of Vbi, by bisection on D
        const double Y = 0.5 * (lo + hi);
        if (epsP * field(NA, Y, epsP) < epsN * field(ND, Vbi - Y, epsN))
            lo = Y;
        else
            hi = Y;
    }
    const double Y = 0.5 * (lo + hi);
    return {Y, field(NA, Y, epsP) / 100.0};
}

// Cell A at 0 V on the adaptive mesh (the default): the equilibrium comes refined from its 200
// nodes by the rule of a biased state, and the outer iteration at 0 V then has nothing left to
// change. The junction on the refined mesh is closer to the exact one than the fixed mesh allows:
// the field of the 0.1-nm p-side interval within 0.06%, the junction potential within 0.01 kT.
TEST(RefinedMesh, CellAJunctionThroughTheOuterIteration) {
    const ExactJunction exact = FirstIntegralJunction(1e22, 1e23, 11.9, 11.9, 300.0);
    EXPECT_NEAR(exact.psi, 27.05589, 1e-5);  // the analytic table above
    EXPECT_NEAR(exact.field / 4.5536e4, 1.0, 2e-5);

    Device dev(FlatBandInput(CellA(), 300.0));
    ASSERT_EQ(dev.Build(), 0);
    CalculationVariables& cv = *dev.cv;
    ConvergenceParameters& s = cv.calcParas->convParas;
    ASSERT_EQ(s.recalculate_mesh, 1);
    ASSERT_EQ(cv.mesh.N, 200);
    equilibrium(cv);
    ASSERT_GE(cv.iter_all, 0);
    const int refined = cv.mesh.N;
    EXPECT_GT(refined, 200);
    cv.gp = dev.gen.get();
    const long changesBefore = solverCounters.meshChanges;

    ASSERT_EQ(dc_Gummel_iteration_all(cv), 0);
    ASSERT_GT(cv.iter_all, 0);
    EXPECT_EQ(cv.mesh.N, refined);
    EXPECT_EQ(solverCounters.meshChanges - changesBefore, 0);
    EXPECT_EQ(RecalculateIntervals(cv), 0);

    const MeshData& m = cv.mesh;
    const int l = m.lastPoint[0];
    EXPECT_NEAR(m.x_m[l] - m.x_m[l - 1], 1e-10, 1e-16);  // the layer's last interval is never split
    EXPECT_NEAR(std::fabs(Field(cv, l - 1)) / exact.field, 1.0, 6e-4);
    EXPECT_NEAR(cv.psi[l] - cv.psi[0], exact.psi, 0.01);
}

// The p layer split into two identical layers of 0.8 and 1.2 um gives the same cell.
TEST(SplitLayers, SameEquilibriumAsTheWholeLayer) {
    // Potential above the left contact and both densities at a few positions. The scale factors
    // are global: each cell is built and solved before the next.
    struct Sample {
        double psi, n, p;
    };
    const std::vector<double> positions = {0.3, 1.0, 2.5, 2.9};
    auto solve = [&](const std::vector<LayerSpec>& layers, double& junction) {
        Device dev(FlatBandInput(layers, 300.0));
        EXPECT_EQ(dev.Build(), 0);
        equilibrium(*dev.cv);
        EXPECT_GE(dev.cv->iter_all, 0);
        const CalculationVariables& cv = *dev.cv;
        std::vector<Sample> out;
        for (double x : positions) {
            const int k = NodeAt(cv.mesh, x);
            out.push_back({cv.psi[k] - cv.psi[0], Electrons(cv, k), Holes(cv, k)});
        }
        const int last = cv.mesh.numberOfLayers - 2;  // the p-n interface
        junction = cv.psi[cv.mesh.lastPoint[last]] - cv.psi[0];
        if (last == 1) {
            EXPECT_EQ(cv.psi[cv.mesh.lastPoint[0]], cv.psi[cv.mesh.firstPoint[1]]);
        }
        return out;
    };
    double jWhole = 0.0, jSplit = 0.0;
    const auto whole = solve(CellA(), jWhole);
    const auto split = solve(
        {CellAMaterial(0.8e-6, 0.0, 1e22), CellAMaterial(1.2e-6, 0.0, 1e22), CellAMaterial(1e-6, 1e23, 0.0)}, jSplit);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(positions[i]);  // all in the neutral regions
        EXPECT_NEAR(split[i].psi, whole[i].psi, 1e-6);
        EXPECT_NEAR(split[i].n / whole[i].n, 1.0, 1e-6);
        EXPECT_NEAR(split[i].p / whole[i].p, 1.0, 1e-6);
    }
    EXPECT_NEAR(jSplit, 27.05589, 0.01);
    EXPECT_NEAR(jWhole, 27.05589, 0.01);
}

// A uniform n layer between its flat-band contacts, whole or split: flat potential, n = ND.
TEST(UniformLayer, FlatPotentialAndDopingDensity) {
    const LayerSpec whole = CellAMaterial(2e-6, 1e22, 0.0);
    for (const auto& layers :
         {std::vector<LayerSpec>{whole},
          std::vector<LayerSpec>{CellAMaterial(0.7e-6, 1e22, 0.0), CellAMaterial(1.3e-6, 1e22, 0.0)}}) {
        SCOPED_TRACE(layers.size());
        Device dev(FlatBandInput(layers, 300.0));
        ASSERT_EQ(dev.Build(), 0);
        equilibrium(*dev.cv);
        ASSERT_GE(dev.cv->iter_all, 0);
        const CalculationVariables& cv = *dev.cv;
        for (int k = 0; k < cv.mesh.N; ++k) {
            EXPECT_NEAR(cv.psi[k], 0.0, 1e-9) << k;
            EXPECT_NEAR(Electrons(cv, k) / 1e16, 1.0, 1e-9) << k;
        }
    }
}

TEST(FirstEstimate, PotentialFollowsPositionBetweenTheContacts) {
    LayerSpec s = CellAMaterial(1e-6, 1e22, 0.0);
    {
        Device dev({s}, ContactSpec{4.5}, ContactSpec{4.5});
        dev.input->convParas.uv_style = 0;  // traditional, gamma 1
        ASSERT_EQ(dev.Build(), 0);
        dev.cv->Va = 0.7;
        eerste_schatting(*dev.cv);
        for (int k = 0; k < dev.cv->mesh.N; ++k) EXPECT_EQ(dev.cv->psi[k], 0.0);
        EXPECT_EQ(dev.cv->Va, 0.0);
        EXPECT_EQ(dev.cv->Va_kT, 0.0);
        EXPECT_EQ(dev.cv->exp_Va, 1.0);
        EXPECT_EQ(dev.cv->an, 1.0);
        EXPECT_EQ(dev.cv->ap, 1.0);
        EXPECT_EQ(dev.cv->u[5], 0.0);
        EXPECT_EQ(dev.cv->v[5], 0.0);
    }
    {
        Device dev({s}, ContactSpec{4.8}, ContactSpec{4.5});
        dev.input->convParas.uv_style = 1;  // new style, gamma 1
        ASSERT_EQ(dev.Build(), 0);
        eerste_schatting(*dev.cv);
        const MeshData& m = dev.cv->mesh;
        const double right = 0.3 / 0.0259;
        EXPECT_NEAR(dev.cv->psi[m.N - 1], right, 1e-12);
        for (int k = 1; k < m.N - 1; ++k) EXPECT_NEAR(dev.cv->psi[k], right * m.x[k] / m.x[m.N - 1], 1e-12) << k;
        EXPECT_EQ(dev.cv->an, 0.5);
        EXPECT_EQ(dev.cv->ap, 0.5);
        EXPECT_EQ(dev.cv->u[3], 0.5);
        EXPECT_EQ(dev.cv->v[3], 0.5);
        EXPECT_EQ(dev.cv->EFn[3], 0.0);
    }
}

// Every kind of term a cell can switch on is calculated: interface defects, tunnelling to their
// traps, metastable transitions, intraband, contact and band-to-band tunnelling. A cell with
// band-to-band tunnelling reaches equilibrium without a message.
TEST(Refusal, CellWithTermsNotBuiltIsNotCalculated) {
    Device dev(FlatBandInput(CellA(), 300.0));
    ASSERT_EQ(dev.Build(), 0);
    dev.calc->metadefect[0][0].allowmeta = 1;
    EXPECT_EQ(TermsNotCalculatedYet(*dev.calc, *dev.input), "");
    const auto savedCell = std::make_unique<CellDefinition>(parameterset1.cellParas);
    parameterset1.cellParas = dev.input->cellParas;
    parameterset1.cellParas.layer[0].material.TunnelingInLayer = 1;
    dev.calc->convParas.TunnelBtoB_allowed = 1;
    ui::Headless()->clearTranscript();
    dev.cv->iter_all = 3;
    equilibrium(*dev.cv);
    parameterset1.cellParas = *savedCell;
    dev.calc->convParas.TunnelBtoB_allowed = 0;
    EXPECT_NE(dev.cv->iter_all, -1);
    EXPECT_EQ(EquilibriumConvergenceFailure, 0);
    EXPECT_TRUE(ui::Headless()->transcript().empty());

    dev.calc->metadefect[0][0].allowmeta = 0;
    CalculationParameters calc = *dev.calc;
    InputParameters input;
    input.cellParas = dev.input->cellParas;
    input.cellParas.interface[0].numberofIFdefects = 1;
    input.cellParas.interface[0].IFdefect[0].tunnelingToTrap = 1;
    calc.numberofIFdefects[0] = 1;
    calc.srhteller[0] = 1;
    EXPECT_EQ(TermsNotCalculatedYet(calc, input), "");
    // Optical capture by defect levels is calculated too.
    const int savedIPV = IPV_Mode;
    IPV_Mode = 1;
    EXPECT_EQ(TermsNotCalculatedYet(calc, input), "");
    // Intraband, contact and band-to-band tunnelling are calculated.
    input.cellParas.leftContact.tunnelingToContact = 1;
    input.cellParas.interface[0].IBtunneling = 1;
    input.cellParas.layer[0].material.TunnelingInLayer = 1;
    EXPECT_EQ(TermsNotCalculatedYet(calc, input), "");
    calc.convParas.TunnelBtoB_allowed = 1;
    EXPECT_EQ(TermsNotCalculatedYet(calc, input), "");
    calc.metadefect[0][1].allowmeta = 1;
    EXPECT_EQ(TermsNotCalculatedYet(calc, input), "");
    IPV_Mode = savedIPV;
}

}  // namespace
