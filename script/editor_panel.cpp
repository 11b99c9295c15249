/*
 * Drives a text box in which a script is edited line by line, next to lists of the words that fit
 * the cursor line. Changed text, arrow keys and clicks lead to PopulateScriptEditLists, which
 * works the lists out from that one line; a pick in a list goes the other way, rebuilding the line
 * and putting it back into the box. Dimming and grey items are kept in the controls alone, so they
 * are read back from there when needed. Load and Save also renew the working copy at
 * uirscriptfile, whose size ShowScript tests once the panel has closed.
 */
#include "script/editor_panel.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_scripteditorpanel.h"
#include "model/panels.h"
#include "script/editor_lines.h"
#include "script/editor_tables.h"
#include "script/script_text.h"
#include "script/script_files.h"
#include "ui/atomic_file.h"
#include "ui/files.h"

namespace {

constexpr int GREY = 0xA0A0A0;
constexpr int COLOUR_COMMAND = 0xFF00FF;
constexpr int COLOUR_ARGUMENT = 0x0000FF;
constexpr int COLOUR_VALUE = 0x000000;
constexpr const char* SCRIPT_PATTERN = "*.script";
constexpr const char* PROPOSED_SCRIPT = "filename.script";
constexpr const char* SAVE_TITLE = "Error whilst saving a script";
constexpr const char* LOAD_TITLE = "Error whilst loading a script";

// The position in this array is the argument level: entry k belongs to
// SuggestionLists::arguments[k], and InsertArgument finds its level by searching here.
constexpr int ARGUMENT_LISTS[4] = {SCRIPTEDITORPANEL_ARGUMENT0, SCRIPTEDITORPANEL_ARGUMENT1,
                                   SCRIPTEDITORPANEL_ARGUMENT2, SCRIPTEDITORPANEL_ARGUMENT3};

int Editor() { return scripteditorpanelhandle; }

// The list control takes the colour of an item from an escape before its text; the colour holds
// for that item only.
std::string GreyLabel(const std::string& text) {
    // The prefix takes 10 of the 16 bytes: the escape, "fg", six hex digits and the closing null.
    // GREY gives the escape followed by fgA0A0A0.
    char open[16];
    std::snprintf(open, sizeof open, "%cfg%06X", ui::LIST_ESC, GREY);
    return open + text;
}

// Counterpart of WriteList. Whether an item is grey is stored nowhere but in the colour of its
// label, so it is recovered by comparing the parsed colour with GREY.
SuggestionList ReadList(int panel, int control) {
    SuggestionList list;
    int count = 0;
    ui::GetNumListItems(panel, control, count);
    for (int i = 0; i < count; ++i) {
        std::string label;
        ui::Value value;
        ui::GetLabelFromIndex(panel, control, i, label);
        ui::GetValueFromIndex(panel, control, i, value);
        const ui::ListLabel parsed = ui::ParseListLabel(label);
        // A value that is not held as an int is read as 0. The insert callbacks turn away negative
        // values only, so such an item can still be picked.
        const int* v = std::get_if<int>(&value);
        list.items.push_back({parsed.text, v ? *v : 0, parsed.textColor == GREY});
    }
    int dimmed = 0;
    ui::GetCtrlAttributeInt(panel, control, ui::ATTR_DIMMED, dimmed);
    list.dimmed = dimmed != 0;
    return list;
}

// Rewrites the control whole from the list, so what the control held before, grey marks included,
// survives only if the caller read it into `list` first.
void WriteList(int panel, int control, const SuggestionList& list) {
    ui::ClearListCtrl(panel, control);
    for (const SuggestionItem& item : list.items)
        ui::InsertListItem(panel, control, -1, item.grey ? GreyLabel(item.text) : item.text, item.value);
    ui::SetCtrlAttribute(panel, control, ui::ATTR_DIMMED, list.dimmed ? 1 : 0);
}

// A snapshot of what the user sees now. ReplaceArgument and SciptEditAccept need it before they
// refill, because a refill replaces these items.
SuggestionLists ReadLists() {
    SuggestionLists lists;
    lists.command = ReadList(Editor(), SCRIPTEDITORPANEL_COMMANDS);
    for (int k = 0; k < 4; ++k) lists.arguments[k] = ReadList(Editor(), ARGUMENT_LISTS[k]);
    lists.value = ReadList(Editor(), SCRIPTEDITORPANEL_VALUES);
    return lists;
}

void WriteLists(const SuggestionLists& lists) {
    WriteList(Editor(), SCRIPTEDITORPANEL_COMMANDS, lists.command);
    for (int k = 0; k < 4; ++k) WriteList(Editor(), ARGUMENT_LISTS[k], lists.arguments[k]);
    WriteList(Editor(), SCRIPTEDITORPANEL_VALUES, lists.value);
}

bool Dimmed(int panel, int control) {
    int dimmed = 0;
    ui::GetCtrlAttributeInt(panel, control, ui::ATTR_DIMMED, dimmed);
    return dimmed != 0;
}

// ---- the text box ----

std::vector<std::string> TextLines(int panel, int box) {
    int count = 0;
    ui::GetNumTextBoxLines(panel, box, count);
    std::vector<std::string> lines(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) ui::GetTextBoxLine(panel, box, i, lines[i]);
    return lines;
}

int LineStart(int panel, int box, int line) {
    int start = 0;
    for (int i = 0; i < line; ++i) {
        int length = 0;
        ui::GetTextBoxLineLength(panel, box, i, length);
        start += length + 1;
    }
    return start;
}

// A snapshot that no longer holds once the text box changes. An empty box is a valid state:
// `lines` is 0, the other numbers are 0 and the text is empty.
struct Cursor {
    int line = 0;
    int column = 0;
    int lines = 0;
    std::string text;
};

// The text box reports its cursor as an offset into the whole text; this turns it into a line and
// a column, and fetches the text of that line.
Cursor CursorOf(int panel, int box) {
    Cursor c;
    int start = 0, length = 0;
    ui::GetTextBoxSelection(panel, box, start, length);
    ui::GetNumTextBoxLines(panel, box, c.lines);
    if (c.lines == 0) return c;
    // An offset that cannot be matched to a line is taken to lie on the last one.
    if (ui::GetTextBoxLineIndexFromOffset(panel, box, start, c.line) < 0) c.line = c.lines - 1;
    ui::GetTextBoxLine(panel, box, c.line, c.text);
    // With the cursor at offset 12 and a line that starts at 10, the column is 2. The clamp keeps
    // it between 0 and the length of the line.
    c.column = std::clamp(start - LineStart(panel, box, c.line), 0, static_cast<int>(c.text.size()));
    if (c.text.size() > EDITOR_LINE_LENGTH) c.text.resize(EDITOR_LINE_LENGTH);
    return c;
}

// Puts `text` in place of the cursor line and the cursor at `column` of it.
void SetCursorLine(const Cursor& c, const std::string& text, int column) {
    const int panel = Editor();
    // An empty box has no line to replace, so the text goes in as its first line.
    if (c.lines == 0)
        ui::InsertTextBoxLine(panel, SCRIPTEDITORPANEL_SCRIPT, -1, text);
    else
        ui::ReplaceTextBoxLine(panel, SCRIPTEDITORPANEL_SCRIPT, c.line, text);
    // LineStart adds up only the lines before this one, so the length of the new text does not
    // matter here. `column` counts within the new text, not the old.
    ui::SetTextBoxSelection(panel, SCRIPTEDITORPANEL_SCRIPT,
                            LineStart(panel, SCRIPTEDITORPANEL_SCRIPT, c.line) + column, 0);
    // A pick in a list has moved the focus there; giving it back lets the user type on, and lets
    // keys reach EditScript again.
    ui::SetActiveCtrl(panel, SCRIPTEDITORPANEL_SCRIPT);
}

// The dimming of Save and of the file name is the only mark of unsaved text, and LeaveUnsavedState
// sets both the other way round. The two have to change together.
void EnterUnsavedState() {
    ui::SetCtrlAttribute(Editor(), SCRIPTEDITORPANEL_SAVE, ui::ATTR_DIMMED, 0);
    ui::SetCtrlAttribute(Editor(), SCRIPTEDITORPANEL_FILENAME, ui::ATTR_DIMMED, 1);
}

void LeaveUnsavedState(const std::string& path) {
    std::string drive, directory, file;
    ui::SplitPath(path, drive, directory, file);
    ui::SetCtrlVal(Editor(), SCRIPTEDITORPANEL_FILENAME, file);
    // SaveScript reads this control back to find its target, so it needs the full path, whereas
    // the file name control is given just the last part.
    ui::SetCtrlVal(Editor(), SCRIPTEDITORPANEL_PATH, path);
    ui::SetCtrlAttribute(Editor(), SCRIPTEDITORPANEL_SAVE, ui::ATTR_DIMMED, 1);
    ui::SetCtrlAttribute(Editor(), SCRIPTEDITORPANEL_FILENAME, ui::ATTR_DIMMED, 0);
}

// Opens `file` for `path` and writes the lines; false (the file as it was) on any failure.
bool WriteLines(ui::AtomicFile& file, const std::string& path, const std::vector<std::string>& lines) {
    if (file.Open(path) < 0) return false;
    for (const std::string& line : lines)
        if (file.Write(line + "\n") < 0) return false;
    // The target is not replaced yet: the caller still has to call Commit.
    return true;
}

void ReportUnwritten(const std::string& path) { ui::MessagePopup(SAVE_TITLE, "Unable to write file " + path); }

// The line on which the cursor will stand after an arrow key.
int ArrowTarget(int key, const Cursor& c) {
    int line = c.line;
    if ((key == ui::KEY_LEFT && c.column == 0) || key == ui::KEY_UP) --line;
    if ((key == ui::KEY_RIGHT && c.column == static_cast<int>(c.text.size())) || key == ui::KEY_DOWN) ++line;
    // The inner max keeps the upper bound at 0 for an empty box; std::clamp needs a lower bound
    // that is not above the upper one.
    return std::clamp(line, 0, std::max(c.lines - 1, 0));
}

bool IsArrow(int key) {
    return key == ui::KEY_LEFT || key == ui::KEY_RIGHT || key == ui::KEY_UP || key == ui::KEY_DOWN;
}
bool IsSaveKey(int key) { return key == ui::KEY_MENU_CTRL + 'S' || key == ui::KEY_MENU_CTRL + 's'; }

}  // namespace

