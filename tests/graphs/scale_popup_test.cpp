// The axis-range popup: what it offers for each graph, how it orders and widens the limits it is
// given, and where it writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/program_fixture.h"
#include "graphs/scale_popup_panel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_scalepanel.h"
#include "model/panels.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// The member order matters, as the case table fills this struct by position: scaling, minimum,
// maximum.
struct Range {
    int scaling;
    double min, max;
};

// Starts with scaling -1 so that a failed read is not taken for a real scaling mode.
Range AxisOf(int panel, int graph, int axis) {
    Range r{-1, 0.0, 0.0};
    EXPECT_EQ(ui::UI_OK, ui::GetAxisRange(panel, graph, axis, r.scaling, r.min, r.max));
    return r;
}

// The popup keeps the visibility of its fields after it closes, so this can be asked once the
// callback has returned. A failed read leaves -1 and counts as visible.
bool Visible(int control) {
    int v = -1;
    ui::GetCtrlAttributeInt(scalepanelhandle, control, ui::ATTR_VISIBLE, v);
    return v != 0;
}

// The popup waits inside the callback under test, so each test first queues the user's actions in
// order, then runs the callback, then looks at the axes.
class ScalePopup : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        RegisterScalePopupCallbacks();
    }
    // The user sets a field of the popup (a commit with the new value).
    static void Type(int control, ui::Value value) {
        // The true flag makes the queued action store the value in the control before the commit
        // is sent.
        ui::Headless()->pushUserAction({scalepanelhandle, control, ui::EVENT_COMMIT, true, value});
    }
    // The false flag leaves the control's value alone; the 0 after it is only a filler.
    static void Press(int control) {
        ui::Headless()->pushUserAction({scalepanelhandle, control, ui::EVENT_COMMIT, false, 0});
    }
    // Calls the scale callback and checks that the popup used up every queued action and closed.
    // ASSERT_NE leaves only this helper, so the test body goes on after an unknown name.
    static void Run(const char* callback, int panel, int control) {
        ui::ControlCallback fn = ui::FindControlCallback(callback);
        ASSERT_NE(nullptr, fn) << callback;
        EXPECT_EQ(0, fn(panel, control, ui::EVENT_COMMIT, nullptr, 0, 0));
        EXPECT_TRUE(ui::Headless()->scriptEmpty());
        // The first failure is read only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(ui::Headless()->failures().empty()) << ui::Headless()->failures().front();
        EXPECT_EQ(0, ui::TopPopup());
    }
};

// What the user enters for one axis and what the graph must have afterwards. Mode 1 is a manual
// range and 0 an automatic one.
struct LimitCase {
    const char* name;
    int axis;
    int mode;  // the popup's switch
    double min, max;
    Range expected;
};

class ScaleLimits : public ScalePopup, public ::testing::WithParamInterface<LimitCase> {};

// Drives one axis per case and leaves the other as the popup found it. The limits are typed as
// given, even reversed, and are put in order only after OK.
TEST_P(ScaleLimits, AreOrderedAndWidenedBeforeTheGraphTakesThem) {
    const LimitCase& c = GetParam();
    const bool x = c.axis == ui::XAXIS;
    Type(x ? SCALEPANEL_X_MODE : SCALEPANEL_Y_MODE, c.mode);
    Type(x ? SCALEPANEL_X_MIN : SCALEPANEL_Y_MIN, c.min);
    Type(x ? SCALEPANEL_X_MAX : SCALEPANEL_Y_MAX, c.max);
    Press(SCALEPANEL_OK);
    Run("ScaleIV", ivpanelhandle, 21);
    const Range r = AxisOf(ivpanelhandle, IVPANEL_GRAPH, c.axis);
    EXPECT_EQ(c.expected.scaling, r.scaling);
    if (c.expected.scaling == ui::MANUAL) {  // an automatic axis finds its own range
        // The limits are compared exactly, because they must be passed on as typed or replaced by
        // exact constants.
        EXPECT_EQ(c.expected.min, r.min);
        EXPECT_EQ(c.expected.max, r.max);
    }
}

