// The layer panel: filling it from a layer, its thickness unit, kind and absorption controls, and
// reading it back on accept. The rules of what an accepted edit does live in the panel-free
// layer_edit; this file only moves values between the controls and a LayerEdit.
#include "editor/layer_panel.h"

#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "editor/cell_edit.h"
#include "editor/control_maps.h"
#include "editor/defect_panels.h"
#include "editor/layer_edit.h"
#include "editor/metastable_panel.h"
#include "editor/panel_copies.h"
#include "editor/standins.h"
#include "editor/tunnel_switches.h"
#include "grading/grading_controls_panel.h"
#include "datafiles/file_found.h"
#include "datafiles/paths.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/ids_layerdefpanel.h"
#include "model/layer.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "optics/absorption_models.h"
#include "optics/model_panel.h"
#include "ui/ui.h"

namespace {

// Moves a layer between the controls of the layer panel and a LayerEdit, and answers the panel's
// events. ShowLayerOnPanel settles the absorption sources in the record, then ShowLayerEdit fills
// the controls. EditLayerParameters waits for accept, reads the controls back with
// ReadLayerEditFromPanel, and validates and applies the result to current_layer. In between, the
// control handlers keep values, law rings, dimming and visibility in step, and some of them write
// straight into the layer record. The thickness unit held in current_layer, the thickness last
// shown and the handle of the filled panel are shared between these calls.
struct PropertyControls {
    int a;
    int b;
    int law;
};

// The two numerics and the law ring of each property, in the order of the material record.
constexpr std::array<PropertyControls, NUMBER_OF_MATERIAL_PROFILES> kProperty = {{
    {LAYERDEFPANEL_CHI_A, LAYERDEFPANEL_CHI_B, LAYERDEFPANEL_CHI_LAW},
    {LAYERDEFPANEL_EG_A, LAYERDEFPANEL_EG_B, LAYERDEFPANEL_EG_LAW},
    {LAYERDEFPANEL_EPS_A, LAYERDEFPANEL_EPS_B, LAYERDEFPANEL_EPS_LAW},
    {LAYERDEFPANEL_NC_A, LAYERDEFPANEL_NC_B, LAYERDEFPANEL_NC_LAW},
    {LAYERDEFPANEL_NV_A, LAYERDEFPANEL_NV_B, LAYERDEFPANEL_NV_LAW},
    {LAYERDEFPANEL_ND_A, LAYERDEFPANEL_ND_B, LAYERDEFPANEL_ND_LAW},
    {LAYERDEFPANEL_NA_A, LAYERDEFPANEL_NA_B, LAYERDEFPANEL_NA_LAW},
    {LAYERDEFPANEL_MUN_A, LAYERDEFPANEL_MUN_B, LAYERDEFPANEL_MUN_LAW},
    {LAYERDEFPANEL_MUP_A, LAYERDEFPANEL_MUP_B, LAYERDEFPANEL_MUP_LAW},
    {LAYERDEFPANEL_ELECTRON_MASS_A, LAYERDEFPANEL_ELECTRON_MASS_B, LAYERDEFPANEL_ELECTRON_MASS_GRADING},
    {LAYERDEFPANEL_HOLE_MASS_A, LAYERDEFPANEL_HOLE_MASS_B, LAYERDEFPANEL_HOLE_MASS_GRADING},
    {LAYERDEFPANEL_VTHN_A, LAYERDEFPANEL_VTHN_B, LAYERDEFPANEL_VTHN_LAW},
    {LAYERDEFPANEL_VTHP_A, LAYERDEFPANEL_VTHP_B, LAYERDEFPANEL_VTHP_LAW},
    {LAYERDEFPANEL_KRAD_A, LAYERDEFPANEL_KRAD_B, LAYERDEFPANEL_KRAD_LAW},
    {LAYERDEFPANEL_AUGN_A, LAYERDEFPANEL_AUGN_B, LAYERDEFPANEL_AUGN_LAW},
    {LAYERDEFPANEL_AUGP_A, LAYERDEFPANEL_AUGP_B, LAYERDEFPANEL_AUGP_LAW},
}};

// The graded quantity of each property, in the same order.
constexpr std::array<int, NUMBER_OF_MATERIAL_PROFILES> kQuantity = {
    QUANTITY_CHI,  QUANTITY_EG,    QUANTITY_EPS,   QUANTITY_NC,    QUANTITY_NV,    QUANTITY_ND,
    QUANTITY_NA,   QUANTITY_MU_N,  QUANTITY_MU_P,  QUANTITY_MASSN, QUANTITY_MASSP, QUANTITY_VTH_N,
    QUANTITY_VTH_P, QUANTITY_KRAD, QUANTITY_CN_AUGER, QUANTITY_CP_AUGER};

// The property row of a control (its law ring or one of its numerics), -1 for none.
int RowOfControl(int control) {
    // Matches a value field as well as a law ring, so a caller that wants the ring alone has to
    // compare the control with the row's law once more, as SetGradingParameters does.
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        const auto& c = kProperty[static_cast<std::size_t>(i)];
        if (control == c.a || control == c.b || control == c.law) return i;
    }
    return -1;
}

// Marks a thickness shown in a unit other than 1 um, so that a number such as 50 is not taken for
// 50 um.
constexpr int kMagenta = MakeColour(255, 0, 255);
constexpr int kBlack = 0;

// Names of the laws for a ring that has to show a law it does not list.
const char* LawText(int law) {
    // The position in this list is the law code: 0 gives "uniform", 12 "from file", 15 "diffusion:
    // erfc". A law added to NUMBER_OF_GRADING_LAWS without a name here leaves a null pointer at
    // the end of the array, which the range check below does not catch.
    static constexpr std::array<const char*, NUMBER_OF_GRADING_LAWS> names = {
        "uniform", "linear", "parabolic", "logarithmic", "exponential", "Beta function", "effective medium",
        "alpha interpolation", "power law", "parabolic 2", "uniform pure B(y=1)", "uniform y, 0<y<1", "from file",
        "table", "diffusion: gauss", "diffusion: erfc"};
    return law >= 0 && law < NUMBER_OF_GRADING_LAWS ? names[static_cast<std::size_t>(law)] : "unknown";
}

