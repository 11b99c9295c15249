// The apparent doping of a measured C-V curve: an ideal one-sided junction read from a file gives
// back its doping and depletion widths; the local fit windows; points a fit cannot serve; the
// refusals.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "characteristics/depletion_analysis.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "tests/fitting/measurement_fixture.h"

namespace {

constexpr double Q = 1.602e-19;
constexpr double EPS0 = 8.854e-12;
constexpr double EPSR = 10.0;
constexpr double NDOP = 1e22;  // m^-3, 1e16 cm^-3
constexpr double VBI = 0.8;
constexpr double AREA = 0.5;  // cm2

// Capacitance per area (F/m2) of the ideal one-sided junction: 1/C^2 = 2 (Vbi - V) / (q eps N).
double IdealC(double V) { return std::sqrt(Q * EPS0 * EPSR * NDOP / (2.0 * (VBI - V))); }
// Its depletion width in um.
double IdealW(double V) { return std::sqrt(2.0 * EPS0 * EPSR * (VBI - V) / (Q * NDOP)) * 1e6; }

class ApparentDoping : public meastest::MeasurementTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(meastest::MeasurementTest::SetUp());
        savedHooks_ = measurementDisplayHooks;
        savedNW_ = NW;
        savedMesh_ = currentCalcVars.mesh;
        savedCalc_ = currentCalcVars.calcParas;
        currentCalcVars.calcParas = nullptr;  // no calculation set: the constant permittivity per node
        measurementDisplayHooks.measuredDopingSwitch = [] { return 1; };
    }
    void TearDown() override {
        measurementDisplayHooks = savedHooks_;
        NW = savedNW_;
        currentCalcVars.mesh = savedMesh_;
        currentCalcVars.calcParas = savedCalc_;
        meastest::MeasurementTest::TearDown();
    }

    // A set-up file of the junction: voltages, capacitance of the whole device in pF written to
    // seven digits, zero conductance, and file columns W and N of 5 and 6.
    std::string JunctionFile(const std::vector<double>& voltages) {
        std::string text = "C-V set-up\nunits V: V C: pF G: S\ncell area 0.5 cm2\n";
        for (double V : voltages) {
            char line[128];
            std::snprintf(line, sizeof line, "%.2f\t%.7g\t0\t5\t6\n", V, IdealC(V) * 1e-4 * AREA * 1e12);
            text += line;
        }
        return file("junction.cv", text);
    }
    static std::vector<double> Sweep() {
        std::vector<double> v;
        for (int i = 0; i <= 14; ++i) v.push_back(-1.0 + 0.1 * i);
        return v;
    }

    MeasurementDisplayHooks savedHooks_;
    NWAnalysisSettings savedNW_;
    MeshData savedMesh_;
    CalculationParameters* savedCalc_ = nullptr;
};

TEST_F(ApparentDoping, IdealJunctionGivesItsDopingAndWidths) {
    const std::vector<double> V = Sweep();
    Measurement m;
    ASSERT_EQ(1, ConstructMeasurementListItem(JunctionFile(V), &m, 5, MEAS_CV));
    const CVMeasData& cv = *m.cvmeasdata;
    ASSERT_EQ(15, m.npoints);
    // 14887.13 pF over 0.5 cm2 at 0 V.
    EXPECT_NEAR(29.774260, cv.C[10], 1e-6);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE("V = " + std::to_string(V[i]));
        EXPECT_NEAR(IdealC(V[i]) * 1e5, cv.C[i], cv.C[i] * 5e-7);  // seven digits in the file
        EXPECT_NEAR(IdealW(V[i]), cv.W[i], IdealW(V[i]) * 1e-6);
        EXPECT_NEAR(1e16, cv.Napp[i], 1e16 * 1e-5);
    }
    EXPECT_NEAR(0.297371, cv.W[10], 1e-6);
    EXPECT_NEAR(0.446056, cv.W[0], 1e-6);
    EXPECT_NEAR(0.210273, cv.W[14], 1e-6);

    // With the switch off the file's columns stay.
    measurementDisplayHooks.measuredDopingSwitch = [] { return 0; };
    Measurement off;
    ASSERT_EQ(1, ConstructMeasurementListItem(JunctionFile(V), &off, 5, MEAS_CV));
    EXPECT_EQ(5.0, off.cvmeasdata->W[3]);
    EXPECT_EQ(6.0, off.cvmeasdata->Napp[3]);
}

