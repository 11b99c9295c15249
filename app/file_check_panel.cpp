// The check of the data files that the working points and the cell name.
#include "app/file_check_panel.h"

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "app/action_buttons_panel.h"
#include "control/workpoint_panel.h"
#include "datafiles/file_found.h"
#include "datafiles/paths.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_checkfilespanel.h"
#include "model/ids_secondwppanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "optics/ideal_current.h"
#include "optics/illumination_panel.h"
#include "ui/format.h"
#include "ui/ui.h"

// Files still missing. The walk sets it, CloseLine lowers it as lines are dealt with, and
// WaitOnPanel ends when it reaches 0.
int NumberOfFilesNotFound = 0;
// Lines put on the panel by the last check. Unlike NumberOfFilesNotFound it does not drop when a
// line is closed.
int NumberOfFilesNotFoundLines = 0;
// Control ids by column: 0 the label, 1 the file name box, 2 the Browse button, 3 the repair
// button. Index i in each column belongs to entry i of FileNotFoundData, so the columns and the
// entries must be resized and cleared together.
std::array<std::vector<int>, 4> FileNotFoundControls;
// The entries hold raw pointers into the working points and the checked cell, through which the
// buttons write. Those objects must therefore stay where they are while the panel is open.
std::vector<FileNotFoundEntry> FileNotFoundData;
FileCheckHooks fileCheckHooks;

namespace {

constexpr const char* kTitle = "Error whilst checking files for existence";

// Vertical distances on the panel. The first line of a group adds both: its header is placed at 45
// and its line at 70. A second line of the same group comes at 115, and a new group then has its
// header at 160 and its line at 185.
constexpr int kRowStep = 45;
constexpr int kHeaderStep = 25;
constexpr int kGrey = 0xC0C0C0;
constexpr const char* kStandardSpectrumRepair = "Set to standard AM1.5G spectrum";
constexpr const char* kGenerationRepair = "Switch to Generation from internal VELDO calculation";
constexpr const char* kGradingRepair = "Set grading to Linear";

// The light section of a working-point panel after its spectrum file changed.
void RefreshLightSection(int panel, int darkSwitch) {
    // The hook may be unset, in which case the spectrum change stands and the section is simply
    // not refreshed.
    if (fileCheckHooks.lightSection) fileCheckHooks.lightSection(panel, darkSwitch, ui::EVENT_COMMIT, nullptr, 0, -3);
}

// Groups of lines on the panel, each with its header shown above its first line.
enum Group : int { GROUP_WP, GROUP_LEFT, GROUP_RIGHT, GROUP_LAYER };

// The state of one walk over the files: what to do with a missing file, how many were counted, and
// how far down the panel the lines have come. A fresh object is made for each walk, so numbering,
// rows and header flags start over.
struct Check {
    int mode;  // 1 panel, 2 repair, 3 count
    int count = 0;
    int row = 0;
    bool wpHeader = false;
    bool leftHeader = false;
    bool rightHeader = false;
    // One flag per layer, indexed from 0. Walk clamps the layer count to MAX_NUM_LAYERS so that
    // the index stays inside this array.
    std::array<bool, MAX_NUM_LAYERS> layerHeader{};

    void Report(const std::string& text) const { VELDOErrorMessage(kTitle, text); }

