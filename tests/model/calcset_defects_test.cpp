// Scaled copies of the defects in the calculation set, the number of energy points of distributed
// defects, and builds that repeat exactly without touching the input set.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/error_log.h"
#include "tests/model/calcset_digest.h"
#include "tests/model/calcset_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

using namespace calcset_test;

namespace {

// The two-layer cell with defects in the base, a metastable transition, an interface defect and
// tables wherever a copy owns one.
std::unique_ptr<InputParameters> DefectInput() {
    // The fixture has already given layer 1 two defects with initialised levels, so only the
    // fields that the tests look at are set below.
    auto input = TwoLayerInputWithTwoBaseDefects();
    CellDefinition& cell = input->cellParas;
    LayerParameters& base = cell.layer[1];

    // The first index is the defect and the second the level within it; in the calculation set a
    // layer index comes in front of both.
    BulkRecombinationParameters& level = base.srh[0][0];
    level.numberoflevels = 1;
    // Each cross-section gets its own value, so a copy that mixes up two fields cannot pass.
    level.sigma_n = 1e-19;
    level.sigma_p = 2e-19;
    level.sigma_n_plus = 3e-19;
    level.sigma_n_zero = 4e-19;
    level.sigma_p_zero = 5e-19;
    level.sigma_p_min = 6e-19;
    level.sigma_n_opt = 7e-19;
    level.sigma_p_opt = 8e-19;
    level.Lkar = 1e-7;
    level.Nleft = 1e20;
    level.Nright = 2e20;
    Profile& nt = level.Nt;
    nt.law = LAW_TABLE;
    nt.dependence = DEPENDENCE_POSITION;
    nt.pureA = nt.left = 1e20;
    nt.pureB = nt.right = 4e20;
    nt.par3 = 5e20;
    // One parameter is marked as scalable and the other is not: after a build par3 must be divided
    // by the density unit, while par4 must still be 2.0.
    nt.scalepar3 = 1;
    nt.par4 = 2.0;
    nt.scalepar4 = 0;
    // Positions in metres, from 0 to the 3e-6 of BASE.d. The count nf is a separate field and has
    // to agree with the length of both lists.
    nt.xlist = {0.0, 1e-6, 2e-6, 3e-6};
    nt.ylist = {1e20, 2e20, 3e20, 4e20};
    nt.nf = 4;
    nt.thickness = BASE.d;
    OpticalCaptureProperties& holes = level.optCaptHoles;
    AllocateOpticalCaptureProperties(&holes, 5);
    holes.wavelengths = {400.0, 500.0, 600.0, 700.0, 800.0};
    // Each value is twice the one before, which makes the interpolated result between two
    // wavelengths easy to work out by hand.
    holes.sigmas = {1e-21, 2e-21, 4e-21, 8e-21, 1.6e-20};
    holes.enabled = 1;
    // Level 3 lies beyond the defect's one level; it is copied and scaled all the same.
    base.srh[0][3].sigma_n = 9e-19;

    BulkRecombinationParameters& band = base.srh[1][0];
    band.numberoflevels = 1;
    band.energydistribution.type = ENERGYDISTR_GAUSS;
    band.energydistribution.Ekar = 0.1;
    band.energydistribution.Et = 0.7;
    // Called once the type, width and energy are set, since the ratio of peak to total belongs to
    // that distribution and would be stale after a later change.
    DeterminePeakToTotal(&band.energydistribution);

    MetaStableDefectParameters& meta = base.metadefect[0];
    meta.sigma_acc_n = 1e-18;
    meta.sigma_acc_p = 2e-18;
    meta.sigma_don_n = 3e-18;
    meta.sigma_don_p = 4e-18;
    meta.NtProfile.law = LAW_TABLE;
    meta.NtProfile.pureA = meta.NtProfile.pureB = meta.NtProfile.left = meta.NtProfile.right = 1e21;
    // Two points are enough to check that the table is copied and scaled; as with the level's
    // table, nf is set to the same number.
    meta.NtProfile.xlist = {0.0, 3e-6};
    meta.NtProfile.ylist = {1e21, 3e21};
    meta.NtProfile.nf = 2;
    meta.NtProfile.thickness = BASE.d;

    InterfaceParameters& iface = cell.interface[0];
    iface.numberofIFdefects = 1;
    InterfaceRecombinationParameters& d = iface.IFdefect[0];
    d.sigma_nleft = 1e-19;
    d.sigma_pleft = 2e-19;
    d.sigma_nright = 3e-19;
    d.sigma_pright = 4e-19;
    d.N = 1e16;
    d.energydistribution.type = ENERGYDISTR_GAUSS;
    d.energydistribution.Ekar = 0.05;
    d.energydistribution.Et = 0.5;
    DeterminePeakToTotal(&d.energydistribution);
    // N is the density per eV at the peak, so dividing by the peak-to-total ratio gives the total.
    // For this Gaussian that is 1e16 * sqrt(pi) * 0.05, about 8.86e14.
    d.Ntotal = d.N / d.energydistribution.peaktototal;
    return input;
}

// Wavelengths in nm, chosen against the 400 to 800 nm table in DefectInput: 300 and 900 fall
// outside it, 450 lies between two table points, and 500, 600 and 700 coincide with table points.
const std::vector<double> GRID = {300.0, 450.0, 500.0, 600.0, 700.0, 900.0};

// Gives each test its own input set and an empty calculation set. Tests change the input first and
// then call Build, because the calculation set is only filled there.
class Defects : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        ErrorMessageMode = 0;
        input = DefectInput();
        calc = std::make_unique<CalculationParameters>();
    }
    // Returns the build's status, 0 on success. A build also sets the global schaal, whose units
    // the tests divide by, so these must be read after the call. Passing 0 for nlambda builds
    // without a wavelength grid.
    int Build(int nlambda = static_cast<int>(GRID.size())) {
        return parameterset1_to_3(input.get(), calc.get(), 300.0, GRID.data(), nlambda);
    }
    std::unique_ptr<InputParameters> input;
    std::unique_ptr<CalculationParameters> calc;
};

