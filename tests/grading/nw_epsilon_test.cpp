// The permittivity of the N(W) analysis: the series mean seen from the junction, the constant
// mode, the apparent doping of a Mott-Schottky slope and the smoothing over a Debye length.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "grading/nw_epsilon.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"

namespace {

// Checks how permittivity enters the N(W) analysis on a hand-built two-layer mesh whose results
// can be worked out on paper. The fixture fills the mesh and the permittivity per node, and the
// tests then vary mode, side and layer in their own copy of the settings. The distance table is
// checked from both ends of the cell, followed by the doping from a slope, the length of the
// smoothing window and the smoothing itself. The density scale factors are global, so the fixture
// saves and restores them around each test.
constexpr double Q = 1.602e-19;
constexpr double EPS0 = 8.854e-12;

// Two layers: 0.2 um of permittivity 10, then 1 um of permittivity 5; 21 and 51 nodes, the
// interface carried by two nodes at 0.2 um.
class NWEpsilon : public ::testing::Test {
protected:
    // SetDefaultValues must run before the copy into nw, because the copy takes whatever
    // DefaultParameters holds at that moment.
    void SetUp() override {
        SetDefaultValues();
        nw = DefaultParameters.nw;
        calc = std::make_unique<CalculationParameters>();
        cv = std::make_unique<CalculationVariables>();
        cv->calcParas = calc.get();
        savedUnits = schaal;
        MeshData& m = cv->mesh;
        m.numberOfLayers = 2;
        const int n[] = {21, 51};
        const double d[] = {0.2, 1.0};
        const double e[] = {10.0, 5.0};
        int next = 0;
        double start = 0.0;
        for (int l = 0; l < 2; ++l) {
            m.firstPoint[static_cast<std::size_t>(l)] = next;
            m.lastPoint[static_cast<std::size_t>(l)] = next + n[l] - 1;
            m.pointsInLayer[static_cast<std::size_t>(l)] = n[l];
            for (int k = 0; k < n[l]; ++k) {
                // The last node of one layer and the first of the next share a position: nodes 20
                // and 21 both lie at 0.2 um, with permittivities 10 and 5. The mesh therefore has
                // 21 + 51 = 72 nodes.
                m.x_um[static_cast<std::size_t>(next + k)] = start + d[l] * k / (n[l] - 1);
                calc->Eps_x[static_cast<std::size_t>(next + k)] = e[l];
            }
            start += d[l];
            next += n[l];
        }
        m.N = next;
    }
    // The smoothing tests overwrite schaal.density; without this, their scale factors would leak
    // into later tests.
    void TearDown() override { schaal = savedUnits; }

    // Thickness divided by the sum of thickness over permittivity, as for capacitors in series. At
    // d = 1.2 this is 1.2 / (0.02 + 0.2) = 5.4545.
    static double seriesMean(double d) { return d <= 0.2 ? 10.0 : d / (0.2 / 10.0 + (d - 0.2) / 5.0); }

