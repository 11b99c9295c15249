/*
 * Runs the metastable part of the layer panel and the modal panel that edits one transition.
 * AllowMeta handles the switch and, on a fresh switching on, calls EditMetaDefect, which assigns
 * the panel, waits for OK or Cancel and releases it again. PrepareMetadefpanel copies the stored
 * transition into current_metadef, and the control callbacks work on that copy until OK passes it
 * to AcceptMetaTransitionEdit. Link marks do not wait for OK: they go into current_layer as soon
 * as a pair is shown.
 */
#include "editor/metastable_panel.h"

#include <array>
#include <string>
#include <vector>

#include "editor/control_maps.h"
#include "editor/defect_panels.h"
#include "editor/layer_panel.h"
#include "editor/metastable_edit.h"
#include "editor/navigator.h"
#include "editor/panel_controls.h"
#include "editor/panel_copies.h"
#include "editor/service_stack.h"
#include "grading/grading_controls_panel.h"
#include "model/edit_buffers.h"
#include "model/ids_layerdefpanel.h"
#include "model/ids_metadefectpanel.h"
#include "model/layer.h"
#include "model/metastable.h"
#include "model/panels.h"
#include "model/profile.h"
#include "physics/recombination_input.h"
#include "ui/format.h"
#include "ui/ui.h"

using panelctl::Double;
using panelctl::Int;
using panelctl::Show;

namespace {

constexpr int kNote[2] = {LAYERDEFPANEL_META_NOTE_1, LAYERDEFPANEL_META_NOTE_2};

int TransitionOfSwitch(int control) {
    for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t)
        if (control == LAYERDEFPANEL_METASWITCH[t]) return t;
    return -1;
}

int TransitionOfEditButton(int control) {
    for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t)
        if (control == LAYERDEFPANEL_METADEFECT[t]) return t;
    return -1;
}

bool Shown(int panel, int control) {
    int v = 0;
    ui::GetCtrlAttributeInt(panel, control, ui::ATTR_VISIBLE, v);
    return v != 0;
}

void DimPanel(int panel, int dimmed) {
    if (panel > 0) ui::SetPanelAttribute(panel, ui::PATTR_DIMMED, dimmed);
}

bool LayerInRange(int layer) { return layer >= 0 && layer < MAX_NUM_LAYERS; }

// The layer under edit is a copy; this puts it back in its place in current_layers, and a layer
// number out of range stores nothing.
void StoreEditLayer() {
    if (LayerInRange(current_layer.layernumber))
        current_layers[static_cast<std::size_t>(current_layer.layernumber)] = current_layer;
}

// The density as the panel's fields hold it (typed values count without their commit): values at
// pure A and B, at the left and right sides for a density graded over position, or the one value of
// a uniform density (in the B field on a layer of pure B).
void ReadDensity(Profile& nt) {
    const int p = metadefectpanelhandle;
    nt.dependence = Int(p, METADEFECTPANEL_NT_MODE);
    nt.law = Int(p, METADEFECTPANEL_NT_LAW);
    const double a = Double(p, METADEFECTPANEL_NT_A);
    const double b = Double(p, METADEFECTPANEL_NT_B);
    // A uniform density ignores the law ring, and all four values get the one number so that none
    // keeps a former value.
    if (nt.dependence == DEPENDENCE_UNIFORM) {
        nt.law = LAW_UNIFORM;
        nt.pureA = nt.pureB = nt.left = nt.right =
            current_layer.composition.law == LAW_UNIFORM_PURE_B ? b : a;
    } else if (nt.law == LAW_UNIFORM) {
        nt.pureA = nt.pureB = nt.left = nt.right = a;
    } else if (nt.dependence == DEPENDENCE_POSITION) {
        nt.left = a;
        nt.right = b;
    } else {
        nt.pureA = a;
        nt.pureB = b;
    }
}

