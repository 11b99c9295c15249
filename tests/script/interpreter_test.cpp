/*
 * Runs script text through the interpreter and checks what the lines did. A test hands its lines
 * to run, which returns the number of failed lines, nested scripts included, and then looks at the
 * global script variables, the panel controls and the transcript of the headless user interface. A
 * failing line does not end a script, so a deliberately unknown command serves as a counter of
 * passes. Where a calculation or a key press is needed, a callback is installed or a user action
 * queued before the script starts. Helper scripts, output and the user function library live in
 * the scratch directory of the fixture.
 */
#include <gtest/gtest.h>

#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "control/simulate.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_scriptvariablespanel.h"
#include "model/panels.h"
#include "script/action_command.h"
#include "script/script_display.h"
#include "script/script_panel.h"
#include "script/script_files.h"
#include "tests/script/script_fixture.h"

namespace {

using scripttest::ScriptTest;

class ScriptInterpreter : public ScriptTest {
protected:
    // Scripts here often write the working point voltage, so its final value tells which of their
    // lines were carried out.
    double voltage() const { return number(actiepanelhandle, ACTIEPANEL_VOLTAGE); }
    // Puts the test library where the program looks for it; without this call rundll fails. Its
    // function doubles the x value, copies the y value into the loop error and sets the status to
    // 7. copy_file throws if the target exists, so call it once per test.
    void installUserLibrary() { std::filesystem::copy_file(VELDO_TEST_USER_LIBRARY, dir_ / USER_FUNCTION_LIBRARY); }
};

TEST_F(ScriptInterpreter, LoopMaxIterationIsSet) {
    EXPECT_EQ(run("loop maxiteration 3\n"), 0);
    EXPECT_EQ(theScript.maxiteration, 3);
}

// With the default limit of 25 the counter runs from 0 to 24. The variable name stands as the
// argument of the action, so the voltage ends at the last counter, 24.
TEST_F(ScriptInterpreter, UnconvergedLoopRunsMaxIterationPasses) {
    // Every pass runs one failing line, so the failures count the passes.
    EXPECT_EQ(run("loop start\naction workingpoint.voltage loopcounter\nfrobnicate\nloop stop\n"), 25);
    EXPECT_EQ(theScript.loopcounter, 24);
    EXPECT_EQ(voltage(), 24.0);
}

TEST_F(ScriptInterpreter, LoopOfOneOrNoIterationRunsOnce) {
    // A limit of 0 does not skip the body: it is run once, as with 1, and the counter stays 0.
    for (const char* limit : {"1", "0"}) {
        ui::Headless()->clearTranscript();
        EXPECT_EQ(run(std::string("loop maxiteration ") + limit + "\nloop start\nfrobnicate\nloop stop\n"), 1) << limit;
        EXPECT_EQ(theScript.loopcounter, 0);
    }
}

TEST_F(ScriptInterpreter, ConvergedLoopRunsOnce) {
    // An error of 1e-4 is below the default limit of 0.001, so the loop ends after its first pass.
    theScript.looperror = 1e-4;  // the loop start does not reset it
    EXPECT_EQ(run("loop start\nfrobnicate\nloop stop\n"), 1);
}

TEST_F(ScriptInterpreter, LoopErrorSetInThePassEndsTheLoop) {
    installUserLibrary();
    theScript.value[0] = 1.0;
    theScript.value[1] = 1e-4;  // the user function copies it into the loop error
    EXPECT_EQ(run("loop start\nrundll\nloop stop\n"), 0);
    // Doubled once from 1, which shows that a single pass was made.
    EXPECT_EQ(theScript.value[0], 2.0);
}

TEST_F(ScriptInterpreter, LoopArgumentsThatCannotBeReadChangeNothing) {
    // Three failures: a limit that is not a number, a keyword without its value and an unknown
    // keyword. The defaults 25 and 0.001 survive.
    EXPECT_EQ(run("loop maxiteration abc\nloop maxerror\nloop again\n"), 3);
    EXPECT_EQ(theScript.maxiteration, 25);
    EXPECT_EQ(theScript.maxerror, 0.001);
    EXPECT_TRUE(said("Argument of loop command not recognised\nCommand line = loop again"));
}

TEST_F(ScriptInterpreter, LoopStopWithoutStartFails) {
    // The stray stop counts as one failed line, and the action after it is still carried out.
    EXPECT_EQ(run("loop stop\naction workingpoint.voltage 0.3\n"), 1);
    EXPECT_TRUE(said("without a \"loop start\""));
    EXPECT_EQ(voltage(), 0.3);
}

TEST_F(ScriptInterpreter, NestedScriptKeepsTheCallersLoopValues) {
    installUserLibrary();
    script("inner.script", "loop maxiteration 3\nloop start\nrundll\nloop stop\n");
    theScript.value[0] = 1.0;
    // A loop error of 1 stays above 0.001, so the inner loop uses its full limit of three passes:
    // 1 becomes 2, 4 and 8.
    theScript.value[1] = 1.0;  // a loop error that never converges
    EXPECT_EQ(run("runscript inner.script\n"), 0);
    EXPECT_EQ(theScript.value[0], 8.0);  // three passes of the inner loop stay
    // The four loop values are back at those of the caller, while the x value keeps its result.
    // The script name is not put back: it remains that of the inner script.
    EXPECT_EQ(theScript.maxiteration, 25);
    EXPECT_EQ(theScript.looperror, 1e30);
    EXPECT_EQ(theScript.maxerror, 0.001);
    EXPECT_EQ(theScript.loopcounter, 0);
    EXPECT_EQ(theScript.scriptname, (dir_ / "script" / "inner.script").string());
}

TEST_F(ScriptInterpreter, FailedLineIsCountedAndTheScriptGoesOn) {
    // Both globals are set beforehand to see how the script leaves them: the message mode is still
    // 0 afterwards, but the suppression of display updates ends at 0.
    SuppressDisplayUpdating = 1;
    ErrorMessageMode = 0;
    EXPECT_EQ(run("action workingpoint.voltage 0.1\naction iv.startV 0\nfrobnicate x\n"
                  "action workingpoint.voltage 0.4\naction iv.stopV 0.9\n"),
              1);
    EXPECT_EQ(voltage(), 0.4);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_IV_STOP), 0.9);
    EXPECT_EQ(ErrorMessageMode, 0);
    EXPECT_EQ(SuppressDisplayUpdating, 0);
}

