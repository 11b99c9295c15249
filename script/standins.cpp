#include "script/standins.h"

#include <string>

#include "model/error_log.h"
#include "ui/files.h"

ScriptState theScript;

void InitialiseScriptVariables(ScriptState* script) {
    // Stand-in until the script interpreter exists.
    (void)script;
}

void InitialiseScriptEditor() {
    // Stand-in until the script editor exists: the description file is opened and closed again.
    const int file = ui::OpenFile(SCRIPT_DESCRIPTION_FILE, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file < 0) {
        VELDOErrorMessage("Error in InitialiseScriptEditor",
                          std::string("Could not find or open the languagedescriptionfile\n") + ui::GetDir() + "/" +
                              SCRIPT_DESCRIPTION_FILE);
        return;
    }
    ui::CloseFile(file);
}
