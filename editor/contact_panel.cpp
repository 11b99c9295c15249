/*
 * Lets the user edit one contact of the current cell in a modal panel. The values travel from a
 * local copy of the contact into the controls, and on OK from the controls through a contact edit
 * into the cell; a refused edit keeps the panel open. While it is open, a file-level pointer gives
 * the flat-band callback access to that copy, so it must be set before the panel is filled and
 * cleared before the copy goes out of scope. The callbacks learn the side from the panel title,
 * which therefore has to be set before them too.
 */
#include "editor/contact_panel.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "editor/contact_edit.h"
#include "editor/flatband_contacts.h"
#include "editor/tunnel_switches.h"
#include "model/cell.h"
#include "model/contact.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_contactpanel.h"
#include "model/input_set.h"
#include "model/layer.h"
#include "model/panels.h"
#include "model/profile.h"
#include "model/workpoint.h"
#include "ui/ui.h"

namespace {

// The working copy of the contact while the panel is open; null otherwise.
ContactParameters* editedContact = nullptr;

// The zero start value is the result if the control delivers nothing.
int IntOf(int control) {
    int v = 0;
    ui::GetCtrlVal(contactpanelhandle, control, v);
    return v;
}

double DoubleOf(int control) {
    double v = 0.0;
    ui::GetCtrlVal(contactpanelhandle, control, v);
    return v;
}

void Dim(int control, bool dimmed) {
    ui::SetCtrlAttribute(contactpanelhandle, control, ui::ATTR_DIMMED, dimmed ? 1 : 0);
}

// The side the panel title names: -1 when it holds "left" (in any case) within its first 119
// characters, else +1.
int SideOfTitle() {
    ui::Value v;
    ui::GetPanelAttribute(contactpanelhandle, ui::PATTR_TITLE, v);
    // A title that is not a string counts as empty and so gives the right side.
    std::string title = std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string();
    title.resize(std::min<std::size_t>(title.size(), 119));
    // The characters pass through unsigned char because tolower is undefined for negative values
    // other than EOF.
    std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return std::tolower(c); });
    return title.find("left") != std::string::npos ? -1 : 1;
}

// The lower bound of 1 keeps the index at 0 or above even for a cell without layers.
LayerParameters& AdjacentLayer(int side) {
    const int layers = std::clamp(current_cell.numberoflayers, 1, MAX_NUM_LAYERS);
    return side == -1 ? current_cell.layer[0] : current_cell.layer[layers - 1];
}

// 300 K stands unless the control supplies a temperature.
double ActionPanelTemperature() {
    double T = 300.0;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_TEMPERATURE, T);
    return T;
}

