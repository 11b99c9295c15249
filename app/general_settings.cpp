// The general settings section: its text, its reader and the numerical-panel controls it sets.
#include "app/general_settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "app/comment_header_panel.h"
#include "app/numerical_panel.h"
#include "app/settings_lines.h"
#include "datafiles/paths.h"
#include "model/whole_number.h"
#include "model/energy_widths.h"
#include "model/error_log.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/line_writer.h"
#include "model/panels.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

constexpr const char* kReadTitle = "General settings not read";
constexpr const char* kSaveTitle = "Error whilst saving the general VELDO settings";
// Appended to printf formats, so it must not hold a percent sign. It stands after the value, so
// the reader still meets the value as the first number of the line.
constexpr const char* kRemark = " (a defect band is discretised into  separate single levels)";

enum Setting { ERROR_MODE, LIST_MODE, LEVELS, WIDTH_TAIL, WIDTH_GAUSS, VMAX, DV_MIN };

// Ties a setting to the text that marks its line. WriteGeneralSettings also quotes this text when
// it refuses a value.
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

// Stores the first number of the line in the setting whose keyword the line holds; a line without
// a keyword changes nothing. In "output list after a convergence error : 1 ; 0=truncate; ..." the
// 1 is taken, so the value must stay ahead of the legend with its own digits.
void ApplyLine(const std::string& line, GeneralSettings& s) {
    for (const Keyword& k : kKeywords) {
        if (!ContainsCaseBlind(line, k.text)) continue;
        const std::optional<double> number = FirstNumberInLine(line);
        // The keyword has already claimed the line, so the search ends here and the setting keeps
        // what an earlier line gave it.
        if (!number) return;
        const double v = *number;
        switch (k.setting) {
            case ERROR_MODE: s.errorMessageMode = SaturatedInt(v); break;
            case LIST_MODE: s.actionListMode = SaturatedInt(v); break;
            case LEVELS: s.discretisations = SaturatedInt(v); break;
            case WIDTH_TAIL: s.widthTail = v; break;
            case WIDTH_GAUSS: s.widthGauss = v; break;
            case VMAX: s.recordingVmax = v; break;
            case DV_MIN: s.recordingDvMin = v; break;
        }
        return;
    }
}

}  // namespace

// The fixed part of each line must go on containing the matching text of kKeywords, apart from
// case, or ApplyLine would no longer recognise what is written here.
std::string GeneralSettingsText(const GeneralSettings& s) {
    char buffer[512];
    std::string text = "\n";
    // The value goes to snprintf unchecked, so its type must fit the format: int for %2d, double
    // for the %f forms. The buffer has room for the longest label and remark even with a double of
    // some 309 digits before the point.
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
    // A number of levels is written as the reader takes it: within its range (an empty one as the least).
    line((std::string("number of energy levels in a distribution : %2d") + kRemark).c_str(),
         std::clamp(s.discretisations.value_or(MIN_DEFECT_DISCRETISATIONS), MIN_DEFECT_DISCRETISATIONS,
                    MAX_DEFECT_DISCRETISATIONS));
    line((std::string("width of tail-like energy distribution (multiple of Echar) : %8.4f") + kRemark).c_str(),
         s.widthTail.value_or(0.0));
    line((std::string("width of gaussian energy distribution (multiple of Echar) : %8.4f") + kRemark).c_str(),
         s.widthGauss.value_or(0.0));
    return text;
}

