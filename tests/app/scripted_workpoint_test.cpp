// Working-point lines of a script reach the working point through the action panel's callbacks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model/directories.h"

#include "app/action_panel.h"
#include "control/resistance_panel.h"
#include "model/ids_actiepanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "script/action_command.h"
#include "script/interpreter.h"
#include "tests/support/program_fixture.h"
#include "ui/ui.h"

namespace {

// Runs script commands and checks what arrives in the working-point record and on the action
// panel. One test hands an action straight to the command processor, the other writes a script
// file and sends it through the interpreter. The global wp is reset after each test so that its
// values do not reach the next one.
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
    // Starts from light, in the record and on the panel, so that the command has something to
    // change.
    wp.dark = 0;
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_DARK, 0);
    EXPECT_EQ(0, ProcessActionCommand("dark", "", nullptr, "action dark"));
    EXPECT_EQ(1, wp.dark);
    for (int c : {ACTIEPANEL_CUTOFF_SHORT, ACTIEPANEL_CUTOFF_LONG}) EXPECT_EQ(1, dimmed(c)) << c;
}

TEST_F(ScriptedWorkPoint, SetExternalShuntResistanceGivesItsConductance) {
    RegisterResistanceCallbacks();
    // The process id keeps test processes running side by side from sharing a script file.
    const std::filesystem::path file =
        std::filesystem::path(VELDO_SCRIPT_DIRECTORY) / ("rsh_" + std::to_string(::getpid()) + ".script");
    std::ofstream(file) << "set external.Rsh 2000\n";
    std::string path = file.string();
    int running = 1;
    EXPECT_EQ(0, RunScriptFile(path, &running));
    std::filesystem::remove(file);
    double g = 0.0;
    ui::GetCtrlVal(actiepanelhandle, 22, g);
    // The panel holds a conductance: 1 / 2000 = 5e-4.
    EXPECT_NEAR(5e-4, g, 1e-15);
    int on = 0;
    ui::GetCtrlVal(actiepanelhandle, 2, on);
    EXPECT_EQ(1, on);
}

}  // namespace
