// Loading a definition file into the problem and setting up a new problem: the callbacks of the
// cell panel.
#include <string>

#include "app/file_check_panel.h"
#include "control/workpoint_panel.h"
#include "datafiles/line_reader.h"
#include "datafiles/paths.h"
#include "editor/flatband_contacts.h"
#include "editor/navigator.h"
#include "editor/cell_edit.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/directories.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/remarks.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "problemfiles/definition_panel.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

// The controls that only a solved working point under illumination offers.
void DimWorkPointResults() {
    // Each row pairs the address of a panel handle with a control number on that panel; the handle
    // itself is fetched when the loop dereferences it.
    const struct {
        int* panel;
        int control;
    } controls[] = {{&ebpanelhandle, 43},    {&ivpanelhandle, 53},        {&ivpanelhandle, 51}, {&cvpanelhandle, 25},
                    {&cvpanelhandle, 14},    {&cfpanelhandle, 16},        {&cfpanelhandle, 14}, {&qepanelhandle, 12},
                    {&qepanelhandle, 10},    {&acpanelhandle, 34},        {&acpanelhandle, 32}, {&actiepanelhandle, 64},
                    {&actiepanelhandle, 59}, {&generationpanelhandle, 34}};
    // A panel that does not exist, or one without the control, is passed over, so loading a file
    // does not depend on which panels have been created.
    for (const auto& c : controls)
        if (ui::PanelExists(*c.panel) && ui::ControlExists(*c.panel, c.control))
            ui::SetCtrlAttribute(*c.panel, c.control, ui::ATTR_DIMMED, 1);
}

// The edit copy and the editor's stores take the active cell.
void CopyActiveCellToEditor() {
    // Runs after zonnecel is complete: the cell goes to current_cell, and its layers and
    // interfaces go to the separate arrays the editor works on. Array entries beyond the cell's
    // counts are left as they were.
    CopyCellParameters(&current_cell, &zonnecel);
    for (int l = 0; l < zonnecel.numberoflayers && l < MAX_NUM_LAYERS; ++l)
        current_layers[static_cast<std::size_t>(l)] = zonnecel.layer[static_cast<std::size_t>(l)];
    // n layers have n - 1 interfaces: three layers fill entries 0 and 1. One layer gives the bound
    // 0 and an empty cell gives -1, so neither copies anything.
    for (int i = 0; i < zonnecel.numberoflayers - 1 && i < MAX_NUM_INTERFACES; ++i)
        current_interfaces[static_cast<std::size_t>(i)] = zonnecel.interface[static_cast<std::size_t>(i)];
}

}  // namespace

// Control runs from choosing a path, through lees_structuurfile into parameterset1, to the active
// cell zonnecel, the editor's copy and the panels. Every exit returns 0, so the result does not
// tell a caller whether a file was loaded.
int Laad_data_uit_file(int, int, int event, void* callbackData, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;

    std::string path;
    const bool handedOver = callbackData != nullptr;
    if (!handedOver) {
        ui::FileDialog dialog;
        dialog.directory = VELDO_DEFINITION_DIRECTORY;
        dialog.defaultSpec = "*.def";
        dialog.title = "Select a def-file with a VELDO problem";
        dialog.mode = ui::FILE_LOAD;
        dialog.restrictExtension = true;
        dialog.allowCancel = true;
        // Any other answer of the dialog, a cancel included, ends the command before anything has
        // been changed.
        if (ui::FileSelectPopup(dialog, path) != ui::FILE_EXISTING) return 0;
    } else {
        // The callback data is read as a C string, so whoever hands over a file must pass a
        // null-terminated name; `path` receives the resolved form. The existence test gives its
        // own message before the reader tries to open the file.
        CheckVELDOPaths(&path, nullptr, static_cast<const char*>(callbackData), FILEKIND_DEFINITION);
        long size = 0;
        if (!ui::FileExists(path, &size)) {
            VELDOErrorMessage("Def file could not be loaded", path);
            return 0;
        }
    }

    // The third argument makes the reader refuse a file without layers. On a refusal parameterset1
    // is unchanged and the active cell has not been touched yet.
    if (lees_structuurfile(path, &parameterset1, true) != 1) return 0;

    // A handed-over file: flat-band contacts get the work function of their layer. No contact
    // check for a cell without layers.
    CellDefinition& cell = parameterset1.cellParas;
    // This comes before the copy to zonnecel, so that what the check does to the contacts reaches
    // the active cell too. The left contact is held against layer 0 and the right one against the
    // last layer, index numberoflayers - 1.
    if (handedOver && cell.numberoflayers > 0) {
        CheckContactsWithActualLayerParameters(-1, &cell.leftContact, &cell.layer[0], 16);
        CheckContactsWithActualLayerParameters(+1, &cell.rightContact,
                                               &cell.layer[static_cast<std::size_t>(cell.numberoflayers - 1)], 16);
    }
    // The order matters: parameterset1 fills zonnecel, zonnecel fills the editor's copy, and the
    // panel is then prepared from that copy. Swapped steps would show the previous problem.
    parameterset1_to_2(&zonnecel, &parameterset1);
    InitialiseBlueButton();
    CopyActiveCellToEditor();
    prepare_celldef_panel(&current_cell);

    // IPV_Mode has just been set by the read. With it at 1, generation is switched off in both the
    // first and the second working point.
    if (IPV_Mode == 1) {
        Generation_Mode = 0;
        secondGeneration_Mode = 0;
        wp.generationspecified = 0;
        secondwp.generationspecified = 0;
    }
    DimWorkPointResults();

    // The names are stored after the read because taking a file over clears deffilename and
    // deffilepath. wp.deffilename holds the full path, whereas parameterset1.deffilename holds the
    // bare name that the action panel shows.
    std::string drive, directory, bare;
    ui::SplitPath(path, drive, directory, bare);
    wp.deffilename = path;
    parameterset1.deffilename = bare;
    parameterset1.deffilepath = path;
    ui::ResetTextBox(actiepanelhandle, ACTIEPANEL_PROBLEM_FILE, bare);
    ui::ProcessDrawEvents();

    // The files the problem names are checked at once, so that a missing one shows in the status.
    NumberOfFilesNotFound = 0;
    // The counters and the flag are reset before the check, so that its result does not include
    // files missing from the previous problem.
    NumberOfFilesNotFoundLines = 0;
    AllFilesFound = 1;
    CanAllFilesBeFound(FILECHECK_COUNT);
    return 0;
}

// The old cell is freed before zonnecel is initialised again, and the editor's copy is taken only
// after that. Unlike a load, this leaves the stored file names as they are.
int CreateNewProblem(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    FreeCellDefinition(&zonnecel);
    InitialiseParameterset2(&zonnecel);
    InitialiseBlueButton();
    CopyCellParameters(&current_cell, &zonnecel);
    prepare_celldef_panel(&zonnecel);
    InitializeRemarks(NEW_PROBLEM_TEXT);
    DimWorkPointResults();
    Generation_Mode = 0;
    if (ui::PanelExists(actiepanelhandle) && ui::ControlExists(actiepanelhandle, ACTIEPANEL_GENERATION_MODE))
        ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 0);
    IPV_Mode = 0;
    return 0;
}

// The strings are the keys by which callbacks are looked up, so renaming a function here does not
// rename its binding.
void RegisterDefinitionFileCallbacks() {
    ui::RegisterControlCallback("data_naar_file", data_naar_file);
    ui::RegisterControlCallback("Laad_data_uit_file", Laad_data_uit_file);
    ui::RegisterControlCallback("CreateNewProblem", CreateNewProblem);
}
