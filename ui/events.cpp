// Events, the loop, popups, images, the text window.
#include <algorithm>

#include "ui/model_internal.h"
#include "ui/offscreen.h"

namespace ui {
using namespace detail;

// Connects the program to the active back end for the event loop, dialogs, pictures and the text
// window, and keeps the shared event queue in the model. Events delivered to a panel or control
// run its callback first; a commit on a control may then also be queued for a program waiting in
// GetUserEvent. Most other calls check their arguments and pass the work on. System and print
// attributes live in two separate maps that last as long as the process.
int RunUserInterface() { return backend().runLoop(); }

int QuitUserInterface(int code) {
    backend().quitLoop(code);
    return UI_OK;
}

int ProcessDrawEvents() {
    backend().processDrawEvents();
    return UI_OK;
}

int ProcessSystemEvents() {
    backend().processSystemEvents();
    return UI_OK;
}

int DeliverUserEvent(int panel, int control, int event, int eventData1, int eventData2) {
    if (!findPanel(panel)) return UI_ERR_BAD_PANEL;
    if (control != 0 && !findControl(panel, control)) return UI_ERR_BAD_CONTROL;
    // Control 0 addresses the panel itself. The callback's result is returned even if the callback
    // discarded its target.
    int result = control != 0 ? DispatchControlEvent(panel, control, event, eventData1, eventData2)
                              : DispatchPanelEvent(panel, event, eventData1, eventData2);
    // The callback may have discarded the control or its panel.
    if (event == EVENT_COMMIT && control != 0 && model().waitDepth > 0 && findControl(panel, control))
        model().events.push_back({EVENT_COMMIT, panel, control});
    return result;
}

bool UserEventPending() { return !model().events.empty(); }

int GetUserEvent(bool wait, int& panel, int& control) {
    Model& m = model();
    // A counter rather than a flag, because a callback run during the wait may call GetUserEvent
    // again. While it is above zero, delivered commits are queued; otherwise they would pile up
    // with nobody reading them.
    ++m.waitDepth;
    struct Leave {
        Model& m;
        // The destructor lowers the depth on every way out, including an exception from the back
        // end.
        ~Leave() { --m.waitDepth; }
    } leave{m};
    for (;;) {
        // Queued events are handed out oldest first, before the back end is asked for more, so a
        // pending event is returned without waiting.
        if (!m.events.empty()) {
            QueuedEvent e = m.events.front();
            m.events.pop_front();
            panel = e.panel;
            control = e.control;
            return e.event;
        }
        // The queue is looked at again because the back end call itself may have queued an event
        // even though it returned false. When it returns true with an empty queue, the loop asks
        // again, even if wait is false.
        if (!backend().waitForEvent(wait) && m.events.empty()) {
            panel = 0;
            control = 0;
            return wait ? static_cast<int>(UI_ERR_NO_RESPONSE) : static_cast<int>(EVENT_NONE);
        }
    }
}

int QueueUserEvent(int event, int panel, int control) {
    // Numbers below FIRST_USER_EVENT are refused, so a program cannot queue a built-in event this
    // way. Panel and control are stored unchecked.
    if (event < FIRST_USER_EVENT) return UI_ERR_BAD_VALUE;
    model().events.push_back({event, panel, control});
    return UI_OK;
}

bool IsShiftDown() { return backend().shiftDown(); }

int MessagePopup(const std::string& title, const std::string& text) { return backend().message(title, text); }

int ConfirmPopup(const std::string& title, const std::string& text) { return backend().confirm(title, text); }

int FileSelectPopup(const FileDialog& dialog, std::string& path) {
    // Cleared first so that a path from an earlier call cannot be mistaken for a new choice.
    path.clear();
    return backend().fileSelect(dialog, path);
}

int MultiFileSelectPopup(const FileDialog& dialog, std::vector<std::string>& paths) {
    paths.clear();
    return backend().multiFileSelect(dialog, paths);
}

static bool validImageFormat(int format) { return format == IMAGE_JPEG || format == IMAGE_BMP || format == IMAGE_PNG; }

int SavePanelImage(int panel, const std::string& path, int format, int jpegQuality) {
    if (!findPanel(panel)) return UI_ERR_BAD_PANEL;
    if (!validImageFormat(format) || path.empty()) return UI_ERR_BAD_VALUE;
    // Control 0 asks for the whole panel. The quality is clamped rather than refused: 150 becomes
    // 100.
    return backend().savePanelImage(panel, 0, path, format, std::clamp(jpegQuality, 0, 100));
}

int SaveCtrlImage(int panel, int control, const std::string& path, int format, int jpegQuality) {
    Control* c = nullptr;
    // A negative lookup status is passed on as it is, so the caller can tell which identifier was
    // wrong.
    if (int st = lookupControl(panel, control, c); st < 0) return st;
    if (!validImageFormat(format) || path.empty()) return UI_ERR_BAD_VALUE;
    return backend().savePanelImage(panel, control, path, format, std::clamp(jpegQuality, 0, 100));
}

// Holds the one registered writer, null until SetOffscreenImageWriter is called; setting null
// removes it again.
static OffscreenImageWriter& offscreenWriter() {
    static OffscreenImageWriter writer = nullptr;
    return writer;
}

void SetOffscreenImageWriter(OffscreenImageWriter writer) { offscreenWriter() = writer; }

int detail::SaveOffscreenImage(int panel, int control, const std::string& path, int format, int quality) {
    Control* c = control > 0 ? findControl(panel, control) : nullptr;
    // Only graphs can be drawn this way. An unknown control, a control number of 0 or less,
    // another kind of control and an unset writer all give the same error.
    if (c == nullptr || c->kind != ControlKind::Graph || offscreenWriter() == nullptr) return UI_ERR_NO_PICTURE;
    return offscreenWriter()(panel, control, path, format, quality);
}

int PrintPanel(int panel, const std::string& pdfPath) {
    if (!findPanel(panel)) return UI_ERR_BAD_PANEL;
    return backend().printPanel(panel, pdfPath);
}

int ClearTextWindow() {
    model().textWindow.clear();
    backend().textWindowChanged();
    return UI_OK;
}

int ShowTextWindow() {
    model().textWindowShown = true;
    backend().textWindowChanged();
    return UI_OK;
}

int WriteTextWindow(const std::string& line) {
    // The model stores the line with its newline, while the back end receives the bare line; the
    // model is updated first so that it is current when the back end is told.
    model().textWindow += line;
    model().textWindow += '\n';
    backend().textWindowWrite(line);
    backend().textWindowChanged();
    return UI_OK;
}

std::string TextWindowContents() { return model().textWindow; }

void Beep() { backend().beep(); }

}  // namespace ui

