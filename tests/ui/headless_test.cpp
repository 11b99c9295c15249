/*
 * Runs the popup, event and text-window calls against a backend that takes its answers from a
 * script instead of a person. A test pushes answers or user actions first and then makes the call
 * that would otherwise wait; the call uses up the script, and the transcript, the failure list and
 * scriptEmpty() show what happened. A waiting call with neither a scripted answer nor a default
 * returns UI_ERR_NO_RESPONSE and records a failure, so a test cannot hang on it.
 */
#include "tests/ui/ui_test_util.h"

using namespace ui;

TEST_F(UiTest, MessagesGoToTheTranscriptAndReturnAtOnce) {
    EXPECT_EQ(MessagePopup("Error", "file not found"), UI_OK);
    ASSERT_EQ(headless().transcript().size(), 1u);
    EXPECT_EQ(headless().transcript()[0], "Error: file not found");
    EXPECT_TRUE(headless().failures().empty());
}

TEST_F(UiTest, ScriptedAnswersAreTakenInOrder) {
    headless().pushConfirm(1);
    headless().pushConfirm(0);
    headless().pushFile(FILE_EXISTING, "/data/a.def");
    headless().pushFile(FILE_NONE, "");
    headless().pushFiles({"/m/1.iv", "/m/2.iv"});
    EXPECT_EQ(ConfirmPopup("Quit", "Really?"), 1);
    EXPECT_EQ(ConfirmPopup("Quit", "Really?"), 0);
    FileDialog dlg;
    dlg.title = "Load";
    std::string path;
    EXPECT_EQ(FileSelectPopup(dlg, path), FILE_EXISTING);
    EXPECT_EQ(path, "/data/a.def");
    // The second scripted file answer also replaces path, so "/data/a.def" from the call before
    // does not linger.
    EXPECT_EQ(FileSelectPopup(dlg, path), FILE_NONE);
    EXPECT_EQ(path, "");
    std::vector<std::string> paths;
    // The result is 1 although two files were chosen; the number of files has to be read from the
    // vector.
    EXPECT_EQ(MultiFileSelectPopup(dlg, paths), 1);
    EXPECT_EQ(paths.size(), 2u);
    EXPECT_TRUE(headless().scriptEmpty());
}

TEST_F(UiTest, UnscriptedPopupsFailFastNamingThePopup) {
    FileDialog dlg;
    dlg.title = "Select spectrum";
    // Starts non-empty so that the check below proves the failed call cleared it.
    std::string path = "x";
    std::vector<std::string> paths;
    EXPECT_EQ(ConfirmPopup("Overwrite?", "the file exists"), UI_ERR_NO_RESPONSE);
    EXPECT_EQ(FileSelectPopup(dlg, path), UI_ERR_NO_RESPONSE);
    EXPECT_EQ(path, "");
    EXPECT_EQ(MultiFileSelectPopup(dlg, paths), UI_ERR_NO_RESPONSE);
    ASSERT_EQ(headless().failures().size(), 3u);
    EXPECT_NE(headless().failures()[0].find("Overwrite?"), std::string::npos);
    EXPECT_NE(headless().failures()[1].find("Select spectrum"), std::string::npos);
    // Defaults by title answer when configured.
    headless().setDefaultConfirm("Overwrite?", 1);
    headless().setDefaultFile("Select spectrum", FILE_NEW, "/tmp/new.spe");
    EXPECT_EQ(ConfirmPopup("Overwrite?", "the file exists"), 1);
    EXPECT_EQ(FileSelectPopup(dlg, path), FILE_NEW);
    EXPECT_EQ(path, "/tmp/new.spe");
}

TEST_F(PanelTest, UnscriptedWaitFailsFastNamingThePanel) {
    InstallPopup(panel);
    // Both start at -1, so the 0 found in p after the failed wait must have been written by the
    // call.
    int p = -1, c = -1;
    EXPECT_EQ(GetUserEvent(true, p, c), UI_ERR_NO_RESPONSE);
    EXPECT_EQ(p, 0);
    ASSERT_EQ(headless().failures().size(), 1u);
    EXPECT_NE(headless().failures()[0].find("Test \xB5 panel"), std::string::npos);
    EXPECT_NE(headless().failures()[0].find(std::to_string(panel)), std::string::npos);
    // A poll never fails: nothing is pending.
    EXPECT_EQ(GetUserEvent(false, p, c), EVENT_NONE);
    EXPECT_EQ(headless().failures().size(), 1u);
}

