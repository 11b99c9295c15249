/*
 * Runs the bulk-defect part of the layer editor: the defect buttons and summaries on the layer
 * panel, and the panel on which one defect or one level is edited. DefDefect turns a click into an
 * action and copies the defect's levels from current_layer into current_defect. EditDefect then
 * waits for the answer, reads the controls back and, once accepted, stores the layer in
 * current_layers. While a panel is open, the callbacks keep controls, current_defect and
 * CurrentNtProfile in step. The panel functions share paneltype, which must be set before
 * DefineLevel reads a level.
 */
#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "editor/control_maps.h"
#include "editor/defect_edit.h"
#include "editor/defect_operations.h"
#include "editor/defect_panels.h"
#include "editor/defect_summaries.h"
#include "editor/layer_panel.h"
#include "editor/metastable_panel.h"
#include "editor/panel_controls.h"
#include "editor/panel_copies.h"
#include "editor/service_stack.h"
#include "grading/grading_panel.h"
#include "model/conversions.h"
#include "model/directories.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_defectdefpanel.h"
#include "model/ids_editmenu2panel.h"
#include "model/ids_multileveldefpanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/profile.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "optics/illumination_panel.h"
#include "ui/format.h"
#include "ui/ui.h"

// Properties that the levels of one defect have in common. refresh_bulkrecombinationdef_panel
// always shows them, but dims them when a multi-level defect or one of its levels is on the panel.
const int multiglobaldefprops[14] = {
    DEFECTDEFPANEL_ENERGY_DISTRIBUTION, DEFECTDEFPANEL_ENERGY_REFERENCE,  DEFECTDEFPANEL_EKAR,
    DEFECTDEFPANEL_EKAR_LABEL,          DEFECTDEFPANEL_NT_MODE,           DEFECTDEFPANEL_NT_LAW,
    DEFECTDEFPANEL_NT_TOTAL_1,          DEFECTDEFPANEL_NT_TOTAL_2,        DEFECTDEFPANEL_NT_PEAK_1,
    DEFECTDEFPANEL_NT_PEAK_2,           DEFECTDEFPANEL_COMMON_TITLE,      DEFECTDEFPANEL_NT_LABEL,
    DEFECTDEFPANEL_NT_PEAK_LABEL,       DEFECTDEFPANEL_DISTRIBUTION_LABEL};
// Properties that belong to a single level. They are hidden while a multi-level defect is shown
// whole, because no one level then supplies the values.
const int multisepardefprops[6] = {DEFECTDEFPANEL_SIGMA_N,     DEFECTDEFPANEL_SIGMA_P,     DEFECTDEFPANEL_ET,
                                   DEFECTDEFPANEL_LEVEL_TITLE, DEFECTDEFPANEL_SIGMA_LABEL, DEFECTDEFPANEL_ET_LABEL};
// The order is fixed by the OC_ positions below: 0 is the switch, 1 to 4 the companions of the
// model values, 5 to 8 the model values, then the select button, the file box and the source. The
// hole group must keep the same order, since the same code indexes both.
const int optcaptdefpropselecs[12] = {DEFECTDEFPANEL_ELECTRON_OPTCAPT,
                                      DEFECTDEFPANEL_ELECTRON_OPTCAPT_MODEL_TITLE,
                                      DEFECTDEFPANEL_ELECTRON_OPTCAPT_MODEL_UNITS,
                                      DEFECTDEFPANEL_ELECTRON_OPTCAPT_MODEL_NOTE,
                                      DEFECTDEFPANEL_ELECTRON_OPTCAPT_MODEL_FRAME,
                                      DEFECTDEFPANEL_ELECTRON_OPTCAPT_N,
                                      DEFECTDEFPANEL_ELECTRON_OPTCAPT_MEFF,
                                      DEFECTDEFPANEL_ELECTRON_OPTCAPT_EEFF,
                                      DEFECTDEFPANEL_ELECTRON_OPTCAPT_EMAX,
                                      DEFECTDEFPANEL_ELECTRON_OPTCAPT_SELECT,
                                      DEFECTDEFPANEL_ELECTRON_OPTCAPT_FILE,
                                      DEFECTDEFPANEL_ELECTRON_OPTCAPT_SOURCE};
const int optcaptdefpropsholes[12] = {DEFECTDEFPANEL_HOLE_OPTCAPT,
                                      DEFECTDEFPANEL_HOLE_OPTCAPT_MODEL_TITLE,
                                      DEFECTDEFPANEL_HOLE_OPTCAPT_MODEL_UNITS,
                                      DEFECTDEFPANEL_HOLE_OPTCAPT_MODEL_NOTE,
                                      DEFECTDEFPANEL_HOLE_OPTCAPT_MODEL_FRAME,
                                      DEFECTDEFPANEL_HOLE_OPTCAPT_N,
                                      DEFECTDEFPANEL_HOLE_OPTCAPT_MEFF,
                                      DEFECTDEFPANEL_HOLE_OPTCAPT_EEFF,
                                      DEFECTDEFPANEL_HOLE_OPTCAPT_EMAX,
                                      DEFECTDEFPANEL_HOLE_OPTCAPT_SELECT,
                                      DEFECTDEFPANEL_HOLE_OPTCAPT_FILE,
                                      DEFECTDEFPANEL_HOLE_OPTCAPT_SOURCE};

