// The cell panel: the layer stack as buttons, and the callback through which the user opens,
// adds, splits, duplicates and removes layers and opens interfaces.
#pragma once

// Callback of every layer and interface button of the cell panel: a left click opens the layer
// (or "add layer", or the interface) for editing, a right click on a layer offers the layer
// operations. Always 1.
int Editlayers(int panel, int control, int event, void* data, int eventData1, int eventData2);

// Labels and dimming of the layer-operations popup for layer n of the edit copy.
void LabelLayerOperations(int n);

// Binds the cell panel's callbacks by name and lets the editor show cells on the panel.
void RegisterCellPanelCallbacks();
