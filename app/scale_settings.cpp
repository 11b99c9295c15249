// The scale-settings file of the graph scaling popup: writer, reader and the popup's callbacks.
#include "app/scale_settings.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "app/comment_header_panel.h"
#include "app/settings_lines.h"
#include "datafiles/paths.h"
#include "graphs/scale_popup_panel.h"
#include "model/whole_number.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_scalepanel.h"
#include "model/panels.h"
#include "ui/atomic_file.h"
#include "ui/ui.h"

namespace {

// kReadTitle goes to the line reader, which reports a refused file itself, so
// ReadScaleSettingsFile shows no message of its own; kSaveTitle heads the messages of
// SaveScaleSettingsFile.
constexpr const char* kReadTitle = "Error whilst loading the scale settings";
constexpr const char* kSaveTitle = "Error whilst saving the scale settings";

// Ties a keyword to its case in ApplyLine. The values are internal and do not appear in the file.
enum Field { X_MODE, X_MIN, X_MAX, Y_MODE, Y_MIN, Y_MAX };

struct Keyword {
    Field field;
    std::string_view text;
};

// Tested in this order at the start of a line; the shortened forms take the written "minimum"
// and "maximum".
constexpr Keyword kKeywords[] = {
    {X_MODE, "xaxis mode"}, {X_MIN, "xaxis min"}, {X_MAX, "xaxis max"},
    {Y_MODE, "yaxis mode"}, {Y_MIN, "yaxis min"}, {Y_MAX, "yaxis max"},
};

// Sets at most one field, since the first keyword that matches ends the search. It returns false
// both for a line without a keyword and for a keyword without a number, and `s` is then unchanged.
// "xaxis minimum : 2.5" begins with "xaxis min" and sets xMin to 2.5.
bool ApplyLine(const std::string& line, ScaleSettings& s) {
    for (const Keyword& k : kKeywords) {
        if (!BeginsCaseBlind(line, k.text)) continue;
        // The whole line is searched, keyword included, which works because no keyword holds a
        // digit. A new keyword with a digit in it would be read as its own value.
        const std::optional<double> number = FirstNumberInLine(line);
        if (!number) return false;
        switch (k.field) {
            // A plain cast of a double outside the range of int is undefined in C++, hence
            // SaturatedInt. Whether the mode is 0 or 1 is not checked here.
            case X_MODE: s.xMode = SaturatedInt(*number); break;
            case X_MIN: s.xMin = *number; break;
            case X_MAX: s.xMax = *number; break;
            case Y_MODE: s.yMode = SaturatedInt(*number); break;
            case Y_MIN: s.yMin = *number; break;
            case Y_MAX: s.yMax = *number; break;
        }
        return true;
    }
    return false;
}

// Saving and loading share the directory and the file filter, so a saved file is listed again when
// loading; only title and mode differ.
ui::FileDialog ScaleDialog(const char* title, int mode) {
    ui::FileDialog d;
    d.directory = VELDO_SCALING_DIRECTORY;
    d.defaultSpec = "*.scl";
    d.typeList = "*.scl";
    d.title = title;
    d.mode = mode;
    d.allowMakeDirectory = true;
    return d;
}

}  // namespace

std::string ScaleSettingsText(const ScaleSettings& s) {
    char buffer[512];  // room for a %f of the largest double with its keyword
    std::string text;
    // `auto value` passes an int on as int and a double as double; each format below must fit its
    // argument, because snprintf converts nothing.
    auto line = [&](const char* format, auto value) {
        std::snprintf(buffer, sizeof buffer, format, value);
        text += buffer;
        text += '\n';
    };
    line("xaxis mode : %d ", s.xMode);
    // Five significant digits are kept: 0.123456 is written as 1.2346e-01 and reads back as
    // 0.12346.
    line("xaxis minimum : %13.4e ", s.xMin);
    line("xaxis maximum : %13.4e ", s.xMax);
    line("yaxis mode : %d ", s.yMode);
    line("yaxis minimum : %13.4e ", s.yMin);
    line("yaxis maximum : %13.4e ", s.yMax);
    return text;
}

