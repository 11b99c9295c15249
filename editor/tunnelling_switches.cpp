/*
 * Spreads the allowed-path settings over a cell's layers, interfaces, interface defects and
 * contacts. The mode is first reduced to four values, which the loops then write to the items in
 * use.
 */
#include "editor/tunnelling_switches.h"

#include <algorithm>
#include <cstddef>

#include "model/capacities.h"
#include "model/cell.h"
#include "model/defaults.h"

void ApplyAllowedTunnelPaths(CellDefinition& cell, const ConvergenceParameters& settings) {
    const int mode = settings.allowedtunnelpaths;
    if (mode == TUNNELPATHS_INDIVIDUAL) return;
    // A mode other than 0 or 2 ends up here as false, so the four values become 0 and the items
    // are switched off.
    const bool all = mode == TUNNELPATHS_ALL;
    const int layers = all ? settings.TunnelBtoB_allowed : 0;
    const int traps = all ? settings.Tunneliface_allowed : 0;
    const int intraband = all ? settings.Tunnelintraband_allowed : 0;
    const int contacts = all ? settings.Tunnelcontact_allowed : 0;

    const int n = std::clamp(cell.numberoflayers, 0, MAX_NUM_LAYERS);
    for (int i = 0; i < n; ++i) cell.layer[static_cast<std::size_t>(i)].material.TunnelingInLayer = layers;
    // There is one interface fewer than layers: 4 layers give interfaces 0 to 2, and 0 or 1 layer
    // gives none.
    for (int i = 0; i < n - 1; ++i) {
        InterfaceParameters& interface = cell.interface[static_cast<std::size_t>(i)];
        interface.IBtunneling = intraband;
        const int defects = std::clamp(interface.numberofIFdefects, 0, MAX_NUM_IFDEFECTS);
        for (int k = 0; k < defects; ++k) interface.IFdefect[static_cast<std::size_t>(k)].tunnelingToTrap = traps;
    }
    cell.leftContact.tunnelingToContact = contacts;
    cell.rightContact.tunnelingToContact = contacts;
}