    // A missing file on the panel: the next row, its group's header the first time, and the line.
    void Line(Group group, int layerIndex, const std::string& layerName, const std::string& label, int kind,
              std::string* file, const std::string& repair, int* modeField, int repairValue) {
        // The count goes up even when the panel has no room for the line, so the final total
        // includes the files that are not listed.
        ++count;
        row += kRowStep;
        bool* shown = nullptr;
        int header = 0;
        // Picks the flag and the header control of the group. The layer headers are addressed by
        // offset, so their ids must be consecutive: layer index 2 uses
        // CHECKFILESPANEL_LAYER1_HEADER + 2.
        switch (group) {
            case GROUP_WP: shown = &wpHeader, header = CHECKFILESPANEL_WP_HEADER; break;
            case GROUP_LEFT: shown = &leftHeader, header = CHECKFILESPANEL_LEFT_CONTACT_HEADER; break;
            case GROUP_RIGHT: shown = &rightHeader, header = CHECKFILESPANEL_RIGHT_CONTACT_HEADER; break;
            case GROUP_LAYER:
                shown = &layerHeader[static_cast<std::size_t>(layerIndex)];
                header = CHECKFILESPANEL_LAYER1_HEADER + layerIndex;
                break;
        }
        // The header takes the row just reserved and pushes the line down by kHeaderStep. Later
        // lines of the group skip this and follow at kRowStep.
        if (!*shown) {
            *shown = true;
            const int p = checkfilespanelhandle;
            if (group == GROUP_LAYER) ui::SetCtrlVal(p, header, ui::Format("Layer %i: %s", layerIndex + 1, layerName));
            ui::SetCtrlAttribute(p, header, ui::ATTR_TOP, row);
            ui::SetCtrlAttribute(p, header, ui::ATTR_VISIBLE, 1);
            row += kHeaderStep;
        }
        // The running count serves as the line's 1-based number. The addresses of the file name
        // and the mode field go along so that a button pressed later can change them.
        InsertFileNotFoundLine(label, kind, file, repair, row, count, modeField, repairValue);
    }
};

// Set while the panel of a check waits: a check started meanwhile (by a repair or a browse) only counts and
// leaves the panel's lines, records and counters as they are.
int panelOpen = 0;

// The panel or the control may not exist, and then only the model value changes and the display
// step is skipped.
void SetIfThere(int panel, int control, const ui::Value& value) {
    if (ui::PanelExists(panel) && ui::ControlExists(panel, control)) ui::SetCtrlVal(panel, control, value);
}

void ResetBoxIfThere(int panel, int control, const std::string& text) {
    if (ui::PanelExists(panel) && ui::ControlExists(panel, control)) ui::ResetTextBox(panel, control, text);
}

// The standard spectrum into a working point whose spectrum file is missing. False (and counted)
// when the standard spectrum is missing too.
bool SetStandardSpectrum(Check& c, WorkPoint& point, int panel, int spectrumBox, const char* which) {
    // Copied before the field is overwritten, because the message has to name the file that was
    // missing.
    const std::string missing = point.spectrumfile;
    // The search works on a local copy, since it can complete the name it is given.
    std::string standard = DEFAULT_SPECTRUM_NAME;
    if (!IsFileFound(standard, FILEKIND_SPECTRUM)) {
        c.Report(ui::Format("Spectrum file%s %s not found; the standard spectrum AM1_5G 1 sun.spe is missing too",
                            which, missing));
        // Repair mode counts only what it could not repair, and this is the place where that
        // happens. The working point keeps its missing file name.
        ++c.count;
        return false;
    }
    point.spectrumfile = DEFAULT_SPECTRUM_NAME;
    ui::ResetTextBox(panel, spectrumBox, DEFAULT_SPECTRUM_NAME);
    c.Report(ui::Format("Spectrum file%s %s not found; standard VELDO AM1.5G 1 sun spectrum set", which, missing));
    return true;
}

// Rows 1 to 4: the generation and spectrum files of a working point.
void CheckWorkPoint(Check& c, WorkPoint& point, int panel, int generationSwitch, int spectrumBox, int darkSwitch,
                    const char* which, const char* prefix, int& generationMode) {
    // The generation file matters only when generation is specified and also taken from a file.
    // With either flag off, the spectrum test further down decides.
    if (point.generationspecified == 1 && point.generationfromfile == 1 &&
        !IsFileFound(point.generationfile, FILEKIND_GENERATION)) {
        if (c.mode == FILECHECK_PANEL) {
            c.Line(GROUP_WP, 0, "", ui::Format("%sGeneration file", prefix), FILEKIND_GENERATION, &point.generationfile,
                   kGenerationRepair, &point.generationspecified, 0);
        } else if (c.mode == FILECHECK_COUNT) {
            ++c.count;
        } else {
            // The order matters: once the point leaves its generation file it depends on its
            // spectrum, so the spectrum is checked and if need be replaced next, and the panel is
            // brought up to date last, when both are settled.
            point.generationspecified = 0;
            generationMode = 0;
            SetIfThere(panel, generationSwitch, 0);
            c.Report(ui::Format("Generation file%s %s not found; illumination mode set to internal VELDO model", which,
                                point.generationfile));
            if (point.spectrumfromfile == 1 && !IsFileFound(point.spectrumfile, FILEKIND_SPECTRUM))
                SetStandardSpectrum(c, point, panel, spectrumBox, which);
            SpecifyIlluminationOrGeneration(panel, generationSwitch, ui::EVENT_COMMIT, nullptr, 0, -3);
        }
        // At most one line or count per working point. With both files missing, the panel and
        // count modes report the generation file alone; the spectrum becomes relevant only after
        // the switch to the internal model.
        return;
    }
    if (point.generationspecified == 0 && point.spectrumfromfile == 1 &&
        !IsFileFound(point.spectrumfile, FILEKIND_SPECTRUM)) {
        if (c.mode == FILECHECK_PANEL) {
            c.Line(GROUP_WP, 0, "", ui::Format("%sSpectrum file", prefix), FILEKIND_SPECTRUM, &point.spectrumfile,
                   kStandardSpectrumRepair, nullptr, 0);
        } else if (c.mode == FILECHECK_COUNT) {
            ++c.count;
        } else if (SetStandardSpectrum(c, point, panel, spectrumBox, which)) {
            // Reached only when the standard spectrum was really set; a failed replacement leaves
            // the light section as it was.
            RefreshLightSection(panel, darkSwitch);
        }
    }
}

// `side` also selects the contact: a name means the left contact's group, null means the right
// one's. The file is needed only when the filter is on and its value depends on wavelength, so the
// repair is to set wavelengthIndependent to 1.
void CheckFilter(Check& c, ContactParameters& contact, const char* side) {
    if (contact.opticalFilter == 0 || contact.wavelengthIndependent != 0) return;
    if (IsFileFound(contact.filterfile, FILEKIND_FILTER)) return;
    if (c.mode == FILECHECK_PANEL) {
        c.Line(side != nullptr ? GROUP_LEFT : GROUP_RIGHT, 0, "", "Filter file", FILEKIND_FILTER, &contact.filterfile,
               "Switch to Filter from value", &contact.wavelengthIndependent, 1);
        return;
    }
    if (c.mode == FILECHECK_COUNT) {
        ++c.count;
        return;
    }
    contact.wavelengthIndependent = 1;
    if (side != nullptr)
        c.Report(ui::Format("Filter file (%s contact) %s not found; switched to Filter from value", side,
                            contact.filterfile));
}

// A grading file (law 12) of a profile of layer `l`: listed with `label`, or repaired to a linear grading
// with the message `message` forms (from the file name as completed by the search), or counted.
template <typename Message>
void FileNotFoundAction(Check& c, const LayerParameters& layer, int l, Profile& profile, const std::string& label,
                        Message message) {
    // Only a profile whose law reads a file can lack one, so the other laws return before any
    // search is made.
    if (profile.law != LAW_FROM_FILE || IsFileFound(profile.gradingfile, FILEKIND_GRADING)) return;
    if (c.mode == FILECHECK_PANEL) {
        c.Line(GROUP_LAYER, l, layer.name, label, FILEKIND_GRADING, &profile.gradingfile, kGradingRepair, &profile.law,
               LAW_LINEAR);
        return;
    }
    if (c.mode == FILECHECK_COUNT) {
        ++c.count;
        return;
    }
    // The law is changed before the scale parameters are set, so that they are worked out for the
    // linear law. The message is a callable, which means its text is formed only in repair mode.
    profile.law = LAW_LINEAR;
    SetProfileScaleParameters(profile);
    c.Report(message());
}

// Checks the files of one layer in a fixed order: gradings, absorption, then the defects. On the
// panel this is the order of the lines under the layer's header.
void CheckLayer(Check& c, LayerParameters& layer, int l) {
    MaterialParameters& m = layer.material;
    const struct {
        Profile* profile;
        const char* label;
    } graded[] = {{&layer.composition, "Composition grading file"},
                  {&m.Eg, "Eg grading file"},
                  {&m.chi, "Chi grading file"},
                  {&m.eps, "Epsilon grading file"},
                  {&m.Nc, "NC grading file"},
                  {&m.Nv, "NV grading file"},
                  {&m.mu_n, "mu_n grading file"},
                  {&m.mu_p, "mu_p grading file"},
                  {&m.Massn, "m_e grading file"},
                  {&m.Massp, "m_h grading file"},
                  {&m.v_th_n, "v_thn grading file"},
                  {&m.v_th_p, "v_thp grading file"},
                  {&m.K_rad, "R_b_to_b grading file"},
                  {&m.c_n_auger, "Auger C_n grading file"},
                  {&m.c_p_auger, "Auger C_p grading file"}};
    for (const auto& g : graded)
        FileNotFoundAction(c, layer, l, *g.profile, g.label, [&] { return std::string(g.label); });

    LayerAbsorption& a = m.absorption;
    // Checks the absorption file of one pure material. `selected` tells whether the layer uses
    // that material, and source 1 means from a file. `source` and `file` are references into the
    // layer because the panel keeps their addresses for its buttons.
    auto absorption = [&](bool selected, int& source, std::string& file, const char* material) {
        if (!selected || source != 1 || IsFileFound(file, FILEKIND_ABSORPTION)) return;
        if (c.mode == FILECHECK_PANEL) {
            c.Line(GROUP_LAYER, l, layer.name, ui::Format("Absorption file pure %s", material), FILEKIND_ABSORPTION,
                   &file, "Switch to default absorption model", &source, 0);
            return;
        }
        if (c.mode == FILECHECK_COUNT) {
            ++c.count;
            return;
        }
        source = 0;
        c.Report(ui::Format("Layer %s: absorption file (pure %s) %s not found; absorption set to internal VELDO model",
                            layer.name, material, file));
    };
    // A layer of pure B does not need the file of A, and a layer of pure A does not need the file
    // of B; any other composition mode has both checked.
    absorption(layer.compositionMode != MATERIAL_PURE_B, a.absorptionsourceA, a.absorptionfileA, "A");
    absorption(layer.compositionMode != MATERIAL_PURE_A, a.absorptionsourceB, a.absorptionfileB, "B");

    // The stored defect count is clamped to the array size, so a count outside the range can
    // neither read past the array nor run the loop backwards.
    const int defects = std::clamp(layer.srhteller, 0, MAX_NUM_DEFECTS);
    for (int d = 0; d < defects; ++d) {
        BulkRecombinationParameters& first = layer.srh[static_cast<std::size_t>(d)][0];
        FileNotFoundAction(c, layer, l, first.Nt, "defect density", [&] {
            return ui::Format("Layer %s defect %i: Defect density grading file %s not found; Nt grading set to Linear",
                              layer.name, d, first.Nt.gradingfile);
        });
        // Optical capture files are looked at only when IPV_Mode is 1; otherwise the defect is
        // finished after its density grading.
        if (IPV_Mode != 1) continue;
        for (const auto& [capture, carrier, letter] :
             {std::tuple{&first.optCaptElectrons, "electrons", "e"}, std::tuple{&first.optCaptHoles, "holes", "h"}}) {
            // A file is needed only when optical capture is enabled and not taken from the model.
            // Electrons and holes are judged separately, so one defect can give two lines.
            if (capture->enabled == 0 || capture->fromModel != 0 || IsFileFound(capture->filename, FILEKIND_OPTCAPT))
                continue;
            if (c.mode == FILECHECK_PANEL) {
                c.Line(GROUP_LAYER, l, layer.name, ui::Format("Optical capture file of %s", letter), FILEKIND_OPTCAPT,
                       &capture->filename, "Switch to internal optical capture model", &capture->fromModel, 1);
                continue;
            }
            if (c.mode == FILECHECK_COUNT) {
                ++c.count;
                continue;
            }
            capture->fromModel = 1;
            c.Report(
                ui::Format("Layer %s defect %i: Optical capture cross section file for %s %s not found; IPV "
                           "optcapt set to internal VELDO model",
                           layer.name, d, carrier, capture->filename));
        }
    }
}

// The line of `control` (its "Browse" or repair button) when it is still open, else null.
FileNotFoundEntry* OpenLine(int control) {
    // Null both for a control that belongs to no line and for a line already dealt with. A second
    // press therefore cannot lower the count twice.
    const int n = DetermineNumberOfUnknownFile(control);
    if (n < 0 || n >= static_cast<int>(FileNotFoundData.size())) return nullptr;
    // The pointer goes into the vector and lasts until that is resized or cleared. Checks started
    // while the panel is open leave the vector alone, so the button callbacks may hold on to it.
    FileNotFoundEntry& e = FileNotFoundData[static_cast<std::size_t>(n)];
    return e.done ? nullptr : &e;
}

// A line acted on: one file fewer is missing, the line's box says what was done and its controls are dimmed.
void CloseLine(FileNotFoundEntry& e, const std::string& text) {
    const int p = checkfilespanelhandle;
    const auto n = static_cast<std::size_t>(e.line - 1);
    e.done = true;
    NumberOfFilesNotFound = std::max(NumberOfFilesNotFound - 1, 0);
    ui::SetCtrlVal(p, CHECKFILESPANEL_COUNT, NumberOfFilesNotFound);
    ui::ResetTextBox(p, FileNotFoundControls[1][n], text);
    for (const auto& column : FileNotFoundControls) ui::SetCtrlAttribute(p, column[n], ui::ATTR_DIMMED, 1);
}

// The text of the action is read back from the line's repair button, so the entry need not store
// it. The repair itself must already have been carried out by the caller.
void Repaired(FileNotFoundEntry& e) {
    std::string repair;
    ui::GetCtrlAttributeString(checkfilespanelhandle, FileNotFoundControls[3][static_cast<std::size_t>(e.line - 1)],
                               ui::ATTR_LABEL_TEXT, repair);
    CloseLine(e, "File not found. Action taken:  " + repair);
}

// Discards the lines of the previous panel check and hides what only lines show.
void ClearPanel() {
    const int p = checkfilespanelhandle;
    // The controls are discarded while their ids are still known; only then are the columns
    // emptied.
    for (const auto& column : FileNotFoundControls)
        for (int control : column) ui::DiscardCtrl(p, control);
    for (auto& column : FileNotFoundControls) column.clear();
    FileNotFoundData.clear();
    ui::SetCtrlVal(p, CHECKFILESPANEL_COUNT, 0);
    ui::SetCtrlVal(p, CHECKFILESPANEL_OVERFLOW, 0);
    // Runs over the ids from the check-again button to the last layer header, which relies on
    // these being numbered consecutively. The close button and the count stay visible.
    for (int control = CHECKFILESPANEL_CHECK_AGAIN; control <= CHECKFILESPANEL_LAYER1_HEADER + MAX_NUM_LAYERS - 1;
         ++control) {
        if (control != CHECKFILESPANEL_CLOSE && control != CHECKFILESPANEL_COUNT)
            ui::SetCtrlAttribute(p, control, ui::ATTR_VISIBLE, 0);
    }
}

// Visits everything in the order in which the panel shows it. The files of a group must be visited
// together, since a header is placed only once, above the group's first line. Both working points
// share one group.
void Walk(Check& c, CellDefinition* cell) {
    CheckWorkPoint(c, wp, actiepanelhandle, ACTIEPANEL_GENERATION_MODE, ACTIEPANEL_SPECTRUM_FILE, ACTIEPANEL_DARK, "",
                   "", Generation_Mode);
    CheckWorkPoint(c, secondwp, secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE, SECONDWPPANEL_SPECTRUM_FILE,
                   SECONDWPPANEL_DARK, " (initial wp)", "Initial WP ", secondGeneration_Mode);
    CheckFilter(c, cell->leftContact, "left");
    const int layers = std::clamp(cell->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) CheckLayer(c, cell->layer[static_cast<std::size_t>(l)], l);
    CheckFilter(c, cell->rightContact, nullptr);
}

// Shows the panel until it is closed, check-again is pressed or nothing is missing any more. True for
// check-again.
bool WaitOnPanel() {
    const int p = checkfilespanelhandle;
    ++panelOpen;
    ui::InstallPopup(p);
    bool again = false;
    // The button callbacks lower the count through CloseLine, so the popup ends by itself after
    // the last line. Files that found no room on the panel have no button, so with those the count
    // stays above 0 and close or check-again is needed.
    while (NumberOfFilesNotFound > 0) {
        int panel = 0;
        int control = 0;
        if (ui::GetUserEvent(true, panel, control) < 0) break;  // no answer can come: as closed
        if (panel != p) continue;
        if (control == CHECKFILESPANEL_CLOSE) break;
        if (control == CHECKFILESPANEL_CHECK_AGAIN) {
            again = true;
            break;
        }
    }
    ui::RemovePopup(p);
    --panelOpen;
    return again;
}

}  // namespace