int ReadScaleSettingsFile(const std::string& path, ScaleSettings& settings) {
    std::vector<std::string> lines;
    std::vector<int> numbers;
    const int status = ReadSettingsLines(path, kReadTitle, lines, numbers);
    if (status != 0) return status;
    // The lines work on a copy that starts from the caller's values, so fields missing in the file
    // keep theirs. When a keyword occurs twice the later line wins, and both are counted.
    ScaleSettings read = settings;
    int applied = 0;
    for (const std::string& l : lines)
        if (!IsCommentOrEmptyLine(l) && ApplyLine(l, read)) ++applied;
    settings = read;
    return applied;
}

ScaleSettings ScaleSettingsFromPanel() {
    const int p = scalepanelhandle;
    ScaleSettings s;
    ui::GetCtrlVal(p, SCALEPANEL_X_MODE, s.xMode);
    ui::GetCtrlVal(p, SCALEPANEL_X_MIN, s.xMin);
    ui::GetCtrlVal(p, SCALEPANEL_X_MAX, s.xMax);
    ui::GetCtrlVal(p, SCALEPANEL_Y_MODE, s.yMode);
    ui::GetCtrlVal(p, SCALEPANEL_Y_MIN, s.yMin);
    ui::GetCtrlVal(p, SCALEPANEL_Y_MAX, s.yMax);
    return s;
}

void SetScalePanel(const ScaleSettings& s) {
    const int p = scalepanelhandle;
    ui::SetCtrlVal(p, SCALEPANEL_X_MODE, s.xMode);
    ui::SetCtrlVal(p, SCALEPANEL_X_MIN, s.xMin);
    ui::SetCtrlVal(p, SCALEPANEL_X_MAX, s.xMax);
    ui::SetCtrlVal(p, SCALEPANEL_Y_MODE, s.yMode);
    ui::SetCtrlVal(p, SCALEPANEL_Y_MIN, s.yMin);
    ui::SetCtrlVal(p, SCALEPANEL_Y_MAX, s.yMax);
    // The mode callbacks are called directly with a commit event, after the values are in place,
    // so that the dimming matches the modes just set.
    xScalingMode(p, SCALEPANEL_X_MODE, ui::EVENT_COMMIT, nullptr, 0, 0);
    yScalingMode(p, SCALEPANEL_Y_MODE, ui::EVENT_COMMIT, nullptr, 0, 0);
}

int SaveScaleSettingsFile(const std::string& path, const ScaleSettings& settings) {
    ui::AtomicFile file;
    if (file.Open(path) != 0) {
        VELDOErrorMessage(kSaveTitle, "Unable to open file " + path);
        return -1;
    }
    // Requested before the first write, so that it holds for everything written; %e would print an
    // infinite limit as "inf".
    file.RefuseNonFiniteNumbers();
    if (WriteCommentLinesInFile(file.handle(), "Scale settings file") != 0) file.MarkFailed("comment header");
    if (!file.failed()) file.Write(ScaleSettingsText(settings));
    // The test stops at a file that has already failed, so an incomplete file never reaches Commit
    // and the old target stays.
    if (file.failed() || file.Commit() != 0) {
        file.Abandon();
        VELDOErrorMessage(kSaveTitle, "Unable to open file " + path + "\n" + file.error());
        return -1;
    }
    return 0;
}

int SaveScaleSettings(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    std::string path;
    if (ui::FileSelectPopup(ScaleDialog("Select a file to save the VELDO scaling settings", ui::FILE_SAVE), path) <= 0)
        return -1;
    // The result is dropped: a failed save has shown its message, and the button callback still
    // returns 0.
    SaveScaleSettingsFile(path, ScaleSettingsFromPanel());
    return 0;
}

int LoadScaleSettings(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    std::string path;
    if (ui::FileSelectPopup(ScaleDialog("Select a file with a VELDO Scale settings", ui::FILE_LOAD), path) <= 0)
        return -1;
    std::string full;
    CheckVELDOPaths(&full, nullptr, path, FILEKIND_SCALE_SETTINGS);
    // The popup's present fields are the starting values, so a file that sets only the x axis
    // leaves the y axis as the user had it.
    ScaleSettings settings = ScaleSettingsFromPanel();
    // Zero applied lines also count as success and set the same values again; a refused or missing
    // file gives a negative result and leaves the popup alone.
    if (ReadScaleSettingsFile(full, settings) >= 0) SetScalePanel(settings);
    return 0;
}

void RegisterScaleSettingsCallbacks() {
    ui::RegisterControlCallback("SaveScaleSettings", SaveScaleSettings);
    ui::RegisterControlCallback("LoadScaleSettings", LoadScaleSettings);
}
