/*
 * Refreshes two panels after a cell has been converted. The metastable indicator is set first,
 * then the layer rows are filled and their colours cleared, and last the junction is written and
 * its fields marked red. That order matters, because the row pass would wipe the marking. The
 * junction comes from the shared `NW` record, which a search may fill in between.
 */
#include "characteristics/cell_conversion_panel.h"

#include <algorithm>
#include <cstddef>

#include "characteristics/nw_panel.h"
#include "model/defaults.h"
#include "model/ids_actiepanel.h"
#include "model/ids_nwanalysispanel.h"
#include "model/layer.h"
#include "model/meta_mode.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

// Bounds the row loop and the layer index, whatever count the cell holds.
int LayerCount(const CellDefinition& cell) { return std::clamp(cell.numberoflayers, 0, MAX_NUM_LAYERS); }

constexpr int RED = 0xFF0000;

void ShowMetaMode() {
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_METASTABLE, ui::ATTR_VISIBLE, META_Mode == 1 ? 1 : 0);
}

// The layer rows of the N(W) analysis panel: permittivity at both sides and name of every
// layer of the cell, further rows hidden.
void ShowNWLayerRows(const CellDefinition& cell) {
    const int panel = NWanalysispanelhandle;
    const int layers = LayerCount(cell);
    // Runs over all rows, not just the cell's layers, so that rows left visible by a cell with
    // more layers are hidden.
    for (int row = 0; row < MAX_NUM_LAYERS; ++row) {
        const int* controls = NWLayerControls[row];
        if (row < layers) {
            const LayerParameters& layer = cell.layer[static_cast<std::size_t>(row)];
            ui::SetCtrlVal(panel, controls[0], layer.material.eps.left);
            ui::SetCtrlVal(panel, controls[4], layer.material.eps.right);
            ui::SetCtrlVal(panel, controls[2], layer.name);
        }
        for (int col = 0; col < 5; ++col) {
            // Takes away the red that an earlier junction left on this row.
            if (row < layers) ui::SetCtrlAttribute(panel, controls[col], NWColorAttribute[col], 0);
            ui::SetCtrlAttribute(panel, controls[col], ui::ATTR_VISIBLE, row < layers ? 1 : 0);
        }
    }
}

void ShowNWJunction() {
    const int panel = NWanalysispanelhandle;
    ui::SetCtrlVal(panel, NWANALYSISPANEL_LAYER, NW.layer + 1);
    ui::SetCtrlVal(panel, NWANALYSISPANEL_EH_TYPE, NW.ehType);
    const char* side = NW.side == -1 ? "left side" : NW.side == 1 ? "right side" : "side not specified";
    ui::SetCtrlVal(panel, NWANALYSISPANEL_SIDE, side);
    // The layer may still be out of range here, since a search is not made in every case; the
    // check keeps the index inside the control table.
    if (NW.epsilonMode == 1 && NW.layer >= 0 && NW.layer < MAX_NUM_LAYERS) {
        const int* controls = NWLayerControls[NW.layer];
        // Columns 0 to 2 are marked for side -1 and 2 to 4 for any other value; column 2, the
        // layer name, belongs to both.
        const int first = NW.side == -1 ? 0 : 2;
        for (int col = first; col < first + 3; ++col)
            ui::SetCtrlAttribute(panel, controls[col], NWColorAttribute[col], RED);
    }
}

}  // namespace

void ShowCellConversion(const CellDefinition& cell) {
    ShowMetaMode();
    ShowNWLayerRows(cell);
    // A junction read from file, or one already within the cell, is kept. The search writes into
    // `NW`, so it has to come before the junction is shown.
    if ((NW.layer < 0 || NW.layer >= LayerCount(cell)) && NW.readFromFile == 0 && NW.epsilonMode == 1)
        VELDOSearchOfJunctionAndSCLSide(&cell, &NW);
    ShowNWJunction();
}
