// Absorption of the layers on the mesh: the logarithmic table rule, the composition interpolation
// between the pure materials, the default model on the mesh, the graded edge, the estimate for the
// mesh step, absorption files that cannot be used, and the whole chain from the shipped spectrum
// to the generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "model/interpolation.h"
#include "model/layer.h"
#include "model/layer_absorption.h"
#include "optics/absorption_models.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "optics_fixture.h"
#include "tests/support/program_fixture.h"

namespace {

using opticstest::At;

constexpr double HC = 1239.977;

// 100 x the default model (square-root law, 1e5 /cm) of gap Eg at lambda, in 1/m.
double DefaultModel(double lambda, double Eg) {
    const double hv = HC / lambda;
    return hv > Eg ? 1e7 * std::sqrt(hv / Eg - 1.0) : 0.0;
}

// ---------------------------------------------------------------------------------------------
// Table rule
// ---------------------------------------------------------------------------------------------

struct TableCase {
    const char* name;
    std::vector<double> xs;
    std::vector<double> ys;
    double x;
    double expected;
};

class AbsorptionTableRule : public ::testing::TestWithParam<TableCase> {};

TEST_P(AbsorptionTableRule, GivesTheValueOfItsEndAndIntervalRules) {
    const TableCase c = GetParam();
    const double v =
        LogarithmicInterpolationolateFromTable(c.x, c.xs.data(), c.ys.data(), static_cast<int>(c.xs.size()));
    EXPECT_NEAR(v, c.expected, 1e-9 * std::fabs(c.expected) + 1e-300);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AbsorptionTableRule,
    ::testing::Values(TableCase{"FallingEndExtrapolatesExponentially", {100, 200, 300}, {1e6, 1e5, 1e4}, 400, 1e3},
                      TableCase{"RisingEndHolds", {100, 200, 300}, {1e4, 1e5, 1e6}, 400, 1e6},
                      TableCase{"FallingStartHolds", {100, 200, 300}, {1e6, 1e5, 1e4}, 50, 1e6},
                      TableCase{"RisingStartExtrapolates", {100, 200, 300}, {1e4, 1e5, 1e6}, 50, std::sqrt(1e7)},
                      TableCase{"ZeroEndIsZeroBeyond", {100, 200, 300}, {1e6, 1e5, 0}, 400, 0},
                      TableCase{"InsideLinearInTheLogarithm", {100, 200, 300}, {1e6, 1e5, 1e4}, 150, std::sqrt(1e11)},
                      TableCase{"OnAnInteriorPoint", {100, 200, 300}, {1e6, 1e5, 1e4}, 200, 1e5},
                      TableCase{"ZeroNextToPositiveIsRaised", {100, 200}, {1e6, 0}, 150, 10},
                      TableCase{"BothNonPositiveLinear", {100, 200}, {-1, -3}, 150, -2},
                      TableCase{"EqualNeighboursGeometricMean", {100, 100, 200}, {4, 9, 20}, 50, 6},
                      TableCase{"EqualValues", {100, 200}, {7, 7}, 130, 7},
                      TableCase{"SinglePoint", {100}, {5}, 300, 5}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(AbsorptionTableRuleNaN, AWavelengthThatIsNoNumberStaysInsideTheTable) {
    const std::vector<double> xs{100, 200, 300};
    const std::vector<double> ys{1e6, 1e5, 1e4};
    EXPECT_TRUE(std::isnan(LogarithmicInterpolationolateFromTable(std::nan(""), xs.data(), ys.data(), 3)));
}

// ---------------------------------------------------------------------------------------------
// Layers on the mesh
// ---------------------------------------------------------------------------------------------

class LayerAlpha : public opticstest::MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        dir = opticstest::ScratchDirectory("veldo_layer_alpha");
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        MeshTest::TearDown();
    }

    static LayerParameters& Layer(int l) { return parameterset1.cellParas.layer[At(l)]; }

    // Layer l of uniform pure A with band gap Eg and the default models.
    static void UniformLayer(int l, double Eg) {
        parameterset1.cellParas.numberoflayers = std::max(parameterset1.cellParas.numberoflayers, l + 1);
        LayerParameters& layer = Layer(l);
        InitialiseLayerParameters(&layer, l, 0);
        Profile& eg = layer.material.Eg;
        eg.law = LAW_UNIFORM;
        eg.dependence = DEPENDENCE_COMPOSITION;
        eg.pureA = eg.pureB = eg.left = eg.right = Eg;
        WriteEgInAbsorptionModel(&layer.material.absorption.absorptionmodelA, Eg);
        WriteEgInAbsorptionModel(&layer.material.absorption.absorptionmodelB, Eg);
        layer.compositionMode = 0;
        layer.composition.law = LAW_UNIFORM;
    }
    // Layer l graded from pure A (EgA) to pure B (EgB), the gap linear in the composition.
    static void GradedLayer(int l, double EgA, double EgB) {
        UniformLayer(l, EgA);
        LayerParameters& layer = Layer(l);
        Profile& eg = layer.material.Eg;
        eg.law = LAW_LINEAR;
        eg.pureB = EgB;
        WriteEgInAbsorptionModel(&layer.material.absorption.absorptionmodelB, EgB);
        layer.compositionMode = 1;
        layer.composition.law = LAW_LINEAR;
    }
    // Node compositions and band gaps of the mesh (gap linear between the layer's pure gaps).
    void SetCompositions(const std::vector<double>& y) {
        for (int k = 0; k < cv->mesh.N; ++k) {
            cv->mesh.y[At(k)] = y[At(k)];
            const Profile& eg = Layer(LayerOf(k)).material.Eg;
            calc->Eg_x[At(k)] = eg.pureA + (eg.pureB - eg.pureA) * y[At(k)];
        }
    }
    std::string WriteFile(const std::string& name, const std::string& text) const {
        const std::string path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
    static void UseFile(int l, int which, const std::string& path) {
        LayerAbsorption& a = Layer(l).material.absorption;
        (which == 0 ? a.absorptionsourceA : a.absorptionsourceB) = 1;
        (which == 0 ? a.absorptionfileA : a.absorptionfileB) = path;
    }
    std::filesystem::path dir;
};

// The rows are filled when a step asks for them and not held yet, refilled when the mesh has
// changed since, and otherwise left as they are.
TEST_F(LayerAlpha, RowsAreFilledOnDemandForThePresentMeshOnly) {
    UniformLayer(0, 1.12);
    BuildMesh({1e-6}, {5});
    SetCompositions(std::vector<double>(5, 0.0));
    SetGrid({300, 600, 1107, 1108}, {1, 1, 1, 1});
    ASSERT_EQ(EnsureAbsorptionRows(cv.get(), gp.get()), 1);
    ASSERT_EQ(gp->alfa_us[4].size(), 4u);
    const double expected = gp->alfa_us[4][1];
    EXPECT_NEAR(expected, DefaultModel(600, 1.12), 1e-7 * expected);

    gp->alfa_us[4][1] = -1.0;  // a mark: a second request on the same mesh leaves the rows alone
    ASSERT_EQ(EnsureAbsorptionRows(cv.get(), gp.get()), 1);
    EXPECT_EQ(gp->alfa_us[4][1], -1.0);

    BuildMesh({1e-6}, {7});  // a refined mesh: the rows are made again, for every node
    SetCompositions(std::vector<double>(7, 0.0));
    ASSERT_EQ(EnsureAbsorptionRows(cv.get(), gp.get()), 1);
    for (int k = 0; k < 7; ++k) {
        ASSERT_EQ(gp->alfa_us[At(k)].size(), 4u) << k;
        EXPECT_EQ(gp->alfa_us[At(k)][1], expected) << k;
    }

    gp->alfa_us[4][1] = -1.0;
    gp->alfaMesh.clear();  // rows left over from another calculation belong to no mesh
    ASSERT_EQ(EnsureAbsorptionRows(cv.get(), gp.get()), 1);
    EXPECT_EQ(gp->alfa_us[4][1], expected);
}

// Nodes of one composition share one row, which holds the absorption of that composition to the
// bit; a change made through one node stays with that node; the next computation writes again in
// place the rows no one else holds, and leaves a row that is still held elsewhere as it was.
TEST_F(LayerAlpha, NodesOfOneCompositionShareOneRow) {
    UniformLayer(0, 1.12);
    GradedLayer(1, 1.0, 1.6);
    const std::vector<double> lambda = {400, 600, 900, 1000, 1200};
    // The absorption of layer l at composition y, computed alone.
    auto own = [&](int l, double y) {
        std::vector<double> a(lambda.size(), -1.0);
        const LayerParameters& layer = Layer(l);
        InterpolateAlpha(layer.material, layer.composition.law, layer.material.absorption, lambda.data(), a.data(),
                         static_cast<int>(lambda.size()), nullptr, nullptr, 0, nullptr, nullptr, 0, y);
        return a;
    };
    const GenerationParameters& g = *gp;
    auto expectRows = [&](const std::vector<double>& y, const std::vector<int>& group) {
        ASSERT_EQ(g.alfaRows_us.size(), static_cast<std::size_t>(group.back() + 1));
        ASSERT_EQ(g.alfaRows.size(), g.alfaRows_us.size());
        for (int k = 0; k < cv->mesh.N; ++k) {
            SCOPED_TRACE(::testing::Message() << "node " << k);
            ASSERT_EQ(g.alfa_us[At(k)].data(), g.alfaRows_us[At(group[At(k)])].data());
            ASSERT_EQ(g.alfa[At(k)].data(), g.alfaRows[At(group[At(k)])].data());
            const std::vector<double> a = own(LayerOf(k), y[At(k)]);
            ASSERT_EQ(g.alfa_us[At(k)].size(), a.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(g.alfa_us[At(k)][i], a[i]) << lambda[i];
                EXPECT_EQ(g.alfa[At(k)][i], a[i] * schaal.length) << lambda[i];
            }
        }
    };
    BuildMesh({1e-6, 1e-6}, {4, 5});
    std::vector<double> y = {0, 0, 0, 0, 0.2, 0.2, 0.5, 0.5, 1.0};
    SetCompositions(y);
    SetGrid(lambda, std::vector<double>(lambda.size(), 1.0));
    ASSERT_EQ(bepaal_alfa(cv.get(), gp.get()), 1);
    ASSERT_NO_FATAL_FAILURE(expectRows(y, {0, 0, 0, 0, 1, 1, 2, 2, 3}));
    EXPECT_GT(g.alfa_us[6][1], g.alfa_us[8][1]);  // the wider gap absorbs less

    const std::vector<double> pureA(g.alfaRows_us[0].begin(), g.alfaRows_us[0].end());
    gp->alfa_us[1][1] = -1.0;  // through node 1 only
    EXPECT_EQ(g.alfa_us[1][1], -1.0);
    for (int k : {0, 2, 3}) EXPECT_EQ(g.alfa_us[At(k)][1], pureA[1]) << k;
    EXPECT_EQ(g.alfaRows_us[0][1], pureA[1]);

    // A refined mesh, the middle composition of the graded layer moved, a row of the last
    // computation still held elsewhere.
    const AbsorptionRow kept = g.alfa_us[6];
    const std::vector<double> middle = own(1, 0.5);
    const double* pureARow = g.alfaRows_us[0].data();
    const double* pureAScaled = g.alfaRows[0].data();
    BuildMesh({1e-6, 1e-6}, {6, 5});
    y = {0, 0, 0, 0, 0, 0, 0.2, 0.2, 0.7, 0.7, 1.0};
    SetCompositions(y);
    ASSERT_EQ(bepaal_alfa(cv.get(), gp.get()), 1);
    ASSERT_NO_FATAL_FAILURE(expectRows(y, {0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3}));
    EXPECT_EQ(g.alfaRows_us[0].data(), pureARow);  // written in place
    EXPECT_EQ(g.alfaRows[0].data(), pureAScaled);
    ASSERT_EQ(kept.size(), middle.size());
    for (std::size_t i = 0; i < middle.size(); ++i) EXPECT_EQ(kept[i], middle[i]) << lambda[i];
    EXPECT_NE(kept.data(), g.alfaRows_us[2].data());
}

// A new mesh of the calculation under way takes the rows of the compositions already computed
// again (the same storage, no table read): each node's row is to the bit the one a computation on
// that mesh gives. A composition without a row, or rows left over from an earlier calculation,
// have every row computed anew, from the tables as they are then.
TEST_F(LayerAlpha, ANewMeshTakesTheRowsOfItsCompositionsAgain) {
    UniformLayer(0, 1.12);
    GradedLayer(1, 1.0, 1.6);
    const std::string table = WriteFile("a.abs", "300 1e7\n600 1e6\n900 1e5\n1300 1e3\n");
    UseFile(0, 0, table);
    const std::vector<double> lambda = {400, 600, 900, 1000, 1200};
    const std::vector<double> watt(lambda.size(), 1.0);
    SetGrid(lambda, watt);
    BuildMesh({1e-6, 1e-6}, {4, 5});
    SetCompositions({0, 0, 0, 0, 0.2, 0.2, 0.5, 0.5, 1.0});
    ASSERT_EQ(bepaal_alfa(cv.get(), gp.get()), 1);
    const GenerationParameters& g = *gp;  // reads only: a write through a node gives it a row of its own
    std::vector<const double*> computed;
    for (const AbsorptionRow& r : g.alfaRows_us) computed.push_back(r.data());
    for (const AbsorptionRow& r : g.alfaRows) computed.push_back(r.data());

    // What a computation on a mesh gives, on a record of its own.
    auto fresh = [&] {
        auto twin = std::make_unique<GenerationParameters>();
        InitialiseGenerationParameters(twin.get(), nullptr);
        twin->nlambda = static_cast<int>(lambda.size());
        twin->lambda = lambda;
        twin->watt_lambda = watt;
        EXPECT_EQ(bepaal_alfa(cv.get(), twin.get()), 1);
        return twin;
    };
    auto expectRowsOf = [&](const GenerationParameters& expected) {
        for (int k = 0; k < cv->mesh.N; ++k) {
            SCOPED_TRACE(::testing::Message() << "node " << k);
            ASSERT_EQ(g.alfa_us[At(k)].size(), lambda.size());
            ASSERT_EQ(g.alfa[At(k)].size(), lambda.size());
            for (std::size_t i = 0; i < lambda.size(); ++i) {
                EXPECT_EQ(g.alfa_us[At(k)][i], expected.alfa_us[At(k)][i]) << lambda[i];
                EXPECT_EQ(g.alfa[At(k)][i], expected.alfa[At(k)][i]) << lambda[i];
            }
            EXPECT_EQ(g.lambda_g[At(k)], expected.lambda_g[At(k)]);
        }
        ASSERT_EQ(g.alfaMesh.size(), At(cv->mesh.N));
        EXPECT_TRUE(std::equal(g.alfaMesh.begin(), g.alfaMesh.end(), cv->mesh.x_m.begin()));
    };

    std::vector<double> refined = {0, 0, 0, 0, 0, 0, 0, 0.2, 0.2, 0.2, 0.5, 0.5, 0.5, 1.0};
    BuildMesh({1e-6, 1e-6}, {7, 7});
    SetCompositions(refined);
    const auto onRefined = fresh();
    WriteFile("a.abs", "300 2e7\n600 2e6\n900 2e5\n1300 2e3\n");  // a table read again would show
    ASSERT_EQ(AbsorptionRowsOnNewMesh(cv.get(), gp.get()), 1);
    ASSERT_NO_FATAL_FAILURE(expectRowsOf(*onRefined));
    for (int k = 0; k < cv->mesh.N; ++k) {
        EXPECT_NE(std::find(computed.begin(), computed.end(), g.alfa_us[At(k)].data()), computed.end()) << k;
        EXPECT_NE(std::find(computed.begin(), computed.end(), g.alfa[At(k)].data()), computed.end()) << k;
    }

    refined[12] = 0.7;  // a composition not computed yet
    SetCompositions(refined);
    ASSERT_EQ(AbsorptionRowsOnNewMesh(cv.get(), gp.get()), 1);
    ASSERT_NO_FATAL_FAILURE(expectRowsOf(*fresh()));
    EXPECT_NE(g.alfa_us[0][1], onRefined->alfa_us[0][1]);  // from the table as it is now

    WriteFile("a.abs", "300 3e7\n600 3e6\n900 3e5\n1300 3e3\n");
    gp->alfaMesh.clear();  // rows of an earlier calculation
    ASSERT_EQ(AbsorptionRowsOnNewMesh(cv.get(), gp.get()), 1);
    const auto third = fresh();
    ASSERT_NO_FATAL_FAILURE(expectRowsOf(*third));
    EXPECT_NEAR(g.alfa_us[0][1] / onRefined->alfa_us[0][1], 3.0, 1e-12);
}

TEST_F(LayerAlpha, PureAFromTheDefaultModelIsTheModelAtTheWavelengthItself) {
    UniformLayer(0, 1.12);
    BuildMesh({1e-6}, {5});
    SetCompositions(std::vector<double>(5, 0.0));
    SetGrid({300, 600, 1107, 1108}, {1, 1, 1, 1});
    ASSERT_EQ(bepaal_alfa(cv.get(), gp.get()), 1);
    const std::vector<double> expected = {DefaultModel(300, 1.12), 9.193497e6, 1.0511809e5, 0.0};
    EXPECT_NEAR(DefaultModel(600, 1.12), 9.193497e6, 1);
    for (int k = 0; k < 5; ++k) {
        ASSERT_EQ(gp->alfa_us[At(k)].size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(gp->alfa_us[At(k)][At(i)], expected[At(i)], 1e-7 * expected[At(i)]) << k << " " << i;
            EXPECT_DOUBLE_EQ(gp->alfa[At(k)][At(i)], gp->alfa_us[At(k)][At(i)] * schaal.length);
        }
        EXPECT_NEAR(gp->lambda_g[At(k)], HC / 1.12, 1e-9);
    }
}

TEST_F(LayerAlpha, AnAnchorAboveTheCutOffIsLowered) {
    UniformLayer(0, 1.12);
    Layer(0).material.absorption.absorptiongrading.par3 = 3000;
    BuildMesh({1e-6}, {3});
    SetCompositions({0, 0, 0});
    SetGrid({600}, {1});
    ASSERT_EQ(bepaal_alfa(cv.get(), gp.get()), 1);
    EXPECT_NEAR(gp->alfa_us[1][0], 9.193497e6, 1);
}

TEST_F(LayerAlpha, GradedEdgeMovesWithTheAlloyGap) {
    GradedLayer(0, 1.0, 1.6);
    BuildMesh({1e-6}, {3});
    SetCompositions({0.0, 0.5, 1.0});
    const std::vector<double> lambda = {400, 600, 900, 953, 954};
    SetGrid(lambda, std::vector<double>(lambda.size(), 1.0));
    ASSERT_EQ(bepaal_alfa(cv.get(), gp.get()), 1);
    const std::vector<double> middle = {1.1785099e7, 7.6708375e6, 2.4414924e6, 2.9434574e5, 0.0};
    for (std::size_t i = 0; i < lambda.size(); ++i) {
        EXPECT_NEAR(gp->alfa_us[1][i], middle[i], 1e-7 * middle[i]) << lambda[i];
        // The pure ends are the pure materials' own models.
        EXPECT_NEAR(gp->alfa_us[0][i], DefaultModel(lambda[i], 1.0), 1e-9 * DefaultModel(lambda[i], 1.0)) << lambda[i];
        EXPECT_NEAR(gp->alfa_us[2][i], DefaultModel(lambda[i], 1.6), 1e-9 * DefaultModel(lambda[i], 1.6) + 1e-9)
            << lambda[i];
    }
    EXPECT_NEAR(HC / 1.3, 953.83, 0.005);
    EXPECT_NEAR(gp->lambda_g[1], HC / 1.3, 1e-9);
}

TEST_F(LayerAlpha, CompositionInterpolationIsGeometric) {
    GradedLayer(0, 1.0, 1.6);
    const LayerParameters& layer = Layer(0);
    const double tl[2] = {100, 3000};
    struct Case {
        double a, b, y, expected;
    };
    for (const Case c : {Case{1e6, 1e4, 0.5, 1e5}, Case{0, 1e4, 0.5, 1e4 * 1e-5}, Case{1e6, 0, 0.5, 1e6 * 1e-5},
                         Case{0, 0, 0.5, 0}, Case{1e6, 1e4, 0.25, std::pow(1e6, 0.75) * std::pow(1e4, 0.25)}}) {
        const double ta[2] = {c.a, c.a};
        const double tb[2] = {c.b, c.b};
        LayerAbsorption a = layer.material.absorption;
        a.absorptionsourceA = a.absorptionsourceB = 1;
        const double lambda[2] = {500, 900};
        double out[2] = {-1, -1};
        InterpolateAlpha(layer.material, layer.composition.law, a, lambda, out, 2, tl, ta, 2, tl, tb, 2, c.y);
        for (double v : out) EXPECT_NEAR(v, c.expected, 1e-9 * c.expected) << c.a << " " << c.b << " " << c.y;
    }
}

TEST_F(LayerAlpha, ExtractAlphaIsTheLargerPureAbsorption) {
    UniformLayer(0, 1.12);
    CopyAbsorption(calc->absorption[0], Layer(0).material.absorption);
    EXPECT_EQ(ExtractAlpha(cv.get(), 300, 0), 0.0);  // no wavelengths yet
    SetGrid({500}, {1});
    EXPECT_NEAR(ExtractAlpha(cv.get(), 300, 0), 1.6402462e7, 1.0);
    // Pure B from a file that absorbs more at 300 nm.
    CopyAbsorption(calc->absorption[0], Layer(0).material.absorption);
    calc->absorption[0].absorptionsourceB = 1;
    calc->absorption[0].absorptionfileB =
        WriteFile("b.abs", "wavelength(nm)\tabsorption constant (1/m)\n200 1e9\n400 1e7\n");
    EXPECT_NEAR(ExtractAlpha(cv.get(), 300, 0), 1e8, 1e-1);
}

TEST_F(LayerAlpha, AFileGivesItsOwnPointsOrItsValuesAtTheGivenWavelengths) {
    UniformLayer(0, 1.12);
    LayerAbsorption& a = Layer(0).material.absorption;
    UseFile(0, 0, WriteFile("a.abs", "200 1e7\n300 1e6\n400 1e5\n"));
    double own[2] = {EMPTY_TABLE_WAVELENGTH, 0};
    double alpha[2] = {0, 0};
    ASSERT_EQ(DetermineLayerAlpha(a, own, alpha, 2, 0, 0), 0);  // the first n points only
    EXPECT_EQ(own[0], 200);
    EXPECT_EQ(own[1], 300);
    EXPECT_EQ(alpha[1], 1e6);
    double four[4] = {EMPTY_TABLE_WAVELENGTH, 0, 0, 0};
    double alpha4[4] = {};
    ASSERT_EQ(DetermineLayerAlpha(a, four, alpha4, 4, 0, 1), 0);
    EXPECT_EQ(four[3], EMPTY_TABLE_WAVELENGTH);
    EXPECT_EQ(alpha4[3], 0.0);
    EXPECT_NEAR(alpha4[2], 1e3, 1e-9);  // display units: 1/cm
    double at[2] = {250, 500};
    ASSERT_EQ(DetermineLayerAlpha(a, at, alpha, 2, 0, 0), 0);
    EXPECT_NEAR(alpha[0], std::sqrt(1e13), 1e-3);
    EXPECT_NEAR(alpha[1], 1e4, 1e-6);  // falling end continues
}

struct BadFile {
    const char* name;
    const char* text;  // nullptr: the file does not exist
    int which;
};

class UnusableAbsorptionFile : public LayerAlpha, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnusableAbsorptionFile, IsReportedAndLeavesTheAbsorptionUntouched) {
    const BadFile c = GetParam();
    UniformLayer(0, 1.12);
    GradedLayer(1, 1.0, 1.6);
    BuildMesh({1e-6, 1e-6}, {4, 4});
    SetCompositions({0, 0, 0, 0, 0, 0.3, 0.6, 1});
    SetGrid({500, 600}, {1, 1});
    const std::string path = c.text == nullptr ? (dir / "missing.abs").string() : WriteFile("bad.abs", c.text);
    UseFile(1, c.which, path);
    for (int k = 0; k < 8; ++k) gp->alfa_us[At(k)] = {-7.0};
    ui::Headless()->clearTranscript();
    EXPECT_EQ(bepaal_alfa(cv.get(), gp.get()), -1);
    for (int k = 0; k < 8; ++k) {
        ASSERT_EQ(gp->alfa_us[At(k)].size(), 1u);
        EXPECT_EQ(gp->alfa_us[At(k)][0], -7.0);
        EXPECT_TRUE(gp->alfa[At(k)].empty());
    }
    bool named = false;
    const std::string material = c.which == 0 ? "pure material A of layer 2" : "pure material B of layer 2";
    for (const std::string& p : popups())
        if (p.find(material) != std::string::npos && p.find(path) != std::string::npos) named = true;
    EXPECT_TRUE(named) << ::testing::PrintToString(popups());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableAbsorptionFile,
                         ::testing::Values(BadFile{"EmptyA", "wavelength absorption\n\n", 0}, BadFile{"EmptyB", "", 1},
                                           BadFile{"FallingA", "300 1e6\n400 1e5\n350 1e4\n", 0},
                                           BadFile{"MissingB", nullptr, 1}),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST_F(LayerAlpha, ShowsTheGradingControlsBoundToTheState) {
    ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
    auto attribute = [](int panel, int control, int attr) {
        ui::Value v;
        EXPECT_EQ(ui::GetCtrlAttribute(panel, control, attr, v), 0) << control;
        return std::holds_alternative<int>(v) ? std::get<int>(v) : -1;
    };
    for (int control : {22, 23, 24}) EXPECT_EQ(attribute(cellpanelhandle, control, ui::ATTR_VISIBLE), 0);
    for (int control : {150, 151}) EXPECT_EQ(attribute(layerdefpanelhandle, control, ui::ATTR_DIMMED), 1);
    UniformLayer(0, 1.12);
    BuildMesh({1e-6}, {3});
    SetCompositions({0, 0, 0});
    SetGrid({600}, {1});
    ASSERT_EQ(bepaal_alfa(cv.get(), gp.get()), 1);
    for (int control : {22, 23, 24}) EXPECT_EQ(attribute(cellpanelhandle, control, ui::ATTR_VISIBLE), 1);
    for (int control : {150, 151}) EXPECT_EQ(attribute(layerdefpanelhandle, control, ui::ATTR_DIMMED), 0);
    std::string info;
    ui::GetCtrlVal(cellpanelhandle, 10, info);
    EXPECT_EQ(info, "All grading data:");
    for (int control : {23, 24}) EXPECT_NE(ui::GetCtrlCallback(cellpanelhandle, control), nullptr);
}

// Shipped spectrum, a 2 um pure-A layer from an absorption file (1e7 /m up to 1107 nm, 0 from
// 1108 nm), light from the right without filters, 1000 nodes: the generation is the absorbed
// ideal current (each node's box receives the light absorbed in it, so no trapezoid error remains).
TEST_F(LayerAlpha, ChainFromTheShippedSpectrumToTheGeneration) {
    UniformLayer(0, 1.12);
    UseFile(0, 0, WriteFile("edge.abs", "200 1e7\n1107 1e7\n1108 0\n4000 0\n"));
    const int N = 1000;
    BuildMesh({2e-6}, {N});
    SetCompositions(std::vector<double>(N, 0.0));
    std::vector<double> l, p;
    ASSERT_EQ(ReadVELDOFile(std::string(VELDO_SOURCE_DIR) + "/data/spectrum/AM1_5G 1 sun.spe", l, p, FILEKIND_SPECTRUM),
              2002);
    SetGrid(l, p);
    ASSERT_EQ(bepaal_alfa(cv.get(), gp.get()), 1);
    CalculateIncomingFluxes(cv.get(), gp.get(), PHOTON_CONVERSION, INCOMING_WORKING_POINT);
    ASSERT_EQ(CalculateFluxes(cv.get(), gp.get(), 0), 2002);
    CalculateGeneration(cv.get(), gp.get());
    double below = 0.0;
    for (int i = 0; i < gp->nlambda; ++i)
        if (l[At(i)] <= HC / 1.12) below += gp->incomingFlux_us[At(i)];
    const double incident = 1.602e-20 * below;
    EXPECT_NEAR(incident, 43.8352, 1e-4);
    const double expected = incident * (1 - std::exp(-20.0));
    const double J = 1.602e-20 * GenerationSum();
    EXPECT_NEAR(J / expected, 1.0, 1e-6);
    EXPECT_NEAR(J, 43.8352, 1e-4);
}

}  // namespace