TEST_F(ScriptInterpreter, NestedFailuresCountInTheCallersResult) {
    script("inner.script", "frobnicate\naction workingpoint.temp 300\n");
    // The inner script fails twice in each of its two runs and the caller once itself: 2 + 1 + 2 =
    // 5. Both spellings of the run command count alike.
    EXPECT_EQ(run("runscript inner.script\nfrobnicate\nrun script inner.script\n"), 5);
}

TEST_F(ScriptInterpreter, UnrecognisedLinesAreQuoted) {
    // An exclamation mark starts a comment only in the first column. With blanks before it the
    // line is an unknown command, quoted with its blanks.
    EXPECT_EQ(run("frobnicate x\n   ! x\n! a comment\n"), 2);
    EXPECT_TRUE(
        said("Error whilst reading the script file: Command line not recognised\nfrobnicate x"));
    EXPECT_TRUE(said("Command line not recognised\n   ! x"));
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(ScriptInterpreter, OverlongLineIsRefused) {
    // The readable part is 32 characters, so 118 more make 150, above the limit of 119.
    const std::string longLine = "action workingpoint.voltage 0.2 " + std::string(118, 'x');
    ASSERT_EQ(longLine.size(), 150u);
    EXPECT_EQ(run(longLine + "\naction iv.startV -0.3\n"), 1);
    // Still 0 and not 0.2: the long line is dropped whole, not cut off and run, and the line after
    // it is carried out.
    EXPECT_EQ(voltage(), 0.0);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_IV_START), -0.3);
    EXPECT_TRUE(said("Line longer than 119 characters"));
}

TEST_F(ScriptInterpreter, MissingScriptFileIsReported) {
    std::string path = "nothere.script";
    int running = 1;
    // The name is passed by reference and comes back as the full path in the script directory,
    // which the message quotes.
    EXPECT_EQ(RunScriptFile(path, &running), 1);
    EXPECT_EQ(path, (dir_ / "script" / "nothere.script").string());
    EXPECT_TRUE(said("Script file not found:\n" + path));
    ui::Headless()->clearTranscript();
    EXPECT_EQ(run("runscript nothere.script\naction workingpoint.voltage 0.5\n"), 1);
    EXPECT_EQ(voltage(), 0.5);
}

TEST_F(ScriptInterpreter, SelfRunningScriptStopsAtTheNestingLimit) {
    script("self.script", "runscript self.script\n");
    std::string path = "self.script";
    int running = 1;
    // The refusal at the deepest level counts as one failure, and this 1 is passed up unchanged
    // through the levels above.
    EXPECT_EQ(RunScriptFile(path, &running), 1);
    int refusals = 0;
    for (const std::string& m : messages())
        if (m.find("at most 32 levels deep") != std::string::npos) ++refusals;
    EXPECT_EQ(refusals, 1);
}