void ShowEnergies(const MetaStableDefectParameters& m) {
    const int p = metadefectpanelhandle;
    ui::SetCtrlVal(p, METADEFECTPANEL_E_EC, m.Eact_EC);
    ui::SetCtrlVal(p, METADEFECTPANEL_E_HE, m.Eact_HE);
    ui::SetCtrlVal(p, METADEFECTPANEL_E_EE, m.Eact_EE);
    ui::SetCtrlVal(p, METADEFECTPANEL_E_HC, m.Eact_HC);
    ui::SetCtrlVal(p, METADEFECTPANEL_E_TR, m.Eact_TR);
}

}  // namespace

// Returns how many pairs the ring offers. When the pair in current_metadef is not among them, the
// first one is written into it, so that ring and record name the same pair; with no pairs the ring
// stays empty and the record as it was.
int fill_meta_chargestates(const LayerParameters& layer, int transition) {
    const int p = metadefectpanelhandle;
    ui::ClearListCtrl(p, METADEFECTPANEL_PAIR);
    const std::vector<MetaPair> pairs = PossibleMetaPairs(layer, transition);
    for (const MetaPair& pair : pairs) {
        std::string label;
        const int code = MakeMetaRingCode(pair.donor, pair.acceptor, pair.donorchargestate, &label);
        ui::InsertListItem(p, METADEFECTPANEL_PAIR, -1, label, ui::Value(code));
    }
    if (pairs.empty()) return 0;
    int index = FindMetaPair(pairs, current_metadef);
    if (index < 0) {
        index = 0;
        current_metadef.DonorDefect = pairs[0].donor;
        current_metadef.AcceptorDefect = pairs[0].acceptor;
        current_metadef.donorchargestate = pairs[0].donorchargestate;
    }
    // Items were appended in the order of pairs, so an index into pairs is also the ring's index.
    ui::SetCtrlIndex(p, METADEFECTPANEL_PAIR, index);
    return static_cast<int>(pairs.size());
}

