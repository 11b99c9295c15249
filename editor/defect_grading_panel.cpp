// The grading controls of the defect density on the bulk-defect and multi-level panels: the mode
// ring, the law ring that opens the grading panel, "uniform" on the law ring, and which density
// controls are shown.
#include <cstddef>
#include <string>

#include "editor/defect_edit.h"
#include "editor/defect_panels.h"
#include "editor/panel_controls.h"
#include "grading/grading_controls_panel.h"
#include "grading/grading_panel.h"
#include "model/edit_buffers.h"
#include "model/ids_defectdefpanel.h"
#include "model/ids_metadefectpanel.h"
#include "model/ids_multileveldefpanel.h"
#include "model/panels.h"
#include "model/profile.h"
#include "ui/ui.h"

namespace {

using panelctl::Dim;
using panelctl::Double;
using panelctl::Int;
using panelctl::Show;

constexpr int kBlue = 0x0000FF, kRed = 0xFF0000, kBlack = 0x000000;

// The density controls of one defect panel. meta: the note shown instead of the density while a
// metastable transition sets it (-1 where the panel has none); label: the total-density caption.
struct NtControls {
    int mode, law, a, b, peakA, peakB, peakLabel, meta, label;
};
NtControls BulkControls() {
    return {DEFECTDEFPANEL_NT_MODE,       DEFECTDEFPANEL_NT_LAW,    DEFECTDEFPANEL_NT_TOTAL_1,
            DEFECTDEFPANEL_NT_TOTAL_2,    DEFECTDEFPANEL_NT_PEAK_1, DEFECTDEFPANEL_NT_PEAK_2,
            DEFECTDEFPANEL_NT_PEAK_LABEL, DEFECTDEFPANEL_META_NOTE, DEFECTDEFPANEL_NT_LABEL};
}
NtControls MultiControls() {
    return {MULTILEVELDEFPANEL_NT_MODE,       MULTILEVELDEFPANEL_NT_LAW,
            MULTILEVELDEFPANEL_NT_TOTAL_1,    MULTILEVELDEFPANEL_NT_TOTAL_2,
            MULTILEVELDEFPANEL_NT_PEAK_1,     MULTILEVELDEFPANEL_NT_PEAK_2,
            MULTILEVELDEFPANEL_NT_PEAK_LABEL, -1,
            MULTILEVELDEFPANEL_NT_LABEL};
}
// The metastable transition panel has no peak densities, no note and no caption of its own.
NtControls MetaControls() {
    return {METADEFECTPANEL_NT_MODE, METADEFECTPANEL_NT_LAW, METADEFECTPANEL_NT_A, METADEFECTPANEL_NT_B, -1, -1, -1, -1,
            -1};
}
bool IsDefectPanel(int panel) {
    return panel > 0 && (panel == defectdefpanelhandle || panel == multileveldefpanelhandle);
}
bool IsMetaPanel(int panel) { return panel > 0 && panel == metadefectpanelhandle; }
NtControls ControlsOf(int panel) {
    if (IsMetaPanel(panel)) return MetaControls();
    return panel == defectdefpanelhandle ? BulkControls() : MultiControls();
}

// Attribute writes that skip the controls a panel does not have.
void ShowIf(int panel, int control, bool visible) {
    if (control >= 0) Show(panel, control, visible);
}
void DimIf(int panel, int control, bool dimmed) {
    if (control >= 0) Dim(panel, control, dimmed);
}

// The composition law of the layer under edit.
int CompositionLaw() { return current_layer.composition.law; }
bool PureComposition(int law) { return law == LAW_UNIFORM || law == LAW_UNIFORM_PURE_B; }

void Colour(int panel, const NtControls& c, int colour) {
    ui::SetCtrlAttribute(panel, c.law, ui::ATTR_TEXT_COLOR, colour);
    for (int control : {c.a, c.b, c.peakA, c.peakB}) {
        if (control < 0) continue;
        ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_COLOR, colour);
        ui::SetCtrlAttribute(panel, control, ui::ATTR_TEXT_COLOR, colour);
    }
}

void Labels(int panel, const NtControls& c, const std::string& a, const std::string& b) {
    for (int control : {c.a, c.peakA})
        if (control >= 0) ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_TEXT, a);
    for (int control : {c.b, c.peakB})
        if (control >= 0) ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_TEXT, b);
}

// What a density panel shows of the density `p` in the given mode: its rings, colour, labels, the
// two values, their dimming and the "uniform" offer (which may set the law of `p`).
void ShowNtDensity(int panel, const NtControls& c, int compositionLaw, int mode, int colour, const std::string& labelA,
                   const std::string& labelB, double v1, double v2, Profile& p) {
    FillDensityModeRing(panel, c.mode, "Nt", compositionLaw, mode);
    SetDensityLawItems(panel, c.law, mode);
    Colour(panel, c, colour);
    Labels(panel, c, labelA, labelB);
    ui::SetCtrlVal(panel, c.a, v1);
    ui::SetCtrlVal(panel, c.b, v2);
    SetDimmingABControls(panel, c.a, c.b, p);
    AllowUniformOnRing(panel, c.law, p, v1, v2);
    ui::SetCtrlVal(panel, c.mode, mode);
}

}  // namespace

