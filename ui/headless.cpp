// The headless back end: scripted answers, a transcript, and never a blocking wait.
#include <cstdio>
#include <cstdlib>

#include "ui/headless.h"
#include "ui/model_internal.h"
#include "ui/offscreen.h"

namespace ui {

// The push functions fill first-in, first-out queues whose entries are used once. The setDefault
// functions store standing answers by title or panel, which are not used up and are replaced when
// set again.
void HeadlessBackend::pushConfirm(int answer) { confirms_.push_back(answer); }
void HeadlessBackend::pushFile(int result, const std::string& path) { files_.emplace_back(result, path); }
void HeadlessBackend::pushFiles(const std::vector<std::string>& paths) { multiFiles_.push_back(paths); }
void HeadlessBackend::pushUserAction(const UserAction& action) { actions_.push_back(action); }
void HeadlessBackend::setDefaultConfirm(const std::string& title, int answer) { defaultConfirms_[title] = answer; }
void HeadlessBackend::setDefaultWait(int panel, int control) { defaultWaits_[panel] = control; }
void HeadlessBackend::setDefaultFile(const std::string& title, int result, const std::string& path) {
    defaultFiles_[title] = {result, path};
}

// Looks only at the queues, so a test can check that every scripted answer was consumed; standing
// defaults do not count.
bool HeadlessBackend::scriptEmpty() const {
    return confirms_.empty() && files_.empty() && multiFiles_.empty() && actions_.empty();
}

// Clears the script, the defaults and the recorded results. The echo settings and the limit on
// unanswered waits are kept.
void HeadlessBackend::reset() {
    confirms_.clear();
    files_.clear();
    multiFiles_.clear();
    actions_.clear();
    defaultConfirms_.clear();
    defaultWaits_.clear();
    defaultFiles_.clear();
    transcript_.clear();
    failures_.clear();
    shift_ = false;
    quit_ = false;
    quitCode_ = 0;
    unanswered_ = 0;
}

// Records the problem and prints it at once, but does not stop the run; each caller then returns
// its own result.
void HeadlessBackend::failure(const std::string& why) {
    failures_.push_back(why);
    std::fprintf(stderr, "headless: %s\n", why.c_str());
}

static std::string describePanel(int panel) {
    if (panel <= 0) return "no panel";
    return "panel " + std::to_string(panel) + " \"" + GetPanelTitle(panel) + "\"";
}

void HeadlessBackend::deliver(const UserAction& a) {
    // Control 0 addresses the panel itself, so only the panel has to exist then.
    if (!PanelExists(a.panel) || (a.control != 0 && !ControlExists(a.panel, a.control))) {
        failure("scripted action for a missing control " + std::to_string(a.control) + " of " + describePanel(a.panel));
        return;
    }
    // The value is set before the event goes out, so a handler that reads the control finds the
    // new value. A value that does not fit is recorded as a failure, yet the event is still sent.
    if (a.hasValue && SetCtrlVal(a.panel, a.control, a.value) < 0)
        failure("scripted value does not fit control " + std::to_string(a.control) + " of " + describePanel(a.panel));
    if (a.event >= FIRST_USER_EVENT)
        QueueUserEvent(a.event, a.panel, a.control);
    else
        DeliverUserEvent(a.panel, a.control, a.event, a.eventData1, a.eventData2);
}

// Delivers scripted actions until the queue is empty or quitLoop is called. A quit requested
// before the loop starts is discarded, and running out of actions returns 0.
int HeadlessBackend::runLoop() {
    quit_ = false;
    quitCode_ = 0;
    while (!quit_ && !actions_.empty()) {
        // The action is copied and removed before delivery, so that a wait started while it is
        // handled takes the next action and not this one again.
        UserAction a = actions_.front();
        actions_.pop_front();
        deliver(a);
    }
    quit_ = false;
    return quitCode_;
}

// Only sets the flag: the action in progress finishes first, and the actions after it stay queued.
void HeadlessBackend::quitLoop(int code) {
    quit_ = true;
    quitCode_ = code;
}

// Answers a wait from the queue first, then from the waiting panel's default. If neither exists it
// records a failure and returns false instead of blocking.
bool HeadlessBackend::waitForEvent(bool wait) {
    if (!wait) return false;  // a poll finds nothing: scripted actions answer waits
    if (!actions_.empty()) {
        UserAction a = actions_.front();
        actions_.pop_front();
        unanswered_ = 0;
        deliver(a);
        return true;
    }
    int panel = WaitingPanel();
    if (auto it = defaultWaits_.find(panel); it != defaultWaits_.end()) {
        unanswered_ = 0;
        // The default answer is a plain commit on the stored control. With hasValue false, the 0
        // is never written to it.
        deliver({panel, it->second, EVENT_COMMIT, false, Value(0)});
        return true;
    }
    failure("no scripted answer for the wait on " + describePanel(panel));
    // Counts successive waits without an answer, since any answered wait resets the counter. With
    // a limit of 3, the third in a row ends the process, which stops a program that would
    // otherwise ask forever.
    if (++unanswered_ >= maxUnanswered_) {
        std::fprintf(stderr, "headless: the program keeps waiting on %s with no answer; ending the run\n",
                     describePanel(panel).c_str());
        // _Exit runs no exit handlers and need not flush streams, so buffered output has to be
        // written out here or it could be lost.
        std::fflush(nullptr);
        std::_Exit(70);
    }
    return false;
}

int HeadlessBackend::message(const std::string& title, const std::string& text) {
    transcript_.push_back(title + ": " + text);
    if (echo_) std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return UI_OK;
}

// Queued answers go out strictly in order, without a look at the title, so the script must match
// the order of the questions. The title matters only for the defaults.
int HeadlessBackend::confirm(const std::string& title, const std::string& text) {
    if (!confirms_.empty()) {
        int answer = confirms_.front();
        confirms_.pop_front();
        return answer;
    }
    if (auto it = defaultConfirms_.find(title); it != defaultConfirms_.end()) return it->second;
    failure("no scripted answer for the confirmation \"" + title + "\" (" + text + ")");
    return UI_ERR_NO_RESPONSE;
}

int HeadlessBackend::fileSelect(const FileDialog& dialog, std::string& path) {
    if (!files_.empty()) {
        auto [result, p] = files_.front();
        files_.pop_front();
        // A path is handed over only with a positive result; otherwise it is emptied, even if the
        // script supplied one.
        path = result > 0 ? p : std::string();
        return result;
    }
    if (auto it = defaultFiles_.find(dialog.title); it != defaultFiles_.end()) {
        path = it->second.first > 0 ? it->second.second : std::string();
        return it->second.first;
    }
    failure("no scripted answer for the file dialog \"" + dialog.title + "\"");
    return UI_ERR_NO_RESPONSE;
}

int HeadlessBackend::multiFileSelect(const FileDialog& dialog, std::vector<std::string>& paths) {
    if (!multiFiles_.empty()) {
        paths = multiFiles_.front();
        multiFiles_.pop_front();
        // An empty scripted list stands for no selection. Otherwise the result is 1 however many
        // paths there are, so callers must count them from the list.
        return paths.empty() ? FILE_NONE : 1;
    }
    failure("no scripted answer for the file dialog \"" + dialog.title + "\"");
    return UI_ERR_NO_RESPONSE;
}

// Nothing is drawn headless: a graph is drawn off screen when a writer for that is installed; a
// whole panel has no picture, and the caller hears so rather than a success.
int HeadlessBackend::savePanelImage(int panel, int control, const std::string& path, int format, int quality) {
    return detail::SaveOffscreenImage(panel, control, path, format, quality);
}

// Nothing is drawn headless: a panel has no picture to print.
int HeadlessBackend::printPanel(int, const std::string&) { return UI_ERR_NO_PICTURE; }

void HeadlessBackend::textWindowWrite(const std::string& line) {
    if (echoText_) std::printf("%s\n", line.c_str());
}

}  // namespace ui