// Loads a transition for editing; the result is 1, or -1 for a bad number or a layer that offers
// no pair. The order matters: current_metadef is filled first, since the later steps show it,
// complete it and derive from it.
int PrepareMetadefpanel(int transition) {
    if (transition < 0 || transition >= MAX_NUM_METATRANSITIONS) return -1;
    const int p = metadefectpanelhandle;
    MetaStableDefectParameters& m = current_layer.metadefect[static_cast<std::size_t>(transition)];
    // The reference is to the layer's own record, so this change of dependence lands in
    // current_layer too, before the copies are taken.
    if (m.NtProfile.dependence == DEPENDENCE_COMPOSITION && m.NtProfile.law == LAW_UNIFORM)
        m.NtProfile.dependence = DEPENDENCE_UNIFORM;
    CopyProfile(CurrentNtProfile, m.NtProfile, 1.0);
    SetProfileScaleParameters(CurrentNtProfile);
    current_metadef = m;
    current_metadef.transitionnumber = transition;
    // The density's rings: the law ring opens the grading panel for the transition under edit, the
    // mode ring shows the stored density (its refresh form).
    ui::InstallCtrlCallback(p, METADEFECTPANEL_NT_LAW, SetGradingParameters, &current_layer);
    FillDensityModeRing(p, METADEFECTPANEL_NT_MODE, "Nt", current_layer.composition.law,
                        CurrentNtProfile.dependence);
    SetNtGradingMode(p, METADEFECTPANEL_NT_MODE, ui::EVENT_COMMIT, nullptr, 0, -1);
    if (fill_meta_chargestates(current_layer, transition) < 1) return -1;
    // Calling the callback directly does for the shown pair what a user's choice does: link it and
    // fill in the cross sections.
    UpdateCurrentMetaDef(p, METADEFECTPANEL_PAIR, ui::EVENT_COMMIT, nullptr, 0, 0);
    int code = 0;
    // Mode 0 turns the stored flags into the ring's code; UpdateCurrentMetaDef uses mode 1 for the
    // way back.
    interpretEactgiven(&code, current_metadef.Eactderived, 0);
    ui::SetCtrlVal(p, METADEFECTPANEL_GIVEN_ENERGIES, code);
    // Energies and reference level must be on the panel before the GIVEN_ENERGIES call below,
    // because UpdateActivationEnergies reads them from the controls and would otherwise take what
    // the panel showed before.
    ShowEnergies(current_metadef);
    ui::SetCtrlVal(p, METADEFECTPANEL_REFERENCE, current_metadef.referencelevel);
    ui::SetCtrlVal(p, METADEFECTPANEL_TYPE, current_metadef.metastabilitytype);
    ui::SetCtrlVal(p, METADEFECTPANEL_ELECTRON_PROCESS, current_metadef.electronprocess);
    ui::SetCtrlVal(p, METADEFECTPANEL_HOLE_PROCESS, current_metadef.holeprocess);
    UpdateCurrentMetaDef(p, METADEFECTPANEL_GIVEN_ENERGIES, ui::EVENT_COMMIT, nullptr, 0, 0);
    // Comes after both process controls are set: for type 0 it leaves them as stored, for other
    // types it overrides them.
    SetCaptureProcessesForUser(p, METADEFECTPANEL_TYPE, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::SetCtrlVal(p, METADEFECTPANEL_PHONON_FREQUENCY, current_metadef.phononfrequency);
    ui::SetCtrlVal(p, METADEFECTPANEL_INITIAL_ACCEPTOR, current_metadef.initialacceptorconfiguration);
    std::string heading;
    ui::Fmt(heading, "%s<Metastable transition %i of %s", transition + 1, current_layer.name);
    ui::SetCtrlVal(p, METADEFECTPANEL_TITLE, heading);
    return 1;
}

void WriteMetaCaptureCrossSectionDetails(int configuration, const BulkRecombinationParameters& level, int defect,
                                         int levelIndex) {
    const std::array<std::string, 2> texts = MetaCaptureCrossSectionTexts(configuration, level, defect, levelIndex);
    const int p = metadefectpanelhandle;
    ui::SetCtrlVal(p, configuration == 0 ? METADEFECTPANEL_SIGMA_DON_N_SOURCE : METADEFECTPANEL_SIGMA_ACC_N_SOURCE,
                   texts[0]);
    ui::SetCtrlVal(p, configuration == 0 ? METADEFECTPANEL_SIGMA_DON_P_SOURCE : METADEFECTPANEL_SIGMA_ACC_P_SOURCE,
                   texts[1]);
}

// Reads the five energies and the reference level from the controls, derives, and writes all five
// energies back so that the panel shows the result. A caller must therefore put its values on the
// controls first.
int UpdateActivationEnergies(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT && event != ui::EVENT_VAL_CHANGED) return 0;
    const int p = metadefectpanelhandle;
    MetaStableDefectParameters& m = current_metadef;
    m.Eact_EC = Double(p, METADEFECTPANEL_E_EC);
    m.Eact_HE = Double(p, METADEFECTPANEL_E_HE);
    m.Eact_EE = Double(p, METADEFECTPANEL_E_EE);
    m.Eact_HC = Double(p, METADEFECTPANEL_E_HC);
    m.Eact_TR = Double(p, METADEFECTPANEL_E_TR);
    m.referencelevel = Int(p, METADEFECTPANEL_REFERENCE);
    DeriveActivationEnergies(&m, current_layer.material.Eg.right);
    ShowEnergies(m);
    return 0;
}

