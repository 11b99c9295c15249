// The curve fitter on the fitting set-up panel: start-up, the reset from the panel's start values,
// the measurement rows, the groups in their colours and the best-set button.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fitting/curve_fitter.h"
#include "fitting/curve_fitter_panel.h"
#include "fitting/master_slave_panel.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/curve_fitter.h"
#include "model/ids_actiepanel.h"
#include "model/ids_curvefitplotpanel.h"
#include "model/ids_curvefittingpanel.h"
#include "model/panels.h"
#include "tests/support/program_fixture.h"
#include "ui/ui.h"

namespace {

// Checks that the fitting panel and the curve fitter's record agree, by setting one side, calling
// a fitter routine and reading the other side back. The tests share the globals theCurveFitter and
// theBatch, which the fixture renews before and after each body, so a test sets just the fields it
// depends on. Controls are found through tables indexed by a 0-based row and a column constant,
// and the fixture's two readers fetch their attributes and values from the fitting panel. The last
// test works on the plot panel instead and follows a fitted value into the cell definition.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The two globals outlive a test, so they are replaced on the way in and on the way out; a
// parameter count or a group left by one test would otherwise steer the next.
class FitPanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // The macro leaves this function when the base set-up fails fatally, so the fitter is not
        // initialised on top of a failed start.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        theCurveFitter = CurveFitter{};
        theBatch = BatchSetup{};
        // Must follow the two assignments above: it works on the fitter that StartUp inspects, and
        // a fresh CurveFitter assigned afterwards would discard what it had set.
        InitialiseCurveFitter();
    }
    void TearDown() override {
        theCurveFitter = CurveFitter{};
        theBatch = BatchSetup{};
        programtest::ProgramTest::TearDown();
    }
    int Attr(int control, int attr) const {
        // The result of the read is not checked. The value -99 is none of the flags or colours
        // expected below, so a read that leaves v unwritten fails those comparisons.
        int v = -99;
        ui::GetCtrlAttributeInt(curvefittingpanelhandle, control, attr, v);
        return v;
    }
    double Number(int control) const {
        // No value expected through this reader is 0, so a control that could not be read does not
        // pass as a match.
        double v = 0.0;
        ui::GetCtrlVal(curvefittingpanelhandle, control, v);
        return v;
    }
};

TEST_F(FitPanel, StartUp) {
    const int panel = curvefittingpanelhandle;
    EXPECT_EQ(25, theCurveFitter.maxsteps);
    EXPECT_EQ(-1, theCurveFitter.running.iteration);
    EXPECT_EQ(25.0, Number(CURVEFITTINGPANEL_MAXSTEPS));
    EXPECT_EQ(0.1, Number(CURVEFITTINGPANEL_MAXSTEPSIZE));
    EXPECT_EQ(1e-7, Number(CURVEFITTINGPANEL_CHISQSTOP));
    EXPECT_EQ(1e-10, Number(CURVEFITTINGPANEL_STEPSTOP));
    int dimmed = 0;
    ui::GetCtrlAttributeInt(actiepanelhandle, ACTIEPANEL_FITRESULTS, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(1, dimmed);
    const int colours[4] = {0x0000FF, 0xFF00FF, 0x00FFFF, 0xFF0000};
    // The order matters: entry 0 is the colour in which the first group's rows are expected to
    // appear in the grouping test.
    for (int g = 0; g < 4; ++g) EXPECT_EQ(colours[g], Attr(CurveFitGroupIndicators[At(g)], ui::ATTR_TEXT_BGCOLOR));
    // One new left and one new right arrow per measurement row, at the height of its fixed value.
    std::set<int> arrows;
    // The handles of both sides go into one set, which drops duplicates. An arrow shared by two
    // rows, or by left and right, would make the set smaller than twice the number of rows.
    for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r) {
        arrows.insert(LeftArrows[At(r)]);
        arrows.insert(RightArrows[At(r)]);
        const int top = Attr(CurveFitMeasurementControls[At(r)][CFMEAS_FIXED_VALUE], ui::ATTR_TOP);
        EXPECT_EQ(top, Attr(LeftArrows[At(r)], ui::ATTR_TOP));
        EXPECT_EQ(top, Attr(RightArrows[At(r)], ui::ATTR_TOP));
        EXPECT_LT(Attr(LeftArrows[At(r)], ui::ATTR_LEFT), Attr(RightArrows[At(r)], ui::ATTR_LEFT));
    }
    EXPECT_EQ(2u * MAX_NUM_FITMEASUREMENTS, arrows.size());
    // A handle of 0 would be an entry that was never filled in; the size check alone would let a
    // single one through.
    EXPECT_EQ(0u, arrows.count(0));
    (void)panel;
}

