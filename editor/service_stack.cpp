/*
 * Keeps the open editing requests in a fixed array ordered from newest to eldest and shows the
 * item of a chosen entry on its panel. A push shifts the entries one slot down and a pop shifts
 * them back up, so an index held by a caller goes stale after either, and also after a reordering.
 * Callers that know an item by its 0-based numbers therefore look its index up with
 * FindServiceCodes and pass that to SetActiveInputPanel. That function copies the item from the
 * stores into the shared current_* edit buffers, so showing another entry replaces what the
 * buffers held.
 */
#include "editor/service_stack.h"

#include <cassert>
#include <string>

#include "editor/panel_copies.h"
#include "model/capacities.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/layer.h"
#include "model/panels.h"
#include "ui/format.h"
#include "ui/ui.h"

std::array<ServiceStackEntry, SERVICE_STACK_SIZE> service_stack;
// The number of open requests is servicenumber + 1, which is why the loops over the stack run to k
// <= servicenumber and do nothing at -1.
int servicenumber = -1;

namespace {

// The panel that serves requests of an input type (a new layer is a layer request); 0 for none.
int ServingPanel(int inputtype) {
    // The two grading types share one panel, and so do the two layer types; 0 makes Hide and Dim
    // do nothing.
    switch (inputtype) {
        case INPUT_LAYER:
        case INPUT_NEWLAYER: return layerdefpanelhandle;
        case INPUT_BULKDEFECT: return defectdefpanelhandle;
        case INPUT_NTGRADING:
        case INPUT_PARAMETER: return gradingpanelhandle;
        case INPUT_INTERFACE: return ifpanelhandle;
        case INPUT_IFDEFECT: return defectdef2panelhandle;
        case INPUT_METADEFECT: return metadefectpanelhandle;
        default: return 0;
    }
}

// Appends the eight fields in the order of the struct, so a request for layer index 2 reads " 1;
// 3; 0; 0; 0; 0; 0; 0;" with its 1-based layer number.
std::string EntryFields(const ServiceStackEntry& e) {
    std::string text;
    for (int v : {e.inputtype, e.layer, e.defect, e.ntgrading, e.parameter, e.interface, e.ifdefect, e.metastable})
        ui::Fmt(text, "%s[a]< %i;", v);
    return text;
}

void Dim(int panel, int dimmed) {
    // A handle of 0 or less stands for a panel that is not there and is skipped, so callers need
    // not test for it.
    if (panel > 0) ui::SetPanelAttribute(panel, ui::PATTR_DIMMED, dimmed);
}

void Hide(int panel) {
    if (panel > 0) ui::HidePanel(panel);
}

bool InRange(int n, int count) { return n >= 0 && n < count; }

}  // namespace

int IncrementServiceStack(int inputtype, int layer, int defect, int ntgrading, int parameter, int interface,
                          int ifdefect, int metastable) {
    // The highest slot is 31, so with servicenumber at 31 the stack is full; the test comes before
    // any change, which leaves the stack intact on refusal.
    if (servicenumber >= SERVICE_STACK_SIZE - 1) {
        // Every open request has an editing loop waiting for it; dropping the eldest would leave
        // that loop without an entry, so the new request is refused instead.
        VELDOErrorMessage("Editor window not opened",
                          "The editor holds the maximum of 32 open requests; close one before opening another.");
        return -1;
    }
    ++servicenumber;
    // Copying runs from the far end towards the top, so each entry is read before its slot is
    // overwritten; with two entries open, slot 1 goes to slot 2 and then slot 0 to slot 1.
    for (int k = servicenumber; k >= 1; --k) service_stack[static_cast<std::size_t>(k)] = service_stack[k - 1u];
    // The numbers are stored as passed, with no + 1 here. FindServiceCodes compares all eight
    // fields, so a caller must pass 0 for items that the request does not concern.
    service_stack[0] = {inputtype, layer, defect, ntgrading, parameter, interface, ifdefect, metastable};
    return 0;
}

void DecrementServiceStack() {
    if (servicenumber < 0) return;
    const int type = service_stack[0].inputtype == INPUT_NEWLAYER ? INPUT_LAYER : service_stack[0].inputtype;
    bool another = false;
    // The search starts at 1 because entry 0 is the one being removed.
    for (int k = 1; k <= servicenumber; ++k)
        another = another || service_stack[static_cast<std::size_t>(k)].inputtype == type;
    if (!another) Hide(ServingPanel(type));
    // This shift runs upwards from the top, the reverse of the push, again so that no entry is
    // overwritten before it is copied. The last used slot is then a duplicate and is cleared while
    // servicenumber still points at it; removing the only entry leaves -1, the empty stack.
    for (int k = 0; k < servicenumber; ++k) service_stack[static_cast<std::size_t>(k)] = service_stack[k + 1u];
    service_stack[static_cast<std::size_t>(servicenumber)] = ServiceStackEntry{};
    --servicenumber;
}