// ---- suggestion lists ----

void PopulateScriptEditLists(const std::string& line) {
    // Only the dimming carries over from the last refill.
    SuggestionLists lists;
    // FillSuggestionLists starts from lists without items, so nothing of the former line can
    // linger. The present dimming is passed in as its starting point.
    lists.command.dimmed = Dimmed(Editor(), SCRIPTEDITORPANEL_COMMANDS);
    for (int k = 0; k < 4; ++k) lists.arguments[k].dimmed = Dimmed(Editor(), ARGUMENT_LISTS[k]);
    lists.value.dimmed = Dimmed(Editor(), SCRIPTEDITORPANEL_VALUES);
    FillSuggestionLists(line, lists);
    WriteLists(lists);
}

// Refills the command list alone. `complete` and `exact` both take the one flag that
// FillCommandList gives, so they are equal on return.
void PopulateScriptCommandList(const std::string& command, int& commandIndex, int& complete, int& exact) {
    SuggestionList list = ReadList(Editor(), SCRIPTEDITORPANEL_COMMANDS);
    // Clearing after the read keeps just the dimming of the control, which would otherwise start
    // at its default.
    list.items.clear();
    bool done = false;
    FillCommandList(command, list, commandIndex, done);
    complete = exact = done ? 1 : 0;
    WriteList(Editor(), SCRIPTEDITORPANEL_COMMANDS, list);
}

