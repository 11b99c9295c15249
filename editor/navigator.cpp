/*
 * Keeps the panels in step with the stack of open edit requests, in which entry 0 is the current
 * one and `servicenumber` the index of the last. While a request is open below a panel, the
 * SetBlueButton functions show its navigator button and dim the buttons that would close it. The
 * tree is built from the tables of panel copies and ties each item to its stack entry. Leaving
 * everything at once works by queueing the button events that would end each request.
 */
#include "editor/navigator.h"

#include <string>

#include "editor/control_maps.h"
#include "editor/graded_parameter_codes.h"
#include "editor/panel_copies.h"
#include "editor/service_stack.h"
#include "editor/tunnel_switches.h"
#include "model/cell.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/ids_cellpanel.h"
#include "model/panels.h"
#include "ui/format.h"
#include "ui/ui.h"

int bluebuttoncell = 0, bluebuttonlayer = 0, bluebuttoninterface = 0;

namespace {

// Does nothing for a panel that is not loaded, a negative control or one the panel lacks, so
// callers can pass the -1 of a failed lookup straight on.
void DimControl(int panel, int control, int flag) {
    if (panel > 0 && control >= 0 && ui::ControlExists(panel, control))
        ui::SetCtrlAttribute(panel, control, ui::ATTR_DIMMED, flag != 0 ? 1 : 0);
}

void ShowControl(int panel, int control, int flag) {
    if (panel > 0 && ui::ControlExists(panel, control))
        ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, flag != 0 ? 1 : 0);
}

void Hide(int panel) {
    if (panel > 0) ui::HidePanel(panel);
}

constexpr int kRed = 0xFF0000;
constexpr int kBlack = 0;
constexpr int kLabelWidth = 65;

}  // namespace

// Returns to the state with no open request. Each of the three calls changes the layer and
// interface buttons, and the last one decides: the cell call dims them, the layer call frees those
// not on the stack, and the interface call frees them all. The stack and the panel copies are
// emptied afterwards.
void InitialiseBlueButton() {
    if (bluebuttonpanelhandle > 0) ui::ClearListCtrl(bluebuttonpanelhandle, BLUEBUTTONPANEL_TREE);
    lastlayer = lastbulkdefect = lastparameter = lastinterface = lastifdefect = -1;
    bluebuttoncell = bluebuttonlayer = bluebuttoninterface = 0;
    SetBlueButtonCell(0);
    SetBlueButtonLayer(0);
    SetBlueButtonInterface(0);
    ClearServiceStack();
    for (int p : {layerdefpanelhandle, defectdefpanelhandle, gradingpanelhandle, ifpanelhandle, defectdef2panelhandle})
        Hide(p);
    DiscardEditorPanelCopies();
}

// A nonzero flag means that a request is open below the cell panel: its navigator button appears
// and OK, Cancel, Load, Save and New are dimmed. Zero reverses this, hides the layer and interface
// panels and dims their buttons.
void SetBlueButtonCell(int flag) {
    if (flag != 0) {
        // All buttons are freed first because the next call can only dim; it then takes out the
        // layers and interfaces that are already open.
        DimAllLayerAndInterfaceButtons(0);
        SetDimmingOfLayerAndInterfaceButtons();
    } else {
        Hide(layerdefpanelhandle);
        Hide(ifpanelhandle);
        DimAllLayerAndInterfaceButtons(1);
    }
    ShowControl(cellpanelhandle, CELLPANEL_NAVIGATOR, flag);
    for (int control : {CELLPANEL_OK, CELLPANEL_CANCEL, CELLPANEL_LOAD, CELLPANEL_SAVE, CELLPANEL_NEW_PROBLEM})
        DimControl(cellpanelhandle, control, flag);
}

// While something is open below the layer panel, no other layer or interface can be started and
// the layer cannot be accepted or cancelled. Zero also hides the panels that belong to the layer's
// parts.
void SetBlueButtonLayer(int flag) {
    if (flag != 0) {
        DimAllLayerAndInterfaceButtons(1);
    } else {
        for (int p : {defectdefpanelhandle, gradingpanelhandle, metadefectpanelhandle}) Hide(p);
        DimAllLayerAndInterfaceButtons(0);
        SetDimmingOfLayerAndInterfaceButtons();
    }
    ShowControl(layerdefpanelhandle, LAYERDEFPANEL_NAVIGATOR, flag);
    DimControl(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT, flag);
    DimControl(layerdefpanelhandle, LAYERDEFPANEL_CANCEL, flag);
}

