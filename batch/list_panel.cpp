// The list button of a batch row and the two list panels: the file-name list and the value table.
// Their definition-file sibling shares the load, save and remove steps.
#include "batch/list_panel.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "batch/batch_layout.h"
#include "batch/batch_lists.h"
#include "batch/batch_rows_panel.h"
#include "batch/labels.h"
#include "batch/list_items.h"
#include "datafiles/paths.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchfilelistpanel.h"
#include "model/ids_batchfiletablepanel.h"
#include "model/ids_batchpanel.h"
#include "model/panels.h"
#include "ui/ui.h"

// The count starts at 0, so a control that can't be read gives an empty result. Items whose label
// can't be read are skipped, so the result may be shorter than the list. Saving and closing both
// take the names from here, which makes the list control, not the batch row, the source while the
// panel is open.
std::vector<std::string> ListLabels(int panel, int control) {
    std::vector<std::string> labels;
    int items = 0;
    ui::GetNumListItems(panel, control, items);
    for (int i = 0; i < items; ++i) {
        std::string label;
        if (ui::GetLabelFromIndex(panel, control, i, label) == 0) labels.push_back(label);
    }
    return labels;
}

// CheckVELDOPaths splits each name into a full path and a bare name. The label is what the user
// sees and what ListLabels later returns; the path goes with the item as its value.
void FillNameList(int panel, int control, const std::vector<std::string>& names, int kind) {
    ui::ClearListCtrl(panel, control);
    for (const std::string& name : names) {
        std::string full;
        std::string bare;
        CheckVELDOPaths(&full, &bare, name, kind);
        ui::InsertListItem(panel, control, -1, bare, full);
    }
}

void MoveSelectedItem(int panel, int control, bool up) {
    int index = -1;
    int items = 0;
    ui::GetCtrlIndex(panel, control, index);
    ui::GetNumListItems(panel, control, items);
    const int other = up ? index - 1 : index + 1;
    // With nothing selected the index is below 0. The other two tests catch the ends: moving item
    // 0 up gives -1, and moving the last one down gives the item count.
    if (index < 0 || other < 0 || other >= items) return;
    std::string labelA;
    std::string labelB;
    ui::Value valueA;
    ui::Value valueB;
    // All four texts and values are read before anything is written, because the first replacement
    // destroys the item that the second one still needs. Label and value move together, so a name
    // keeps its own path.
    ui::GetLabelFromIndex(panel, control, index, labelA);
    ui::GetLabelFromIndex(panel, control, other, labelB);
    ui::GetValueFromIndex(panel, control, index, valueA);
    ui::GetValueFromIndex(panel, control, other, valueB);
    ui::ReplaceListItem(panel, control, index, labelB, valueB);
    ui::ReplaceListItem(panel, control, other, labelA, valueA);
    ui::SetCtrlIndex(panel, control, index);
}

void PlaceChosenFiles(int panel, int control, const std::vector<std::string>& paths, int where) {
    int index = -1;
    ui::GetCtrlIndex(panel, control, index);
    // With item 2 selected, `where` -1 inserts at 2, 1 inserts at 3, and 0 deletes item 2 and
    // inserts at 2. With nothing selected, all three insert at the top and nothing is deleted.
    int at = index < 0 ? 0 : index;
    if (where > 0 && index >= 0) at = index + 1;
    if (where == 0 && index >= 0) ui::DeleteListItem(panel, control, index);
    for (const std::string& path : paths) {
        std::string bare;
        CheckVELDOPaths(nullptr, &bare, path, FILEKIND_NO_FIXED_KIND);
        // Advancing the position after each insertion keeps the order given; a fixed position
        // would reverse it.
        ui::InsertListItem(panel, control, at++, bare, path);
    }
    int items = 0;
    ui::GetNumListItems(panel, control, items);
    // Selects the old position again. The count is read afresh because the list has changed, and
    // an index no longer in it is left alone.
    if (index >= 0 && index < items) ui::SetCtrlIndex(panel, control, index);
}