// The thickness as last shown: a numeric still holding `shown` in unit `unit` stands for `stored`.
struct ShownThickness {
    // The number as the control returned it after being set, not the quotient that was written, so
    // a later comparison for equality is between two readings of the same control.
    double shown = 0.0;
    double unit = 0.0;
    double stored = 0.0;
    // False until SetThicknessToInterface has run once. Until then a reading is simply value times
    // unit.
    bool valid = false;
} shownThickness;

// The layer panel that was last filled with a layer (0: none); a panel loaded afresh holds none.
int filledPanel = 0;

// Looks up the handle anew at each call, because a panel may be loaded again under another handle.
// The methods here take 0 or less as no panel.
int P() { return layerdefpanelhandle; }

double Double(int control) {
    double v = 0.0;
    ui::GetCtrlVal(P(), control, v);
    return v;
}

int Int(int control) {
    int v = 0;
    ui::GetCtrlVal(P(), control, v);
    return v;
}

std::string Text(int control) {
    std::string v;
    ui::GetCtrlVal(P(), control, v);
    return v;
}

// Shows `value` on a ring, adding an item for it when the ring does not list it.
void ShowOnRing(int panel, int ring, int value, const char* text) {
    // Starts at -1 so that a lookup which reports success without finding a position still counts
    // as a miss. The item has to exist before SetCtrlVal, which selects on a ring by value: law 14
    // on a ring that lists only 0 to 5 is first added as "diffusion: gauss".
    int index = -1;
    if (ui::GetIndexFromValue(panel, ring, index, ui::Value(value)) < 0 || index < 0)
        ui::InsertListItem(panel, ring, -1, text, ui::Value(value));
    ui::SetCtrlVal(panel, ring, value);
}

void Dim(int control, bool dim) { ui::SetCtrlAttribute(P(), control, ui::ATTR_DIMMED, dim ? 1 : 0); }

// Thickness numeric look for unit f: colour, precision and range.
void ThicknessLook(int panel, int valueControl, int unitControl, double f) {
    // The unit f must not be 0, since the limits are divided by it. With f = 0.001 um the range
    // 1e-5 to 1e6 um becomes 0.01 to 1e9 in the shown unit. The limits here and the unit shown
    // must change together, or a valid thickness falls outside the range of its control.
    const int colour = f == 1.0 ? kBlack : kMagenta;
    ui::SetCtrlAttribute(panel, unitControl, ui::ATTR_TEXT_COLOR, colour);
    ui::SetCtrlAttribute(panel, valueControl, ui::ATTR_TEXT_COLOR, colour);
    ui::SetCtrlAttribute(panel, valueControl, ui::ATTR_PRECISION, ThicknessPrecision(f));
    ui::SetCtrlAttribute(panel, valueControl, ui::ATTR_MIN_VALUE, MIN_LAYER_THICKNESS / f);
    ui::SetCtrlAttribute(panel, valueControl, ui::ATTR_MAX_VALUE, MAX_LAYER_THICKNESS / f);
}

// The layer-kind ring: contact kinds for an outer layer of the committed cell, interlayer kinds
// for the others; a kind not offered shows as "physical layer" and stays in the record.
void FillKindRing(int n, int kind) {
    const int p = P();
    ui::ClearListCtrl(p, LAYERDEFPANEL_FUNCTIONAL_LAYER);
    ui::InsertListItem(p, LAYERDEFPANEL_FUNCTIONAL_LAYER, -1, FunctionalLayerText(0), ui::Value(0));
    // In a committed cell of five layers, n = 0 and n = 4 are offered the contact kinds and n = 1
    // to 3 the interlayer kinds. In a cell of one layer that layer is outer.
    const bool outer = n == 0 || n == zonnecel.numberoflayers - 1;
    const int first = outer ? FUNCTIONAL_CONTACT_OPTICAL : FUNCTIONAL_INTERLAYER_OPTICAL;
    // Relies on the three contact kinds, and likewise the three interlayer kinds, having
    // consecutive codes that start at the optical one.
    for (int k = first; k < first + 3; ++k)
        ui::InsertListItem(p, LAYERDEFPANEL_FUNCTIONAL_LAYER, -1, FunctionalLayerText(k), ui::Value(k));
    int index = -1;
    ui::GetIndexFromValue(p, LAYERDEFPANEL_FUNCTIONAL_LAYER, index, ui::Value(kind));
    // Selects by position, not by value, so a kind missing from the list falls back to item 0, the
    // "physical layer" inserted first.
    ui::SetCtrlIndex(p, LAYERDEFPANEL_FUNCTIONAL_LAYER, index < 0 ? 0 : index);
}

void ShowLayerOnPanel(LayerParameters* layer, int n) {
    const int p = P();
    // Nothing is shown without a loaded panel or a layer, and the record then stays as it was.
    if (p <= 0 || layer == nullptr) return;
    // The absorption sources first: a file that cannot be found goes back to the model.
    ui::SetCtrlVal(p, LAYERDEFPANEL_ABSORPTION_SOURCE_A, layer->material.absorption.absorptionsourceA != 0 ? 1 : 0);
    ui::SetCtrlVal(p, LAYERDEFPANEL_ABSORPTION_SOURCE_B, layer->material.absorption.absorptionsourceB != 0 ? 1 : 0);
    for (int control : {LAYERDEFPANEL_ABSORPTION_SOURCE_A, LAYERDEFPANEL_ABSORPTION_SOURCE_B}) {
        // The control keeps the pointer to this layer as its callback data, so the record must
        // stay alive for as long as the panel can send events for it.
        ui::InstallCtrlCallback(p, control, SetAbsorptionMode, layer);
        // Runs the handler as if the user had committed the ring. The 9 tells it that the panel is
        // being filled: the band gap fields do not yet hold this layer's values, so the gap must
        // come from the record. The handler may also set the source in the record back to 0, which
        // is why this precedes ReadLayerEdit below.
        SetAbsorptionMode(p, control, ui::EVENT_COMMIT, layer, 0, 9);
    }
    // The defect row: its buttons, remove controls and summaries, from the layer's defects.
    FillDefectSummaryRings(p, layer, DEFECTACTION_NONE, 0);
    update_defect_text(p, layer, 0);
    ShowLayerEdit(ReadLayerEdit(*layer), n);
    ui::SetCtrlAttribute(p, LAYERDEFPANEL_ACCEPT, ui::ATTR_LABEL_TEXT, layer->newLayer != 0 ? "Add" : "Accept");
    FillKindRing(n, layer->functionalLayer);
    ui::ProcessDrawEvents();
}

}  // namespace