TEST_F(Defects, LevelCopiesAreScaledIntoTheirLayersUnits) {
    ASSERT_EQ(Build(), 0);
    // Units are kept per layer; index 1 is the base, the layer that holds the defects.
    const double sigma = schaal.sigma[1];
    const double N = schaal.density[1];
    const BulkRecombinationParameters& src = input->cellParas.layer[1].srh[0][0];
    const BulkRecombinationParameters& l = calc->srh[1][0][0];
    EXPECT_DOUBLE_EQ(l.sigma_n, src.sigma_n / sigma);
    EXPECT_DOUBLE_EQ(l.sigma_p, src.sigma_p / sigma);
    EXPECT_DOUBLE_EQ(l.sigma_n_plus, src.sigma_n_plus / sigma);
    EXPECT_DOUBLE_EQ(l.sigma_n_zero, src.sigma_n_zero / sigma);
    EXPECT_DOUBLE_EQ(l.sigma_p_zero, src.sigma_p_zero / sigma);
    EXPECT_DOUBLE_EQ(l.sigma_p_min, src.sigma_p_min / sigma);
    EXPECT_DOUBLE_EQ(l.sigma_n_opt, src.sigma_n_opt / sigma);
    EXPECT_DOUBLE_EQ(l.sigma_p_opt, src.sigma_p_opt / sigma);
    EXPECT_DOUBLE_EQ(l.Lkar, 1e-7 / schaal.length);
    EXPECT_DOUBLE_EQ(l.Nleft, 1e20 / N);
    EXPECT_DOUBLE_EQ(l.Nright, 2e20 / N);
    // The density profile: values, the scalable law parameter and the table ordinates in the
    // layer's density unit; the other parameter and the abscissae as they were.
    EXPECT_DOUBLE_EQ(l.Nt.pureA, 1e20 / N);
    EXPECT_DOUBLE_EQ(l.Nt.pureB, 4e20 / N);
    EXPECT_DOUBLE_EQ(l.Nt.left, 1e20 / N);
    EXPECT_DOUBLE_EQ(l.Nt.right, 4e20 / N);
    EXPECT_DOUBLE_EQ(l.Nt.par3, 5e20 / N);
    EXPECT_DOUBLE_EQ(l.Nt.par4, 2.0);
    ASSERT_EQ(l.Nt.nf, 4);
    for (int k = 0; k < 4; ++k) {
        // The ordinates are densities and get the layer's unit, while the abscissae stay in
        // metres: entry 2 must be 3e20 / N at 2e-6.
        EXPECT_DOUBLE_EQ(l.Nt.ylist[k], (k + 1) * 1e20 / N);
        EXPECT_DOUBLE_EQ(l.Nt.xlist[k], k * 1e-6);
    }
    // 3e-6 m becomes 3.0 in micrometres; the small tolerance allows for rounding in the
    // conversion.
    EXPECT_NEAR(l.Nt.thickness, 3.0, 1e-12);
    // Levels beyond the defect's level count are scaled like the others.
    EXPECT_DOUBLE_EQ(calc->srh[1][0][3].sigma_n, 9e-19 / sigma);
    // The window has no defects: nothing copied there.
    EXPECT_EQ(calc->srhteller[0], 0);
    // Both base defects are counted, matching the srhteller of 2 in the input.
    EXPECT_EQ(calc->srhteller[1], 2);
}

