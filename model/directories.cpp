#include "model/directories.h"

#include <array>
#include <utility>

#include "ui/files.h"
#include "ui/format.h"

std::string VERSION;

std::string VELDO_DIRECTORY;
std::string VELDO_DEFINITION_DIRECTORY;
std::string VELDO_ABSORPTION_DIRECTORY;
std::string VELDO_GENERATION_DIRECTORY;
std::string VELDO_SCRIPT_DIRECTORY;
std::string VELDO_FILTER_DIRECTORY;
std::string VELDO_GRADING_DIRECTORY;
std::string VELDO_MATERIALS_DIRECTORY;
std::string VELDO_OCCUPATION_DIRECTORY;
std::string VELDO_OPTCAPT_DIRECTORY;
std::string VELDO_MEASUREMENTS_DIRECTORY;
std::string VELDO_SCALING_DIRECTORY;
std::string VELDO_SPECTRUM_DIRECTORY;
std::string VELDO_BDF_DIRECTORY;
std::string VELDO_RESULTS_DIRECTORY;

int RTE_VERSION = 0;
std::string RTE_VERSION_TEXT;
std::string WINDOWS_VERSION_TEXT;

std::string MakeVersionText(const std::string& programName, int month, int day, int year, int hours, int minutes,
                            int seconds) {
    return std::string(VELDO_PRODUCT_TEXT) + " ORBU-Rivak: Version " + programName +
           ui::Format(", dated %i[w2p0]-%i[w2p0]-%i[w4], %i[w2p0]:%i[w2p0]:%i[w2p0]", day, month, year, hours, minutes,
                      seconds);
}

void FormVersionText(const std::string& programFile) {
    std::string drive, directory, name;
    SplitVELDOPath(programFile, drive, directory, name);
    // The running executable lies in the program's directory; a name given with a directory is
    // tried as given when the executable is not found there under that name.
    std::string path = ui::GetProjectDir() + "/" + name;
    if (!ui::FileExists(path)) path = programFile;
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    if (ui::GetFileDate(path, month, day, year) < 0 || ui::GetFileTime(path, hours, minutes, seconds) < 0)
        VERSION = std::string(VELDO_PRODUCT_TEXT) + " ORBU-Rivak: Version " + name + ", dated unknown";
    else
        VERSION = MakeVersionText(name, month, day, year, hours, minutes, seconds);
}

void SetVELDODirectories(const std::string& programDirectory) {
    std::string dir = programDirectory;
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    VELDO_DIRECTORY = dir;
    const std::array<std::pair<std::string*, const char*>, 14> subdirectories{{
        {&VELDO_DEFINITION_DIRECTORY, "def"},
        {&VELDO_ABSORPTION_DIRECTORY, "absorption"},
        {&VELDO_GENERATION_DIRECTORY, "generation"},
        {&VELDO_SCRIPT_DIRECTORY, "script"},
        {&VELDO_FILTER_DIRECTORY, "filter"},
        {&VELDO_GRADING_DIRECTORY, "grading"},
        {&VELDO_MATERIALS_DIRECTORY, "materials"},
        {&VELDO_OCCUPATION_DIRECTORY, "occupation"},
        {&VELDO_OPTCAPT_DIRECTORY, "optcapt"},
        {&VELDO_MEASUREMENTS_DIRECTORY, "measurements"},
        {&VELDO_SCALING_DIRECTORY, "scaling"},
        {&VELDO_SPECTRUM_DIRECTORY, "spectrum"},
        {&VELDO_BDF_DIRECTORY, "bdf"},
        {&VELDO_RESULTS_DIRECTORY, "results"},
    }};
    // "/" alone stays the root; every other directory gets one separator before its subdirectory.
    const std::string base = dir == "/" ? std::string() : dir;
    for (const auto& [global, sub] : subdirectories) *global = base + "/" + sub;
}

void FormEngineVersionTexts() {
    // The user-interface layer takes the place of the run-time engine; its texts name the
    // layer's version and the kernel's.
    // No layer version asks the line writer for an explicit carriage return in the text window.
    RTE_VERSION = 0;
    RTE_VERSION_TEXT = ui::LayerVersionText();
    WINDOWS_VERSION_TEXT = ui::OSVersionText();
}

void SplitVELDOPath(const std::string& path, std::string& drive, std::string& directory, std::string& file) {
    ui::SplitPath(path, drive, directory, file);
}