int UpdateCurrentMetaDef(int panel, int control, int event, void* data, int eventData1, int eventData2) {
    if (event != ui::EVENT_COMMIT && event != ui::EVENT_VAL_CHANGED) return 0;
    const int p = metadefectpanelhandle;
    MetaStableDefectParameters& m = current_metadef;
    switch (control) {
        case METADEFECTPANEL_PAIR: {
            int index = -1;
            ui::GetCtrlIndex(p, METADEFECTPANEL_PAIR, index);
            if (index < 0) return 0;  // an empty ring names no pair
            interpreteMetaRingCode(Int(p, METADEFECTPANEL_PAIR), &m.DonorDefect, &m.AcceptorDefect,
                                   &m.donorchargestate);
            int kd = -1, ka = -1;
            // On failure the record already names the new pair, but its cross sections, their
            // fields and the link marks are as before.
            if (LinkMetaPair(&current_layer, &m, &kd, &ka) == 0) return 0;
            ui::SetCtrlVal(p, METADEFECTPANEL_SIGMA_DON_N, m.sigma_don_n);
            ui::SetCtrlVal(p, METADEFECTPANEL_SIGMA_DON_P, m.sigma_don_p);
            ui::SetCtrlVal(p, METADEFECTPANEL_SIGMA_ACC_N, m.sigma_acc_n);
            ui::SetCtrlVal(p, METADEFECTPANEL_SIGMA_ACC_P, m.sigma_acc_p);
            const auto& donor = current_layer.srh[static_cast<std::size_t>(m.DonorDefect)];
            const auto& acceptor = current_layer.srh[static_cast<std::size_t>(m.AcceptorDefect)];
            WriteMetaCaptureCrossSectionDetails(0, donor[static_cast<std::size_t>(kd)], m.DonorDefect, kd);
            WriteMetaCaptureCrossSectionDetails(1, acceptor[static_cast<std::size_t>(ka)], m.AcceptorDefect, ka);
            return 0;
        }
        case METADEFECTPANEL_GIVEN_ENERGIES: {
            int code = Int(p, METADEFECTPANEL_GIVEN_ENERGIES);
            interpretEactgiven(&code, m.Eactderived, 1);
            // Derived energies are dimmed, which leaves the given ones for typing; the flags were
            // just set from the ring's code.
            panelctl::Dim(p, METADEFECTPANEL_E_EC, m.Eactderived[EACT_FLAG_EC] != 0);
            panelctl::Dim(p, METADEFECTPANEL_E_EE, m.Eactderived[EACT_FLAG_EE] != 0);
            panelctl::Dim(p, METADEFECTPANEL_E_HC, m.Eactderived[EACT_FLAG_HC] != 0);
            panelctl::Dim(p, METADEFECTPANEL_E_HE, m.Eactderived[EACT_FLAG_HE] != 0);
            panelctl::Dim(p, METADEFECTPANEL_E_TR, m.Eactderived[EACT_FLAG_TR] != 0);
            return UpdateActivationEnergies(panel, control, event, data, eventData1, eventData2);
        }
        case METADEFECTPANEL_ELECTRON_PROCESS:
        case METADEFECTPANEL_HOLE_PROCESS: {
            const bool electrons = control == METADEFECTPANEL_ELECTRON_PROCESS;
            int& mine = electrons ? m.electronprocess : m.holeprocess;
            int& other = electrons ? m.holeprocess : m.electronprocess;
            mine = Int(p, control) != 0 ? 1 : 0;
            // Switching one process on turns the other off: electrons at 1 set holes to 0 in
            // record and panel. Switching one off leaves the other alone, so both may be 0.
            if (mine == 1) {
                other = 0;
                ui::SetCtrlVal(p, electrons ? METADEFECTPANEL_HOLE_PROCESS : METADEFECTPANEL_ELECTRON_PROCESS, 0);
            }
            return UpdateActivationEnergies(panel, control, event, data, eventData1, eventData2);
        }
        case METADEFECTPANEL_PHONON_FREQUENCY: m.phononfrequency = Double(p, control); return 0;
        case METADEFECTPANEL_INITIAL_ACCEPTOR: m.initialacceptorconfiguration = Double(p, control); return 0;
        default: return 0;
    }
}

// Lets the type decide the processes. Type 0 leaves the choice to the user and keeps what is set;
// type 1 gives electrons 1 and holes 0; any other type gives 0 and 0. Processes fixed by the type
// are dimmed.
int SetCaptureProcessesForUser(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int p = metadefectpanelhandle;
    MetaStableDefectParameters& m = current_metadef;
    m.metastabilitytype = Int(p, METADEFECTPANEL_TYPE);
    if (m.metastabilitytype == 0) {
        panelctl::Dim(p, METADEFECTPANEL_ELECTRON_PROCESS, false);
        panelctl::Dim(p, METADEFECTPANEL_HOLE_PROCESS, false);
        return 0;
    }
    m.holeprocess = 0;
    m.electronprocess = m.metastabilitytype == 1 ? 1 : 0;
    ui::SetCtrlVal(p, METADEFECTPANEL_ELECTRON_PROCESS, m.electronprocess);
    ui::SetCtrlVal(p, METADEFECTPANEL_HOLE_PROCESS, m.holeprocess);
    // The switches are set before this call because it reads the electron switch back from the
    // panel; it then derives the energies anew.
    UpdateCurrentMetaDef(p, METADEFECTPANEL_ELECTRON_PROCESS, ui::EVENT_COMMIT, nullptr, 0, 0);
    panelctl::Dim(p, METADEFECTPANEL_ELECTRON_PROCESS, true);
    panelctl::Dim(p, METADEFECTPANEL_HOLE_PROCESS, true);
    return 0;
}