namespace ui {

namespace {
// A function-local static is built on first use, so attributes can be set even during the start-up
// of other static objects.
std::map<int, Value>& systemAttrs() {
    static std::map<int, Value> a;
    return a;
}
std::map<int, Value>& printAttrs() {
    static std::map<int, Value> a;
    return a;
}
int getFrom(const std::map<int, Value>& m, int attr, Value& v) {
    auto it = m.find(attr);
    if (it == m.end()) {
        // A missing attribute also resets the output, so a caller that ignores the status does not
        // read a stale value.
        v = 0;
        return UI_ERR_BAD_ATTRIBUTE;
    }
    v = it->second;
    return UI_OK;
}
}  // namespace

int SetSystemAttribute(int attr, const Value& v) {
    // Any attribute number is accepted and overwrites its earlier value; reading one that was
    // never set is an error.
    systemAttrs()[attr] = v;
    return UI_OK;
}
int GetSystemAttribute(int attr, Value& v) { return getFrom(systemAttrs(), attr, v); }
int SetPrintAttribute(int attr, const Value& v) {
    printAttrs()[attr] = v;
    return UI_OK;
}
int GetPrintAttribute(int attr, Value& v) { return getFrom(printAttrs(), attr, v); }
// The policy is only checked for its sign; it is not stored and changes nothing here.
int SetSleepPolicy(int policy) { return policy >= 0 ? UI_OK : UI_ERR_BAD_VALUE; }

}  // namespace ui