// Creates the four controls of one line and records its entry. `count` is the line's 1-based
// number and is returned, or 0 when there is no room at `top`. Since rows only move down during a
// walk, once one line does not fit the following ones do not either, and the recorded lines stay
// numbered without gaps.
int InsertFileNotFoundLine(const std::string& label, int kind, std::string* fileField, const std::string& repairLabel,
                           int top, int count, int* modeField, int repairValue) {
    const int p = checkfilespanelhandle;
    int height = 0;
    ui::Value v;
    if (ui::GetPanelAttribute(p, ui::PATTR_HEIGHT, v) == 0 && std::holds_alternative<int>(v)) height = std::get<int>(v);
    // The lowest 80 units are kept free: on a panel 600 high, top 520 still fits and top 521 does
    // not. If the height cannot be read it stays 0 and the line is counted as overflow.
    if (height - 80 < top) {
        int overflow = 0;
        ui::GetCtrlVal(p, CHECKFILESPANEL_OVERFLOW, overflow);
        ui::SetCtrlVal(p, CHECKFILESPANEL_OVERFLOW, overflow + 1);
        ui::SetCtrlAttribute(p, CHECKFILESPANEL_OVERFLOW, ui::ATTR_VISIBLE, 1);
        // Check-again is offered here because the files left out can be listed only by a new
        // check, after the listed ones have been dealt with.
        ui::SetCtrlAttribute(p, CHECKFILESPANEL_CHECK_AGAIN, ui::ATTR_VISIBLE, 1);
        return 0;
    }
    ui::SetCtrlVal(p, CHECKFILESPANEL_COUNT, count);
    // Provisional while the walk runs; CanAllFilesBeFound replaces it with the full count, which
    // also covers the lines that did not fit.
    NumberOfFilesNotFound = count;
    NumberOfFilesNotFoundLines = count;

    // Makes one control at the line's height and returns its id. A button gets the text as its
    // label before creation, the other kinds get it as their value afterwards.
    auto make = [&](ui::ControlKind kind, const std::string& text, int left, int width, int height) {
        ui::NewControl spec;
        spec.kind = kind;
        spec.dataType = ui::DataType::String;
        spec.top = top;
        spec.left = left;
        spec.width = width;
        spec.height = height;
        const bool button = kind == ui::ControlKind::Command;
        if (button) spec.label = text;
        const int id = ui::NewCtrl(p, spec);
        if (!button) ui::SetCtrlVal(p, id, text);
        ui::SetCtrlAttribute(p, id, ui::ATTR_TEXT_POINT_SIZE, 15);
        if (button) ui::SetCtrlAttribute(p, id, ui::ATTR_TEXT_BGCOLOR, kGrey);
        return id;
    };
    const int labelId = make(ui::ControlKind::TextMessage, label, 5, 150, 24);
    const int fileId = make(ui::ControlKind::TextBox, fileField != nullptr ? *fileField : "", 160, 400, 40);
    const int browseId = make(ui::ControlKind::Command, "Browse", 565, 55, 24);
    const int repairId = make(ui::ControlKind::Command, repairLabel, 625, 320, 24);
    ui::SetCtrlAttribute(p, repairId, ui::ATTR_VISIBLE, 1);
    const auto n = static_cast<std::size_t>(count);
    // Grows the columns and the entries to the same length, so that index n - 1 refers to this
    // line in all of them.
    for (auto& column : FileNotFoundControls) column.resize(n, 0);
    FileNotFoundData.resize(n);
    FileNotFoundControls[0][n - 1] = labelId;
    FileNotFoundControls[1][n - 1] = fileId;
    FileNotFoundControls[2][n - 1] = browseId;
    FileNotFoundControls[3][n - 1] = repairId;
    FileNotFoundData[n - 1] = FileNotFoundEntry{count, kind, modeField, repairValue, fileField, false};

    ui::InstallCtrlCallback(p, browseId, BrowseForFile, nullptr);
    ui::ControlCallback repair = SetToModel;
    // The working points' spectrum lines carry no mode field, so SetToModel would have nothing to
    // switch. They are recognised by the address of the file name and get a callback that sets the
    // standard spectrum instead.
    if (fileField == &wp.spectrumfile) repair = StandardSpectrumToWP;
    if (fileField == &secondwp.spectrumfile) repair = StandardSpectrumToWP2;
    ui::InstallCtrlCallback(p, repairId, repair, nullptr);
    return count;
}

