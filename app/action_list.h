// The action-list file (".act"): the working points of the action panel and of the initial-state
// panel with their illumination, the pause switch and the four sweep requests with their ranges.
#pragma once

#include <string>
#include <vector>

#include "app/second_workpoint_file.h"

// The setting lines of an action list from the two panels (no comment header), each ended by
// "\n". Refreshes `wp` and `secondwp` from their panels for the illumination blocks.
std::string ActionListText();

// Writes the comment header (when `withHeader` is 1) and the lines into an open file; nothing for
// a negative handle.
void SaveActionPanelInFile(int file, int withHeader);
// Writes `path` whole (header when `withHeader` is 1, lines) or not at all; an unwritable target
// is reported ("Unable to open file <path>") and left as it was. Returns 0 or -1.
int SaveActionListFile(const std::string& path, int withHeader);

// One recognised line of an action list: its keyword's row, and its number, index or name.
struct ActionLine {
    int row = 0;          // 1 and up: a row of the action panel; 0: a second working-point line
    int line = 0;         // line number in the file
    double number = 0.0;  // the value, or the parameter's value
    int index = 0;        // the parameter's number of a model-parameter line
    std::string name;     // a file name or a model keyword
    WP2Line second;       // the line of the initial-state working point, when `row` is 0
};

// Reads the whole file into its recognised lines, in file order; lines of no keyword are ignored.
// A line longer than 4096 bytes, a NUL byte, a read error, a keyword line without its value or a
// file without any recognised line refuses the file with one message naming the file (and the
// line: "line <n> of <file> is not a line of an action list"). Returns the number of lines, -1
// when refused, -3 when the file does not exist (not reported).
int ReadActionListFile(const std::string& path, std::vector<ActionLine>& lines);

// Reads the action list at `name` (a bare name from the definition directory) into both panels,
// `wp`, `secondwp` and the model catalogue, then follows the light-source settings. Returns 0, or
// the negative result of ReadActionListFile with nothing changed.
int SetActionPanelFromFile(const std::string& name);

// Load and save buttons of the action panel (left click): -1 when no file was chosen, else 0.
int LoadActionList(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SaveActionList(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void RegisterActionListCallbacks();