void SetBlueButtonInterface(int flag) {
    if (flag != 0) {
        DimAllLayerAndInterfaceButtons(1);
    } else {
        Hide(defectdef2panelhandle);
        DimAllLayerAndInterfaceButtons(0);
    }
    ShowControl(ifpanelhandle, IFPANEL_NAVIGATOR, flag);
    DimControl(ifpanelhandle, IFPANEL_OK, flag);
    DimControl(ifpanelhandle, IFPANEL_CANCEL, flag);
}

void DimAllLayerAndInterfaceButtons(int flag) {
    for (int n = 0; n < MAX_NUM_LAYERS; ++n) DimControl(cellpanelhandle, layercontrol(n), flag);
    for (int i = 0; i < MAX_NUM_INTERFACES; ++i) DimControl(cellpanelhandle, interfacecontrol(i), flag);
}

void DimAllDefectButtons(int flag) {
    // The defect buttons stay usable while a graded property of the layer is open.
    (void)flag;
}

void DimAllParameterButtons(int flag) {
    for (int l = 0; l < NUMBER_OF_GRADED_PARAMETERS; ++l) DimControl(layerdefpanelhandle, grading_control(l), flag);
    DimControl(layerdefpanelhandle, LAYERDEFPANEL_TUNNELING_IN_LAYER, flag);
    for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t)
        DimControl(layerdefpanelhandle, LAYERDEFPANEL_METASWITCH[t], flag);
    // The tunnelling switch then gives the controls it governs their own dimming back.
    if (flag != 1 && layerdefpanelhandle > 0 &&
        ui::ControlExists(layerdefpanelhandle, LAYERDEFPANEL_TUNNELING_IN_LAYER))
        ui::DispatchControlEvent(layerdefpanelhandle, LAYERDEFPANEL_TUNNELING_IN_LAYER, ui::EVENT_COMMIT);
}

// Takes a 0-based layer; a number outside the table is ignored, which
// SetDimmingOfLayerAndInterfaceButtons relies on.
void DimLayerButton(int layer, int flag) {
    if (layer >= 0 && layer < MAX_NUM_LAYERS) DimControl(cellpanelhandle, layercontrol(layer), flag);
}

void DimInterfaceButton(int interface, int flag) {
    if (interface >= 0 && interface < MAX_NUM_INTERFACES)
        DimControl(cellpanelhandle, interfacecontrol(interface), flag);
}

// Dims the button of each layer and interface on the stack and frees none. The stack numbers them
// from 1, so layer 3 dims button 2, and a 0 becomes -1 and is ignored. New layers have another
// request type and are passed over.
void SetDimmingOfLayerAndInterfaceButtons() {
    for (int k = 0; k <= servicenumber; ++k) {
        const ServiceStackEntry& e = service_stack[static_cast<std::size_t>(k)];
        if (e.inputtype == INPUT_LAYER) DimLayerButton(e.layer - 1, 1);
        if (e.inputtype == INPUT_INTERFACE) DimInterfaceButton(e.interface - 1, 1);
    }
}

// defect_control returns the edit button and puts the matching remove button into `remove`; both
// are dimmed together. A negative result means there is no such button.
void DimDefectButton(int defect, int flag) {
    int remove = -1;
    const int button = defect_control(defect, &remove);
    if (button < 0) return;
    DimControl(layerdefpanelhandle, button, flag);
    DimControl(layerdefpanelhandle, remove, flag);
}

void DimAllRemoveDefectButtons(int flag) {
    // Freeing is refused while any defect of the current layer is on the stack: the flag turns to
    // 1 and the remove buttons of all defects stay dimmed, not just that of the open one.
    if (flag == 0)
        for (int d = 0; d < MAX_NUM_DEFECTS; ++d)
            if (isDefectOnStack(d, current_layer.layernumber) != 0) flag = 1;
    for (int d = 0; d < MAX_NUM_DEFECTS; ++d) {
        int remove = -1;
        // The result is not needed; if no remove button is found, `remove` stays -1 and DimControl
        // skips it.
        defect_control(d, &remove);
        DimControl(layerdefpanelhandle, remove, flag);
    }
}

