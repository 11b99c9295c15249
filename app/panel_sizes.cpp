#include "app/panel_sizes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "model/directories.h"
#include "model/line_writer.h"
#include "ui/appearance.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

const std::vector<PanelSizeCode>& PanelSizeCodes() {
    static const std::vector<PanelSizeCode> table = {
        {"actie", &actiepanelhandle},
        {"laydef", &layerdefpanelhandle},
        {"cell", &cellpanelhandle},
        {"grading", &gradingpanelhandle},
        {"ifac", &ifpanelhandle},
        {"contact", &contactpanelhandle},
        {"defect1", &defectdefpanelhandle},
        {"defect2", &defectdef2panelhandle},
        {"multilev", &multileveldefpanelhandle},
        {"numerical", &numericalpanelhandle},
        {"info", &infopanelhandle},
        {"edit1", &editmenupanelhandle},
        {"edit2", &editmenu2panelhandle},
        {"bluebut", &bluebuttonpanelhandle},
        {"batchfile", &batchdeffilepanelhandle},
        {"batchpan", &batchpanelhandle},
        {"record", &recordbatchpanelhandle},
        {"iv", &ivpanelhandle},
        {"cv", &cvpanelhandle},
        {"cf", &cfpanelhandle},
        {"qe", &qepanelhandle},
        {"eb", &ebpanelhandle},
        {"ac", &acpanelhandle},
        {"savgen", &savegenerationdatapanelhandle},
        {"save", &savepanelhandle},
        {"generat", &generationpanelhandle},
        {"curveinfo", &curveinfohandle},
        {"scale", &scalepanelhandle},
        {"nwanalyse", &NWanalysispanelhandle},
        {"recres", &recresultpanelhandle},
        {"AddComment", &AddCommentpanelhandle},
        {"BatchFileList", &batchfilelistpanelhandle},
        {"BatchParameterTable", &batchfiletablepanelhandle},
        {"ASpanel", &ASpanelhandle},
        {"ScriptEditor", &scripteditorpanelhandle},
        {"ScriptPlots", &scriptplotpanelhandle},
        {"ScriptVariables", &scriptvariablespanelhandle},
        {"SecondWP", &secondwppanelhandle},
        {"metadefect", &metadefectpanelhandle},
        {"Curve fitting set-up", &curvefittingpanelhandle},
        {"Curve fitting select measurement type", &curvefittingselectmeasurementtypepanelhandle},
        {"Curve fitting results", &curvefitplotpanelhandle},
        {"Graph legend", &legendpanelhandle},
        {"measurelist", &measloadpanelhandle},
        {"materialsave", &materialsavepanelhandle},
        {"check of files", &checkfilespanelhandle},
        {"more numerical settings", &morenumericalpanelhandle},
        {"model setup", &modelpanelhandle},
        {"absorption model setup", &absmodelpanelhandle},
        {"view grading", &viewgradingpanelhandle},
        {"split layer", &splitpanelhandle},
    };
    return table;
}

namespace {

constexpr long PANEL_SIZE_LIMIT = 1000000;

// (free · margin) / (margin + other margin), the product in integers and the quotient in double
// precision, truncated toward zero; then the smallest position added. False when the margins add
// up to 0 (the panel is then centred).
bool ProportionalPosition(int free, int margin, int otherMargin, int offset, int& position) {
    const long long sum = static_cast<long long>(margin) + otherMargin;
    if (sum == 0) return false;
    const long long product = static_cast<long long>(free) * margin;
    position = static_cast<int>(std::trunc(static_cast<double>(product) / static_cast<double>(sum))) + offset;
    return true;
}

int IntPanelAttribute(int panel, int attr) {
    ui::Value v;
    if (ui::GetPanelAttribute(panel, attr, v) != ui::UI_OK) return 0;
    if (const int* i = std::get_if<int>(&v)) return *i;
    if (const double* d = std::get_if<double>(&v)) return static_cast<int>(*d);
    return 0;
}

}  // namespace

