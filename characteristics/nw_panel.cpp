/*
 * Runs the popup for the N(W) analysis settings through control callbacks that share the global NW
 * record and the calculation set in currentCalcVars. NWAnalysis fills the controls from NW, calls
 * the other handlers by hand to bring the table into step, and then waits until the close control
 * ends the popup. Meanwhile the side buttons go to SidePath and the defect group to DefectPath,
 * and both write into NW at once. The calculation set may be null or hold fewer layers than asked
 * for, so layer indices are checked before they reach it.
 */
#include "characteristics/nw_panel.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "characteristics/cv_sweep_panel.h"
#include "characteristics/junction_search.h"
#include "characteristics/nw_recalculation.h"
#include "grading/nw_epsilon.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/ids_aspanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_nwanalysispanel.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

constexpr int RED = 0xFF0000;
constexpr int BLACK = 0x000000;
// Columns of NWLayerControls: 0 and 4 hold the permittivities of the left and right side, 1 and 3
// the side buttons, 2 the layer name.
constexpr int LEFT_BUTTON = 1;
constexpr int NAME_COLUMN = 2;
constexpr int RIGHT_BUTTON = 3;
constexpr int HEADINGS[3] = {NWANALYSISPANEL_HEADING_LEFT, NWANALYSISPANEL_HEADING_NAME, NWANALYSISPANEL_HEADING_RIGHT};
// The controls of the group that only the admittance analysis uses.
constexpr int DEFECT_GROUP[] = {
    NWANALYSISPANEL_DEFECT_GROUP, NWANALYSISPANEL_DOPING_TEXT, NWANALYSISPANEL_DEFECT_TYPE_TEXT,
    NWANALYSISPANEL_MESSAGE,      NWANALYSISPANEL_LEVEL,       NWANALYSISPANEL_LAYER,
    NWANALYSISPANEL_EH_TYPE,      NWANALYSISPANEL_SIDE,        NWANALYSISPANEL_DEFECT};

int Panel() { return NWanalysispanelhandle; }

int IntValue(int control) {
    int v = 0;
    ui::GetCtrlVal(Panel(), control, v);
    return v;
}

double DoubleValue(int control) {
    double v = 0.0;
    ui::GetCtrlVal(Panel(), control, v);
    return v;
}

// The attribute is looked up by column, because the table's columns do not share one colour
// attribute.
void Colour(int row, int column, int colour) {
    ui::SetCtrlAttribute(Panel(), NWLayerControls[row][column], NWColorAttribute[column], colour);
}

// Every control of the layer table black; with `headings` the three column headings too.
void UnmarkTable(bool headings) {
    // Runs over all MAX_NUM_LAYERS rows, whatever the number of layers in the cell, so no mark
    // survives from a cell with more layers.
    for (int row = 0; row < MAX_NUM_LAYERS; ++row)
        for (int column = 0; column < 5; ++column) Colour(row, column, BLACK);
    if (headings)
        for (int h : HEADINGS) ui::SetCtrlAttribute(Panel(), h, NWColorAttribute[0], BLACK);
}

// Marks side `side` of row `layer` red: the permittivity of that side and, in junction mode, its
// side button and the layer name; with `headings` also their column headings.
void MarkChoice(int layer, int side, int mode, bool headings) {
    // A choice outside the table, such as layer -1 or side 0, marks nothing, so callers can pass
    // the stored settings without testing them first.
    if (layer < 0 || layer >= MAX_NUM_LAYERS || (side != -1 && side != 1)) return;
    const int value = side == -1 ? 0 : 4;
    const int button = side == -1 ? LEFT_BUTTON : RIGHT_BUTTON;
    Colour(layer, value, RED);
    if (mode == 1) {
        Colour(layer, button, RED);
        Colour(layer, NAME_COLUMN, RED);
    }
    if (!headings) return;
    ui::SetCtrlAttribute(Panel(), side == -1 ? HEADINGS[0] : HEADINGS[2], NWColorAttribute[0], RED);
    if (mode == 1) ui::SetCtrlAttribute(Panel(), HEADINGS[1], NWColorAttribute[0], RED);
}

// The calculation set of the last scaled problem, null before the first.
const CalculationParameters* CalculationSet() { return currentCalcVars.calcParas; }

