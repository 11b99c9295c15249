/*
 * Checks which error messages reach the log file, which appear as popups, and the exact text of
 * the log entries. The fixture gives each test an empty current directory and a fixed clock, so
 * whole files can be compared. A test then sets ErrorMessageMode, calls VELDOErrorMessage and
 * looks at the log and at the headless transcript. The log handle, the mode and the entry number
 * are globals, which is why they are reset both before and after a test.
 */
#include "model/error_log.h"
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// The blank before the first line break belongs to the expected text.
const std::string FILE_CATEGORY =
    "VELDO error message whilst reading set-up files \n"
    "(def, action, spectrum, generation, filter, abs, batch, recorder, script)\n";
const std::string SCRIPT_CATEGORY = "Show Scriptvariables asked during execution of a script\n";
const std::string UNSPECIFIED = "Unspecified VELDO error message\n";

// Reads through a stream of its own, so while the log is still open it sees only what has really
// been written out. Binary mode keeps the bytes as they are.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// First line of an entry. Category lines, title, text and an empty line follow it.
std::string Heading(int number, const char* dateTime) {
    return "VELDO error message #" + std::to_string(number) + " written on\t" + dateTime + "\n";
}

// Each test runs in a directory of its own that is made current: the log is opened by its bare
// name.
class ErrorLog : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        // Remembered before the change of directory so that TearDown can go back.
        previousDir_ = ui::GetDir();
        // Test name and process number keep tests that run at the same time out of each other's
        // log.
        dir_ = fs::temp_directory_path() /
               ("veldo_errorlog_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_GE(ui::SetDir(dir_.string()), 0);
        // Year, month, day, hour, minute, second; the log shows this as 07-03-2018 at 09:05:41.
        ui::SetFixedClock({2018, 3, 7, 9, 5, 41});
        // A log still open from before would go on taking entries in its old place, since an open
        // log is not opened again.
        CloseErrorLog();
        ErrorMessageNumber = 0;
        ErrorMessageMode = 0;
    }
    void TearDown() override {
        CloseErrorLog();
        ErrorMessageNumber = 0;
        ErrorMessageMode = 0;
        ui::SetFixedClock({});
        // The process leaves the test directory before it is deleted, so that it does not remain
        // in a directory that no longer exists.
        ui::SetDir(previousDir_);
        fs::remove_all(dir_);
        ui::ResetModel();
    }
    fs::path log() const { return dir_ / VELDO_ERROR_LOG_FILE; }
    std::vector<std::string> popups() const { return ui::Headless()->transcript(); }

    fs::path dir_;
    std::string previousDir_;
};

// mode and oldLog describe the start; popup, logged and oldKept are the expected outcome.
struct ModeCase {
    int mode;
    bool oldLog;
    bool popup;
    bool logged;
    bool oldKept;
};

TEST_F(ErrorLog, ModesAndOldLog) {
    // Mode 0 only shows a popup, 1 appends to an old log, 2 starts the log anew, 3 does so and
    // shows a popup as well. The unlisted mode 7 acts like 3.
    const ModeCase cases[] = {
        {0, false, true, false, false}, {0, true, true, false, true},   {1, false, false, true, false},
        {1, true, false, true, true},   {2, false, false, true, false}, {2, true, false, true, false},
        {3, false, true, true, false},  {3, true, true, true, false},   {7, true, true, true, false},
    };
    const std::string old = "old entry of an earlier run\n";
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.oldLog ? " with old log" : " without old log"));
        // The choice between appending and starting anew is made when the log is opened, so each
        // case has to begin with a closed one.
        CloseErrorLog();
        ErrorMessageNumber = 0;
        ui::Headless()->clearTranscript();
        fs::remove(log());
        // The temporary stream closes at the end of this statement, so the old entry is in the
        // file before the message is reported.
        if (c.oldLog) std::ofstream(log(), std::ios::binary) << old;

        ErrorMessageMode = c.mode;
        EXPECT_EQ(VELDOErrorMessage("Calculating equilibrium...", "No convergence."), 0);

        if (c.popup) {
            ASSERT_EQ(popups().size(), 1u);
            EXPECT_EQ(popups()[0], "Calculating equilibrium...: No convergence.");
        } else {
            EXPECT_TRUE(popups().empty());
        }
        const std::string entry =
            Heading(1, "07-03-2018 at 09:05:41") + UNSPECIFIED + "Calculating equilibrium...\nNo convergence.\n\n";
        if (!c.logged) {
            EXPECT_EQ(ErrorMessageNumber, 0);
            // Without logging, the file is neither created nor touched.
            EXPECT_EQ(fs::exists(log()), c.oldLog);
            if (c.oldLog) {
                EXPECT_EQ(ReadAll(log()), old);
            }
            continue;
        }
        EXPECT_EQ(ErrorMessageNumber, 1);
        // The entry is in the file as soon as the call returns, with the log still open.
        EXPECT_EQ(ReadAll(log()), (c.oldKept ? old : std::string()) + entry);
    }
}