void DimMetaDefectButton(int transition, int flag) {
    if (transition == 0 || transition == 1)
        DimControl(layerdefpanelhandle, LAYERDEFPANEL_METADEFECT[transition], flag);
}

void DimParameterButton(int listIndex, int flag) { DimControl(layerdefpanelhandle, grading_control(listIndex), flag); }

void DimNtButton(int flag) { DimControl(defectdefpanelhandle, DEFECTDEFPANEL_NT_GRADING, flag); }

void DimIFDefectButton(int ifdefect, int flag) {
    // Relies on the interface defect buttons having consecutive control numbers.
    if (ifdefect >= 0 && ifdefect < MAX_NUM_IFDEFECTS) DimControl(ifpanelhandle, IFPANEL_IFDEFECT_1 + ifdefect, flag);
}

// Compares types, not single items: with a layer request on top, every item of that type turns
// red, including other open layers and their group headers.
void TreeItemColor(int panel, int control, int item, int itemType, int topType) {
    ui::SetTreeItemLabelColor(panel, control, item, itemType == topType ? kRed : kBlack);
}

namespace {

// Builds the tree item by item: each is coloured and bound to the stack entry of its request.
class TreeBuilder {
public:
    TreeBuilder(int panel, int control, TreeItemTable& table)
        : panel_(panel), control_(control), table_(table), topType_(service_stack[0].inputtype) {}

    // Stays -1 until an item is bound to stack entry 0.
    int topItem() const { return top_; }

    // A top-level item after the last one.
    int topLevel(const std::string& label, int type, const ServiceStackEntry& request) {
        // TREE_TOP is for the first item only; later ones become siblings of the last top-level
        // item, which keeps them in the order of the calls.
        const int item = lastTop_ < 0
                             ? ui::InsertTreeItem(panel_, control_, ui::TREE_TOP, -1, label, type)
                             : ui::InsertTreeItem(panel_, control_, ui::TREE_NEXT_SIBLING, lastTop_, label, type);
        lastTop_ = item;
        bind(item, type, request);
        return item;
    }
    int child(int parent, const std::string& label, int type, const ServiceStackEntry& request) {
        const int item = ui::InsertTreeItem(panel_, control_, ui::TREE_CHILD, parent, label, type);
        bind(item, type, request);
        return item;
    }

private:
    // Colours a new item and notes in the table which stack entry it leads to, so that a choice in
    // the tree can be traced back to its request. Items that could not be inserted are skipped.
    void bind(int item, int type, const ServiceStackEntry& r) {
        if (item < 0) return;
        TreeItemColor(panel_, control_, item, type, topType_);
        const int index = FindServiceCodes(r.inputtype, r.layer, r.defect, r.ntgrading, r.parameter, r.interface,
                                           r.ifdefect, r.metastable);
        // An item number beyond the table is still coloured but gets no table entry.
        if (item < TREE_ITEM_TABLE_SIZE) table_[static_cast<std::size_t>(item)] = index;
        // A layer and its group headers carry the same request, so several items can match entry
        // 0; the last one bound is kept.
        if (index == 0) top_ = item;
    }

    int panel_, control_;
    TreeItemTable& table_;
    int topType_;
    int lastTop_ = -1;
    int top_ = -1;
};

// A request by its 0-based item numbers, as FindServiceCodes takes them.
ServiceStackEntry Request(int type, int layer = 0, int defect = 0, int parameter = 0, int interface = 0,
                          int ifdefect = 0, int metastable = 0) {
    return {type, layer, defect, 0, parameter, interface, ifdefect, metastable};
}

// The format takes the width, one or two numbers and the name, in that order. A negative `b`
// selects the form with one number: index 2 gives "Layer 3", while an interface passes both
// numbers and gives "Interface 3/4".
std::string Padded(const char* format, int a, int b, const std::string& name) {
    std::string label;
    if (b < 0)
        ui::Fmt(label, format, kLabelWidth, a, name.c_str());
    else
        ui::Fmt(label, format, kLabelWidth, a, b, name.c_str());
    return label;
}

// `copies` is passed apart from the table size because the last slot holds the number of the
// owning layer or interface. Testing that slot too would take owner 1 or higher for an open panel.
template <std::size_t N>
bool AnyCopy(const std::array<int, N>& table, std::size_t copies) {
    for (std::size_t k = 0; k < copies; ++k)
        if (table[k] > 0) return true;
    return false;
}

}  // namespace