namespace {

// Positions within an optical-capture group.
constexpr int OC_SWITCH = 0, OC_COMPANION = 1, OC_MODEL = 5, OC_SELECT = 9, OC_FILE = 10, OC_SOURCE = 11;

using panelctl::Dim;
using panelctl::Double;
using panelctl::Int;
using panelctl::Show;
// The value starts at 0, so a query that writes nothing counts as hidden.
bool Visible(int panel, int control) {
    int v = 0;
    ui::GetCtrlAttributeInt(panel, control, ui::ATTR_VISIBLE, v);
    return v != 0;
}
std::string Text(int panel, int control) {
    std::string v;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

// The result indexes current_layers and temppaneltype, so a layer number outside the range is
// pulled to the nearest valid index.
int LayerIndex() { return std::clamp(current_layer.layernumber, 0, MAX_NUM_LAYERS - 1); }

// The density controls of the bulk-defect or the multi-level panel.
struct DensityControls {
    // These are control ids, not values. The two tables below fill them by position, and as they
    // are plain ints a swapped pair would still compile and silently drive the wrong control.
    int kind, ekar, ekarLabel, total1, total2, peak1, peak2, peakLabel, mode, law;
};
constexpr DensityControls kBulkDensity{DEFECTDEFPANEL_ENERGY_DISTRIBUTION,
                                       DEFECTDEFPANEL_EKAR,
                                       DEFECTDEFPANEL_EKAR_LABEL,
                                       DEFECTDEFPANEL_NT_TOTAL_1,
                                       DEFECTDEFPANEL_NT_TOTAL_2,
                                       DEFECTDEFPANEL_NT_PEAK_1,
                                       DEFECTDEFPANEL_NT_PEAK_2,
                                       DEFECTDEFPANEL_NT_PEAK_LABEL,
                                       DEFECTDEFPANEL_NT_MODE,
                                       DEFECTDEFPANEL_NT_LAW};
constexpr DensityControls kMultiDensity{MULTILEVELDEFPANEL_ENERGY_DISTRIBUTION,
                                        MULTILEVELDEFPANEL_EKAR,
                                        MULTILEVELDEFPANEL_EKAR_LABEL,
                                        MULTILEVELDEFPANEL_NT_TOTAL_1,
                                        MULTILEVELDEFPANEL_NT_TOTAL_2,
                                        MULTILEVELDEFPANEL_NT_PEAK_1,
                                        MULTILEVELDEFPANEL_NT_PEAK_2,
                                        MULTILEVELDEFPANEL_NT_PEAK_LABEL,
                                        MULTILEVELDEFPANEL_NT_MODE,
                                        MULTILEVELDEFPANEL_NT_LAW};

// Lets one callback serve both panels. Any other panel gives nullptr, on which the callbacks
// return without doing anything.
const DensityControls* DensityOf(int panel) {
    if (panel == defectdefpanelhandle) return &kBulkDensity;
    if (panel == multileveldefpanelhandle) return &kMultiDensity;
    return nullptr;
}

// The density of the defect under edit on a panel, its grading controls and which of them show.
void ShowDensities(int panel, const DensityControls& c) {
    // CurrentNtProfile must already hold the profile to show. Mode and law are on the panel before
    // SetNtGradingMode is called as if the user had committed the mode ring.
    ui::SetCtrlVal(panel, c.mode, CurrentNtProfile.dependence);
    ui::SetCtrlVal(panel, c.law, CurrentNtProfile.law);
    SetNtGradingMode(panel, c.mode, ui::EVENT_COMMIT, nullptr, 0, -1);
}

// The increment of a density numeric: its decade, a tenth of it below twice the decade.
void DecadeIncrement(int panel, int control) {
    // For 1.5e15 the decade is 1e15 and, being below 2e15, the step is 1e14; for 3e15 the step is
    // 1e15. Zero and negative values have no logarithm, so they use decade 1 and step 0.1.
    const double v = Double(panel, control);
    const double decade = v > 0.0 ? std::pow(10.0, std::trunc(std::log10(v))) : 1.0;
    ui::SetCtrlAttribute(panel, control, ui::ATTR_INCR_VALUE, v < 2.0 * decade ? decade / 10.0 : decade);
}

// A typed density (a peak divided by the ratio) becomes an end value of the profile under edit,
// which then goes into all four levels of the defect.
void StoreTypedDensity(bool second, double total) {
    // The dependence decides which fields are the typed ones: a uniform profile has one value for
    // all four, a position grading is given by left and right, and otherwise the values of the
    // pure materials A and B are set.
    Profile& p = CurrentNtProfile;
    if (p.dependence == DEPENDENCE_UNIFORM) {
        p.pureA = p.pureB = p.left = p.right = total;
    } else if (p.dependence == DEPENDENCE_POSITION) {
        (second ? p.right : p.left) = total;
    } else {
        (second ? p.pureB : p.pureA) = total;
    }
    // Must come before the copy loop, so that the levels receive the recalculated left and right
    // values along with the typed one.
    RecalculateLeftRightNtValue(p, current_layer);
    for (auto& level : current_defect) CopyProfile(level.Nt, p, 1.0);
}

// Carrier 0 stands for electrons; anything else gives the hole group.
const int* OpticalGroup(int carrier) { return carrier == 0 ? optcaptdefpropselecs : optcaptdefpropsholes; }

// The switch is passed separately from the record because fillin_bulkrecombinationdef_panel shows
// it as 0 while IPV_Mode is off, without changing o.enabled.
void ShowOpticalCapture(const OpticalCaptureProperties& o, const int* g, int shownSwitch) {
    const int p = defectdefpanelhandle;
    ui::SetCtrlVal(p, g[OC_SWITCH], shownSwitch);
    ui::SetCtrlVal(p, g[OC_FILE], o.filename);
    ui::SetCtrlVal(p, g[OC_MODEL + 0], o.n);
    ui::SetCtrlVal(p, g[OC_MODEL + 1], o.mEff);
    ui::SetCtrlVal(p, g[OC_MODEL + 2], o.Eeff);
    ui::SetCtrlVal(p, g[OC_MODEL + 3], o.Emax);
    ui::SetCtrlVal(p, g[OC_SOURCE], o.fromModel);
}

// Counterpart of ShowOpticalCapture. Both the file name and the model values are read whichever
// source is selected, so the choice not in use keeps its entries.
void ReadOpticalCapture(OpticalCaptureProperties& o, const int* g) {
    const int p = defectdefpanelhandle;
    o.enabled = Int(p, g[OC_SWITCH]);
    o.n = Double(p, g[OC_MODEL + 0]);
    o.mEff = Double(p, g[OC_MODEL + 1]);
    o.Eeff = Double(p, g[OC_MODEL + 2]);
    o.Emax = Double(p, g[OC_MODEL + 3]);
    o.fromModel = Int(p, g[OC_SOURCE]);
    o.filename = Text(p, g[OC_FILE]);
}

// A file is required only when the switch is on and the source is 0, the file. The test is for an
// empty name; it does not look for the file on disk.
bool MissingOpticalCaptureFile(const int* g) {
    const int p = defectdefpanelhandle;
    return Int(p, g[OC_SWITCH]) != 0 && Int(p, g[OC_SOURCE]) == 0 && Text(p, g[OC_FILE]).empty();
}

// Waits for a commit of one of the controls on `panel`; false when no answer can come.
bool WaitFor(int panel, std::initializer_list<int> controls, int& chosen) {
    // Events of other panels and of controls not in the list are taken from the queue and dropped.
    // `chosen` is written only when true is returned, so callers preset it to their cancel
    // control.
    while (true) {
        int p = 0, c = 0;
        if (ui::GetUserEvent(true, p, c) < 0) return false;
        if (p != panel) continue;
        for (int k : controls)
            if (k == c) {
                chosen = c;
                return true;
            }
    }
}

// Waits for the accept or cancel of the defect on screen (the bulk-defect panel, or the
// multi-level panel's cancel while a multi-level defect is shown whole): true for accept.
bool WaitForDefectAnswer() {
    // A negative result from GetUserEvent ends the wait as a cancel, so the loop cannot spin when
    // no more events can come.
    while (true) {
        int p = 0, c = 0;
        if (ui::GetUserEvent(true, p, c) < 0) return false;
        if (p == defectdefpanelhandle && c == DEFECTDEFPANEL_OK) return true;
        if (p == defectdefpanelhandle && c == DEFECTDEFPANEL_CANCEL) return false;
        if (p == multileveldefpanelhandle && c == MULTILEVELDEFPANEL_CANCEL) return false;
    }
}

// The edit (or creation) of defect `slot` of the layer under edit; the levels are in current_defect.
void EditDefect(int layer, int slot) {
    // A negative result ends the edit before anything was assigned, which is why
    // UnAssignActiveBulkDefectPanel is not called on this path.
    if (AssignActiveBulkDefectPanel(layer, slot) < 0) return;
    paneltype = temppaneltype[layer][slot];
    assert(paneltype != DEFPANEL_MULTILEVEL);
    // One pass handles one answer. The loop repeats only when AcceptBulkDefect returns 0; a cancel
    // or a completed accept reaches the break.
    while (true) {
        // A panel that shows one level of a multi-level defect has no answer for the whole defect,
        // so that case counts as not accepted without waiting.
        bool accepted = paneltype != DEFPANEL_MULTILEVEL && WaitForDefectAnswer();
        // The destination comes first in CopyProfile: the profile under edit goes into level 0.
        CopyProfile(current_defect[0].Nt, CurrentNtProfile, 1.0);
        // Read again because callbacks that ran during the wait may have switched the defect to
        // another panel type.
        paneltype = temppaneltype[layer][slot];
        CurrentNtProfile.dependence = Int(defectdefpanelhandle, DEFECTDEFPANEL_NT_MODE);
        CurrentNtProfile.law = Int(defectdefpanelhandle, DEFECTDEFPANEL_NT_LAW);
        // The multi-level panel gets the same mode and law, since an accepted defect is also read
        // through that panel further down.
        ui::SetCtrlVal(multileveldefpanelhandle, MULTILEVELDEFPANEL_NT_MODE, CurrentNtProfile.dependence);
        ui::SetCtrlVal(multileveldefpanelhandle, MULTILEVELDEFPANEL_NT_LAW, CurrentNtProfile.law);
        if (accepted) {
            ui::Value shown(0);
            // `shown` starts as the integer 0 and get_if yields null for another type, so the
            // multi-level panel counts as visible only on a clear nonzero answer.
            ui::GetPanelAttribute(multileveldefpanelhandle, ui::PATTR_VISIBLE, shown);
            if (const int* i = std::get_if<int>(&shown); i != nullptr && *i != 0) {
                int failed = 0;
                // With the multi-level panel on screen, its own accept routine takes the values
                // over and reports through `failed`. A nonzero value turns the accept into a
                // cancel, after telling the user.
                acceptMultilevelPanel(multileveldefpanelhandle, MULTILEVELDEFPANEL_OK, ui::EVENT_COMMIT, &failed, 1, 0);
                if (failed != 0) {
                    ui::MessagePopup("Warning", ui::Format("%s<The properties of defect %i of %s are not physical.\n"
                                                           "This definition window will be exited with CANCEL "
                                                           "instead of ACCEPT.",
                                                           slot + 1, current_layer.name));
                    accepted = false;
                }
            }
        }
        if (accepted && paneltype == DEFPANEL_SINGLE) {
            // The user has already pressed accept, so the first call reads at once (immediate 1).
            // If it returns -1 for a missing optical capture file, the loop warns and calls again
            // with immediate 0, which waits for a new accept or cancel. It therefore ends with 1
            // for read or 0 for cancelled.
            int read = DefineLevel(current_defect.data(), 0, 1);
            while (read < 0) {
                ui::MessagePopup("Warning",
                                 "Please choose an optical capture data file, or uncheck the corresponding checkbox!");
                read = DefineLevel(current_defect.data(), 0, 0);
            }
            accepted = read == 1;
            if (accepted) {
                // A single defect is saved by way of the multi-level panel: the panel is prepared,
                // the law is set on it, and the result is read back into current_defect.
                prepare_multideflev_panel();
                ui::SetCtrlVal(multileveldefpanelhandle, MULTILEVELDEFPANEL_NT_LAW, CurrentNtProfile.law);
                saveMultipanelToDefect(current_defect.data());
                // Set after the save, so that the count of one level holds in every record
                // whatever was read from the multi-level panel.
                for (auto& level : current_defect) level.numberoflevels = 1;
            }
        }
        // Zero means the defect was not taken over: the loop goes back to waiting with the panel
        // still assigned, and current_layers is left alone.
        if (accepted && AcceptBulkDefect(current_layer, slot, current_defect) == 0) continue;  // stays open
        // The layer under edit is a working copy; this puts the accepted state into the list of
        // layers.
        if (accepted) current_layers[static_cast<std::size_t>(layer)] = current_layer;
        break;
    }
    // Reached after an accept as well as after a cancel, pairing with the assignment at the start.
    UnAssignActiveBulkDefectPanel(layer, slot);
}

// Gives the index into kSummaryRing and kSummaryText, or -1 for a control that is not a summary
// text.
int SummaryText(int control) {
    if (control == LAYERDEFPANEL_SUMMARY_TEXT_1) return 0;
    if (control == LAYERDEFPANEL_SUMMARY_TEXT_2) return 1;
    return -1;
}
constexpr int kSummaryRing[2] = {LAYERDEFPANEL_SUMMARY_RING_1, LAYERDEFPANEL_SUMMARY_RING_2};
constexpr int kSummaryText[2] = {LAYERDEFPANEL_SUMMARY_TEXT_1, LAYERDEFPANEL_SUMMARY_TEXT_2};

// An empty ring has no value to read, so ring 0 falls back to defect 0 and ring 1 to defect 1.
int RingSelection(int panel, int k) {
    int items = 0;
    ui::GetNumListItems(panel, kSummaryRing[k], items);
    return items > 0 ? Int(panel, kSummaryRing[k]) : k;
}

}  // namespace

// Rebuilds the defect buttons and the two summary rings from the layer's defect count. The buttons
// are first all blanked and dimmed, then the slots in use and the next free one are enabled again,
// so no state of an earlier layer or count survives. `action` and `defect` tell what just
// happened, so that the rings can turn to the defect concerned.
void FillDefectSummaryRings(int panel, LayerParameters* layer, int action, int defect) {
    const int n = layer->srhteller;
    for (int i = 0; i < MAX_NUM_DEFECTS; ++i) {
        int remove = -1;
        // defect_control gives two ids: it returns the button and writes the matching remove
        // control through the pointer.
        const int button = defect_control(i, &remove);
        ui::SetCtrlAttribute(panel, button, ui::ATTR_TEXT_BGCOLOR, DEFECT_BUTTON_EMPTY_COLOUR);
        ui::SetCtrlAttribute(panel, button, ui::ATTR_LABEL_TEXT, std::string());
        Dim(panel, button, true);
        Show(panel, remove, false);
    }
    // The slot just after the last defect becomes the add button. When the layer is full, n equals
    // MAX_NUM_DEFECTS and there is no such slot.
    if (n >= 0 && n < MAX_NUM_DEFECTS) {
        int remove = -1;
        const int button = defect_control(n, &remove);
        ui::SetCtrlAttribute(panel, button, ui::ATTR_LABEL_TEXT, ui::Format("%s<Add a\nDefect %i", n + 1));
        ui::SetCtrlAttribute(panel, button, ui::ATTR_TEXT_BGCOLOR, DEFECT_BUTTON_ADD_COLOUR);
        Dim(panel, button, false);
    }
    for (int i = 0; i < std::min(n, MAX_NUM_DEFECTS); ++i) {
        int remove = -1;
        const int button = defect_control(i, &remove);
        ui::SetCtrlAttribute(panel, button, ui::ATTR_LABEL_TEXT, ui::Format("%s<Edit\nDefect %i", i + 1));
        ui::SetCtrlAttribute(panel, button, ui::ATTR_TEXT_BGCOLOR, DEFECT_BUTTON_EDIT_COLOUR);
        Dim(panel, button, false);
        Show(panel, remove, true);
    }
    // Ring k needs at least k + 1 defects: with one defect only the first summary shows, with none
    // both are hidden.
    for (int k = 0; k < 2; ++k) {
        Show(panel, kSummaryRing[k], k < n);
        Show(panel, kSummaryText[k], k < n);
    }
    if (n <= 0) return;

    // Enough for one or two defects, where there is nothing to choose. From three on, the user's
    // own selections are kept as far as possible.
    int sel[2] = {0, 1};
    if (n >= 3) {
        // The old selection may point past the end after a removal. With rings at 2 and 3 and
        // three defects left, both clamp to 2, and the step below separates them into 1 and 2.
        sel[0] = std::clamp(RingSelection(panel, 0), 0, n - 1);
        sel[1] = std::clamp(RingSelection(panel, 1), 0, n - 1);
        if (sel[0] > sel[1]) std::swap(sel[0], sel[1]);
        // From here on sel[0] < sel[1] holds, so the two summaries show different defects. Two
        // zeros become 0 and 1; any other equal pair moves the first one down.
        if (sel[0] == sel[1]) {
            if (sel[0] == 0)
                sel[1] = 1;
            else
                sel[0] -= 1;
        }
        if (action == DEFECTACTION_NEW) {
            // The new defect is the last one. sel[0] is already smaller than sel[1], hence below n
            // - 1, so the two stay different.
            sel[1] = n - 1;
        } else if (action == DEFECTACTION_REMOVE || action == DEFECTACTION_EDIT) {
            // The ring to change is picked so that the order survives. With rings at 1 and 3,
            // defect 2 gives 2 and 3, while defect 4 gives 1 and 4.
            const int d = std::clamp(defect, 0, n - 1);
            if (d < sel[1])
                sel[0] = d;
            else
                sel[1] = d;
        }
    }
    for (int k = 0; k < std::min(n, 2); ++k) {
        // The old selections were read above, before the lists are cleared. Labels count from 1
        // but item values from 0, and the values are what the rest of the code uses as defect
        // index.
        ui::ClearListCtrl(panel, kSummaryRing[k]);
        for (int j = 0; j < n; ++j)
            ui::InsertListItem(panel, kSummaryRing[k], -1, ui::Format("%s<Defect %i", j + 1), ui::Value(j));
        ui::SetCtrlVal(panel, kSummaryRing[k], sel[k]);
    }
}

// `which` is 1 or 2 for one summary and 0 for both; other values do nothing. The ring must be
// filled first, because its value picks the defect to describe.
int update_defect_text(int panel, LayerParameters* layer, int which) {
    if (which < 0 || which > 2) return 0;
    for (int k = 0; k < 2; ++k) {
        if (which != 0 && which != k + 1) continue;
        int items = 0;
        ui::GetNumListItems(panel, kSummaryRing[k], items);
        // Hidden or empty rings have no defect to show and are passed over.
        if (!Visible(panel, kSummaryRing[k]) || items < 1) continue;
        const int d = Int(panel, kSummaryRing[k]);
        // A value equal to the defect count is allowed and shows "none"; anything beyond it is
        // ignored.
        if (d < 0 || d > layer->srhteller) continue;
        if (d == layer->srhteller) {
            ui::ResetTextBox(panel, kSummaryText[k], "\nnone");
            continue;
        }
        // The text is replaced line by line in the existing box, by line index.
        const std::vector<std::string> lines = BulkDefectSummaryLines(*layer, d);
        for (std::size_t i = 0; i < lines.size(); ++i)
            ChangeTextBoxLine(panel, kSummaryText[k], static_cast<int>(i), lines[i]);
    }
    return 0;
}

// A control that is neither ring gives 3, which update_defect_text rejects, so nothing is redrawn.
int RefreshDefectText(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_VAL_CHANGED) return 0;
    const int which = control == LAYERDEFPANEL_SUMMARY_RING_1 ? 1 : control == LAYERDEFPANEL_SUMMARY_RING_2 ? 2 : 3;
    update_defect_text(panel, &current_layer, which);
    return 0;
}

