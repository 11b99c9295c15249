// The desktop back end: every panel of the model becomes a window, every control its widget, every
// graph a QCustomPlot. The model stays the truth; widgets show it and turn user actions into the
// events the headless back end delivers for the same actions.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui.h"

class QWidget;
class QCustomPlot;
class QPlainTextEdit;

namespace ui::qt {

class PanelWindow;
class FirstWindowWatch;

// Set (to anything) in the environment, this makes the program leave its event loop as soon as its
// first window has been drawn on the screen, after saying on standard error how much process time
// it had used: start-up measured as a whole process.
inline constexpr const char* QUIT_AT_FIRST_WINDOW_VARIABLE = "VELDO_QUIT_AT_FIRST_WINDOW";

// True when a desktop can be reached: DISPLAY or WAYLAND_DISPLAY is set.
bool DesktopAvailable();

// Creates the process's one QApplication unless there is one already. Keeps argc/argv alive.
void EnsureApplication(int& argc, char** argv);

// Opens the desktop for the program: creates the QApplication on the desktop's window system and
// installs the Qt back end. When no display can be opened (DISPLAY names no reachable server, no
// plugin for WAYLAND_DISPLAY's compositor), it says so in one line on standard error, leaves
// no QApplication behind and returns false; the headless back end stays.
bool OpenDesktop(int& argc, char** argv);

// Ends the desktop before the program returns: the headless back end takes over (the windows go
// away while Qt is still whole) and the QApplication is deleted. Does nothing without one.
void CloseDesktop();

class QtBackend : public Backend {
public:
    QtBackend();  // needs the QApplication (EnsureApplication)
    ~QtBackend() override;

    const char* name() const override { return "qt"; }

    void panelLoaded(int panel) override;
    void panelDiscarded(int panel) override;
    void panelShown(int panel, bool popup) override;
    void panelHidden(int panel) override;
    void panelChanged(int panel) override;
    void controlChanged(int panel, int control) override;
    void controlAdded(int panel, int control) override;
    void controlRemoved(int panel, int control) override;
    void graphChanged(int panel, int graph) override;

    int runLoop() override;
    void quitLoop(int code) override;
    void processDrawEvents() override;
    void processSystemEvents() override;
    bool waitForEvent(bool wait) override;
    bool shiftDown() override;

    int message(const std::string& title, const std::string& text) override;
    int confirm(const std::string& title, const std::string& text) override;
    int fileSelect(const FileDialog& dialog, std::string& path) override;
    int multiFileSelect(const FileDialog& dialog, std::vector<std::string>& paths) override;
    int screenSize(int& width, int& height) override;
    int savePanelImage(int panel, int control, const std::string& path, int format, int quality) override;
    int printPanel(int panel, const std::string& pdfPath) override;
    void textWindowChanged() override;
    void textWindowWrite(const std::string& line) override;
    void beep() override;

    // The widgets, for the program entry and tests (nullptr when unknown).
    QWidget* panelWidget(int panel) const;
    QWidget* controlWidget(int panel, int control) const;
    QCustomPlot* graphWidget(int panel, int control) const;
    QPlainTextEdit* textWindow() const;

    // Ends every modal dialog that is open and every wait of the program, as when nobody is left
    // to answer them: a file popup that may not be cancelled returns FILE_NONE instead of opening
    // again, a message or confirmation returns as refused, a wait returns without an event.
    // Returns the titles of the dialogs it closed.
    std::vector<std::string> abandonDialogs();

    // Ends the event loop for the start-up measurement (at once, or as soon as it begins).
    void leaveLoopForMeasurement();

private:
    PanelWindow* window(int panel) const;
    PanelWindow* ensureWindow(int panel);
    void ensureTextWindow();
    // The copies of `original` shown or hidden as it is hidden or shown.
    void followOriginal(int original);

    std::map<int, std::unique_ptr<PanelWindow>> windows_;
    std::unique_ptr<QPlainTextEdit> textWindow_;
    size_t textShown_ = 0;  // bytes of the model's text window shown
    bool quit_ = false;
    int quitCode_ = 0;
    int loopDepth_ = 0;
    int abandoned_ = 0;  // counts abandonDialogs calls; a dialog open across one is not reopened
    std::unique_ptr<FirstWindowWatch> firstWindowWatch_;  // only while start-up is measured
    bool leaveAtLoop_ = false;                             // the measurement ended before the loop began
};

// The Qt back end in use, or nullptr when another one is installed.
QtBackend* Desktop();

}  // namespace ui::qt
