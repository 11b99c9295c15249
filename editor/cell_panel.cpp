// The cell panel: the layer and interface buttons rebuilt from a cell, the layer-operations popup
// and the editing of a layer or an interface from the panel.
#include "editor/cell_panel.h"

#include <string>

#include "editor/cell_edit.h"
#include "editor/cell_operations.h"
#include "editor/control_maps.h"
#include "editor/layer_panel.h"
#include "editor/navigator.h"
#include "editor/panel_copies.h"
#include "editor/service_stack.h"
#include "editor/tunnel_switches.h"
#include "graphs/cell_picture_panel.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/ids_cellpanel.h"
#include "model/ids_editmenupanel.h"
#include "model/layer.h"
#include "model/panels.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// The name text box of the interface panel.
constexpr int IFPANEL_NAME = 2;

// A layer this thin (um) or thinner cannot be split.
constexpr double kThinnestSplit = 3e-5;
// Point sizes of the popup's labels.
constexpr int kDimmedPointSize = 13;
constexpr int kEnabledPointSize = 17;
// Width of the capacity messages.
constexpr int kMessageWidth = 120;

// Shown again after an accepted layer edit, when the grading results of an earlier calculation no
// longer belong to the layer.
constexpr const char* kGradingInfo = "Info on graded parameters only available after a calculation";

// Label and dimming are written together, so a button that is blanked cannot keep the text or
// state of an earlier cell.
void Button(int panel, int control, const std::string& label, bool dimmed) {
    ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_TEXT, label);
    ui::SetCtrlAttribute(panel, control, ui::ATTR_DIMMED, dimmed ? 1 : 0);
}

// A dimmed button shows the reason for its dimming instead of its action, in 13 points instead of
// 17. Both sizes are written at each call, so a button that becomes available again also gets its
// larger text back.
void PopupButton(int control, const char* enabled, const char* dimmedText, bool dim) {
    const int p = editmenupanelhandle;
    Button(p, control, dim ? dimmedText : enabled, dim);
    ui::SetCtrlAttribute(p, control, ui::ATTR_LABEL_POINT_SIZE, dim ? kDimmedPointSize : kEnabledPointSize);
}

// Blanks and dims all buttons first, then fills those the cell uses, so nothing remains of a
// larger cell shown before. With 3 layers, layer buttons 0 to 2 and interface buttons 0 and 1
// carry names and layer button 3 becomes "add layer".
void ShowCellOnPanel(CellDefinition* cell) {
    const int p = cellpanelhandle;
    if (p <= 0 || cell == nullptr) return;
    for (int n = 0; n < MAX_NUM_LAYERS; ++n) Button(p, layercontrol(n), "", true);
    for (int i = 0; i < MAX_NUM_INTERFACES; ++i) Button(p, interfacecontrol(i), "", true);
    const int count = cell->numberoflayers;
    for (int n = 0; n < count && n < MAX_NUM_LAYERS; ++n)
        Button(p, layercontrol(n), cell->layer[static_cast<std::size_t>(n)].name, false);
    for (int i = 0; i + 1 < count && i < MAX_NUM_INTERFACES; ++i)
        Button(p, interfacecontrol(i), cell->interface[static_cast<std::size_t>(i)].interfacename, false);
    // The first free position offers the new layer, and EditLayer relies on it being exactly the
    // layer count. A full cell has no such button.
    if (count >= 0 && count < MAX_NUM_LAYERS) Button(p, layercontrol(count), "add layer", false);
    Calc_Graph(cell, p, CELLPANEL_PICTURE);
    if (editorPanelHooks.sideIllumination != nullptr)
        editorPanelHooks.sideIllumination(p, CELLPANEL_ILLUMINATED_FROM, ui::EVENT_COMMIT, nullptr, 0, 0);
    // Stays last, because the Button calls above write the dimmed attribute of all layer and
    // interface buttons and would undo a dimming set earlier.
    SetDimmingOfLayerAndInterfaceButtons();
}

// Inverse of layercontrol by search. The -1 for a control that is no layer button lets Editlayers
// try the interfaces.
int LayerOfControl(int control) {
    for (int n = 0; n < MAX_NUM_LAYERS; ++n)
        if (layercontrol(n) == control) return n;
    return -1;
}

int InterfaceOfControl(int control) {
    for (int i = 0; i < MAX_NUM_INTERFACES; ++i)
        if (interfacecontrol(i) == control) return i;
    return -1;
}

