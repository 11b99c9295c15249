// The general settings section: its text, its reader and the numerical-panel controls it sets.
#include "app/general_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/comment_header_panel.h"
#include "app/numerical_panel.h"
#include "datafiles/paths.h"
#include "model/error_log.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/line_writer.h"
#include "model/panels.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

constexpr int kLongestLine = 4096;
constexpr const char* kReadTitle = "Error whilst setting the general VELDO settings: SetGeneralVELDOSettingsFromFile()";
constexpr const char* kRemark = " (a defect band is discretised into  separate single levels)";

enum Setting { ERROR_MODE, LIST_MODE, LEVELS, WIDTH_TAIL, WIDTH_GAUSS, VMAX, DV_MIN };

struct Keyword {
    Setting setting;
    std::string_view text;
};

// Tested in this order; the first found anywhere in a line decides.
constexpr Keyword kKeywords[] = {
    {ERROR_MODE, "handling of error messages :"},
    {LIST_MODE, "output list after a convergence error :"},
    {LEVELS, "number of energy levels in a distribution :"},
    {WIDTH_TAIL, "width of tail-like energy distribution"},
    {WIDTH_GAUSS, "width of gaussian energy distribution"},
    {VMAX, "maximum voltage for the recording"},
    {DV_MIN, "minimum voltage increment for the recording"},
};

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool ContainsCaseBlind(std::string_view line, std::string_view keyword) {
    if (keyword.size() > line.size()) return false;
    for (std::size_t i = 0; i + keyword.size() <= line.size(); ++i) {
        std::size_t k = 0;
        while (k < keyword.size() && Lower(line[i + k]) == Lower(keyword[k])) ++k;
        if (k == keyword.size()) return true;
    }
    return false;
}

// The first number of the line, if it has one.
std::optional<double> FirstNumber(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const bool starts = std::isdigit(static_cast<unsigned char>(c)) ||
                            ((c == '-' || c == '+' || c == '.') && i + 1 < line.size() &&
                             (std::isdigit(static_cast<unsigned char>(line[i + 1])) || line[i + 1] == '.'));
        if (!starts) continue;
        char* end = nullptr;
        const double value = std::strtod(line.c_str() + i, &end);
        if (end != line.c_str() + i) return value;
    }
    return std::nullopt;
}

bool IsCommentOrEmpty(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return true;
    return std::string_view("><*!/\\").find(line[0]) != std::string_view::npos;
}

void ApplyLine(const std::string& line, GeneralSettings& s) {
    for (const Keyword& k : kKeywords) {
        if (!ContainsCaseBlind(line, k.text)) continue;
        const std::optional<double> number = FirstNumber(line);
        if (!number) return;
        const double v = *number;
        switch (k.setting) {
            case ERROR_MODE: s.errorMessageMode = static_cast<int>(v); break;
            case LIST_MODE: s.actionListMode = static_cast<int>(v); break;
            case LEVELS: s.discretisations = static_cast<int>(v); break;
            case WIDTH_TAIL: s.widthTail = v; break;
            case WIDTH_GAUSS: s.widthGauss = v; break;
            case VMAX: s.recordingVmax = v; break;
            case DV_MIN: s.recordingDvMin = v; break;
        }
        return;
    }
}

void Refuse(const std::string& path, int lineNumber, const std::string& why) {
    VELDOErrorMessage(kReadTitle, ui::Format("line %i of %s %s", lineNumber, path.c_str(), why.c_str()));
}

}  // namespace

std::string GeneralSettingsText(const GeneralSettings& s) {
    char buffer[512];
    std::string text = "\n";
    auto line = [&](const char* format, auto value) {
        std::snprintf(buffer, sizeof buffer, format, value);
        text += buffer;
        text += '\n';
    };
    line(
        "handling of error messages : %2d ; 0=to screen and wait for ackowledgement; 1=append to log file; 2=overwrite "
        "log file",
        s.errorMessageMode.value_or(0));
    line("output list after a convergence error : %2d ; 0=truncate; 1=fill with zero's; 2=fill with white space",
         s.actionListMode.value_or(0));
    line("maximum voltage for the recording of solar cell characteristics (V) : %12.6f", s.recordingVmax.value_or(0.0));
    line("minimum voltage increment for the recording of solar cell characteristics (V) : %12.8f",
         s.recordingDvMin.value_or(0.0));
    line((std::string("number of energy levels in a distribution : %2d") + kRemark).c_str(),
         s.discretisations.value_or(0));
    line((std::string("width of tail-like energy distribution (multiple of Echar) : %8.4f") + kRemark).c_str(),
         s.widthTail.value_or(0.0));
    line((std::string("width of gaussian energy distribution (multiple of Echar) : %8.4f") + kRemark).c_str(),
         s.widthGauss.value_or(0.0));
    return text;
}