// The order matters, because the callbacks called here read the controls back: each group of
// values is written before the callback that depends on it. editedContact must already point to
// the copy, or Toggleflatband returns without doing anything.
void FillPanel(const ContactParameters& c, int side) {
    const int p = contactpanelhandle;
    ui::SetCtrlVal(p, CONTACTPANEL_SN, c.Sn);
    ui::SetCtrlVal(p, CONTACTPANEL_SP, c.Sp);
    ui::SetCtrlVal(p, CONTACTPANEL_TUNNELING_TO_CONTACT, c.tunnelingToContact != 0 ? 1 : 0);
    ui::SetCtrlVal(p, CONTACTPANEL_ELECTRON_MASS, c.me);
    ui::SetCtrlVal(p, CONTACTPANEL_HOLE_MASS, c.mh);
    SwitchContactTunneling(p, CONTACTPANEL_TUNNELING_TO_CONTACT, ui::EVENT_COMMIT, nullptr, 0, 0);
    // The arrow steps of the velocities follow their decades (the callback the panel binds to them).
    ui::DispatchControlEvent(p, CONTACTPANEL_SN, ui::EVENT_COMMIT);
    ui::DispatchControlEvent(p, CONTACTPANEL_SP, ui::EVENT_COMMIT);
    ui::SetCtrlVal(p, CONTACTPANEL_FLATBAND, c.flatband != 0 ? 1 : 0);
    ui::SetCtrlVal(p, CONTACTPANEL_RECALCULATE, c.recalculate != 0 ? 1 : 0);
    ui::SetCtrlVal(p, CONTACTPANEL_WORKFUNCTION, c.Fi_m);
    ui::SetCtrlVal(p, CONTACTPANEL_BARRIER, c.barrierHeight);
    ui::SetCtrlVal(p, CONTACTPANEL_BANDBENDING, c.bandBending);
    // Brings the end values of the adjacent layer up to date before Toggleflatband uses that layer
    // to check the energies.
    RecalculateLeftRightValues(AdjacentLayer(side), -1);
    Toggleflatband(p, CONTACTPANEL_FLATBAND, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::SetCtrlVal(p, CONTACTPANEL_FILTER, c.opticalFilter != 0 ? 1 : 0);
    ui::SetCtrlVal(p, CONTACTPANEL_FILTER_FILE, std::string());
    ui::SetCtrlVal(p, CONTACTPANEL_WAVELENGTH_INDEPENDENT, c.wavelengthIndependent != 0 ? 1 : 0);
    ui::SetCtrlVal(p, CONTACTPANEL_FILTER_VALUE, c.filterValue);
    // Value and complement add up to 1: a filter value of 0.2 shows 0.8 here.
    // ChangeReflectionAtContact keeps the pair that way during editing.
    ui::SetCtrlVal(p, CONTACTPANEL_FILTER_COMPLEMENT, 1.0 - c.filterValue);
    ui::SetCtrlVal(p, CONTACTPANEL_FILTER_KIND, c.transmission != 0 ? 1 : 0);
    ui::SetCtrlVal(p, CONTACTPANEL_FILTER_FILE, c.filterfile);
    // Comes after the filter switch and the wavelength switch are set, since the dimming follows
    // from both.
    Togglefilter(p, CONTACTPANEL_FILTER, ui::EVENT_COMMIT, nullptr, 0, 0);
}

// What the panel shows, as an edit of the contact; the energies are those Toggleflatband keeps
// consistent, so the work function is the one given.
ContactEdit EditOfPanel() {
    ContactEdit e;
    e.Sn = DoubleOf(CONTACTPANEL_SN);
    e.Sp = DoubleOf(CONTACTPANEL_SP);
    e.flatband = IntOf(CONTACTPANEL_FLATBAND);
    e.recalculate = IntOf(CONTACTPANEL_RECALCULATE);
    e.Fi_m = DoubleOf(CONTACTPANEL_WORKFUNCTION);
    e.barrierHeight = DoubleOf(CONTACTPANEL_BARRIER);
    e.bandBending = DoubleOf(CONTACTPANEL_BANDBENDING);
    e.givenEnergy = CONTACTPANEL_WORKFUNCTION;
    e.opticalFilter = IntOf(CONTACTPANEL_FILTER);
    e.tunnelingToContact = IntOf(CONTACTPANEL_TUNNELING_TO_CONTACT);
    e.me = DoubleOf(CONTACTPANEL_ELECTRON_MASS);
    e.mh = DoubleOf(CONTACTPANEL_HOLE_MASS);
    e.transmission = IntOf(CONTACTPANEL_FILTER_KIND);
    ui::GetCtrlVal(contactpanelhandle, CONTACTPANEL_FILTER_FILE, e.filterfile);
    e.wavelengthIndependent = IntOf(CONTACTPANEL_WAVELENGTH_INDEPENDENT);
    e.filterValue = DoubleOf(CONTACTPANEL_FILTER_VALUE);
    return e;
}

}  // namespace