// Fills the controls in an order that matters: the rings and values first, then the steps that
// read those controls back to decide dimming and visibility. The layer index n counts from 0 and
// is shown from 1, so n = 2 gives the heading "LAYER 3".
void ShowLayerEdit(const LayerEdit& e, int n) {
    const int p = P();
    if (p <= 0) return;
    ui::SetCtrlVal(p, LAYERDEFPANEL_NAME, e.name);
    ui::SetCtrlVal(p, LAYERDEFPANEL_HEADING, "LAYER " + std::to_string(n + 1));
    ShowOnRing(p, LAYERDEFPANEL_COMPOSITION_LAW, e.compositionLaw, LawText(e.compositionLaw));
    ui::SetCtrlVal(p, LAYERDEFPANEL_COMPOSITION_LEFT, e.compositionLeft);
    ui::SetCtrlVal(p, LAYERDEFPANEL_COMPOSITION_RIGHT, e.compositionRight);
    const bool compositionFromFile = e.compositionLaw == LAW_FROM_FILE;
    Dim(LAYERDEFPANEL_COMPOSITION_LEFT, compositionFromFile);
    Dim(LAYERDEFPANEL_COMPOSITION_RIGHT, compositionFromFile);
    // Has to be set before the next call, which takes the unit from current_layer and not from a
    // parameter. Otherwise the thickness would appear in the unit of the layer shown before.
    current_layer.material.thicknessunit = e.unit;
    SetThicknessToInterface(p, LAYERDEFPANEL_THICKNESS, LAYERDEFPANEL_THICKNESS_UNIT, e.thickness);
    FillDensityModeRing(p, LAYERDEFPANEL_ND_MODE, "ND", e.compositionLaw, e.ndDependence);
    FillDensityModeRing(p, LAYERDEFPANEL_NA_MODE, "NA", e.compositionLaw, e.naDependence);
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        const PropertyControls& c = kProperty[static_cast<std::size_t>(i)];
        const PropertyEdit& q = e.property[static_cast<std::size_t>(i)];
        ui::SetCtrlVal(p, c.a, q.a);
        ui::SetCtrlVal(p, c.b, q.b);
        // The law rings of the two densities offer the diffusion laws depending on the mode, so
        // their items are adjusted before the law is selected below.
        if (i == PROPERTY_ND || i == PROPERTY_NA) {
            const int mode = i == PROPERTY_ND ? e.ndDependence : e.naDependence;
            InsertDiffusionGradingOptions(p, c.law, mode == DEPENDENCE_POSITION ? 1 : 0);
        }
        ShowOnRing(p, c.law, q.law, LawText(q.law));
        // A temporary profile that carries just the law, which lets the dimming follow the edit
        // rather than the stored record.
        Profile shown;
        shown.law = q.law;
        SetDimmingABControls(p, c.a, c.b, shown);
    }
    ShowOnRing(p, LAYERDEFPANEL_ABSORPTION_LAW, e.absorptionLaw, LawText(e.absorptionLaw));
    ui::SetCtrlVal(p, LAYERDEFPANEL_ABSORPTION_SOURCE_A, e.sourceA);
    ui::SetCtrlVal(p, LAYERDEFPANEL_ABSORPTION_SOURCE_B, e.sourceB);
    ui::SetCtrlVal(p, LAYERDEFPANEL_TUNNELING_IN_LAYER, e.tunnelling);
    // Reads the switch written on the line above to dim the mass controls, so the two lines cannot
    // change places.
    ShowLayerTunnellingSwitch();
    for (int t = 0; t < 2; ++t) {
        ui::SetCtrlVal(p, LAYERDEFPANEL_METASWITCH[t], e.meta[static_cast<std::size_t>(t)]);
        AllowMeta(p, LAYERDEFPANEL_METASWITCH[t], ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    FillKindRing(n, e.kind);
    // Comes after the loop because it reads the mode rings, law rings and density values from the
    // panel. For a uniform density it also copies the one valid value into the other field.
    SetVisibilityGradingControls(e.compositionLaw);
    // Records that the controls now hold a real layer. ReadMaterialParametersFromLayerPanel
    // ignores the panel until this matches its handle.
    filledPanel = p;
}

LayerEdit ReadLayerEditFromPanel() {
    // Starts from the layer under edit, since the kind and the two absorption file names are not
    // read from controls below. The kind handler writes its choice into current_layer at once, so
    // it arrives here that way.
    LayerEdit e = ReadLayerEdit(current_layer);
    e.name = Text(LAYERDEFPANEL_NAME);
    // Goes through the shown-thickness check, so opening a layer and accepting it unchanged gives
    // back its stored thickness bit for bit.
    GetThicknessFromInterface(P(), LAYERDEFPANEL_THICKNESS, LAYERDEFPANEL_THICKNESS_UNIT, &e.thickness);
    e.unit = Double(LAYERDEFPANEL_THICKNESS_UNIT);
    e.compositionLaw = Int(LAYERDEFPANEL_COMPOSITION_LAW);
    e.compositionLeft = Double(LAYERDEFPANEL_COMPOSITION_LEFT);
    e.compositionRight = Double(LAYERDEFPANEL_COMPOSITION_RIGHT);
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        const PropertyControls& c = kProperty[static_cast<std::size_t>(i)];
        PropertyEdit& q = e.property[static_cast<std::size_t>(i)];
        q.a = Double(c.a);
        q.b = Double(c.b);
        q.law = Int(c.law);
    }
    e.ndDependence = Int(LAYERDEFPANEL_ND_MODE);
    e.naDependence = Int(LAYERDEFPANEL_NA_MODE);
    e.absorptionLaw = Int(LAYERDEFPANEL_ABSORPTION_LAW);
    e.sourceA = Int(LAYERDEFPANEL_ABSORPTION_SOURCE_A) != 0 ? 1 : 0;
    e.sourceB = Int(LAYERDEFPANEL_ABSORPTION_SOURCE_B) != 0 ? 1 : 0;
    e.tunnelling = Int(LAYERDEFPANEL_TUNNELING_IN_LAYER) != 0 ? 1 : 0;
    for (int t = 0; t < 2; ++t) e.meta[static_cast<std::size_t>(t)] = Int(LAYERDEFPANEL_METASWITCH[t]) != 0 ? 1 : 0;
    return e;
}