namespace {

// The row that a popup is working on is kept in one of its controls, where SelectBatchFile puts
// it. The clamp makes the result valid for Row, which doesn't check; if the control can't be read,
// row 0 is used.
int RowOn(int panel, int control) {
    int row = 0;
    ui::GetCtrlVal(panel, control, row);
    return std::clamp(row, 0, MAX_NUM_BATCHPARAMETERS - 1);
}

// Returns a reference into the global batch, so a change through it takes effect at once. Callers
// that may have to undo a change keep a copy first.
BatchParameter& Row(int row) { return theBatch.bp[static_cast<std::size_t>(row)]; }

// The code a ring of a batch row shows, or -1 while the ring is hidden.
int ShownCode(int control) {
    // Starts as hidden, so a ring whose attribute can't be read also gives -1 and its leftover
    // code isn't used.
    int visible = 0;
    ui::GetCtrlAttributeInt(batchpanelhandle, control, ui::ATTR_VISIBLE, visible);
    int code = -1;
    if (visible != 0) ui::GetCtrlVal(batchpanelhandle, control, code);
    return visible != 0 ? code : -1;
}

// Table rows and columns count from 1. Cells may hold a double or an int, and both become doubles.
// Cells that can't be read or hold another type are skipped, so there may be fewer values than
// rows.
std::vector<double> TableValues() {
    int rows = 0;
    ui::GetNumTableRows(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TABLE, rows);
    std::vector<double> values;
    for (int r = 1; r <= rows; ++r) {
        ui::Value v;
        if (ui::GetTableCellVal(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TABLE, r, 1, v) != 0) continue;
        if (const double* d = std::get_if<double>(&v))
            values.push_back(*d);
        else if (const int* i = std::get_if<int>(&v))
            values.push_back(*i);
    }
    return values;
}

// The old rows are removed before new ones are inserted, because the values are written from row 1
// and longer earlier contents would otherwise remain below them. An empty list leaves an empty
// table.
void SetTable(const std::vector<double>& values) {
    int rows = 0;
    ui::GetNumTableRows(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TABLE, rows);
    if (rows > 0) ui::DeleteTableRows(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TABLE, 1, -1);
    if (values.empty()) return;
    ui::InsertTableRows(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TABLE, -1, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        ui::SetTableCellVal(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TABLE, static_cast<int>(i) + 1, 1,
                            values[i]);
}

// Unlike table rows, text box lines count from 0. UpdateTable passes the result to ValuesOfLines,
// which turns it into numbers.
std::vector<std::string> TextBoxLines() {
    int lines = 0;
    ui::GetNumTextBoxLines(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TEXTBOX, lines);
    std::vector<std::string> text;
    for (int i = 0; i < lines; ++i) {
        std::string line;
        if (ui::GetTextBoxLine(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TEXTBOX, i, line) == 0)
            text.push_back(line);
    }
    return text;
}

// Writes to the row on the main batch panel, not to the popup, so the number of steps shown there
// follows the list just accepted. `row` indexes the control table without a check.
void SetDescription(int row, const std::string& text, int steps) {
    ui::SetCtrlVal(batchpanelhandle, batchControls[row][BATCHCOL_DESCRIPTION], text);
    ui::SetCtrlVal(batchpanelhandle, batchControls[row][BATCHCOL_STEPS], steps);
}

// The save button goes with the listsaved and deflistsaved flags: dimmed for a list that matches
// its file, active for one that doesn't. Code that changes one has to change the other.
void DimSave(int panel, int control, bool dimmed) {
    ui::SetCtrlAttribute(panel, control, ui::ATTR_DIMMED, dimmed ? 1 : 0);
}

// Waits until the popup is closed by one of its closing controls with a list it can take.
void WaitForClosing(int panel) {
    // Events of other panels are ignored. A closing control with too short a list just continues
    // the loop, so the popup stays open for the user to add entries. The limits, two names or one
    // value, are the same as in the two closing callbacks and must change together with them.
    for (;;) {
        int p = 0;
        int c = 0;
        // A negative result ends the waiting whatever the list holds.
        if (ui::GetUserEvent(true, p, c) < 0) return;
        if (p != panel) continue;
        if (panel == batchfilelistpanelhandle && c == BATCHFILELISTPANEL_CLOSE) {
            int items = 0;
            ui::GetNumListItems(panel, BATCHFILELISTPANEL_LIST, items);
            if (items >= 2) return;
        }
        if (panel == batchfiletablepanelhandle &&
            (c == BATCHFILETABLEPANEL_OK || c == BATCHFILETABLEPANEL_TAKE_TABLE)) {
            int rows = 0;
            ui::GetNumTableRows(panel, BATCHFILETABLEPANEL_TABLE, rows);
            if (rows >= 1) return;
        }
    }
}

// Prepares the file-name list panel with the row's list, or with the first list of its kind.
int PrepareNameList(int row, int kind, bool kindChanged, const std::string& title) {
    BatchParameter& bp = Row(row);
    const int panel = batchfilelistpanelhandle;
    ui::ClearListCtrl(panel, BATCHFILELISTPANEL_LIST);
    // The kind is stored on the panel because the load and insert callbacks get no row data and
    // read it back from there.
    ui::SetCtrlVal(panel, BATCHFILELISTPANEL_KIND, kind);
    ui::SetPanelTitle(panel, "VELDO 3.3.07 " + title);
    // Names of another kind are of no use to the row, so a change of kind replaces the list just
    // as an empty one does.
    if (bp.valuelistChartype.empty() || kindChanged) {
        bp.nfilenames = bp.nvalues = 2;
        bp.valuelistChartype.assign(2, std::string());
        std::string path;
        std::string name;
        std::vector<std::string> found;
        if (SetDefaultFileList(path, name, kind, found) == 0) {
            // Path and name have to be in the row before the call, because ReadBDF is given no
            // path, just the batch and the row number. A negative result stops the preparation,
            // and SelectBatchFile then doesn't open the popup.
            bp.filepath = path;
            bp.filename = name;
            const int n = ReadBDF(&theBatch, row);
            if (n < 0) return -1;
            ui::SetCtrlVal(panel, BATCHFILELISTPANEL_LISTFILE, bp.filename);
            FillNameList(panel, BATCHFILELISTPANEL_LIST, bp.valuelistChartype, kind);
            bp.nfilenames = bp.nvalues = n;
            bp.listsaved = 1;
            DimSave(panel, BATCHFILELISTPANEL_SAVE, true);
        } else {
            // What the kind's directory holds; a list of fewer than two cannot be closed.
            FillNameList(panel, BATCHFILELISTPANEL_LIST, found, kind);
            // The row keeps bare names while the list items carry the full paths as well. This
            // list comes from a directory and not from a list file, so it is marked unsaved and
            // its file name is shown empty.
            bp.valuelistChartype.clear();
            for (const std::string& f : found) {
                std::string bare;
                CheckVELDOPaths(nullptr, &bare, f, kind);
                bp.valuelistChartype.push_back(bare);
            }
            bp.nfilenames = bp.nvalues = static_cast<int>(found.size());
            bp.listsaved = 0;
            ui::SetCtrlVal(panel, BATCHFILELISTPANEL_LISTFILE, "");
            DimSave(panel, BATCHFILELISTPANEL_SAVE, false);
        }
    } else {
        ui::SetCtrlVal(panel, BATCHFILELISTPANEL_LISTFILE, bp.filename);
        // The smaller of the stored count and the real size, with a negative count taken as 0, so
        // the iterator range below can't run past the names.
        const std::size_t n =
            std::min(bp.valuelistChartype.size(), static_cast<std::size_t>(std::max(bp.nfilenames, 0)));
        FillNameList(panel, BATCHFILELISTPANEL_LIST,
                     std::vector<std::string>(bp.valuelistChartype.begin(), bp.valuelistChartype.begin() + n), kind);
        DimSave(panel, BATCHFILELISTPANEL_SAVE, bp.listsaved == 1);
    }
    return 0;
}

void PrepareValueTable(int row) {
    BatchParameter& bp = Row(row);
    // A row without values starts from two; a single value is a list of one step.
    if (bp.valuelist.empty()) {
        bp.valuelist = {1.0, 2.0};
        bp.nparameters = bp.nvalues = 2;
    }
    // Counts below 1 are raised to 1 and then limited by the list's size: nvalues 0 with three
    // stored values shows one, and nvalues 5 shows three.
    const std::size_t n = std::min(bp.valuelist.size(), static_cast<std::size_t>(std::max(bp.nvalues, 1)));
    const std::vector<double> values(bp.valuelist.begin(), bp.valuelist.begin() + n);
    SetTable(values);
    std::string text;
    // The line break goes before each value but the first, so the text has no empty last line.
    for (std::size_t i = 0; i < values.size(); ++i) text += (i > 0 ? "\n" : "") + ExponentFormOfValue(values[i]);
    ui::ResetTextBox(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TEXTBOX, text);
}

}  // namespace

// Serves two controls of each row. The list button opens the popup and waits for it; the list
// switch prepares the same panel but accepts its contents at once, without showing it.
int SelectBatchFile(int, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int row = -1;
    bool takeOver = false;
    for (int r = 0; r < MAX_NUM_BATCHPARAMETERS && row < 0; ++r) {
        // The row found ends the loop through its `row < 0` condition, and the order of the two
        // tests doesn't matter as long as the controls have different ids.
        if (batchControls[r][BATCHCOL_LISTSWITCH] == control) row = r, takeOver = true;
        if (batchControls[r][BATCHCOL_LISTBUTTON] == control) row = r;
    }
    // Catches a control that belongs to no row and also rows beyond those in use.
    if (row < 0 || row >= theBatch.nbp) return 0;
    BatchParameter& bp = Row(row);
    const int* id = batchControls[row];
    std::string title;
    // The four rings together decide what the row varies. A kind of -1 means numbers, shown in the
    // value table; any other kind means file names, shown in the name list.
    const int kind = FileKindOfRings(ShownCode(id[BATCHCOL_RING1]), ShownCode(id[BATCHCOL_RING2]),
                                     ShownCode(id[BATCHCOL_RING3]), ShownCode(id[BATCHCOL_RING4]), &title);
    bp.filenamevalues = kind != -1 ? 1 : 0;
    // Compared before the new kind is stored; after the next line the two would be equal and an
    // outdated list would be kept.
    const bool changed = kind != bp.filekind;
    bp.filekind = kind;

    const bool names = kind != -1;
    const int panel = names ? batchfilelistpanelhandle : batchfiletablepanelhandle;
    if (names) {
        if (PrepareNameList(row, kind, changed, title) < 0) return -1;
    } else {
        ui::DeleteTableRows(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TABLE, 1, -1);
        PrepareValueTable(row);
    }
    std::string label;
    // The last argument asks for the label without a value, so the 0.0 is never printed.
    MakeBatchParasString(label, bp, 0.0, cell_for_batch, 0);
    ui::SetCtrlVal(panel, names ? BATCHFILELISTPANEL_LABEL : BATCHFILETABLEPANEL_LABEL, label);
    // Must be set before the popup opens or a closing callback runs, as these callbacks find their
    // row through RowOn.
    ui::SetCtrlVal(panel, names ? BATCHFILELISTPANEL_ROW : BATCHFILETABLEPANEL_ROW, row);

    // Calls the closing callback directly, as if its button had been pressed. TAKE_TABLE is used
    // and not OK, because OK would run UpdateTable first and mark a saved list as unsaved.
    if (takeOver) {
        if (names)
            CloseBatchFilePanel(panel, BATCHFILELISTPANEL_CLOSE, ui::EVENT_COMMIT, nullptr, 0, 0);
        else
            CloseBatchParameterInputPanel(panel, BATCHFILETABLEPANEL_TAKE_TABLE, ui::EVENT_COMMIT, nullptr, 0, 0);
    } else {
        ui::InstallPopup(panel);
        WaitForClosing(panel);
        ui::RemovePopup(panel);
    }
    // Comes last, when the row has its new list and counts.
    UpdateBatch(&theBatch, &cell_for_batch);
    return 0;
}

int LoadFileNameList(int panel, int control, int event, void*, int, int eventData2) {
    // One callback for two panels: the definition files of the batch, kept in theBatch itself, and
    // the file names of one row. The panel handle tells them apart.
    if (event != ui::EVENT_COMMIT) return 0;
    const bool definitions = panel == batchdeffilepanelhandle;
    std::string chosen;
    // A negative eventData2 on the definition panel asks for the default list without a dialog. If
    // there is a default list file, its path goes on to the common reading step below. If not, the
    // files found are listed as an unsaved list and -1 is returned.
    if (eventData2 < 0 && definitions) {
        std::string name;
        std::vector<std::string> found;
        if (SetDefaultFileList(chosen, name, FILEKIND_DEFINITION, found) != 0) {
            FillNameList(panel, BATCHDEFFILEPANEL_LIST, found, FILEKIND_DEFINITION);
            theBatch.ndeffiles = static_cast<int>(found.size());
            theBatch.deflistsaved = 0;
            DimSave(panel, BATCHDEFFILEPANEL_SAVE, false);
            return -1;
        }
    } else if (control == BATCHFILELISTPANEL_LOAD) {
        ui::FileDialog d;
        d.directory = VELDO_BDF_DIRECTORY;
        d.defaultSpec = "*.bdf";
        d.typeList = "*.bdf";
        d.title = definitions ? "Setting the Batch: select a file with definition filenames"
                              : "Setting a Batch Parameter: select a file with filenames";
        d.mode = ui::FILE_LOAD;
        // Leaving the dialog without a choice returns before anything has been changed.
        if (ui::FileSelectPopup(d, chosen) <= 0) return -1;
    } else {
        return -1;
    }
    std::string name;
    CheckVELDOPaths(nullptr, &name, chosen, FILEKIND_BATCH_FILENAMES);

    if (definitions) {
        // Kept because the new path has to be in theBatch before ReadBDF runs. If the read fails,
        // the old path and name go back, so the batch still names the list it holds.
        const std::string oldPath = theBatch.deflistpath;
        const std::string oldName = theBatch.deflistname;
        theBatch.deflistpath = chosen;
        theBatch.deflistname = name;
        // Row -1 stands for the definition-file list instead of a parameter row.
        const int n = ReadBDF(&theBatch, -1);
        if (n < 0) {
            theBatch.deflistpath = oldPath;
            theBatch.deflistname = oldName;
            return -1;
        }
        ui::SetCtrlVal(panel, BATCHDEFFILEPANEL_LISTFILE, name);
        FillNameList(panel, BATCHDEFFILEPANEL_LIST, theBatch.deffilenamelist, FILEKIND_DEFINITION);
        theBatch.deflistsaved = 1;
        DimSave(panel, BATCHDEFFILEPANEL_SAVE, true);
        ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, n);
        return 0;
    }

