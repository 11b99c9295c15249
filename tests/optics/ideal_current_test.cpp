// The ideal light current of a given generation profile: q times the integral of G(x) over the
// profile, from a generation file or a G(x) model, before the attenuation of the working point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/cell.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/model_table.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "optics/ideal_current.h"
#include "optics_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

constexpr double q = 1.602e-19;  // C, as the program takes it

// mA/cm2 of a generation integral S in 1/(m2 s): q S in A/m2, and 1 A/m2 = 0.1 mA/cm2.
double MilliAmpsPerCm2(double S) { return q * S * 0.1; }

class IdealCurrent : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        ErrorMessageMode = 0;  // reports go to the headless popups
        SetDefaultValues();
        parameterset1.convParas = DefaultParameters.convergence;  // reach of tails (7) and gaussians (6)
        InitialiseModelParameters();
        savedCell = zonnecel;
        zonnecel.numberoflayers = 1;
        zonnecel.layer[0].material.d = 2.0;  // um
        dir = opticstest::ScratchDirectory("veldo_ideal_current");
        std::filesystem::create_directories(dir);
        point = WorkPoint{};
        point.dark = 0;
        point.generationspecified = 1;
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        zonnecel = savedCell;
        std::filesystem::remove_all(dir);
        ui::ResetModel();
    }
    void UseFile(const std::string& text) {
        const std::filesystem::path path = dir / "profile.gen";
        std::ofstream(path) << text;
        point.generationfile = path.string();
        point.generationfromfile = 1;
    }
    void UseModel(int number, std::initializer_list<double> values, int points) {
        point.generationfromfile = 0;
        point.generationmodel = ActualModelParameters[ModelNumberToActualParametersIndex(number)];
        std::size_t i = 0;
        for (double v : values) point.generationmodel.values[i++] = v;
        point.generationmodel.npoints = points;
    }
    double Run() { return CalculateIdealCurrentFromGenerationFileOrModel(actiepanelhandle, &point); }
    const std::vector<std::string>& popups() const { return ui::Headless()->transcript(); }

    CellDefinition savedCell;
    std::filesystem::path dir;
    WorkPoint point;
};

// Profiles that are linear between their points, so that the trapezoidal sum is their exact
// integral, summed here segment by segment.
struct Profile {
    const char* name;
    std::vector<double> x;  // m
    std::vector<double> G;  // 1/(m3 s)
};

double SegmentIntegral(const Profile& p) {
    double s = 0.0;
    for (std::size_t i = 1; i < p.x.size(); ++i) s += 0.5 * (p.G[i] + p.G[i - 1]) * (p.x[i] - p.x[i - 1]);
    return s;
}

class PiecewiseLinear : public ::testing::TestWithParam<Profile> {};

TEST_P(PiecewiseLinear, TrapezoidalWeightsGiveTheExactIntegral) {
    const Profile& p = GetParam();
    const double exact = SegmentIntegral(p);
    ASSERT_GT(exact, 0.0);
    EXPECT_NEAR(IntegrateGenerationProfile(p.x, p.G), exact, 1e-12 * exact);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PiecewiseLinear,
    ::testing::Values(Profile{"ConstantOverOneMicron", {0.0, 1e-6}, {1e27, 1e27}},
                      Profile{"UnevenTriangle", {0.0, 0.2e-6, 1e-6}, {0.0, 2e27, 0.0}},
                      Profile{"UnevenSteps", {0.0, 0.1e-6, 0.4e-6, 1.0e-6}, {1e27, 3e27, 2e27, 5e27}},
                      Profile{"StartsInsideTheCell", {0.5e-6, 0.6e-6, 0.65e-6, 2e-6}, {4e26, 1e27, 0.0, 3e26}}),
    [](const ::testing::TestParamInfo<Profile>& info) { return std::string(info.param.name); });

TEST(IdealCurrentIntegral, FewerThanTwoPointsSpanNoWidth) {
    EXPECT_EQ(IntegrateGenerationProfile({}, {}), 0.0);
    EXPECT_EQ(IntegrateGenerationProfile({0.5e-6}, {1e27}), 0.0);
}

