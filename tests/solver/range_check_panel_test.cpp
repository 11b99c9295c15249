// The range check of a numeric control: colour, clamping to the violated bound, bounds in either
// order.
#include <gtest/gtest.h>

#include <string>

#include "model/run_flags.h"
#include "solver/range_check_panel.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// One call of the check and what it must leave behind. The result and warned fields are separate
// because the result is 1 only where the value was replaced: 7.0 against 0.0 to 1.0 with clamp 0
// colours the control, yet returns 0 and keeps 7.0.
struct RangeCase {
    const char* name;
    double value;
    double lower;
    double upper;
    int clamp;
    int result;
    double after;
    bool warned;
};

class RangeCheck : public ::testing::TestWithParam<RangeCase> {
protected:
    void SetUp() override {
        ui::ResetModel();
        // Must differ from 0xFFFFFF, the background expected without a warning, or the colour
        // check could not tell the two outcomes apart.
        WARNING_COLOR = 0xFFC0FF;
        panel = ui::NewPanel(0, "range", 0, 0, 100, 200);
        ui::NewControl spec;
        spec.label = "start value";
        control = ui::NewCtrl(panel, spec);
        // The control's own limits hold every value in the table, so the bounds under test come
        // from the call's arguments alone.
        ui::SetCtrlAttribute(panel, control, ui::ATTR_MIN_VALUE, -1e300);
        ui::SetCtrlAttribute(panel, control, ui::ATTR_MAX_VALUE, 1e300);
    }
    void TearDown() override { ui::ResetModel(); }
    int panel = 0;
    int control = 0;
};

TEST_P(RangeCheck, ColoursAndClamps) {
    const RangeCase c = GetParam();
    ui::SetCtrlVal(panel, control, c.value);
    EXPECT_EQ(CheckRangeWithWarningColor(panel, control, c.lower, c.upper, c.clamp), c.result);
    double v = 0.0;
    ui::GetCtrlVal(panel, control, v);
    // Exact comparison works because a clamped value is the bound itself, with no arithmetic on
    // it.
    EXPECT_EQ(v, c.after);
    int colour = 0;
    ui::GetCtrlAttributeInt(panel, control, ui::ATTR_TEXT_BGCOLOR, colour);
    EXPECT_EQ(colour, c.warned ? 0xFFC0FF : 0xFFFFFF);
}

// Both bounds count as inside. With lower 1.0 and upper 0.0, 7.0 must end at 1.0, the larger
// bound, not at the one passed as upper.
INSTANTIATE_TEST_SUITE_P(Cases, RangeCheck,
                         ::testing::Values(RangeCase{"Inside", 0.5, 0.0, 1.0, 1, 0, 0.5, false},
                                           RangeCase{"OnTheLowerBound", 0.0, 0.0, 1.0, 1, 0, 0.0, false},
                                           RangeCase{"OnTheUpperBound", 1.0, 0.0, 1.0, 1, 0, 1.0, false},
                                           RangeCase{"BelowClamped", -3.0, 0.0, 1.0, 1, 1, 0.0, true},
                                           RangeCase{"AboveClamped", 7.0, 0.0, 1.0, 1, 1, 1.0, true},
                                           RangeCase{"AboveOnlyColoured", 7.0, 0.0, 1.0, 0, 0, 7.0, true},
                                           RangeCase{"BoundsInTheWrongOrder", 7.0, 1.0, 0.0, 1, 1, 1.0, true},
                                           RangeCase{"InsideBoundsInTheWrongOrder", 0.25, 1.0, 0.0, 1, 0, 0.25, false}),
                         [](const ::testing::TestParamInfo<RangeCase>& i) { return std::string(i.param.name); });

}  // namespace