// Shows t (um) in the unit kept in current_layer, or in one chosen by size when none is stored.
// The unit used is written back, so a unit once chosen by size stays for later calls. For example,
// t = 0.05 um with unit 0.001 shows 50.
void SetThicknessToInterface(int panel, int valueControl, int unitControl, double t) {
    const double f = ThicknessUnitFor(current_layer.material.thicknessunit, t);
    current_layer.material.thicknessunit = f;
    ui::SetCtrlVal(panel, unitControl, f);
    // Range and precision are set before the value, so that the new number meets the limits of its
    // own unit and not those of the previous one.
    ThicknessLook(panel, valueControl, unitControl, f);
    const double shown = t / f;
    ui::SetCtrlVal(panel, valueControl, shown);
    double held = shown;  // as the numeric keeps it
    // The control may hold a slightly different number from the one written, so it is read back.
    // The comparison in GetThicknessFromInterface depends on this.
    ui::GetCtrlVal(panel, valueControl, held);
    shownThickness = {held, f, t, true};
}

// Gives the thickness in um. Both the number and the unit must equal what was last shown for the
// stored value to be returned. With 0.25 um shown as 250 in unit 0.001, an untouched field returns
// the stored 0.25, while typing 300 returns 300 * 0.001 um.
void GetThicknessFromInterface(int panel, int valueControl, int unitControl, double* thickness) {
    double v = 0.0, f = 1.0;
    ui::GetCtrlVal(panel, valueControl, v);
    ui::GetCtrlVal(panel, unitControl, f);
    // A thickness not typed over comes back as stored, not as its quotient times the unit.
    if (shownThickness.valid && v == shownThickness.shown && f == shownThickness.unit)
        *thickness = shownThickness.stored;
    else
        *thickness = v * f;
}

// Changes the unit but keeps the length: 2 shown in unit 1 becomes 2000 when 0.001 is chosen, and
// a number just typed is taken to be in the old unit.
int ThicknessUnit(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int valueControl = LAYERDEFPANEL_THICKNESS;
    double t = 0.0;
    // The ring already holds the new unit when this runs, so the old one is taken from
    // current_layer. A stored 0 means that no unit was chosen and counts as 1 um.
    const double old = current_layer.material.thicknessunit != 0.0 ? current_layer.material.thicknessunit : 1.0;
    double v = 0.0;
    ui::GetCtrlVal(panel, valueControl, v);
    t = shownThickness.valid && v == shownThickness.shown && old == shownThickness.unit ? shownThickness.stored
                                                                                           : v * old;
    double f = 1.0;
    ui::GetCtrlVal(panel, control, f);
    // Must precede the call below, which would otherwise find the old unit in current_layer and
    // put it back on the ring.
    current_layer.material.thicknessunit = f;
    SetThicknessToInterface(panel, valueControl, control, t);
    return 0;
}

// Stores the kind at once, without waiting for accept, both in the layer under edit and in its
// entry of current_layers. The range test protects the array against a layer number outside it.
int FunctionalLayer(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int kind = 0;
    ui::GetCtrlVal(panel, control, kind);
    current_layer.functionalLayer = kind;
    const int n = current_layer.layernumber;
    if (n >= 0 && n < MAX_NUM_LAYERS) current_layers[static_cast<std::size_t>(n)].functionalLayer = kind;
    return 0;
}

int SetAbsorptionPath(int panel, int control, int event, void* data, int, int) {
    // A left click is accepted beside a commit because the handler is also meant for controls that
    // send no commit. SetAbsorptionMode calls it directly with a commit event.
    if (event != ui::EVENT_COMMIT && event != ui::EVENT_LEFT_CLICK) return 1;
    auto* layer = static_cast<LayerParameters*>(data);
    if (layer == nullptr) layer = &current_layer;
    const bool b = control == LAYERDEFPANEL_ABSORPTION_SET_B;
    const int box = b ? LAYERDEFPANEL_ABSORPTION_TEXT_B : LAYERDEFPANEL_ABSORPTION_TEXT_A;
    // A reference into the layer record: the assignment at the end of the method changes the layer
    // itself, without an accept.
    std::string& file = b ? layer->material.absorption.absorptionfileB : layer->material.absorption.absorptionfileA;
    std::string previous;
    ui::GetCtrlVal(panel, box, previous);
    ui::FileDialog dialog;
    dialog.directory = VELDO_ABSORPTION_DIRECTORY;
    dialog.defaultSpec = "*.abs";
    dialog.title = b ? "Select absorption file for pure material B" : "Select absorption file for pure material A";
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = true;
    std::string path;
    const int got = ui::FileSelectPopup(dialog, path);
    // A cancelled dialog keeps the text that the box showed. SetAbsorptionMode puts the record's
    // file name there before it calls this method, so in that case a cancel leaves the name as it
    // was.
    const std::string chosen = got == ui::FILE_EXISTING ? path : previous;
    ui::ResetTextBox(panel, box, chosen);
    file = chosen;
    return 1;
}

