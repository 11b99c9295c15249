// The layer panel's material save and load commands and the material options panel.
#include <string>

#include "editor/cell_edit.h"
#include "editor/layer_panel.h"
#include "model/directories.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/ids_materialsavepanel.h"
#include "model/panels.h"
#include "problemfiles/material_panel.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

// One entry of the choice ring: the text shown and the material code that GetCtrlVal later returns
// for it. The code, not the position in the ring, is what reaches the writer and the reader.
struct Choice {
    const char* label;
    int value;
};

// Replaces the ring's items and selects the first, so the caller's order sets the default.
// UpdateMatchoice is then called directly with a change event, so that the Y field fits the new
// selection even if the previous use of the panel left it the other way.
void FillRing(const std::vector<Choice>& items) {
    const int panel = materialsavepanelhandle;
    ui::ClearListCtrl(panel, MATERIALSAVEPANEL_CHOICE);
    for (const Choice& c : items) ui::InsertListItem(panel, MATERIALSAVEPANEL_CHOICE, -1, c.label, c.value);
    ui::SetCtrlIndex(panel, MATERIALSAVEPANEL_CHOICE, 0);
    UpdateMatchoice(panel, MATERIALSAVEPANEL_CHOICE, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
}

void ShowOption(int control, int visible) {
    ui::SetCtrlAttribute(materialsavepanelhandle, control, ui::ATTR_VISIBLE, visible);
}

// Shows the options panel as a modal popup until OK (true) or Cancel (false).
bool RunOptionsPanel() {
    // Each way out of the loop passes RemovePopup, so the popup never stays installed. Events of
    // other panels and of controls other than OK and Cancel are skipped here.
    const int panel = materialsavepanelhandle;
    ui::InstallPopup(panel);
    bool ok = false;
    for (;;) {
        int eventPanel = 0, control = 0;
        if (ui::GetUserEvent(true, eventPanel, control) < 0) break;  // nobody to answer: cancelled
        if (eventPanel != panel) continue;
        if (control == MATERIALSAVEPANEL_OK || control == MATERIALSAVEPANEL_CANCEL) {
            ok = control == MATERIALSAVEPANEL_OK;
            break;
        }
    }
    ui::RemovePopup(panel);
    return ok;
}

// A material file from the file dialog (the extension kept to "*.material" when saving). False
// when none was chosen or the dialog failed.
bool PickMaterialFile(const char* title, int mode, std::string& path) {
    ui::FileDialog dialog;
    dialog.title = title;
    dialog.directory = VELDO_MATERIALS_DIRECTORY;
    dialog.defaultSpec = "*.material";
    dialog.typeList = "*.material";
    dialog.mode = mode;
    dialog.restrictExtension = mode == ui::FILE_SAVE;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = true;
    // Only a positive result counts as a chosen file; zero and negative results both give false,
    // and the callers then stop without a message.
    return ui::FileSelectPopup(dialog, path) > 0;
}

// Reduces a check box to 0 or 1, the form in which the writer and reader take their section flags.
int Ticked(int control) {
    int v = 0;
    ui::GetCtrlVal(materialsavepanelhandle, control, v);
    return v != 0 ? 1 : 0;
}

}  // namespace

// Shows the composition field only while "pure Y" is selected, the one choice that needs a y.
// Besides the ring's own events, FillRing calls it with made-up arguments, so it must rely only on
// panel, control and event.
int UpdateMatchoice(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_VAL_CHANGED) return 0;
    int choice = 0;
    ui::GetCtrlVal(panel, control, choice);
    ui::SetCtrlAttribute(panel, MATERIALSAVEPANEL_Y, ui::ATTR_VISIBLE, choice == MATERIAL_PURE_Y ? 1 : 0);
    return 0;
}

