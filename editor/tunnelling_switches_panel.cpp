// The allowed tunnel paths on the numerical panel.
#include "editor/tunnelling_switches.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

// Stays null until a hook is installed; a commit then skips the call.
TunnelPathsCommitHook commitHook = nullptr;

// The four allowed-path switches and the settings they show.
struct PathSwitch {
    int control;
    int ConvergenceParameters::*member;
};
// Pairs each control with its settings member, so that dimming, reading and clearing go through
// the same four entries.
constexpr PathSwitch kPathSwitches[] = {
    {NUMERICALPANEL_TUNNEL_CONTACT, &ConvergenceParameters::Tunnelcontact_allowed},
    {NUMERICALPANEL_TUNNEL_BTOB, &ConvergenceParameters::TunnelBtoB_allowed},
    {NUMERICALPANEL_TUNNEL_INTRABAND, &ConvergenceParameters::Tunnelintraband_allowed},
    {NUMERICALPANEL_TUNNEL_IFACE, &ConvergenceParameters::Tunneliface_allowed},
};

}  // namespace

void SetTunnelPathsCommitHook(TunnelPathsCommitHook hook) { commitHook = hook; }

void DimUndimAllowedTunnelPaths(int mode) {
    for (const PathSwitch& s : kPathSwitches)
        ui::SetCtrlAttribute(numericalpanelhandle, s.control, ui::ATTR_DIMMED, mode == TUNNELPATHS_NONE ? 1 : 0);
}

int CheckTunnelingInAllLayers(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // The hook comes before the settings are copied, so the copy below includes what it may have
    // changed in them. Its return value is ignored.
    if (commitHook != nullptr) commitHook(panel, control, event, nullptr, 0, 0);
    // A local copy: the mode and switches read below reach the cell through it, while
    // parameterset1 is not written here.
    ConvergenceParameters paths = parameterset1.convParas;
    int mode = 0;
    ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_TUNNEL_PATHS_APPLY_TO, mode);
    paths.allowedtunnelpaths = mode;
    for (const PathSwitch& s : kPathSwitches) {
        if (mode == TUNNELPATHS_ALL) {
            ui::GetCtrlVal(numericalpanelhandle, s.control, paths.*s.member);
        } else {
            // Outside mode 0 the switch is cleared both in the copy and on the panel, so a return
            // to mode 0 starts from cleared switches unless they are set again.
            paths.*s.member = 0;
            ui::SetCtrlVal(numericalpanelhandle, s.control, 0);
        }
    }
    // In mode 2 this leaves the cell as it is, so the cleared switches do not wipe the items' own
    // choices.
    ApplyAllowedTunnelPaths(current_cell, paths);
    DimUndimAllowedTunnelPaths(mode);
    return 0;
}
