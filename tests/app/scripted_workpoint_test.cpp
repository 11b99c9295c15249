// Working-point lines of a script reach the working point through the action panel's callbacks.
#include <gtest/gtest.h>

#include "app/action_panel.h"
#include "app/panels.h"
#include "model/startup.h"
#include "model/workpoint.h"
#include "script/action_command.h"
#include "tests/support/program_fixture.h"
#include "ui/ui.h"

namespace {

class ScriptedWorkPoint : public programtest::ProgramTest {
protected:
    void TearDown() override {
        wp = WorkPoint{};
        programtest::ProgramTest::TearDown();
    }
    int dimmed(int control) {
        int v = -1;
        ui::GetCtrlAttributeInt(actiepanelhandle, control, ui::ATTR_DIMMED, v);
        return v;
    }
};

TEST_F(ScriptedWorkPoint, ActionDarkSetsTheDarkWorkingPointAndDimsTheLight) {
    wp = WorkPoint{};
    wp.dark = 0;
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_DARK_SWITCH, 0);
    EXPECT_EQ(0, ProcessActionCommand("dark", "", nullptr, "action dark"));
    EXPECT_EQ(1, wp.dark);
    for (int c : {ACTIEPANEL_CUTOFF_SHORT, ACTIEPANEL_CUTOFF_LONG}) EXPECT_EQ(1, dimmed(c)) << c;
}

}  // namespace
