// The mesh of a solver state: node counts and graded steps of every layer from its thickness,
// Debye lengths and absorption, the double nodes of the interfaces, and the merge of the
// positions of a prescribed G(x).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/light_settings.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "solver/mesh.h"
#include "solver/solver_state.h"
#include "tests/support/device_fixture.h"
#include "ui/headless.h"

using devicetest::Device;
using devicetest::LayerSpec;

namespace {

constexpr double kNm = 1e-9;

// Silicon-like layer with the doping used throughout: at most 1e25 m^-3, so that the Debye
// length (0.18 nm over the material factor at 1e25) never bounds the 0.1 nm step.
LayerSpec Layer(double d, double Nd = 1e22, double Na = 0.0) {
    LayerSpec s;
    s.d = d;
    s.eps = 10.0;
    s.Eg = 1.12;
    s.Nd = Nd;
    s.Na = Na;
    return s;
}

// Every rule a discretisation relies on.
void ExpectMeshInvariants(const CalculationVariables& cv) {
    const MeshData& m = cv.mesh;
    const int layers = m.numberOfLayers;
    ASSERT_GT(m.N, 0);
    EXPECT_EQ(m.x[0], 0.0);
    EXPECT_EQ(m.firstPoint[0], 0);
    EXPECT_EQ(m.lastPoint[layers - 1], m.N - 1);
    for (int l = 0; l < layers; ++l) {
        EXPECT_EQ(m.pointsInLayer[l], m.lastPoint[l] - m.firstPoint[l] + 1) << "layer " << l;
        if (l + 1 < layers) {
            EXPECT_EQ(m.firstPoint[l + 1], m.lastPoint[l] + 1) << "layer " << l;
            EXPECT_EQ(m.h[m.lastPoint[l]], 0.0) << "interface " << l;
        }
        for (int k = m.firstPoint[l]; k < m.lastPoint[l]; ++k) EXPECT_GT(m.h[k], 0.0) << "node " << k;
    }
    for (int k = 0; k < m.N; ++k) {
        EXPECT_EQ(m.x_m[k], schaal.length * m.x[k]) << k;
        EXPECT_EQ(m.x_um[k], 1e6 * schaal.length * m.x[k]) << k;
        if (k > 0) {
            EXPECT_EQ(m.h[k - 1], m.x[k] - m.x[k - 1]) << k;
        }
    }
    EXPECT_EQ(cv.initialMesh.N, m.N);
    EXPECT_TRUE(std::equal(m.x.begin(), m.x.begin() + m.N, cv.initialMesh.x.begin()));
    EXPECT_EQ(cv.initialMesh.firstPoint, m.firstPoint);
    EXPECT_EQ(cv.initialMesh.lastPoint, m.lastPoint);
}

double Step_m(const MeshData& m, int k) { return m.x_m[k + 1] - m.x_m[k]; }

// The largest step of layer l, in metres.
double LargestStep_m(const MeshData& m, int l) {
    double largest = 0.0;
    for (int k = m.firstPoint[l]; k < m.lastPoint[l]; ++k) largest = std::max(largest, Step_m(m, k));
    return largest;
}

// The cell of the worked example: 3 nm, 0.2 um and 2 um.
std::vector<LayerSpec> ThreeLayers() { return {Layer(3e-9), Layer(0.2e-6, 0.0, 1e25), Layer(2e-6, 1e21)}; }

TEST(Mesh, ThreeLayerCell) {
    Device dev(ThreeLayers());
    ASSERT_EQ(dev.Build(), 0);
    const MeshData& m = dev.cv->mesh;
    ASSERT_EQ(m.N, 240);
    ExpectMeshInvariants(*dev.cv);
    const int first[] = {0, 40, 140}, last[] = {39, 139, 239};
    const double endStep[] = {0.06, 0.1, 0.1};
    const double largest[] = {0.098293147, 6.48078908, 82.048525};
    for (int l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(m.firstPoint[l], first[l]);
        EXPECT_EQ(m.lastPoint[l], last[l]);
        EXPECT_NEAR(Step_m(m, first[l]) / kNm, endStep[l], 1e-9);
        EXPECT_NEAR(Step_m(m, last[l] - 1) / kNm, endStep[l], 1e-9);
        EXPECT_NEAR(LargestStep_m(m, l) / kNm, largest[l], 2e-8 * largest[l]);
        // The largest step lies in the middle interval of the layer.
        const int middle = first[l] + (m.pointsInLayer[l] - 2) / 2;
        EXPECT_EQ(Step_m(m, middle), LargestStep_m(m, l));
    }
    EXPECT_NEAR(m.x_m[39] / kNm, 3.0, 1e-9);
    EXPECT_EQ(m.x[39], m.x[40]);
    EXPECT_NEAR(m.x_m[41] / kNm, 3.1, 1e-9);
    EXPECT_NEAR(m.x_m[139] / kNm, 203.0, 1e-8);
    EXPECT_EQ(m.x[139], m.x[140]);
    EXPECT_NEAR(m.x_m[239] / kNm, 2203.0, 1e-7);
}

TEST(Mesh, OneMicrometreLayerAndSevenOfThem) {
    Device one({Layer(1e-6)});
    ASSERT_EQ(one.Build(), 0);
    const MeshData& m = one.cv->mesh;
    ASSERT_EQ(m.N, 100);
    ExpectMeshInvariants(*one.cv);
    EXPECT_NEAR(Step_m(m, 0) / kNm, 0.1, 1e-9);
    EXPECT_NEAR(Step_m(m, 98) / kNm, 0.1, 1e-9);
    EXPECT_NEAR(LargestStep_m(m, 0) / kNm, 38.7117624, 1e-6);
    EXPECT_NEAR(m.x_m[99], 1e-6, 1e-18);

    Device seven(std::vector<LayerSpec>(7, Layer(1e-6)));
    ASSERT_EQ(seven.Build(), 0);
    EXPECT_EQ(seven.cv->mesh.N, 700);
    ExpectMeshInvariants(*seven.cv);
    for (int l = 0; l < 7; ++l) EXPECT_EQ(seven.cv->mesh.pointsInLayer[l], 100);
}

TEST(Mesh, DebyeLengthBoundsTheEndSteps) {
    // LD = sqrt(eps0 10 kT / (q 1e26)) = 0.378 nm at 300 K, over sqrt(Eg / kT) = 6.576.
    Device dev({Layer(50e-9, 1e26)});
    ASSERT_EQ(dev.Build(), 0);
    const MeshData& m = dev.cv->mesh;
    ASSERT_EQ(m.N, 100);
    ExpectMeshInvariants(*dev.cv);
    EXPECT_NEAR(Step_m(m, 0) / kNm, 0.0575346, 1e-7);
    EXPECT_NEAR(Step_m(m, 98) / kNm, 0.0575346, 1e-7);
}

TEST(Mesh, NoLayersGivesAnEmptyMesh) {
    Device dev(std::vector<LayerSpec>{});
    dev.cv->mesh.N = 5;
    dev.cv->mesh.x[0] = 3.0;
    dev.calc->numberoflayers = 0;
    dev.cv->calcParas = dev.calc.get();
    EXPECT_EQ(DefineVELDOMesh(dev.cv.get()), 0);
    EXPECT_EQ(dev.cv->mesh.N, 0);
    EXPECT_EQ(dev.cv->mesh.x[0], 0.0);
}

TEST(Mesh, UnusablePropertiesStopTheCalculation) {
    Device dev({Layer(1e-6)});
    ASSERT_EQ(dev.Build(), 0);
    Profile& eps = dev.calc->EpsProfile[0];
    eps.pureA = eps.pureB = eps.left = eps.right = -1.0;
    EXPECT_EQ(DefineVELDOMesh(dev.cv.get()), -1);
    EXPECT_EQ(CreateCalculationVariables(dev.cv.get(), dev.gen.get(), dev.calc.get(), 1, 1), -1);
    EXPECT_EQ(CreateCalculationVariables(dev.cv.get(), dev.gen.get(), dev.calc.get(), 0, 1), 0);  // no new mesh
    EXPECT_EQ(dev.cv->mesh.N, 100);
}

TEST(MergedMesh, RemovePointShiftsBothLists) {
    std::vector<double> x = {0.0, 1.0, 2.0, 3.0};
    std::vector<int> kind = {LAYER_EDGE_POINT, INTERIOR_POINT, GENERATION_POINT, LAYER_EDGE_POINT};
    RemovePointFromMergedMesh(x, kind, 1);
    EXPECT_EQ(x, (std::vector<double>{0.0, 2.0, 3.0}));
    EXPECT_EQ(kind, (std::vector<int>{LAYER_EDGE_POINT, GENERATION_POINT, LAYER_EDGE_POINT}));
    for (int bad : {-1, 3, 7}) RemovePointFromMergedMesh(x, kind, bad);
    EXPECT_EQ(x.size(), 3u);
    EXPECT_EQ(kind.size(), 3u);
}

class Merge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dev.Build(), 0);
        ASSERT_EQ(dev.cv->mesh.N, 240);
    }
    // Merges positions given in micrometres into a copy of the layer mesh.
    int MergeUm(const std::vector<double>& um, MeshData& out) {
        out = dev.cv->mesh;
        std::vector<double> xg;
        for (double p : um) xg.push_back(p * 1e-6);
        return MergeGenerationPositions(out, 240, xg, false);
    }
    static double Nm(const MeshData& m, int k) { return m.x[k] * schaal.length / kNm; }
    Device dev{ThreeLayers()};
};