// The doping type (+1 p, -1 n, 0 neither) at side `side` of `layer` in the calculation set.
int DopingType(int layer, int side) {
    const CalculationParameters* calc = CalculationSet();
    // Reading 0 here means either no doping type or a layer that the calculation set does not
    // have; the caller cannot tell the two apart.
    if (calc == nullptr || layer < 0 || layer >= std::min(calc->numberoflayers, MAX_NUM_LAYERS)) return 0;
    const auto l = static_cast<std::size_t>(layer);
    return side == -1 ? calc->dopingTypeLeft[l] : calc->dopingTypeRight[l];
}

// The settings that the definition file writes only when they differ from their defaults.
void ClearDefaultFlags() {
    const NWAnalysisSettings& d = DefaultParameters.nw;
    // The flags are only cleared here: going back to the default values by hand does not set them
    // again. The second flag follows the first, since one changed setting already means that not
    // everything is at its default.
    if (NW.layer != d.layer || NW.side != d.side || NW.constant_epsilon != d.constant_epsilon ||
        NW.epsilonMode != d.epsilonMode)
        DefaultParameters.nwAtDefaults = 0;
    if (DefaultParameters.nwAtDefaults == 0) DefaultParameters.allAtDefaults = 0;
}

// These controls lead to DefectPath; the remaining ones are tried as side buttons.
bool IsDefectControl(int control) {
    return control == NWANALYSISPANEL_LAYER || control == NWANALYSISPANEL_DEFECT || control == NWANALYSISPANEL_LEVEL ||
           control == NWANALYSISPANEL_EH_TYPE;
}

// The layer, defect, level and carrier of the admittance analysis from the defect group. A layer,
// defect or level that the calculation set does not hold reads nothing: the layer counts as one
// without defects.
void DefectPath() {
    const int p = Panel();
    // The panel counts layers, defects and levels from 1, NW from 0.
    NW.layer = IntValue(NWANALYSISPANEL_LAYER) - 1;
    const CalculationParameters* calc = CalculationSet();
    const int layers = calc != nullptr ? std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS) : 0;
    const bool known = NW.layer >= 0 && NW.layer < layers;
    // Index 0 stands in for an unknown layer, so a negative number is never converted to an
    // unsigned index; the defect count then becomes 0 without reading the set.
    const auto l = static_cast<std::size_t>(known ? NW.layer : 0);
    const int defects = known ? std::clamp(calc->srhteller[l], 0, MAX_NUM_DEFECTS) : 0;
    // The new layer is already stored at this point, while defect, level and carrier keep their
    // earlier values.
    if (defects == 0) {
        ui::SetCtrlAttribute(p, NWANALYSISPANEL_DEFECT, ui::ATTR_VISIBLE, 0);
        ui::SetCtrlAttribute(p, NWANALYSISPANEL_DEFECT_TYPE_TEXT, ui::ATTR_VISIBLE, 0);
        ui::SetCtrlVal(p, NWANALYSISPANEL_MESSAGE, "This layer has no defects!");
        ui::SetCtrlAttribute(p, NWANALYSISPANEL_MESSAGE, ui::ATTR_VISIBLE, 1);
        return;
    }
    ui::SetCtrlAttribute(p, NWANALYSISPANEL_DEFECT, ui::ATTR_VISIBLE, 1);
    ui::SetCtrlAttribute(p, NWANALYSISPANEL_DEFECT_TYPE_TEXT, ui::ATTR_VISIBLE, 1);
    ui::SetCtrlAttribute(p, NWANALYSISPANEL_MESSAGE, ui::ATTR_VISIBLE, 0);
    ui::SetCtrlAttribute(p, NWANALYSISPANEL_DEFECT, ui::ATTR_MAX_VALUE, defects);
    // The field may still show a number from a layer with more defects: with 2 defects and a field
    // of 3, the index 2 is clamped to 1, the last defect.
    const int d = std::clamp(IntValue(NWANALYSISPANEL_DEFECT) - 1, 0, defects - 1);
    const BulkRecombinationParameters& defect = calc->srh[l][static_cast<std::size_t>(d)][0];
    // At least one level is assumed, which keeps the upper clamp bound below from becoming
    // negative.
    const int levels = std::clamp(defect.numberoflevels, 1, MAX_NUM_LEVELS);
    ui::SetCtrlAttribute(p, NWANALYSISPANEL_LEVEL, ui::ATTR_MAX_VALUE, levels);
    ui::SetCtrlAttribute(p, NWANALYSISPANEL_LEVEL, ui::ATTR_VISIBLE, levels >= 2 ? 1 : 0);

    NW.defect = d;
    const int type = defect.defecttype;
    // Guards the lookup in the name table; a type outside it leaves the text after "defect type: "
    // empty.
    const bool named = type >= 0 && type < NDEFECTTYPE;
    ui::SetCtrlVal(p, NWANALYSISPANEL_DEFECT_TYPE_TEXT,
                   std::string("defect type: ") + (named ? defectTypeStrings[type] : ""));
    NW.ehType = IntValue(NWANALYSISPANEL_EH_TYPE);
    if (type == DEFTYPE_NEUTRAL)
        ui::SetCtrlVal(p, NWANALYSISPANEL_MESSAGE, "Warning: neutral defects do not contribute to admittance!");
    // Also hides the message again when the previous defect was neutral and this one is not.
    ui::SetCtrlAttribute(p, NWANALYSISPANEL_MESSAGE, ui::ATTR_VISIBLE, type == DEFTYPE_NEUTRAL ? 1 : 0);
    if (levels >= 2) NW.level = std::clamp(IntValue(NWANALYSISPANEL_LEVEL) - 1, 0, levels - 1);
}

