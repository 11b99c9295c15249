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
    if (cell != &current_cell) current_cell = *cell;
    for (int n = 0; n < MAX_NUM_LAYERS; ++n) cell->layer[static_cast<std::size_t>(n)].layernumber = n;
    for (int i = 0; i + 1 < cell->numberoflayers; ++i) {
        InterfaceParameters& f = cell->interface[static_cast<std::size_t>(i)];
        if (f.numberofIFdefects > 0 || f.IBtunneling != 0) {
            if (f.interfacename.empty()) NameInterfaceAfterLayers(*cell, i);
        } else {
            f.interfacename.clear();
        }
    }
    if (editorPanelHooks.showCell == nullptr) return;
    // What the panel shows (the picture, the contacts) uses the layers' end values.
    for (int n = 0; n < cell->numberoflayers; ++n) RecalculateLeftRightValues(cell->layer[static_cast<std::size_t>(n)], -1);
    editorPanelHooks.showCell(cell);
}

void prepare_layerdef_panel(LayerParameters* layer, int layerNumber) {
    RecalculateLeftRightValues(*layer, -1);
    if (parameterset1.convParas.TunnelBtoB_allowed == 0) layer->material.TunnelingInLayer = 0;
    if (editorPanelHooks.showLayer != nullptr) editorPanelHooks.showLayer(layer, layerNumber);
}