TEST_F(ErrorLog, EntriesAreNumberedAndTheLogStaysOpen) {
    ErrorMessageMode = 2;
    VELDOErrorMessage("First", "one");
    ErrorMessageMode = 1;  // a later mode changes nothing: the log is open
    ui::SetFixedClock({2019, 12, 31, 23, 59, 8});
    VELDOErrorMessage("Second", "two\nlines");
    EXPECT_EQ(ErrorMessageNumber, 2);
    EXPECT_EQ(ReadAll(log()), Heading(1, "07-03-2018 at 09:05:41") + UNSPECIFIED + "First\none\n\n" +
                                  Heading(2, "31-12-2019 at 23:59:08") + UNSPECIFIED + "Second\ntwo\nlines\n\n");
}

// A message shown only as a popup uses up no number: B is entry 1.
TEST_F(ErrorLog, PopupOnlyLeavesTheNextLoggedEntryFirst) {
    ErrorMessageMode = 0;
    VELDOErrorMessage("A", "a");
    ErrorMessageMode = 2;
    VELDOErrorMessage("B", "b");
    EXPECT_EQ(ReadAll(log()), Heading(1, "07-03-2018 at 09:05:41") + UNSPECIFIED + "B\nb\n\n");
}

TEST_F(ErrorLog, CategoryLineFromTheTitle) {
    struct Case {
        std::string title;
        std::string category;
    };
    // An empty category means that the title directly follows the heading, without the unspecified
    // line. Upper and lower case do not matter, and a title can select both categories, the file
    // one first.
    const Case cases[] = {
        {"Calculating working point...", ""},
        {"No SHORT CIRCUIT calculated", ""},
        {"Error during saving all veldo settings", FILE_CATEGORY},
        {"Error WHILST READING the script file", FILE_CATEGORY},
        {"whilst setting", FILE_CATEGORY},
        {"whilst opening", FILE_CATEGORY},
        {"during reading", FILE_CATEGORY},
        {"during setting", FILE_CATEGORY},
        {"whilst saving", FILE_CATEGORY},
        {"during opening", FILE_CATEGORY},
        {"Dump of the script variables", SCRIPT_CATEGORY},
        {"Dump of the script variables whilst reading", FILE_CATEGORY + SCRIPT_CATEGORY},
        {"working point whilst reading", FILE_CATEGORY},
        {"Calculating equilibrium...", UNSPECIFIED},
        {"", UNSPECIFIED},
    };
    ErrorMessageMode = 2;
    std::string expected;
    int number = 0;
    // The log stays open throughout, so the entries add up in one file, numbered 1 to 15.
    for (const Case& c : cases) {
        // Words in the text select nothing.
        VELDOErrorMessage(c.title, "whilst reading the working point");
        expected += Heading(++number, "07-03-2018 at 09:05:41") + c.category + c.title +
                    "\nwhilst reading the working point\n\n";
    }
    EXPECT_EQ(ReadAll(log()), expected);
}

TEST_F(ErrorLog, AfterTheStartUpWindowTheLogOpensAnew) {
    ErrorMessageMode = 2;
    VELDOErrorMessage("During start-up", "x");
    // Closes the log and sets the mode to 0. The next message opens the file again in mode 3, so
    // the start-up entry is gone and numbering restarts at 1.
    ResetErrorReporting();
    EXPECT_EQ(VELDOErrorLogFileHandle, 0);
    EXPECT_EQ(ErrorMessageMode, 0);
    ErrorMessageMode = 3;
    VELDOErrorMessage("Later", "y");
    EXPECT_EQ(ReadAll(log()), Heading(1, "07-03-2018 at 09:05:41") + UNSPECIFIED + "Later\ny\n\n");
}

TEST_F(ErrorLog, UnopenableLogIsNotRetried) {
    fs::create_directories(log());  // a directory of the log's name: the log cannot be opened
    ErrorMessageMode = 2;
    EXPECT_EQ(VELDOErrorMessage("A", "a"), 0);
    EXPECT_EQ(VELDOErrorMessage("B", "b"), 0);
    EXPECT_EQ(ErrorMessageNumber, 2);
    // The handle stays negative after the failed opening, unlike the 0 of a closed log; messages
    // are still counted.
    EXPECT_LT(VELDOErrorLogFileHandle, 0);
}

TEST_F(ErrorLog, PanelCallbacksSetTheModes) {
    RegisterErrorReportingCallbacks();
    const int panel = ui::LoadPanel(0, std::string(VELDO_TEST_BIN_DIR) + "/gui3307.json", 40);
    ASSERT_GT(panel, 0);
    // Different values show that each control sets its own mode.
    ui::SetCtrlVal(panel, 58, 3);
    ui::SetCtrlVal(panel, 23, 2);
    // Called directly, the callback ignores a mere change of value; only the commit events below
    // take the setting over.
    EXPECT_EQ(ErrorHandling(panel, 58, ui::EVENT_VAL_CHANGED, nullptr, 0, 0), 0);
    EXPECT_EQ(ErrorMessageMode, 0);
    EXPECT_EQ(ui::DispatchControlEvent(panel, 58, ui::EVENT_COMMIT), 0);
    EXPECT_EQ(ErrorMessageMode, 3);
    EXPECT_EQ(ui::DispatchControlEvent(panel, 23, ui::EVENT_COMMIT), 0);
    EXPECT_EQ(ActionListMode, 2);
    // The fixture does not reset this global, so the test does.
    ActionListMode = 0;
}

}  // namespace
