// The headless back end: nothing is shown; popups and waits take scripted answers and never block.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace ui {

class HeadlessBackend : public Backend {
public:
    const char* name() const override { return "headless"; }

    // A scripted answer, consumed in order by the popup or wait of its kind.
    struct UserAction {
        int panel = 0;
        int control = 0;
        int event = EVENT_COMMIT;  // any control or panel event, or a user event >= FIRST_USER_EVENT
        bool hasValue = false;     // set the control's value before delivering the commit
        Value value;
        int eventData1 = 0;  // the event data of the action (a key code, a click position)
        int eventData2 = 0;
    };
    void pushConfirm(int answer);
    void pushFile(int result, const std::string& path);
    void pushFiles(const std::vector<std::string>& paths);
    void pushUserAction(const UserAction& action);
    void setShiftDown(bool down) { shift_ = down; }

    // Default answers for popups that have no scripted answer, keyed by the popup's title or a
    // waiting panel's handle; without one the popup fails fast with UI_ERR_NO_RESPONSE.
    void setDefaultConfirm(const std::string& title, int answer);
    void setDefaultWait(int panel, int control);
    void setDefaultFile(const std::string& title, int result, const std::string& path);
    void setEchoMessages(bool toStderr) { echo_ = toStderr; }
    bool echoMessages() const { return echo_; }
    void setEchoTextWindow(bool toStdout) { echoText_ = toStdout; }
    // A program that keeps waiting after its waits went unanswered this many times in a row
    // would loop for ever: the run is then ended with a message (exit status 70).
    void setMaxUnansweredWaits(int n) { maxUnanswered_ = n; }
    // Forgets the script, the defaults, the transcript and the failures (ResetModel calls it).
    void reset();

    const std::vector<std::string>& transcript() const { return transcript_; }  // "title: text"
    const std::vector<std::string>& failures() const { return failures_; }      // why a popup failed
    void clearTranscript() {
        transcript_.clear();
        failures_.clear();
    }
    bool scriptEmpty() const;
    // Whether the program asked the event loop to end (and with which value) since the last run of
    // the loop or reset.
    bool quitRequested() const { return quit_; }
    int quitCode() const { return quitCode_; }

    int runLoop() override;
    void quitLoop(int code) override;
    bool waitForEvent(bool wait) override;
    bool shiftDown() override { return shift_; }
    int message(const std::string& title, const std::string& text) override;
    int confirm(const std::string& title, const std::string& text) override;
    int fileSelect(const FileDialog& dialog, std::string& path) override;
    int multiFileSelect(const FileDialog& dialog, std::vector<std::string>& paths) override;
    int savePanelImage(int panel, int control, const std::string& path, int format, int quality) override;
    int printPanel(int panel, const std::string& pdfPath) override;
    void textWindowWrite(const std::string& line) override;

private:
    void deliver(const UserAction& action);
    void failure(const std::string& why);
    std::deque<int> confirms_;
    std::deque<std::pair<int, std::string>> files_;
    std::deque<std::vector<std::string>> multiFiles_;
    std::deque<UserAction> actions_;
    std::map<std::string, int> defaultConfirms_;
    std::map<int, int> defaultWaits_;
    std::map<std::string, std::pair<int, std::string>> defaultFiles_;
    std::vector<std::string> transcript_;
    std::vector<std::string> failures_;
    bool shift_ = false;
    bool echo_ = false;
    bool echoText_ = false;
    int unanswered_ = 0;
    int maxUnanswered_ = 1000;
    bool quit_ = false;
    int quitCode_ = 0;
};

// The headless back end in use, or nullptr when another back end is installed.
HeadlessBackend* Headless();

}  // namespace ui