// Asks for the options first and the file second, then writes through an AtomicFile. Cancelling
// either dialogue ends the command before any file is opened.
int SaveMaterial(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int panel = materialsavepanelhandle;
    ui::SetPanelAttribute(panel, ui::PATTR_TITLE, std::string("Options for saving a material"));
    // Saving and loading share this one panel, so each command sets again the texts and visibility
    // that the other changes. Loading may have hidden the section boxes and shown the file name.
    ui::SetCtrlVal(panel, MATERIALSAVEPANEL_ALSO, "Save also information on:");
    for (int c :
         {MATERIALSAVEPANEL_ALSO, MATERIALSAVEPANEL_THICKNESS, MATERIALSAVEPANEL_DOPING, MATERIALSAVEPANEL_DEFECTS})
        ShowOption(c, 1);
    ShowOption(MATERIALSAVEPANEL_FILENAME, 0);
    ui::SetCtrlAttribute(panel, MATERIALSAVEPANEL_CHOICE, ui::ATTR_LABEL_TEXT,
                         std::string("Which material do you want to save?"));
    // A uniform layer offers only the pure material it uses. With any other law all four choices
    // appear, and "both materials" comes first and is thus the default.
    const int law = current_layer.composition.law;
    if (law == LAW_UNIFORM)
        FillRing({{"pure A", MATERIAL_PURE_A}});
    else if (law == LAW_UNIFORM_PURE_B)
        FillRing({{"pure B", MATERIAL_PURE_B}});
    else
        FillRing({{"both materials", MATERIAL_BOTH},
                  {"pure A", MATERIAL_PURE_A},
                  {"pure B", MATERIAL_PURE_B},
                  {"pure Y", MATERIAL_PURE_Y}});
    // Clears ticks left from an earlier save or load, so optional sections are saved only when
    // ticked this time.
    for (int c : {MATERIALSAVEPANEL_THICKNESS, MATERIALSAVEPANEL_DOPING, MATERIALSAVEPANEL_DEFECTS})
        ui::SetCtrlVal(panel, c, 0);
    if (!RunOptionsPanel()) return 0;

    int choice = 0;
    double y = 0.0;
    ui::GetCtrlVal(panel, MATERIALSAVEPANEL_CHOICE, choice);
    ui::GetCtrlVal(panel, MATERIALSAVEPANEL_Y, y);
    const int thickness = Ticked(MATERIALSAVEPANEL_THICKNESS);
    const int doping = Ticked(MATERIALSAVEPANEL_DOPING);
    const int defects = Ticked(MATERIALSAVEPANEL_DEFECTS);

    std::string path;
    if (!PickMaterialFile("Select a file to save the VELDO material", ui::FILE_SAVE, path)) return 0;

    std::string drive, directory, name;
    ui::SplitPath(path, drive, directory, name);
    ui::AtomicFile file;
    if (file.Open(path) < 0) {
        VELDOErrorMessage(MATERIAL_SAVE_ERROR_TITLE, "The material file cannot be created (" + file.error() +
                                                         "); nothing was saved.\nfile: " + path);
        return 0;
    }
    // A result of -1 is recorded on the file object unless it already holds a failure. The single
    // test below then covers both cases, and Commit is reached only when neither reported one.
    if (SaveMaterialInFile(file.handle(), 1, choice, y, thickness, doping, defects, name) < 0) {
        if (!file.failed()) file.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
    }
    if (file.failed()) {
        file.Abandon();
        return 0;
    }
    if (file.Commit() < 0)
        VELDOErrorMessage(MATERIAL_SAVE_ERROR_TITLE, "The material file could not be written (" + file.error() +
                                                         "); the file on disk was left as it was.\nfile: " + path);
    return 0;
}