void ClearServiceStack() {
    service_stack.fill(ServiceStackEntry{});
    servicenumber = -1;
}

// Builds the entry that a push for this item would have stored and compares it with the stack from
// the top down, so of two equal entries the newest is found.
int FindServiceCodes(int inputtype, int layer, int defect, int ntgrading, int parameter, int interface, int ifdefect,
                     int metastable) {
    (void)ntgrading;  // follows from the type
    // The fields start at 0, not at the struct's default of -1, because 0 is how a stored request
    // marks an item it does not concern.
    ServiceStackEntry code{inputtype, 0, 0, 0, 0, 0, 0, 0};
    switch (inputtype) {
        case INPUT_LAYER:
        // Only the layer number is set for both types, but the input type is compared too, so a
        // new-layer request does not match one for an existing layer.
        case INPUT_NEWLAYER: code.layer = layer + 1; break;
        case INPUT_BULKDEFECT:
            code.layer = layer + 1;
            code.defect = defect + 1;
            break;
        case INPUT_NTGRADING:
            code.layer = layer + 1;
            code.ntgrading = 1;
            // Defect number 100 is a marker and not an index: it gives metastable 1 and defect 0,
            // while defect 2 gives defect 3 and metastable 0.
            if (defect == METASTABLE_DEFECT)
                code.metastable = 1;
            else
                code.defect = defect + 1;
            break;
        case INPUT_PARAMETER:
            code.layer = layer + 1;
            code.parameter = parameter + 1;
            break;
        case INPUT_INTERFACE: code.interface = interface + 1; break;
        case INPUT_IFDEFECT:
            code.interface = interface + 1;
            code.ifdefect = ifdefect + 1;
            break;
        case INPUT_METADEFECT:
            code.layer = layer + 1;
            // This is a flag and not an item number, so it is taken over without the + 1.
            code.metastable = metastable;
            break;
        default: break;
    }
    for (int k = 0; k <= servicenumber; ++k)
        if (service_stack[static_cast<std::size_t>(k)] == code) return k;
    std::string text = ui::Format("Inputtypes do not agree: found index = %i", -1);
    text += "\nactual input stack: " + EntryFields(code) + "\nto be compared with service stack ";
    for (int k = 0; k <= servicenumber; ++k)
        text += ui::Format("\ni = %i; ", k) + EntryFields(service_stack[static_cast<std::size_t>(k)]);
    VELDOErrorMessage("Editor panel not found among the open ones", text);
    return -1;
}

int isDefectOnStack(int defect, int layer) {
    for (int k = 0; k <= servicenumber; ++k) {
        const ServiceStackEntry& e = service_stack[static_cast<std::size_t>(k)];
        // Only requests for the defect itself count; a density-grading request that names the same
        // defect does not.
        if (e.inputtype == INPUT_BULKDEFECT && e.layer == layer + 1 && e.defect == defect + 1) return 1;
    }
    return 0;
}

int isInterfaceDefectOnStack(int ifdefect, int interface) {
    for (int k = 0; k <= servicenumber; ++k) {
        const ServiceStackEntry& e = service_stack[static_cast<std::size_t>(k)];
        if (e.inputtype == INPUT_IFDEFECT && e.interface == interface + 1 && e.ifdefect == ifdefect + 1) return 1;
    }
    return 0;
}

void BringServiceToTop(int index) {
    if (index <= 0 || index > servicenumber) return;
    // A copy is needed because the loop below may overwrite this slot.
    const ServiceStackEntry chosen = service_stack[static_cast<std::size_t>(index)];
    int vacant = index;
    // Entries of the same type move down into the vacated place. With types layer, defect, layer
    // and index 2, the layer entry of slot 0 goes to slot 2 and the chosen one to slot 0, while
    // the defect entry stays in slot 1.
    for (int k = index - 1; k >= 0; --k) {
        if (service_stack[static_cast<std::size_t>(k)].inputtype != chosen.inputtype) continue;
        service_stack[static_cast<std::size_t>(vacant)] = service_stack[static_cast<std::size_t>(k)];
        vacant = k;
    }
    // Callers ask for this only when the top entry has the chosen entry's type, so the last place
    // vacated is the top; were it not, the chosen entry takes that place and none is lost.
    service_stack[static_cast<std::size_t>(vacant)] = chosen;
}