TEST_F(Merge, PositionsInsideTheCellBecomeNodes) {
    MeshData m;
    ASSERT_EQ(MergeUm({0.5, 1.5, 2.5}, m), 242);
    EXPECT_EQ(m.firstPoint[2], 140);
    EXPECT_EQ(m.lastPoint[2], 241);
    EXPECT_EQ(m.pointsInLayer[2], 102);
    EXPECT_EQ(m.lastPoint[1], 139);
    EXPECT_NEAR(Nm(m, 180), 500.0, 1e-9);
    EXPECT_NEAR(Nm(m, 195), 1500.0, 1e-9);
    EXPECT_NEAR(Nm(m, 241), 2203.0, 1e-7);  // 2.5 um lies beyond the right contact

    // The nearer interior neighbour of each G(x) position moves half-way to its other side.
    const MeshData& before = dev.cv->mesh;
    const auto hasNodeAt = [](const MeshData& mesh, int n, double nm) {
        for (int k = 0; k < n; ++k)
            if (std::fabs(Nm(mesh, k) - nm) < 1e-4) return true;
        return false;
    };
    EXPECT_TRUE(hasNodeAt(before, 240, 489.8322));
    EXPECT_TRUE(hasNodeAt(before, 240, 1483.8008));
    EXPECT_FALSE(hasNodeAt(m, 242, 489.8322));
    EXPECT_FALSE(hasNodeAt(m, 242, 1483.8008));
    EXPECT_NEAR(Nm(m, 179), 473.8804, 1e-4);
    EXPECT_NEAR(Nm(m, 194), 1452.9109, 1e-4);
    for (int k = 0; k < 241; ++k) EXPECT_GE(m.x[k + 1], m.x[k]) << k;
}

