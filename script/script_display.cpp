/*
 * Turns the state of a running script into text and screen content. ScriptVariablesDump builds one
 * text of scalars and vector columns, and ShowScriptVariables sends it to a file or an error
 * report, or cuts the scalars out of it for the panel. Its layout is therefore shared: changing
 * the order of the scalar lines or the table heading affects the code that splits the text. The
 * message functions keep the boxes on two panels in step. The button callbacks work on the global
 * theScript.
 */
#include "script/script_display.h"

#include <algorithm>
#include <cctype>

#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_acpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_scripteditorpanel.h"
#include "model/ids_scriptvariablespanel.h"
#include "model/line_writer.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "script/interpreter.h"
#include "script/script_state.h"
#include "script/script_files.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// First line of a dump file and also the title of the dump sent to VELDOErrorMessage.
constexpr const char* DUMP_TITLE = "Dump of the script variables";

std::string Sci(double v) { return ui::Format("%f[w14p6e2]", v); }

// Rows kept at each end of an abbreviated table.
constexpr int KEPT_ROWS = 6;

// Takes a plain function pointer, so only a lambda without captures fits. TurnOnScriptMessage and
// SetScriptMessageLine need their own text in the action and therefore loop over the panels
// themselves.
void ForBothMessageBoxes(void (*action)(int panel, int control)) {
    action(ebpanelhandle, EBPANEL_SCRIPT_MESSAGE);
    action(acpanelhandle, ACPANEL_SCRIPT_MESSAGE);
}

}  // namespace

void TurnOnScriptMessage(const std::string& path) {
    (void)path;
    // The editor's file-name field comes with the script editor; until then its working copy has no
    // name and counts as saved.
    std::string message = "Executing script: internal VELDO script (saved)";
    message += ScriptDisplayMode == 2 ? "\nScreen updating suppressed during script execution\n"
                                      : "\ncommand line: \nloopcounter:";
    for (const int panel : {ebpanelhandle, acpanelhandle}) {
        const int box = panel == ebpanelhandle ? EBPANEL_SCRIPT_MESSAGE : ACPANEL_SCRIPT_MESSAGE;
        ui::ResetTextBox(panel, box, message);
        // TurnOffScriptMessage reverses these two settings, putting the plane position back to 1
        // and hiding the box.
        ui::SetCtrlAttribute(panel, box, ui::ATTR_ZPLANE_POSITION, 0);
        ui::SetCtrlAttribute(panel, box, ui::ATTR_VISIBLE, 1);
    }
}

void TurnOffScriptMessage() {
    ForBothMessageBoxes([](int panel, int control) {
        ui::ResetTextBox(panel, control, "");
        ui::SetCtrlAttribute(panel, control, ui::ATTR_ZPLANE_POSITION, 1);
        ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, 0);
    });
}

// Lengthens a box that is too short before replacing the line: with one line present and `line` 2,
// two empty lines are added so that index 2 exists. A failed insertion ends the lengthening.
void SetScriptMessageLine(int line, const std::string& text) {
    for (const int panel : {ebpanelhandle, acpanelhandle}) {
        const int box = panel == ebpanelhandle ? EBPANEL_SCRIPT_MESSAGE : ACPANEL_SCRIPT_MESSAGE;
        int lines = 0;
        // A box whose lines cannot be counted is passed over, and the other panel's box is still
        // updated.
        if (ui::GetNumTextBoxLines(panel, box, lines) < 0) continue;
        while (lines <= line && ui::InsertTextBoxLine(panel, box, -1, "") >= 0) ++lines;
        ui::ReplaceTextBoxLine(panel, box, line, text);
    }
}