// Runs when a thermal velocity or mobility input is committed. All eight inputs are read again,
// whichever one changed, so the material record matches the whole panel before the summaries are
// rebuilt from it.
int UpdateDefects(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const LayerTransportInputs& in = LAYERDEFPANEL_TRANSPORT_INPUTS;
    MaterialParameters& m = current_layer.material;
    // A control the panel does not have leaves the stored value untouched.
    auto read = [panel](int control, double& value) {
        if (ui::ControlExists(panel, control)) ui::GetCtrlVal(panel, control, value);
    };
    read(in.vthnA, m.v_th_n.pureA), read(in.vthnB, m.v_th_n.pureB);
    read(in.vthpA, m.v_th_p.pureA), read(in.vthpB, m.v_th_p.pureB);
    read(in.munA, m.mu_n.pureA), read(in.munB, m.mu_n.pureB);
    read(in.mupA, m.mu_p.pureA), read(in.mupB, m.mu_p.pureB);
    // The left and right values derive from the pure A and B values just read, so they are renewed
    // before the summary text is made from the layer.
    RecalculateLeftRightValues(current_layer, -1);
    update_defect_text(panel, &current_layer, 0);
    // Lets the new text appear before the remaining work is done.
    ui::ProcessDrawEvents();
    // The input is also a graded property: its law ring follows whether the two values differ.
    if (panel == layerdefpanelhandle) AllowUniform(panel, control, ui::EVENT_COMMIT, nullptr, 0, 0);
    return 0;
}

