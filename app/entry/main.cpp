// The program entry: version text, directories, start-up, command line, event loop, shut-down.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/directories.h"
#include "app/panels.h"
#include "app/standins.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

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

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    const ProgramOptions options = TakeProgramOptions(argc, argv, args);
    // Without a desktop, messages meant for popups go to the standard error stream.
    if (ui::HeadlessBackend* headless = ui::Headless()) headless->setEchoMessages(true);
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
        return 1;
    }
    ProcessCommandLine(count, args.data());

    ui::DisplayPanel(actiepanelhandle);

    // The event loop runs on a desktop back end only. A headless run without a script has
    // nothing to wait for: it reports its state and ends. (Only the headless back end exists so
    // far, so every run is headless for now.)
    const bool desktop = !options.headless && ui::Headless() == nullptr;
    if (QuitScriptMode == 0 && desktop)
        ui::RunUserInterface();
    else if (QuitScriptMode == 0)
        std::printf("%s\n%d panels loaded\n", VERSION.c_str(), NUMBER_OF_PANELS);

    Terminate();
    return 0;
}