// Switches one pure material between absorption model and absorption file, in the record as well
// as on the panel. The last argument tells who calls: 0 is a commit by the user, 9 the filling of
// the panel, and other values are ignored. When a file is wanted but not found, the user is asked
// once, and a second miss returns the material to the model.
int SetAbsorptionMode(int panel, int control, int event, void* data, int, int eventData2) {
    if (event != ui::EVENT_COMMIT || panel != P() || data == nullptr) return 0;
    if (control != LAYERDEFPANEL_ABSORPTION_SOURCE_A && control != LAYERDEFPANEL_ABSORPTION_SOURCE_B) return 0;
    if (eventData2 != 0 && eventData2 != 9) return 0;
    auto* layer = static_cast<LayerParameters*>(data);
    const bool b = control == LAYERDEFPANEL_ABSORPTION_SOURCE_B;
    LayerAbsorption& abs = layer->material.absorption;
    // A reference to the gap in the record. On a user commit the next line first refreshes it from
    // the panel, so a gap typed but not yet accepted reaches both the record and the absorption
    // model.
    double& gap = b ? layer->material.Eg.pureB : layer->material.Eg.pureA;
    if (eventData2 == 0) ui::GetCtrlVal(panel, b ? LAYERDEFPANEL_EG_B : LAYERDEFPANEL_EG_A, gap);
    WriteEgInAbsorptionModel(b ? &abs.absorptionmodelB : &abs.absorptionmodelA, gap);
    int source = 0;
    ui::GetCtrlVal(panel, control, source);
    source = source != 0 ? 1 : 0;
    int& stored = b ? abs.absorptionsourceB : abs.absorptionsourceA;
    stored = source;
    const int button = b ? LAYERDEFPANEL_ABSORPTION_SET_B : LAYERDEFPANEL_ABSORPTION_SET_A;
    const int box = b ? LAYERDEFPANEL_ABSORPTION_TEXT_B : LAYERDEFPANEL_ABSORPTION_TEXT_A;
    // Puts the record, the ring, the button and the text box back on the model together. The file
    // name in the record is left alone, so switching to a file again starts from it.
    auto toModel = [&] {
        stored = 0;
        ui::SetCtrlVal(panel, control, 0);
        ui::SetCtrlAttribute(panel, button, ui::ATTR_LABEL_TEXT, "Set absorption model");
        ui::ResetTextBox(panel, box, "Absorption model summary:");
        // The model set-up, when the program has one.
        if (ui::ControlCallback setup = ui::FindControlCallback("SetupModel"))
            ui::InstallCtrlCallback(panel, button, setup, b ? &abs.absorptionmodelB : &abs.absorptionmodelA);
        else
            ui::InstallCtrlCallback(panel, button, nullptr, nullptr);
    };
    if (source == 0) {
        toModel();
        WriteAbsorptionModelSummary(b ? &abs.absorptionmodelB : &abs.absorptionmodelA);
        return 0;
    }
    std::string& file = b ? abs.absorptionfileB : abs.absorptionfileA;
    ui::ResetTextBox(panel, box, file);
    ui::SetCtrlAttribute(panel, button, ui::ATTR_LABEL_TEXT, "Set absorption file");
    // The same button serves both sources, so its callback and its data are replaced with each
    // switch: the whole layer for a file, one absorption model for the model set-up.
    ui::InstallCtrlCallback(panel, button, SetAbsorptionPath, layer);
    auto found = [&] {
        // The lookup gets a copy, so whatever it does to the name, the file name in the record
        // stays as chosen.
        std::string name = file;
        return IsFileFound(name, FILEKIND_ABSORPTION) != 0;
    };
    if (found()) return 0;
    // Passes the button and not the ring, because SetAbsorptionPath tells material B from material
    // A by comparing its control with the B button.
    SetAbsorptionPath(panel, button, ui::EVENT_COMMIT, layer, 0, 0);
    if (!found()) toModel();
    return 0;
}

// The effective masses can be edited only while tunnelling in the layer is on. The state comes
// from the switch on the panel, not from the record, so the switch must be set before this is
// called.
void ShowLayerTunnellingSwitch() {
    const int p = P();
    if (p <= 0) return;
    int on = 0;
    ui::GetCtrlVal(p, LAYERDEFPANEL_TUNNELING_IN_LAYER, on);
    for (int m : {LAYERDEFPANEL_ELECTRON_MASS_A, LAYERDEFPANEL_ELECTRON_MASS_B, LAYERDEFPANEL_ELECTRON_MASS_GRADING,
                  LAYERDEFPANEL_HOLE_MASS_A, LAYERDEFPANEL_HOLE_MASS_B, LAYERDEFPANEL_HOLE_MASS_GRADING})
        ui::SetCtrlAttribute(p, m, ui::ATTR_DIMMED, on == 0 ? 1 : 0);
}

// Runs until the layer is accepted or cancelled and returns 1 or 0. The edit goes into
// current_layer and current_cell, so copying it back to the committed cell is left to the caller.
int EditLayerParameters(LayerParameters*, int* n) {
    int accepted = 0;
    for (;;) {
        int panel = 0, control = 0;
        if (ui::GetUserEvent(true, panel, control) < 0) break;  // nobody can answer: a cancel
        // Events from other panels, and from controls other than accept and cancel, do not end the
        // edit.
        if (panel != P()) continue;
        if (control == LAYERDEFPANEL_CANCEL) break;
        if (control != LAYERDEFPANEL_ACCEPT) continue;
        const LayerEdit edit = ReadLayerEditFromPanel();
        std::string message;
        // A refusal writes nothing into the layer and keeps the loop going, so the typed values
        // stay on the panel to be corrected.
        if (!ValidateLayerEdit(edit, message)) {
            VELDOErrorMessage("Layer not accepted", message);
            continue;
        }
        ApplyLayerEdit(current_layer, edit, current_cell);
        accepted = 1;
        break;
    }
    // Reported after a cancel too, so the return value alone tells whether anything was accepted.
    if (n != nullptr) *n = current_layer.layernumber;
    return accepted;
}

void ReadMaterialParametersFromLayerPanel(LayerParameters* layer, int copyEditLayer) {
    // Brings over what the panel does not show, before the panel's values are laid on top. The
    // address test keeps a layer from being copied onto itself.
    if (copyEditLayer != 0 && layer != &current_layer) CopyLayer(*layer, current_layer);
    // A panel that is loaded but not yet filled shows values belonging to no layer, and reading it
    // would overwrite the record with them.
    if (P() <= 0 || filledPanel != P()) return;
    ApplyMaterialEdit(*layer, ReadLayerEditFromPanel());
}

