// The script graph and its plot list, the plot command and the script results table.
#include "script/script_graph.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "app/result_buttons_panel.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_scriptplotpanel.h"
#include "model/line_writer.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

constexpr const char* PLOT_TITLE = "Error whilst processing plot command in script: ";
constexpr const char* SAVE_TITLE = "Script Save or Show";
constexpr std::size_t TITLE_LENGTH = 259;
// Two titles of 259 characters and the five of " vs. " make 523, so a name fits without being cut.
constexpr std::size_t NAME_LENGTH = 531;
// Only the drawn axis names are cut to this length; the item keeps its longer titles for the table
// heading.
constexpr std::size_t AXIS_NAME_LENGTH = 30;
constexpr int SCRIPT_PLOT_COLOURS = 15;

// Keeps the two controls in line with the plot list: ProcessPlotCommand enables them after adding
// a curve and ClearScriptGraph dims them once the list is empty.
void DimScriptResultControls(int dimmed) {
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_SCRIPT_GRAPH, ui::ATTR_DIMMED, dimmed);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_SCRIPT_RESULT, ui::ATTR_DIMMED, dimmed);
}

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF.
char UpperLetter(int slot) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(SCRname[static_cast<std::size_t>(slot)][0])));
}

// Walks the entries of the plot list control and the items together, until either runs out.
template <class F>
void ForEachEntry(const ScriptState& script, F f) {
    // Entry j belongs to the item at position j, which holds as long as both lists are extended
    // and emptied together. When the entries cannot be counted the number is taken as 0 and `f` is
    // not called.
    int entries = 0;
    if (ui::GetNumListItems(scriptplotpanelhandle, SCRIPTPLOTPANEL_PLOTS, entries) < 0) entries = 0;
    ScriptPlotItem* item = script.plotlist;
    for (int j = 0; j < entries && item != nullptr; ++j, item = item->next) {
        int checked = 0;
        ui::IsListItemChecked(scriptplotpanelhandle, SCRIPTPLOTPANEL_PLOTS, j, checked);
        f(j, *item, checked != 0);
    }
}

// GetSystemDate delivers the month first, but the text puts the day first.
std::string DateAndTime() {
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    ui::GetSystemDate(month, day, year);
    ui::GetSystemTime(hours, minutes, seconds);
    return ui::Format("%i[w2p0]-%i[w2p0]-%i[w4p0] at %i[w2p0]:%i[w2p0]:%i[w2p0]", day, month, year, hours, minutes,
                      seconds);
}

// Clear-all's step on the script: its plots go and its variables return to their defaults.
void ClearScriptResults() {
    // The plots are freed while `plotlist` still leads to them, before the variables are reset.
    ClearScriptGraph(&theScript);
    InitialiseScriptVariables(&theScript);
}

// Clear-all and the script plot panel's show and save buttons stand below the script: they reach
// it through these hooks.
const bool kHooksRegistered =
    (clearScriptResults = &ClearScriptResults, scriptResultsWriter = &scriptresults_naar_file, true);

}  // namespace

void ClearScriptPlotList(ScriptPlotItem* item) {
    while (item != nullptr) {
        // The link is read before the delete, since the item cannot be used afterwards. A null
        // `item` is an empty list and does nothing.
        ScriptPlotItem* next = item->next;
        delete item;
        item = next;
    }
}

void ClearScriptGraph(ScriptState* script) {
    if (script->plotlist == nullptr) return;
    ClearScriptPlotList(script->plotlist);
    // The freed items must not be reached again: a null list is also what scriptresults_naar_file
    // takes as nothing plotted.
    script->plotlist = nullptr;
    ui::DeleteGraphPlot(scriptplotpanelhandle, SCRIPTPLOTPANEL_GRAPH, -1, true);
    // The entries go together with the items, because ForEachEntry pairs the two by position and
    // the next plot starts again at number 0.
    ui::ClearListCtrl(scriptplotpanelhandle, SCRIPTPLOTPANEL_PLOTS);
    DimScriptResultControls(1);
}

