// Biased steady states against analytic cells: a uniform layer under uniform generation, and the
// radiative diode with selective contacts (flat quasi-Fermi levels) in the dark and under light.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "solver/current_extraction.h"
#include "solver/mesh_refinement.h"
#include "solver/reference_densities.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

constexpr double kQ = 1.602e-19;

int LayerOf(const MeshData& m, int k) {
    for (int l = 0; l < m.numberOfLayers; ++l)
        if (k >= m.firstPoint[l] && k <= m.lastPoint[l]) return l;
    return -1;
}

// A uniform generation G (m^-3 s^-1) at every node, in the layers' scaled units. A profile set by
// hand is not the working point's: a mesh refinement would recompute G from the (dark) working
// point, so the mesh is held fixed from here on.
void UniformGeneration(Device& dev, double G) {
    CalculationVariables& cv = *dev.cv;
    cv.gp = dev.gen.get();
    cv.calcParas->convParas.recalculate_mesh = 0;
    for (int k = 0; k < cv.mesh.N; ++k)
        dev.gen->G[k] = G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[LayerOf(cv.mesh, k)]);
}

double Electrons(const CalculationVariables& cv, int k) {
    return cv.calcParas->n0_x[k] * (cv.u[k] + cv.an) * std::exp(cv.psi[k]) * schaal.density[LayerOf(cv.mesh, k)];
}
double Holes(const CalculationVariables& cv, int k) {
    return cv.calcParas->p0_x[k] * (cv.v[k] + cv.ap) * std::exp(-cv.psi[k]) * schaal.density[LayerOf(cv.mesh, k)];
}

// One n layer of 2 um with Nd 1e16 cm^-3, radiative only, no surface recombination: under
// uniform generation the excess densities follow from G = K (np - ni^2) at every node.
struct UniformCase {
    const char* name;
    double G;       // m^-3 s^-1
    double excess;  // m^-3
};

std::ostream& operator<<(std::ostream& os, const UniformCase& c) { return os << c.name; }

class UniformLayerUnderLight : public ::testing::TestWithParam<UniformCase> {};

TEST_P(UniformLayerUnderLight, GenerationBalancesRecombinationEverywhere) {
    const UniformCase& c = GetParam();
    Device dev(
        FlatBandInput({Doped(2e-6, 1e22, 0.0, 1e-16)}, 300.0, ContactSpec{0, 0.0, 0.0}, ContactSpec{0, 0.0, 0.0}));
    ASSERT_EQ(dev.Build(), 0);
    equilibrium(*dev.cv);
    ASSERT_GE(dev.cv->iter_all, 0);
    UniformGeneration(dev, c.G);
    // With the default tolerances first: the first electron step sees the holes of equilibrium, and
    // without contact recombination its system is close to singular, so it creeps. Then to 1e-8 kT
    // from the solved state.
    EXPECT_EQ(onder_belichting(dev.cv.get()), 0);
    EXPECT_EQ(CONVERGENTIEFALING, 0);
    ConvergenceParameters& s = dev.calc->convParas;
    s.termination_psi = s.termination_Fn = s.termination_Fp = 1e-8;
    EXPECT_EQ(onder_belichting(dev.cv.get()), 0);
    EXPECT_EQ(CONVERGENTIEFALING, 0);
    const CalculationVariables& cv = *dev.cv;
    // Neither contact fixes a quasi-Fermi level: a common shift of both levels and of the interior
    // potential is a steady state too (the contacts, where the potential is held, then carry
    // accumulation layers). What holds for every such state: generation balances radiative
    // recombination at every node, K (np - ni^2) = G, with one splitting of the quasi-Fermi levels,
    // ln(1 + G / (K ni^2)); and the bulk (the middle of the layer) holds the analytic densities.
    const double ni2 = 4.82936e31;  // m^-6, of this material at 300 K
    const double splitting = std::log(1.0 + c.G / (1e-16 * ni2));
    for (int k = 0; k < cv.mesh.N; ++k) {
        EXPECT_NEAR((Electrons(cv, k) * Holes(cv, k) - ni2) / (c.G / 1e-16), 1.0, 1e-5) << k;
        EXPECT_NEAR(cv.EFn[k] - cv.EFp[k], splitting, 1e-5) << k;
    }
    const int middle = cv.mesh.N / 2;
    EXPECT_NEAR(Holes(cv, middle) / c.excess, 1.0, 1e-4);
    EXPECT_NEAR((Electrons(cv, middle) - 1e22) / c.excess, 1.0, 1e-4);
    extraheer_stroom(dev.cv.get(), -2);
    const double qGW = kQ * c.G * 2e-6 * 0.1;  // mA/cm2
    EXPECT_LT(std::fabs(cv.J_median), 1e-6 * qGW);
}