TEST_F(Defects, OpticalCaptureTablesAreScaledAndPutOnTheGrid) {
    ASSERT_EQ(Build(), 0);
    const double sigma = schaal.sigma[1];
    const OpticalCaptureProperties& o = calc->srh[1][0][0].optCaptHoles;
    // Grid wavelengths within 400 .. 800 nm: 450, 500, 600, 700.
    ASSERT_EQ(o.npoints, 4);
    // Position in GRID of the first wavelength kept, so sigmas[k] belongs to GRID[k + 1];
    // sigmas[3], for example, is the value at 700 nm.
    EXPECT_EQ(o.firstIndex, 1);
    EXPECT_EQ(o.wavelengths, (std::vector<double>{450.0, 500.0, 600.0, 700.0}));
    // Logarithmic between 1e-21 at 400 nm and 2e-21 at 500 nm: the geometric mean at 450 nm.
    EXPECT_NEAR(o.sigmas[0], std::sqrt(2.0) * 1e-21 / sigma, 1e-9 * o.sigmas[0]);
    // 500 and 700 nm are points of the input table, so interpolation must give back the table's
    // own values, apart from the unit.
    EXPECT_NEAR(o.sigmas[1], 2e-21 / sigma, 1e-9 * o.sigmas[1]);
    EXPECT_NEAR(o.sigmas[3], 8e-21 / sigma, 1e-9 * o.sigmas[3]);
    EXPECT_EQ(o.enabled, 1);
}

// With no grid wavelengths there is nothing to put a table on, so even the filled and enabled hole
// table must come out with no points.
TEST_F(Defects, WithoutAGridEveryOpticalTableEndsEmpty) {
    ASSERT_EQ(Build(0), 0);
    EXPECT_EQ(calc->srh[1][0][0].optCaptHoles.npoints, 0);
    EXPECT_TRUE(calc->srh[1][0][0].optCaptHoles.sigmas.empty());
    EXPECT_EQ(calc->srh[1][0][0].optCaptElectrons.npoints, 0);
}

TEST_F(Defects, MetastableCopiesAreScaledWithThicknessInMicrometres) {
    ASSERT_EQ(Build(), 0);
    const double sigma = schaal.sigma[1];
    const double N = schaal.density[1];
    const MetaStableDefectParameters& m = calc->metadefect[1][0];
    EXPECT_DOUBLE_EQ(m.sigma_acc_n, 1e-18 / sigma);
    EXPECT_DOUBLE_EQ(m.sigma_acc_p, 2e-18 / sigma);
    EXPECT_DOUBLE_EQ(m.sigma_don_n, 3e-18 / sigma);
    EXPECT_DOUBLE_EQ(m.sigma_don_p, 4e-18 / sigma);
    EXPECT_DOUBLE_EQ(m.NtProfile.left, 1e21 / N);
    // Stops the test here if the table is missing, because the next line indexes into it.
    ASSERT_EQ(m.NtProfile.ylist.size(), 2u);
    EXPECT_DOUBLE_EQ(m.NtProfile.ylist[1], 3e21 / N);
    // Like every other profile copy, not in metres.
    EXPECT_NEAR(m.NtProfile.thickness, 3.0, 1e-12);
    EXPECT_NEAR(calc->srh[1][0][0].Nt.thickness, m.NtProfile.thickness, 1e-12);
}