// Opens the panel for a transition and returns 1, or -1 when it stays closed. Preparing comes
// first because it finds out whether there is a pair to edit. Each success needs one
// UnAssignActiveMetaDefPanel, which takes the entry off the service stack again.
int AssignActiveMetaDefPanel(int layer, int transition) {
    if (!LayerInRange(layer) || transition < 0 || transition >= MAX_NUM_METATRANSITIONS) return -1;
    if (PrepareMetadefpanel(transition) < 0) return -1;
    DimMetaDefectButton(transition, 1);
    if (IncrementServiceStack(INPUT_METADEFECT, layer + 1, 0, 0, 0, 0, 0, 1) < 0) {
        // The button was dimmed ahead of the stack entry, so a refused entry has to undo that.
        DimMetaDefectButton(transition, 0);
        return -1;
    }
    const auto T = static_cast<std::size_t>(transition);
    // Entry 2 of this array holds the layer number, not a panel; entries 0 and 1 are the handles,
    // which is why the loop in UnAssignActiveMetaDefPanel stops before 2.
    metadefpanelhandles[2] = layer;
    // The hidden duplicate marks this transition as open; an older one is discarded first so that
    // its handle is not lost.
    if (metadefpanelhandles[T] != 0) ui::DiscardPanel(metadefpanelhandles[T]);
    metadefpanelhandles[T] = ui::DuplicatePanel(metadefectpanelhandle);
    if (metadefpanelhandles[T] > 0) ui::HidePanel(metadefpanelhandles[T]);
    DimPanel(metadefectpanelhandle, 1);
    ui::DisplayPanel(metadefectpanelhandle);
    bluebuttoncell = 1;
    bluebuttonlayer = 1;
    SetBlueButtonCell(1);
    SetBlueButtonLayer(1);
    for (int panel :
         {layerdefpanelhandle, ifpanelhandle, defectdefpanelhandle, defectdef2panelhandle, gradingpanelhandle})
        DimPanel(panel, 1);
    DimPanel(metadefectpanelhandle, 0);
    ui::DisplayPanel(metadefectpanelhandle);
    ui::SetActivePanel(metadefectpanelhandle);
    return 1;
}

void UnAssignActiveMetaDefPanel(int, int transition) {
    if (transition < 0 || transition >= MAX_NUM_METATRANSITIONS) return;
    DecrementServiceStack();
    const auto T = static_cast<std::size_t>(transition);
    bluebuttonlayer = 0;
    // Becomes 1 only if the other transition is open as well: with handles 12 and 15, closing
    // transition 0 finds 15 and gives 1; with 12 and 0 it gives 0.
    for (std::size_t k = 0; k < 2; ++k)
        if (metadefpanelhandles[k] > 0 && metadefpanelhandles[k] != metadefpanelhandles[T]) bluebuttonlayer = 1;
    if (metadefpanelhandles[T] > 0) ui::DiscardPanel(metadefpanelhandles[T]);
    metadefpanelhandles[T] = 0;
    DimMetaDefectButton(transition, 0);
    SetBlueButtonLayer(bluebuttonlayer);
}

