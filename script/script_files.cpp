/*
 * Defines the shared working-copy path, empty until it is set, and the refusal text for file kinds
 * without a registered hook.
 */
#include "script/script_files.h"

#include "model/directories.h"
#include "model/error_log.h"
#include "ui/files.h"

std::string uirscriptfile;

namespace {

int NotAvailable(const char* title, const std::string& command) {
    VELDOErrorMessage(title, command + " is not available");
    return -1;
}

}  // namespace

int ScriptFileKindNotAvailable(const char* title, const std::string& what) { return NotAvailable(title, what); }