namespace {

// Shows property row i of `layer` again (after its grading changed).
void ShowPropertyRow(const LayerParameters& layer, int i) {
    // Going through ReadLayerEdit applies the same display rules as filling the whole panel, for
    // example a uniform property showing its A value twice.
    const LayerEdit e = ReadLayerEdit(layer);
    const PropertyControls& c = kProperty[static_cast<std::size_t>(i)];
    const PropertyEdit& q = e.property[static_cast<std::size_t>(i)];
    ui::SetCtrlVal(P(), c.a, q.a);
    ui::SetCtrlVal(P(), c.b, q.b);
    ShowOnRing(P(), c.law, q.law, LawText(q.law));
    SetDimmingABControls(P(), c.a, c.b, *MaterialProfile(layer.material, i));
}

}  // namespace

// Handles a change of a law ring. It gathers the law and the values now on the panel, lets
// GradeLayerProperty work on the layer, then shows the affected controls again from the outcome.
// Rings of other panels are passed on to SetNtGradingParameters.
int SetGradingParameters(int panel, int control, int event, void* data, int e1, int e2) {
    if (event != ui::EVENT_COMMIT || panel <= 0) return 0;
    // The slot shown last keeps what the grading panel shows before a new request fills it.
    SaveLastParameterPanelState();
    if (panel != P())  // the defect panels' density law rings
        return SetNtGradingParameters(panel, control, event, data, e1, e2);
    auto* layer = data != nullptr ? static_cast<LayerParameters*>(data) : &current_layer;
    // Filled from the controls rather than the record, so values typed but not yet accepted take
    // part in the grading.
    GradingRingState ring;
    ring.panel = GRADING_FROM_LAYER;
    ui::GetCtrlVal(panel, control, ring.law);
    GetThicknessFromInterface(panel, LAYERDEFPANEL_THICKNESS, LAYERDEFPANEL_THICKNESS_UNIT, &ring.thickness);
    ring.bandGapA = Double(LAYERDEFPANEL_EG_A);
    ring.bandGapB = Double(LAYERDEFPANEL_EG_B);
    ring.layerName = Text(LAYERDEFPANEL_NAME);
    // Gives -1 for the composition and absorption rings, which have no property row and are told
    // apart by their own branches below.
    const int row = RowOfControl(control);
    if (control == LAYERDEFPANEL_COMPOSITION_LAW) {
        ring.quantity = QUANTITY_COMPOSITION;
        ring.valueA = Double(LAYERDEFPANEL_COMPOSITION_LEFT);
        ring.valueB = Double(LAYERDEFPANEL_COMPOSITION_RIGHT);
    } else if (control == LAYERDEFPANEL_ABSORPTION_LAW) {
        ring.quantity = QUANTITY_ALPHA;
    } else if (row >= 0 && control == kProperty[static_cast<std::size_t>(row)].law) {
        // The row index links kProperty, kQuantity and the material record, so a property added or
        // moved in one must be added or moved in the others.
        ring.quantity = kQuantity[static_cast<std::size_t>(row)];
        ring.valueA = Double(kProperty[static_cast<std::size_t>(row)].a);
        ring.valueB = Double(kProperty[static_cast<std::size_t>(row)].b);
        if (row == PROPERTY_ND) ring.mode = Int(LAYERDEFPANEL_ND_MODE);
        if (row == PROPERTY_NA) ring.mode = Int(LAYERDEFPANEL_NA_MODE);
    } else {
        return 0;
    }
    const GradingInfo done = GradeLayerProperty(ring, *layer);
    if (ring.quantity == QUANTITY_COMPOSITION) {
        // The composition may have regraded the densities as well.
        const LayerEdit e = ReadLayerEdit(*layer);
        ShowOnRing(panel, LAYERDEFPANEL_COMPOSITION_LAW, e.compositionLaw, LawText(e.compositionLaw));
        ui::SetCtrlVal(panel, LAYERDEFPANEL_COMPOSITION_LEFT, e.compositionLeft);
        ui::SetCtrlVal(panel, LAYERDEFPANEL_COMPOSITION_RIGHT, e.compositionRight);
        for (int i : {PROPERTY_ND, PROPERTY_NA}) ShowPropertyRow(*layer, i);
        // Refills the mode rings for the new composition law before the modes of the record are
        // selected on them. The visibility step comes last because it reads those rings.
        PossibleDopingGradingModes(e.compositionLaw);
        ui::SetCtrlVal(panel, LAYERDEFPANEL_ND_MODE, e.ndDependence);
        ui::SetCtrlVal(panel, LAYERDEFPANEL_NA_MODE, e.naDependence);
        SetVisibilityGradingControls(e.compositionLaw);
    } else if (ring.quantity == QUANTITY_ALPHA) {
        ShowOnRing(panel, control, done.profile.law, LawText(done.profile.law));
    } else {
        ShowPropertyRow(*layer, row);
    }
    return 0;
}

int AllowUniform(int panel, int control, int event, void* data, int e1, int e2) {
    if (event == ui::EVENT_COMMIT && panel > 0 && panel != P())  // the defect panels' density fields
        return AllowUniformNt(panel, control, event, data, e1, e2);
    if (event != ui::EVENT_COMMIT || panel != P()) return 0;
    const int row = RowOfControl(control);
    if (row < 0) return 0;
    const PropertyControls& c = kProperty[static_cast<std::size_t>(row)];
    // Without this return, editing the value of a uniform density could change the items of a law
    // ring that is hidden in that mode.
    if ((row == PROPERTY_ND && Int(LAYERDEFPANEL_ND_MODE) == DEPENDENCE_UNIFORM) ||
        (row == PROPERTY_NA && Int(LAYERDEFPANEL_NA_MODE) == DEPENDENCE_UNIFORM))
        return 0;  // a uniform density keeps its one law
    Profile shown;
    shown.law = Int(c.law);
    AllowUniformOnRing(panel, c.law, shown, Double(c.a), Double(c.b));
    return 0;
}

