/*
 * Fills the interface panel and the interface-defect panel from the records, and turns clicks and
 * accepted values back into changes of those records. A click on a defect box works on
 * current_interface and current_ifdefect; this code copies the result to current_interfaces only
 * after an accepted edit, a duplication or a removal. The pop-up menu and the defect panel are
 * waited for in nested event loops, so the click handler returns only once the edit has ended,
 * after redrawing the boxes. The remaining callbacks keep dependent fields in step while the
 * defect panel is open.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "editor/control_maps.h"
#include "editor/defect_edit.h"
#include "editor/defect_operations.h"
#include "editor/defect_panel_hooks.h"
#include "editor/defect_panels.h"
#include "editor/defect_summaries.h"
#include "editor/layer_panel.h"
#include "editor/panel_controls.h"
#include "editor/panel_copies.h"
#include "editor/service_stack.h"
#include "editor/tunnel_switches.h"
#include "editor/tunnelling_switches.h"
#include "model/conversions.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/ids_defectdef2panel.h"
#include "model/ids_editmenu2panel.h"
#include "model/ids_ifpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

using panelctl::Dim;
using panelctl::Double;
using panelctl::Int;
using panelctl::Show;

// Accepts two families of control ids: the consecutive run from IFPANEL_IFDEFECT_1, where the
// third id gives slot 2, and the ids of the control map. The result -1 makes DefInterfaceDefect
// ignore the click.
int InterfaceSlot(int control) {
    if (control >= IFPANEL_IFDEFECT_1 && control < IFPANEL_IFDEFECT_1 + MAX_NUM_IFDEFECTS)
        return control - IFPANEL_IFDEFECT_1;
    for (int k = 0; k < MAX_NUM_IFDEFECTS; ++k)
        if (control == interface_defect_control(k)) return k;
    return -1;
}

// The interface the interface panel shows: the first number of its title, less one; -1 unknown.
int InterfaceShown() {
    std::string title;
    ui::GetCtrlVal(ifpanelhandle, IFPANEL_TITLE, title);
    // prepare_interfacedef_panel writes the title for index 2 as "INTERFACE 3/4". The conversion
    // starts at the first digit and stops at the slash, so it yields 3, and 3 - 1 = 2.
    const auto digit = std::find_if(title.begin(), title.end(), [](char c) { return std::isdigit(c) != 0; });
    if (digit == title.end()) return -1;
    return std::stoi(std::string(digit, title.end())) - 1;
}

// The record shown on the interface-defect panel, on top of `record`.
InterfaceRecombinationParameters ReadInterfaceDefect(const InterfaceRecombinationParameters& record) {
    const int p = defectdef2panelhandle;
    // Starting from a copy keeps the fields that have no control on the panel, among them the
    // interface and defect numbers.
    InterfaceRecombinationParameters r = record;
    r.defecttype = Int(p, DEFECTDEF2PANEL_DEFECT_TYPE);
    // The panel has one cross-section per carrier, so the value is written to the left and the
    // right side alike.
    r.sigma_nleft = r.sigma_nright = Double(p, DEFECTDEF2PANEL_SIGMA_N);
    r.sigma_pleft = r.sigma_pright = Double(p, DEFECTDEF2PANEL_SIGMA_P);
    r.energydistribution.type = Int(p, DEFECTDEF2PANEL_ENERGY_DISTRIBUTION);
    r.energydistribution.reference = Int(p, DEFECTDEF2PANEL_ENERGY_REFERENCE);
    r.energydistribution.Et = Double(p, DEFECTDEF2PANEL_ET);
    r.energydistribution.Ekar = Double(p, DEFECTDEF2PANEL_EKAR);
    r.Ntotal = Double(p, DEFECTDEF2PANEL_TOTAL);
    r.N = Double(p, DEFECTDEF2PANEL_PEAK);
    r.tunnelingToTrap = Int(p, DEFECTDEF2PANEL_TUNNELING);
    r.mh = Double(p, DEFECTDEF2PANEL_HOLE_MASS);
    r.me = Double(p, DEFECTDEF2PANEL_ELECTRON_MASS);
    return r;
}

// Waits for the accept or cancel of the interface-defect panel: true for accept.
bool WaitForInterfaceDefectAnswer() {
    while (true) {
        int p = 0, c = 0;
        // A negative return ends the wait as a cancel. Events of other controls or panels are
        // passed over and the wait goes on.
        if (ui::GetUserEvent(true, p, c) < 0) return false;
        if (p == defectdef2panelhandle && c == DEFECTDEF2PANEL_OK) return true;
        if (p == defectdef2panelhandle && c == DEFECTDEF2PANEL_CANCEL) return false;
    }
}

// Opens the defect panel for one slot, waits for a valid accept or a cancel, and closes the panel
// again in both cases. A negative result of the assignment means there is no panel to wait for, so
// nothing is changed.
void EditInterfaceDefect(int interface, int slot) {
    if (AssignActiveIFDefectPanel(interface, slot) < 0) return;
    bool accepted = false;
    InterfaceRecombinationParameters shown;
    while (true) {
        accepted = WaitForInterfaceDefectAnswer();
        if (!accepted) break;
        shown = ReadInterfaceDefect(current_ifdefect);
        // Checked before the panel closes, so a refused characteristic energy can be corrected
        // without retyping the other fields. Cancel leaves the loop without this check.
        if (CharacteristicEnergyUsable(shown.energydistribution.type, shown.energydistribution.Ekar)) break;
        VELDOErrorMessage("Interface defect not stored", EKAR_REFUSED_MESSAGE);  // the panel stays open
    }
    // The target is taken from the numbers held in the record itself, clamped so that they can
    // index the arrays.
    const int I = std::clamp(current_ifdefect.interfacenumber, 0, MAX_NUM_INTERFACES - 1);
    const int S = std::clamp(current_ifdefect.defectnumber, 0, MAX_NUM_IFDEFECTS - 1);
    // The working record goes into its slot before the panel is released, on cancel as well.
    // Preparing the panel may have changed it, for instance by initialising a new defect. The
    // values typed by the user are not in it; they travel separately in `shown`.
    current_interface.IFdefect[static_cast<std::size_t>(S)] = current_ifdefect;
    UnAssignActiveIFDefectPanel(I, S);
    // The interface list is updated only when AcceptInterfaceDefect returns 1; after a cancel or
    // any other result its entry is not written here.
    if (accepted && AcceptInterfaceDefect(current_interface, S, shown) == 1)
        current_interfaces[static_cast<std::size_t>(I)] = current_interface;
}

}  // namespace

// Rebuilds the summary box of one slot on the given panel, which may be the shared interface panel
// or the copy kept for an interface. A slot outside the array is ignored.
void update_interface_defect_text(InterfaceParameters* interface, int slot, int index, int panel) {
    if (slot < 0 || slot >= MAX_NUM_IFDEFECTS) return;
    const int box = interface_defect_control(slot);
    const InterfaceDefectSummary s = InterfaceDefectSummaryLines(*interface, slot, zonnecel);
    ui::ResetTextBox(panel, box, s.resetText);
    for (std::size_t i = 0; i < s.lines.size(); ++i)
        ui::InsertTextBoxLine(panel, box, static_cast<int>(i) + 2, s.lines[i]);
    const int n = interface->numberofIFdefects;
    (void)index;
    // Slots below n hold defects and slot n is the place for a new one, so both stay active. With
    // n = 2, boxes 0 to 2 are active and box 3 onwards is dimmed. A defect on the stack is dimmed
    // too, whatever its slot.
    Dim(panel, box, slot > n || isInterfaceDefectOnStack(slot, interface->interfacenumber) == 1);
}

void prepare_interfacedef_panel(InterfaceParameters* interface, int index) {
    const int p = ifpanelhandle;
    ui::SetCtrlVal(p, IFPANEL_NAME, interface->interfacename);
    ui::SetCtrlVal(p, IFPANEL_TITLE, ui::Format("%s<INTERFACE %i/%i", index + 1, index + 2));
    // Intraband tunnelling is cleared in the working record, not just on the panel, when the
    // numerical settings do not allow it.
    if (parameterset1.convParas.Tunnelintraband_allowed == 0) current_interface.IBtunneling = 0;
    ui::SetCtrlVal(p, IFPANEL_INTRABAND_TUNNELING, current_interface.IBtunneling);
    ui::SetCtrlVal(p, IFPANEL_HOLE_MASS, current_interface.mh);
    ui::SetCtrlVal(p, IFPANEL_ELECTRON_MASS, current_interface.me);
    // Called directly, after the switch and the masses have been written, so that the handler
    // meets the new values.
    SwitchIntrabandTunneling(p, IFPANEL_INTRABAND_TUNNELING, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::SetCtrlAttribute(p, IFPANEL_OK, ui::ATTR_LABEL_TEXT,
                         std::string(interface->numberofIFdefects == 0 ? "add" : "accept"));
    for (int s = 0; s < MAX_NUM_IFDEFECTS; ++s) update_interface_defect_text(interface, s, index, p);
}

// Handles a click on a defect box. A right click on an existing defect offers duplicate and
// remove; a left click edits an existing defect or adds one in the first free slot. With n = 2,
// slots 0 and 1 take both clicks, slot 2 only the left one, and higher slots neither.
int DefInterfaceDefect(int panel, int control, int event, void*, int, int) {
    if (panel != ifpanelhandle) return 1;
    const int slot = InterfaceSlot(control);
    if (slot < 0 || (event != ui::EVENT_LEFT_CLICK && event != ui::EVENT_RIGHT_CLICK)) return 1;
    const int I = std::clamp(current_interface.interfacenumber, 0, MAX_NUM_INTERFACES - 1);
    const int n = current_interface.numberofIFdefects;
    // Loaded before the kind of click is examined, because the editing path takes current_ifdefect
    // as its starting record.
    current_ifdefect = current_interface.IFdefect[static_cast<std::size_t>(slot)];

    if (event == ui::EVENT_RIGHT_CLICK && slot < n) {
        const int m = editmenu2panelhandle;
        ui::SetCtrlAttribute(m, EDITMENU2PANEL_REMOVE, ui::ATTR_LABEL_TEXT,
                             ui::Format("%s<Remove IF defect %i[w2]", slot + 1));
        // Duplicating needs a free slot. Without one the label gives the reason and the command is
        // dimmed.
        const bool room = n < MAX_NUM_IFDEFECTS;
        ui::SetCtrlAttribute(m, EDITMENU2PANEL_DUPLICATE, ui::ATTR_LABEL_TEXT,
                             room ? ui::Format("%s<Duplicate IF defect %i[w2]", slot + 1)
                                  : std::string("No space for duplicating a defect"));
        Dim(m, EDITMENU2PANEL_DUPLICATE, !room);
        ui::InstallPopup(m);
        // Cancel is the preset answer, so a failing event wait leaves the defects unchanged.
        int chosen = EDITMENU2PANEL_CANCEL;
        while (true) {
            int p = 0, c = 0;
            if (ui::GetUserEvent(true, p, c) < 0) break;
            if (p == m && (c == EDITMENU2PANEL_DUPLICATE || c == EDITMENU2PANEL_REMOVE || c == EDITMENU2PANEL_CANCEL)) {
                chosen = c;
                break;
            }
        }
        // The menu is removed before the choice is carried out, whichever way the loop ended.
        ui::RemovePopup(m);
        if (chosen == EDITMENU2PANEL_DUPLICATE && room) {
            duplicate_defect_in_interface(&current_interface, slot);
            current_interfaces[static_cast<std::size_t>(I)] = current_interface;
        } else if (chosen == EDITMENU2PANEL_REMOVE) {
            remove_defect_from_interface(&current_interface, slot);
            current_interfaces[static_cast<std::size_t>(I)] = current_interface;
        }
    } else if (event == ui::EVENT_LEFT_CLICK && slot <= n) {
        EditInterfaceDefect(I, slot);
    }
    // An interface can be visible in two places: its own panel copy and the shared interface
    // panel. The copy is redrawn when it has a handle, the shared panel only when its title names
    // this interface. All slots are redrawn, since a removal or duplication can also change which
    // boxes are active.
    const int copy = ifpanelhandles[static_cast<std::size_t>(I)];
    for (int s = 0; s < MAX_NUM_IFDEFECTS; ++s) {
        if (copy > 0) update_interface_defect_text(&current_interface, s, I, copy);
        if (InterfaceShown() == I) update_interface_defect_text(&current_interface, s, I, ifpanelhandle);
    }
    SetActiveInputPanel(0, 0);
    return 1;
}

// Writes the defect to the panel first and calls the two change handlers afterwards, because they
// read the controls and not the record.
void prepare_ifrdef_panel(InterfaceRecombinationParameters* defect) {
    const int p = defectdef2panelhandle;
    const EnergyDistribution& e = defect->energydistribution;
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_DEFECT_TYPE, defect->defecttype);
    // One field stands for both sides and shows the right-hand value; ReadInterfaceDefect later
    // gives it to both sides.
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_SIGMA_N, defect->sigma_nright);
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_SIGMA_P, defect->sigma_pright);
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_ENERGY_DISTRIBUTION, e.type);
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_ENERGY_REFERENCE, e.reference);
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_ET, e.Et);
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_EKAR, e.Ekar);
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_TOTAL, defect->Ntotal);
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_PEAK, defect->N);
    // When tunnelling to interface defects is not allowed, the flag is cleared in the record too,
    // so the panel and the record agree.
    if (parameterset1.convParas.Tunneliface_allowed == 0) defect->tunnelingToTrap = 0;
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_TUNNELING, defect->tunnelingToTrap);
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_HOLE_MASS, defect->mh);
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_ELECTRON_MASS, defect->me);
    IFTunnelingToTraps(p, DEFECTDEF2PANEL_TUNNELING, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    // Besides dimming and hiding fields, this recomputes the peak from the total, so the peak
    // written above is replaced whenever the characteristic energy is usable.
    IFEnergyDistrCallBack(p, DEFECTDEF2PANEL_ENERGY_DISTRIBUTION, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    const int slot = defect->defectnumber;
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_TITLE,
                   ui::Format("%s[w*]<Defect %i of %s interface", 65, slot + 1, current_interface.interfacename));
    // Slots count from 0, so a slot equal to the number of defects is a new one and the button
    // reads "add".
    const bool known = slot < current_interface.numberofIFdefects;
    ui::SetCtrlAttribute(p, DEFECTDEF2PANEL_OK, ui::ATTR_LABEL_TEXT, std::string(known ? "accept" : "add"));
    if (!known) {
        const int I = current_interface.interfacenumber;
        InitialiseInterfaceRecombinationParameters(&current_ifdefect, I, slot);
        InterfaceRecombinationParameters1_to_2(&current_ifdefect);
    }
}

// Keeps peak and total density consistent through r = peak / total. With r = 10, a total of 1e10
// sets the peak to 1e11, and a peak of 5e10 sets the total to 5e9. Only the peak control makes the
// peak the given value; for any other control the total counts.
int NiPeak_Total(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != defectdef2panelhandle) return 0;
    const int kind = Int(panel, DEFECTDEF2PANEL_ENERGY_DISTRIBUTION);
    const double Ekar = Double(panel, DEFECTDEF2PANEL_EKAR);
    // With an unusable characteristic energy both fields stay as they are, and no ratio is formed.
    // Storing such an energy is refused later, in EditInterfaceDefect.
    if (!CharacteristicEnergyUsable(kind, Ekar)) return 0;
    const double r = PeakToTotalRatio(kind, Ekar);
    if (control == DEFECTDEF2PANEL_PEAK)
        ui::SetCtrlVal(panel, DEFECTDEF2PANEL_TOTAL, Double(panel, DEFECTDEF2PANEL_PEAK) / r);
    else
        ui::SetCtrlVal(panel, DEFECTDEF2PANEL_PEAK, Double(panel, DEFECTDEF2PANEL_TOTAL) * r);
    return 0;
}

int IFEnergyDistrCallBack(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_VAL_CHANGED || panel != defectdef2panelhandle) return 0;
    const bool single = Int(panel, DEFECTDEF2PANEL_ENERGY_DISTRIBUTION) == ENERGYDISTR_SINGLE;
    Dim(panel, DEFECTDEF2PANEL_EKAR, single);
    Dim(panel, DEFECTDEF2PANEL_EKAR_LABEL, single);
    Show(panel, DEFECTDEF2PANEL_PEAK, !single);
    Show(panel, DEFECTDEF2PANEL_PEAK_LABEL, !single);
    // The ratio depends on the distribution, so after a change the total is held and the peak
    // follows.
    NiPeak_Total(panel, DEFECTDEF2PANEL_TOTAL, ui::EVENT_COMMIT, nullptr, 0, 0);
    return 0;
}

// Enables the two masses and their labels only while tunnelling is on, and carries the choice over
// to the numerical settings shared by the whole input set.
int IFTunnelingToTraps(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_VAL_CHANGED || panel != defectdef2panelhandle) return 0;
    const bool on = Int(panel, DEFECTDEF2PANEL_TUNNELING) != 0;
    for (int c : {DEFECTDEF2PANEL_HOLE_MASS, DEFECTDEF2PANEL_ELECTRON_MASS, DEFECTDEF2PANEL_HOLE_MASS_LABEL,
                  DEFECTDEF2PANEL_ELECTRON_MASS_LABEL})
        Dim(panel, c, !on);
    ConvergenceParameters& c = parameterset1.convParas;
    if (on) {
        // Without this permission, prepare_ifrdef_panel would clear the flag again the next time
        // the defect is shown.
        c.Tunneliface_allowed = 1;
        if (c.allowedtunnelpaths == 1) c.allowedtunnelpaths = 2;
    } else if (c.allowedtunnelpaths == 0) {
        c.allowedtunnelpaths = 2;
    }
    DimUndimAllowedTunnelPaths(c.allowedtunnelpaths);
    return 0;
}

// Ties the handlers of the bulk, multilevel and interface defect panels to their callback names,
// then fills the hooks through which other code can reach the panel routines. A handler added to
// the table needs a function of the ControlCallback type.
void RegisterDefectPanelCallbacks() {
    for (auto [name, fn] : std::initializer_list<std::pair<const char*, ui::ControlCallback>>{
             {"DefDefect", DefDefect},
             {"RefreshDefectText", RefreshDefectText},
             {"UpdateDefects", UpdateDefects},
             {"EnergyDistrCallBack", EnergyDistrCallBack},
             {"NtPeak_Total", NtPeak_Total},
             {"SetNtGradingMode", SetNtGradingMode},
             {"SetGradingParameters", SetGradingParameters},  // the density law rings
             {"ToggleOpticalCapture", ToggleOpticalCapture},
             {"SelectOpticalCaptureFile", SelectOpticalCaptureFile},
             {"editLevelProperties", editLevelProperties},
             {"changeDefectType", changeDefectType},
             {"acceptMultilevelPanel", acceptMultilevelPanel},
             {"ToggleECorr", ToggleECorr},
             {"correlationEnergy", correlationEnergy},
             {"DefInterfaceDefect", DefInterfaceDefect},
             {"NiPeak_Total", NiPeak_Total},
             {"IFEnergyDistrCallBack", IFEnergyDistrCallBack},
             {"IFTunnelingToTraps", IFTunnelingToTraps},
             {"SwitchIntrabandTunneling", SwitchIntrabandTunneling}})
        ui::RegisterControlCallback(name, fn);
    defectPanelRoutines.prepareBulk = prepare_bulkrecombinationdef_panel;
    defectPanelRoutines.refreshBulk = refresh_bulkrecombinationdef_panel;
    defectPanelRoutines.prepareMultiLevel = prepare_multideflev_panel;
    defectPanelRoutines.refreshMultiLevel = refresh_multideflev_panel;
    defectPanelRoutines.prepareInterface = prepare_interfacedef_panel;
    defectPanelRoutines.prepareInterfaceDefect = prepare_ifrdef_panel;
    defectPanelRoutines.ntGradingModes = PossibleNtGradingModes;
}
