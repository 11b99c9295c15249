// Showing a cell and a layer in the editor. The record steps happen here, free of panels, so a
// cell loaded by a script or a test is numbered, named and brought up to date the same way; the
// cell and layer panels, which stand above this library, register how they show the result.
#pragma once

struct CellDefinition;
struct ContactParameters;
struct LayerParameters;

struct EditorPanelHooks {
    // Rebuilds the cell panel's buttons and picture from `cell`.
    void (*showCell)(CellDefinition* cell) = nullptr;
    // Fills the layer panel from the layer at position n.
    void (*showLayer)(LayerParameters* layer, int n) = nullptr;
    // The file check of a cell about to be committed (its interactive form with mode 1): 1 when
    // every file it names was found.
    int (*checkFiles)(int mode, CellDefinition* cell) = nullptr;
    // Brings a contact in line with its adjacent layer at the temperature the program shows.
    void (*checkContact)(int side, ContactParameters* contact, LayerParameters* layer, int control) = nullptr;
    // The cell panel's illumination-side callback.
    int (*sideIllumination)(int panel, int control, int event, void* data, int e1, int e2) = nullptr;
};

extern EditorPanelHooks editorPanelHooks;

// Numbers the layers of `cell`; when the program shows cells, names the interfaces that carry a
// defect or tunnelling after their two layers (the others lose their name) and brings the layers'
// end values up to date; copies the cell whole into current_cell and shows it on the cell panel.
// `cell` may be current_cell itself.
void prepare_celldef_panel(CellDefinition* cell);

// When the program shows layers: brings the layer's end values up to date, clears its tunnelling
// switch when band-to-band tunnelling is not allowed in the problem's numerical settings, and shows
// it on the layer panel.
void prepare_layerdef_panel(LayerParameters* layer, int layerNumber);

// The name an interface without its own name goes by: its two layers' names joined by " / ".
void NameInterfaceAfterLayers(CellDefinition& cell, int i);
