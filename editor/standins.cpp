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

int prepare_bulkrecombinationdef_panel(BulkRecombinationParameters* levels, int type, int level) {
    // Stand-in until the bulk-defect panel exists.
    (void)levels, (void)type, (void)level;
    return DEFPANEL_SINGLE;
}

int refresh_bulkrecombinationdef_panel(BulkRecombinationParameters* levels, int type, int level) {
    // Stand-in until the bulk-defect panel exists.
    (void)levels, (void)type, (void)level;
    return DEFPANEL_SINGLE;
}

void prepare_multideflev_panel() {
    // Stand-in until the multi-level defect panel exists.
}

int DefineLevel(BulkRecombinationParameters* levels, int level, int takeAtOnce) {
    // Stand-in until the bulk-defect panel exists: taken as cancelled.
    (void)levels, (void)level, (void)takeAtOnce;
    return 0;
}

void refresh_multideflev_panel() {
    // Stand-in until the multi-level defect panel exists.
}

void prepare_ifrdef_panel(InterfaceRecombinationParameters* defect) {
    // Stand-in until the interface-defect panel exists.
    (void)defect;
}

void PossibleNtGradingModes(int compositionLaw) {
    // Stand-in until the defect panels carry their density-grading rings.
    (void)compositionLaw;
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