bool DefectLinkedByMetastableTransition() {
    const int d = current_defect[0].defectnumber;
    for (const auto& m : current_layer.metadefect)
        if (m.allowmeta != 0 && (m.AcceptorDefect == d || m.DonorDefect == d)) return true;
    return false;
}

void SetVisibilityNtControls(int compositionLaw, int dependence, int law, int distributed, int inTransition,
                             int panel) {
    if (!IsDefectPanel(panel) && !IsMetaPanel(panel)) return;
    const NtControls c = ControlsOf(panel);
    // The transition panel edits the density of the transition itself: it is never one set by a
    // transition, and its controls have no peak densities.
    const bool meta = inTransition != 0 && !IsMetaPanel(panel);
    const bool spread = distributed != 0 && !IsMetaPanel(panel);
    bool showA = false, showB = false;
    if (!meta) {
        const bool uniform = dependence == DEPENDENCE_UNIFORM;
        showA = !uniform || compositionLaw != LAW_UNIFORM_PURE_B;
        showB = !uniform || compositionLaw == LAW_UNIFORM_PURE_B;
        Show(panel, c.law, !uniform);
    } else {
        Show(panel, c.law, false);
    }
    Show(panel, c.mode, !meta);
    ShowIf(panel, c.meta, meta);
    ShowIf(panel, c.label, !meta);
    Show(panel, c.a, showA);
    Show(panel, c.b, showB);
    ShowIf(panel, c.peakA, showA && spread);
    ShowIf(panel, c.peakB, showB && spread);
    ShowIf(panel, c.peakLabel, !meta && spread);
    const bool fromFile = law == LAW_FROM_FILE;
    for (int control : {c.a, c.b, c.peakA, c.peakB}) DimIf(panel, control, fromFile);
}

int SetNtGradingMode(int panel, int control, int event, void*, int, int eventData2) {
    if (event != ui::EVENT_COMMIT || (!IsDefectPanel(panel) && !IsMetaPanel(panel))) return 0;
    const NtControls own = ControlsOf(panel);
    if (control != own.mode) return 0;
    const bool refresh = eventData2 < 0;
    const int compositionLaw = CompositionLaw();
    int mode = Int(panel, own.mode);
    if (PureComposition(compositionLaw) && mode == DEPENDENCE_COMPOSITION) mode = DEPENDENCE_UNIFORM;
    Profile& p = CurrentNtProfile;

    double v1 = 0.0, v2 = 0.0;
    int law = refresh ? p.law : Int(panel, own.law);
    int colour = kBlack;
    std::string labelA, labelB;
    if (mode == DEPENDENCE_COMPOSITION || mode == DEPENDENCE_POSITION) {
        const bool overX = mode == DEPENDENCE_POSITION;
        colour = overX ? kRed : kBlue;
        labelA = overX ? "Left (x=0)" : "pure A (y=0)";
        labelB = overX ? "Right (x=1)" : "pure B (y=1)";
        v1 = refresh ? (overX ? p.left : p.pureA) : Double(panel, own.a);
        v2 = refresh ? (overX ? p.right : p.pureB) : Double(panel, own.b);
    } else {
        labelA = "uniform Nt";
        law = LAW_UNIFORM;
        if (refresh) {
            v1 = compositionLaw == LAW_UNIFORM_PURE_B ? p.pureB : p.pureA;
            p.left = p.right = v1;
        } else {
            v1 = Double(panel, compositionLaw == LAW_UNIFORM_PURE_B ? own.b : own.a);
        }
    }
    if (law == LAW_UNIFORM) v2 = v1;
    p.dependence = mode;
    p.law = law;

    if (IsMetaPanel(panel)) {
        // The transition panel alone; the transition under edit takes the density (its panel's
        // Cancel leaves the layer as it was).
        ShowNtDensity(panel, own, compositionLaw, mode, colour, labelA, labelB, v1, v2, p);
        CopyProfile(current_metadef.NtProfile, p, 1.0);
        SetVisibilityNtControls(compositionLaw, mode, p.law, 0, 0, panel);
        return 0;
    }

    // Both defect panels show the one density of the defect under edit.
    const int kind = Int(panel, panel == defectdefpanelhandle ? DEFECTDEFPANEL_ENERGY_DISTRIBUTION
                                                              : MULTILEVELDEFPANEL_ENERGY_DISTRIBUTION);
    const double Ekar = Double(panel, panel == defectdefpanelhandle ? DEFECTDEFPANEL_EKAR : MULTILEVELDEFPANEL_EKAR);
    const double ratio = CharacteristicEnergyUsable(kind, Ekar) ? PeakToTotalRatio(kind, Ekar) : 1.0;
    const int distributed = kind != ENERGYDISTR_SINGLE ? 1 : 0;
    const int inTransition = DefectLinkedByMetastableTransition() ? 1 : 0;
    for (int shown : {defectdefpanelhandle, multileveldefpanelhandle}) {
        if (shown <= 0) continue;
        const NtControls c = ControlsOf(shown);
        ShowNtDensity(shown, c, compositionLaw, mode, colour, labelA, labelB, v1, v2, p);
        ui::SetCtrlVal(shown, c.peakA, v1 * ratio);
        ui::SetCtrlVal(shown, c.peakB, v2 * ratio);
        SetVisibilityNtControls(compositionLaw, mode, p.law, distributed, inTransition, shown);
    }
    // A refresh only shows the density: the levels take it when the user changes the mode (a panel
    // opened and cancelled leaves the defect exactly as it was).
    if (!refresh)
        for (auto& level : current_defect) CopyProfile(level.Nt, p, 1.0);
    return 0;
}