// Handles a left click on either contact button; other events and controls are ignored. It returns
// only when the panel is closed, and the cell changes only if ApplyContactEdit accepted the
// values.
int EditContact(int, int control, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK) return 0;
    int side = 0;
    if (control == CELLPANEL_LEFT_CONTACT)
        side = -1;
    else if (control == CELLPANEL_RIGHT_CONTACT)
        side = 1;
    else
        return 0;
    // The contact energies are derived from an adjacent layer, so at least one layer must exist.
    if (current_cell.numberoflayers < 1) {
        ui::MessagePopup("Warning", "Please define first at least one layer before defining a contact");
        return 0;
    }
    const int p = contactpanelhandle;
    // Editing happens on this copy, so Cancel needs no undo.
    ContactParameters copy = side == -1 ? current_cell.leftContact : current_cell.rightContact;
    const bool lightFromRight = wp.illuminatedfrom != 0;
    // The illuminated side is the front. The word "Left" is more than a caption: SideOfTitle
    // searches the title for it, so a reworded or translated title would make the callbacks treat
    // the left contact as the right one.
    const char* title = side == -1 ? (lightFromRight ? "Left Contact (Back)" : "Left Contact (Front)")
                                   : (lightFromRight ? "Right Contact (Front)" : "Right Contact (Back)");
    ui::SetPanelAttribute(p, ui::PATTR_TITLE, std::string(title));
    // When the settings do not allow tunnelling to contacts, the panel opens with the switch off.
    // Pressing OK then also stores it off in the cell.
    if (parameterset1.convParas.Tunnelcontact_allowed == 0) copy.tunnelingToContact = 0;

    editedContact = &copy;
    FillPanel(copy, side);
    ui::InstallPopup(p);
    bool accepted = false;
    for (;;) {
        int panel = 0;
        int pressed = 0;
        if (ui::GetUserEvent(true, panel, pressed) < 0) break;  // no answer can come: as Cancel
        // Events of other panels are passed over, so their control ids cannot be mistaken for OK
        // or Cancel here.
        if (panel != p) continue;
        if (pressed == CONTACTPANEL_CANCEL) break;
        if (pressed != CONTACTPANEL_OK) continue;
        const ContactEdit edit = EditOfPanel();
        // Uses the temperature now shown on the action panel, not the one in the working point
        // that the shorter ApplyContactEdit takes.
        if (ApplyContactEdit(current_cell, side, edit, ActionPanelTemperature(), parameterset1.convParas) == 0) {
            accepted = true;
            break;
        }
        // Refused: the message named the field; the panel stays open for a correction.
    }
    ui::RemovePopup(p);
    // The copy ends with this function, so the pointer must not outlive it. From here on
    // Toggleflatband does nothing.
    editedContact = nullptr;
    if (!accepted) return 0;
    const int button = side == -1 ? CELLPANEL_LEFT_CONTACT : CELLPANEL_RIGHT_CONTACT;
    ui::SetCtrlAttribute(cellpanelhandle, button, ui::ATTR_DIMMED, 0);
    // Sends a commit to the illumination control, so that whatever is bound to it runs again with
    // the changed contact.
    ui::DispatchControlEvent(cellpanelhandle, CELLPANEL_ILLUMINATED_FROM, ui::EVENT_COMMIT);
    return 0;
}

// Serves the flat-band switch and the energy fields. It reads the controls into the working copy,
// lets the check bring the three energies in line with the adjacent layer and writes them back, so
// a value typed by the user may be replaced at once.
int Toggleflatband(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != contactpanelhandle || editedContact == nullptr) return 0;
    ContactParameters& c = *editedContact;
    c.flatband = IntOf(CONTACTPANEL_FLATBAND);
    c.Fi_m = DoubleOf(CONTACTPANEL_WORKFUNCTION);
    c.barrierHeight = DoubleOf(CONTACTPANEL_BARRIER);
    c.bandBending = DoubleOf(CONTACTPANEL_BANDBENDING);
    const int side = SideOfTitle();
    // The control that raised the event is passed on, so the check can tell which quantity the
    // user changed. FillPanel passes the flat-band switch.
    CheckContactsWithActualLayerParameters(side, &c, &AdjacentLayer(side), control);
    const bool flat = c.flatband == 1;
    // Under flat band the energies are results, so their fields are dimmed and the recalculate
    // option appears. With flat band off the fields open for input and the option is hidden.
    for (int energy : {CONTACTPANEL_WORKFUNCTION, CONTACTPANEL_BARRIER, CONTACTPANEL_BANDBENDING}) Dim(energy, flat);
    ui::SetCtrlAttribute(panel, CONTACTPANEL_RECALCULATE, ui::ATTR_VISIBLE, flat ? 1 : 0);
    ui::SetCtrlVal(panel, CONTACTPANEL_WORKFUNCTION, c.Fi_m);
    ui::SetCtrlVal(panel, CONTACTPANEL_BARRIER, c.barrierHeight);
    ui::SetCtrlVal(panel, CONTACTPANEL_BANDBENDING, c.bandBending);
    return 0;
}