// The star in the format takes its width from the first argument, so kMessageWidth must stay ahead
// of the texts. n counts from 0 and is shown from 1: n = 2 reads "layer 3".
void NoRoom(const char* title, const char* what, int n) {
    std::string text;
    ui::Fmt(text, "%s[w*]<There is no room to %s layer %i: maximum number of %i layers already in use!", kMessageWidth,
            what, n + 1, MAX_NUM_LAYERS);
    VELDOErrorMessage(title, text);
}

// Runs the popup until one of its four buttons is pressed and only then changes current_cell,
// after the popup is gone. Redrawing the panel is left to Editlayers.
void LayerOperations(int n) {
    LabelLayerOperations(n);
    const int p = editmenupanelhandle;
    ui::InstallPopup(p);
    int panel = 0, control = 0;
    for (;;) {
        // A negative result means no event can be had. Panel 0 then fails the comparison with the
        // popup below, so no operation is carried out.
        if (ui::GetUserEvent(true, panel, control) < 0) {
            panel = 0;
            break;
        }
        if (control == EDITMENUPANEL_SPLIT || control == EDITMENUPANEL_DUPLICATE || control == EDITMENUPANEL_REMOVE ||
            control == EDITMENUPANEL_CANCEL)
            break;
    }
    ui::RemovePopup(p);
    // LabelLayerOperations may have dimmed this button for a single layer. It decides the dimming
    // anew at the next opening.
    ui::SetCtrlAttribute(p, EDITMENUPANEL_REMOVE, ui::ATTR_DIMMED, 0);
    if (panel != p) return;
    // A full cell is caught here so that the user gets a message; the operations themselves would
    // only return -1.
    const bool full = current_cell.numberoflayers >= MAX_NUM_LAYERS;
    switch (control) {
        // Mode 1 lets the user choose both thicknesses when an asker is installed. Without one the
        // fraction 0.5 applies and the layer is cut in halves.
        case EDITMENUPANEL_SPLIT:
            if (full)
                NoRoom("Layer not split", "split", n);
            else
                split_layer_in_cell(&current_cell, n, 0.5, 1);
            break;
        case EDITMENUPANEL_DUPLICATE:
            if (full)
                NoRoom("Layer not duplicated", "duplicate", n);
            else
                duplicate_layer_in_cell(&current_cell, n);
            break;
        case EDITMENUPANEL_REMOVE:
            if (current_cell.numberoflayers > 1) remove_layer_from_cell(&current_cell, n);
            break;
        default: break;
    }
}

// The position decides what happens. In a cell of 3 layers, n = 2 edits the last layer, n = 3
// creates "layer 4" and n = 4 does nothing.
void EditLayer(int n) {
    ShowLayerTunnellingSwitch();
    const int count = current_cell.numberoflayers;
    if (n < count) {
        // The edit runs on the shared buffer current_layer. The cell receives it only when
        // EditLayerParameters returns 1, so any other result leaves the cell's layer as it was.
        current_layer = current_cell.layer[static_cast<std::size_t>(n)];
        current_layer.newLayer = 0;
        if (AssignActiveLayerPanel(n, 0) != 0) return;
        const int law = current_layer.composition.law;
        // m is passed by pointer and may come back changed. The result is therefore stored at m,
        // after a range check, and the panel is released for m rather than n.
        int m = n;
        if (EditLayerParameters(&current_layer, &m) == 1) {
            if (m >= 0 && m < MAX_NUM_LAYERS) current_cell.layer[static_cast<std::size_t>(m)] = current_layer;
            // The stored layer may differ from the one last calculated, so the grading controls
            // are hidden and the text box returns to its notice.
            for (int control : {CELLPANEL_GRADING_LABEL, CELLPANEL_GRADING_SHOW, CELLPANEL_GRADING_SAVE})
                ui::SetCtrlAttribute(cellpanelhandle, control, ui::ATTR_VISIBLE, 0);
            ui::ResetTextBox(cellpanelhandle, CELLPANEL_GRADING_INFO, kGradingInfo);
        } else {
            current_layer.composition.law = law;
        }
        UnAssignActiveLayerPanel(m);
        return;
    }
    if (n != count) return;  // an empty position
    InitialiseLayerParameters(&current_layer, n, 1);
    LayerParameters1_to_2(&current_layer);
    current_layer.name = "layer " + std::to_string(count + 1);
    if (AssignActiveLayerPanel(n, 1) != 0) return;
    int m = n;
    // n equals the layer count here, which add_layer_to_cell demands of its position.
    if (EditLayerParameters(&current_layer, &m) == 1) add_layer_to_cell(&current_cell, &current_layer, n);
    UnAssignActiveLayerPanel(n);
}

