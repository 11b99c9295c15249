// The layer panel: one layer of the edit copy on its controls, read back on accept.
#pragma once

#include "editor/layer_edit.h"

struct LayerParameters;

// Puts an edit on the layer panel as the layer at position n (0-based).
void ShowLayerEdit(const LayerEdit& edit, int n);
// What the layer panel's controls hold now. Fields without a control of their own (absorption
// files, kind) come from current_layer, where their callbacks keep them; a thickness not typed over
// comes back as stored.
LayerEdit ReadLayerEditFromPanel();

// Waits for the layer panel's accept or cancel. On accept the panel is read into current_layer
// (values outside their ranges are refused with a message and the panel stays open); returns 1
// after an accept, 0 after a cancel. `n` becomes the layernumber of current_layer.
int EditLayerParameters(LayerParameters* layer, int* n);
// With copyEditLayer not 0 copies current_layer into `layer` first; then reads the material part
// of the panel into `layer` (when the panel shows a layer).
void ReadMaterialParametersFromLayerPanel(LayerParameters* layer, int copyEditLayer);

// A thickness t (um) on a numeric with its unit ring, in the layer's unit (chosen by size when
// current_layer has none), coloured magenta in any unit but um.
void SetThicknessToInterface(int panel, int valueControl, int unitControl, double t);
// The numeric times the unit ring's value (um).
void GetThicknessFromInterface(int panel, int valueControl, int unitControl, double* thickness);

// Shows the layer-tunnelling switch as the panel holds it: the relative masses dimmed while it is
// off. Showing a layer is not the user's switching: the allowed tunnel paths stay as they are.
void ShowLayerTunnellingSwitch();

int ThicknessUnit(int panel, int control, int event, void* data, int e1, int e2);
int FunctionalLayer(int panel, int control, int event, void* data, int e1, int e2);
int SetAbsorptionPath(int panel, int control, int event, void* data, int e1, int e2);
int SetAbsorptionMode(int panel, int control, int event, void* data, int e1, int e2);

// The grading controls of the layer panel: a law ring opens the grading of its property; a value
// field offers "uniform" on its law ring while both values agree; a density's mode ring sets the
// laws it may use.
int SetGradingParameters(int panel, int control, int event, void* data, int e1, int e2);
int AllowUniform(int panel, int control, int event, void* data, int e1, int e2);
int SetDopingGradingMode(int panel, int control, int event, void* data, int e1, int e2);
int SetNDGradingMode(int panel, int control, int event, void* data, int e1, int e2);
// Rebuilds the ND and NA mode rings for a composition law, keeping what they show where possible.
void PossibleDopingGradingModes(int compositionLaw);
// Shows the value columns and law rings that a composition law leaves meaningful, on the layer
// panel and for the density controls of the defect and transition panels.
void SetVisibilityGradingControls(int compositionLaw);
// The ND or NA controls of the layer panel (modeRing tells which): the mode ring always, the law
// ring unless the density is uniform, and for a uniform density one value field (B in a layer of
// pure B, A otherwise).
void SetVisibilityDopingControls(int compositionLaw, int dependence, int law, int panel, int modeRing);

// Binds the layer panel's callbacks by name and lets the editor show layers on the panel.
void RegisterLayerPanelCallbacks();