int AllowUniformNt(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || (!IsDefectPanel(panel) && !IsMetaPanel(panel))) return 0;
    const NtControls c = ControlsOf(panel);
    if (control < 0 || (control != c.a && control != c.b && control != c.peakA && control != c.peakB)) return 0;
    if (Int(panel, c.mode) == DEPENDENCE_UNIFORM) return 0;  // a uniform density keeps its one law
    const double a = Double(panel, c.a), b = Double(panel, c.b);
    if (IsMetaPanel(panel)) {
        AllowUniformOnRing(panel, c.law, CurrentNtProfile, a, b);
        current_metadef.NtProfile.law = CurrentNtProfile.law;
        return 0;
    }
    for (int shown : {defectdefpanelhandle, multileveldefpanelhandle})
        if (shown > 0) AllowUniformOnRing(shown, ControlsOf(shown).law, CurrentNtProfile, a, b);
    for (auto& level : current_defect) level.Nt.law = CurrentNtProfile.law;
    return 0;
}

namespace {

// The transition panel's law ring: the grading panel edits the density of the transition under
// edit, on a copy of the layer that holds the transition as edited.
// The grading request of a density's law ring as the panel shows it, for the layer under edit.
GradingRingState NtRingState(int panel, const NtControls& c, GradingPanelKind from, int defectNumber) {
    GradingRingState ring;
    ring.panel = from;
    ring.quantity = QUANTITY_NT;
    ring.law = Int(panel, c.law);
    ring.mode = Int(panel, c.mode);
    ring.valueA = Double(panel, c.a);
    ring.valueB = Double(panel, c.b);
    ring.thickness = current_layer.material.d;
    ring.defectNumber = defectNumber;
    ring.layerName = current_layer.name;
    return ring;
}

int GradeMetastableDensity(int panel) {
    const int t = current_metadef.transitionnumber;
    if (t < 0 || t >= MAX_NUM_METATRANSITIONS) return 0;
    const NtControls c = MetaControls();
    const GradingRingState ring = NtRingState(panel, c, GRADING_FROM_METASTABLE_DEFECT, t + 1);
    CurrentEDistribution = EnergyDistribution{};  // a single level: peak and total agree

    LayerParameters work = current_layer;
    work.metadefect[static_cast<std::size_t>(t)] = current_metadef;
    const GradingInfo done = GradeLayerProperty(ring, work);
    CopyProfile(CurrentNtProfile, done.profile, 1.0);
    CopyProfile(current_metadef.NtProfile, CurrentNtProfile, 1.0);
    ui::SetPanelAttribute(panel, ui::PATTR_DIMMED, 0);  // the transition panel takes input again
    ui::SetCtrlVal(panel, c.mode, CurrentNtProfile.dependence);
    SetNtGradingMode(panel, c.mode, ui::EVENT_COMMIT, nullptr, 0, -1);
    return 0;
}

}  // namespace

int SetNtGradingParameters(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT && IsMetaPanel(panel) && control == METADEFECTPANEL_NT_LAW)
        return GradeMetastableDensity(panel);
    if (event != ui::EVENT_COMMIT || !IsDefectPanel(panel)) return 0;
    const NtControls c = ControlsOf(panel);
    if (control != c.law) return 0;
    const int slot = current_defect[0].defectnumber;
    if (slot < 0 || slot >= MAX_NUM_DEFECTS) return 0;

    const GradingRingState ring = NtRingState(
        panel, c, panel == defectdefpanelhandle ? GRADING_FROM_BULK_DEFECT : GRADING_FROM_MULTILEVEL_DEFECT, slot + 1);

    // The request works on a copy of the layer that holds the defect as edited: the layer under
    // edit takes the density only with the defect's accept (a cancelled defect leaves it as it was).
    LayerParameters work = current_layer;
    work.srh[static_cast<std::size_t>(slot)] = current_defect;
    const GradingInfo done = GradeLayerProperty(ring, work);
    CopyProfile(CurrentNtProfile, done.profile, 1.0);
    for (auto& level : current_defect) CopyProfile(level.Nt, CurrentNtProfile, 1.0);

    ui::SetCtrlVal(panel, c.mode, CurrentNtProfile.dependence);
    SetNtGradingMode(panel, c.mode, ui::EVENT_COMMIT, nullptr, 0, -1);
    return 0;
}