int ReadGeneralSettingsFile(const std::string& path, GeneralSettings& settings) {
    if (!ui::FileExists(path) || ui::DirectoryExists(path)) {
        if (ui::DirectoryExists(path)) {
            VELDOErrorMessage(kReadTitle, ui::Format("General Settings File not found:\n   %s", path.c_str()));
            return -1;
        }
        return -3;
    }
    const int file = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_BINARY);
    if (file < 0) {
        VELDOErrorMessage(kReadTitle, ui::Format("General Settings File not found:\n   %s", path.c_str()));
        return -1;
    }
    std::vector<std::string> lines;
    std::string line;
    int status = 0;
    int number = 0;
    while ((status = ui::ReadLine(file, line, kLongestLine + 1)) >= 0) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (static_cast<int>(line.size()) > kLongestLine) {
            ui::CloseFile(file);
            Refuse(path, number, "is longer than 4096 characters; nothing was changed.");
            return -1;
        }
        if (line.find('\0') != std::string::npos) {
            ui::CloseFile(file);
            Refuse(path, number, "holds a NUL byte and is not a line of text; nothing was changed.");
            return -1;
        }
        if (!IsCommentOrEmpty(line)) lines.push_back(line);
    }
    ui::CloseFile(file);
    if (status == -1) {
        Refuse(path, number + 1,
               ui::Format("could not be read (%s); nothing was changed.",
                          ui::GetFmtIOErrorString(ui::GetFmtIOError()).c_str()));
        return -1;
    }

    GeneralSettings read = settings;
    for (const std::string& l : lines) ApplyLine(l, read);
    if (read.discretisations &&
        (*read.discretisations < MIN_DEFECT_DISCRETISATIONS || *read.discretisations > MAX_DEFECT_DISCRETISATIONS)) {
        VELDOErrorMessage("Warning", ui::Format("The maximum number of discretisationlevels for distributed defects is "
                                                "limited to %i levels.",
                                                MAX_DEFECT_DISCRETISATIONS));
        read.discretisations = *read.discretisations < MIN_DEFECT_DISCRETISATIONS ? MIN_DEFECT_DISCRETISATIONS
                                                                                  : MAX_DEFECT_DISCRETISATIONS;
    }
    settings = read;
    return -2;
}

GeneralSettings GeneralSettingsFromPanel() {
    const int p = numericalpanelhandle;
    GeneralSettings s;
    int i = 0;
    double d = 0.0;
    ui::GetCtrlVal(p, NUMERICALPANEL_ERROR_HANDLING, i);
    s.errorMessageMode = i;
    ui::GetCtrlVal(p, NUMERICALPANEL_ACTION_LIST, i);
    s.actionListMode = i;
    ui::GetCtrlVal(p, NUMERICALPANEL_RECORD_VMAX, d);
    s.recordingVmax = d;
    ui::GetCtrlVal(p, NUMERICALPANEL_RECORD_DV_MIN, d);
    s.recordingDvMin = d;
    ui::GetCtrlVal(p, NUMERICALPANEL_DISCRETISATIONS, i);
    s.discretisations = i;
    ui::GetCtrlVal(p, NUMERICALPANEL_WIDTH_TAIL, d);
    s.widthTail = d;
    ui::GetCtrlVal(p, NUMERICALPANEL_WIDTH_GAUSS, d);
    s.widthGauss = d;
    return s;
}

void ApplyGeneralSettings(const GeneralSettings& s) {
    const int p = numericalpanelhandle;
    ConvergenceParameters& c = parameterset1.convParas;
    if (s.errorMessageMode) {
        ErrorMessageMode = *s.errorMessageMode;
        ui::SetCtrlVal(p, NUMERICALPANEL_ERROR_HANDLING, *s.errorMessageMode);
    }
    if (s.actionListMode) {
        ActionListMode = *s.actionListMode;
        ui::SetCtrlVal(p, NUMERICALPANEL_ACTION_LIST, *s.actionListMode);
    }
    if (s.discretisations) {
        c.defectdiscretisations = *s.discretisations;
        ui::SetCtrlVal(p, NUMERICALPANEL_DISCRETISATIONS, *s.discretisations);
    }
    if (s.widthTail) {
        c.widthtail = *s.widthTail;
        ui::SetCtrlVal(p, NUMERICALPANEL_WIDTH_TAIL, *s.widthTail);
    }
    if (s.widthGauss) {
        c.widthgauss = *s.widthGauss;
        ui::SetCtrlVal(p, NUMERICALPANEL_WIDTH_GAUSS, *s.widthGauss);
    }
    // The recording voltages reach the numerical settings when the panel is next accepted.
    if (s.recordingVmax) ui::SetCtrlVal(p, NUMERICALPANEL_RECORD_VMAX, *s.recordingVmax);
    if (s.recordingDvMin) ui::SetCtrlVal(p, NUMERICALPANEL_RECORD_DV_MIN, *s.recordingDvMin);
}

void SaveGeneralVELDOSettings(int file, int header) {
    if (header != 0) WriteCommentLinesInFile(file, "general settings file");
    std::string text = GeneralSettingsText(GeneralSettingsFromPanel());
    text.pop_back();  // the last line end comes with the last line
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        WriteLine_RTE_dependent(file, line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

int SetGeneralVELDOSettingsFromFile(const std::string& path) {
    std::string full;
    CheckVELDOPaths(&full, nullptr, path, FILEKIND_ALL_SETTINGS);
    GeneralSettings settings;
    const int result = ReadGeneralSettingsFile(full, settings);
    if (result == -2) ApplyGeneralSettings(settings);
    return result;
}