// The four levels are filled in one call. The indices left in `argumentIndex` have the form that
// PopulateScriptValueList takes, and `commandIndex` that of PopulateScriptCommandList, so a refill
// by parts runs command, arguments, value.
void PopulateScriptArgumentList(int commandIndex, const std::string& part0, const std::string& part1,
                                const std::string& part2, const std::string& part3, std::array<int, 4>& argumentIndex) {
    std::array<SuggestionList, 4> lists;
    FillArgumentLists(commandIndex, {part0, part1, part2, part3}, lists, argumentIndex);
    for (int k = 0; k < 4; ++k) WriteList(Editor(), ARGUMENT_LISTS[k], lists[k]);
}

void PopulateScriptValueList(int commandIndex, const std::array<int, 4>& argumentIndex, const std::string& value) {
    SuggestionList list = ReadList(Editor(), SCRIPTEDITORPANEL_VALUES);
    list.items.clear();
    FillValueList(commandIndex, argumentIndex, value, list);
    WriteList(Editor(), SCRIPTEDITORPANEL_VALUES, list);
}

// Like the two helpers after it, this reads the control into a list, lets a function that knows no
// panel change it, and writes it back whole. Many single inserts therefore reread and rewrite the
// control each time.
void VectorInsertListItem(int panel, int list, const std::string& displayText, const std::string& typed, int itemValue,
                          int vectorFlag) {
    SuggestionList l = ReadList(panel, list);
    InsertVectorCandidate(l, displayText, typed, itemValue, vectorFlag);
    WriteList(panel, list, l);
}