    NWAnalysisSettings nw{};
    std::unique_ptr<CalculationParameters> calc;
    std::unique_ptr<CalculationVariables> cv;
    ScaleFactors savedUnits;
};

TEST_F(NWEpsilon, JunctionAtTheLeftSeesTheSeriesMean) {
    nw.epsilonMode = 1;
    nw.side = -1;
    nw.layer = 0;
    SetNW_Epsilon_x(nw, *cv);
    ASSERT_EQ(72, nw.numEpsPoints);
    // At distance zero the series formula would be 0/0, so the first entry has to be the
    // permittivity of the junction's own layer.
    EXPECT_EQ(0.0, nw.epsPosition[0]);
    EXPECT_EQ(10.0, nw.epsValue[0]);
    for (int i = 1; i < 72; ++i) {
        const auto s = static_cast<std::size_t>(i);
        EXPECT_NEAR(cv->mesh.x_um[s], nw.epsPosition[s], 1e-15);
        EXPECT_NEAR(seriesMean(nw.epsPosition[s]), nw.epsValue[s], 1e-12 * 10) << "at " << nw.epsPosition[s];
    }
    EXPECT_NEAR(5.454545454545, nw.epsValue[71], 1e-9);
    // Past the right contact the distance and the mean stay.
    for (int i = 72; i < MAX_NUM_MESHPOINTS; ++i) {
        EXPECT_EQ(nw.epsPosition[71], nw.epsPosition[static_cast<std::size_t>(i)]);
        EXPECT_EQ(nw.epsValue[71], nw.epsValue[static_cast<std::size_t>(i)]);
    }
}

TEST_F(NWEpsilon, JunctionAtTheRightLooksTowardsTheLeftContact) {
    nw.epsilonMode = 1;
    nw.side = 1;
    nw.layer = 1;
    SetNW_Epsilon_x(nw, *cv);
    const int j0 = 71;
    for (int i = 0; i <= j0; ++i) {
        const auto s = static_cast<std::size_t>(i);
        // Entry i belongs to node 71 - i, as distances run leftwards from the right end at 1.2 um.
        // The layer of permittivity 5 now comes first, which is why the expected mean changes at
        // 1.0 um instead of 0.2 um.
        const double d = 1.2 - cv->mesh.x_um[static_cast<std::size_t>(j0 - i)];
        EXPECT_NEAR(d, nw.epsPosition[s], 1e-15);
        const double expected = d <= 1.0 ? 5.0 : d / (1.0 / 5.0 + (d - 1.0) / 10.0);
        EXPECT_NEAR(expected, nw.epsValue[s], 1e-12 * 10) << "at " << d;
    }
    EXPECT_NEAR(1.2, nw.epsPosition[999], 1e-15);
    EXPECT_EQ(nw.epsValue[j0], nw.epsValue[999]);
}

TEST_F(NWEpsilon, ConstantModeUsesTheNodePositions) {
    nw.epsilonMode = 0;
    nw.constant_epsilon = 7.5;
    // The marker value shows which entries the call writes.
    nw.epsValue.fill(-1.0);
    SetNW_Epsilon_x(nw, *cv);
    EXPECT_EQ(72, nw.numEpsPoints);
    for (int i = 0; i < 72; ++i) {
        EXPECT_EQ(cv->mesh.x_um[static_cast<std::size_t>(i)], nw.epsPosition[static_cast<std::size_t>(i)]);
        EXPECT_EQ(7.5, nw.epsValue[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(-1.0, nw.epsValue[72]) << "entries past the mesh keep what they held";
}

TEST_F(NWEpsilon, LayerOutsideTheMeshOrEmptyMeshChangesNothing) {
    nw.epsilonMode = 1;
    nw.side = -1;
    nw.numEpsPoints = 3;
    nw.epsValue.fill(2.0);
    // Layer 2 is the first index past the two layers in use. The preset count of 3 and value of
    // 2.0 would reveal a partial update.
    for (int layer : {-1, 2, 6, 100}) {
        nw.layer = layer;
        SetNW_Epsilon_x(nw, *cv);
        EXPECT_EQ(3, nw.numEpsPoints) << layer;
        EXPECT_EQ(2.0, nw.epsValue[0]) << layer;
    }
    nw.layer = 0;
    cv->mesh.N = 0;
    SetNW_Epsilon_x(nw, *cv);
    EXPECT_EQ(3, nw.numEpsPoints);
}

TEST_F(NWEpsilon, ApparentDopingOfASlopeInBothModes) {
    // The slope is -2 / (q eps0 eps N) for N = 1e22 m^-3, so the expected result of 1e16 is the
    // same doping in cm^-3.
    const double slope = -2.0 / (Q * EPS0 * 10.0 * 1e22);
    std::array<double, MAX_NUM_MESHPOINTS> eps{};
    std::array<double, MAX_NUM_MESHPOINTS> net{};
    eps.fill(10.0);
    nw.constant_epsilon = 10.0;
    nw.side = -1;
    nw.layer = 0;
    for (int mode : {0, 1}) {
        nw.epsilonMode = mode;
        double used = 0.0;
        EXPECT_NEAR(
            1e16,
            ApparentDopingFromMottSchottkySlope(slope, nw, cv->mesh, eps.data(), net.data(), 0.0259, 0.3, 0.0, &used),
            1e16 * 1e-12)
            << "mode " << mode;
        EXPECT_EQ(10.0, used);
    }
    nw.epsilonMode = 2;
    // An unknown mode returns 0 and must leave the caller's output variable as it was.
    double untouched = -3.0;
    EXPECT_EQ(0.0, ApparentDopingFromMottSchottkySlope(slope, nw, cv->mesh, eps.data(), net.data(), 0.0259, 0.3, 0.0,
                                                       &untouched));
    EXPECT_EQ(-3.0, untouched);
    // In the junction mode the permittivity comes from the mesh at the edge of the space-charge layer.
    nw.epsilonMode = 1;
    double used = 0.0;
    // An edge at 0.5 um from the left lies in the second layer, so 5 is used although the junction
    // layer has 10.
    ApparentDopingFromMottSchottkySlope(slope, nw, cv->mesh, calc->Eps_x.data(), net.data(), 0.0259, 0.5, 0.0, &used);
    EXPECT_EQ(5.0, used);
}

TEST_F(NWEpsilon, SmoothingWindowIsTheDebyeLength) {
    std::array<double, MAX_NUM_MESHPOINTS> net{};
    net.fill(10.0);
    schaal.density[0] = 1e21;  // |n| S = 1e22 m^-3
    // sqrt(eps eps0 kT / (q n)) with eps = 10, kT/q = 0.0259 V and n = 1e22 m^-3 gives 3.78e-8 m,
    // returned as 0.0378 um.
    EXPECT_NEAR(0.0378345, SmoothingWindowLength(cv->mesh, 5, calc->Eps_x.data(), net.data(), 0.0259), 5e-8);
    // Node 500 lies beyond the 72 nodes in use and gets a fixed small length.
    EXPECT_EQ(5e-10, SmoothingWindowLength(cv->mesh, 500, calc->Eps_x.data(), net.data(), 0.0259));
}

TEST_F(NWEpsilon, SmoothingAveragesOnlyInTheJunctionModeAndWithinTheWindow) {
    std::array<double, MAX_NUM_MESHPOINTS> net{};
    std::array<double, MAX_NUM_MESHPOINTS> one{};
    one.fill(6.0);
    net.fill(1.0);
    schaal.density = {1e21, 1e21};
    nw.side = -1;
    nw.layer = 0;
    nw.smoothEpsilon = 1;
    nw.epsilonMode = 1;
    // One permittivity everywhere: the mean is that permittivity.
    EXPECT_NEAR(6.0, SmoothEpsilon_x(nw, cv->mesh, 6.0, 0.5, 0.0, one.data(), net.data(), 0.0259), 1e-12);
    // At the interface the window takes nodes of both layers.
    const double mixed = SmoothEpsilon_x(nw, cv->mesh, 10.0, 0.2, 0.0, calc->Eps_x.data(), net.data(), 0.0259);
    EXPECT_GT(mixed, 5.0);
    EXPECT_LT(mixed, 10.0);
    // Constant mode or smoothing off: unchanged.
    nw.epsilonMode = 0;
    EXPECT_EQ(10.0, SmoothEpsilon_x(nw, cv->mesh, 10.0, 0.2, 0.0, calc->Eps_x.data(), net.data(), 0.0259));
    nw.epsilonMode = 1;
    nw.smoothEpsilon = 0;
    EXPECT_EQ(10.0, SmoothEpsilon_x(nw, cv->mesh, 10.0, 0.2, 0.0, calc->Eps_x.data(), net.data(), 0.0259));
    // A window narrower than the node spacing around an edge between nodes holds no node.
    nw.smoothEpsilon = 1;
    // This density shrinks the Debye length far below the 0.02 um spacing of the second layer. The
    // edge at 0.505 um falls between the nodes at 0.50 and 0.52, so there is nothing to average
    // and the value passed in comes back.
    net.fill(1e12);
    EXPECT_EQ(7.0, SmoothEpsilon_x(nw, cv->mesh, 7.0, 0.505, 0.0, calc->Eps_x.data(), net.data(), 0.0259));
}

}  // namespace
