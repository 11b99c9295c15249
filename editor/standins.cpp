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

void IdentifyGradedVariable(GradedVariable* record, int panel, int control, LayerParameters* layer) {
    // Stand-in until the grading panel exists: the record is kept, bound to the layer.
    (void)panel, (void)control;
    record->layernumber = layer->layernumber;
}

void PrepareGradingPanel(GradedVariable* record, LayerParameters* layer) {
    // Stand-in until the grading panel exists.
    (void)record, (void)layer;
}