// Traces of the rules: 5 and 2 are swapped to 2 and 5; 3 and 3 become 3 and 4, as the maximum is
// raised by one; 1e-16 and -1e-16 lie too close to zero and become -1e-15 to 1e-15, manual even
// though automatic was asked for. The limits of the automatic case are not compared. The last
// argument turns each name into a test name, so names must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ScaleLimits,
    ::testing::Values(
        LimitCase{"EqualXWidenedByOne", ui::XAXIS, 1, 3.0, 3.0, {ui::MANUAL, 3.0, 4.0}},
        LimitCase{"ReversedXSwapped", ui::XAXIS, 1, 5.0, 2.0, {ui::MANUAL, 2.0, 5.0}},
        LimitCase{"ZeroXBecomesZeroToOne", ui::XAXIS, 1, 0.0, 0.0, {ui::MANUAL, 0.0, 1.0}},
        LimitCase{"TinyYHeldAroundZeroEvenWhenAutomatic", ui::YAXIS, 0, 1e-16, -1e-16, {ui::MANUAL, -1e-15, 1e-15}},
        LimitCase{"EqualYWidenedByOne", ui::YAXIS, 1, -2.0, -2.0, {ui::MANUAL, -2.0, -1.0}},
        LimitCase{"AutomaticYKeepsItsLimits", ui::YAXIS, 0, 1.0, 7.0, {ui::AUTOSCALE, 1.0, 7.0}},
        // The popup does not look at the map: the graph takes a zero limit on a log axis.
        LimitCase{"NonPositiveLimitPassedOn", ui::YAXIS, 1, 0.0, 10.0, {ui::MANUAL, 0.0, 10.0}}),
    [](const auto& i) { return std::string(i.param.name); });

// Checks the popup's fields while it is open, because after OK they could no longer be told apart
// from values written on closing.
TEST_F(ScalePopup, StartsFromTheGraphsAxesAndDimsAnAutomaticRange) {
    // One axis is manual and the other automatic, so a popup that mixed up its two axes or their
    // modes would fail.
    ui::SetAxisRange(ivpanelhandle, IVPANEL_GRAPH, ui::XAXIS, ui::MANUAL, -0.2, 0.8);
    ui::SetAxisRange(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS, ui::AUTOSCALE, -30.0, 10.0);
    // These two settings decide the text for the graph: together they give |J/Jsc| as the quantity
    // on the y axis.
    ui::SetCtrlVal(ivpanelhandle, IVPANEL_CURRENT_MODE, 1);
    ui::SetCtrlVal(ivpanelhandle, IVPANEL_ABSOLUTE_J, 1);
    double xmin = 0, xmax = 0;
    int xmode = -1, ymode = -1, yDimmed = -1, xDimmed = -1;
    std::string heading, graphText;
    // Look at the popup while it waits (a click that is no commit), then leave it with OK.
    std::vector<double> seen;
    // Queued ahead of OK, so the probe below runs after the popup has filled its fields and before
    // it closes.
    ui::Headless()->pushUserAction({scalepanelhandle, SCALEPANEL_SMALLEST_POSITIVE, ui::EVENT_LEFT_CLICK, false, 0});
    // Replaces the button's own callback by a probe. The lambda captures nothing, as the callback
    // is a plain function; the vector reaches it through the data pointer and must outlive the
    // run.
    ui::InstallCtrlCallback(
        scalepanelhandle, SCALEPANEL_SMALLEST_POSITIVE,
        [](int, int, int event, void* data, int, int) {
            if (event != ui::EVENT_LEFT_CLICK) return 0;
            auto* seen = static_cast<std::vector<double>*>(data);
            double v = 0;
            int i = 0;
            // The order of these reads fixes the meaning of each element: x minimum, x maximum, x
            // mode, y mode, x dimmed, y dimmed. The unpacking below relies on it.
            ui::GetCtrlVal(scalepanelhandle, SCALEPANEL_X_MIN, v), seen->push_back(v);
            ui::GetCtrlVal(scalepanelhandle, SCALEPANEL_X_MAX, v), seen->push_back(v);
            ui::GetCtrlVal(scalepanelhandle, SCALEPANEL_X_MODE, i), seen->push_back(i);
            ui::GetCtrlVal(scalepanelhandle, SCALEPANEL_Y_MODE, i), seen->push_back(i);
            ui::GetCtrlAttributeInt(scalepanelhandle, SCALEPANEL_X_MIN, ui::ATTR_DIMMED, i), seen->push_back(i);
            ui::GetCtrlAttributeInt(scalepanelhandle, SCALEPANEL_Y_RANGE_LABEL, ui::ATTR_DIMMED, i), seen->push_back(i);
            return 0;
        },
        &seen);
    Press(SCALEPANEL_OK);
    Run("ScaleIV", ivpanelhandle, 21);
    // Six values mean that the probe ran exactly once; the test stops otherwise, before it indexes
    // the vector.
    ASSERT_EQ(6u, seen.size());
    xmin = seen[0], xmax = seen[1], xmode = static_cast<int>(seen[2]), ymode = static_cast<int>(seen[3]);
    xDimmed = static_cast<int>(seen[4]), yDimmed = static_cast<int>(seen[5]);
    EXPECT_EQ(-0.2, xmin);
    EXPECT_EQ(0.8, xmax);
    EXPECT_EQ(1, xmode);
    EXPECT_EQ(0, ymode);
    // The manual x range can be edited, so it is not dimmed, while the automatic y range is.
    EXPECT_EQ(0, xDimmed);
    EXPECT_EQ(1, yDimmed);
    ui::GetCtrlVal(scalepanelhandle, SCALEPANEL_HEADING, heading);
    ui::GetCtrlVal(scalepanelhandle, SCALEPANEL_GRAPH_TEXT, graphText);
    EXPECT_EQ("I-V panel", heading);
    EXPECT_EQ("Current vs. voltage: |J/Jsc| vs. V", graphText);
    // Left unchanged, the graph keeps what it had.
    const Range x = AxisOf(ivpanelhandle, IVPANEL_GRAPH, ui::XAXIS);
    EXPECT_EQ(ui::MANUAL, x.scaling);
    EXPECT_EQ(-0.2, x.min);
    EXPECT_EQ(0.8, x.max);
}