// The 0-based index of the line whose Browse or repair button is `control`, or -1 when there is
// none. Adding 1 gives the line number shown in its entry.
int DetermineNumberOfUnknownFile(int control) {
    const std::size_t lines = std::min(FileNotFoundControls[2].size(), FileNotFoundControls[3].size());
    for (std::size_t i = 0; i < lines; ++i)
        if (FileNotFoundControls[2][i] == control || FileNotFoundControls[3][i] == control) return static_cast<int>(i);
    return -1;
}

// The repair button of the first working point's spectrum line. It sets the name in the model and
// in the panel's box, then closes the line. Events other than commit, other panels and closed
// lines are ignored.
int StandardSpectrumToWP(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != checkfilespanelhandle) return 0;
    FileNotFoundEntry* e = OpenLine(control);
    if (e == nullptr) return 0;
    wp.spectrumfile = DEFAULT_SPECTRUM_NAME;
    ResetBoxIfThere(actiepanelhandle, ACTIEPANEL_SPECTRUM_FILE, DEFAULT_SPECTRUM_NAME);
    Repaired(*e);
    return 0;
}

// The same repair for the initial working point, whose box is on the second working-point panel.
int StandardSpectrumToWP2(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != checkfilespanelhandle) return 0;
    FileNotFoundEntry* e = OpenLine(control);
    if (e == nullptr) return 0;
    secondwp.spectrumfile = DEFAULT_SPECTRUM_NAME;
    ResetBoxIfThere(secondwppanelhandle, SECONDWPPANEL_SPECTRUM_FILE, DEFAULT_SPECTRUM_NAME);
    Repaired(*e);
    return 0;
}