    const int row = RowOn(panel, BATCHFILELISTPANEL_ROW);
    int kind = -1;
    ui::GetCtrlVal(panel, BATCHFILELISTPANEL_KIND, kind);
    BatchParameter& bp = Row(row);
    // A real copy, not a reference, so it still has the old values after `bp` has been changed. It
    // serves only the way back after a failed read.
    const BatchParameter before = bp;
    bp.fromlist = 1;
    bp.filenamevalues = 1;
    bp.filepath = chosen;
    bp.filename = name;
    const int n = ReadBDF(&theBatch, row);
    if (n < 0) {
        // A refused file changes nothing: the row keeps its list file too.
        bp.fromlist = before.fromlist;
        bp.filenamevalues = before.filenamevalues;
        bp.filepath = before.filepath;
        bp.filename = before.filename;
        return -1;
    }
    ui::SetCtrlVal(panel, BATCHFILELISTPANEL_LISTFILE, name);
    FillNameList(panel, BATCHFILELISTPANEL_LIST, bp.valuelistChartype, kind);
    bp.nfilenames = bp.nvalues = n;
    bp.listsaved = 1;
    DimSave(panel, BATCHFILELISTPANEL_SAVE, true);
    return 0;
}

int SaveFileNameList(int panel, int control, int event, void*, int, int) {
    // The same control ids are used for both panels here, for the save button and for the name of
    // the list file. The definition panel therefore has to keep them equal to those of the
    // name-list panel.
    if (event != ui::EVENT_COMMIT || control != BATCHFILELISTPANEL_SAVE) return 0;
    const bool definitions = panel == batchdeffilepanelhandle;
    std::string shown;
    ui::GetCtrlVal(panel, BATCHFILELISTPANEL_LISTFILE, shown);
    ui::FileDialog d;
    d.directory = VELDO_BDF_DIRECTORY;
    // Offers the file shown on the panel again, or any .bdf file when there is none yet.
    d.defaultSpec = shown.empty() ? "*.bdf" : shown;
    d.typeList = "*.bdf";
    d.title = definitions ? "Select a file to save the list of VELDO definition files"
                          : "Select a file to save the list of filenames (as batch parameter)";
    d.mode = ui::FILE_SAVE;
    std::string path;
    if (ui::FileSelectPopup(d, path) <= 0) return -1;
    const int list = definitions ? BATCHDEFFILEPANEL_LIST : BATCHFILELISTPANEL_LIST;
    // Writes the labels now in the control, so the order and the changes made on the panel are
    // saved even though the row hasn't taken them over yet. On failure the list stays marked as it
    // was.
    if (SaveFileNameListInFile(path, definitions ? BATCH_LIST_DEFINITION_FILES : BATCH_LIST_FILENAMES,
                               ListLabels(panel, list)) < 0)
        return -1;
    std::string name;
    CheckVELDOPaths(nullptr, &name, path, FILEKIND_BATCH_FILENAMES);
    DimSave(panel, BATCHFILELISTPANEL_SAVE, true);
    ui::SetCtrlVal(panel, BATCHFILELISTPANEL_LISTFILE, name);
    if (definitions) {
        theBatch.deflistsaved = 1;
        theBatch.deflistpath = path;
        theBatch.deflistname = name;
    } else {
        BatchParameter& bp = Row(RowOn(panel, BATCHFILELISTPANEL_ROW));
        bp.listsaved = 1;
        bp.filepath = path;
        bp.filename = name;
    }
    return 0;
}