// A doping density's description and colour follow its mode: blue while it follows the
// composition, red while it follows the position, black while uniform. `fields` colours the two
// value fields and their labels as well.
static void ShowDopingDescription(int panel, int row, int mode, bool fields) {
    const bool nd = row == PROPERTY_ND;
    const std::string word = nd ? "donor" : "acceptor";
    const std::string symbol = nd ? "ND" : "NA";
    std::string text = "shallow uniform " + word + " density " + symbol + " (1/cm3)";
    // With the donor row this reads "shallow uniform donor density ND (1/cm3)". The composition
    // mode turns the symbol into ND(y) and the position mode into ND(x).
    int colour = kBlack;
    if (mode == DEPENDENCE_COMPOSITION) {
        text = "shallow " + word + " density " + symbol + "(y) (1/cm3)";
        colour = MakeColour(0, 0, 255);
    } else if (mode == DEPENDENCE_POSITION) {
        text = "shallow " + word + " density " + symbol + "(x) (1/cm3)";
        colour = MakeColour(255, 0, 0);
    }
    const int description = nd ? LAYERDEFPANEL_ND_TEXT : LAYERDEFPANEL_NA_TEXT;
    const PropertyControls& c = kProperty[static_cast<std::size_t>(row)];
    ui::SetCtrlVal(panel, description, text);
    for (int control : {description, c.law}) ui::SetCtrlAttribute(panel, control, ui::ATTR_TEXT_COLOR, colour);
    if (!fields) return;
    for (int control : {c.a, c.b}) {
        ui::SetCtrlAttribute(panel, control, ui::ATTR_TEXT_COLOR, colour);
        ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_COLOR, colour);
    }
}

// Brings a density's law items, values, colour and visibility into line with its mode ring. It
// works on what the panel shows and does not itself write to the layer, so
// SetVisibilityGradingControls can call it after a change of composition.
int SetDopingGradingMode(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != P()) return 0;
    int row = -1;
    if (control == LAYERDEFPANEL_ND_MODE) row = PROPERTY_ND;
    if (control == LAYERDEFPANEL_NA_MODE) row = PROPERTY_NA;
    if (row < 0) return 0;
    const PropertyControls& c = kProperty[static_cast<std::size_t>(row)];
    const int mode = Int(control);
    // The law items are set first, because the uniform law is selected from them below and the
    // ring is then read again for the dimming.
    SetDensityLawItems(panel, c.law, mode);
    const int compositionLaw = Int(LAYERDEFPANEL_COMPOSITION_LAW);
    if (mode == DEPENDENCE_UNIFORM) {
        ShowOnRing(panel, c.law, LAW_UNIFORM, LawText(LAW_UNIFORM));
        // The one value is the field that stays shown: B in a layer of pure B, A otherwise.
        if (compositionLaw == LAW_UNIFORM_PURE_B)
            ui::SetCtrlVal(panel, c.a, Double(c.b));
        else
            ui::SetCtrlVal(panel, c.b, Double(c.a));
    }
    Profile shown;
    shown.law = Int(c.law);
    SetDimmingABControls(panel, c.a, c.b, shown);
    ShowDopingDescription(panel, row, mode, true);
    SetVisibilityDopingControls(compositionLaw, mode, shown.law, panel, control);
    return 0;
}

// The older handler of the ND mode ring: it shows the ND values, colour and dimming for the mode
// from the layer's ND profile, and leaves the law items and the layer under edit as they are.
int SetNDGradingMode(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != P() || control != LAYERDEFPANEL_ND_MODE) return 0;
    const PropertyControls& c = kProperty[static_cast<std::size_t>(PROPERTY_ND)];
    const int compositionLaw = Int(LAYERDEFPANEL_COMPOSITION_LAW);
    const bool pureA = compositionLaw == LAW_UNIFORM;
    const bool pureB = compositionLaw == LAW_UNIFORM_PURE_B;
    // A layer of one pure material is treated as uniform here, whatever the mode ring shows.
    const int mode = pureA || pureB ? DEPENDENCE_UNIFORM : Int(LAYERDEFPANEL_ND_MODE);
    const Profile& nd = current_layer.material.Nd;
    // When the mode is the one in the profile, the numbers on the panel are kept, including typed
    // ones. Otherwise they come from the pair of the profile that fits the new mode: pureA and
    // pureB for composition, left and right for position.
    const bool unchanged = mode == nd.dependence;
    double a = Double(c.a);
    double b = Double(c.b);
    if (mode == DEPENDENCE_COMPOSITION) {
        if (!unchanged) {
            a = nd.pureA;
            b = nd.pureB;
        }
    } else if (mode == DEPENDENCE_POSITION) {
        if (!unchanged) {
            a = nd.left;
            b = nd.right;
        }
    } else {
        ShowOnRing(panel, c.law, LAW_UNIFORM, LawText(LAW_UNIFORM));
        if (!unchanged) {
            if (pureA) {
                a = nd.pureA;
            } else if (pureB) {
                b = nd.pureB;
            } else {
                // A uniform density in a layer of mixed composition has one value, for which the
                // pure-A value stands, so both fields show it.
                a = nd.pureA;
                b = nd.pureA;
            }
        }
    }
    ShowDopingDescription(panel, PROPERTY_ND, mode, false);
    // In a layer of one pure material the field of the other material is not written and keeps its
    // number.
    if (!pureB) ui::SetCtrlVal(panel, c.a, a);
    if (!pureA) ui::SetCtrlVal(panel, c.b, b);
    const bool fixed = mode == DEPENDENCE_UNIFORM && unchanged;
    Dim(c.b, fixed);
    Dim(c.law, fixed);
    return 0;
}

// Decides which fields of one density are visible. A graded density shows its law and both values;
// a uniform one hides the law and shows B alone in a layer of pure B, or A alone otherwise. Calls
// for another panel or another ring change nothing.
void SetVisibilityDopingControls(int compositionLaw, int dependence, int, int panel, int modeRing) {
    if (panel <= 0 || panel != P()) return;
    int row = -1;
    if (modeRing == LAYERDEFPANEL_ND_MODE) row = PROPERTY_ND;
    if (modeRing == LAYERDEFPANEL_NA_MODE) row = PROPERTY_NA;
    if (row < 0) return;
    const PropertyControls& c = kProperty[static_cast<std::size_t>(row)];
    const bool uniform = dependence == DEPENDENCE_UNIFORM;
    const bool pureB = compositionLaw == LAW_UNIFORM_PURE_B;
    auto show = [panel](int control, bool visible) {
        ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, visible ? 1 : 0);
    };
    show(modeRing, true);
    show(c.law, !uniform);
    show(c.a, !uniform || !pureB);
    show(c.b, !uniform || pureB);
}