// Decodes the slot letters, checks the vectors, appends an item with copies of them and adds its
// entry to the plot list. The checks come before the allocation, so a refused command leaves the
// list and the controls unchanged. Nothing is drawn here; RefreshScriptGraph does that from the
// ticks.
int ProcessPlotCommand(const std::string& argument, const std::string& value, ScriptState* script,
                       const std::string& line) {
    (void)line;
    ScriptState& s = *script;
    if (BeginsWithKeyword(argument, "clear")) {
        ClearScriptGraph(script);
        return 0;
    }
    // Here the argument is a keyword and cannot stand for the letters, so they are taken from
    // `value` even when that is empty.
    const bool versusIndex = BeginsWithKeyword(argument, "drawversusindex");
    // "plot xy" plots y against x.
    const std::string letters = !versusIndex && value.empty() ? argument : value;
    // Reports the command as given with the reason below it, and returns -1 so that each check can
    // return its result directly.
    const auto fail = [&](const std::string& reason) {
        VELDOErrorMessage(PLOT_TITLE, ui::Format("plot %s %s", argument, value) + "\n" + reason);
        return -1;
    };
    int slots[2] = {0, 0};
    // One letter is expected for a plot against the index and two otherwise. With one letter the
    // second slot keeps its initial 0 and is not used below.
    if (checkMathValue(letters, versusIndex ? 1 : 2, slots) != 1) return fail("Command not recognised");
    const int a = slots[0], b = slots[1];
    const std::size_t ka = static_cast<std::size_t>(a), kb = static_cast<std::size_t>(b);
    // Together with the equal-length check this makes every item hold at least one point, which
    // ScriptResultsLines asserts. The second vector needs no length check of its own.
    if (s.dimension[ka] < 1) return fail(std::string("Vector ") + UpperLetter(a) + " not defined or of zero length");
    if (!versusIndex && s.dimension[kb] != s.dimension[ka])
        return fail(std::string("Vectors ") + UpperLetter(a) + " and " + UpperLetter(b) + " don't have equal length");

    auto item = new ScriptPlotItem;
    // Drawing and the results table read `n` elements of both arrays, so a slot's vector must hold
    // at least as many elements as its dimension says.
    item->n = s.dimension[ka];
    if (versusIndex) {
        item->x.resize(static_cast<std::size_t>(item->n));
        for (int i = 0; i < item->n; ++i) item->x[static_cast<std::size_t>(i)] = i;
        item->y = s.svector[ka];
        item->xtitle = "index";
        item->ytitle = s.name[ka].substr(0, TITLE_LENGTH);
    } else {
        item->x = s.svector[ka];
        item->y = s.svector[kb];
        item->xtitle = s.name[ka].substr(0, TITLE_LENGTH);
        item->ytitle = s.name[kb].substr(0, TITLE_LENGTH);
    }
    item->name = ui::Format("%s vs. %s", item->ytitle, item->xtitle).substr(0, NAME_LENGTH);
    // `end` points at the link to be filled, which is `plotlist` itself for the first plot, so an
    // empty list needs no special case. The count rises once per item passed: the third plot
    // passes two and gets number 2.
    ScriptPlotItem** end = &s.plotlist;
    while (*end != nullptr) {
        end = &(*end)->next;
        ++item->number;
    }
    *end = item;

    const int panel = scriptplotpanelhandle;
    ui::SetCtrlAttribute(panel, SCRIPTPLOTPANEL_PLOTS, ui::ATTR_CHECK_MODE, 1);
    // The number serves as position and as value of the entry. It equals the count of earlier
    // items, so the entry lands at the end of the list, matching the item's place.
    ui::InsertListItem(panel, SCRIPTPLOTPANEL_PLOTS, item->number, item->name, item->number);
    // Only the first plot starts ticked; later ones are drawn, shown and saved once their entry is
    // ticked.
    ui::CheckListItem(panel, SCRIPTPLOTPANEL_PLOTS, item->number, item->number == 0 ? 1 : 0);
    DimScriptResultControls(0);
    return 0;
}

// The pointers lead into the script's own list, so they are valid only until ClearScriptGraph
// frees it.
std::vector<const ScriptPlotItem*> CheckedScriptPlots(const ScriptState& script) {
    std::vector<const ScriptPlotItem*> checked;
    ForEachEntry(script, [&](int, const ScriptPlotItem& item, bool ticked) {
        if (ticked) checked.push_back(&item);
    });
    return checked;
}

// Works only on its arguments, with version and time passed in, and returns lines without line
// ends. Without columns the result is the fixed lines, an empty heading and an empty line.
std::vector<std::string> ScriptResultsLines(const std::vector<const ScriptPlotItem*>& columns,
                                            const std::string& version, const std::string& dateTime) {
    std::vector<std::string> lines = {version, "Visualised script variables", "Data saved: \t" + dateTime,
                                      "Warning: it is possible that data shown here have already been removed from "
                                      "the script memory!",
                                      ""};
    std::string heading;
    int rows = 0;
    for (const ScriptPlotItem* c : columns) {
        // Checked only in builds that keep assertions.
        assert(c->n > 0 && "nop[j]>0");
        heading += c->xtitle + "\t" + c->ytitle + "\t";
        rows = std::max(rows, c->n);
    }
    lines.push_back(heading);
    lines.push_back("");
    for (int i = 0; i < rows; ++i) {
        std::string row;
        for (const ScriptPlotItem* c : columns) {
            // A curve that has ended still fills its two cells. With curves of 3 and 5 points,
            // rows 3 and 4 have two empty cells in front, so the second curve stays under its own
            // headings.
            if (i < c->n)
                row += ui::Format("%f[w16p8e2]\t%f[w16p8e2]\t", c->x[static_cast<std::size_t>(i)],
                                  c->y[static_cast<std::size_t>(i)]);
            else
                row += "\t\t";
        }
        lines.push_back(row);
    }
    return lines;
}