int InsertFileInBatch(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // Up and down need no file, so they are handled before the dialog is set up.
    if (control == BATCHFILELISTPANEL_UP || control == BATCHFILELISTPANEL_DOWN) {
        MoveSelectedItem(panel, BATCHFILELISTPANEL_LIST, control == BATCHFILELISTPANEL_UP);
        return 0;
    }
    const int row = RowOn(panel, BATCHFILELISTPANEL_ROW);
    int kind = -1;
    ui::GetCtrlVal(panel, BATCHFILELISTPANEL_KIND, kind);
    // A kind without an entry gives a null pointer, for which the dialog uses a general filter and
    // prompt.
    const BatchFileKind* k = FindBatchFileKind(kind);
    ui::FileDialog d;
    d.directory = DirectoryOfFileKind(kind);
    d.defaultSpec = k != nullptr ? k->filter : "*.*";
    d.typeList = d.defaultSpec;
    d.title = k != nullptr ? k->prompt : "Select a file as a batch parameter";
    d.restrictExtension = true;
    std::vector<std::string> paths;
    if (ui::MultiFileSelectPopup(d, paths) == 1 && !paths.empty()) {
        // Any button other than "before" and "after" replaces the selected item. PlaceChosenFiles
        // deletes that item even for an empty list of paths, which is why the choice is tested for
        // being non-empty first.
        const int where = control == BATCHFILELISTPANEL_INSERT_BEFORE ? -1
                          : control == BATCHFILELISTPANEL_ADD_AFTER   ? 1
                                                                      : 0;
        PlaceChosenFiles(panel, BATCHFILELISTPANEL_LIST, paths, where);
    }
    DimSave(panel, BATCHFILELISTPANEL_SAVE, false);
    Row(row).listsaved = 0;
    return 0;
}

