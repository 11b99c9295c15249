// The rules of the action panel: sweep ranges, MIS mode, arrow steps and working-point controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/action_panel.h"
#include "control/requests.h"
#include "control/resistance_panel.h"
#include "control/workpoint_panel.h"
#include "model/cell.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Fixture for the panel rules. A test prepares neighbouring controls with plain ui::SetCtrlVal,
// commits the last one through enter(), and then reads controls, attributes and globals back. The
// work point, cell and MIS flag are process-wide globals, so they are reset on both sides of each
// test.
class ActionPanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base SetUp only returns from that function; the wrapper makes
        // this one stop too, before callbacks are registered on a program that did not come up.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterActionPanelCallbacks();
        RegisterResistanceCallbacks();
        // Cleared after registration, so that messages() holds only what the test itself provokes.
        ui::Headless()->clearTranscript();
        wp = WorkPoint{};
        current_cell = CellDefinition{};
        MIS_mode = 0;
    }
    // Globals go back to their defaults before the base class takes the program down, so no cell
    // or mode reaches the next test.
    void TearDown() override {
        current_cell = CellDefinition{};
        wp = WorkPoint{};
        MIS_mode = 0;
        programtest::ProgramTest::TearDown();
    }
    // Writes a value into a control and commits it, as the user does.
    template <typename T>
    void enter(int panel, int control, T value) {
        ui::SetCtrlVal(panel, control, value);
        // The commit event stands for the end of the user's entry. Values that must be in place
        // before a rule runs are therefore set without it, and only the last one is entered.
        ui::DispatchControlEvent(panel, control, ui::EVENT_COMMIT);
    }
    double real(int panel, int control) {
        double v = 0.0;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    int integer(int panel, int control) {
        int v = 0;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    int attr(int panel, int control, int attribute) {
        // Starts at -1, so an attribute that is never written cannot pass for the 0 or 1 the
        // visibility checks expect.
        int v = -1;
        ui::GetCtrlAttributeInt(panel, control, attribute, v);
        return v;
    }
    // A reference to the live transcript, not a snapshot. Check its size with an ASSERT before
    // indexing, as an empty one has no element 0.
    const std::vector<std::string>& messages() { return ui::Headless()->transcript(); }
};

// The count includes both ends of the range: 0 to 1 in steps of 0.02 is 50 intervals, hence 51
// points. Going back, 26 points leave 25 intervals of 0.04.
TEST_F(ActionPanel, IVIncrementAndPointsFollowEachOther) {
    const int a = actiepanelhandle;
    ui::SetCtrlVal(a, ACTIEPANEL_IV_START, 0.0);
    enter(a, ACTIEPANEL_IV_STOP, 1.0);
    enter(a, ACTIEPANEL_IV_INCREMENT, 0.02);
    EXPECT_EQ(51, integer(a, ACTIEPANEL_IV_POINTS));
    EXPECT_NEAR(0.02, real(a, ACTIEPANEL_IV_INCREMENT), 1e-15);
    enter(a, ACTIEPANEL_IV_POINTS, 26);
    EXPECT_NEAR(0.04, real(a, ACTIEPANEL_IV_INCREMENT), 1e-15);
    EXPECT_TRUE(messages().empty());
}

// One sweep: the range and increment entered, the count shown beforehand, and the count and
// increment expected afterwards. pointsBefore decides the result only when the increment is not
// positive, since the old count is then kept.
struct LinearCase {
    const char* name;
    double start, stop, increment;
    int pointsBefore;
    int points;
    double newIncrement;
    bool warning;
};

// The fixture already brings the gtest base class, so only the parameter interface is added here.
class LinearRule : public ActionPanel, public ::testing::WithParamInterface<LinearCase> {};

TEST_P(LinearRule, ChangedIncrement) {
    const LinearCase& c = GetParam();
    const int a = actiepanelhandle;
    ui::SetCtrlVal(a, ACTIEPANEL_IV_START, c.start);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_STOP, c.stop);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_POINTS, c.pointsBefore);
    // Start, stop and the old count must be in place by now, because this commit is what applies
    // the rule to them.
    enter(a, ACTIEPANEL_IV_INCREMENT, c.increment);
    EXPECT_EQ(c.points, integer(a, ACTIEPANEL_IV_POINTS));
    // An absolute bound. For HugeCount, neighbouring doubles near 5e296 lie much further apart
    // than 1e-6, so there it demands exact equality.
    EXPECT_NEAR(c.newIncrement, real(a, ACTIEPANEL_IV_INCREMENT), 1e-6);
    if (c.warning) {
        ASSERT_EQ(1u, messages().size());
        EXPECT_EQ("Warning !: Number of calculation points is limited to 2001!", messages()[0]);
    } else {
        EXPECT_TRUE(messages().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, LinearRule,
                         ::testing::Values(LinearCase{"Cut", 0.0, 1.0, 0.0003, 21, 2001, 0.0005, true},
                                           LinearCase{"StartIsStop", 0.5, 0.5, 0.1, 21, 2, 0.0, false},
                                           LinearCase{"Uneven", 0.0, 1.0, 0.3, 21, 4, 1.0 / 3.0, false},
                                           LinearCase{"ZeroKeepsPoints", 0.0, 1.0, 0.0, 11, 11, 0.1, false},
                                           LinearCase{"NegativeKeepsPoints", 0.0, 1.0, -0.5, 6, 6, 0.2, false},
                                           LinearCase{"Downward", 1.0, -1.0, 0.5, 21, 5, 0.5, false},
                                           LinearCase{"HugeCount", 0.0, 1e300, 1e-300, 21, 2001, 1e300 / 2000, true}),
                         [](const ::testing::TestParamInfo<LinearCase>& info) { return std::string(info.param.name); });

// Each sweep is tried in one direction: QE from increment to count (600 / 10 + 1 = 61), CV from
// count to increment (2 / 4 = 0.5).
TEST_F(ActionPanel, QEAndCVFollowTheLinearRuleToo) {
    const int a = actiepanelhandle;
    ui::SetCtrlVal(a, ACTIEPANEL_QE_START, 300.0);
    ui::SetCtrlVal(a, ACTIEPANEL_QE_STOP, 900.0);
    enter(a, ACTIEPANEL_QE_INCREMENT, 10.0);
    EXPECT_EQ(61, integer(a, ACTIEPANEL_QE_POINTS));
    ui::SetCtrlVal(a, ACTIEPANEL_CV_START, -1.0);
    ui::SetCtrlVal(a, ACTIEPANEL_CV_STOP, 1.0);
    enter(a, ACTIEPANEL_CV_POINTS, 5);
    EXPECT_NEAR(0.5, real(a, ACTIEPANEL_CV_INCREMENT), 1e-15);
}

// The frequency sweep counts per decade. From 1e2 to 1e6 is 4 decades, so 5 per decade give 4 * 5
// + 1 = 21 points, and 41 points give 40 / 4 = 10 per decade.
TEST_F(ActionPanel, CfPointsPerDecade) {
    const int a = actiepanelhandle;
    ui::SetCtrlVal(a, ACTIEPANEL_CF_START, 1e2);
    ui::SetCtrlVal(a, ACTIEPANEL_CF_STOP, 1e6);
    enter(a, ACTIEPANEL_CF_PER_DECADE, 5.0);
    EXPECT_EQ(21, integer(a, ACTIEPANEL_CF_POINTS));
    enter(a, ACTIEPANEL_CF_POINTS, 41);
    EXPECT_NEAR(10.0, real(a, ACTIEPANEL_CF_PER_DECADE), 1e-12);
    // An equal start and stop: 2 points, the points per decade kept.
    ui::SetCtrlVal(a, ACTIEPANEL_CF_PER_DECADE, 5.0);
    ui::SetCtrlVal(a, ACTIEPANEL_CF_START, 1e3);
    // Only this commit makes the rule see an equal start and stop. The range is then zero decades
    // wide and no points per decade could be derived from it.
    enter(a, ACTIEPANEL_CF_STOP, 1e3);
    EXPECT_EQ(2, integer(a, ACTIEPANEL_CF_POINTS));
    EXPECT_EQ(5.0, real(a, ACTIEPANEL_CF_PER_DECADE));
    EXPECT_TRUE(messages().empty());
}

// Zero has no logarithm, so there is no number of decades to work with: the count and the points
// per decade stay as they were and one message tells the user.
TEST_F(ActionPanel, CfStartOrStopOfZeroKeepsTheCountAndSaysSo) {
    const int a = actiepanelhandle;
    ui::SetCtrlVal(a, ACTIEPANEL_CF_STOP, 1e6);
    ui::SetCtrlVal(a, ACTIEPANEL_CF_PER_DECADE, 5.0);
    ui::SetCtrlVal(a, ACTIEPANEL_CF_POINTS, 21);
    enter(a, ACTIEPANEL_CF_START, 0.0);
    EXPECT_EQ(21, integer(a, ACTIEPANEL_CF_POINTS));
    EXPECT_EQ(5.0, real(a, ACTIEPANEL_CF_PER_DECADE));
    ASSERT_EQ(1u, messages().size());
    EXPECT_NE(std::string::npos, messages()[0].find("above 0 Hz"));
}

TEST_F(ActionPanel, CfStartSetsItsArrowStep) {
    const int a = actiepanelhandle;
    ui::SetCtrlVal(a, ACTIEPANEL_CF_STOP, 1e6);
    enter(a, ACTIEPANEL_CF_START, 350.0);
    // Starts at 0, so a step that was never set would fail the comparison.
    double step = 0.0;
    ui::GetCtrlAttributeDouble(a, ACTIEPANEL_CF_START, ui::ATTR_INCR_VALUE, step);
    EXPECT_EQ(100.0, step);
}

// The decade of the value alone does not fix the step: 150 and 350 share one, yet expect 10 and
// 100. Zero and negative values have no logarithm and expect the fixed step 0.1. The tolerance is
// relative, as the steps run from 0.001 to 1e5.
TEST(ArrowStep, PowerOfTenOfTheDecade) {
    const struct {
        double value, step;
    } cases[] = {{350, 100}, {150, 10}, {1e6, 1e5}, {0.035, 0.01}, {0.15, 0.1}, {0.005, 0.001}, {0, 0.1}, {-5, 0.1}};
    for (const auto& c : cases) EXPECT_NEAR(c.step, ArrowIncrement(c.value), c.step * 1e-12) << c.value;
}

// A cell of the given number of layers, the zero-based indices of those made insulating, and the
// expected answer of IsMISModeAllowed().
struct MISCase {
    const char* name;
    int layers;
    std::vector<int> insulating;
    int allowed;
};

class MISAllowed : public ActionPanel, public ::testing::WithParamInterface<MISCase> {};

TEST_P(MISAllowed, OneInsulatorAtAnEnd) {
    const MISCase& c = GetParam();
    current_cell.numberoflayers = c.layers;
    for (int i = 0; i < c.layers; ++i) {
        // Every layer in use first gets a conducting electron mobility at both ends, so that only
        // the listed ones can count as insulators.
        current_cell.layer[static_cast<std::size_t>(i)].material.mu_n.left = 100.0;
        current_cell.layer[static_cast<std::size_t>(i)].material.mu_n.right = 100.0;
    }
    for (int i : c.insulating) {
        current_cell.layer[static_cast<std::size_t>(i)].material.mu_n.left = 0.0;
        current_cell.layer[static_cast<std::size_t>(i)].material.mu_n.right = 0.0;
    }
    EXPECT_EQ(c.allowed, IsMISModeAllowed());
    // The call also marks each layer's insulator flag, and does so even when it refuses the mode:
    // in MiddleOfThree layer 1 is flagged although the answer is 0.
    for (int i = 0; i < c.layers; ++i) {
        const bool insulator = std::find(c.insulating.begin(), c.insulating.end(), i) != c.insulating.end();
        EXPECT_EQ(insulator ? 1 : 0, current_cell.layer[static_cast<std::size_t>(i)].insulator) << i;
    }
}

// Allowed means exactly one insulator, and that at an end of the stack. Insulators at both ends
// are refused, and so is a single layer, though it is first and last at once.
INSTANTIATE_TEST_SUITE_P(Cells, MISAllowed,
                         ::testing::Values(MISCase{"FirstOfThree", 3, {0}, 1}, MISCase{"LastOfThree", 3, {2}, 1},
                                           MISCase{"MiddleOfThree", 3, {1}, 0}, MISCase{"TwoOfThree", 3, {0, 2}, 0},
                                           MISCase{"NoneOfThree", 3, {}, 0}, MISCase{"SingleLayer", 1, {0}, 0}),
                         [](const ::testing::TestParamInfo<MISCase>& info) { return std::string(info.param.name); });

// A layer graded from 0 to 1e-3 does not count: both ends of the mobility must be low enough, so
// this two-layer cell has no insulator.
TEST_F(ActionPanel, OneEndOfTheMobilityAboveTheLimitIsNoInsulator) {
    current_cell.numberoflayers = 2;
    current_cell.layer[0].material.mu_n.left = 0.0;
    current_cell.layer[0].material.mu_n.right = 1e-3;
    current_cell.layer[1].material.mu_n.left = 100.0;
    current_cell.layer[1].material.mu_n.right = 100.0;
    EXPECT_EQ(0, IsMISModeAllowed());
}

TEST_F(ActionPanel, TheMISRequestExcludesTheOtherFour) {
    const int a = actiepanelhandle;
    // Set without a commit, so all four start switched on and it is the MIS entry that must clear
    // them.
    for (int c : {ACTIEPANEL_IV_ON, ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON}) ui::SetCtrlVal(a, c, 1);
    enter(a, ACTIEPANEL_MIS_CV_ON, 1);
    EXPECT_EQ(1, MIS_mode);
    for (int c : {ACTIEPANEL_IV_ON, ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON}) EXPECT_EQ(0, integer(a, c));
    EXPECT_EQ(1, attr(a, 84, ui::ATTR_VISIBLE));
    // The other direction: requesting one ordinary measurement ends the MIS mode, clears its
    // request and hides control 84 again.
    enter(a, ACTIEPANEL_QE_ON, 1);
    EXPECT_EQ(0, MIS_mode);
    EXPECT_EQ(0, integer(a, ACTIEPANEL_MIS_CV_ON));
    EXPECT_EQ(0, attr(a, 84, ui::ATTR_VISIBLE));
}

TEST_F(ActionPanel, LightFromTheRightRelabelsTheContactsAndMovesTheFrontGroup) {
    const int c = cellpanelhandle;
    // Run with the left contact's filter off and then on: the three front controls move either
    // way, but are shown only in the second pass.
    for (int filter : {0, 1}) {
        current_cell.leftContact.opticalFilter = filter;
        enter(actiepanelhandle, ACTIEPANEL_ILLUMINATION_SIDE, 1);
        EXPECT_EQ(1, wp.illuminatedfrom);
        // The side is coded in two ways: illuminatedfrom is 1 for right and 0 for left,
        // generatieparameters.side is 1 and -1.
        EXPECT_EQ(1, generatieparameters.side);
        EXPECT_EQ(1, integer(c, CELLPANEL_ILLUMINATED_FROM));
        std::string label;
        ui::GetCtrlAttributeString(c, CELLPANEL_LEFT_CONTACT, ui::ATTR_LABEL_TEXT, label);
        EXPECT_EQ("left contact (back)", label);
        ui::GetCtrlAttributeString(c, CELLPANEL_RIGHT_CONTACT, ui::ATTR_LABEL_TEXT, label);
        EXPECT_EQ("right contact (front)", label);
        const int tops[] = {295, 317, 340};
        const int group[] = {CELLPANEL_FRONT_GROUP, CELLPANEL_RFRONT, CELLPANEL_TFRONT};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tops[i], attr(c, group[i], ui::ATTR_TOP));
            EXPECT_EQ(filter, attr(c, group[i], ui::ATTR_VISIBLE));
        }
        EXPECT_EQ(1, attr(c, CELLPANEL_LIGHT_RIGHT_1, ui::ATTR_VISIBLE));
        EXPECT_EQ(0, attr(c, CELLPANEL_LIGHT_LEFT_1, ui::ATTR_VISIBLE));
    }
    // From the left, on the cell panel: mirrored on the action panel.
    current_cell.rightContact.opticalFilter = 1;
    // Entered on the other panel this time, so the mirroring between the two is checked in both
    // directions.
    enter(c, CELLPANEL_ILLUMINATED_FROM, 0);
    EXPECT_EQ(0, wp.illuminatedfrom);
    EXPECT_EQ(-1, generatieparameters.side);
    EXPECT_EQ(0, integer(actiepanelhandle, ACTIEPANEL_ILLUMINATION_SIDE));
    std::string label;
    ui::GetCtrlAttributeString(c, CELLPANEL_LEFT_CONTACT, ui::ATTR_LABEL_TEXT, label);
    EXPECT_EQ("left contact (front)", label);
    EXPECT_EQ(10, attr(c, CELLPANEL_FRONT_GROUP, ui::ATTR_TOP));
    EXPECT_EQ(1, attr(c, CELLPANEL_FRONT_GROUP, ui::ATTR_VISIBLE));
}

