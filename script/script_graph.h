// The script graph: the curves that scripts plot from their vectors, listed on the script plot
// panel with a tick each, drawn from the ticked entries and written as a table.
#pragma once

#include <string>
#include <vector>

struct ScriptState;

// One plotted curve, in the list that starts at `plotlist` of the script state (newest last). The
// arrays are copies owned by the item: later changes of the script vectors leave it as it was.
struct ScriptPlotItem {
    ScriptPlotItem* next = nullptr;
    int number = 0;         // position in the list from 0; also the value of its list entry
    int plot = 0;           // handle of its curve while drawn, 0 before the first drawing
    int n = 0;              // points, at least 1
    std::vector<double> x;  // abscissae
    std::vector<double> y;  // ordinates
    std::string xtitle;     // at most 259 characters
    std::string ytitle;     // at most 259 characters
    std::string name;       // "<y title> vs. <x title>", at most 531 characters
};

// Frees `item` and every item after it; the caller clears the pointer that led to it.
void ClearScriptPlotList(ScriptPlotItem* item);

// Frees the script's plots, empties the script graph and its plot list and dims the action
// panel's two script-result controls. Does nothing when nothing is plotted.
void ClearScriptGraph(ScriptState* script);

// The script command "plot": "clear" clears the script graph; "drawversusindex" with one slot
// letter appends the vector against its element numbers; anything else (also "draw", or the
// letters given as the argument with no value) appends the second vector against the first.
// Failures are reported under "Error whilst processing plot command in script: " and give -1.
int ProcessPlotCommand(const std::string& argument, const std::string& value, ScriptState* script,
                       const std::string& line);

// The items of the ticked entries of the plot list, in list order.
std::vector<const ScriptPlotItem*> CheckedScriptPlots(const ScriptState& script);

// The lines of the script results table of `columns` (one column pair each): the version text,
// the title, "Data saved: " with `dateTime`, the warning, the headings and one row per point of
// the longest curve, shorter curves giving empty cells.
std::vector<std::string> ScriptResultsLines(const std::vector<const ScriptPlotItem*>& columns,
                                            const std::string& version, const std::string& dateTime);

// Shows (mode 0) or saves into a file chosen in a dialog (mode 1) the ticked curves of the script
// graph as a table; `file` must be -1. Returns 0 when written or cancelled, -1 otherwise (reported
// under "Script Save or Show"; a file that cannot be written is left as it was).
int scriptresults_naar_file(int mode, int file);

// Draws the ticked curves on the script graph (commit only).
int RefreshScriptGraph(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Draws the script graph and shows the script plot panel instead of the calling panel (commit only).
int show_scriptresult_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