// Builds the text from top to bottom: seven scalar lines, one index line and one value line per
// slot, an empty line, then the table with one column per slot. Rows start with a line break
// instead of ending with one, so the text has no line break at its end.
std::string ScriptVariablesDump(const ScriptState& s, bool withDimensions, bool full) {
    std::string text = ui::Format(
        "status\t%i[w3]\nmode\t%i[w4]\nfilename: \t%s\nloopcounter\t%i[w4]\n"
        "max. nr. of iterations\t%i[w3]\nlooperror\t%s\nmaxerror\t%s\n",
        s.status, s.mode, ScriptFileName(s), s.loopcounter, s.maxiteration, Sci(s.looperror), Sci(s.maxerror));
    // The letter in front keeps these lines from matching "\nindex\t", by which
    // ShowScriptVariables finds the table heading.
    for (int j = 0; j < SCRIPT_SLOTS; ++j)
        text += ui::Format("%sindex\t%i[w4]\t\n", std::string(1, SCRname[static_cast<std::size_t>(j)][0]),
                           s.index[static_cast<std::size_t>(j)]);
    for (int j = 0; j < SCRIPT_SLOTS; ++j)
        text += ui::Format("%svalue\t%s\t\n", std::string(1, SCRname[static_cast<std::size_t>(j)][0]),
                           Sci(s.value[static_cast<std::size_t>(j)]));
    text += "\n";
    if (withDimensions) {
        text += "dimension\t";
        for (const int d : s.dimension) text += ui::Format("%i\t", d);
        text += "\n";
    }
    text += "index\t";
    for (const std::string& n : s.name) text += n + "\t";
    // The longest vector sets the number of rows; without elements in any slot the table is its
    // heading alone.
    const int rows = std::max(0, *std::max_element(s.dimension.begin(), s.dimension.end()));
    const int kept = std::min(KEPT_ROWS, rows);
    bool gap = false;
    for (int i = 0; i < rows; ++i) {
        // With 20 rows, 6 to 14 are left out and a single "..." line stands for them. A table
        // shorter than KEPT_ROWS has `kept` equal to `rows`, so the first test never holds and
        // nothing is left out.
        if (!full && i >= kept && rows - i >= kept) {
            if (!gap) text += "\n...";
            gap = true;
            continue;
        }
        text += ui::Format("\n%i\t", i);
        for (int j = 0; j < SCRIPT_SLOTS; ++j) {
            const auto k = static_cast<std::size_t>(j);
            // Both the slot's dimension and the stored size limit the access, so a dimension
            // larger than the vector gives "-" and no read past its end.
            if (i < s.dimension[k] && static_cast<std::size_t>(i) < s.svector[k].size())
                text += Sci(s.svector[k][static_cast<std::size_t>(i)]) + "\t";
            else
                text += "-\t";  // past the vector's length: no element, not a zero
        }
    }
    return text;
}

// An open file takes precedence over ErrorMessageMode, and only the panel branch waits for the
// user. Write errors do not show in the result; the caller has to ask the file layer for them, as
// SaveScriptVariables does.
int ShowScriptVariables(ScriptState* script, int file, int fromButton) {
    ScriptState& s = *script;
    if (file >= 0) {
        const std::string dump = ScriptVariablesDump(s, true, true);
        WriteLine_RTE_dependent(file, DUMP_TITLE);
        // The lines before the table as one piece, then each row as a line of its own.
        std::size_t start = 0;
        // Splits the dump at the end of the heading line. When the table has no rows, no line
        // break follows the heading: headEnd is then npos, the first piece is the whole text and
        // the row loop does not run.
        const std::size_t heading = dump.find("\nindex\t");
        const std::size_t headEnd = dump.find('\n', heading + 1);
        WriteLine_RTE_dependent(file, dump.substr(0, headEnd));
        start = headEnd;
        // `start` stands on the line break before a row, so the row runs from start + 1 up to the
        // next break. The last row has no break after it, which makes `next` npos and ends the
        // loop.
        while (start != std::string::npos && start < dump.size()) {
            const std::size_t next = dump.find('\n', start + 1);
            WriteLine_RTE_dependent(
                file, dump.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1));
            start = next;
        }
        return 0;
    }
    // This branch returns without waiting, so a script cannot be stopped here. A call from a
    // button gets every row, a call from a script the abbreviated table.
    if (ErrorMessageMode != 0) {
        VELDOErrorMessage(DUMP_TITLE, ScriptVariablesDump(s, false, fromButton != 0));
        return 0;
    }
    const int panel = scriptvariablespanelhandle;
    std::string scalars = ScriptVariablesDump(s, false, false);
    std::size_t cut = 0;
    // Finds the seventh line break, the one that ends the "maxerror" line. The first search starts
    // at 0 and later ones just after the break found before; starting on that break would find it
    // again. A scalar line added to the dump needs this 7 changed too.
    for (int i = 0; i < 7 && cut != std::string::npos; ++i) cut = scalars.find('\n', cut + (i ? 1 : 0));
    ui::ResetTextBox(panel, SCRIPTVARIABLESPANEL_SCALARS, scalars.substr(0, cut));
    for (int j = 0; j < SCRIPT_SLOTS; ++j) {
        const auto k = static_cast<std::size_t>(j);
        // Adding the slot number to the first control's identifier requires the index, value and
        // vector controls to be numbered consecutively in slot order.
        ui::SetCtrlVal(panel, SCRIPTVARIABLESPANEL_XINDEX + j, s.index[k]);
        ui::SetCtrlVal(panel, SCRIPTVARIABLESPANEL_XVALUE + j, s.value[k]);
        ui::SetCtrlAttribute(panel, SCRIPTVARIABLESPANEL_XVECTOR + j, ui::ATTR_LABEL_TEXT, s.name[k]);
        std::string elements;
        for (int i = 0; i < s.dimension[k] && static_cast<std::size_t>(i) < s.svector[k].size(); ++i)
            elements +=
                ui::Format("%s%i[w4]\t%f[w13p5e2]", i ? "\n" : "", i, s.svector[k][static_cast<std::size_t>(i)]);
        ui::ResetTextBox(panel, SCRIPTVARIABLESPANEL_XVECTOR + j, elements);
    }
    ui::SetCtrlAttribute(panel, SCRIPTVARIABLESPANEL_CONTINUE, ui::ATTR_LABEL_TEXT,
                         fromButton ? std::string("OK") : std::string("Continue"));
    // Opened from a button there is no script to stop, so the stop button is hidden and the wait
    // loop ignores it as well.
    ui::SetCtrlAttribute(panel, SCRIPTVARIABLESPANEL_STOP, ui::ATTR_VISIBLE, fromButton ? 0 : 1);
    ui::SetActiveCtrl(panel, SCRIPTVARIABLESPANEL_CONTINUE);
    ui::DisplayPanel(panel);
    int result = 0;
    // Without a display and with nothing scripted for it, the panel answers "Continue" at once.
    const bool unattended = ui::Headless() != nullptr && ui::Headless()->scriptEmpty();
    while (!unattended) {
        int eventPanel = 0;
        int control = 0;
        // A wait that nothing can answer (no display) is taken as "Continue".
        if (ui::GetUserEvent(true, eventPanel, control) < 0) break;
        // Events of other panels are taken and dropped, so they neither end the wait nor act here.
        if (eventPanel != panel) continue;
        if (control == SCRIPTVARIABLESPANEL_CONTINUE) break;
        if (control == SCRIPTVARIABLESPANEL_STOP && !fromButton) {
            result = -1;
            break;
        }
    }
    // Each way out of the loop is a break, so the panel is hidden for continue, stop and a failed
    // wait alike.
    ui::HidePanel(panel);
    return result;
}