// Entry point for the mouse on the defect part of the layer panel. It first reduces the event to
// an action and a slot, then works on copies in current_defect, and finally refreshes the rings,
// the texts and the metastable switches. It returns 1 after an action, even if the edit was
// cancelled, and 0 when nothing applied or the menu was left.
int DefDefect(int panel, int control, int event, void*, int, int) {
    if (panel != layerdefpanelhandle) return 0;
    int action = DEFECTACTION_NONE, slot = -1;
    const int text = SummaryText(control);
    if (event == ui::EVENT_LEFT_CLICK) {
        // Each slot has two controls, so the loop finds both the slot and whether it was the
        // button or its remove control that was clicked.
        for (int i = 0; i < MAX_NUM_DEFECTS; ++i) {
            int remove = -1;
            const int button = defect_control(i, &remove);
            if (control == button) action = DEFECTACTION_BUTTON, slot = i;
            if (control == remove) action = DEFECTACTION_REMOVE, slot = i;
        }
    } else if ((event == ui::EVENT_LEFT_DOUBLE_CLICK || event == ui::EVENT_RIGHT_CLICK) && text >= 0) {
        int items = 0;
        ui::GetNumListItems(panel, kSummaryRing[text], items);
        // An empty ring gives slot -1, which the range check below turns away.
        slot = items > 0 ? Int(panel, kSummaryRing[text]) : -1;
        action = event == ui::EVENT_LEFT_DOUBLE_CLICK ? DEFECTACTION_EDIT : DEFECTACTION_MENU;
    }
    if (action == DEFECTACTION_NONE || slot < 0 || slot >= MAX_NUM_DEFECTS) return 0;
    // A summary can only be edited or offer its menu for a defect that exists.
    if ((action == DEFECTACTION_EDIT || action == DEFECTACTION_MENU) && slot >= current_layer.srhteller) return 0;
    // The same button edits or adds. With two defects, slots 0 and 1 edit and slot 2 starts a new
    // defect.
    if (action == DEFECTACTION_BUTTON) action = slot < current_layer.srhteller ? DEFECTACTION_EDIT : DEFECTACTION_NEW;

    const int layer = LayerIndex();
    const auto S = static_cast<std::size_t>(slot);
    // The edit changes these copies, not the layer's records; EditDefect passes them to
    // AcceptBulkDefect only after an accept. For a new defect they are overwritten with starting
    // values below.
    for (std::size_t k = 0; k < current_defect.size(); ++k)
        CopyBulkRecombinationParameters(&current_defect[k], &current_layer.srh[S][k]);

    if (action == DEFECTACTION_MENU) {
        const int m = editmenu2panelhandle;
        ui::SetCtrlAttribute(m, EDITMENU2PANEL_REMOVE, ui::ATTR_LABEL_TEXT,
                             ui::Format("%s<Remove defect %i[w2]", slot + 1));
        // Duplicating needs a free slot. Without one the entry is dimmed and its label says why.
        const bool room = current_layer.srhteller < MAX_NUM_DEFECTS;
        ui::SetCtrlAttribute(m, EDITMENU2PANEL_DUPLICATE, ui::ATTR_LABEL_TEXT,
                             room ? ui::Format("%s<Duplicate defect %i[w2]", slot + 1)
                                  : std::string("No space for duplicating a defect"));
        Dim(m, EDITMENU2PANEL_DUPLICATE, !room);
        ui::InstallPopup(m);
        int chosen = EDITMENU2PANEL_CANCEL;
        // If no event can come, the menu counts as cancelled, and the popup is still removed
        // before the function returns.
        if (!WaitFor(m, {EDITMENU2PANEL_DUPLICATE, EDITMENU2PANEL_REMOVE, EDITMENU2PANEL_CANCEL}, chosen))
            chosen = EDITMENU2PANEL_CANCEL;
        ui::RemovePopup(m);
        if (chosen == EDITMENU2PANEL_CANCEL) return 0;
        action = chosen == EDITMENU2PANEL_DUPLICATE ? DEFECTACTION_DUPLICATE : DEFECTACTION_REMOVE;
        // Holds the limit even if the dimmed entry should be reported as chosen.
        if (action == DEFECTACTION_DUPLICATE && !room) return 0;
    }

    switch (action) {
        case DEFECTACTION_REMOVE:
            remove_defect_from_layer(&current_layer, slot);
            // Keeps the slot valid for the rings. If slot 3 was removed and three defects remain,
            // min(3, 2) gives 2; if none remain, min gives -1 and max brings it back to 0.
            slot = std::max(0, std::min(slot, current_layer.srhteller - 1));
            // Removing and duplicating store the layer here; for new and edited defects EditDefect
            // does so itself, and only after an accept.
            current_layers[static_cast<std::size_t>(layer)] = current_layer;
            break;
        case DEFECTACTION_DUPLICATE:
            duplicate_defect_in_layer(&current_layer, slot);
            current_layers[static_cast<std::size_t>(layer)] = current_layer;
            break;
        case DEFECTACTION_NEW:
            for (auto& level : current_defect) {
                // All levels get starting values, not just the first, so that nothing of the
                // copied slot is left in the later ones.
                InitialiseBulkRecombinationParameters(&level, layer, slot);
                BulkRecombinationParameters1_to_2(&level);
            }
            EditDefect(layer, slot);
            break;
        default: EditDefect(layer, slot); break;
    }
    // The order matters: update_defect_text reads the selections that this call puts into the
    // rings.
    FillDefectSummaryRings(panel, &current_layer, action, slot);
    update_defect_text(panel, &current_layer, 0);
    // The defects changed: both transitions are offered again as the layer now allows.
    AllowMeta(layerdefpanelhandle, LAYERDEFPANEL_METASWITCH[0], ui::EVENT_COMMIT, nullptr, 0, 0);
    AllowMeta(layerdefpanelhandle, LAYERDEFPANEL_METASWITCH[1], ui::EVENT_COMMIT, nullptr, 0, 0);
    SetActiveInputPanel(0, 0);
    return 1;
}

