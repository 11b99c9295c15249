/*
 * Decides whether a file can be found, trying the name as given, then as CheckVELDOPaths resolves
 * it, then ignoring letter case, and hands the name back through the caller's string.
 */
#include "problemfiles/file_found.h"

#include <cctype>

#include "problemfiles/paths.h"
#include "ui/files.h"

namespace {

// An empty file counts as not found.
bool ExistsAndNotEmpty(const std::string& path) {
    long size = 0;
    return ui::FileExists(path, &size) && size > 0;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A file of the same directory whose name equals that of `path` but for case; "" when none.
std::string CaseBlindMatch(const std::string& path) {
    std::string drive, directory, file;
    ui::SplitPath(path, drive, directory, file);
    // A wildcard pattern names no single file, so it is not matched.
    if (file.empty() || file.find_first_of("*?") != std::string::npos) return {};
    const std::string dir = directory.empty() ? std::string(".") : directory;
    if (!ui::DirectoryExists(dir)) return {};
    // The first match listed wins.
    for (const std::string& candidate : ui::ListDirectory(dir, "*"))
        if (EqualNoCase(candidate, file)) return drive + directory + candidate;
    return {};
}

}  // namespace

int IsFileFound(std::string& name, int fileKind) {
    if (name.empty()) return 0;
    if (ExistsAndNotEmpty(name)) return 1;
    // The caller's string is also the output here, so it may differ afterwards even when 0 is
    // returned.
    CheckVELDOPaths(&name, nullptr, name, fileKind);
    if (ExistsAndNotEmpty(name)) return 1;
    const std::string match = CaseBlindMatch(name);
    if (!match.empty() && ExistsAndNotEmpty(match)) {
        name = match;
        return 1;
    }
    return 0;
}