int RemoveFileFromBatch(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const bool definitions = panel == batchdeffilepanelhandle;
    const int list = definitions ? BATCHDEFFILEPANEL_LIST : BATCHFILELISTPANEL_LIST;
    int items = 0;
    ui::GetNumListItems(panel, list, items);
    // Tested before the removal: with 2 names one would be left, so at least 3 are needed for one
    // to go.
    if (items < 3) {
        ui::MessagePopup("Warning: Number of files", "At least 2 filenames should be present in the list.");
        return 0;
    }
    int index = -1;
    ui::GetCtrlIndex(panel, list, index);
    // With no selection nothing is deleted.
    if (index >= 0) ui::DeleteListItem(panel, list, index);
    DimSave(panel, BATCHFILELISTPANEL_SAVE, false);
    if (definitions)
        theBatch.deflistsaved = 0;
    else
        Row(RowOn(panel, BATCHFILELISTPANEL_ROW)).listsaved = 0;
    return 0;
}

int CloseBatchFilePanel(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int row = RowOn(panel, BATCHFILELISTPANEL_ROW);
    std::vector<std::string> labels = ListLabels(panel, BATCHFILELISTPANEL_LIST);
    // Refused before the row is touched, so it keeps its earlier list and counts.
    if (labels.size() < 2) {
        ui::MessagePopup("Too few file names for the batch", "You should set at least two filenames");
        return -1;
    }
    for (std::string& label : labels)
        if (label.size() > static_cast<std::size_t>(BATCH_TEXT_LENGTH)) label.resize(BATCH_TEXT_LENGTH);
    BatchParameter& bp = Row(row);
    const int n = static_cast<int>(labels.size());
    // The three counts are set together from the same number. It was taken before the names are
    // moved out, because `labels` can't be relied on after that.
    bp.nvalues = bp.nfilenames = bp.numberofsteps = n;
    bp.valuelistChartype = std::move(labels);
    // The description is made from the row, so the row has to be complete by now.
    SetDescription(row, ListDescriptionOf(bp), n);
    return 0;
}