INSTANTIATE_TEST_SUITE_P(Table, UniformLayerUnderLight,
                         ::testing::Values(UniformCase{"G1e20", 1e26, 9.90195e19},
                                           UniformCase{"G1e26", 1e32, 9.95012e23}),
                         [](const ::testing::TestParamInfo<UniformCase>& info) { return info.param.name; });

// R1: p 1 um (NA 1e16) / n 1 um (ND 1e17), K 1e-10 cm3/s, contacts selective (the left passes
// holes only, the right electrons only): flat quasi-Fermi levels and J = q K ni^2 W (e^(V/kT) - 1).
class RadiativeDiode : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dev.Build(), 0);
        equilibrium(*dev.cv);
        ASSERT_GE(dev.cv->iter_all, 0);
        dev.cv->gp = dev.gen.get();
    }
    // |J| (mA/cm2) at V, stepped from where the state is.
    double CurrentAt(double V) {
        volgende_iv_punt(dev.cv.get(), dev.cv->Va, V, 5);
        EXPECT_EQ(CONVERGENTIEFALING, 0) << V;
        extraheer_stroom(dev.cv.get(), -2);
        return dev.cv->J_median;
    }
    Device dev{FlatBandInput({Doped(1e-6, 0.0, 1e22, 1e-16), Doped(1e-6, 1e23, 0.0, 1e-16)}, 300.0,
                             ContactSpec{0, 0.0, 1e5}, ContactSpec{0, 1e5, 0.0})};
};

TEST_F(RadiativeDiode, DarkDiodeLaw) {
    const double J0 = 1.54733e-10;
    const double expected[] = {7.88556e-4, 3.74667e-2, 1.78016};
    const double V[] = {0.4, 0.5, 0.6};
    double J[3];
    for (int i = 0; i < 3; ++i) {
        J[i] = std::fabs(CurrentAt(V[i]));
        EXPECT_NEAR(J[i] / expected[i], 1.0, 0.02) << V[i];
        EXPECT_NEAR(expected[i], J0 * (std::exp(V[i] / 0.0259) - 1.0), 1e-5 * expected[i]);
    }
    const double ideality = (V[2] - V[0]) / (0.0259 * std::log(J[2] / J[0]));
    EXPECT_NEAR(ideality, 1.0, 0.01);
}

// Under uniform generation G = 1e20 cm^-3 s^-1: the short-circuit current is -qGW, the open-circuit
// voltage kT ln(1 + G / (K ni^2)), and the light adds -qGW at any voltage (superposition).
TEST_F(RadiativeDiode, UnderUniformLight) {
    const double qGW = kQ * 1e26 * 2e-6 * 0.1;  // mA/cm2
    EXPECT_NEAR(qGW, 3.20400, 1e-5);
    const double dark02 = CurrentAt(0.2);
    const double dark05 = CurrentAt(0.5);
    volgende_iv_punt(dev.cv.get(), dev.cv->Va, 0.0, 5);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    UniformGeneration(dev, 1e26);
    ASSERT_EQ(onder_belichting(dev.cv.get()), 0);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    extraheer_stroom(dev.cv.get(), -2);
    const double Jsc = dev.cv->J_median;
    EXPECT_NEAR(std::fabs(Jsc) / qGW, 1.0, 0.01);
    EXPECT_LT(Jsc * dark05, 0.0);  // opposite to the forward dark current
    const double Voc = 0.615221;
    EXPECT_LT(std::fabs(CurrentAt(Voc)), 0.01 * qGW);
    EXPECT_NEAR((CurrentAt(0.2) - dark02) / Jsc, 1.0, 0.01);
    EXPECT_NEAR((CurrentAt(0.5) - dark05) / Jsc, 1.0, 0.01);
}

// A 20-um layer of the long radiative diode R2: K 1e-9 cm3/s, mobilities 100 cm2/Vs.
LayerSpec LongDiodeLayer(double Nd, double Na) {
    LayerSpec s = Doped(20e-6, Nd, Na, 1e-15);
    s.mu_n = s.mu_p = 0.01;
    return s;
}