TEST_F(ScriptInterpreter, RunSystemRunsTheWholeLine) {
    // The command runs in the program's working directory: work in the scratch directory so the
    // line stays short whatever the length of the path of the build tree.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // The part after the && must reach the shell as well, or b would not appear. The second form
    // checks the same for a longer line starting with run system.
    EXPECT_EQ(run("runsystem touch a && touch b\n"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "a"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "b"));
    EXPECT_EQ(run("run system touch c -- && touch d\n"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "d"));
    // The working directory belongs to the process, so it is put back for later tests. The checks
    // above are EXPECTs, which do not leave the function before this line.
    std::filesystem::current_path(before);
}

TEST_F(ScriptInterpreter, RunDllCallsTheUserFunction) {
    installUserLibrary();
    theScript.value[0] = 1.5;
    EXPECT_EQ(run("rundll\nrun dll\n"), 0);
    // Two calls double 1.5 to 3 and then to 6.
    EXPECT_EQ(theScript.value[0], 6.0);
    EXPECT_EQ(theScript.status, 7);
}

TEST_F(ScriptInterpreter, RunDllWithoutTheLibraryFails) {
    theScript.status = 3;
    EXPECT_EQ(run("rundll\n"), 1);
    // The old status shows that no user function was run.
    EXPECT_EQ(theScript.status, 3);
    EXPECT_TRUE(said("The user function library cannot be loaded"));
}

TEST_F(ScriptInterpreter, UserFunctionMayNotResizeOrReplaceAVector) {
    installUserLibrary();
    // The mode tells the test function which vector to disturb: 1 for x, 2 for y. The line fails,
    // and the vector lengths checked here are 3 afterwards.
    theScript.mode = 1;
    EXPECT_EQ(run("rundll\n"), 1);
    EXPECT_EQ(theScript.dimension[0], 3);
    EXPECT_TRUE(said("changed the length or the place of xvector"));
    theScript.mode = 2;
    EXPECT_EQ(run("rundll\n"), 1);
    EXPECT_TRUE(said("changed the length or the place of yvector"));
    EXPECT_EQ(theScript.svector[1].size(), 3u);
}

TEST_F(ScriptInterpreter, OutputHeaderShowsTheScriptFileDate) {
    const std::string name = script("dated.script", "save x y\n");
    const std::string path = (dir_ / "script" / name).string();
    std::tm t{};
    // The years in std::tm count from 1900 and the months from 0, so 118 and 2 mean March 2018.
    t.tm_year = 118;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    // A negative value lets mktime find out whether daylight saving applies, so the file time
    // reads back as the local 9:07:03.
    t.tm_isdst = -1;
    const utimbuf times{std::mktime(&t), std::mktime(&t)};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    // Day, month and time stand in the header without leading zeros.
    EXPECT_EQ(ScriptOutputHeader(path, "save x y"),
              "VELDO output generated by a script\nfilename\t" + path +
                  "\nscript file date\t5-3-2018, 9:7:3\nscript command\tsave x y");
}

TEST_F(ScriptInterpreter, CalculateWithoutACellFails) {
    EXPECT_EQ(run("calculate\n"), 1);
    EXPECT_TRUE(said("there is no cell defined yet: nothing to calculate"));
}

struct Commit {
    int control = 0;
    int event = 0;
    int eventData2 = 0;
    std::string message;
};
// A global, since the callback is a plain function that cannot reach the fixture.
Commit lastCommit;

// Notes which button was committed and reads the message box during the call, because the box is
// hidden again once the script has ended. Its two lines are joined with a bar.
int RecordCommit(int panel, int control, int event, void*, int, int eventData2) {
    lastCommit = {control, event, eventData2, {}};
    ui::GetTextBoxLine(ebpanelhandle, EBPANEL_SCRIPT_MESSAGE, 0, lastCommit.message);
    std::string command;
    ui::GetTextBoxLine(ebpanelhandle, EBPANEL_SCRIPT_MESSAGE, 1, command);
    lastCommit.message += "|" + command;
    (void)panel;
    return 0;
}