// Rebuilds the tree from the panel copies, going through the cell in order: layer i, then the
// interface between i and i + 1. Fills `table` with the stack index of each item and returns the
// item of the current request, or -1 if there is none.
int MakeBlueButtonTree(int panel, int control, TreeItemTable& table) {
    ui::ClearListCtrl(panel, control);
    TreeBuilder tree(panel, control, table);
    const std::string nt = "Grading panel Nt(x) or Nt(y)";
    for (int i = 0; i < MAX_NUM_LAYERS; ++i) {
        const auto L = static_cast<std::size_t>(i);
        if (layerdefpanelhandles[L] > 0) {
            const bool isNew = current_layers[L].newLayer == 1;
            // Must be the same type as on the stack, or the item would not be matched with its
            // request.
            const int type = isNew ? INPUT_NEWLAYER : INPUT_LAYER;
            const ServiceStackEntry layerRequest = Request(type, i);
            const int item = tree.topLevel(
                Padded(isNew ? "%s[w*]<New layer %i: %s" : "%s[w*]<Layer %i: %s", i + 1, -1, zonnecel.layer[L].name),
                type, layerRequest);
            // The extra slot names the layer that owns the defect copies, so they are listed under
            // that layer and no other.
            if (AnyCopy(defectdefpanelhandles, MAX_NUM_DEFECTS) && defectdefpanelhandles[MAX_NUM_DEFECTS] == i) {
                // The header repeats the layer's request, so choosing it leads to the layer
                // itself.
                const int header = tree.child(item, "Bulk Defect", type, layerRequest);
                for (int j = 0; j < MAX_NUM_DEFECTS; ++j) {
                    if (defectdefpanelhandles[static_cast<std::size_t>(j)] <= 0) continue;
                    const int defect = tree.child(header, ui::Format("Defect %i", j + 1), INPUT_BULKDEFECT,
                                                  Request(INPUT_BULKDEFECT, i, j));
                    // Slot 0 is the panel, slot 1 the layer and slot 2 the defect, so the density
                    // grading hangs under the one defect it belongs to.
                    if (gradedNthandle[0] > 0 && gradedNthandle[1] == i && gradedNthandle[2] == j)
                        tree.child(defect, nt, INPUT_NTGRADING, Request(INPUT_NTGRADING, i, j));
                }
            }
            if (AnyCopy(gradedparameterhandles, NUMBER_OF_GRADED_PARAMETERS) &&
                gradedparameterhandles[NUMBER_OF_GRADED_PARAMETERS] == i) {
                const int header = tree.child(item, "Graded Parameter", type, layerRequest);
                for (int l = 0; l < NUMBER_OF_GRADED_PARAMETERS; ++l) {
                    if (gradedparameterhandles[static_cast<std::size_t>(l)] <= 0) continue;
                    std::string label;
                    GradedParameterName(l, label);
                    tree.child(header, label, INPUT_PARAMETER, Request(INPUT_PARAMETER, i, 0, l));
                }
            }
            // The first two slots are the panels of the two transitions and the third is their
            // layer. One item stands for either transition.
            if ((metadefpanelhandles[0] > 0 || metadefpanelhandles[1] > 0) && metadefpanelhandles[2] == i) {
                const int meta = tree.child(item, "Metastable Defect", INPUT_METADEFECT,
                                            Request(INPUT_METADEFECT, i, 0, 0, 0, 0, 1));
                // METASTABLE_DEFECT takes the place of a defect number here, which keeps this
                // grading apart from that of an ordinary defect.
                if (gradedNthandle[0] > 0 && gradedNthandle[1] == i && gradedNthandle[2] == METASTABLE_DEFECT)
                    tree.child(meta, nt, INPUT_NTGRADING, Request(INPUT_NTGRADING, i, METASTABLE_DEFECT));
            }
        }
        // The index test comes before the table access, so a layer number without an interface is
        // never looked up.
        if (i < MAX_NUM_INTERFACES && ifpanelhandles[L] > 0) {
            const ServiceStackEntry ifRequest = Request(INPUT_INTERFACE, 0, 0, 0, i);
            const int item =
                tree.topLevel(Padded("%s[w*]<Interface %i/%i: %s", i + 1, i + 2, zonnecel.interface[L].interfacename),
                              INPUT_INTERFACE, ifRequest);
            if (AnyCopy(defectdef2panelhandles, MAX_NUM_IFDEFECTS) && defectdef2panelhandles[MAX_NUM_IFDEFECTS] == i) {
                const int header = tree.child(item, "Interface Defect", INPUT_INTERFACE, ifRequest);
                for (int k = 0; k < MAX_NUM_IFDEFECTS; ++k)
                    if (defectdef2panelhandles[static_cast<std::size_t>(k)] > 0)
                        tree.child(header, ui::Format("Defect #%i", k + 1), INPUT_IFDEFECT,
                                   Request(INPUT_IFDEFECT, 0, 0, 0, i, k));
            }
        }
    }
    if (tree.topItem() < 0) {
        std::string text = "Item on top of stack not found ; stack[0] = ";
        const ServiceStackEntry& e = service_stack[0];
        // Appends the fields of entry 0 one after the other, so that the log shows which request
        // had no item.
        for (int v : {e.inputtype, e.layer, e.defect, e.ntgrading, e.parameter, e.interface, e.ifdefect})
            ui::Fmt(text, "%s[a]<%i[w2]", v);
        VELDOErrorMessage("Navigation tree has no current item", text);
    }
    return tree.topItem();
}