// The four graphs share one position axis, so a single entry must reach all of them, and the y
// controls are hidden because each graph has its own quantity there.
TEST_F(ScalePopup, EnergyBandPositionButtonOffersXOnlyAndSetsAllFourGraphs) {
    // A recognisable y range, so the last checks can show that the hidden fields were not written
    // to the graph.
    ui::SetAxisRange(ebpanelhandle, EBPANEL_BANDS, ui::YAXIS, ui::MANUAL, -3.0, 2.0);
    Type(SCALEPANEL_X_MODE, 1);
    Type(SCALEPANEL_X_MIN, 0.5);
    Type(SCALEPANEL_X_MAX, 1.5);
    Press(SCALEPANEL_OK);
    Run("ScaleEBdistance", ebpanelhandle, EBPANEL_POSITION_SCALE);
    EXPECT_TRUE(Visible(SCALEPANEL_X_MIN));
    for (int c : {SCALEPANEL_Y_NAME, SCALEPANEL_Y_MODE, SCALEPANEL_Y_MIN, SCALEPANEL_Y_MAX, SCALEPANEL_Y_RANGE_LABEL,
                  SCALEPANEL_Y_LABEL, SCALEPANEL_SMALLEST_POSITIVE})
        EXPECT_FALSE(Visible(c)) << c;
    for (int g : {EBPANEL_BANDS, EBPANEL_DENSITIES, EBPANEL_CURRENTS, EBPANEL_OCCUPATIONS}) {
        const Range r = AxisOf(ebpanelhandle, g, ui::XAXIS);
        EXPECT_EQ(ui::MANUAL, r.scaling) << g;
        EXPECT_EQ(0.5, r.min) << g;
        EXPECT_EQ(1.5, r.max) << g;
    }
    const Range y = AxisOf(ebpanelhandle, EBPANEL_BANDS, ui::YAXIS);
    EXPECT_EQ(-3.0, y.min);
    EXPECT_EQ(2.0, y.max);
}

// The reverse of the position button: x is hidden and must stay at 0 to 2.75, and y changes for
// the bands alone.
TEST_F(ScalePopup, BandButtonOffersYOnlyAndChangesOnlyItsGraph) {
    ui::SetAxisRange(ebpanelhandle, EBPANEL_BANDS, ui::XAXIS, ui::MANUAL, 0.0, 2.75);
    Type(SCALEPANEL_Y_MODE, 1);
    Type(SCALEPANEL_Y_MIN, -4.0);
    Type(SCALEPANEL_Y_MAX, 1.0);
    Press(SCALEPANEL_OK);
    Run("ScaleEB", ebpanelhandle, 11);
    for (int c : {SCALEPANEL_X_NAME, SCALEPANEL_X_MODE, SCALEPANEL_X_MIN, SCALEPANEL_X_MAX, SCALEPANEL_X_RANGE_LABEL,
                  SCALEPANEL_X_LABEL})
        EXPECT_FALSE(Visible(c)) << c;
    EXPECT_TRUE(Visible(SCALEPANEL_Y_MIN));
    std::string graphText;
    ui::GetCtrlVal(scalepanelhandle, SCALEPANEL_GRAPH_TEXT, graphText);
    EXPECT_EQ("Energy bands vs. position (only energy scale!)", graphText);
    const Range x = AxisOf(ebpanelhandle, EBPANEL_BANDS, ui::XAXIS);
    EXPECT_EQ(0.0, x.min);
    EXPECT_EQ(2.75, x.max);
    const Range y = AxisOf(ebpanelhandle, EBPANEL_BANDS, ui::YAXIS);
    EXPECT_EQ(ui::MANUAL, y.scaling);
    EXPECT_EQ(-4.0, y.min);
    EXPECT_EQ(1.0, y.max);
    // Another graph on the same panel must not have taken the new minimum of -4.
    EXPECT_NE(-4.0, AxisOf(ebpanelhandle, EBPANEL_DENSITIES, ui::YAXIS).min);
}

