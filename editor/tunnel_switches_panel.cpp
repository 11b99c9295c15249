/*
 * Reacts to the tunnelling switches of the interface, contact and layer panels. Each callback
 * hands one common routine its panel handle, its switch, the mass controls to dim and a pointer to
 * the allowed-path member it governs. That routine reads the switch, updates the shared settings
 * in parameterset1 and then has the numerical panel's path switches dimmed to match the mode.
 */
#include <initializer_list>

#include "editor/tunnel_switches.h"
#include "editor/tunnelling_switches.h"
#include "model/defaults.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

// The common course of the three switches: dim the masses while off, keep the allowed paths and
// their mode in step, dim the numerical panel's path switches for the mode.
int Switch(int event, int panel, int control, std::initializer_list<int> masses, int ConvergenceParameters::*path) {
    if (event != ui::EVENT_COMMIT) return 0;
    int on = 0;
    ui::GetCtrlVal(panel, control, on);
    for (int m : masses) ui::SetCtrlAttribute(panel, m, ui::ATTR_DIMMED, on == 0 ? 1 : 0);
    ConvergenceParameters& c = parameterset1.convParas;
    // Switching on in mode 1 sets the path to 1 and moves the mode to 2; modes 0 and 2 stay.
    // Switching off in mode 0 moves it to 2 and leaves the path's own value as it was.
    if (on != 0) {
        c.*path = 1;
        if (c.allowedtunnelpaths == 1) c.allowedtunnelpaths = 2;
    } else if (c.allowedtunnelpaths == 0) {
        c.allowedtunnelpaths = 2;
    }
    // Runs after the mode is settled, so a change from 1 to 2 enables the path switches at once.
    DimUndimAllowedTunnelPaths(c.allowedtunnelpaths);
    return 0;
}

}  // namespace

int SwitchIntrabandTunneling(int, int, int event, void*, int, int) {
    return Switch(event, ifpanelhandle, IFPANEL_INTRABAND_TUNNELING, {IFPANEL_HOLE_MASS, IFPANEL_ELECTRON_MASS},
                  &ConvergenceParameters::Tunnelintraband_allowed);
}

int SwitchContactTunneling(int, int, int event, void*, int, int) {
    return Switch(event, contactpanelhandle, CONTACTPANEL_TUNNELING_TO_CONTACT,
                  {CONTACTPANEL_ELECTRON_MASS, CONTACTPANEL_HOLE_MASS}, &ConvergenceParameters::Tunnelcontact_allowed);
}

int SwitchLayerTunneling(int, int, int event, void*, int, int) {
    return Switch(event, layerdefpanelhandle, LAYERDEFPANEL_TUNNELING_IN_LAYER,
                  {LAYERDEFPANEL_ELECTRON_MASS_A, LAYERDEFPANEL_ELECTRON_MASS_B, LAYERDEFPANEL_ELECTRON_MASS_GRADING,
                   LAYERDEFPANEL_HOLE_MASS_A, LAYERDEFPANEL_HOLE_MASS_B, LAYERDEFPANEL_HOLE_MASS_GRADING},
                  &ConvergenceParameters::TunnelBtoB_allowed);
}