TEST_F(Merge, TooManyPositionsLeaveTheLayerMesh) {
    std::vector<double> um(800);
    for (int i = 0; i < 800; ++i) um[i] = 0.001 + 2.2 * i / 800.0;
    MeshData m;
    EXPECT_EQ(MergeUm(um, m), 240);
    EXPECT_EQ(m.x, dev.cv->mesh.x);
    EXPECT_EQ(m.lastPoint, dev.cv->mesh.lastPoint);
}

TEST_F(Merge, PositionsAtOrBeforeTheLeftContactAreDropped) {
    MeshData m;
    ASSERT_EQ(MergeUm({-0.2, 0.0, 0.5}, m), 241);
    EXPECT_EQ(m.x[0], 0.0);
    EXPECT_GT(m.x[1], 0.0);
    EXPECT_NEAR(Nm(m, 1), 0.06, 1e-9);
}

TEST_F(Merge, CrowdedPositionsAreThinnedAndLayerEdgesKept) {
    // 3.0004 um lies on the interface at 3 nm (within 1 nm): dropped against the layer edge.
    // 1.2 and 1.2000005 um coincide within 0.01 nm: one of them goes. 1.0005 um lies within 1 nm
    // of the interior node at 1000.178 nm, which makes way for it.
    MeshData m;
    const int N = MergeUm({0.0030004, 1.0005, 1.2, 1.2000005}, m);
    EXPECT_EQ(N, 241);
    int at1000 = 0, at1200 = 0;
    for (int k = 0; k < N; ++k) {
        at1000 += std::fabs(Nm(m, k) - 1000.5) < 1e-6 || std::fabs(Nm(m, k) - 1000.178) < 1e-3;
        at1200 += std::fabs(Nm(m, k) - 1200.0) < 0.001;
    }
    EXPECT_EQ(at1000, 1);
    EXPECT_EQ(at1200, 1);
    EXPECT_EQ(m.lastPoint[0], 39);
    EXPECT_EQ(m.firstPoint[1], 40);
    EXPECT_EQ(m.x[39], m.x[40]);
    EXPECT_EQ(m.x[139], m.x[140]);
    for (int k = 0; k + 1 < N; ++k)
        if (k != 39 && k != 139) {
            EXPECT_GT(m.x[k + 1], m.x[k]) << k;
        }
}