int SetActiveInputPanel(int index, int dimmed) {
    if (index < 0 || index > servicenumber) return 0;
    // Taken as a copy before BringServiceToTop reorders the stack; a reference to the slot could
    // afterwards name a different request.
    const ServiceStackEntry e = service_stack[static_cast<std::size_t>(index)];
    // Turns the stored numbers into 0-based store indices; a stored 0 becomes -1, which InRange
    // rejects.
    const int L = e.layer - 1, D = e.defect - 1, P = e.parameter - 1, I = e.interface - 1, K = e.ifdefect - 1;
    const bool layerOk = InRange(L, MAX_NUM_LAYERS);
    if (index > 0 && dimmed == 0) BringServiceToTop(index);

    // Stays 0 until a case has passed its range checks, so leaving the switch early means that no
    // panel is displayed.
    int shown = 0;
    switch (e.inputtype) {
        case INPUT_LAYER:
        case INPUT_NEWLAYER:
            if (!layerOk) break;
            current_layer = current_layers[static_cast<std::size_t>(L)];
            GetLayerPanel(&current_layer, L);
            shown = layerdefpanelhandle;
            Dim(defectdef2panelhandle, 1);
            break;
        case INPUT_BULKDEFECT: {
            if (!layerOk || !InRange(D, MAX_NUM_DEFECTS)) break;
            current_layer = current_layers[static_cast<std::size_t>(L)];
            current_defect = current_defects[static_cast<std::size_t>(D)];
            CopyProfile(CurrentNtProfile, current_defect[0].Nt, 1.0);
            // A negative result leaves shown at 0, although the edit buffers have already been
            // filled.
            if (GetDefectPanel(&current_layer, current_defect, D) < 0) break;
            // A bulk defect has two possible panels; the one not chosen is hidden so that both are
            // not shown for one defect.
            const bool whole = temppaneltype[L][D] == DEFPANEL_MULTIWHOLE;
            shown = whole ? multileveldefpanelhandle : defectdefpanelhandle;
            for (int p : {gradingpanelhandle, ifpanelhandle, defectdef2panelhandle, metadefectpanelhandle}) Dim(p, 1);
            Hide(whole ? defectdefpanelhandle : multileveldefpanelhandle);
            break;
        }
        case INPUT_NTGRADING:
            if (!layerOk) break;
            current_layer = current_layers[static_cast<std::size_t>(L)];
            // The defect number may be out of range here: a grading of the metastable defect
            // stores defect 0, so D is -1 and current_defect keeps its contents.
            if (InRange(D, MAX_NUM_DEFECTS)) current_defect = current_defects[static_cast<std::size_t>(D)];
            shown = gradingpanelhandle;
            for (int p : {defectdefpanelhandle, ifpanelhandle, defectdef2panelhandle, metadefectpanelhandle}) Dim(p, 1);
            break;
        case INPUT_PARAMETER:
            if (!layerOk || !InRange(P, NUMBER_OF_GRADED_PARAMETERS)) break;
            current_layer = current_layers[static_cast<std::size_t>(L)];
            current_parameter = current_parameters[static_cast<std::size_t>(P)];
            GetParameterPanel(&current_layer, &current_parameter, P);
            shown = gradingpanelhandle;
            for (int p : {defectdefpanelhandle, ifpanelhandle, defectdef2panelhandle}) Dim(p, 1);
            break;
        case INPUT_INTERFACE:
            if (!InRange(I, MAX_NUM_INTERFACES)) break;
            current_interface = current_interfaces[static_cast<std::size_t>(I)];
            GetInterfacePanel(&current_interface, I);
            shown = ifpanelhandle;
            for (int p : {defectdefpanelhandle, gradingpanelhandle}) Dim(p, 1);
            break;
        case INPUT_IFDEFECT:
            if (!InRange(I, MAX_NUM_INTERFACES) || !InRange(K, MAX_NUM_IFDEFECTS)) break;
            current_interface = current_interfaces[static_cast<std::size_t>(I)];
            current_ifdefect = current_ifdefects[static_cast<std::size_t>(K)];
            GetIFdefectPanel(&current_ifdefect, K);
            shown = defectdef2panelhandle;
            for (int p : {layerdefpanelhandle, defectdefpanelhandle, gradingpanelhandle}) Dim(p, 1);
            break;
        case INPUT_METADEFECT:
            if (!layerOk) break;
            current_layer = current_layers[static_cast<std::size_t>(L)];
            CopyProfile(CurrentNtProfile, current_metadef.NtProfile, 1.0);
            shown = metadefectpanelhandle;
            Dim(shown, 0);
            for (int p : {defectdefpanelhandle, ifpanelhandle, defectdef2panelhandle}) Dim(p, 1);
            break;
        default:
            // A cleared slot or an unknown type has no item to show, so the function returns
            // before the display step.
            for (int p :
                 {layerdefpanelhandle, defectdefpanelhandle, gradingpanelhandle, ifpanelhandle, defectdef2panelhandle})
                Hide(p);
            return 0;
    }
    if (shown <= 0) return 0;
    // The dimming is set before the panel is displayed, so that it appears in its final state.
    Dim(shown, dimmed);
    ui::DisplayPanel(shown);
    return shown;
}