PanelPlacement PlaceRecordedPanel(const PanelSizeLine& line, int screenWidth, int screenHeight) {
    const int w = line.width, h = line.height, l = line.left, t = line.top, r = line.right, b = line.bottom;
    PanelPlacement place;
    if (w + PANEL_FRAME_WIDTH > screenWidth || h + PANEL_FRAME_HEIGHT > screenHeight) {
        // Too large for this screen: shrunk in proportion, never enlarged (a panel a few pixels too
        // large for its frame keeps its size), and placed so that the free space on either side
        // keeps its ratio.
        double s = std::min(static_cast<double>(screenWidth) / w, static_cast<double>(screenHeight) / h);
        s = std::min(s, 1.0);
        place.scale = s;
        place.width = static_cast<int>(s * w);
        place.height = static_cast<int>(s * h);
        place.left = ui::AUTO_CENTER;
        if (l != -1 && !ProportionalPosition(screenWidth - (w + PANEL_FRAME_WIDTH), l, r, PANEL_MIN_LEFT, place.left))
            place.left = ui::AUTO_CENTER;
        place.top = ui::AUTO_CENTER;
        if (t != -1 && !ProportionalPosition(screenHeight - (h + PANEL_FRAME_HEIGHT), t, b, PANEL_MIN_TOP, place.top))
            place.top = ui::AUTO_CENTER;
        if (place.left != ui::AUTO_CENTER && (place.left < 0 || place.left + place.width > screenWidth))
            place.left = ui::AUTO_CENTER;
        if (place.top != ui::AUTO_CENTER && (place.top < 0 || place.top + place.height > screenHeight))
            place.top = ui::AUTO_CENTER;
        return place;
    }
    // It fits: its own size, and centred where it was centred when the file was written.
    place.width = w;
    place.height = h;
    place.left = (l == -1 || std::abs(l - r) < 2) ? ui::AUTO_CENTER : l;
    place.top = (t == -1 || std::abs(t - PANEL_MIN_TOP - b) < 2) ? ui::AUTO_CENTER : t;
    return place;
}

int PanelSizeCodeOfLine(const std::string& line) {
    const auto& table = PanelSizeCodes();
    for (size_t i = 0; i < table.size(); ++i)
        if (line.rfind(table[i].code, 0) == 0) return static_cast<int>(i);
    return -1;
}