void VectorProposals(int panel, int list) {
    SuggestionList l = ReadList(panel, list);
    ProposeIndexFormats(l);
    WriteList(panel, list, l);
}

void GrayOutNonActiveSuggestions(int panel, int list) {
    SuggestionList l = ReadList(panel, list);
    MarkInactiveSuggestions(l);
    WriteList(panel, list, l);
}

// ---- editing ----

void ColorReservedWord(const std::string& word, int colour) {
    (void)word;
    (void)colour;
}

// A line that cannot be read leaves the box as it was. Inserting "x" at column 3 of "ab cd" gives
// "ab x cd", and with `select` the selection covers the "x" without the blank behind it.
void InsertWordInTextBoxLine(int panel, int textBox, int select, int lineIndex, int column, const std::string& word) {
    std::string line;
    if (ui::GetTextBoxLine(panel, textBox, lineIndex, line) < 0) return;
    // std::string::substr throws when its start lies beyond the end, so the column is brought into
    // range first.
    column = std::clamp(column, 0, static_cast<int>(line.size()));
    ui::ReplaceTextBoxLine(panel, textBox, lineIndex, line.substr(0, column) + word + " " + line.substr(column));
    if (select)
        ui::SetTextBoxSelection(panel, textBox, LineStart(panel, textBox, lineIndex) + column,
                                static_cast<int>(word.size()));
}

void ReplaceCommand(const std::string& command) {
    const Cursor c = CursorOf(Editor(), SCRIPTEDITORPANEL_SCRIPT);
    const std::string line = RebuildScriptLine(c.text, REBUILD_COMMAND, command);
    // The cursor goes one place past the command, over the separator. A command of 3 characters
    // gives column 4, or 3 when the rebuilt line is no longer than the command.
    SetCursorLine(c, line, std::min(static_cast<int>(command.size()) + 1, static_cast<int>(line.size())));
    PopulateScriptEditLists(line);
}

// `level` travels in the same parameter as REBUILD_COMMAND and REBUILD_VALUE, so the levels 0 to 3
// must stay distinct from those two constants.
void ReplaceArgument(const std::string& word, int level) {
    const Cursor c = CursorOf(Editor(), SCRIPTEDITORPANEL_SCRIPT);
    std::string name, index;
    // A vector whose index is merely a general format stands for a pattern, not for a finished
    // word. Only its name is put in the line, and the index is left for the user to enter.
    const bool nameOnly = isScriptVector(word, name, index) && isGeneralIndexFormat(index);
    std::string line = RebuildScriptLine(c.text, level, nameOnly ? name : word);
    std::string terminator;
    // The terminator is chosen from the lists as they are shown now, so they must be read before
    // the refill below. A bare vector name gets none, as its word is not finished.
    if (!nameOnly) terminator = TerminatorCharacter(line, ReadLists().arguments);
    line += terminator;
    SetCursorLine(c, line, static_cast<int>(line.size()));
    // Without a terminator and with a full word the lists are left standing, so the same level can
    // be picked from again.
    if (nameOnly || !terminator.empty()) PopulateScriptEditLists(line);
}

// The lists are not refilled: they keep their items and dimming, on which the test in InsertValue
// for a further pick depends.
void ReplaceValue(const std::string& value) {
    const Cursor c = CursorOf(Editor(), SCRIPTEDITORPANEL_SCRIPT);
    const std::string line = RebuildScriptLine(c.text, REBUILD_VALUE, value);
    SetCursorLine(c, line, static_cast<int>(line.size()));
}

