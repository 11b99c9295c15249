// The command line: names cut from the joined arguments, filed by extension, loaded in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "control/set_problem.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/ids_secondwppanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Holds an argument list in the shape main() gets it: words owns the text and argv points into it.
// The pointers hold only while words is unchanged and this object lives, and a copied Args would
// still point into the original's strings.
struct Args {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit Args(std::vector<std::string> w) : words(std::move(w)) {
        words.insert(words.begin(), "veldo");
        // The pointers are taken only after the program name is inserted, because the insertion
        // moves the strings and would leave earlier pointers dangling.
        for (std::string& s : words) argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    // Counts words rather than argv, so the closing null pointer is left out; an empty list still
    // gives 1, the program name.
    int argc() const { return static_cast<int>(words.size()); }
};

// Runs the filing step alone, without loading anything. What was dropped goes to the caller only
// when a vector is passed, replacing that vector's contents.
CommandLineSlots File(std::vector<std::string> words, std::vector<std::string>* dropped = nullptr) {
    Args a(std::move(words));
    std::vector<std::string> d;
    CommandLineSlots slots = FileCommandLine(a.argc(), a.argv.data(), d);
    if (dropped) *dropped = d;
    return slots;
}

// Result 1 means a name was cut and its dot consumed, 0 that the dot has no name before it and
// stays in the rest, and -1 that there is no dot, so the whole line becomes the name. In "data
// 2.5/my cell.def " the first dot is followed by "5/my", which holds a separator, so the cut falls
// at the later dot; in "a.b.c.def x" it falls at the last dot before the blank.
TEST(CommandLineCutting, NamesAndExtensions) {
    const struct {
        const char* line;
        int result;
        const char* name;
        const char* rest;
    } cases[] = {
        {"cell.def ", 1, "cell", "def "},
        {"data 2.5/my cell.def ", 1, "data 2.5/my cell", "def "},
        {"D:\\data 2.5\\my cell.def", 1, "D:\\data 2.5\\my cell", "def"},
        {"a.b.c.def x", 1, "a.b.c", "def x"},
        {"notes. x.def", 1, "notes", " x.def"},
        {" .def", 0, "", ".def"},
        {"no dot here", -1, "no dot here", ""},
        {"", -1, "", ""},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        // The stale value shows that the name is overwritten in every case, also where the result
        // is 0 or -1 and the expected name is empty.
        std::string name = "old";
        EXPECT_EQ(c.result, ExtractFilename(line, name)) << c.line;
        EXPECT_EQ(c.name, name) << c.line;
        EXPECT_EQ(c.rest, line) << c.line;
    }
}

// The extension runs to the next blank, and the blanks after it are consumed too: "def  next.act"
// leaves "next.act", ready for the next name to be cut. Leading blanks give an empty extension and
// 0, but are still removed; only an empty line gives -1.
TEST(CommandLineCutting, ExtensionRuns) {
    const struct {
        const char* line;
        int result;
        const char* extension;
        const char* rest;
    } cases[] = {
        {"def  next.act", 1, "def", "next.act"},
        {"Definition", 1, "Definition", ""},
        {"  x.def", 0, "", "x.def"},
        {"", -1, "", ""},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        std::string extension;
        EXPECT_EQ(c.result, ExtractExtensionname(line, extension)) << c.line;
        EXPECT_EQ(c.extension, extension) << c.line;
        EXPECT_EQ(c.rest, line) << c.line;
    }
}

TEST(CommandLineFiling, ExtensionsFillTheirSlotsCaseBlind) {
    const struct {
        const char* argument;
        int slot;
    } cases[] = {
        {"a.def", SLOT_DEFINITION},           {"a.DEF", SLOT_DEFINITION},       {"a.Definition", SLOT_DEFINITION},
        {"a.act", SLOT_ACTION_LIST},          {"a.action", SLOT_ACTION_LIST},   {"a.vld", SLOT_ALL_SETTINGS},
        {"a.veldo", SLOT_ALL_SETTINGS},       {"a.gen", SLOT_GENERATION},       {"a.generation", SLOT_GENERATION},
        {"a.sbf", SLOT_BATCH_SETTINGS},       {"a.batch", SLOT_BATCH_SETTINGS}, {"a.srf", SLOT_RECORDER_SETTINGS},
        {"a.record", SLOT_RECORDER_SETTINGS}, {"a.scr", SLOT_SCRIPT},           {"a.Script", SLOT_SCRIPT},
        {"a.wp2", SLOT_SECOND_WORKPOINT},
    };
    for (const auto& c : cases) {
        const CommandLineSlots slots = File({c.argument});
        // Every slot is checked, not just the expected one, so an argument filed twice fails. The
        // filed name keeps the case in which it was typed, although the extension is matched
        // without regard to case.
        for (int s = 0; s < NUMBER_OF_COMMAND_LINE_SLOTS; ++s)
            EXPECT_EQ(s == c.slot ? std::string(c.argument) : std::string(), slots[static_cast<std::size_t>(s)])
                << c.argument << " slot " << s;
    }
}

TEST(CommandLineFiling, TheLaterOfTwoDefinitionsWins) {
    EXPECT_EQ("second.def", File({"first.def", "second.def"})[SLOT_DEFINITION]);
}

TEST(CommandLineFiling, BlanksAndDotsInDirectoriesStayInTheName) {
    EXPECT_EQ("data 2.5/my cell.def", File({"data 2.5/my cell.def"})[SLOT_DEFINITION]);
    EXPECT_EQ("D:\\data 2.5\\my cell.def", File({"D:\\data 2.5\\my cell.def"})[SLOT_DEFINITION]);
}

// The arguments are joined by blanks before they are cut at dots, so a word such as "-x" cannot be
// told from the start of a file name with a blank in it. It is filed as part of the next name, not
// dropped.
TEST(CommandLineFiling, AWordWithoutADotJoinsTheNextName) {
    EXPECT_EQ("-x cell.def", File({"-x", "cell.def"})[SLOT_DEFINITION]);
}

// The misspelt "run.scirpt" must not reach the script slot. "trailing" has no dot and no later
// name to join, so it is dropped as well; the dropped names are expected whole and in the order of
// the line.
TEST(CommandLineFiling, UnknownKindsAndATrailingWordAreDroppedAndNamed) {
    std::vector<std::string> dropped;
    const CommandLineSlots slots = File({"notes.txt", "run.scirpt", "cell.def", "trailing"}, &dropped);
    EXPECT_EQ("cell.def", slots[SLOT_DEFINITION]);
    EXPECT_TRUE(slots[SLOT_SCRIPT].empty());
    EXPECT_EQ((std::vector<std::string>{"notes.txt", "run.scirpt", "trailing"}), dropped);
}

TEST(CommandLineFiling, AnEmptyLineFilesNothing) {
    std::vector<std::string> dropped;
    const CommandLineSlots slots = File({}, &dropped);
    for (const std::string& s : slots) EXPECT_TRUE(s.empty());
    EXPECT_TRUE(dropped.empty());
}

// The first name alone has COMMAND_LINE_NAME_LENGTH characters, and ".def" adds four more. Both
// long arguments must be dropped whole instead of being filed shortened, and the short one behind
// them must still find its slot.
TEST(CommandLineFiling, AnOverlongLineIsCutAtWholeArgumentsWithinItsField) {
    std::vector<std::string> dropped;
    const std::string longName(COMMAND_LINE_NAME_LENGTH, 'n');
    const CommandLineSlots slots = File({longName + ".def", std::string(1400, 'x') + ".act", "ok.scr"}, &dropped);
    EXPECT_TRUE(slots[SLOT_DEFINITION].empty());
    EXPECT_TRUE(slots[SLOT_ACTION_LIST].empty());
    EXPECT_EQ("ok.scr", slots[SLOT_SCRIPT]);
    EXPECT_EQ(2u, dropped.size());
}

// Runs the whole command line against a directory tree of its own. The program's state is global,
// so SetUp gives it known values and TearDown resets it for the cases that follow in the same
// process.
class CommandLineLoading : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        // The test's name is part of the path, so the cases do not share files; removing the tree
        // first clears what an interrupted run left behind.
        dir_ = std::filesystem::temp_directory_path() /
               ("veldo_cmdline_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        for (const char* sub : {"script", "def", "results"}) std::filesystem::create_directories(dir_ / sub);
        SetVELDODirectories(dir_.string());
        ErrorMessageMode = 0;
        QuitScriptMode = 0;
        parameterset1.deffilename = "cell.def";
        parameterset1.deffilepath = "/somewhere/cell.def";
        // Cleared last, so that the transcript holds only what the test's own run says.
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        parameterset1 = InputParameters{};
        zonnecel = CellDefinition{};
        current_cell = CellDefinition{};
        QuitScriptMode = 0;
        std::filesystem::remove_all(dir_);
        programtest::ProgramTest::TearDown();
    }
    const std::vector<std::string>& messages() { return ui::Headless()->transcript(); }
    // Returns the program's exit status: the cases below expect 0 for a clean run and 1 when a
    // file is missing or refused. The local Args keeps the argument text alive for the whole call.
    int run(std::vector<std::string> words) {
        Args a(std::move(words));
        return ProcessCommandLine(a.argc(), a.argv.data());
    }
    void writeScript(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the program opens the script.
        std::ofstream(dir_ / "script" / name) << text;
    }
    std::filesystem::path dir_;
};