TEST_F(ScriptInterpreter, CalculateCommitsTheRunButton) {
    // One layer is enough to pass the check for a defined cell; the callbacks below take the place
    // of the calculation.
    zonnecel.numberoflayers = 1;
    for (const int button : {105, 106, 107}) ui::InstallCtrlCallback(actiepanelhandle, button, RecordCommit, nullptr);
    // Dimmed beforehand, so that the check after the loop shows the control was enabled again.
    ui::SetCtrlAttribute(actiepanelhandle, 57, ui::ATTR_DIMMED, 1);
    struct Case {
        const char* line;
        int button;
    };
    // Batch commits button 106 and recording 105. An unknown word is no error: it commits 107,
    // like calculate without an argument.
    for (const Case& c : {Case{"calculate batch", 106}, Case{"calculate recording", 105},
                          Case{"calculate anything", 107}, Case{"calculate", 107}}) {
        // Emptied per line, so that a missing commit shows as control 0 and not as the button of
        // the previous case.
        lastCommit = {};
        EXPECT_EQ(run(std::string(c.line) + "\n"), 0) << c.line;
        EXPECT_EQ(lastCommit.control, c.button) << c.line;
        EXPECT_EQ(lastCommit.event, ui::EVENT_COMMIT);
        EXPECT_EQ(lastCommit.eventData2, -1);
        EXPECT_EQ(lastCommit.message,
                  std::string("Executing script: internal VELDO script (saved)|scriptcommand: ") + c.line);
    }
    int dimmed = 1;
    ui::GetCtrlAttributeInt(actiepanelhandle, 57, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 0);
    // Starts at 1, so a failed read of the attribute cannot pass for a hidden box.
    int visible = 1;
    ui::GetCtrlAttributeInt(ebpanelhandle, EBPANEL_SCRIPT_MESSAGE, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(visible, 0);  // the message goes with the script
}

// Stands in for a run that ends early. The failure is reported through the global result and not
// through the return value, which is 0.
int FailedRun(int, int, int, void*, int, int) {
    lastSimulateResult = -1;
    return 0;
}

TEST_F(ScriptInterpreter, CalculateWhoseRunEndedEarlyFailsAndTheScriptGoesOn) {
    zonnecel.numberoflayers = 1;
    ui::InstallCtrlCallback(actiepanelhandle, 107, FailedRun, nullptr);
    // Both calculate lines count as failures, and the action between them is carried out.
    EXPECT_EQ(run("calculate\naction workingpoint.voltage 0.4\ncalculate\n"), 2);
    EXPECT_EQ(voltage(), 0.4);
    // This callback leaves the global result alone, so the 0 below shows that the interpreter
    // resets it before committing the button.
    ui::InstallCtrlCallback(actiepanelhandle, 107, RecordCommit, nullptr);
    lastSimulateResult = -1;  // a failure of an earlier run is not this line's
    EXPECT_EQ(run("calculate\n"), 0);
}

TEST_F(ScriptInterpreter, ShowContinuesUnlessStopIsPressed) {
    // No user action is queued, and show then goes on with the next line.
    EXPECT_EQ(run("show\naction workingpoint.voltage 0.6\n"), 0);
    EXPECT_EQ(voltage(), 0.6);
    ui::HeadlessBackend::UserAction stop;
    stop.panel = scriptvariablespanelhandle;
    stop.control = SCRIPTVARIABLESPANEL_STOP;
    // The press has to be queued before the script runs, because show asks for it while the script
    // is executing.
    ui::Headless()->pushUserAction(stop);
    script("inner.script", "show\naction workingpoint.voltage 0.7\n");
    // A stop is not a failure: the result is 0, and neither 0.7 nor 0.8 has been written.
    EXPECT_EQ(run("runscript inner.script\naction workingpoint.voltage 0.8\n"), 0);
    EXPECT_EQ(voltage(), 0.6);  // the stop ends the nested script and its caller
}

TEST_F(ScriptInterpreter, DumpLeavesOutTheMiddleOfLongTables) {
    ResizeScriptVector(theScript, 0, 20);
    // The elements equal their index, so a row can be recognised by its number.
    for (int i = 0; i < 20; ++i) theScript.svector[0][static_cast<std::size_t>(i)] = i;
    const std::string dump = ScriptVariablesDump(theScript, false, false);
    // Of the 20 rows, 0 to 5 and 15 to 19 are kept, and a line of dots replaces 6 to 14. The y
    // vector has 3 elements, so row 15 shows a dash for it.
    EXPECT_NE(dump.find("\n5\t  5.000000e+00\t"), std::string::npos);
    EXPECT_EQ(dump.find("\n6\t"), std::string::npos);
    EXPECT_EQ(dump.find("\n14\t"), std::string::npos);
    EXPECT_NE(dump.find("\n...\n15\t  1.500000e+01\t-\t"), std::string::npos);
    EXPECT_NE(dump.find("\n19\t"), std::string::npos);
    const std::string fullDump = ScriptVariablesDump(theScript, true, true);
    // Past a vector's length stands no number.
    EXPECT_NE(fullDump.find("\n10\t  1.000000e+01\t-\t"), std::string::npos);
    EXPECT_NE(fullDump.find("dimension\t20\t3\t3\t3\t3\t3\t\nindex\txvector\t"), std::string::npos);
}

TEST_F(ScriptInterpreter, ExecuteScriptWithoutAWorkingCopySaysSo) {
    // The working copy is named but does not exist yet. The same call succeeds below, once the
    // file has been written.
    uirscriptfile = (dir_ / "script" / INTERNAL_SCRIPT_FILE).string();
    ExecuteScript(actiepanelhandle, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_TRUE(said("Invalid Script File: No valid script file is loaded"));
    script(INTERNAL_SCRIPT_FILE, "action workingpoint.voltage 0.25\n");
    ExecuteScript(actiepanelhandle, 0, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(voltage(), 0.25);
}

TEST_F(ScriptInterpreter, LaterCommandsAreNotAvailableYet) {
    // Each of the five lines counts as one failure.
    EXPECT_EQ(run("get x y\nextract a\nmath add\nplot draw xq\nclear foo\n"), 5);
    EXPECT_TRUE(said("No calculations are made yet") || said("Get-command: get x y\nArgument not recognised"));
    EXPECT_TRUE(said("Argument of clear not recognised\nargument = foo"));
}

}  // namespace

namespace {

using scripttest::ScriptTest;

class ScriptRunMore : public ScriptTest {};

TEST_F(ScriptRunMore, RunScriptJoinsArgumentAndValueWithOneBlank) {
    script("my inner.script", "action workingpoint.voltage 0.35\n");
    // The line is split into the argument "my" and the value "inner.script", which loses the three
    // blanks. Joined with one, they match the file name "my inner.script".
    EXPECT_EQ(run("runscript my   inner.script\n"), 0);
    double v = 0.0;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_VOLTAGE, v);
    EXPECT_EQ(v, 0.35);
}

TEST_F(ScriptRunMore, RunWithAnotherArgumentDoesNothing) {
    // Unlike an unknown command, an unknown word after run is neither counted nor reported.
    EXPECT_EQ(run("run nothing at all\n"), 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptRunMore, DumpIntoAFile) {
    theScript.status = 7;
    const std::string path = (dir_ / "results" / "dump.txt").string();
    const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
    ASSERT_GE(file, 0);
    EXPECT_EQ(ShowScriptVariables(&theScript, file, 0), 0);
    // Closed before reading, so that the whole dump is in the file.
    ui::CloseFile(file);
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "Dump of the script variables");
    EXPECT_EQ(second, "status\t  7");
    // Takes what follows the two lines already read, so the searches below do not see the title or
    // the status.
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(
        rest.find("dimension\t3\t3\t3\t3\t3\t3\t\nindex\txvector\tyvector\tzvector\tuvector\tvvector\twvector\t\n0\t"),
        std::string::npos);
    EXPECT_NE(rest.find("\n2\t  0.000000e+00\t"), std::string::npos);
}

TEST_F(ScriptRunMore, ShowFromTheButtonHasNoStop) {
    ui::HeadlessBackend::UserAction ok;
    ok.panel = scriptvariablespanelhandle;
    ok.control = SCRIPTVARIABLESPANEL_CONTINUE;
    // Queued before the call, which waits for a key on the panel. Without a file, marked by -1,
    // the variables are shown there.
    ui::Headless()->pushUserAction(ok);
    // The last argument 1 marks the call from the button: there is no script to stop, so the stop
    // key is hidden and the other one reads OK.
    EXPECT_EQ(ShowScriptVariables(&theScript, -1, 1), 0);
    std::string label;
    ui::GetCtrlAttributeString(scriptvariablespanelhandle, SCRIPTVARIABLESPANEL_CONTINUE, ui::ATTR_LABEL_TEXT, label);
    EXPECT_EQ(label, "OK");
    int visible = 1;
    ui::GetCtrlAttributeInt(scriptvariablespanelhandle, SCRIPTVARIABLESPANEL_STOP, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(visible, 0);
}

}  // namespace