// ---- callbacks ----

int EditScript(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)callbackData;
    if (event == ui::EVENT_KEYPRESS) {
        // The desktop hands keys to the focused text box: the panel's keys are answered from here too.
        if (eventData1 == ui::KEY_F3 || IsSaveKey(eventData1))
            return SciptEditAccept(panel, event, nullptr, eventData1, eventData2);
        // Other keys need nothing here; if they alter the text, EVENT_VAL_CHANGED follows and does
        // the refill.
        if (!IsArrow(eventData1)) return 0;
        // The key arrives before the text box has moved its cursor, so the line to show
        // suggestions for is predicted rather than read.
        const Cursor c = CursorOf(panel, control);
        std::string line;
        ui::GetTextBoxLine(panel, control, ArrowTarget(eventData1, c), line);
        PopulateScriptEditLists(line);
        return 0;
    }
    if (event == ui::EVENT_VAL_CHANGED) {
        EnterUnsavedState();
        const Cursor c = CursorOf(panel, control);
        std::string line = c.text;
        int column = c.column;
        // The line and the column are corrected together. The box is rewritten only if a separator
        // was removed; otherwise the user's own edit and cursor are left alone. The refill uses
        // the corrected line in both cases.
        if (RemoveDoubledSeparator(line, column)) SetCursorLine(c, line, column);
        PopulateScriptEditLists(line);
        return 0;
    }
    if (event == ui::EVENT_LEFT_CLICK) PopulateScriptEditLists(CursorOf(panel, control).text);
    return 0;
}

// Answers the panel's keys and is also called by EditScript, which passes its result on: 1 for the
// save key, 0 for the others.
int SciptEditAccept(int panel, int event, void* callbackData, int eventData1, int eventData2) {
    (void)callbackData;
    (void)eventData2;
    if (event != ui::EVENT_KEYPRESS) return 0;
    if (IsSaveKey(eventData1)) {
        // The -1 arrives in SaveScript as `eventData2`, where a negative number allows saving to
        // the shown path without a dialog.
        SaveScript(panel, SCRIPTEDITORPANEL_SAVE, ui::EVENT_COMMIT, nullptr, 0, -1);
        return 1;
    }
    if (eventData1 != ui::KEY_F3) return 0;
    EnterUnsavedState();
    const Cursor c = CursorOf(panel, SCRIPTEDITORPANEL_SCRIPT);
    bool refill = false;
    // Completion relies on the lists matching the cursor line, which EditScript keeps true by
    // refilling on edits, arrows and clicks. `refill` comes back set when the completed line needs
    // other suggestions.
    const std::string line = CompleteScriptLine(c.text, ReadLists(), refill);
    SetCursorLine(c, line, static_cast<int>(line.size()));
    if (refill) PopulateScriptEditLists(line);
    return 0;
}

int InsertCommand(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_LEFT_DOUBLE_CLICK) return 0;
    int index = -1;
    std::string label;
    // Without a picked item the callback leaves before EnterUnsavedState, so a stray double click
    // does not mark the text as changed.
    if (ui::GetCtrlIndex(panel, control, index) < 0 || index < 0) return 0;
    EnterUnsavedState();
    ui::GetLabelFromIndex(panel, control, index, label);
    // The label may begin with a colour escape; parsing it off keeps those characters out of the
    // script.
    const std::string command = ui::ParseListLabel(label).text;
    ColorReservedWord(command, COLOUR_COMMAND);
    ReplaceCommand(command);
    return 0;
}

int InsertArgument(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    // A control that is not one of the argument lists leaves the level at -1, and the callback
    // then does nothing.
    int level = -1;
    for (int k = 0; k < 4; ++k)
        if (ARGUMENT_LISTS[k] == control) level = k;
    int index = -1;
    if (level < 0 || ui::GetCtrlIndex(panel, control, index) < 0 || index < 0) return 0;
    EnterUnsavedState();
    // `item` refers into this local copy, so it stays valid while ReplaceArgument rewrites the
    // control it came from.
    const SuggestionList list = ReadList(panel, control);
    const SuggestionItem& item = list.items[static_cast<std::size_t>(index)];
    // A negative value marks an entry that is shown but cannot be inserted; the click then just
    // returns the focus to the text.
    if (item.value < 0) {
        ui::SetActiveCtrl(panel, SCRIPTEDITORPANEL_SCRIPT);
        return 0;
    }
    ColorReservedWord(item.text, COLOUR_ARGUMENT);
    ReplaceArgument(item.text, level);
    return 0;
}