// A position repeated two or more times (a G(x) file with equal lines, or positions within
// 0.01 nm) gives one node; inside a layer and on a layer edge alike, no two nodes of a layer are
// left without distance.
TEST_F(Merge, RepeatedPositionsLeaveOneNode) {
    struct Case {
        const char* name;
        std::vector<double> um;
        double at_nm;  // the repeated position
        int nodes;     // at it, within 1e-6 nm
    };
    const Case cases[] = {
        {"three equal", {0.3, 0.3, 0.3}, 300.0, 1},
        {"four equal and one more", {0.3, 0.3, 0.3, 0.3, 1.5}, 300.0, 1},
        {"three within 0.01 nm", {0.3, 0.300000004, 0.300000008}, 300.0, 1},
        {"three on the interface at 3 nm", {0.003, 0.003, 0.003}, 3.0, 2},  // its two layer edges only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData m;
        std::string unmerged = "not emptied";
        m = dev.cv->mesh;
        std::vector<double> xg;
        for (double p : c.um) xg.push_back(p * 1e-6);
        const int N = MergeGenerationPositions(m, 240, xg, false, &unmerged);
        EXPECT_EQ(unmerged, "");
        int at = 0;
        for (int k = 0; k < N; ++k) at += std::fabs(Nm(m, k) - c.at_nm) < 1e-6 * c.at_nm;
        EXPECT_EQ(at, c.nodes);
        for (int l = 0; l < 3; ++l)
            for (int k = m.firstPoint[l]; k < m.lastPoint[l]; ++k) EXPECT_GT(m.x[k + 1], m.x[k]) << "node " << k;
        EXPECT_EQ(m.lastPoint[2], N - 1);
    }
}

}  // namespace

// The mesh under light: absorption bound and merged G(x) positions, generation on the mesh.

namespace {

std::string WriteScratch(const std::string& name, const std::string& text) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dirName = std::string("veldo_mesh_") + info->test_suite_name() + "_" + info->name();
    std::replace(dirName.begin(), dirName.end(), '/', '_');
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / dirName;
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / name;
    std::ofstream(path) << text;
    return path.string();
}

struct AbsorptionCase {
    const char* name;
    double alpha;  // 1/m at 200 to 400 nm in both pure materials' files
    int dark;
    int specified;  // G(x) given
    double endStep_nm;
};

std::ostream& operator<<(std::ostream& os, const AbsorptionCase& c) { return os << c.name; }

class AbsorptionBound : public ::testing::TestWithParam<AbsorptionCase> {};