// Fills in the controls and then arranges them. With one level of a multi-level defect on the
// panel, that level supplies the values; otherwise level 0 does. The result is the panel type,
// which stays in paneltype for later calls.
int prepare_bulkrecombinationdef_panel(BulkRecombinationParameters* levels, int type, int level) {
    paneltype = givePaneltype(type, level);
    assert(paneltype >= 0);
    const int shown = paneltype == DEFPANEL_MULTILEVEL ? std::clamp(level, 0, MAX_NUM_LEVELS - 1) : 0;
    fillin_bulkrecombinationdef_panel(&levels[shown]);
    return refresh_bulkrecombinationdef_panel(levels, type, level);
}

// Copies one record to the controls and makes it the defect under edit. Setting values does not
// replace user events here, so the two callbacks at the end are called by hand to bring dimming,
// peaks and the other panel into line.
void fillin_bulkrecombinationdef_panel(BulkRecombinationParameters* record) {
    const int p = defectdefpanelhandle;
    // The level kinds are worked out for the whole of current_defect, not just for the record
    // passed in.
    DetermineLevelAards(current_defect, record->defecttype);
    const EnergyDistribution& e = record->energydistribution;
    ui::SetCtrlVal(p, DEFECTDEFPANEL_DEFECT_TYPE, record->defecttype);
    ui::SetCtrlVal(p, DEFECTDEFPANEL_SIGMA_N, record->sigma_n);
    ui::SetCtrlVal(p, DEFECTDEFPANEL_SIGMA_P, record->sigma_p);
    ui::SetCtrlVal(p, DEFECTDEFPANEL_ENERGY_DISTRIBUTION, e.type);
    ui::SetCtrlVal(p, DEFECTDEFPANEL_ENERGY_REFERENCE, e.reference);
    ui::SetCtrlVal(p, DEFECTDEFPANEL_ET, e.Et);
    ui::SetCtrlVal(p, DEFECTDEFPANEL_EKAR, e.Ekar);

    // A fresh profile (law and dependence 0) is uniform, in this level and the ones after it.
    if (record->Nt.law == 0 && record->Nt.dependence == 0) {
        // The index of the record within current_defect. With index 1 and three levels, records 1
        // to 3 become uniform, cut off at MAX_NUM_LEVELS; a level count of 0 still covers the
        // record itself. A record held elsewhere is changed on its own.
        const auto first = record - current_defect.data();
        if (first >= 0 && first < MAX_NUM_LEVELS) {
            const auto last = std::min<std::ptrdiff_t>(first + std::max(record->numberoflevels, 1), MAX_NUM_LEVELS);
            for (auto k = first; k < last; ++k)
                current_defect[static_cast<std::size_t>(k)].Nt.dependence = DEPENDENCE_UNIFORM;
        } else {
            record->Nt.dependence = DEPENDENCE_UNIFORM;
        }
    }
    // ShowDensities reads CurrentNtProfile rather than the record, so the copy has to come first,
    // and after the dependence was settled above.
    CopyProfile(CurrentNtProfile, record->Nt, 1.0);
    SetProfileScaleParameters(CurrentNtProfile);
    CopyEtype(CurrentEDistribution, record->energydistribution);
    ShowDensities(p, kBulkDensity);

    // Without IPV both switches are shown as off. ToggleOpticalCapture then finds nothing switched
    // on, so merely opening the panel neither asks about generation nor turns IPV_Mode on.
    const bool ipv = IPV_Mode == 1;
    ShowOpticalCapture(record->optCaptElectrons, optcaptdefpropselecs, ipv ? record->optCaptElectrons.enabled : 0);
    ShowOpticalCapture(record->optCaptHoles, optcaptdefpropsholes, ipv ? record->optCaptHoles.enabled : 0);
    // One call is enough for both carriers, since the function handles both groups.
    ToggleOpticalCapture(p, DEFECTDEFPANEL_ELECTRON_OPTCAPT, ui::EVENT_COMMIT, nullptr, 0, 0);
    EnergyDistrCallBack(p, DEFECTDEFPANEL_ENERGY_DISTRIBUTION, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
}

// Shows, hides and dims the controls for one of three views: a single-level defect, a multi-level
// defect as a whole, or one of its levels. The numbers of the level itself are not set here;
// fillin_bulkrecombinationdef_panel does that.
int refresh_bulkrecombinationdef_panel(BulkRecombinationParameters* levels, int type, int level) {
    const int p = defectdefpanelhandle;
    paneltype = givePaneltype(type, level);
    const int slot = levels[0].defectnumber;
    const bool single = paneltype != DEFPANEL_MULTIWHOLE && paneltype != DEFPANEL_MULTILEVEL;
    const bool whole = paneltype == DEFPANEL_MULTIWHOLE;
    const bool oneLevel = paneltype == DEFPANEL_MULTILEVEL;

    // -1 marks the whole defect; otherwise this is the level index, 0 for a single-level defect.
    ui::SetCtrlVal(p, DEFECTDEFPANEL_LEVEL, whole ? -1 : oneLevel ? level : 0);
    Dim(p, DEFECTDEFPANEL_DEFECT_TYPE, oneLevel);
    Dim(p, DEFECTDEFPANEL_DEFECT_TYPE_LABEL, oneLevel);
    for (const int* g : {optcaptdefpropselecs, optcaptdefpropsholes})
        for (int k = 0; k < 12; ++k) {
            Show(p, g[k], !whole);
            // Everything but the switch starts dimmed. ToggleOpticalCapture, called below, enables
            // the controls that fit the switch and the source.
            Dim(p, g[k], k != OC_SWITCH);
        }
    for (int c : multiglobaldefprops) {
        Show(p, c, true);
        Dim(p, c, !single);
    }
    for (int c : multisepardefprops) {
        Show(p, c, !whole);
        Dim(p, c, false);
    }
    std::string title;
    if (oneLevel) {
        // The level is clamped for the lookup, and a kind outside the table gives an empty text
        // instead of an index past its end.
        const int kind = levels[std::clamp(level, 0, MAX_NUM_LEVELS - 1)].aard;
        title =
            ui::Format("%s<Level %i (%s) of Defect %i of %s", level + 1,
                       kind >= 0 && kind < NDEFLEVTYPE ? deflevTypeStrings[kind] : "", slot + 1, current_layer.name);
    } else {
        title = ui::Format("%s<Defect %i of %s", slot + 1, current_layer.name);
    }
    ui::SetCtrlVal(p, DEFECTDEFPANEL_TITLE, title);
    ui::SetCtrlAttribute(p, DEFECTDEFPANEL_TITLE, ui::ATTR_TEXT_BGCOLOR, oneLevel ? 0xFFFF00 : 0xFFFFFF);
    // The accept button reads "add" for something not yet stored. With two levels, index 1 is
    // known and gives "accept", while index 2 gives "add".
    const bool known = oneLevel ? level < levels[0].numberoflevels : slot < current_layer.srhteller;
    ui::SetCtrlAttribute(p, DEFECTDEFPANEL_OK, ui::ATTR_LABEL_TEXT, std::string(known ? "accept" : "add"));

    ShowDensities(p, kBulkDensity);
    ui::SetCtrlVal(p, DEFECTDEFPANEL_DEFECT_TYPE, type);
    ToggleOpticalCapture(p, DEFECTDEFPANEL_ELECTRON_OPTCAPT, ui::EVENT_COMMIT, nullptr, 0, 0);
    EnergyDistrCallBack(p, DEFECTDEFPANEL_ENERGY_DISTRIBUTION, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    if (oneLevel) {
        // Must follow EnergyDistrCallBack, which enables these controls again for any distribution
        // other than a single level. The width is common to the levels, so it is not editable from
        // one of them.
        Dim(p, DEFECTDEFPANEL_EKAR, true);
        Dim(p, DEFECTDEFPANEL_EKAR_LABEL, true);
    }
    return paneltype;
}

// Carries a new energy distribution to both panels, to all records of current_defect and to
// CurrentEDistribution, because the levels share one type. Only then are the peaks of the calling
// panel recalculated.
int EnergyDistrCallBack(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_VAL_CHANGED) return 0;
    const DensityControls* c = DensityOf(panel);
    if (c == nullptr) return 0;
    const int kind = Int(panel, c->kind);
    const int other = panel == defectdefpanelhandle ? multileveldefpanelhandle : defectdefpanelhandle;
    const DensityControls* o = DensityOf(other);
    ui::SetCtrlVal(other, o->kind, kind);
    const bool single = kind == ENERGYDISTR_SINGLE;
    // A single energy has no width, so the characteristic energy is dimmed on both panels.
    for (auto [p, d] : {std::pair{panel, c}, std::pair{other, o}}) {
        Dim(p, d->ekar, single);
        Dim(p, d->ekarLabel, single);
    }
    for (auto& level : current_defect) level.energydistribution.type = kind;
    CurrentEDistribution.type = kind;
    // Sent as a commit of the total: the totals stay and the peaks follow, and nothing is written
    // to the profile, as that happens only on EVENT_VAL_CHANGED.
    NtPeak_Total(panel, c->total1, ui::EVENT_COMMIT, nullptr, 0, 0);
    return 0;
}

// Keeps total and peak density consistent. A changed peak sets the totals; any other control, such
// as the total itself or the characteristic energy, sets the peaks. A value change also goes into
// the profile under edit, while a commit adjusts the step and the grading rings.
int NtPeak_Total(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT && event != ui::EVENT_VAL_CHANGED) return 0;
    const DensityControls* c = DensityOf(panel);
    if (c == nullptr) return 0;
    const int kind = Int(panel, c->kind);
    const double Ekar = Double(panel, c->ekar);
    const bool density = control == c->total1 || control == c->total2 || control == c->peak1 || control == c->peak2;
    if (density && event == ui::EVENT_COMMIT) DecadeIncrement(panel, control);
    // A distribution without a positive width has no peak: the values are left as they are.
    if (!CharacteristicEnergyUsable(kind, Ekar)) return 0;
    // The ratio is peak divided by total. With a ratio of 10, a total of 1e15 shows a peak of
    // 1e16, and a typed peak of 2e16 sets the total to 2e15.
    const double r = PeakToTotalRatio(kind, Ekar);
    const bool peakChanged = control == c->peak1 || control == c->peak2;
    if (peakChanged) {
        ui::SetCtrlVal(panel, c->total1, Double(panel, c->peak1) / r);
        ui::SetCtrlVal(panel, c->total2, Double(panel, c->peak2) / r);
    } else {
        ui::SetCtrlVal(panel, c->peak1, Double(panel, c->total1) * r);
        ui::SetCtrlVal(panel, c->peak2, Double(panel, c->total2) * r);
    }
    const bool single = kind == ENERGYDISTR_SINGLE;
    // The peaks follow the visibility of the totals on the bulk-defect panel, also when the
    // multi-level panel is the one being updated.
    Show(panel, c->peak1, !single && Visible(defectdefpanelhandle, DEFECTDEFPANEL_NT_TOTAL_1));
    Show(panel, c->peak2, !single && Visible(defectdefpanelhandle, DEFECTDEFPANEL_NT_TOTAL_2));
    Show(panel, c->peakLabel, !single);
    // The profile holds totals, so a typed peak is divided by the ratio before it is stored.
    if (event == ui::EVENT_VAL_CHANGED && density) {
        const bool second = control == c->total2 || control == c->peak2;
        const double v = Double(panel, control);
        StoreTypedDensity(second, peakChanged ? v / r : v);
    }
    if (event == ui::EVENT_COMMIT && density) AllowUniformNt(panel, control, event, nullptr, 0, 0);
    return 0;
}