int SetToModel(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != checkfilespanelhandle) return 0;
    FileNotFoundEntry* e = OpenLine(control);
    if (e == nullptr) return 0;
    // The generic repair: the value stored with the line goes into the mode field stored with it.
    // For a filter line that writes 1 to wavelengthIndependent, for a grading line LAW_LINEAR to
    // the profile's law.
    if (e->modeField != nullptr) *e->modeField = e->repairValue;
    // A working point that leaves its generation file takes the illumination: its spectrum must be there.
    auto illumination = [&](WorkPoint& point, int p, int generationSwitch, int spectrumBox) {
        SetIfThere(p, generationSwitch, e->repairValue);
        // The name in the panel's box takes precedence over the stored one when that box exists.
        // The search uses this copy, and the working point is changed only if the file is missing.
        std::string shown = point.spectrumfile;
        if (ui::PanelExists(p) && ui::ControlExists(p, spectrumBox)) ui::GetCtrlVal(p, spectrumBox, shown);
        if (!IsFileFound(shown, FILEKIND_SPECTRUM)) {
            point.spectrumfile = DEFAULT_SPECTRUM_NAME;
            ResetBoxIfThere(p, spectrumBox, DEFAULT_SPECTRUM_NAME);
        }
    };
    // Comparing addresses tells whether the line belongs to a working point's generation file, and
    // to which one. For other lines the mode field is all that changes.
    if (e->modeField == &wp.generationspecified)
        illumination(wp, actiepanelhandle, ACTIEPANEL_GENERATION_MODE, ACTIEPANEL_SPECTRUM_FILE);
    if (e->modeField == &secondwp.generationspecified)
        illumination(secondwp, secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE, SECONDWPPANEL_SPECTRUM_FILE);
    Repaired(*e);
    return 0;
}