int InsertValue(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    // A value is taken only while the command list and all four argument lists are dimmed; one
    // list still enabled is enough to ignore the pick.
    if (!Dimmed(panel, SCRIPTEDITORPANEL_COMMANDS)) return 0;
    for (int list : ARGUMENT_LISTS)
        if (!Dimmed(panel, list)) return 0;
    int index = -1;
    if (ui::GetCtrlIndex(panel, control, index) < 0 || index < 0) return 0;
    EnterUnsavedState();
    const SuggestionList list = ReadList(panel, control);
    const SuggestionItem& item = list.items[static_cast<std::size_t>(index)];
    if (item.value < 0) {
        ui::SetActiveCtrl(panel, SCRIPTEDITORPANEL_SCRIPT);
        return 0;
    }
    ColorReservedWord(item.text, COLOUR_VALUE);
    ReplaceValue(item.text);
    return 0;
}

ui::FileDialog ScriptSaveDialog(const std::string& pathDisplay) {
    ui::FileDialog dialog;
    dialog.directory = VELDO_SCRIPT_DIRECTORY;
    // An empty display, or one holding "not saved" in any case, names no file, and PROPOSED_SCRIPT
    // is offered instead. Otherwise the specification is the display text itself, and SaveScript
    // uses that equality to recognise a real path.
    const bool namesNone = pathDisplay.empty() || FindKeywordNoCase(pathDisplay, "not saved") >= 0;
    dialog.defaultSpec = namesNone ? PROPOSED_SCRIPT : pathDisplay;
    dialog.typeList = SCRIPT_PATTERN;
    dialog.title = "Save a Script File";
    dialog.mode = ui::FILE_SAVE;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = false;
    return dialog;
}

int LoadScript(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)control;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    ui::FileDialog dialog;
    dialog.directory = VELDO_SCRIPT_DIRECTORY;
    dialog.defaultSpec = SCRIPT_PATTERN;
    dialog.typeList = SCRIPT_PATTERN;
    dialog.title = "Select a Script File";
    dialog.mode = ui::FILE_LOAD;
    dialog.allowCancel = true;
    std::string path;
    if (ui::FileSelectPopup(dialog, path) != ui::FILE_EXISTING || !ui::FileExists(path)) return 0;
    // The chosen file is read whole before the text box or the working copy changes.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        EnterUnsavedState();
        return 0;
    }
    std::vector<std::string> lines;
    bool cut = false;
    for (std::string line; std::getline(in, line);) {
        // Binary mode leaves the carriage return of a CRLF ending on the line. It is dropped here,
        // as WriteLines ends its lines with a newline alone.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > EDITOR_LINE_LENGTH) {
            line.resize(EDITOR_LINE_LENGTH);
            cut = true;
        }
        lines.push_back(std::move(line));
    }
    if (in.bad()) {
        EnterUnsavedState();
        return 0;
    }
    // The working copy is committed before the text box changes, so if it cannot be written the
    // box and the shown path stay as they were.
    ui::AtomicFile copy;
    if (!WriteLines(copy, uirscriptfile, lines) || copy.Commit() < 0) {
        ReportUnwritten(uirscriptfile);
        EnterUnsavedState();
        return 0;
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Tabs are turned into spaces in the box only; the working copy has been written with the
        // tabs as read.
        std::string shown = lines[i];
        ConvertTabsToSpace(shown);
        // Breaks go between the lines and not after the last, so "a" and "b" become "a\nb" without
        // an extra empty line.
        if (i) text += '\n';
        text += shown;
    }
    ui::ResetTextBox(panel, SCRIPTEDITORPANEL_SCRIPT, text);
    LeaveUnsavedState(path);
    // The cut lines are in the box and the working copy by now, while the chosen file keeps its
    // full lines until the script is saved over it.
    if (cut)
        VELDOErrorMessage(LOAD_TITLE,
                          "Lines longer than " + std::to_string(EDITOR_LINE_LENGTH) + " characters were cut:\n" + path);
    return 0;
}

