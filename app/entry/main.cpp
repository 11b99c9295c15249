// The program entry: version text, directories, start-up, command line, event loop, shut-down.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/ids_addcommentpanel.h"
#include "model/panels.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"
#ifdef VELDO_HAVE_QT
#include "app/entry/desktop_loading.h"
#endif

namespace {

struct ProgramOptions {
    bool headless = false;
};

// Takes the program's own options ("--headless") out of the argument list; what remains is the
// command line of files to load.
ProgramOptions TakeProgramOptions(int argc, char** argv, std::vector<char*>& rest) {
    ProgramOptions options;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--headless") == 0)
            options.headless = true;
        else
            rest.push_back(argv[i]);
    }
    rest.push_back(nullptr);
    return options;
}

#ifdef VELDO_HAVE_QT
bool HeadlessAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0) return true;
    return false;
}
#endif

// The windows and Qt end before the program returns, while Qt's own globals still exist.
void EndDesktop() {
#ifdef VELDO_HAVE_QT
    CloseDesktopModule();
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // The back end: the desktop when a display can be reached, headless otherwise or when asked.
    bool desktop = false;
#ifdef VELDO_HAVE_QT
    // Opening the desktop takes Qt's own options out of argv.
    if (!HeadlessAsked(argc, argv) && DesktopReachable()) desktop = OpenDesktopModule(ui::GetProjectDir(), argc, argv);
#endif

    std::vector<char*> args;
    const ProgramOptions options = TakeProgramOptions(argc, argv, args);
    // Without a desktop, messages meant for popups go to the standard error stream and the text
    // window (the writers' show mode) to the standard output.
    if (ui::HeadlessBackend* headless = ui::Headless()) {
        headless->setEchoMessages(true);
        headless->setEchoTextWindow(true);
#ifdef VELDO_HAVE_QT
        // Pictures of graphs are drawn off screen by the desktop module, loaded at the first one.
        EnableOffscreenImages(ui::GetProjectDir());
#endif
    }
    const int count = static_cast<int>(args.size()) - 1;

    // The version text, from the program file's name, date and time.
    FormVersionText(count > 0 ? args[0] : "veldo");

    // The program's directory, its data directories, and the program's directory made current.
    SetVELDODirectories(ui::GetProjectDir());
    ui::SetDir(VELDO_DIRECTORY);

    SetDefaultValues();
    Initialise();
    if (!AllPanelsLoaded()) {
        std::fprintf(stderr, "%s: the panels could not be loaded from %s/%s\n", VELDO_PRODUCT_TEXT,
                     VELDO_DIRECTORY.c_str(), PANEL_RESOURCE_FILE);
        Terminate();
        EndDesktop();
        return 1;
    }
    // Nobody answers the comment header of a file written without a desktop (a recording, an
    // all-settings file): it is taken as proposed, as a user's accept takes it.
    if (ui::HeadlessBackend* headless = ui::Headless()) headless->setDefaultWait(AddCommentpanelhandle, ADDCOMMENTPANEL_ACCEPT);
    // The exit status: 1 when a file named on the command line could not be loaded or its script
    // had a failed line.
    const int status = ProcessCommandLine(count, args.data());

    ui::DisplayPanel(actiepanelhandle);

    // The event loop runs on a desktop back end only. A headless run without a script has
    // nothing to wait for: it reports its state and ends.
    desktop = desktop && !options.headless && ui::Headless() == nullptr;
    if (QuitScriptMode == 0 && desktop)
        ui::RunUserInterface();
    else if (QuitScriptMode == 0)
        std::printf("%s\n%d panels loaded\n", VERSION.c_str(), NUMBER_OF_PANELS);

    Terminate();
    EndDesktop();
    return status;
}