int LoadBatchParameterList(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::FileDialog d;
    d.directory = VELDO_BDF_DIRECTORY;
    d.defaultSpec = "*.bdf";
    d.typeList = "*.bdf";
    d.title = "Setting a Batch Parameter: select a file with parameter values";
    d.mode = ui::FILE_LOAD;
    std::string chosen;
    if (ui::FileSelectPopup(d, chosen) <= 0) return -1;
    const int row = RowOn(panel, BATCHFILETABLEPANEL_ROW);
    BatchParameter& bp = Row(row);
    // As for file names, the source fields are set before the read and just these four are put
    // back if it fails.
    const BatchParameter before = bp;
    bp.fromlist = 1;
    // Marks the list as numbers, where LoadFileNameList sets 1 for the same kind of file.
    bp.filenamevalues = 0;
    bp.filepath = chosen;
    CheckVELDOPaths(nullptr, &bp.filename, chosen, FILEKIND_BATCH_VALUES);
    const int n = ReadBDF(&theBatch, row);
    if (n < 0) {
        bp.fromlist = before.fromlist;
        bp.filenamevalues = before.filenamevalues;
        bp.filepath = before.filepath;
        bp.filename = before.filename;
        return -1;
    }
    bp.nvalues = bp.nparameters = n;
    bp.listsaved = 1;
    SetTable(bp.valuelist);
    // Table and text box show the same values after a load, so a later OK, which rebuilds the
    // table from the text, starts from the loaded list.
    ui::ResetTextBox(panel, BATCHFILETABLEPANEL_TEXTBOX, DisplayFormOfValues(bp.valuelist));
    DimSave(panel, BATCHFILETABLEPANEL_SAVE, true);
    return 0;
}

