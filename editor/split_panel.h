// The split popup: the thicknesses of the two parts of a layer being split.
#pragma once

// Callback of the popup's six thickness and fraction controls: on a commit it computes the left
// and right thickness from the committed control and the total thickness and shows them in um,
// in nm and as fractions. Returns 0.
int SplitThickness(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Registers the popup's callback and makes split_layer_in_cell ask through the popup in mode 1.
void RegisterSplitPanelCallbacks();