// R2: a long radiative diode, p 20 um / n 20 um at 1e17 cm^-3, K 1e-9 cm3/s, mobilities
// 100 cm2/Vs (D 2.59 cm2/s, tau 1e-8 s, L 1.60935 um): J0(V) = q ni^2 2D/(N L) + q K ni^2 Wd(V).
TEST(LongRadiativeDiode, DiffusionAndDepletionCurrents) {
    const LayerSpec p = LongDiodeLayer(0.0, 1e23), n = LongDiodeLayer(1e23, 0.0);
    Device dev(FlatBandInput({p, n}, 300.0));
    ASSERT_EQ(dev.Build(), 0);
    // Solved to 1e-8 kT, with the new-style offsets (see the mirrored diode below).
    ConvergenceParameters& s = dev.calc->convParas;
    s.termination_psi = s.termination_Fn = s.termination_Fp = 1e-8;
    s.uv_style = UV_NEW_STYLE;
    equilibrium(*dev.cv);
    ASSERT_GE(dev.cv->iter_all, 0);
    dev.cv->gp = dev.gen.get();
    const double V[] = {0.3, 0.4, 0.5};
    const double expected[] = {2.76631e-4, 1.30961e-2, 0.619666};
    double J[3];
    for (int i = 0; i < 3; ++i) {
        volgende_iv_punt(dev.cv.get(), dev.cv->Va, V[i], 5);
        ASSERT_EQ(CONVERGENTIEFALING, 0) << V[i];
        extraheer_stroom(dev.cv.get(), -2);
        J[i] = std::fabs(dev.cv->J_median);
        EXPECT_NEAR(J[i] / expected[i], 1.0, 0.02) << V[i];
    }
    const double ideality = (V[2] - V[1]) / (0.0259 * std::log(J[2] / J[1]));
    EXPECT_NEAR(ideality, 1.0, 0.01);
}

// R2 at 0.4 V with the default settings, reached in 0.01 V steps from equilibrium, against the
// analytic J(0.4 V) = 1.30961e-2 mA/cm2: the default mesh, fixed or adaptive, is within 0.35% (the
// discretisation of the 200-node mesh costs about 0.3%, the adaptive mesh a little less); a
// finer adaptive mesh (maximum ratio 1.1) comes within 0.05%.
struct MeshCase {
    const char* name;
    int adaptive;
    double maxRatio;   // 0: the default
    double tolerance;  // relative
};

std::ostream& operator<<(std::ostream& os, const MeshCase& c) { return os << c.name; }

class LongDiodeMesh : public ::testing::TestWithParam<MeshCase> {};

TEST_P(LongDiodeMesh, CurrentAt04VMatchesTheAnalyticDiode) {
    const MeshCase& c = GetParam();
    Device dev(FlatBandInput({LongDiodeLayer(0.0, 1e23), LongDiodeLayer(1e23, 0.0)}, 300.0));
    dev.input->convParas.recalculate_mesh = c.adaptive;
    if (c.maxRatio > 0.0) dev.input->convParas.max_ratio = c.maxRatio;
    ASSERT_EQ(dev.Build(), 0);
    CalculationVariables& cv = *dev.cv;
    const int initialNodes = cv.mesh.N;
    equilibrium(cv);
    ASSERT_GE(cv.iter_all, 0);
    cv.gp = dev.gen.get();
    volgende_iv_punt(&cv, 0.0, 0.4, 41);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    extraheer_stroom(&cv, -2);
    EXPECT_NEAR(std::fabs(cv.J_median) / 1.30961e-2, 1.0, c.tolerance);
    if (c.adaptive == 1) {
        EXPECT_GT(cv.mesh.N, initialNodes);
        EXPECT_EQ(RecalculateIntervals(cv), 0);
    } else {
        EXPECT_EQ(cv.mesh.N, initialNodes);
    }
}

INSTANTIATE_TEST_SUITE_P(LongRadiativeDiode, LongDiodeMesh,
                         ::testing::Values(MeshCase{"AdaptiveMesh", 1, 0.0, 3.5e-3},
                                           MeshCase{"FixedMesh", 0, 0.0, 3.5e-3},
                                           MeshCase{"FineAdaptiveMesh", 1, 1.1, 5e-4}),
                         [](const ::testing::TestParamInfo<MeshCase>& i) { return std::string(i.param.name); });

