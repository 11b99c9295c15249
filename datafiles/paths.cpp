#include "datafiles/paths.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "model/directories.h"
#include "ui/files.h"

namespace {

void StripTrailingBlanks(std::string& s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
}

// A name given inside double quotes loses them.
std::string Unquoted(const std::string& name) {
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') return name.substr(1, name.size() - 2);
    return name;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return ui::CompareStrings(a, 0, b, 0, false) == 0; }

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The extension of a name: the run of letters and digits after the last dot that is followed by
// such a run ending at the end of the name or at a blank; empty when there is none.
std::string ExtensionOf(const std::string& name) {
    for (size_t dot = name.rfind('.'); dot != std::string::npos;
         dot = dot == 0 ? std::string::npos : name.rfind('.', dot - 1)) {
        size_t end = dot + 1;
        while (end < name.size() && IsWordChar(name[end])) ++end;
        if (end > dot + 1 && (end == name.size() || name[end] == ' ')) return name.substr(dot + 1, end - dot - 1);
    }
    return {};
}

}  // namespace

std::string PlaceInDirectory(const std::string& directory, const std::string& bareName) {
    std::string path = ui::MakePathname(directory, bareName);
    if (bareName.empty() || ui::FileExists(path) || bareName.find_first_of("*?") != std::string::npos) return path;
    // Files and the names that refer to them come from a system that ignores case.
    for (const std::string& candidate : ui::ListDirectory(directory, bareName))
        if (EqualNoCase(candidate, bareName)) return ui::MakePathname(directory, candidate);
    return path;
}

const std::string& DirectoryOfFileKind(int fileKind) {
    switch (fileKind) {
        case FILEKIND_DEFINITION:
        case FILEKIND_ACTION:
        case FILEKIND_ALL_SETTINGS:
        case FILEKIND_SECOND_WORKPOINT: return VELDO_DEFINITION_DIRECTORY;
        case FILEKIND_SPECTRUM: return VELDO_SPECTRUM_DIRECTORY;
        case FILEKIND_ABSORPTION: return VELDO_ABSORPTION_DIRECTORY;
        case FILEKIND_FILTER: return VELDO_FILTER_DIRECTORY;
        case FILEKIND_GENERATION: return VELDO_GENERATION_DIRECTORY;
        case FILEKIND_OPTCAPT:
        case FILEKIND_OPTCAPT_ELECTRONS:
        case FILEKIND_OPTCAPT_HOLES: return VELDO_OPTCAPT_DIRECTORY;
        case FILEKIND_BATCH_VALUES:
        case FILEKIND_BATCH_FILENAMES:
        case FILEKIND_BATCH_SETTINGS:
        case FILEKIND_RECORDER_SETTINGS:
        case FILEKIND_NO_FIXED_KIND:
        case FILEKIND_CURVEFIT_SETTINGS: return VELDO_BDF_DIRECTORY;
        case FILEKIND_SCRIPT: return VELDO_SCRIPT_DIRECTORY;
        case FILEKIND_GRADING: return VELDO_GRADING_DIRECTORY;
        case FILEKIND_MEASUREMENT: return VELDO_MEASUREMENTS_DIRECTORY;
        case FILEKIND_SCALE_SETTINGS: return VELDO_SCALING_DIRECTORY;
        case FILEKIND_MATERIAL: return VELDO_MATERIALS_DIRECTORY;
        default: return VELDO_RESULTS_DIRECTORY;
    }
}

int DetermineVELDOFiletype(const std::string& fileName) {
    struct Entry {
        std::string_view extension;
        int kind;
    };
    // "gen" and "bdf" name two kinds each; they give the first. Grading files are written
    // "*.grd"; the older "grad" is still recognised.
    static constexpr Entry table[] = {
        {"def", FILEKIND_DEFINITION},     {"spe", FILEKIND_SPECTRUM},          {"abs", FILEKIND_ABSORPTION},
        {"ftr", FILEKIND_FILTER},         {"gen", FILEKIND_GENERATION},        {"opt", FILEKIND_OPTCAPT},
        {"bdf", FILEKIND_BATCH_VALUES},   {"sbf", FILEKIND_BATCH_SETTINGS},    {"act", FILEKIND_ACTION},
        {"veldo", FILEKIND_ALL_SETTINGS}, {"srf", FILEKIND_RECORDER_SETTINGS}, {"script", FILEKIND_SCRIPT},
        {"eb", FILEKIND_EB_RESULT},       {"ac", FILEKIND_AC_RESULT},          {"iv", FILEKIND_IV_RESULT},
        {"cv", FILEKIND_CV_RESULT},       {"cf", FILEKIND_CF_RESULT},          {"qe", FILEKIND_QE_RESULT},
        {"grd", FILEKIND_GRADING},        {"grad", FILEKIND_GRADING},          {"wp2", FILEKIND_SECOND_WORKPOINT},
        {"material", FILEKIND_MATERIAL},
    };
    const std::string extension = ExtensionOf(Unquoted(fileName));
    if (extension.empty()) return FILEKIND_UNKNOWN;
    for (const Entry& e : table)
        if (EqualNoCase(extension, e.extension)) return e.kind;
    return FILEKIND_UNKNOWN;
}

void CheckVELDOPaths(std::string* fullPath, std::string* bareName, const std::string& fileName, int fileKind) {
    const std::string name = Unquoted(fileName);  // a copy: `fullPath` may be `fileName`
    std::string drive, directory, file;
    SplitVELDOPath(name, drive, directory, file);
    if (bareName) {
        *bareName = file;
        StripTrailingBlanks(*bareName);
    }
    if (fullPath) {
        std::string path = name;
        StripTrailingBlanks(path);
        if (drive.empty() && directory.empty()) {
            path = PlaceInDirectory(DirectoryOfFileKind(fileKind), path);
        } else if (drive.empty()) {
            // A directory written with "\" separators means the same directory here.
            std::replace(path.begin(), path.end(), '\\', '/');
        }
        *fullPath = path;
    }
}