int ReadGeneralSettingsFile(const std::string& path, GeneralSettings& settings) {
    std::vector<std::string> lines;
    std::vector<int> numbers;
    const int status = ReadSettingsLines(path, kReadTitle, lines, numbers);
    // Any status but 0 is handed on as it is, before the caller's settings have been touched.
    if (status != 0) return status;

    // The work is done on a copy that starts from the caller's values, so a setting the file does
    // not name keeps its value.
    GeneralSettings read = settings;
    for (const std::string& l : lines)
        if (!IsCommentOrEmptyLine(l)) ApplyLine(l, read);
    // A setting that is still empty passes both tests. With the range of 2 to 100, a file giving
    // 150 ends at 100 and one giving 1 ends at 2, each with a warning.
    if (read.discretisations && *read.discretisations > MAX_DEFECT_DISCRETISATIONS) {
        VELDOErrorMessage("Warning", ui::Format("The maximum number of discretisationlevels for distributed defects is "
                                                "limited to %i levels.",
                                                MAX_DEFECT_DISCRETISATIONS));
        read.discretisations = MAX_DEFECT_DISCRETISATIONS;
    } else if (read.discretisations && *read.discretisations < MIN_DEFECT_DISCRETISATIONS) {
        VELDOErrorMessage("Warning", TOO_FEW_DEFECT_DISCRETISATIONS);
        read.discretisations = MIN_DEFECT_DISCRETISATIONS;
    }
    // The widths as the numerical panel holds them (it shows them and writes them back).
    for (auto [width, kind] : {std::pair{&read.widthTail, "tail-like"}, std::pair{&read.widthGauss, "gaussian"}}) {
        // Empty widths and widths within the limits need no change. The first star reaches the
        // optional, the second its number. A NaN fails both range tests and also the one below, so
        // it would end at the maximum.
        if (!*width || (**width >= ENERGY_DISTRIBUTION_WIDTH_MIN && **width <= ENERGY_DISTRIBUTION_WIDTH_MAX)) continue;
        const double bound =
            **width < ENERGY_DISTRIBUTION_WIDTH_MIN ? ENERGY_DISTRIBUTION_WIDTH_MIN : ENERGY_DISTRIBUTION_WIDTH_MAX;
        // The message comes before the assignment because it needs the width as read as well as
        // the bound that replaces it.
        VELDOErrorMessage("Warning", EnergyDistributionWidthNote(kind, **width, bound));
        *width = bound;
    }
    settings = read;
    // Success is -2 here, while 0 from ReadSettingsLines only meant that the lines could be taken
    // in; callers must test for -2.
    return -2;
}

// Fills all seven settings, unlike a read from a file, so the text made from the result does not
// fall back on the values for empty settings.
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

// Variables and controls are set together because SaveGeneralVELDOSettings takes its values from
// the panel: a setting put only in the variables would be missing from the next save.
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

int SaveGeneralVELDOSettings(int file, int header) {
    return WriteGeneralSettings(file, GeneralSettingsFromPanel(), header);
}

int WriteGeneralSettings(int file, const GeneralSettings& settings, int header) {
    // A number that is not finite could not be read back: nothing is written.
    for (const auto& [keyword, value] :
         {std::pair{VMAX, settings.recordingVmax}, std::pair{DV_MIN, settings.recordingDvMin},
          std::pair{WIDTH_TAIL, settings.widthTail}, std::pair{WIDTH_GAUSS, settings.widthGauss}}) {
        // An empty setting passes, since it is written as 0. Only the four real settings are
        // tested; the other three are integers and cannot be inf or nan.
        if (!value || std::isfinite(*value)) continue;
        for (const Keyword& k : kKeywords)
            if (k.setting == keyword)
                VELDOErrorMessage(kSaveTitle, "The value of \"" + std::string(k.text) +
                                                  "\" is not a finite number (inf or nan); the general settings were "
                                                  "not written, as they could not be read back.");
        // This return stands ahead of the comment header, so a refused section leaves no
        // half-written part in the file.
        return -1;
    }
    if (header != 0) WriteCommentLinesInFile(file, "general settings file");
    std::string text = GeneralSettingsText(settings);
    text.pop_back();  // the last line end comes with the last line
    std::size_t start = 0;
    // Cuts the text at its line ends and writes the pieces one by one. For "\nA\nB" start runs
    // through 0, 1 and 3 and the pieces are "", "A" and "B"; the missing line end after B stops
    // the loop. With the final line end still in place an extra empty line would follow.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        WriteLine_RTE_dependent(file, line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return 0;
}

int SetGeneralVELDOSettingsFromFile(const std::string& path) {
    std::string full;
    CheckVELDOPaths(&full, nullptr, path, FILEKIND_ALL_SETTINGS);
    // Starts with all settings empty, so only those the file gives are applied and the others stay
    // as they are on the panel.
    GeneralSettings settings;
    const int result = ReadGeneralSettingsFile(full, settings);
    // Any other result means the file was missing or refused, and then neither the panel nor the
    // variables change.
    if (result == -2) ApplyGeneralSettings(settings);
    return result;
}