TEST_F(FitPanel, ResetTakesTheStartValuesShown) {
    theCurveFitter.nparameters = 2;
    theCurveFitter.nmeasurements = 1;
    // Set before the reset, which sizes the histories by it: 4 steps must give 4 entries in
    // ChiSqTotal.
    theCurveFitter.maxsteps = 4;
    // The start values are written to the controls only, not to the record, so finding them in the
    // histories proves that the reset reads the panel.
    ui::SetCtrlVal(curvefittingpanelhandle, CurveFitParameterControls[0][CFPAR_START], 1.3e-10);
    ui::SetCtrlVal(curvefittingpanelhandle, CurveFitParameterControls[1][CFPAR_START], 0.7);
    ResetCurveFitRunTime(theCurveFitter);
    ASSERT_EQ(2u, theCurveFitter.running.parameter.size());
    // Entry 0 of a parameter's history is its start value. The exact comparison also shows that
    // the control keeps the full number and not a rounded display text.
    EXPECT_EQ(1.3e-10, theCurveFitter.running.parameter[0][0]);
    EXPECT_EQ(0.7, theCurveFitter.running.parameter[1][0]);
    EXPECT_EQ(4u, theCurveFitter.running.ChiSqTotal.size());
}

TEST_F(FitPanel, MeasurementRows) {
    CurveFitMeasurement m;
    m.type = 4;
    m.file = "/data/cell.cv";
    m.illumination = 1;
    m.linlog = 1;
    m.weight = 0.5;
    // One row below and one above the accepted range; both calls must return without indexing the
    // control table.
    for (int row : {-1, 9}) {
        WriteCurvefitMeasurement(row, m);  // ignored, nothing to check beyond no harm
        AddEmptyCurvefitMeasurement(row);
    }
    WriteCurvefitMeasurement(2, m);
    const auto& c = CurveFitMeasurementControls[2];
    std::string text;
    ui::GetCtrlAttributeString(curvefittingpanelhandle, c[CFMEAS_BUTTON], ui::ATTR_LABEL_TEXT, text);
    EXPECT_EQ("Remove", text);
    ui::GetCtrlVal(curvefittingpanelhandle, c[CFMEAS_TYPE], text);
    EXPECT_EQ("C (V)", text);
    ui::GetCtrlVal(curvefittingpanelhandle, c[CFMEAS_FILE], text);
    EXPECT_EQ("/data/cell.cv", text);
    EXPECT_EQ(0.5, Number(c[CFMEAS_WEIGHT]));
    // These columns must show for a measurement without a fixed parameter table entry set here;
    // the other columns are not checked.
    for (int col : {0, 1, 2, 3, 4, 5, 6, 15, 16}) EXPECT_EQ(1, Attr(c[At(col)], ui::ATTR_VISIBLE)) << col;
    AddEmptyCurvefitMeasurement(2);
    ui::GetCtrlAttributeString(curvefittingpanelhandle, c[CFMEAS_BUTTON], ui::ATTR_LABEL_TEXT, text);
    EXPECT_EQ("Add", text);
    EXPECT_EQ(1, Attr(c[CFMEAS_BUTTON], ui::ATTR_VISIBLE));
    // Starts at 1 because column 0 is the button, the one control of an empty row that stays
    // visible so that a measurement can be added.
    for (int col = 1; col < CF_MEASUREMENT_COLUMNS; ++col) EXPECT_EQ(0, Attr(c[At(col)], ui::ATTR_VISIBLE)) << col;
}