// Finds the panel and button that would end a request of the given type, by accepting or
// cancelling. Returns 0 for an unknown type and then leaves `panel` and `control` as they were.
int GetBlueButtonFakeEventPanelAndControl(int inputtype, int accept, int& panel, int& control) {
    const bool ok = accept != 0;
    switch (inputtype) {
        case INPUT_LAYER:
        case INPUT_NEWLAYER:
            panel = layerdefpanelhandle;
            control = ok ? LAYERDEFPANEL_ACCEPT : LAYERDEFPANEL_CANCEL;
            return 1;
        case INPUT_BULKDEFECT:
            panel = defectdefpanelhandle;
            control = ok ? DEFECTDEFPANEL_OK : DEFECTDEFPANEL_CANCEL;
            return 1;
        case INPUT_NTGRADING:
        case INPUT_PARAMETER:
            panel = gradingpanelhandle;
            // The grading panel has a single way out, so `accept` makes no difference for a
            // density or parameter grading.
            control = GRADINGPANEL_CLOSE;
            return 1;
        case INPUT_INTERFACE:
            panel = ifpanelhandle;
            control = ok ? IFPANEL_OK : IFPANEL_CANCEL;
            return 1;
        case INPUT_IFDEFECT:
            panel = defectdef2panelhandle;
            control = ok ? DEFECTDEF2PANEL_OK : DEFECTDEF2PANEL_CANCEL;
            return 1;
        case INPUT_METADEFECT:
            panel = metadefectpanelhandle;
            control = ok ? METADEFECTPANEL_OK : METADEFECTPANEL_CANCEL;
            return 1;
        default: return 0;
    }
}

// Closes the navigator first and then each request from the current one outwards. With a defect
// open above a layer and `accept` set, the queue receives the navigator's close, the defect's OK
// and the layer's Accept. The events are queued rather than handled here, so the stack does not
// shrink while the loop reads it.
void BlueButtonExitAllRequests(int accept) {
    ui::QueueUserEvent(NAVIGATOR_CLOSE_EVENT, bluebuttonpanelhandle, BLUEBUTTONPANEL_CANCEL_ALL);
    for (int k = 0; k <= servicenumber; ++k) {
        int panel = 0, control = 0;
        if (GetBlueButtonFakeEventPanelAndControl(service_stack[static_cast<std::size_t>(k)].inputtype, accept, panel,
                                                  control) != 0)
            ui::QueueUserEvent(NAVIGATOR_CLOSE_EVENT, panel, control);
    }
}