TEST_F(CommandLineLoading, AnEmptyLineOnlyMakesTheQuietSetProblemCall) {
    // Hiding the panel and dimming the control first makes the later checks prove that the call
    // shows the one and enables the other.
    ui::HidePanel(actiepanelhandle);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_SET_PROBLEM, ui::ATTR_DIMMED, 1);
    EXPECT_EQ(0, run({}));
    EXPECT_TRUE(ui::Headless()->transcript().empty());
    ui::Value visible;
    ui::GetPanelAttribute(actiepanelhandle, ui::PATTR_VISIBLE, visible);
    EXPECT_EQ(ui::Value(1), visible);
    // Starts at -1 so that a failed read cannot pass for the expected 0.
    int dimmed = -1;
    ui::GetCtrlAttributeInt(actiepanelhandle, ACTIEPANEL_SET_PROBLEM, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(0, dimmed);
    int entries = 0;
    ui::GetNumListItems(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, entries);
    EXPECT_EQ(2, entries);
    std::string label;
    ui::GetLabelFromIndex(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, 1, label);
    EXPECT_EQ("cell.def", label);
    int shown = 0;
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, shown);
    EXPECT_EQ(2, shown);
}

// The script stands first on the line and list.act does not exist, so the first message shows the
// loading order: it must name the action list, and the script's bad line can only be reported
// after it.
TEST_F(CommandLineLoading, TheActionListIsLoadedBeforeTheScriptRuns) {
    writeScript("run.script", "nonsense line\n");
    EXPECT_EQ(1, run({"run.script", "list.act"}));
    const std::vector<std::string>& t = ui::Headless()->transcript();
    ASSERT_GE(t.size(), 2u);
    EXPECT_NE(std::string::npos, t[0].find("list.act")) << t[0];
    EXPECT_EQ(std::string::npos, t[0].find("run.script")) << t[0];
}