// Leaves open only the fields that count. With the filter on and wavelength independent, the value
// and its complement are open and the file controls dimmed; with a filter file it is the reverse.
// With the filter off all six are dimmed.
int Togglefilter(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != contactpanelhandle) return 0;
    const bool on = IntOf(CONTACTPANEL_FILTER) != 0;
    const bool oneValue = IntOf(CONTACTPANEL_WAVELENGTH_INDEPENDENT) != 0;
    for (int c : {CONTACTPANEL_FILTER_KIND, CONTACTPANEL_WAVELENGTH_INDEPENDENT}) Dim(c, !on);
    for (int c : {CONTACTPANEL_FILTER_FILE, CONTACTPANEL_BROWSE}) Dim(c, !on || oneValue);
    for (int c : {CONTACTPANEL_FILTER_VALUE, CONTACTPANEL_FILTER_COMPLEMENT}) Dim(c, !on || !oneValue);
    return 0;
}

// The name is read before the dialog opens so that it can be put back. The contact itself changes
// only when the panel is accepted.
int SelectFilterFile(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_LEFT_CLICK || panel != contactpanelhandle || control != CONTACTPANEL_BROWSE) return 0;
    std::string before;
    ui::GetCtrlVal(panel, CONTACTPANEL_FILTER_FILE, before);
    ui::FileDialog dialog;
    dialog.directory = VELDO_FILTER_DIRECTORY;
    dialog.defaultSpec = "*.ftr";
    dialog.title = "Select a Filter File";
    dialog.mode = ui::FILE_LOAD;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = true;
    std::string path;
    const int chosen = ui::FileSelectPopup(dialog, path);
    // Only the choice of an existing file replaces the name; with any other result, a cancelled
    // dialog included, the earlier one stays.
    ui::SetCtrlVal(panel, CONTACTPANEL_FILTER_FILE, chosen == ui::FILE_EXISTING ? path : before);
    return 1;
}

// Either field of the pair drives the other: typing 0.3 in one sets 0.7 in the other. The range is
// not checked here but when the edit is validated on OK.
int ChangeReflectionAtContact(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != contactpanelhandle) return 0;
    int other = 0;
    if (control == CONTACTPANEL_FILTER_VALUE)
        other = CONTACTPANEL_FILTER_COMPLEMENT;
    else if (control == CONTACTPANEL_FILTER_COMPLEMENT)
        other = CONTACTPANEL_FILTER_VALUE;
    else
        return 0;
    ui::SetCtrlVal(panel, other, 1.0 - DoubleOf(control));
    return 0;
}

// The callbacks are bound by name, so these strings must match the names the panels use for their
// controls. SwitchContactTunneling is defined elsewhere and only registered here.
void RegisterContactPanelCallbacks() {
    ui::RegisterControlCallback("EditContact", EditContact);
    ui::RegisterControlCallback("Toggleflatband", Toggleflatband);
    ui::RegisterControlCallback("Togglefilter", Togglefilter);
    ui::RegisterControlCallback("SelectFilterFile", SelectFilterFile);
    ui::RegisterControlCallback("ChangeReflectionAtContact", ChangeReflectionAtContact);
    ui::RegisterControlCallback("SwitchContactTunneling", SwitchContactTunneling);
}