// A side button: that side of that layer. Returns false for a control that is no side button.
bool SidePath(int control) {
    const int p = Panel();
    // Comes before the search for the button, so a control that is no side button still leaves the
    // table and its headings black. NWAnalysis uses this to clear the table in constant mode.
    UnmarkTable(true);
    int layer = -1, side = 0;
    for (int row = 0; row < MAX_NUM_LAYERS && layer < 0; ++row) {
        if (control == NWLayerControls[row][LEFT_BUTTON]) layer = row, side = -1;
        if (control == NWLayerControls[row][RIGHT_BUTTON]) layer = row, side = 1;
    }
    if (layer < 0) return false;
    NW.layer = layer;
    NW.side = side;
    MarkChoice(layer, side, NW.epsilonMode, true);
    // In constant mode a side button acts as a shortcut: the permittivity shown in column 0 or 4
    // of its row becomes the constant and appears in the input field.
    if (NW.epsilonMode == 0) {
        double eps = 0.0;
        ui::GetCtrlVal(p, NWLayerControls[layer][side == -1 ? 0 : 4], eps);
        NW.constant_epsilon = eps;
        ui::SetCtrlVal(p, NWANALYSISPANEL_CONSTANT_EPSILON, eps);
    }
    ui::SetCtrlVal(p, NWANALYSISPANEL_LAYER, layer + 1);
    ui::SetCtrlVal(p, NWANALYSISPANEL_SIDE, side == -1 ? "left side" : "right side");
    const int type = DopingType(layer, side);
    // Only p-type gives holes; type 0, which also covers a layer absent from the calculation set,
    // is taken as electrons and shown as "i-type doping".
    NW.ehType = type == 1 ? 1 : -1;
    ui::SetCtrlVal(p, NWANALYSISPANEL_DOPING_TEXT,
                   type == 1    ? "p-type doping"
                   : type == -1 ? "n-type doping"
                                : "i-type doping");
    ui::SetCtrlVal(p, NWANALYSISPANEL_EH_TYPE, NW.ehType);
    return true;
}

}  // namespace

void VELDOSearchOfJunctionAndSCLSide(const CellDefinition* cell, NWAnalysisSettings* nw) {
    // The search has to come first, because the marking reads the layer and side it writes into
    // nw. The headings keep their colour in both calls below.
    SearchJunctionAndSCLSide(*cell, *nw);
    UnmarkTable(false);
    MarkChoice(nw->layer, nw->side, nw->epsilonMode, false);
}