// Settles the two optical capture switches against the generation mode, then dims the controls of
// both groups to match. It always works on the bulk-defect panel, whichever panel is passed.
int ToggleOpticalCapture(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int p = defectdefpanelhandle;
    (void)panel;
    int e = Int(p, DEFECTDEFPANEL_ELECTRON_OPTCAPT);
    int h = Int(p, DEFECTDEFPANEL_HOLE_OPTCAPT);
    // Optical capture needs generation from the internal calculation, so generation from file has
    // to be given up first, and only with the user's consent.
    if ((e != 0 || h != 0) && Generation_Mode == 1) {
        const int yes = ui::ConfirmPopup(
            "Warning: IPV and generation-input file cannot be active together",
            "You intend to enter optical capture properties of defects\nWhen doing so, the option 'Generation from "
            "file' will be switched to 'generation from internal VELDO calculation'.\nDo you want to continue with "
            "IPV?");
        if (yes != 1) {
            // A refusal clears both switches, not just the one clicked; the new values are put on
            // the panel below.
            e = h = 0;
            IPV_Mode = 0;
        } else {
            // The working point, the mode variable and the action panel each hold the generation
            // choice, so they are changed together.
            wp.generationspecified = 0;
            Generation_Mode = 0;
            IPV_Mode = 1;
            ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 0);
            DimLightSourceBlocks(0, actiepanelhandle);
        }
    } else if (e != 0 || h != 0) {
        IPV_Mode = 1;
    }
    ui::SetCtrlVal(p, DEFECTDEFPANEL_ELECTRON_OPTCAPT, e);
    ui::SetCtrlVal(p, DEFECTDEFPANEL_HOLE_OPTCAPT, h);
    for (int carrier = 0; carrier < 2; ++carrier) {
        const int* g = OpticalGroup(carrier);
        const bool on = (carrier == 0 ? e : h) != 0;
        const int source = Int(p, g[OC_SOURCE]);
        Dim(p, g[OC_SOURCE], !on);
        // The file box and its button are usable only with source 0, the model values and their
        // companions only with source 1. A group that is switched off is dimmed throughout, but
        // its values stay.
        Dim(p, g[OC_FILE], !(on && source == 0));
        Dim(p, g[OC_SELECT], !(on && source == 0));
        for (int k = 0; k < 4; ++k) {
            Dim(p, g[OC_MODEL + k], !(on && source == 1));
            Dim(p, g[OC_COMPANION + k], !(on && source == 1));
        }
    }
    return 0;
}

