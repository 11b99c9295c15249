/*
 * Tests a name as given and, only if that fails, as completed by the path rule; a file of zero
 * bytes counts as missing.
 */
#include "datafiles/file_found.h"

#include "datafiles/paths.h"
#include "ui/files.h"

namespace {

bool ExistsAndNotEmpty(const std::string& path) {
    long size = 0;
    return ui::FileExists(path, &size) && size > 0;
}

}  // namespace

int IsFileFound(std::string& name, int fileKind) {
    if (name.empty()) return 0;
    if (ExistsAndNotEmpty(name)) return 1;
    CheckVELDOPaths(&name, nullptr, name, fileKind);
    return ExistsAndNotEmpty(name) ? 1 : 0;
}