TEST_F(Defects, InterfaceCrossSectionsTakeTheUnitOfTheirSide) {
    ASSERT_EQ(Build(), 0);
    const InterfaceRecombinationParameters& d = calc->IFdefect[0][0];
    // Interface 0 lies between layers 0 and 1, so the left cross-sections are divided by the unit
    // of layer 0 and the right ones by that of layer 1.
    EXPECT_DOUBLE_EQ(d.sigma_nleft, 1e-19 / schaal.sigma[0]);
    EXPECT_DOUBLE_EQ(d.sigma_pleft, 2e-19 / schaal.sigma[0]);
    EXPECT_DOUBLE_EQ(d.sigma_nright, 3e-19 / schaal.sigma[1]);
    EXPECT_DOUBLE_EQ(d.sigma_pright, 4e-19 / schaal.sigma[1]);
    EXPECT_EQ(d.N, 1e16);  // stays per m^2
    EXPECT_EQ(calc->numberofIFdefects[0], 1);
}

TEST_F(Defects, ScalingTwiceIsBitIdenticalAndLeavesTheInputAlone) {
    // Taken before the first build, so that a change made to the input by either build shows up in
    // the later comparisons.
    const std::string inputBefore = ImageOf(*input);
    ASSERT_EQ(Build(), 0);
    const std::string first = ImageOf(*calc);
    const std::string unitsFirst = ImageOf(schaal);
    EXPECT_EQ(ImageOf(*input), inputBefore);

    // A second build into the same record would differ if it scaled values that were already
    // scaled, or appended to tables instead of replacing them.
    ASSERT_EQ(Build(), 0);  // over the first build's tables
    EXPECT_EQ(ImageOf(*calc), first);
    EXPECT_EQ(ImageOf(schaal), unitsFirst);
    EXPECT_EQ(ImageOf(*input), inputBefore);

    // A record that has never been built must give the same image, which shows that the result
    // does not depend on what the target held before.
    auto fresh = std::make_unique<CalculationParameters>();
    ASSERT_EQ(parameterset1_to_3(input.get(), fresh.get(), 300.0, GRID.data(), static_cast<int>(GRID.size())), 0);
    EXPECT_EQ(ImageOf(*fresh), first);
}

TEST_F(Defects, CopiesOwnTheirTables) {
    ASSERT_EQ(Build(), 0);
    // Writes into the copies and then reads the input: a table shared between the two would show
    // the -1 there as well.
    calc->srh[1][0][0].Nt.ylist[0] = -1.0;
    calc->metadefect[1][0].NtProfile.ylist[0] = -1.0;
    calc->srh[1][0][0].optCaptHoles.sigmas[0] = -1.0;
    EXPECT_EQ(input->cellParas.layer[1].srh[0][0].Nt.ylist[0], 1e20);
    EXPECT_EQ(input->cellParas.layer[1].metadefect[0].NtProfile.ylist[0], 1e21);
    EXPECT_EQ(input->cellParas.layer[1].srh[0][0].optCaptHoles.sigmas[0], 1e-21);
}

// ---------------------------------------------------------------------------------------------
// Energy points of distributed defects.

struct PointsCase {
    // The number asked for in the input, the number the build must end up using, and whether a
    // message is expected.
    int setting;
    int used;
    bool reported;
};

// Defects already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EnergyPoints : public Defects, public ::testing::WithParamInterface<PointsCase> {};