bool ParsePanelSizeLine(const std::string& line, PanelSizeLine& values) {
    // The code is the text before the first tab; six integers follow, each after a tab.
    size_t pos = line.find('\t');
    int numbers[6];
    for (int& n : numbers) {
        if (pos == std::string::npos) return false;
        const char* start = line.c_str() + pos + 1;
        char* end = nullptr;
        const long v = std::strtol(start, &end, 10);
        // No screen has a million pixels: a larger size or place is no panel's, and the sums of
        // sizes and frames that place a panel stay within an int.
        if (end == start || v < -PANEL_SIZE_LIMIT || v > PANEL_SIZE_LIMIT) return false;
        n = static_cast<int>(v);
        pos = line.find('\t', static_cast<size_t>(end - line.c_str()));
        if (pos != std::string::npos && pos != static_cast<size_t>(end - line.c_str())) {
            // Only blanks may stand between a number and the next tab.
            for (const char* c = end; c < line.c_str() + pos; ++c)
                if (*c != ' ') return false;
        }
    }
    values = {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
    return true;
}

void WritePanelsizeToFile(int panelHandle, const std::string& code, int fileHandle) {
    int screenWidth = 0, screenHeight = 0;
    ui::GetScreenSize(screenWidth, screenHeight);
    const int w = IntPanelAttribute(panelHandle, ui::PATTR_WIDTH);
    const int h = IntPanelAttribute(panelHandle, ui::PATTR_HEIGHT);
    int l = IntPanelAttribute(panelHandle, ui::PATTR_LEFT);
    int t = IntPanelAttribute(panelHandle, ui::PATTR_TOP);
    int r = -1, b = -1;
    if (l == ui::AUTO_CENTER)
        l = -1;
    else
        r = screenWidth - w - l;
    if (t == ui::AUTO_CENTER)
        t = -1;
    else
        b = screenHeight - h - t;
    if (l < PANEL_MIN_LEFT || w + PANEL_FRAME_WIDTH > screenWidth) {
        l = -1;
        r = -1;
        ui::SetPanelAttribute(panelHandle, ui::PATTR_LEFT, ui::AUTO_CENTER);
    }
    if (t < PANEL_MIN_TOP || h + PANEL_FRAME_HEIGHT > screenHeight) {
        t = -1;
        b = -1;
        ui::SetPanelAttribute(panelHandle, ui::PATTR_TOP, ui::AUTO_CENTER);
    }
    std::string line;
    ui::Fmt(line, "%s<%s\t%i\t%i\t%i\t%i\t%i\t%i", code, w, h, l, t, r, b);
    WriteLine_RTE_dependent(fileHandle, line);
}

int SetPanelDimensions(int fileHandle, PanelScales& scales) {
    int screenWidth = 0, screenHeight = 0;
    ui::GetScreenSize(screenWidth, screenHeight);
    const auto& table = PanelSizeCodes();
    int entries = 0;
    std::string line;
    int status = -2;
    if (fileHandle < 0) return status;
    // One character more than the buffer shows a line too long for it; such a line is skipped.
    while ((status = ui::ReadLine(fileHandle, line, PANEL_SIZE_LINE_BUFFER + 1)) >= 0) {
        if (status > PANEL_SIZE_LINE_BUFFER) continue;
        PanelSizeLine values;
        if (!ParsePanelSizeLine(line, values)) continue;
        const int code = PanelSizeCodeOfLine(line);
        if (code < 0) continue;
        const int panel = *table[static_cast<size_t>(code)].handle;
        if (panel <= 0) continue;
        // A file that repeats codes can name more panels than `scales` has entries: the surplus
        // lines are skipped.
        if (entries >= scales.count || entries >= static_cast<int>(scales.handle.size()) ||
            entries >= static_cast<int>(scales.scale.size()))
            continue;
        if (values.width <= 0 || values.height <= 0) continue;  // no size that a panel can take
        const PanelPlacement place = PlaceRecordedPanel(values, screenWidth, screenHeight);
        scales.handle[static_cast<size_t>(entries)] = panel;
        scales.scale[static_cast<size_t>(entries)] = place.scale;
        ++entries;
        ui::SetPanelAttribute(panel, ui::PATTR_SIZE_FROM_FILE, 1);
        ui::SetPanelAttribute(panel, ui::PATTR_WIDTH, place.width);
        ui::SetPanelAttribute(panel, ui::PATTR_HEIGHT, place.height);
        ui::SetPanelAttribute(panel, ui::PATTR_LEFT, place.left);
        ui::SetPanelAttribute(panel, ui::PATTR_TOP, place.top);
    }
    return status;
}

int GetPanelDimension(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)panel;
    (void)control;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    const int file = ui::OpenFile(VELDO_DIRECTORY + "/" + PANEL_SIZE_FILE, ui::FILE_WRITE, ui::FILE_TRUNCATE);
    if (file < 0) return 0;  // nothing can be written; the recording is lost
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    ui::GetSystemDate(month, day, year);
    ui::GetSystemTime(hours, minutes, seconds);
    int screenWidth = 0, screenHeight = 0;
    ui::GetScreenSize(screenWidth, screenHeight);
    std::string line;
    WriteLine_RTE_dependent(file, "The panelsizes in pixels as on the compiling computer");
    WriteLine_RTE_dependent(file,
                            "Format: [panelcode, width, height, leftmargin, topmargin, rightmargin, bottommargin]");
    WriteLine_RTE_dependent(file,
                            "Margin = -1 means AUTO_CENTER for leftmargin, topmargin, rightmargin and bottommargin");
    ui::Fmt(line, "%s<Size information written on %i-%i-%i at %i:%i:%i", day, month, year, hours, minutes, seconds);
    WriteLine_RTE_dependent(file, line);
    ui::Fmt(line, "%s<On computer: %s[q]", ui::ComputerName());
    WriteLine_RTE_dependent(file, line);
    ui::Fmt(line, "%s<Screen resolution: %i[w4] x %i[w4]", screenWidth, screenHeight);
    WriteLine_RTE_dependent(file, line);
    WriteLine_RTE_dependent(file, "DO NOT EDIT THIS FILE");
    WriteLine_RTE_dependent(file, "");
    for (const PanelSizeCode& row : PanelSizeCodes()) WritePanelsizeToFile(*row.handle, row.code, file);
    ui::CloseFile(file);
    return 0;
}

void RegisterPanelSizeCallbacks() { ui::RegisterControlCallback("GetPanelDimension", GetPanelDimension); }