// The same graph is scaled from two controls. The position button also carries the x range over to
// the generation graph; any other control changes the occupation graph alone.
TEST_F(ScalePopup, GenerationPositionGraphReachesTheOtherGraphOnlyFromThePositionButton) {
    for (const int control : {GENERATIONPANEL_POSITION_SCALE, 21}) {
        SCOPED_TRACE(control);
        // Set back to 0 to 1 on each pass. Without this the 2.0 from the first pass would still be
        // there and the second pass would fail.
        ui::SetAxisRange(generationpanelhandle, GENERATIONPANEL_GENERATION, ui::XAXIS, ui::MANUAL, 0.0, 1.0);
        Type(SCALEPANEL_X_MODE, 1);
        Type(SCALEPANEL_X_MIN, 0.25);
        Type(SCALEPANEL_X_MAX, 2.0);
        Press(SCALEPANEL_OK);
        ui::ProcessDrawEvents();
        // Called directly, not by callback name, because the test has to choose the control and
        // the graph separately.
        Scale(generationpanelhandle, control, GENERATIONPANEL_OCCUPATIONS);
        EXPECT_FALSE(Visible(SCALEPANEL_Y_MIN));
        EXPECT_EQ(2.0, AxisOf(generationpanelhandle, GENERATIONPANEL_OCCUPATIONS, ui::XAXIS).max);
        const Range other = AxisOf(generationpanelhandle, GENERATIONPANEL_GENERATION, ui::XAXIS);
        // The maximum becomes 2.0 from the position button and stays 1.0 from control 21.
        EXPECT_EQ(control == GENERATIONPANEL_POSITION_SCALE ? 2.0 : 1.0, other.max);
    }
}

TEST_F(ScalePopup, EnterClosesThePopupAndApplies) {
    Type(SCALEPANEL_X_MODE, 1);
    Type(SCALEPANEL_X_MIN, -1.0);
    Type(SCALEPANEL_X_MAX, 1.0);
    // A key press in place of the OK button, sent to the panel with control 0. It must apply the
    // typed limits and not just close the popup.
    ui::Headless()->pushUserAction({scalepanelhandle, 0, ui::EVENT_KEYPRESS, false, 0, ui::KEY_ENTER, 0});
    Run("ScaleIV", ivpanelhandle, 21);
    const Range x = AxisOf(ivpanelhandle, IVPANEL_GRAPH, ui::XAXIS);
    EXPECT_EQ(ui::MANUAL, x.scaling);
    EXPECT_EQ(-1.0, x.min);
    EXPECT_EQ(1.0, x.max);
}