int SetEpsilonModeForNW(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != Panel() || control != NWANALYSISPANEL_CONSTANT_MODE) return 0;
    const bool constant = IntValue(NWANALYSISPANEL_CONSTANT_MODE) != 0;
    // The stored mode is the inverse of the switch: on gives 0 (constant), off gives 1 (junction).
    NW.epsilonMode = constant ? 0 : 1;
    ui::SetCtrlAttribute(panel, NWANALYSISPANEL_CONSTANT_EPSILON, ui::ATTR_VISIBLE, constant ? 1 : 0);
    ui::SetCtrlAttribute(panel, NWANALYSISPANEL_SMOOTH_EPSILON, ui::ATTR_VISIBLE, constant ? 0 : 1);
    ui::SetCtrlAttribute(panel, NWANALYSISPANEL_SMOOTH_TEXT, ui::ATTR_VISIBLE, constant ? 0 : 1);
    if (constant) {
        ui::SetCtrlVal(panel, NWANALYSISPANEL_INSTRUCTION,
                       "Input a constant epsilon for the calculation of N(W), or select it from the table below");
        ui::SetCtrlVal(panel, NWANALYSISPANEL_CONSTANT_EPSILON, NW.constant_epsilon);
        ui::SetCtrlVal(panel, NWANALYSISPANEL_HEADING_LEFT, "epsilon of left side of layer");
        ui::SetCtrlVal(panel, NWANALYSISPANEL_HEADING_NAME, "layer name");
        ui::SetCtrlVal(panel, NWANALYSISPANEL_HEADING_RIGHT, "epsilon of right side of layer");
        return 0;
    }
    ui::SetCtrlVal(panel, NWANALYSISPANEL_INSTRUCTION,
                   "Select a junction position and side of SCL from the table below: select a layer and a side (left "
                   "or right)");
    ui::SetCtrlVal(panel, NWANALYSISPANEL_SMOOTH_EPSILON, NW.smoothEpsilon);
    ui::SetCtrlVal(panel, NWANALYSISPANEL_HEADING_LEFT, "junction at the left side of layer");
    ui::SetCtrlVal(panel, NWANALYSISPANEL_HEADING_NAME, "SCL in layer");
    ui::SetCtrlVal(panel, NWANALYSISPANEL_HEADING_RIGHT, "junction at the right side of layer");
    // A stored layer that the active cell does not have, for instance layer 4 in a cell of 3
    // layers, is replaced by the result of a new search, which also does the marking.
    if (NW.layer < 0 || NW.layer >= zonnecel.numberoflayers) {
        VELDOSearchOfJunctionAndSCLSide(&zonnecel, &NW);
        return 0;
    }
    UnmarkTable(false);
    if (NW.layer < MAX_NUM_LAYERS) {
        // The left side colours columns 0 to 2, the right side columns 2 to 4: permittivity,
        // button and the shared name column. A side other than -1 counts as right.
        const int first = NW.side == -1 ? 0 : 2;
        for (int column = first; column < first + 3; ++column) Colour(NW.layer, column, RED);
    }
    return 0;
}

int SetEpsilonForNW(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != Panel() || control != NWANALYSISPANEL_CONSTANT_EPSILON) return 0;
    // A typed constant need not match any side in the table, so the marks are removed.
    UnmarkTable(false);
    NW.constant_epsilon = DoubleValue(NWANALYSISPANEL_CONSTANT_EPSILON);
    return 0;
}

int SmoothEpsilon(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != Panel() || control != NWANALYSISPANEL_SMOOTH_EPSILON) return 0;
    NW.smoothEpsilon = IntValue(NWANALYSISPANEL_SMOOTH_EPSILON);
    return 0;
}

// Shared by the side buttons and the defect group. The close control is left to the waiting loop
// of NWAnalysis, and a control that is neither returns before the default flags are touched.
int SelectLayerAndSideForNW(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != Panel() || control == NWANALYSISPANEL_CLOSE) return 0;
    if (IsDefectControl(control)) {
        DefectPath();
    } else if (!SidePath(control)) {
        return 0;
    }
    ClearDefaultFlags();
    ui::ProcessDrawEvents();
    return 0;
}

int VELDOJunctionSearch(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != Panel()) return 0;
    VELDOSearchOfJunctionAndSCLSide(&zonnecel, &NW);
    return 0;
}