int EditMetaDefect(int, int control, int event, void*, int, int) {
    const int t = TransitionOfEditButton(control);
    if (event != ui::EVENT_COMMIT || t < 0) return 0;
    const int layer = current_layer.layernumber;
    if (AssignActiveMetaDefPanel(layer, t) < 0) return 0;
    // Starts as Cancel, so a wait that breaks off stores nothing.
    int answer = METADEFECTPANEL_CANCEL;
    for (;;) {
        int p = -1, c = -1;
        if (ui::GetUserEvent(true, p, c) < 0) break;  // no answer can come: a cancel
        if (p == metadefectpanelhandle && (c == METADEFECTPANEL_OK || c == METADEFECTPANEL_CANCEL)) {
            answer = c;
            break;
        }
    }
    if (answer == METADEFECTPANEL_OK) {
        // The density fields are read here, at OK; the data then goes from current_metadef to
        // current_layer and on to current_layers.
        ReadDensity(current_metadef.NtProfile);
        AcceptMetaTransitionEdit(&current_layer, t, current_metadef);
        StoreEditLayer();
    }
    // Runs after Cancel as well, since the stack entry and the dimmed button have to be undone
    // either way.
    UnAssignActiveMetaDefPanel(layer, t);
    SetActiveInputPanel(0, 0);
    return 0;
}

int AllowMeta(int, int control, int event, void*, int, int) {
    const int t = TransitionOfSwitch(control);
    if (event != ui::EVENT_COMMIT || t < 0) return 0;
    const int p = layerdefpanelhandle;
    const int edit = LAYERDEFPANEL_METADEFECT[t];
    MetaStableDefectParameters& m = current_layer.metadefect[static_cast<std::size_t>(t)];
    m.transitionnumber = t;
    // Read before SwitchMetaTransition overwrites the flag; it tells a fresh switching on from a
    // repeated call.
    const int old = m.allowmeta;
    // The second transition is offered only while the first one is.
    if (t == 1 && !Shown(p, LAYERDEFPANEL_METASWITCH[0])) {
        for (int c : {LAYERDEFPANEL_METASWITCH[1], edit, kNote[1]}) Show(p, c, false);
        return 0;
    }
    const bool offered = fill_meta_chargestates(current_layer, t) > 0;
    Show(p, control, offered);
    Show(p, edit, offered);
    Show(p, kNote[t], !offered);
    if (!offered) {
        // The flag is cleared directly, not through SwitchMetaTransition, so no density is
        // restored. ClearMetaLinks then clears the marks on all defects in use, whichever
        // transition set them.
        m.allowmeta = 0;
        ClearMetaLinks(&current_layer);
        StoreEditLayer();
        return 0;
    }
    const int on = Int(p, control) != 0 ? 1 : 0;
    Show(p, edit, on == 1);
    SwitchMetaTransition(&current_layer, t, on);
    StoreEditLayer();
    update_defect_text(p, &current_layer, 0);
    if (on == 0) return 0;
    if (old == 0) {
        // A transition just switched on gets its settings at once, so its editor opens here with
        // Cancel hidden until it closes.
        Show(metadefectpanelhandle, METADEFECTPANEL_CANCEL, false);
        EditMetaDefect(p, edit, ui::EVENT_COMMIT, nullptr, 0, 0);
        Show(metadefectpanelhandle, METADEFECTPANEL_CANCEL, true);
    }
    bool defectOpen = false;
    for (int d = 0; d < MAX_NUM_DEFECTS; ++d)
        if (isDefectOnStack(d, current_layer.layernumber) != 0) defectOpen = true;
    // The edit button needs at least two defects and no defect of this layer open on the service
    // stack.
    Show(p, edit, current_layer.srhteller >= 2 && !defectOpen);
    update_defect_text(p, &current_layer, 0);
    return 0;
}

void RegisterMetastablePanelCallbacks() {
    ui::RegisterControlCallback("EditMetaDefect", EditMetaDefect);
    ui::RegisterControlCallback("UpdateCurrentMetaDef", UpdateCurrentMetaDef);
    ui::RegisterControlCallback("SetCaptureProcessesForUser", SetCaptureProcessesForUser);
    ui::RegisterControlCallback("UpdateActivationEnergies", UpdateActivationEnergies);
    ui::RegisterControlCallback("SetNtGradingMode", SetNtGradingMode);
}