int SaveScript(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)control;
    (void)callbackData;
    (void)eventData1;
    if (event != ui::EVENT_COMMIT) return 0;
    std::string shown;
    ui::GetCtrlVal(panel, SCRIPTEDITORPANEL_PATH, shown);
    const ui::FileDialog dialog = ScriptSaveDialog(shown);
    std::string target;
    // The save key writes straight to the shown path if that still exists. A display of "not
    // saved" yields a different specification, filename.script, so it falls through to the dialog,
    // as does a click on Save whose `eventData2` is not negative.
    if (eventData2 < 0 && dialog.defaultSpec == shown && ui::FileExists(shown)) {
        target = shown;
    } else if (ui::FileSelectPopup(dialog, target) <= 0 || target.empty()) {
        return 0;
    }
    const std::vector<std::string> lines = TextLines(panel, SCRIPTEDITORPANEL_SCRIPT);
    ui::AtomicFile file, copy;
    // The user's file comes before the working copy, and LeaveUnsavedState waits for both. If the
    // second write fails, the script is already stored but the panel keeps its state.
    if (!WriteLines(file, target, lines) || file.Commit() < 0) {
        ReportUnwritten(target);
        return 0;
    }
    if (!WriteLines(copy, uirscriptfile, lines) || copy.Commit() < 0) {
        ReportUnwritten(uirscriptfile);
        return 0;
    }
    LeaveUnsavedState(target);
    return 0;
}

int CloseScriptEditor(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    // The popup is not removed here: ShowScript ends its loop on this same control and then tests
    // the file written below. Quit ends that loop as well but does not pass this test, so it
    // leaves the working copy alone.
    if (event != ui::EVENT_COMMIT || panel != Editor() || control != SCRIPTEDITORPANEL_CLOSE) return 0;
    // A working copy that cannot be written keeps what it held.
    ui::AtomicFile copy;
    if (WriteLines(copy, uirscriptfile, TextLines(panel, SCRIPTEDITORPANEL_SCRIPT))) copy.Commit();
    return 0;
}

int CheckScriptSyntax(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)panel;
    (void)control;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    ui::MessagePopup("Script syntax not checked", "This function has still to be written 6-3-2011");
    return 0;
}

int ShowScript(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)panel;
    (void)control;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    EnsureScriptDescription();  // the editor's lists are read from the tables from now on
    ui::InstallPopup(Editor());
    // Keeps the caller here until Close or Quit is used, so the code below sees the outcome of the
    // whole editing session.
    for (;;) {
        int p = 0, c = 0;
        if (ui::GetUserEvent(true, p, c) < 0) break;  // no event can come
        if (p == Editor() && (c == SCRIPTEDITORPANEL_CLOSE || c == SCRIPTEDITORPANEL_QUIT)) break;
    }
    ui::RemovePopup(Editor());
    long size = 0;
    // A missing or empty working copy dims the run control; one byte or more enables it.
    const bool runnable = ui::FileExists(uirscriptfile, &size) && size >= 1;
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_RUN_SCRIPT, ui::ATTR_DIMMED, runnable ? 0 : 1);
    return 0;
}

// The strings are the names that the panel resource refers to, so renaming a function must leave
// its string alone. SciptEditAccept is bound to the panel, the others to controls.
void RegisterScriptEditorCallbacks() {
    ui::RegisterControlCallback("EditScript", EditScript);
    ui::RegisterPanelCallback("SciptEditAccept", SciptEditAccept);
    ui::RegisterControlCallback("InsertCommand", InsertCommand);
    ui::RegisterControlCallback("InsertArgument", InsertArgument);
    ui::RegisterControlCallback("InsertValue", InsertValue);
    ui::RegisterControlCallback("LoadScript", LoadScript);
    ui::RegisterControlCallback("SaveScript", SaveScript);
    ui::RegisterControlCallback("CloseScriptEditor", CloseScriptEditor);
    ui::RegisterControlCallback("CheckScriptSyntax", CheckScriptSyntax);
    ui::RegisterControlCallback("ShowScript", ShowScript);
}