// Replaces a missing file by one the user selects. The line's kind decides the start directory and
// the file pattern. A cancelled dialog or an unknown kind leaves the line open and the model
// unchanged.
int BrowseForFile(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != checkfilespanelhandle) return 0;
    FileNotFoundEntry* e = OpenLine(control);
    if (e == nullptr || e->fileField == nullptr) return 0;
    const struct {
        int kind;
        const std::string* directory;
        const char* pattern;
        const char* what;
    } kinds[] = {{FILEKIND_SPECTRUM, &VELDO_SPECTRUM_DIRECTORY, "*.spe", "spectrum"},
                 {FILEKIND_ABSORPTION, &VELDO_ABSORPTION_DIRECTORY, "*.abs", "absorption"},
                 {FILEKIND_FILTER, &VELDO_FILTER_DIRECTORY, "*.ftr", "filter"},
                 {FILEKIND_GENERATION, &VELDO_GENERATION_DIRECTORY, "*.gen", "generation"},
                 {FILEKIND_OPTCAPT, &VELDO_OPTCAPT_DIRECTORY, "*.opt", "optical capture cross section"},
                 {FILEKIND_GRADING, &VELDO_GRADING_DIRECTORY, "*.grd", "composition grading"}};
    const auto* k = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& x) { return x.kind == e->kind; });
    if (k == std::end(kinds)) return 0;
    ui::FileDialog dialog;
    dialog.directory = *k->directory;
    dialog.defaultSpec = k->pattern;
    dialog.typeList = k->pattern;
    dialog.title = std::string("Select a valid ") + k->what + " file";
    dialog.mode = ui::FILE_SELECT;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = true;
    std::string path;
    if (ui::FileSelectPopup(dialog, path) != ui::FILE_EXISTING) return 0;

    // The field's address then identifies what to refresh: a spectrum or a generation file of
    // either working point also updates its panel, while files of layers and contacts need nothing
    // more here.
    std::string* field = e->fileField;
    *field = path;
    // The box text is cut to 120 characters, but the field keeps the whole path. The line is
    // closed before the refresh calls below.
    CloseLine(*e, ("Unfound file replaced with:  " + path).substr(0, 120));
    if (field == &wp.spectrumfile) {
        ResetBoxIfThere(actiepanelhandle, ACTIEPANEL_SPECTRUM_FILE, path);
        RefreshLightSection(actiepanelhandle, ACTIEPANEL_DARK);
    } else if (field == &secondwp.spectrumfile) {
        ResetBoxIfThere(secondwppanelhandle, SECONDWPPANEL_SPECTRUM_FILE, path);
        RefreshLightSection(secondwppanelhandle, SECONDWPPANEL_DARK);
    } else if (field == &wp.generationfile) {
        ResetBoxIfThere(actiepanelhandle, ACTIEPANEL_GENERATION_FILE, path);
        SpecifyIlluminationOrGeneration(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, ui::EVENT_COMMIT, nullptr, 0, -3);
        ShowIdealCurrentFromGenerationFileOrModel(actiepanelhandle, &wp);
    } else if (field == &secondwp.generationfile) {
        ResetBoxIfThere(secondwppanelhandle, SECONDWPPANEL_GENERATION_FILE, path);
        SpecifyIlluminationOrGeneration(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE, ui::EVENT_COMMIT, nullptr,
                                        0, -3);
        ShowIdealCurrentFromGenerationFileOrModel(secondwppanelhandle, &secondwp);
    }
    return 0;
}