TEST_F(ApparentDoping, UniformPermittivityGivesTheSameInTheJunctionMode) {
    MeshData& mesh = currentCalcVars.mesh;
    mesh = MeshData{};
    mesh.N = 101;
    mesh.numberOfLayers = 1;
    mesh.firstPoint[0] = 0;
    mesh.lastPoint[0] = 100;
    for (int k = 0; k <= 100; ++k) mesh.x_um[k] = 0.02 * k;
    NW.epsilonMode = 1;
    NW.layer = 0;
    NW.side = -1;
    NW.smoothEpsilon = 0;
    NW.numEpsPoints = 101;
    for (int k = 0; k <= 100; ++k) NW.epsPosition[k] = 0.02 * k, NW.epsValue[k] = EPSR;
    Measurement m;
    ASSERT_EQ(1, ConstructMeasurementListItem(JunctionFile(Sweep()), &m, 5, MEAS_CV));
    for (int i = 0; i < 15; ++i) {
        EXPECT_NEAR(IdealW(-1.0 + 0.1 * i), m.cvmeasdata->W[i], 1e-5) << i;
        EXPECT_NEAR(1e16, m.cvmeasdata->Napp[i], 1e16 * 1e-5) << i;
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(ApparentDoping, JunctionModeWithoutALayerIsRefused) {
    NW.epsilonMode = 1;
    NW.layer = -1;
    Measurement m;
    ASSERT_EQ(1, ConstructMeasurementListItem(JunctionFile(Sweep()), &m, 5, MEAS_CV));
    EXPECT_EQ(5.0, m.cvmeasdata->W[7]);
    EXPECT_EQ(6.0, m.cvmeasdata->Napp[7]);
    EXPECT_EQ(1u, messages().size());
    EXPECT_TRUE(said({"junction layer", "junction.cv"}));
    // A layer beyond the mesh likewise.
    NW.layer = 9;
    EXPECT_EQ(-1, calcAppDopingMeasurement(&m));
    EXPECT_EQ(6.0, m.cvmeasdata->Napp[0]);
}

TEST_F(ApparentDoping, TooFewPointsKeepTheFileColumns) {
    Measurement m;
    ASSERT_EQ(1, ConstructMeasurementListItem(JunctionFile({-0.2, -0.1, 0.0}), &m, 5, MEAS_CV));
    EXPECT_EQ((std::vector<double>{5, 5, 5}), m.cvmeasdata->W);
    EXPECT_EQ((std::vector<double>{6, 6, 6}), m.cvmeasdata->Napp);
    EXPECT_EQ(-1, calcAppDopingMeasurement(&m));
    EXPECT_EQ(-1, calcAppDopingMeasurement(nullptr));
    Measurement iv;
    EXPECT_EQ(-1, calcAppDopingMeasurement(&iv));
}

TEST_F(ApparentDoping, RepeatedVoltageGivesZeroInItsWindowsOnly) {
    const std::vector<double> V = {-0.5, -0.4, -0.3, -0.3, -0.2, -0.1};
    Measurement m;
    ASSERT_EQ(1, ConstructMeasurementListItem(JunctionFile(V), &m, 5, MEAS_CV));
    const std::vector<double>& N = m.cvmeasdata->Napp;
    // Points 2 and 3 fit a parabola over two distinct voltages; the others are served.
    EXPECT_EQ(0.0, N[2]);
    EXPECT_EQ(0.0, N[3]);
    for (int i : {0, 1, 4, 5}) EXPECT_NEAR(1e16, N[i], 1e16 * 1e-5) << i;
    for (double w : m.cvmeasdata->W) EXPECT_TRUE(std::isfinite(w));
}

// Least-squares slope of a line through the points.
double LineSlope(const std::vector<double>& x, const std::vector<double>& y) {
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) mx += x[i] / x.size(), my += y[i] / x.size();
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < x.size(); ++i) sxy += (x[i] - mx) * (y[i] - my), sxx += (x[i] - mx) * (x[i] - mx);
    return sxy / sxx;
}