TEST_F(IdealCurrent, FileOfTwoLinesGivesSixteenMilliampsAtAnyAttenuation) {
    // 1e27 /m3/s over 1 um: 1e21 /m2/s, 16.02 mA/cm2. The current describes the generation before
    // its attenuation, which the panels and the result files apply on their own.
    UseFile("position (um)\tG (1/m3/s)\n0 1e27\n1 1e27\n");
    for (double attenuation : {100.0, 50.0, 0.0}) {
        SCOPED_TRACE(attenuation);
        point.attenuation = attenuation;
        point.idealcurrent = -7.0;
        EXPECT_NEAR(Run(), 1e21, 1e21 * 1e-12);
        EXPECT_NEAR(point.idealcurrent, 16.02, 16.02 * 1e-12);
        EXPECT_EQ(point.attenuation, attenuation);
    }
    EXPECT_TRUE(popups().empty()) << ::testing::PrintToString(popups());
}

TEST_F(IdealCurrent, FileWithUnevenPositions) {
    // A triangle of 2e27 /m3/s at 0.2 um falling to 0 at 0 and at 1 um: again 1e21 /m2/s.
    UseFile("0 0\n0.2 2e27\n1 0\n");
    EXPECT_NEAR(Run(), 1e21, 1e21 * 1e-12);
    EXPECT_NEAR(point.idealcurrent, MilliAmpsPerCm2(1e21), 1e-10);
}

TEST_F(IdealCurrent, GaussianModelCarriesItsWholeGeneration) {
    // A Gaussian of 1e17 pairs per cm2 and s (1e21 per m2 and s), cut at six standard deviations
    // (erfc(6/sqrt 2) = 2e-9 of it lost): q times its generation, at any attenuation.
    const double total = 1e21;  // 1/(m2 s)
    UseModel(25, {1e17, 1.0, 0.1}, 41);
    for (double attenuation : {100.0, 50.0}) {
        SCOPED_TRACE(attenuation);
        point.attenuation = attenuation;
        EXPECT_NEAR(Run(), total, 1e-6 * total);
        EXPECT_NEAR(point.idealcurrent, MilliAmpsPerCm2(total), 1e-6 * MilliAmpsPerCm2(total));
    }
}

TEST_F(IdealCurrent, ExponentialModelFromTheLeft) {
    // G0/L exp(-x/L) with L = 0.1 um, reaching seven decay lengths: G0 (1 - exp(-7)); the
    // trapezoids over 1000 points add (h/L)^2/12 = 4e-6 of it.
    UseModel(22, {1e17, 0.1}, 1000);
    const double expected = 1e21 * (1.0 - std::exp(-7.0));
    EXPECT_NEAR(Run(), expected, 1e-5 * expected);
}

TEST_F(IdealCurrent, UnreadableSourceGivesZeroAfterItsReport) {
    point.generationfile = (dir / "missing.gen").string();
    point.generationfromfile = 1;
    point.idealcurrent = 5.0;
    EXPECT_EQ(Run(), 0.0);
    EXPECT_EQ(point.idealcurrent, 0.0);
    ASSERT_FALSE(popups().empty());
    EXPECT_NE(popups().back().find("File not found or directory in path not found"), std::string::npos);

    UseModel(21, {1e17}, 1);  // too few points for the model
    point.idealcurrent = 5.0;
    EXPECT_EQ(Run(), 0.0);
    EXPECT_EQ(point.idealcurrent, 0.0);
}

TEST_F(IdealCurrent, OnlyTheTwoWorkingPointPanels) {
    UseFile("0 1e27\n1 1e27\n");
    point.idealcurrent = 5.0;
    const int other = std::max(actiepanelhandle, secondwppanelhandle) + 1;
    EXPECT_EQ(CalculateIdealCurrentFromGenerationFileOrModel(other, &point), -1.0);
    EXPECT_EQ(point.idealcurrent, 5.0);
    EXPECT_NEAR(CalculateIdealCurrentFromGenerationFileOrModel(secondwppanelhandle, &point), 1e21, 1e9);
    EXPECT_NEAR(point.idealcurrent, 16.02, 1e-10);
}

}  // namespace