int show_script_variables(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)control;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    ui::HidePanel(panel);
    // With fromButton set the stop button cannot end the wait, so the result is 0 and can be
    // dropped.
    ShowScriptVariables(&theScript, -1, 1);
    ui::DisplayPanel(panel);
    return 0;
}

// "run.script" gives "run.xls". In "run.a b" the part after the full stop contains a space and
// does not count as an extension, so the result is "run.a b.xls". A name ending in a full stop
// loses it, because the test over no characters holds.
std::string ScriptVariablesFileName(const std::string& editorName) {
    if (editorName.empty()) return "*.xls";
    // The extension: letters and digits after the last full stop.
    const std::size_t dot = editorName.rfind('.');
    std::string name = editorName;
    if (dot != std::string::npos &&
        std::all_of(editorName.begin() + static_cast<long>(dot) + 1, editorName.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        name = editorName.substr(0, dot);
    return name + ".xls";
}

int SaveScriptVariables(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)panel;
    (void)control;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    if (event != ui::EVENT_COMMIT) return 0;
    // Stays empty when the editor panel has no file-name field, and the dialog then proposes
    // "*.xls".
    std::string editorName;
    if (ui::ControlExists(scripteditorpanelhandle, SCRIPTEDITORPANEL_FILENAME))
        ui::GetCtrlVal(scripteditorpanelhandle, SCRIPTEDITORPANEL_FILENAME, editorName);
    ui::FileDialog dialog;
    dialog.directory = VELDO_RESULTS_DIRECTORY;
    dialog.defaultSpec = ScriptVariablesFileName(editorName);
    dialog.typeList = "*.xls";
    dialog.title = "Select a file to save the script variables";
    dialog.mode = ui::FILE_SAVE;
    dialog.restrictDirectory = false;
    dialog.restrictExtension = false;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = true;
    std::string path;
    // Cancelling and a failing dialog both end here, before any file is opened.
    if (ui::FileSelectPopup(dialog, path) <= 0) return 0;
    constexpr const char* title = "Script variables not saved";
    ui::AtomicFile file;
    if (file.Open(path) < 0) {
        VELDOErrorMessage(title, "Unable to open file " + path);
        return 0;
    }
    ShowScriptVariables(&theScript, file.handle(), 0);
    if (ui::GetFmtIOError() != ui::FMT_IO_OK) file.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
    // Commit is tried only when no failure was marked, and a failure of either kind gives the same
    // report.
    if (file.failed() || file.Commit() < 0)
        VELDOErrorMessage(title, "Unable to write file " + path + "\n" + file.error());
    return 0;
}