// Picks the file first, because the options offered depend on what it holds. The file is read
// twice: a quick scan for optional sections here, then the full read by ReadMaterialFromFile after
// OK.
int LoadMaterial(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    std::string path;
    if (!PickMaterialFile("Select a VELDO material-file", ui::FILE_LOAD, path)) return 0;

    const int panel = materialsavepanelhandle;
    std::string drive, directory, name;
    ui::SplitPath(path, drive, directory, name);
    ShowOption(MATERIALSAVEPANEL_FILENAME, 1);
    ui::SetCtrlVal(panel, MATERIALSAVEPANEL_FILENAME, name);
    ui::SetPanelAttribute(panel, ui::PATTR_TITLE, std::string("Options for loading a material"));
    ui::SetCtrlAttribute(panel, MATERIALSAVEPANEL_CHOICE, ui::ATTR_LABEL_TEXT,
                         std::string("Load the material properties into:"));
    const int law = current_layer.composition.law;
    std::vector<Choice> items;
    // Offers only targets that the layer's law uses. A uniform pure A layer gets one item; a
    // graded layer gets three, with pure A as the default, unlike saving. "pure Y" is never a
    // target, so the Y field stays hidden.
    if (law != LAW_UNIFORM_PURE_B) items.push_back({"pure A material", MATERIAL_PURE_A});
    if (law != LAW_UNIFORM) items.push_back({"pure B material", MATERIAL_PURE_B});
    if (law != LAW_UNIFORM && law != LAW_UNIFORM_PURE_B) items.push_back({"both materials (A and B)", MATERIAL_BOTH});
    FillRing(items);

    // Which optional sections the file holds.
    const int file = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file < 0) {
        VELDOErrorMessage(MATERIAL_READ_ERROR_TITLE, "The material file cannot be opened (" +
                                                         ui::GetFmtIOErrorString(ui::GetFmtIOError()) +
                                                         "); the layer was not changed.\nfile: " + path);
        return 0;
    }
    bool hasThickness = false, hasDoping = false, hasDefects = false;
    std::string line;
    constexpr int kScanLineLength = 120;
    // Stops as soon as all three sections are found, or at the end of the file or a read error.
    // Only the starts of lines are tested, so the length limit need not fit whole lines.
    while (!(hasThickness && hasDoping && hasDefects) && ui::ReadLine(file, line, kScanLineLength) >= 0) {
        hasThickness = hasThickness || line.starts_with("d :");
        // Either doping line is enough: a file with only an "Nd(" line still offers the doping
        // box.
        hasDoping = hasDoping || line.starts_with("Na(") || line.starts_with("Nd(");
        hasDefects = hasDefects || line.starts_with("srhrecombination");
    }
    ui::CloseFile(file);
    // Everything is hidden first, then only what the scan found is shown. A file with "d :" and
    // "Nd(" lines but no "srhrecombination" shows the heading with thickness and doping, both
    // ticked.
    for (int c :
         {MATERIALSAVEPANEL_ALSO, MATERIALSAVEPANEL_THICKNESS, MATERIALSAVEPANEL_DOPING, MATERIALSAVEPANEL_DEFECTS})
        ShowOption(c, 0);
    if (hasThickness || hasDoping || hasDefects) {
        ui::SetCtrlVal(panel, MATERIALSAVEPANEL_ALSO, "Load also information on:");
        ShowOption(MATERIALSAVEPANEL_ALSO, 1);
    }
    const std::pair<bool, int> sections[] = {{hasThickness, MATERIALSAVEPANEL_THICKNESS},
                                             {hasDoping, MATERIALSAVEPANEL_DOPING},
                                             {hasDefects, MATERIALSAVEPANEL_DEFECTS}};
    for (const auto& [present, control] : sections) {
        // The hidden boxes are set to 0 too, so a tick from an earlier use cannot linger.
        ui::SetCtrlVal(panel, control, present ? 1 : 0);
        if (present) ShowOption(control, 1);
    }
    if (!RunOptionsPanel()) return 0;

    int choice = 0;
    ui::GetCtrlVal(panel, MATERIALSAVEPANEL_CHOICE, choice);
    const int thickness = hasThickness ? Ticked(MATERIALSAVEPANEL_THICKNESS) : 0;
    const int doping = hasDoping ? Ticked(MATERIALSAVEPANEL_DOPING) : 0;
    const int defects = hasDefects ? Ticked(MATERIALSAVEPANEL_DEFECTS) : 0;
    // Must come before the file is read: the reader starts from a copy of current_layer, and the
    // panel is filled from that layer again afterwards.
    ReadMaterialParametersFromLayerPanel(&current_layer, defects);
    if (ReadMaterialFromFile(path, choice, &current_layer, thickness, doping, defects) < 0) return 0;
    // Reached only after a complete read, to show the loaded values in the layer panel.
    prepare_layerdef_panel(&current_layer, current_layer.layernumber);
    return 0;
}

// UpdateMatchoice is registered although FillRing calls it directly, because the user's own
// changes of the ring must switch the Y field as well.
void RegisterMaterialFileCallbacks() {
    ui::RegisterControlCallback("SaveMaterial", SaveMaterial);
    ui::RegisterControlCallback("LoadMaterial", LoadMaterial);
    ui::RegisterControlCallback("UpdateMatchoice", UpdateMatchoice);
}