TEST(LocalMottSchottkyFit, WindowsOfThreePoints) {
    // y = v^3 is fitted neither by a line nor by a parabola, so each window shows in its slope.
    const std::vector<double> v = {0.0, 0.1, 0.3, 0.6};
    std::vector<double> y;
    for (double x : v) y.push_back(x * x * x);
    const MottSchottkyFitShape shape{3, 2, 1};
    // The parabola through three points has at the middle one the slope
    // f[x0,x1] + f[x0,x1,x2] (x1 - x0).
    auto parabolaSlope = [&](int i) {
        const double d01 = (y[i] - y[i - 1]) / (v[i] - v[i - 1]);
        const double d12 = (y[i + 1] - y[i]) / (v[i + 1] - v[i]);
        const double d012 = (d12 - d01) / (v[i + 1] - v[i - 1]);
        return d01 + d012 * (v[i] - v[i - 1]);
    };
    const double expected[] = {LineSlope({v[0], v[1], v[2]}, {y[0], y[1], y[2]}), parabolaSlope(1), parabolaSlope(2),
                               LineSlope({v[3], v[2], v[1]}, {y[3], y[2], y[1]})};
    for (int i = 0; i < 4; ++i) {
        double s = -1.0;
        EXPECT_EQ(1, LocalMottSchottkySlope(v.data(), y.data(), 4, i, shape, s));
        EXPECT_NEAR(expected[i], s, 1e-12) << i;
    }
    double s = -1.0;
    EXPECT_EQ(0, LocalMottSchottkySlope(v.data(), y.data(), 3, 0, shape, s));  // not more points than the window
    EXPECT_EQ(0.0, s);
}

TEST(LocalMottSchottkyFit, WindowsOfFivePoints) {
    // y = v^2: a parabola fits it exactly; the edge lines show their windows.
    std::vector<double> v, y;
    for (int i = 0; i < 8; ++i) v.push_back(0.1 * i * i), y.push_back(v.back() * v.back());
    const MottSchottkyFitShape shape{5, 2, 1};
    const std::vector<double> first(v.begin(), v.begin() + 5), firstY(y.begin(), y.begin() + 5);
    const std::vector<double> last(v.end() - 5, v.end()), lastY(y.end() - 5, y.end());
    for (int i = 0; i < 8; ++i) {
        double s = 0.0;
        ASSERT_EQ(1, LocalMottSchottkySlope(v.data(), y.data(), 8, i, shape, s));
        const double expected = i < 2 ? LineSlope(first, firstY) : i >= 6 ? LineSlope(last, lastY) : 2.0 * v[i];
        EXPECT_NEAR(expected, s, 1e-9 * std::max(1.0, std::fabs(expected))) << i;
    }
}

TEST(LocalMottSchottkyFit, SettingsAreClampedToWhatTheFitHolds) {
    const struct {
        int points, middle, edges;
        MottSchottkyFitShape shape;
    } cases[] = {
        {3, 2, 1, {3, 2, 1}}, {5, 1, 2, {5, 1, 2}}, {7, 4, 0, {5, 2, 1}}, {2, 3, -1, {3, 2, 1}}, {4, 2, 2, {5, 2, 2}}};
    for (const auto& c : cases) {
        NWAnalysisSettings nw{};
        nw.points = c.points;
        nw.order_middle = c.middle;
        nw.order_edge = c.edges;
        const MottSchottkyFitShape s = ClampedMottSchottkyFit(nw);
        EXPECT_EQ(c.shape.window, s.window) << c.points;
        EXPECT_EQ(c.shape.orderMiddle, s.orderMiddle) << c.middle;
        EXPECT_EQ(c.shape.orderEdges, s.orderEdges) << c.edges;
    }
}

TEST(DepletionWidth, ConstantAndIteratedPermittivity) {
    NWAnalysisSettings nw{};
    nw.epsilonMode = 0;
    nw.constant_epsilon = 12.0;
    const double C = 1e-4;  // F/m2
    double edge = 0, eps = 0;
    EXPECT_NEAR(EPS0 * 12.0 / C * 1e6, SCL_WidthFrom1_C(C, nw, 0.0, &edge, &eps), 1e-12);
    EXPECT_EQ(12.0, eps);
    // A stack of two permittivities: the series mean over the width, as the profile holds it.
    nw.epsilonMode = 1;
    nw.side = 1;
    nw.numEpsPoints = 3;
    nw.epsPosition[0] = 0.0, nw.epsPosition[1] = 10.0, nw.epsPosition[2] = 20.0;
    nw.epsValue[0] = 8.0, nw.epsValue[1] = 8.0, nw.epsValue[2] = 8.0;
    const double W = SCL_WidthFrom1_C(C, nw, 5.0, &edge, &eps);
    EXPECT_NEAR(EPS0 * 8.0 / C * 1e6, W, 1e-9);
    EXPECT_NEAR(5.0 - W, edge, 1e-12);
    EXPECT_EQ(8.0, eps);
    // The same mode with an empty table: the constant permittivity gives the plate-capacitor width.
    nw.numEpsPoints = 0;
    const double W0 = SCL_WidthFrom1_C(C, nw, 5.0, &edge, &eps);
    EXPECT_NEAR(EPS0 * 12.0 / C * 1e6, W0, 1e-12);
    EXPECT_NEAR(5.0 - W0, edge, 1e-12);
    EXPECT_EQ(12.0, eps);
}

}  // namespace