// The same diode with layers and contacts reversed, dark and under a generation profile that is
// reversed as well: the currents and profiles are mirrored. The offsets are the new style: with
// the traditional an = e^V the electrons' u = e^EFn - an of the forward-biased p side carries the
// offset e^V against e^EFn = 1, and its rounding (2.2e-16 e^V, 2.7e-8 at 0.5 V) is above 1e-8 kT.
struct MirrorCase {
    const char* name;
    double G0;  // m^-3 s^-1 at the p layer's contact, 0 for the dark
};

std::ostream& operator<<(std::ostream& os, const MirrorCase& c) { return os << c.name; }

class MirroredLongDiode : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(MirroredLongDiode, MirroredCellMirrorsTheSolution) {
    const double G0 = GetParam().G0;
    const LayerSpec p = LongDiodeLayer(0.0, 1e23), n = LongDiodeLayer(1e23, 0.0);
    struct Solved {
        std::vector<double> J, psi, EFn;  // psi and EFn at 0.5 V
        std::vector<double> x;
    };
    auto solve = [&](const std::vector<LayerSpec>& layers, double sign) {
        Solved out;
        Device dev(FlatBandInput(layers, 300.0));
        EXPECT_EQ(dev.Build(), 0);
        ConvergenceParameters& s = dev.calc->convParas;
        s.termination_psi = s.termination_Fn = s.termination_Fp = 1e-8;
        s.uv_style = UV_NEW_STYLE;
        // Node by node on a fixed mesh: the refinement splits a layer's first interval, never its
        // last, so it need not refine the two cells alike (and would recompute a G set by hand).
        s.recalculate_mesh = 0;
        equilibrium(*dev.cv);
        CalculationVariables& cv = *dev.cv;
        cv.gp = dev.gen.get();
        // G falls off with the distance from the p layer's contact over 20 um.
        const double W = cv.mesh.x[cv.mesh.N - 1];
        for (int k = 0; k < cv.mesh.N; ++k) {
            const double depth = sign > 0 ? cv.mesh.x[k] : W - cv.mesh.x[k];
            dev.gen->G[k] = G0 * std::exp(-depth / W * 40e-6 / 20e-6) * schaal.length * schaal.length /
                            (schaal.diffusion * schaal.density[LayerOf(cv.mesh, k)]);
        }
        for (double V : {0.4, 0.5, 0.6}) {
            volgende_iv_punt(dev.cv.get(), cv.Va, sign * V, 5);
            EXPECT_EQ(CONVERGENTIEFALING, 0) << V;
            extraheer_stroom(dev.cv.get(), -2);
            out.J.push_back(cv.J_median);
            if (V == 0.5) {
                out.psi.assign(cv.psi.begin(), cv.psi.begin() + cv.mesh.N);
                out.EFn.assign(cv.EFn.begin(), cv.EFn.begin() + cv.mesh.N);
                out.x.assign(cv.mesh.x.begin(), cv.mesh.x.begin() + cv.mesh.N);
            }
        }
        return out;
    };
    const Solved a = solve({p, n}, 1.0);
    const Solved b = solve({n, p}, -1.0);
    // Under light about 2 mA/cm2 is collected around the junction: more than the dark current at
    // 0.4 V (0.013 mA/cm2), less than at 0.6 V (29 mA/cm2).
    if (G0 > 0.0) {
        EXPECT_LT(a.J[0] * a.J[2], 0.0);
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b.J[i] / -a.J[i], 1.0, 1e-4) << i;
    const int N = static_cast<int>(a.psi.size());
    ASSERT_EQ(static_cast<int>(b.psi.size()), N);
    const double VkT = 0.5 / 0.0259;
    for (int k = 0; k < N; ++k) {
        const int m = N - 1 - k;
        ASSERT_NEAR(b.x[k], 1.0 - a.x[m], 1e-12);
        EXPECT_NEAR(b.psi[k], a.psi[m] - a.psi[N - 1], 1e-6) << k;
        EXPECT_NEAR(b.EFn[k], a.EFn[m] - VkT, 1e-6) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(LongRadiativeDiode, MirroredLongDiode,
                         ::testing::Values(MirrorCase{"Dark", 0.0}, MirrorCase{"GeneratedFromThePSide", 1e26}),
                         [](const ::testing::TestParamInfo<MirrorCase>& i) { return std::string(i.param.name); });

}  // namespace