int SelectOpticalCaptureFile(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    // The button decides which file box is filled; any other control gives -1 and no dialog opens.
    const int box = control == DEFECTDEFPANEL_ELECTRON_OPTCAPT_SELECT ? DEFECTDEFPANEL_ELECTRON_OPTCAPT_FILE
                    : control == DEFECTDEFPANEL_HOLE_OPTCAPT_SELECT   ? DEFECTDEFPANEL_HOLE_OPTCAPT_FILE
                                                                      : -1;
    if (box < 0) return 0;
    ui::FileDialog dialog;
    dialog.directory = VELDO_OPTCAPT_DIRECTORY;
    dialog.defaultSpec = "*.opt";
    dialog.typeList = "*.opt";
    dialog.title = "Select a File with Optical Capture Data";
    dialog.mode = ui::FILE_SELECT;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = true;
    std::string path;
    // The box changes only when an existing file was picked, so a cancel leaves the earlier name.
    if (ui::FileSelectPopup(dialog, path) == ui::FILE_EXISTING) ui::SetCtrlVal(panel, box, path);
    return 0;
}

// Reads one level from the panel into levels[level]. It returns 1 when read, 0 for a cancel or an
// unusable level, and -1 when optical capture is switched on without a file name. With `immediate`
// 0 it first waits for accept or cancel; otherwise it reads at once.
int DefineLevel(BulkRecombinationParameters* levels, int level, int immediate) {
    if (paneltype == DEFPANEL_MULTIWHOLE) {
        // Reported before the assert, so the message is out even when the assert stops the
        // program; where asserts are disabled, the call ends as a cancel.
        VELDOErrorMessage("Defect panel",
                          "A level cannot be read while the whole multi-level defect is shown "
                          "(paneltype!=DEFPANEL_MULTIWHOLE); the level edit ends as a cancel.");
        assert(paneltype != DEFPANEL_MULTIWHOLE);
        return 0;
    }
    if (level < 0 || level >= MAX_NUM_LEVELS) return 0;
    const int p = defectdefpanelhandle;
    if (immediate == 0) {
        int chosen = DEFECTDEFPANEL_CANCEL;
        if (!WaitFor(p, {DEFECTDEFPANEL_OK, DEFECTDEFPANEL_CANCEL}, chosen) || chosen != DEFECTDEFPANEL_OK) return 0;
    }
    // Checked before the first assignment, so a -1 leaves the record as it was and the caller can
    // ask again.
    if (MissingOpticalCaptureFile(optcaptdefpropselecs) || MissingOpticalCaptureFile(optcaptdefpropsholes)) return -1;
    BulkRecombinationParameters& r = levels[level];
    // The distribution type and the density are not read here: they are common to the levels and
    // are kept up to date by the callbacks.
    r.sigma_n = Double(p, DEFECTDEFPANEL_SIGMA_N);
    r.sigma_p = Double(p, DEFECTDEFPANEL_SIGMA_P);
    r.levelnumber = level;
    r.energydistribution.reference = Int(p, DEFECTDEFPANEL_ENERGY_REFERENCE);
    r.energydistribution.Et = Double(p, DEFECTDEFPANEL_ET);
    r.energydistribution.Ekar = Double(p, DEFECTDEFPANEL_EKAR);
    ReadOpticalCapture(r.optCaptHoles, optcaptdefpropsholes);
    ReadOpticalCapture(r.optCaptElectrons, optcaptdefpropselecs);
    return 1;
}