int SaveBatchParameterList(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::FileDialog d;
    d.directory = VELDO_BDF_DIRECTORY;
    d.defaultSpec = "*.bdf";
    d.typeList = "*.bdf";
    d.title = "Select a file to save the list of parameter values";
    d.mode = ui::FILE_SAVE;
    std::string path;
    if (ui::FileSelectPopup(d, path) <= 0) return -1;
    // The values come from the table and not from the text box, so edits to the text reach the
    // file only after UpdateTable has copied them across.
    if (SaveFileParameterListInFile(path, TableValues()) < 0) return -1;
    BatchParameter& bp = Row(RowOn(panel, BATCHFILETABLEPANEL_ROW));
    bp.listsaved = 1;
    bp.filepath = path;
    CheckVELDOPaths(nullptr, &bp.filename, path, FILEKIND_BATCH_VALUES);
    DimSave(panel, BATCHFILETABLEPANEL_SAVE, true);
    return 0;
}

int UpdateTable(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int row = RowOn(panel, BATCHFILETABLEPANEL_ROW);
    // The text box is the source and the table is overwritten, so changes typed into table cells
    // are lost here.
    std::vector<double> values = ValuesOfLines(TextBoxLines());
    // 1 is passed for the button that sorts up, -1 for the one that sorts down and 0 for any other
    // control, including the plain update.
    SortBatchValues(values, control == BATCHFILETABLEPANEL_SORT_UP     ? 1
                            : control == BATCHFILETABLEPANEL_SORT_DOWN ? -1
                                                                       : 0);
    SetTable(values);
    ui::SetTableColumnFormat(panel, BATCHFILETABLEPANEL_TABLE, 1, ui::FORMAT_DECIMAL, 8);
    // Writes the numbers back as text, so the box shows what was understood and in the same order
    // as the table.
    ui::ResetTextBox(panel, BATCHFILETABLEPANEL_TEXTBOX, DisplayFormOfValues(values));
    DimSave(panel, BATCHFILETABLEPANEL_SAVE, false);
    Row(row).listsaved = 0;
    return 0;
}