// Entering either quantity rewrites the other as its reciprocal. Zero has none, so limits step in:
// a resistance of 0 becomes 1e-6 with a conductance of 1e6, while a conductance of 0 stays 0 and
// the resistance shows 1e30.
TEST_F(ActionPanel, ShuntResistanceAndConductanceAreReciprocal) {
    const int a = actiepanelhandle;
    const struct {
        int control;
        double entered, rsh, gsh;
    } cases[] = {
        {ACTIEPANEL_RSH, 0.0, 1e-6, 1e6},
        {ACTIEPANEL_RSH, 2000.0, 2000.0, 5e-4},
        {ACTIEPANEL_GSH, 0.0, 1e30, 0.0},
        {ACTIEPANEL_GSH, 0.01, 100.0, 0.01},
    };
    for (const auto& c : cases) {
        enter(a, c.control, c.entered);
        EXPECT_NEAR(c.rsh, real(a, ACTIEPANEL_RSH), c.rsh * 1e-12) << c.entered;
        // The tolerance scales with the expected value; where that is 0 it is 0 as well, so the
        // conductance must be exactly 0.
        EXPECT_NEAR(c.gsh, real(a, ACTIEPANEL_GSH), c.gsh * 1e-12) << c.entered;
    }
}

// Density is minus the base-10 logarithm of the transmitted fraction: 50 % gives 0.30103, and a
// density of 2 gives 1 %. The incident power is the power after cut-off times that fraction, 500
// and 10 for the 1000 set here.
TEST_F(ActionPanel, TransmissionAndOpticalDensity) {
    const int a = actiepanelhandle;
    wp.P_aftercutoff = 1000.0;
    enter(a, ACTIEPANEL_TRANSMISSION, 50.0);
    EXPECT_NEAR(0.30103, real(a, ACTIEPANEL_ND), 1e-5);
    EXPECT_NEAR(0.30103, wp.ND, 1e-5);
    EXPECT_NEAR(500.0, wp.P_incident, 1e-9);
    EXPECT_NEAR(500.0, real(a, ACTIEPANEL_P_INCIDENT), 1e-9);
    enter(a, ACTIEPANEL_ND, 2.0);
    EXPECT_NEAR(1.0, real(a, ACTIEPANEL_TRANSMISSION), 1e-12);
    EXPECT_NEAR(10.0, wp.P_incident, 1e-9);
    // Zero transmission would mean an infinite density. It is held at 30, which leaves 1000 *
    // 1e-30 = 1e-27 of power.
    enter(a, ACTIEPANEL_TRANSMISSION, 0.0);
    EXPECT_EQ(30.0, wp.ND);
    // The bound is far below the value itself, so a power of plain 0 would not pass.
    EXPECT_NEAR(1e-27, wp.P_incident, 1e-39);
}

}  // namespace
