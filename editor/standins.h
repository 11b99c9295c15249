// Cell-definition editor steps that are not built yet. Each is a small stand-in with the final
// name and signature; the editor replaces it (and removes it here).
#pragma once

struct CellDefinition;

// Rebuilds the cell panel from the cell. Stand-in: the panel is left as it is.
void prepare_celldef_panel(CellDefinition* cell);

struct LayerParameters;

// Reads the layer panel's material controls into `layer`, after copying current_layer into it
// when `copyEditLayer` is not 0. Stand-in until the layer panel exists: the copy only.
void ReadMaterialParametersFromLayerPanel(LayerParameters* layer, int copyEditLayer);
// Fills the layer panel from the layer record. Stand-in: the panel is left as it is.
void prepare_layerdef_panel(LayerParameters* layer, int layerNumber);

#include <array>

struct GradedVariable;

// Fills a graded-variable record for the property whose grading control of the panel was used.
// Stand-in until the grading panel exists: the record keeps its profile and quantity code and
// takes the layer's number.
void IdentifyGradedVariable(GradedVariable* record, int panel, int control, LayerParameters* layer);
// Builds the grading panel for a graded-variable record. Stand-in: the panel is left as it is.
void PrepareGradingPanel(GradedVariable* record, LayerParameters* layer);
