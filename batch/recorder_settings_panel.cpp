// The recorder panel's load and save buttons.
#include "batch/recorder_settings_panel.h"

#include <string>

#include "batch/recorder_codes.h"
#include "model/directories.h"
#include "ui/ui.h"

namespace {

// Connects the two buttons to file dialogs that share this one setup and differ in mode, file
// types and title. A callback first filters its event, then asks for a path and passes it to the
// recorder settings code. A popup result of 0 or less counts as no file chosen.
bool Choose(int mode, const char* typeList, const char* title, std::string& path) {
    ui::FileDialog dialog;
    dialog.directory = VELDO_BDF_DIRECTORY;
    dialog.defaultSpec = "*.srf";
    dialog.typeList = typeList;
    dialog.title = title;
    dialog.mode = mode;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = true;
    return ui::FileSelectPopup(dialog, path) > 0;
}

}  // namespace

int LoadRecordSettings(int, int, int event, void*, int, int) {
    // Other events return before the dialog opens.
    if (event != ui::EVENT_COMMIT) return 0;
    std::string path;
    if (!Choose(ui::FILE_LOAD, "*.VELDORecordFile; *.srf", "Select a file with VELDO recorder settings", path))
        return -1;
    SetRecordFromFile(path);
    return 0;
}

int SaveRecordSettings(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    std::string path;
    // Without a chosen file nothing is written.
    if (!Choose(ui::FILE_SAVE, "*.srf; *.record", "Select a file to save the VELDO record settings", path)) return -1;
    SaveRecordSettingsFile(path, 1, "Error whilst saving the recorder settings");
    return 0;
}

void RegisterRecorderSettingsCallbacks() {
    ui::RegisterControlCallback("LoadRecordSettings", LoadRecordSettings);
    ui::RegisterControlCallback("SaveRecordSettings", SaveRecordSettings);
}