// Out-of-range settings are moved to the nearest limit, 150 to 100 and -3 to 1. The result must
// appear in both places where the calculation set keeps it, while the input keeps the number it
// was given.
TEST_P(EnergyPoints, AreKeptBetweenOneAndAHundred) {
    const PointsCase& c = GetParam();
    input->convParas.defectdiscretisations = c.setting;
    ASSERT_EQ(Build(), 0);
    EXPECT_EQ(calc->defectdiscretisations, c.used);
    EXPECT_EQ(calc->convParas.defectdiscretisations, c.used);
    EXPECT_EQ(input->convParas.defectdiscretisations, c.setting);
    const auto& popups = ui::Headless()->transcript();
    if (c.reported) {
        ASSERT_EQ(popups.size(), 1u);
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(popups[0].rfind("Numerical settings: ", 0), 0u) << popups[0];
        // The message must quote the rejected setting, not the number used instead; the semicolon
        // keeps a longer number from matching.
        EXPECT_NE(popups[0].find("is " + std::to_string(c.setting) + ";"), std::string::npos) << popups[0];
    } else {
        EXPECT_TRUE(popups.empty());
    }
}

// Both limits are tried from each side: 1 and 100 pass without a message, while 0 and 101 are
// reported.
INSTANTIATE_TEST_SUITE_P(Settings, EnergyPoints,
                         ::testing::Values(PointsCase{7, 7, false}, PointsCase{2, 2, false},
                                           PointsCase{100, 100, false}, PointsCase{1, 1, false},
                                           PointsCase{101, 100, true}, PointsCase{150, 100, true},
                                           PointsCase{0, 1, true}, PointsCase{-3, 1, true}),
                         [](const ::testing::TestParamInfo<PointsCase>& info) {
                             // Test names may not contain a minus sign, so -3 becomes
                             // minus3Points.
                             const int s = info.param.setting;
                             return (s < 0 ? "minus" + std::to_string(-s) : std::to_string(s)) + "Points";
                         });

TEST_F(Defects, OnePointMakesDistributedDefectsSingleLevelsAtTheirEnergy) {
    input->convParas.defectdiscretisations = 1;
    ASSERT_EQ(Build(), 0);
    const EnergyDistribution& bulk = calc->srh[1][1][0].energydistribution;
    EXPECT_EQ(bulk.type, ENERGYDISTR_SINGLE);
    EXPECT_EQ(bulk.peaktototal, 1.0);
    EXPECT_EQ(bulk.Et, 0.7);
    // The bulk density profile is the total density: unchanged.
    EXPECT_DOUBLE_EQ(calc->srh[1][1][0].Nt.left, input->cellParas.layer[1].srh[1][0].Nt.left / schaal.density[1]);
    // The interface density is given per eV at the peak; the single level carries the total.
    const InterfaceRecombinationParameters& d = calc->IFdefect[0][0];
    EXPECT_EQ(d.energydistribution.type, ENERGYDISTR_SINGLE);
    EXPECT_EQ(d.energydistribution.Et, 0.5);
    // Peak density times sqrt(pi) times the width of 0.05 gives about 8.86e14, against which the
    // tolerance of 1e3 is only a rounding margin.
    EXPECT_NEAR(d.N, 1e16 * std::sqrt(std::numbers::pi) * 0.05, 1e3);
    // The input keeps its distributions.
    EXPECT_EQ(input->cellParas.layer[1].srh[1][0].energydistribution.type, ENERGYDISTR_GAUSS);
    EXPECT_EQ(input->cellParas.interface[0].IFdefect[0].energydistribution.type, ENERGYDISTR_GAUSS);
}

TEST_F(Defects, CopiesCarryTheirSlotNumbers) {
    input->cellParas.layer[1].srh[1][0].layernumber = 5;  // a stale number from an edit
    input->cellParas.layer[1].srh[1][0].defectnumber = 0;
    input->cellParas.interface[0].IFdefect[0].interfacenumber = 4;
    ASSERT_EQ(Build(), 0);
    EXPECT_EQ(calc->srh[1][1][0].layernumber, 1);
    EXPECT_EQ(calc->srh[1][1][0].defectnumber, 1);
    // This defect has one level, yet the slot at index 2 is numbered too: the numbers follow the
    // position in the arrays and not the level count.
    EXPECT_EQ(calc->srh[1][1][2].levelnumber, 2);
    EXPECT_EQ(calc->IFdefect[0][0].interfacenumber, 0);
}

}  // namespace
