#include "script/standins.h"

#include "model/directories.h"
#include "model/error_log.h"
#include "ui/files.h"

std::string uirscriptfile;

void InitialiseScriptEditor() {
    // Stand-in until the script editor exists. The real editor reads SCRIPT_DESCRIPTION_FILE from
    // the program's directory and reports it when missing; only the editor uses that file, so until
    // the editor and its description file ship the stand-in does not look for it, and a start
    // leaves no error log. The working copy is not created yet.
    uirscriptfile = ui::MakePathname(VELDO_SCRIPT_DIRECTORY, INTERNAL_SCRIPT_FILE);
}

namespace {

int NotAvailable(const char* title, const std::string& command) {
    VELDOErrorMessage(title, command + " is not available yet");
    return -1;
}

}  // namespace

int ScriptFileKindNotAvailable(const char* title, const std::string& what) { return NotAvailable(title, what); }