void EditInterface(int i) {
    // Interface i lies between layers i and i + 1, so 3 layers have interfaces 0 and 1 and i = 2
    // is turned away. A cell with fewer than two layers has none to edit.
    if (i > current_cell.numberoflayers - 2) return;
    current_interface = current_cell.interface[static_cast<std::size_t>(i)];
    if (current_interface.interfacename.empty()) {
        // NameInterfaceAfterLayers writes into the cell itself. The cell's own name is put back
        // afterwards, so only the working copy carries the generated name and Cancel leaves the
        // cell unchanged.
        CellDefinition& c = current_cell;
        const std::string saved = c.interface[static_cast<std::size_t>(i)].interfacename;
        NameInterfaceAfterLayers(c, i);
        current_interface.interfacename = c.interface[static_cast<std::size_t>(i)].interfacename;
        c.interface[static_cast<std::size_t>(i)].interfacename = saved;
    }
    if (AssignActiveInterfacePanel(i) != 0) return;
    const int p = ifpanelhandle;
    ui::DisplayPanel(p);
    int panel = 0, control = 0;
    for (;;) {
        if (ui::GetUserEvent(true, panel, control) < 0) {
            panel = 0;
            break;
        }
        if (control == IFPANEL_OK || control == IFPANEL_CANCEL) break;
    }
    // The result goes back under the interface's own number, not under i, hence the range check
    // before it is used as an index.
    const int index = current_interface.interfacenumber;
    if (panel == p && control == IFPANEL_OK && index >= 0 && index < MAX_NUM_INTERFACES) {
        // A control the panel does not have leaves its field at the old value. The generic
        // parameter lets one reader serve fields of different types.
        auto read = [&](int c, auto& field) {
            if (ui::ControlExists(p, c)) ui::GetCtrlVal(p, c, field);
        };
        read(IFPANEL_NAME, current_interface.interfacename);
        read(IFPANEL_INTRABAND_TUNNELING, current_interface.IBtunneling);
        read(IFPANEL_ELECTRON_MASS, current_interface.me);
        read(IFPANEL_HOLE_MASS, current_interface.mh);
        current_cell.interface[static_cast<std::size_t>(index)] = current_interface;
    }
    UnAssignActiveInterfacePanel(index);
}

}  // namespace

// n must be an existing layer, since its name and thickness are read without a check. Editlayers
// tests this before it opens the popup.
void LabelLayerOperations(int n) {
    // The popup names the layer its operations act on.
    ui::SetCtrlVal(editmenupanelhandle, EDITMENUPANEL_LAYER_NAME,
                   ui::Format("%i: %s", n + 1, current_cell.layer[static_cast<std::size_t>(n)].name));
    const bool full = current_cell.numberoflayers >= MAX_NUM_LAYERS;
    // The limit of 3e-5 um lies above the 2e-5 um that two parts of MIN_SPLIT_THICKNESS need. A
    // layer of exactly 3e-5 um still counts as too thin.
    const bool thin = current_cell.layer[static_cast<std::size_t>(n)].material.d <= kThinnestSplit;
    PopupButton(EDITMENUPANEL_DUPLICATE, "duplicate layer", "No room for duplicating", full);
    // When the cell is full and the layer is thin as well, the lack of room is the reason shown.
    PopupButton(EDITMENUPANEL_SPLIT, "split layer", full ? "No room for splitting" : "Layer too thin to split",
                full || thin);
    PopupButton(EDITMENUPANEL_REMOVE, "remove layer", "cannot delete unique layer",
                n == 0 && current_cell.numberoflayers == 1);
}

// A right click acts only on existing layers, so on "add layer", an empty position or an interface
// it leads to no operation.
int Editlayers(int, int control, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK && event != ui::EVENT_RIGHT_CLICK) return 1;
    const int n = LayerOfControl(control);
    const int i = InterfaceOfControl(control);
    if (event == ui::EVENT_RIGHT_CLICK) {
        if (n >= 0 && n < current_cell.numberoflayers) LayerOperations(n);
    } else if (n >= 0) {
        EditLayer(n);
    } else if (i >= 0) {
        EditInterface(i);
    }
    // Runs after each handled click, also a cancelled one. Adding, splitting or removing shifts
    // layers, so the layer index in their defect levels has to be written again.
    prepare_celldef_panel(&current_cell);
    UpdateDefectLayerNumbers(&current_cell);
    SetActiveInputPanel(0, 0);
    return 1;
}

void RegisterCellPanelCallbacks() {
    ui::RegisterControlCallback("Editlayers", Editlayers);
    editorPanelHooks.showCell = ShowCellOnPanel;
}