void PossibleDopingGradingModes(int compositionLaw) {
    const int p = P();
    for (auto [ring, symbol] : {std::pair{LAYERDEFPANEL_ND_MODE, "ND"}, std::pair{LAYERDEFPANEL_NA_MODE, "NA"}}) {
        int shown = Int(ring);
        const bool pure = compositionLaw == LAW_UNIFORM || compositionLaw == LAW_UNIFORM_PURE_B;
        // A density cannot vary with the composition in a layer of one pure material, so that mode
        // falls back to uniform. A density graded on position remains, since the position still
        // varies.
        if (pure && shown == DEPENDENCE_COMPOSITION) shown = DEPENDENCE_UNIFORM;
        FillDensityModeRing(p, ring, symbol, compositionLaw, shown);
    }
}

void SetVisibilityGradingControls(int compositionLaw) {
    const int p = P();
    // The doping mode rings first: their law items, values and dimming follow the composition.
    for (int ring : {LAYERDEFPANEL_ND_MODE, LAYERDEFPANEL_NA_MODE})
        SetDopingGradingMode(p, ring, ui::EVENT_COMMIT, nullptr, 0, 0);
    // Pure A hides the B fields, pure B hides the A fields, and any other composition law shows
    // both. A property's law matters only between two materials, so the law rings need both sides.
    const bool a = compositionLaw != LAW_UNIFORM_PURE_B;
    const bool b = compositionLaw != LAW_UNIFORM;
    const bool laws = a && b;
    auto show = [&](int control, bool visible) { ui::SetCtrlAttribute(p, control, ui::ATTR_VISIBLE, visible ? 1 : 0); };
    for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
        const PropertyControls& c = kProperty[static_cast<std::size_t>(i)];
        // A density graded on position needs both its fields even in a layer of one pure material,
        // where the rule of this loop would hide one of them.
        if (i == PROPERTY_ND || i == PROPERTY_NA) continue;  // the densities follow their mode rings
        show(c.a, a);
        show(c.b, b);
        show(c.law, laws);
    }
    show(LAYERDEFPANEL_ABSORPTION_LAW, laws);
    show(LAYERDEFPANEL_COMPOSITION_LEFT, a);
    show(LAYERDEFPANEL_COMPOSITION_RIGHT, b);
    // Red marks a composition that varies across the layer, black one that is the same everywhere:
    // pure A, pure B or a uniform y.
    const int colour = compositionLaw == LAW_UNIFORM || compositionLaw == LAW_UNIFORM_PURE_B ||
                               compositionLaw == LAW_UNIFORM_Y
                           ? kBlack
                           : MakeColour(255, 0, 0);
    for (int control : {LAYERDEFPANEL_COMPOSITION_LEFT, LAYERDEFPANEL_COMPOSITION_RIGHT})
        ui::SetCtrlAttribute(p, control, ui::ATTR_TEXT_COLOR, colour);

    // The defect panels' density controls follow the composition as well: the defect under edit
    // on the bulk-defect and multi-level panels, the transition under edit on its panel.
    const BulkRecombinationParameters& level = current_defect[0];
    // Any energy distribution other than a single level counts as distributed, and the defect
    // panels receive this as 1 or 0.
    const int distributed = level.energydistribution.type != ENERGYDISTR_SINGLE ? 1 : 0;
    const int inTransition = DefectLinkedByMetastableTransition() ? 1 : 0;
    // Both panels show the same defect under edit, current_defect[0], and a panel that is not
    // loaded is passed over.
    for (int panel : {defectdefpanelhandle, multileveldefpanelhandle})
        if (panel > 0)
            SetVisibilityNtControls(compositionLaw, level.Nt.dependence, level.Nt.law, distributed, inTransition,
                                    panel);
    if (metadefectpanelhandle > 0)
        SetVisibilityNtControls(compositionLaw, current_metadef.NtProfile.dependence, current_metadef.NtProfile.law,
                                0, 0, metadefectpanelhandle);
    // The doping densities by what their mode rings show.
    for (int ring : {LAYERDEFPANEL_NA_MODE, LAYERDEFPANEL_ND_MODE}) {
        const int row = ring == LAYERDEFPANEL_ND_MODE ? PROPERTY_ND : PROPERTY_NA;
        SetVisibilityDopingControls(compositionLaw, Int(ring), Int(kProperty[static_cast<std::size_t>(row)].law), p,
                                    ring);
    }
}

// Ties each handler to the name under which it is looked up, in the way SetAbsorptionMode asks for
// "SetupModel". The strings are therefore part of the interface: renaming a function is harmless,
// but changing its string breaks the lookup.
void RegisterLayerPanelCallbacks() {
    ui::RegisterControlCallback("SetGradingParameters", SetGradingParameters);
    ui::RegisterControlCallback("AllowUniform", AllowUniform);
    ui::RegisterControlCallback("SetDopingGradingMode", SetDopingGradingMode);
    ui::RegisterControlCallback("SetNDGradingMode", SetNDGradingMode);
    ui::RegisterControlCallback("ThicknessUnit", ThicknessUnit);
    ui::RegisterControlCallback("FunctionalLayer", FunctionalLayer);
    ui::RegisterControlCallback("SetAbsorptionPath", SetAbsorptionPath);
    ui::RegisterControlCallback("SetAbsorptionMode", SetAbsorptionMode);
    ui::RegisterControlCallback("SwitchLayerTunneling", SwitchLayerTunneling);
    ui::RegisterControlCallback("AllowMeta", AllowMeta);
    RegisterMetastablePanelCallbacks();
    // Lets other editor code show a layer through the hook, without depending on this panel
    // directly.
    editorPanelHooks.showLayer = ShowLayerOnPanel;
}