// Opened from more than one panel; the calling panel and control decide whether the defect group
// is shown. The call returns only after the popup has ended.
int NWAnalysis(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int p = Panel();
    // The controls are filled before the handlers are called below, because those read their input
    // from the controls and not from NW.
    ui::SetCtrlVal(p, NWANALYSISPANEL_FIT_POINTS, NW.points);
    ui::SetCtrlVal(p, NWANALYSISPANEL_ORDER_MIDDLE, NW.order_middle);
    ui::SetCtrlVal(p, NWANALYSISPANEL_ORDER_EDGES, NW.order_edge);
    ui::SetCtrlVal(p, NWANALYSISPANEL_CONSTANT_EPSILON, NW.constant_epsilon);
    ui::SetCtrlVal(p, NWANALYSISPANEL_CONSTANT_MODE, NW.epsilonMode == 0 ? 1 : 0);
    // The layer field ranges over the layers of the active cell.
    const int layers = std::clamp(zonnecel.numberoflayers, 1, MAX_NUM_LAYERS);
    ui::SetCtrlAttribute(p, NWANALYSISPANEL_LAYER, ui::ATTR_MIN_VALUE, 1);
    ui::SetCtrlAttribute(p, NWANALYSISPANEL_LAYER, ui::ATTR_MAX_VALUE, layers);

    // Setting the switch from code raises no event, so the handler is called by hand to show the
    // fields and headings of the stored mode.
    SetEpsilonModeForNW(p, NWANALYSISPANEL_CONSTANT_MODE, ui::EVENT_COMMIT, nullptr, 0, 0);
    // In junction mode the stored choice is taken again as if its button were pressed; a side that
    // no button stands for (or constant mode) leaves the table unmarked.
    int button = NWANALYSISPANEL_CONSTANT_MODE;
    // The layer and side are checked here because they index NWLayerControls directly; the
    // constant-mode switch serves as the control that matches no button.
    if (NW.epsilonMode == 1 && NW.layer >= 0 && NW.layer < MAX_NUM_LAYERS && (NW.side == -1 || NW.side == 1))
        button = NWLayerControls[NW.layer][NW.side == -1 ? LEFT_BUTTON : RIGHT_BUTTON];
    SelectLayerAndSideForNW(p, button, ui::EVENT_COMMIT, nullptr, 0, 0);

    const bool admittance = panel == ASpanelhandle && control == ASPANEL_NW_ANALYSIS;
    // The whole group is switched first and the layer handler called afterwards, since that
    // handler hides the defect, level or message controls that the layer does not need. In the
    // other order this loop would show them again.
    for (int c : DEFECT_GROUP) ui::SetCtrlAttribute(p, c, ui::ATTR_VISIBLE, admittance ? 1 : 0);
    if (admittance) SelectLayerAndSideForNW(p, NWANALYSISPANEL_LAYER, ui::EVENT_COMMIT, nullptr, 0, 0);

    ui::InstallPopup(p);
    for (;;) {
        int eventPanel = 0, eventControl = 0;
        // No answer can come (nothing scripted): the panel is closed as it stands.
        if (ui::GetUserEvent(true, eventPanel, eventControl) < 0) break;
        // Other events need no action here: their callbacks have already stored the choice in NW.
        if (eventPanel == p && eventControl == NWANALYSISPANEL_CLOSE) break;
    }
    ui::RemovePopup(p);
    NW.readFromFile = 1;
    SetNW_Epsilon_x(NW, currentCalcVars);
    // The plot is redrawn only for a positive result; otherwise it stays as it is.
    if (RecalculateNW(IntValue(NWANALYSISPANEL_RECALCULATION_SCOPE)) > 0)
        RedrawNWplot(cvpanelhandle, CVPANEL_DOPING_ABSCISSA, ui::EVENT_COMMIT, nullptr, 0, 0);

    NW.points = IntValue(NWANALYSISPANEL_FIT_POINTS);
    NW.order_middle = IntValue(NWANALYSISPANEL_ORDER_MIDDLE);
    NW.order_edge = IntValue(NWANALYSISPANEL_ORDER_EDGES);
    // For other callers the group was hidden, so the stored defect, level and carrier are not
    // replaced by what its fields happen to hold.
    if (admittance) {
        NW.defect = IntValue(NWANALYSISPANEL_DEFECT) - 1;
        NW.level = IntValue(NWANALYSISPANEL_LEVEL) - 1;
        NW.ehType = IntValue(NWANALYSISPANEL_EH_TYPE);
    }
    return 0;
}

// Binds each handler to the name under which it is looked up, so a changed string would leave its
// control without a handler. Has to run before the panel is used.
void RegisterNWPanelCallbacks() {
    ui::RegisterControlCallback("NWAnalysis", NWAnalysis);
    ui::RegisterControlCallback("SelectLayerAndSideForNW", SelectLayerAndSideForNW);
    ui::RegisterControlCallback("VELDOJunctionSearch", VELDOJunctionSearch);
    ui::RegisterControlCallback("SetEpsilonModeForNW", SetEpsilonModeForNW);
    ui::RegisterControlCallback("SetEpsilonForNW", SetEpsilonForNW);
    ui::RegisterControlCallback("SmoothEpsilon", SmoothEpsilon);
}
