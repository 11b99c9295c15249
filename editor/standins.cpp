#include "editor/standins.h"

#include "model/edit_buffers.h"
#include "model/layer.h"

void prepare_celldef_panel(CellDefinition* cell) {
    // Stand-in until the cell-definition editor exists.
    (void)cell;
}

void ReadMaterialParametersFromLayerPanel(LayerParameters* layer, int copyEditLayer) {
    // Stand-in until the layer panel exists: the record is taken as it stands.
    if (copyEditLayer != 0 && layer != &current_layer) *layer = current_layer;
}

void prepare_layerdef_panel(LayerParameters* layer, int layerNumber) {
    // Stand-in until the layer panel exists.
    (void)layer;
    (void)layerNumber;
}

void prepare_interfacedef_panel(InterfaceParameters* interface, int interfaceNumber) {
    // Stand-in until the interface panel exists.
    (void)interface;
    (void)interfaceNumber;
}

void InitialiseBlueButton() {
    // Stand-in until the cell definition editor exists: no navigator list, nothing open.
}