TEST_F(PanelTest, ScriptedCommitSetsTheValueRunsTheCallbackAndEndsTheWait) {
    // The callback lambda has no captures, so it can report back only through variables with
    // static storage.
    static double seenValue = 0;
    static int calls = 0;
    InstallCtrlCallback(
        panel, 3,
        [](int pnl, int ctl, int event, void*, int, int) {
            if (event == EVENT_COMMIT) {
                GetCtrlVal(pnl, ctl, seenValue);
                ++calls;
            }
            return 0;
        },
        nullptr);
    InstallPopup(panel);
    // The true flag goes with a value to set: control 3 holds 1.75 before its callback runs, which
    // is why GetCtrlVal inside the callback already reads it.
    HeadlessBackend::UserAction set{panel, 3, EVENT_COMMIT, true, Value(1.75)};
    HeadlessBackend::UserAction ok{panel, 11, EVENT_COMMIT, false, Value(0)};
    headless().pushUserAction(set);
    headless().pushUserAction(ok);
    // The editor's loop: wait until OK, passing over other events.
    int p = 0, c = 0, events = 0;
    // The first pass returns the commit of control 3 and the second that of control 11, which ends
    // the loop with events at 2.
    do {
        ASSERT_EQ(GetUserEvent(true, p, c), EVENT_COMMIT);
        ++events;
    } while (!(p == panel && c == 11));
    EXPECT_EQ(events, 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenValue, 1.75);
    EXPECT_TRUE(headless().scriptEmpty());
}

TEST_F(PanelTest, DefaultWaitAnswersByWaitingPanelAndUserEventsQueue) {
    int second = LoadPanel(0, dir.file("test.json"), 8);
    // The default is keyed by the handle of the waiting panel, so it answers the popup of the
    // second panel without any scripted action.
    headless().setDefaultWait(second, 1);
    InstallPopup(second);
    int p = 0, c = 0;
    EXPECT_EQ(GetUserEvent(true, p, c), EVENT_COMMIT);
    EXPECT_EQ(p, second);
    EXPECT_EQ(c, 1);
    // A user event number of 999 is refused and queues nothing; 2000 is accepted, and the poll
    // below then finds it without a wait.
    EXPECT_EQ(QueueUserEvent(999, panel, 11), UI_ERR_BAD_VALUE);
    EXPECT_EQ(QueueUserEvent(2000, panel, 11), UI_OK);
    EXPECT_EQ(GetUserEvent(false, p, c), 2000);
    EXPECT_EQ(c, 11);
    RemovePopup(0);
    EXPECT_EQ(TopPopup(), 0);
}

TEST_F(PanelTest, RunLoopDeliversTheScriptUntilQuit) {
    InstallCtrlCallback(
        panel, 11,
        [](int, int, int event, void*, int, int) {
            if (event == EVENT_COMMIT) QuitUserInterface(7);
            return 0;
        },
        nullptr);
    headless().pushUserAction({panel, 2, EVENT_COMMIT, true, Value(4)});
    headless().pushUserAction({panel, 11, EVENT_COMMIT, false, Value(0)});
    headless().pushUserAction({panel, 2, EVENT_COMMIT, true, Value(9)});
    // The run returns the 7 given to QuitUserInterface. Control 2 took 4 from the first action;
    // the third action, with 9, stays in the script.
    EXPECT_EQ(RunUserInterface(), 7);
    int v = 0;
    GetCtrlVal(panel, 2, v);
    EXPECT_EQ(v, 4);  // the action after the quit was not delivered
    EXPECT_FALSE(headless().scriptEmpty());
    // Commits outside a wait are not kept for a later one.
    int p = 0, c = 0;
    EXPECT_EQ(GetUserEvent(false, p, c), EVENT_NONE);
}

TEST_F(UiTest, TextWindowAndShift) {
    WriteTextWindow("first");
    WriteTextWindow("second");
    // Each write ends its text with a line feed, so two writes give two complete lines.
    EXPECT_EQ(TextWindowContents(), "first\nsecond\n");
    ClearTextWindow();
    EXPECT_EQ(TextWindowContents(), "");
    EXPECT_FALSE(IsShiftDown());
    headless().setShiftDown(true);
    EXPECT_TRUE(IsShiftDown());
    int w = 0, h = 0;
    EXPECT_EQ(GetScreenSize(w, h), UI_OK);
    EXPECT_GT(w, 0);
}
