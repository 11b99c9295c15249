// The grading panel's absorption table button.
#pragma once

struct LayerParameters;

// On commit, lists the graded absorption of the layer (callback data; null: the layer under edit)
// over the grading graph's wavelength range in the text window, which is cleared first.
int ShowAlphaData(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Deletes the graph's plots and draws the absorption of the layer at the n wavelengths: pure A in
// red and pure B in blue as points joined by lines (a marker on every tenth point), y = 0.1 to 0.9
// as lines in the plot colours 3 to 11. The graph's table button then lists the same layer.
void DrawAbsorptionGrading(int panel, int graph, LayerParameters* layer, const double lambda[], int n);

// Binds the table button's callback by name and installs the drawing on the grading panel.
void RegisterGradedAbsorptionCallbacks();
