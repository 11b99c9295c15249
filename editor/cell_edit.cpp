#include "editor/cell_edit.h"

#include "model/capacities.h"
#include "model/cell.h"
#include "model/input_set.h"
#include "model/layer.h"
#include "model/profile.h"

EditorPanelHooks editorPanelHooks;

void NameInterfaceAfterLayers(CellDefinition& cell, int i) {
    const auto k = static_cast<std::size_t>(i);
    std::string name = cell.layer[k].name + " / " + cell.layer[k + 1].name;
    if (name.size() > static_cast<std::size_t>(MAX_LAYERNAME_LENGTH))
        name.resize(static_cast<std::size_t>(MAX_LAYERNAME_LENGTH));
    cell.interface[k].interfacename = name;
}

void prepare_celldef_panel(CellDefinition* cell) {
    for (int n = 0; n < MAX_NUM_LAYERS; ++n) cell->layer[static_cast<std::size_t>(n)].layernumber = n;
    const bool shown = editorPanelHooks.showCell != nullptr;
    // The interface buttons carry names only for interfaces with something to edit.
    for (int i = 0; shown && i + 1 < cell->numberoflayers; ++i) {
        InterfaceParameters& f = cell->interface[static_cast<std::size_t>(i)];
        if (f.numberofIFdefects > 0 || f.IBtunneling != 0) {
            if (f.interfacename.empty()) NameInterfaceAfterLayers(*cell, i);
        } else {
            f.interfacename.clear();
        }
    }
    // What the panel shows (the picture, the contacts) uses the layers' end values.
    if (shown)
        for (int n = 0; n < cell->numberoflayers; ++n)
            RecalculateLeftRightValues(cell->layer[static_cast<std::size_t>(n)], -1);
    // The edit copy is the cell as numbered and named here.
    if (cell != &current_cell) current_cell = *cell;
    if (shown) editorPanelHooks.showCell(cell);
}

void prepare_layerdef_panel(LayerParameters* layer, int layerNumber) {
    if (editorPanelHooks.showLayer == nullptr) return;
    RecalculateLeftRightValues(*layer, -1);
    if (parameterset1.convParas.TunnelBtoB_allowed == 0) layer->material.TunnelingInLayer = 0;
    editorPanelHooks.showLayer(layer, layerNumber);
}