int scriptresults_naar_file(int mode, int file) {
    // Unsupported arguments return -1 without a report, unlike the failures below.
    if (file != -1 || (mode != 0 && mode != 1)) return -1;
    if (theScript.plotlist == nullptr) {
        VELDOErrorMessage(SAVE_TITLE, "No script variable plotted: nothing to save or to show !");
        return -1;
    }
    const std::vector<const ScriptPlotItem*> columns = CheckedScriptPlots(theScript);
    if (columns.empty()) {
        VELDOErrorMessage(SAVE_TITLE, "No script plots checked: nothing to save or to show !");
        return -1;
    }
    // The table is complete as text before the dialog opens, so the time written in it is that of
    // the request and not that of the choice of file.
    const std::vector<std::string> lines = ScriptResultsLines(columns, VERSION, DateAndTime());
    if (mode == 0) {
        // Empties the text window first, so that this table does not follow earlier output.
        ui::ClearTextWindow();
        for (const std::string& l : lines) WriteLine_RTE_dependent(STANDARD_OUTPUT_HANDLE, l);
        return 0;
    }
    ui::FileDialog dialog;
    dialog.directory = VELDO_RESULTS_DIRECTORY;
    dialog.defaultSpec = "*.xls";
    dialog.title = "Select a file to save script-data";
    dialog.mode = ui::FILE_SAVE;
    dialog.restrictDirectory = false;
    dialog.restrictExtension = true;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = true;
    std::string path;
    // A cancelled dialog counts as success; a negative result is treated the same way.
    if (ui::FileSelectPopup(dialog, path) <= 0) return 0;
    ui::AtomicFile out;
    if (out.Open(path) < 0) {
        VELDOErrorMessage(SAVE_TITLE, "Unable to open file " + path);
        return -1;
    }
    for (const std::string& l : lines) {
        WriteLine_RTE_dependent(out.handle(), l);
        // Looked at after each line, so a failure in the middle of the table marks the file and
        // keeps it from being committed.
        if (ui::GetFmtIOError() != ui::FMT_IO_OK) out.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
    }
    if (out.failed() || out.Commit() < 0) {
        VELDOErrorMessage(SAVE_TITLE, "Unable to write file " + path + "\n" + out.error());
        return -1;
    }
    return 0;
}

// Redraws everything from the items' own copies, so the curves show the vectors as they were when
// plotted. The panel and control passed in are not used, which lets show_scriptresult_panel call
// it with those of another panel.
int RefreshScriptGraph(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)panel;
    (void)control;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    const int p = scriptplotpanelhandle, graph = SCRIPTPLOTPANEL_GRAPH;
    // The old curves go first; otherwise each refresh would draw the ticked ones on top of them
    // and leave unticked ones visible.
    ui::DeleteGraphPlot(p, graph, -1, true);
    int drawn = 0;
    ForEachEntry(theScript, [&](int j, ScriptPlotItem& item, bool ticked) {
        if (!ticked) return;
        ++drawn;
        // The colour follows the position in the list and not the count of drawn curves, so
        // ticking another entry does not change it. Position 0 takes colour 1, position 14 colour
        // 15 and position 15 colour 1 again; kleur[0] is not used here.
        const int colour = kleur[static_cast<std::size_t>(j % SCRIPT_PLOT_COLOURS + 1)];
        item.plot = ui::PlotXY(p, graph, item.x.data(), item.y.data(), item.n, 5, 0, 0, colour);
        // Each curve overwrites the names set by the one before, so these titles last only when a
        // single curve is drawn.
        ui::SetAxisName(p, graph, ui::XAXIS, item.xtitle.substr(0, AXIS_NAME_LENGTH));
        ui::SetAxisName(p, graph, ui::YAXIS, item.ytitle.substr(0, AXIS_NAME_LENGTH));
    });
    // No single title fits several curves, so neutral names replace them. With nothing ticked the
    // axis names are left as they were.
    if (drawn > 1) {
        ui::SetAxisName(p, graph, ui::XAXIS, "x-axis (see x-axis choice)");
        ui::SetAxisName(p, graph, ui::YAXIS, "y-axis (see y-axis choice)");
    }
    return 0;
}

int show_scriptresult_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    if (event != ui::EVENT_COMMIT) return 0;
    // Drawn before the panel is displayed, so that it appears with the curves ticked at that
    // moment.
    RefreshScriptGraph(panel, control, event, callbackData, eventData1, eventData2);
    ui::HidePanel(panel);
    ui::DisplayPanel(scriptplotpanelhandle);
    return 0;
}
