// The status line: the texts and colours of the status codes, and the suppressed display.
#include <gtest/gtest.h>

#include <string>

#include "model/directories.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ebpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/status.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

// Sends status codes through StatusMessage and reads the result from the EB, AC and action panels,
// whose fields must agree. The fixture loads the panels afresh for each test and resets the ui
// model afterwards. The suppress flag is a global that outlives a test, so it is cleared on both
// sides.
class StatusLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
        SuppressDisplayUpdating = 0;
    }
    void TearDown() override {
        SuppressDisplayUpdating = 0;
        ui::ResetModel();
    }

    std::string text(int panel, int control) {
        std::string t;
        ui::GetCtrlVal(panel, control, t);
        return t;
    }
    int colour(int panel, int control) {
        int c = -1;
        ui::GetCtrlAttributeInt(panel, control, ui::ATTR_TEXT_COLOR, c);
        return c;
    }
};

TEST_F(StatusLine, EveryCodeWritesItsTextIntoTheThreeFields) {
    // Codes 10 and -1 lie just outside the known range 0 to 9 and must fall back to the unknown
    // text in red, the colour that code 5 also uses.
    const struct {
        int code;
        const char* text;
        int colour;
    } cases[] = {
        {0, "OK", 0},
        {1, "...calculating...", 0},
        {2, "calculation stopped", 0},
        {3, "PAUSE", 0},
        {4, "Set Problem", 0},
        {5, "Unfound files in problem\nDouble click to check / correct", 0xFF0000},
        {6, "executing batch", 0},
        {7, "executing recorder", 0},
        {8, "executing curvefitting", 0},
        {9, "executing script", 0},
        {10, "Status unknown", 0xFF0000},
        {-1, "Status unknown", 0xFF0000},
    };
    for (const auto& c : cases) {
        StatusMessage(c.code);
        EXPECT_EQ(c.text, text(ebpanelhandle, EBPANEL_STATUS)) << c.code;
        EXPECT_EQ(c.text, text(acpanelhandle, ACPANEL_STATUS)) << c.code;
        EXPECT_EQ(c.colour, colour(ebpanelhandle, EBPANEL_STATUS)) << c.code;
        EXPECT_EQ(c.colour, colour(actiepanelhandle, ACTIEPANEL_STATUS)) << c.code;
        // The action panel's box is replaced whole.
        std::string box = text(actiepanelhandle, ACTIEPANEL_STATUS);
        while (!box.empty() && box.back() == '\n') box.pop_back();
        // Trailing newlines were stripped above, so they do not count as a difference. Text left
        // from the previous code still would.
        EXPECT_EQ(c.text, box) << c.code;
        int mode = -1;
        ui::GetCtrlAttributeInt(actiepanelhandle, ACTIEPANEL_STATUS, ui::ATTR_CTRL_MODE, mode);
        // Code 5 alone makes the box hot, so that it accepts the double click. Code 6 comes next
        // in the table and shows that the mode is taken back.
        EXPECT_EQ(c.code == 5 ? ui::CTRL_HOT : ui::CTRL_INDICATOR, mode) << c.code;
    }
}

TEST_F(StatusLine, NothingChangesWhileTheDisplayIsSuppressed) {
    StatusMessage(4);
    SuppressDisplayUpdating = 1;
    // The suppressed call must be dropped entirely, leaving the text of code 4 in place of
    // "...calculating...".
    StatusMessage(1);
    EXPECT_EQ("Set Problem", text(ebpanelhandle, EBPANEL_STATUS));
}

}  // namespace