TEST_F(CommandLineLoading, ASecondWorkingPointFileIsLoaded) {
    std::ofstream(dir_ / "def" / "initial.wp2") << "Secondworkpoint Temperature : 265.5 K\n";
    EXPECT_EQ(0, run({"initial.wp2"}));
    double t = 0.0;
    ui::GetCtrlVal(secondwppanelhandle, SECONDWPPANEL_TEMPERATURE, t);
    // 265.5 has an exact binary form, so an exact comparison holds here, as it does for 277.5 in
    // the action list case.
    EXPECT_EQ(265.5, t);
    // A file that holds no line of the kind is refused, named, and ends the run with status 1.
    std::ofstream(dir_ / "def" / "other.wp2") << "no such line\n";
    // Without this, front() could return a message from the first run instead of the refusal of
    // other.wp2.
    ui::Headless()->clearTranscript();
    EXPECT_EQ(1, run({"other.wp2"}));
    ASSERT_FALSE(messages().empty());
    EXPECT_NE(std::string::npos, messages().front().find("other.wp2"));
}

// One file covers both a number with a unit and an on/off switch. Both variables start at zero, so
// a control left at zero fails the check.
TEST_F(CommandLineLoading, AnActionListIsLoaded) {
    std::ofstream(dir_ / "def" / "x.act") << "Temperature : 277.5 K\nQE_calculate :  1\n";
    EXPECT_EQ(0, run({"x.act"}));
    double t = 0.0;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_TEMPERATURE, t);
    EXPECT_EQ(277.5, t);
    int qe = 0;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_QE_ON, qe);
    EXPECT_EQ(1, qe);
}

// An empty script has no line that can fail, which sets its status 0 apart from the status 1 of a
// script that cannot be found.
TEST_F(CommandLineLoading, ACleanScriptEndsWithStatusZero) {
    writeScript("clean.script", "");
    EXPECT_EQ(0, run({"clean.script"}));
}

TEST_F(CommandLineLoading, AMissingScriptOrDefinitionEndsWithStatusOne) {
    EXPECT_EQ(1, run({"missing.script"}));
    // Drops the missing script's messages, so that entry 0 below belongs to the definition run.
    ui::Headless()->clearTranscript();
    EXPECT_EQ(1, run({"missing.def"}));
    ASSERT_FALSE(ui::Headless()->transcript().empty());
    EXPECT_NE(std::string::npos, ui::Headless()->transcript()[0].find("missing.def"));
}

// The full path goes in as one argument with a blank and a dot in its directory and a blank in its
// file name. It must come back unchanged as deffilepath, while deffilename keeps only the part
// after the last separator, "my cell.def".
TEST_F(CommandLineLoading, ADefinitionWithBlanksAndDotsInItsPathLoads) {
    const std::filesystem::path cell = dir_ / "data 2.5" / "my cell.def";
    std::filesystem::create_directories(cell.parent_path());
    std::filesystem::copy_file(std::filesystem::path(VELDO_SOURCE_DIR) / "data" / "def" / "example.def", cell);
    parameterset1.deffilepath.clear();
    EXPECT_EQ(0, run({cell.string()})) << (messages().empty() ? "" : messages()[0]);
    EXPECT_EQ(cell.string(), parameterset1.deffilepath);
    EXPECT_EQ("my cell.def", parameterset1.deffilename);
    EXPECT_GT(zonnecel.numberoflayers, 0);
}

}  // namespace