TEST_F(FitPanel, GroupsInTheirColoursAndSlavesInLine) {
    // Batch rows 0 (leader, 1 to 3 linear) and 1 (follower, 1e15 to 1e17 logarithmic), row 2 alone.
    theBatch.nbp = 3;
    // Rows of one group step together, so leader and follower get the same number of steps.
    for (int b = 0; b < 3; ++b) theBatch.bp[At(b)].numberofsteps = 3;
    theBatch.bp[0].startvalue = 1.0;
    theBatch.bp[0].stopvalue = 3.0;
    // Ties row 1 to the row above it. Row 2 keeps its default and therefore forms no group.
    theBatch.bp[1].simultaneous = 1;
    theBatch.bp[1].startvalue = 1e15;
    theBatch.bp[1].stopvalue = 1e17;
    theBatch.bp[1].logarithmic = 1;
    theCurveFitter.nparameters = 3;
    const int panel = curvefittingpanelhandle;
    // Only the master's controls are filled by hand. The slave's bounds, start and actual value
    // must come out of the call below, its bounds being the 1e15 and 1e17 of its batch row.
    ui::SetCtrlVal(panel, CurveFitParameterControls[0][CFPAR_MIN], 1.0);
    ui::SetCtrlVal(panel, CurveFitParameterControls[0][CFPAR_MAX], 3.0);
    ui::SetCtrlVal(panel, CurveFitParameterControls[0][CFPAR_START], 1.5);
    ui::SetCtrlVal(panel, CurveFitParameterControls[0][CFPAR_ACTUAL], 1);
    SetSimultaneousPropertiesOfCurvefitParameters(theCurveFitter);
    EXPECT_EQ(1, Attr(CURVEFITTINGPANEL_GROUP_LEGEND, ui::ATTR_VISIBLE));
    EXPECT_EQ(1, Attr(CURVEFITTINGPANEL_GROUP1, ui::ATTR_VISIBLE));
    EXPECT_EQ(0, Attr(CURVEFITTINGPANEL_GROUP2, ui::ATTR_VISIBLE));
    for (int r : {0, 1}) EXPECT_EQ(0x0000FF, Attr(CurveFitParameterControls[At(r)][0], ui::ATTR_TEXT_COLOR)) << r;
    // Black marks a parameter outside the groups.
    EXPECT_EQ(0x000000, Attr(CurveFitParameterControls[2][0], ui::ATTR_TEXT_COLOR));
    // A slave's start value follows from its master, so its control only indicates, while the
    // master's stays open to input.
    EXPECT_EQ(ui::CTRL_INDICATOR, Attr(CurveFitParameterControls[1][CFPAR_START], ui::ATTR_CTRL_MODE));
    EXPECT_NE(ui::CTRL_INDICATOR, Attr(CurveFitParameterControls[0][CFPAR_START], ui::ATTR_CTRL_MODE));
    // The slave takes the master's relative position on its own scale. Start 1.5 lies at (1.5 - 1)
    // / (3 - 1) = 0.25 of the range; on the logarithmic scale from 15 to 17 that is 15.5, and
    // 10^15.5 = 3.162e15. The tolerance covers the digits cut from the expected number.
    EXPECT_NEAR(3.16227766e15, Number(CurveFitParameterControls[1][CFPAR_START]), 1e7);
    EXPECT_NEAR(1e15, Number(CurveFitParameterControls[1][CFPAR_MIN]), 1.0);
    EXPECT_NEAR(1e17, Number(CurveFitParameterControls[1][CFPAR_MAX]), 1e3);
    EXPECT_EQ(1.0, Number(CurveFitParameterControls[1][CFPAR_ACTUAL]));
    // A new start value of the master reaches its slave.
    ui::SetCtrlVal(panel, CurveFitParameterControls[0][CFPAR_START], 2.5);
    PossiblyAdaptSlavesToMasterInGUI(1);  // a slave: nothing
    // Still the old value although the master already shows 2.5: setting the control does not
    // update the slave by itself, and a call for a slave's row passes nothing on.
    EXPECT_NEAR(3.16227766e15, Number(CurveFitParameterControls[1][CFPAR_START]), 1e7);
    PossiblyAdaptSlavesToMasterInGUI(0);
    // Now 2.5 lies at 0.75 of the range, which gives the exponent 15 + 0.75 x 2 = 16.5.
    EXPECT_NEAR(3.16227766e16, Number(CurveFitParameterControls[1][CFPAR_START]), 1e8);
    // Without groups the legend goes.
    theBatch.bp[1].simultaneous = 0;
    SetSimultaneousPropertiesOfCurvefitParameters(theCurveFitter);
    EXPECT_EQ(0, Attr(CURVEFITTINGPANEL_GROUP_LEGEND, ui::ATTR_VISIBLE));
    EXPECT_EQ(0, Attr(CURVEFITTINGPANEL_GROUP1, ui::ATTR_VISIBLE));
}

TEST_F(FitPanel, BestSetButtonWritesOnceAndIsDimmed) {
    CurveFitter& cf = theCurveFitter;
    cf.nparameters = 1;
    // Points the single parameter at the quantity read back below as the thickness field d of
    // layer 1's material.
    cf.BP_constant[0] = {1, 53, -1, -1};
    cf.maxsteps = 4;
    // Has to come after the counts, which size the histories that the loop below fills.
    ResetCurveFitHistories(cf, {0.5});
    // Trials 1 and 3 tie for the lowest total, 0.2. The earlier one must win, so 0.6 is expected
    // and not 0.8.
    const double values[4] = {0.5, 0.6, 0.7, 0.8}, totals[4] = {0.4, 0.2, 0.3, 0.2};
    for (int i = 0; i < 4; ++i) {
        cf.running.parameter[0][At(i)] = values[i];
        cf.running.ChiSqTotal[At(i)] = totals[i];
    }
    // Both counters name trial 3, the last one filled, so that all four trials take part in the
    // choice.
    cf.running.iteration = 3;
    cf.running.lastcomplete = 3;
    // A marker that is none of the trial values, so that any write by the button shows.
    zonnecel.layer[1].material.d = 9.0;
    const int panel = curvefitplotpanelhandle;
    // Any event other than the commit must return 0 and leave the cell as it was.
    EXPECT_EQ(0, SaveBestParameterSetInCellDefinition(panel, CURVEFITPLOTPANEL_BEST_SET, ui::EVENT_COMMIT + 1, nullptr,
                                                      0, 0));
    EXPECT_EQ(9.0, zonnecel.layer[1].material.d);
    EXPECT_EQ(0,
              SaveBestParameterSetInCellDefinition(panel, CURVEFITPLOTPANEL_BEST_SET, ui::EVENT_COMMIT, nullptr, 0, 0));
    EXPECT_EQ(0.6, zonnecel.layer[1].material.d);
    int dimmed = 0;
    ui::GetCtrlAttributeInt(panel, CURVEFITPLOTPANEL_BEST_SET, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(1, dimmed);
}

}  // namespace
