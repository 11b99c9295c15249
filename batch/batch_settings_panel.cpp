/*
 * Loads a batch settings file into theBatch and the batch panels, and writes the current batch
 * back to such a file. Loading parses the whole file first, then refills the panel controls and
 * the definition-file list, checks each row for availability and finally moves the new set-up into
 * theBatch. Saving takes the rows from theBatch, but the variation switch and the definition files
 * from the panel controls, so those controls are shared state between the two directions. The two
 * control callbacks only pick a path and pass it on.
 */
#include "batch/batch_settings_panel.h"

#include <memory>
#include <variant>
#include <vector>

#include "batch/availability.h"
#include "batch/availability_panel.h"
#include "batch/batch_panel.h"
#include "batch/batch_settings_file.h"
#include "datafiles/paths.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/line_writer.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// The variation switch and the paths of the definition-file list.
void PanelDefinitionFiles(int& vary, std::vector<std::string>& paths) {
    // Both results come from the controls, not from theBatch. The paths are appended to the
    // vector, so the caller passes an empty one.
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, vary);
    int items = 0;
    ui::GetNumListItems(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, items);
    for (int i = 0; i < items; ++i) {
        ui::Value value;
        // An item whose value cannot be read or is not a string is skipped, so there may be fewer
        // paths than list items.
        if (ui::GetValueFromIndex(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, i, value) == 0)
            if (const std::string* s = std::get_if<std::string>(&value)) paths.push_back(*s);
    }
}

// Writes the list of the definition files of the batch, by their bare names, as a list file.
int WriteActualDefinitionFileList(const std::string& path, const std::vector<std::string>& names) {
    std::string text = "actual list of definition files loaded in the batch set-up\n";
    for (const std::string& name : names) {
        std::string line = "file: " + name;
        // The limit counts the six characters of "file: ", so at most 254 bytes of a name are
        // kept. The newline is added after the cut, so a long name cannot run into the next line.
        if (line.size() > 260) line.resize(260);
        text += line + "\n";
    }
    ui::AtomicFile file;
    // The chain stops at the first step that fails, so Commit is reached only after the whole text
    // has been written.
    if (file.Open(path) < 0 || file.Write(text) < 0 || file.Commit() < 0) {
        VELDOErrorMessage(BATCH_READ_TITLE, "Unable to write the definition-file list " + path + "\n" + file.error());
        return -1;
    }
    return 0;
}

}  // namespace

// Works in two phases: up to the refusal test only local variables are filled, and from there on
// the controls and globals are changed. New checks that can refuse a file belong in the first
// phase, or a refused file would leave the panels half changed.
int SetBatchFromFile(const std::string& name) {
    std::string path;
    CheckVELDOPaths(&path, nullptr, name, FILEKIND_BATCH_SETTINGS);
    auto contents = std::make_unique<BatchFileContents>();
    std::string why;
    const int read = ReadBatchSettingsFile(path, *contents, why);
    // The caller has to deal with a missing file itself, as this is the one failure that gives no
    // message.
    if (read == -3) return -3;
    if (read == -2) {
        VELDOErrorMessage("Batch settings not read",
                          "Batch Settings File not found:\n   " + path);
        return -1;
    }
    const std::string first = "Batch Settings File: " + path + "\n";
    if (read < 0) {
        VELDOErrorMessage(BATCH_READ_TITLE, first + why);
        return -1;
    }

    // The file is sound: the batch is built anew from it.
    auto fresh = std::make_unique<BatchSetup>();
    // The accepted rows are gathered in this separate record, so theBatch keeps its old rows while
    // the new ones are being checked.
    InitialiseBatch(fresh.get());
    // A file without a display-mode line gives -1 here, and the mode in force is kept. The control
    // is set in either case.
    if (contents->displayMode >= 0) BatchDisplayMode = contents->displayMode;
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_DISPLAY_SUPPRESSED, BatchDisplayMode == 1 ? 1 : 0);
    ui::ClearListCtrl(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST);
    std::vector<std::string> names;
    std::vector<std::string> paths;
    for (const std::string& listed : contents->deffiles) {
        std::string full;
        std::string bare;
        CheckVELDOPaths(&full, &bare, listed, FILEKIND_DEFINITION);
        // A directory that bears the name of a definition file is turned away like a missing file.
        // Only the entry is dropped; the loop goes on with the next one.
        if (full.empty() || !ui::FileExists(full) || ui::DirectoryExists(full)) {
            VELDOErrorMessage(BATCH_READ_TITLE,
                              first + "Definition file not found: " + full + "\nDefinition file discarded");
            continue;
        }
        // The item shows the bare name and carries the full path as its value, which is what
        // PanelDefinitionFiles reads back when the batch is saved.
        ui::InsertListItem(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, -1, bare, full);
        names.push_back(bare);
        paths.push_back(full);
    }
    int vary = contents->vary;
    int count = static_cast<int>(names.size());
    // The count is that of the files found, not of those listed: with three names listed and one
    // file present, count is 1, so the variation is switched off and the count shown becomes 0.
    if (vary == 1 && count < 2) {
        VELDOErrorMessage(BATCH_READ_TITLE,
                          first + ui::Format("Only %i existing definition files found (should be %>= 2)", count) +
                              "\nVariation of definition files is disabled in the batch set-up");
        vary = 0;
        count = 0;
    }
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, vary);
    ui::SetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, count);
    ui::SetCtrlAttribute(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, ui::ATTR_VISIBLE, vary == 1 ? 1 : 0);
    if (vary == 1) {
        const std::string listPath = ui::MakePathname(VELDO_BDF_DIRECTORY, ACTUAL_DEFINITION_FILE_LIST);
        WriteActualDefinitionFileList(listPath, names);
        fresh->deffilenamelist = names;
        fresh->ndeffiles = count;
        fresh->deflistsaved = 1;
        fresh->deflistpath = listPath;
        fresh->deflistname = ACTUAL_DEFINITION_FILE_LIST;
    }
    // Comes after the switch and the definition-file list have been set and before the rows are
    // checked below, so that the cell information is renewed between the two.
    SetShortCellInfoForBatch();

    int accepted = 0;
    for (BatchFileRow& block : contents->rows) {
        BatchParameter& row = block.row;
        if (!block.listFile.empty()) {
            std::string full;
            std::string bare;
            CheckVELDOPaths(&full, &bare, block.listFile, FILEKIND_BATCH_VALUES);
            if (full.empty() || !ui::FileExists(full) || ui::DirectoryExists(full)) {
                VELDOErrorMessage(BATCH_READ_TITLE, first +
                                                        "Batch parameter file (list of values or list of filenames) "
                                                        "not found:\n" +
                                                        full + "\nBdf file discarded");
                // Only the link to the list file is dropped. The row itself stays and still goes
                // through the availability check below.
                row.fromlist = 0;
            } else if (row.fromlist == 1) {
                row.filename = bare;
                row.filepath = full;
            }
        }
        // A row that fails is left out and the later rows move up: if the second of three blocks
        // fails, the third lands in bp[1] and nbp becomes 2.
        if (CheckAvailability(1, row.BP1, row.BP2, row.BP3, row.BP4) == 0) {
            VELDOErrorMessage(BATCH_READ_TITLE,
                              first +
                                  ui::Format("Batch parameter %i not available with actual definitionfile(s) or "
                                             "action list",
                                             block.header) +
                                  "\nBatch parameter properties: " + block.labels[0] + "; " + block.labels[1] + "; " +
                                  block.labels[2] + "; " + block.labels[3] + "\nBatch parameter discarded");
            continue;
        }
        // The index stays inside bp because the reader refuses a file with more row blocks than
        // the batch has rows.
        copyBatchParameters(&fresh->bp[static_cast<std::size_t>(accepted)], &row);
        ++accepted;
    }
    fresh->nbp = accepted;
    // The move has to precede the two calls below, since both work on theBatch. After it, fresh is
    // no longer used.
    theBatch = std::move(*fresh);
    UpdateBatch(&theBatch, &cell_for_batch);
    // Called as if the switch had been operated, to show or hide the controls that go with it.
    // With the variation on, the name list already holds at least two names, so this call does not
    // ask for a list file.
    BatchWithDefinitionFiles(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, ui::EVENT_COMMIT, nullptr, 0, 0);
    return 0;
}