// The button searches the plotted y values for the smallest one above zero, which a logarithmic
// axis can start from.
TEST_F(ScalePopup, SmallestPositiveButtonPutsTheSmallestPositiveYAndSwitchesToManual) {
    struct Case {
        const char* name;
        std::vector<double> y;
        double expected;
    };
    // In the first case -1 and 0 are skipped and 3e-9 is less than 2e-3, so 3e-9 is taken. In the
    // second no value is positive and the minimum becomes 0.
    for (const Case& c : {Case{"MixedSigns", {-1.0, 0.0, 3e-9, 2e-3}, 3e-9}, Case{"NoPositive", {-1.0, 0.0}, 0.0}}) {
        SCOPED_TRACE(c.name);
        // Plot -1 stands for all plots. They are removed so that the second case does not find the
        // 3e-9 of the first.
        ui::DeleteGraphPlot(ivpanelhandle, IVPANEL_GRAPH, -1);
        const std::vector<double> x(c.y.size(), 1.0);
        ui::PlotXY(ivpanelhandle, IVPANEL_GRAPH, x.data(), c.y.data(), static_cast<int>(c.y.size()), ui::THIN_LINE, 0,
                   0, 0);
        // Starts automatic, so manual scaling afterwards can only come from the button, as no mode
        // is typed.
        ui::SetAxisRange(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS, ui::AUTOSCALE, -5.0, 5.0);
        Press(SCALEPANEL_SMALLEST_POSITIVE);
        Press(SCALEPANEL_OK);
        Run("ScaleIV", ivpanelhandle, 21);
        int dimmed = -1;
        ui::GetCtrlAttributeInt(scalepanelhandle, SCALEPANEL_Y_MIN, ui::ATTR_DIMMED, dimmed);
        // The switch to manual must also make the limit fields editable again.
        EXPECT_EQ(0, dimmed);
        const Range y = AxisOf(ivpanelhandle, IVPANEL_GRAPH, ui::YAXIS);
        EXPECT_EQ(ui::MANUAL, y.scaling);
        EXPECT_EQ(c.expected, y.min);
    }
}

// Guards the chain from button to callback to graph for every row, as a button bound to the wrong
// name or a graph unknown to the popup would otherwise go unnoticed.
TEST_F(ScalePopup, EveryScaleButtonOfTheResourceOpensThePopupForItsOwnGraph) {
    struct Button {
        int* panel;
        int control;
        const char* callback;
    };
    // The panels are pointers to the handles, and the numbers are control IDs on those panels, so
    // this table must follow any renumbering there.
    const Button buttons[] = {
        {&ivpanelhandle, 21, "ScaleIV"},
        {&ivpanelhandle, 22, "ScaleRecombination"},
        {&ebpanelhandle, 11, "ScaleEB"},
        {&ebpanelhandle, 12, "ScaleNx"},
        {&ebpanelhandle, 13, "ScaleJx"},
        {&ebpanelhandle, EBPANEL_POSITION_SCALE, "ScaleEBdistance"},
        {&generationpanelhandle, 21, "ScaleGeneration"},
        {&generationpanelhandle, GENERATIONPANEL_POSITION_SCALE, "ScaleGendistance"},
        {&acpanelhandle, 6, "ScaleACdistance"},
        {&acpanelhandle, 49, "ScaleAC_TopLeft"},
        {&acpanelhandle, 50, "ScaleAC_BottomLeft"},
        {&acpanelhandle, 51, "ScaleAC_TopRight"},
        {&acpanelhandle, 52, "ScaleAC_BottomRight"},
        {&cvpanelhandle, 60, "ScaleCV"},
        {&cvpanelhandle, 61, "ScaleGV"},
        {&cvpanelhandle, 62, "ScaleMott"},
        {&cvpanelhandle, 63, "ScaleNW"},
        {&cfpanelhandle, 60, "ScaleCf"},
        {&cfpanelhandle, 61, "ScaleGf"},
        {&cfpanelhandle, 62, "ScaleGf_w"},
        {&cfpanelhandle, 63, "ScaleNyquist"},
        {&qepanelhandle, 60, "ScaleQE"},
        {&ASpanelhandle, 42, "ScaleAS"},
        {&scriptplotpanelhandle, 17, "ScaleScript"},
        {&curvefitplotpanelhandle, 17, "ScaleCurveFit"},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.callback);
        std::string name;
        ui::GetCtrlAttributeString(*b.panel, b.control, ui::ATTR_CALLBACK_NAME, name);
        EXPECT_EQ(b.callback, name);
        std::string heading = "unchanged";
        // A marker that the popup has to overwrite with the description of the graph; if it is
        // still there afterwards, no text was set.
        ui::SetCtrlVal(scalepanelhandle, SCALEPANEL_GRAPH_TEXT, heading);
        Press(SCALEPANEL_OK);
        // Sent through the control, not by name as in Run, so the binding itself is used. The
        // single OK is consumed only if a popup really opened.
        EXPECT_EQ(0, ui::DispatchControlEvent(*b.panel, b.control, ui::EVENT_COMMIT));
        EXPECT_TRUE(ui::Headless()->scriptEmpty());
        ui::GetCtrlVal(scalepanelhandle, SCALEPANEL_GRAPH_TEXT, heading);
        EXPECT_NE("graph not recognised", heading);
        EXPECT_NE("unchanged", heading);
    }
}

}  // namespace