int CloseBatchParameterInputPanel(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // OK takes the text box as the final word and rebuilds the table from it, passing the update
    // id so that nothing is sorted. The other closing control skips this and accepts the table's
    // cells as they are.
    if (control == BATCHFILETABLEPANEL_OK)
        UpdateTable(panel, BATCHFILETABLEPANEL_UPDATE, ui::EVENT_COMMIT, nullptr, 0, 0);
    const int row = RowOn(panel, BATCHFILETABLEPANEL_ROW);
    std::vector<double> values = TableValues();
    if (values.empty()) {
        ui::MessagePopup("No values for the batch", "You should set at least one value");
        return -1;
    }
    BatchParameter& bp = Row(row);
    const int n = static_cast<int>(values.size());
    bp.nvalues = bp.nparameters = bp.numberofsteps = n;
    bp.valuelist = std::move(values);
    // UpdateTable has just cleared listsaved on the OK path, so the wording with a file name
    // appears only when the table is taken as it is. Five unsaved values give "unsaved list of 5
    // parameter values".
    const std::string description = bp.listsaved == 1
                                        ? "list of " + std::to_string(n) + " values saved in " + bp.filename
                                        : "unsaved list of " + std::to_string(n) + " parameter values";
    SetDescription(row, description, n);
    return 0;
}