// Checks the files the cell and both working points need and returns 1 when none is missing, else
// 0. In panel mode it shows the missing ones and waits; in repair mode it switches to defaults and
// counts what could not be repaired; in count mode it changes no settings.
int CanAllFilesBeFound(int mode, CellDefinition* cell) {
    // With ErrorMessageMode other than 0 the panel is not shown and the files are repaired
    // instead.
    if (mode == FILECHECK_PANEL && ErrorMessageMode != 0) mode = FILECHECK_REPAIR;
    if (mode != FILECHECK_PANEL && mode != FILECHECK_REPAIR && mode != FILECHECK_COUNT) {
        AllFilesFound = 0;
        return 0;
    }
    // The result is returned without touching AllFilesFound or the counters, because the outer
    // check sets them when its panel closes.
    if (panelOpen > 0) {
        // A check started from the open panel: it counts on its own and leaves the panel's state alone.
        Check c{FILECHECK_COUNT};
        Walk(c, cell);
        return c.count < 1 ? 1 : 0;
    }
    bool again = true;
    while (again) {
        again = false;
        // If the panel does not exist, a panel check falls back to counting, so nothing is
        // repaired without the user having asked for it.
        const bool panel = mode == FILECHECK_PANEL && ui::PanelExists(checkfilespanelhandle);
        if (panel) ClearPanel();
        NumberOfFilesNotFound = 0;
        NumberOfFilesNotFoundLines = 0;
        Check c{panel ? FILECHECK_PANEL : (mode == FILECHECK_PANEL ? FILECHECK_COUNT : mode)};
        Walk(c, cell);
        // Taken from the walk itself, so it includes files that did not fit on the panel. While
        // the panel waits, the callbacks lower it further.
        NumberOfFilesNotFound = c.count;
        if (panel && NumberOfFilesNotFound > 0) {
            ui::SetCtrlVal(checkfilespanelhandle, CHECKFILESPANEL_COUNT, NumberOfFilesNotFound);
            again = WaitOnPanel();
        }
    }
    // Evaluated after the panel has closed: with three files missing and two lines dealt with, one
    // remains and the result is 0.
    AllFilesFound = NumberOfFilesNotFound < 1 ? 1 : 0;
    DimUnDimActionButtons();
    return AllFilesFound;
}

// Starts a panel check on a commit or a left double click; other events do nothing.
int CheckUnfoundFiles(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT || event == ui::EVENT_LEFT_DOUBLE_CLICK)
        AllFilesFound = CanAllFilesBeFound(FILECHECK_PANEL);
    return 0;
}

// Makes the callbacks known by name. The buttons of the lines do not depend on this, since
// InsertFileNotFoundLine installs theirs directly.
void RegisterFileCheckCallbacks() {
    ui::RegisterControlCallback("CheckUnfoundFiles", CheckUnfoundFiles);
    ui::RegisterControlCallback("StandardSpectrumToWP", StandardSpectrumToWP);
    ui::RegisterControlCallback("StandardSpectrumToWP2", StandardSpectrumToWP2);
    ui::RegisterControlCallback("SetToModel", SetToModel);
    ui::RegisterControlCallback("BrowseForFile", BrowseForFile);
}