// Refills the grading rings of both panels. With a uniform composition there is no y to follow, so
// grading on composition is offered only for the other laws.
void PossibleNtGradingModes(int compositionLaw) {
    const bool composition = compositionLaw != LAW_UNIFORM && compositionLaw != LAW_UNIFORM_PURE_B;
    for (auto [panel, ring] : {std::pair{defectdefpanelhandle, DEFECTDEFPANEL_NT_MODE},
                               std::pair{multileveldefpanelhandle, MULTILEVELDEFPANEL_NT_MODE}}) {
        // Read before the list is cleared, so the choice can be set again at the end.
        const int shown = Int(panel, ring);
        ui::ClearListCtrl(panel, ring);
        ui::InsertListItem(panel, ring, -1, "no Nt grading (uniform)", ui::Value(DEPENDENCE_UNIFORM));
        if (composition)
            ui::InsertListItem(panel, ring, -1, "Nt grading dependent: on composition y: Nt (y)",
                               ui::Value(DEPENDENCE_COMPOSITION));
        ui::InsertListItem(panel, ring, -1, "Nt grading dependent: on position x: Nt (x)",
                           ui::Value(DEPENDENCE_POSITION));
        // The earlier choice is restored, except that composition becomes uniform when it is no
        // longer in the list.
        ui::SetCtrlVal(panel, ring, !composition && shown == DEPENDENCE_COMPOSITION ? DEPENDENCE_UNIFORM : shown);
    }
}