void SaveBatchSettingsInFile(int file, int comments) {
    if (file < 0) return;
    int vary = 0;
    std::vector<std::string> paths;
    PanelDefinitionFiles(vary, paths);
    WriteBatchSettings(file, comments, theBatch, BatchDisplayMode, vary, paths);
}

int SaveBatchSettingsFile(const std::string& path, int comments, const std::string& title) {
    ui::AtomicFile file;
    if (file.Open(path) < 0) {
        VELDOErrorMessage(title, "Unable to open file " + path + "\n" + file.error());
        return -1;
    }
    file.RefuseNonFiniteNumbers();
    SaveBatchSettingsInFile(file.handle(), comments);
    // Errors of the formatted writes are gathered only after the writing. Marking the file as
    // failed makes the test below skip Commit.
    if (ui::GetFmtIOError() != ui::FMT_IO_OK) file.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
    if (file.failed() || file.Commit() < 0) {
        VELDOErrorMessage(title, "Unable to write file " + path + "\n" + file.error());
        return -1;
    }
    return 0;
}

int SaveBatchSettings(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    ui::FileDialog dialog;
    dialog.directory = VELDO_BDF_DIRECTORY;
    dialog.defaultSpec = "*.sbf";
    dialog.typeList = "*.sbf; *.batch";
    dialog.title = "Select a file to save the VELDO batch settings";
    dialog.mode = ui::FILE_SAVE;
    std::string path;
    // A dialog closed without a choice ends here, and nothing is written.
    if (ui::FileSelectPopup(dialog, path) <= 0) return -1;
    return SaveBatchSettingsFile(path, 1, "Error whilst saving the batch settings") < 0 ? -1 : 0;
}

int LoadBatchSettings(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    ui::FileDialog dialog;
    dialog.directory = VELDO_BDF_DIRECTORY;
    dialog.defaultSpec = "*.sbf";
    dialog.typeList = "*.VELDOBatchFile; *.sbf";
    dialog.title = "Select a file with VELDO batch settings";
    dialog.mode = ui::FILE_LOAD;
    std::string path;
    // Only an existing file is accepted for loading, whereas the save callback also takes a new
    // name.
    if (ui::FileSelectPopup(dialog, path) != ui::FILE_EXISTING) return -1;
    SetBatchFromFile(path);
    return 0;
}

void RegisterBatchSettingsCallbacks() {
    ui::RegisterControlCallback("SaveBatchSettings", SaveBatchSettings);
    ui::RegisterControlCallback("LoadBatchSettings", LoadBatchSettings);
}