TEST_P(AbsorptionBound, FirstStepResolvesTheAbsorptionLength) {
    const AbsorptionCase& c = GetParam();
    Device dev({Layer(1e-6)});
    const std::string table = "wavelength(nm)\tabsorption constant (1/m)\n200 " + std::to_string(c.alpha) + "\n300 " +
                              std::to_string(c.alpha) + "\n400 " + std::to_string(c.alpha) + "\n";
    LayerAbsorption& a = dev.input->cellParas.layer[0].material.absorption;
    a.absorptionsourceA = a.absorptionsourceB = 1;
    a.absorptionfileA = WriteScratch("a.abs", table);
    a.absorptionfileB = WriteScratch("b.abs", table);
    dev.gen->nlambda = 1;
    dev.gen->lambda = {300.0};
    dev.gen->watt_lambda = {1.0};
    wp.dark = c.dark;
    wp.generationspecified = c.specified;
    wp.generationfromfile = 1;
    wp.generationfile = WriteScratch("none.gen", "");
    dev.input->convParas.meshatgenerationpoints = 0;
    ASSERT_EQ(dev.Build(), 0);
    const MeshData& m = dev.cv->mesh;
    ASSERT_EQ(m.N, 100);
    ExpectMeshInvariants(*dev.cv);
    EXPECT_NEAR(Step_m(m, 0) / kNm, c.endStep_nm, 1e-9);
    EXPECT_NEAR(Step_m(m, 98) / kNm, c.endStep_nm, 1e-9);
    wp.dark = 1;
    wp.generationspecified = 0;
}

INSTANTIATE_TEST_SUITE_P(Table, AbsorptionBound,
                         ::testing::Values(AbsorptionCase{"IlluminatedFromTheLight", 2e10, 0, 0, 0.05},
                                           AbsorptionCase{"Dark", 2e10, 1, 0, 0.1},
                                           AbsorptionCase{"GenerationGiven", 2e10, 0, 1, 0.1},
                                           AbsorptionCase{"NegativeAbsorption", -2e10, 0, 0, 0.1},
                                           // An absorption length of 1e-60 m: the end steps stop at
                                           // 1e-10 of the cell and stay apart from their neighbours.
                                           AbsorptionCase{"BelowTheSmallestStep", 1e60, 0, 0, 1e-7}),
                         [](const ::testing::TestParamInfo<AbsorptionCase>& info) { return info.param.name; });

TEST(Mesh, LayerTooThinBesideTheCellIsRefused) {
    // 1e-16 m beside 1 m: the nodes of the thin layer would all coincide with its first one.
    Device dev({Layer(1.0), Layer(1e-16)});
    ui::Headless()->clearTranscript();
    EXPECT_EQ(dev.Build(), -1);
    const auto& said = ui::Headless()->transcript();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("Mesh not made: Layer 2 is too thin beside the whole cell", 0), 0u) << said[0];
}

// The merge through the whole construction, G(x) from a file.
class MergedFromFile : public ::testing::Test {
protected:
    int BuildWith(const std::string& profile, int merge = 1) {
        wp.dark = 0;
        wp.generationspecified = 1;
        wp.generationfromfile = 1;
        wp.attenuation = 100.0;
        wp.generationfile = WriteScratch("profile.gen", profile);
        dev.input->convParas.meshatgenerationpoints = merge;
        const int r = dev.Build();
        wp.dark = 1;
        wp.generationspecified = 0;
        return r;
    }
    Device dev{ThreeLayers()};
};

TEST_F(MergedFromFile, PositionsBecomeNodes) {
    ASSERT_EQ(BuildWith("0.5 1e20\n1.5 1e20\n2.5 1e20\n"), 0);
    const MeshData& m = dev.cv->mesh;
    ASSERT_EQ(m.N, 242);
    ExpectMeshInvariants(*dev.cv);
    EXPECT_EQ(m.firstPoint[2], 140);
    EXPECT_EQ(m.lastPoint[2], 241);
    EXPECT_NEAR(m.x_um[180], 0.5, 1e-12);
    EXPECT_NEAR(m.x_um[195], 1.5, 1e-12);
    EXPECT_NEAR(m.x_um[179] * 1e3, 473.8804, 1e-4);
}

TEST_F(MergedFromFile, SwitchOffOrTooManyPointsKeepTheLayerMesh) {
    ASSERT_EQ(BuildWith("0.5 1e20\n1.5 1e20\n", 0), 0);
    EXPECT_EQ(dev.cv->mesh.N, 240);
    std::string many;
    for (int i = 0; i < 800; ++i) many += std::to_string(0.001 + 2.2 * i / 800.0) + " 1e20\n";
    ASSERT_EQ(BuildWith(many), 0);
    EXPECT_EQ(dev.cv->mesh.N, 240);
    ExpectMeshInvariants(*dev.cv);
}

// The G(x) file of a repeated position (three lines "0.1 1e20" inside the 0.2 um layer): one node
// at that position, a mesh every discretisation can use, and no message.
TEST_F(MergedFromFile, RepeatedPositionGivesOneNode) {
    ui::Headless()->clearTranscript();
    ASSERT_EQ(BuildWith("0 1e20\n0.1 1e20\n0.1 1e20\n0.1 1e20\n0.5 1e20\n"), 0);
    EXPECT_TRUE(ui::Headless()->transcript().empty()) << ui::Headless()->transcript()[0];
    ExpectMeshInvariants(*dev.cv);
    const MeshData& m = dev.cv->mesh;
    int at = 0;
    for (int k = 0; k < m.N; ++k) at += std::fabs(m.x_um[k] - 0.1) < 1e-9;
    EXPECT_EQ(at, 1);
}

TEST_F(MergedFromFile, NegativePositionIsDropped) {
    ASSERT_EQ(BuildWith("-0.3 1e20\n0.5 1e20\n"), 0);
    EXPECT_EQ(dev.cv->mesh.N, 241);
    ExpectMeshInvariants(*dev.cv);
    EXPECT_NEAR(dev.cv->mesh.x_um[1] * 1e3, 0.06, 1e-9);
}

// Generation on the built mesh, one wavelength absorbed only in the 2 um layer: each node holds the
// mean of G over its box, so the trapezoid sum of G (the sum over the boxes) is the absorbed flux
// Phi0 (1 - exp(-alpha d)) to rounding, however coarse the mesh is against 1 / alpha.
struct GenerationCase {
    const char* name;
    double alpha;  // 1/m
};

std::ostream& operator<<(std::ostream& os, const GenerationCase& c) { return os << c.name; }

class GenerationOnMesh : public ::testing::TestWithParam<GenerationCase> {};

TEST_P(GenerationOnMesh, TrapezoidSumIsTheAbsorbedFlux) {
    const GenerationCase& c = GetParam();
    Device dev(ThreeLayers());
    ASSERT_EQ(dev.Build(), 0);
    InitialiseLightSettings();
    CalculationVariables& cv = *dev.cv;
    GenerationParameters& gp = *dev.gen;
    cv.gp = &gp;
    const MeshData& m = cv.mesh;
    constexpr double phi0 = 1e21;
    gp.nlambda = 1;
    gp.lambda = {500.0};
    gp.watt_lambda = {1.0};
    gp.incomingFlux_us = {phi0};
    gp.leftFilter.clear();
    gp.rightFilter.clear();
    for (int k = 0; k < m.N; ++k) {
        const double a = k >= m.firstPoint[2] ? c.alpha : 0.0;
        gp.alfa_us[k] = {a};
        gp.alfa[k] = {a * schaal.length};
    }
    const double d = 2e-6;
    const double absorbed = phi0 * (1.0 - std::exp(-c.alpha * d));
    for (int side : {+1, -1}) {
        SCOPED_TRACE(side);
        gp.side = side;
        ASSERT_EQ(CalculateFluxes(&cv, &gp, 0), 1);
        CalculateGeneration(&cv, &gp);
        double sum = 0.0;
        for (int k = 0; k + 1 < m.N; ++k) {
            const auto G_SI = [&](int j) {
                const int layer = j >= m.firstPoint[2] ? 2 : (j >= m.firstPoint[1] ? 1 : 0);
                return gp.G[j] * schaal.diffusion * schaal.density[layer] / (schaal.length * schaal.length);
            };
            if (k == m.lastPoint[0] || k == m.lastPoint[1]) continue;  // interfaces: no width
            sum += 0.5 * (G_SI(k) + G_SI(k + 1)) * (m.x_m[k + 1] - m.x_m[k]);
        }
        EXPECT_NEAR(sum / absorbed, 1.0, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GenerationOnMesh,
                         ::testing::Values(GenerationCase{"Alpha1e6", 1e6}, GenerationCase{"Alpha1e7", 1e7},
                                           GenerationCase{"Alpha1e8", 1e8}),
                         [](const ::testing::TestParamInfo<GenerationCase>& info) { return info.param.name; });

}  // namespace
