// The controls of the editor panels that the navigator and the panel copies address, and the
// maps from the number of a layer, an interface or a defect to its button.
#pragma once

#include "model/ids_metadefectpanel.h"  // the transition panel's OK and Cancel

// Cell panel (`cellpanelhandle`).
inline constexpr int CELLPANEL_NAVIGATOR = 11;  // the blue button
inline constexpr int CELLPANEL_OK = 41;
inline constexpr int CELLPANEL_CANCEL = 40;
inline constexpr int CELLPANEL_LAYER_1 = 32;      // the layer buttons: 32 to 38, left to right
inline constexpr int CELLPANEL_INTERFACE_1 = 16;  // the interface buttons: 16 to 21

// Layer panel (`layerdefpanelhandle`).
inline constexpr int LAYERDEFPANEL_ACCEPT = 34;  // reads "Accept", or "Add" for a layer being added
inline constexpr int LAYERDEFPANEL_CANCEL = 38;
inline constexpr int LAYERDEFPANEL_NAVIGATOR = 37;
inline constexpr int LAYERDEFPANEL_DEFECT_1 = 160;         // the defect buttons: 160 to 166
inline constexpr int LAYERDEFPANEL_REMOVE_DEFECT_1 = 170;  // their remove buttons: 170 to 176
// The metastable-defect buttons and the switches of the two transitions.
inline constexpr int LAYERDEFPANEL_METADEFECT[2] = {33, 32};
inline constexpr int LAYERDEFPANEL_METASWITCH[2] = {30, 28};

// Interface panel (`ifpanelhandle`).
inline constexpr int IFPANEL_OK = 20;
inline constexpr int IFPANEL_CANCEL = 21;
inline constexpr int IFPANEL_NAVIGATOR = 22;
inline constexpr int IFPANEL_IFDEFECT_1 = 23;       // the interface-defect buttons: 23 to 25
inline constexpr int IFPANEL_IFDEFECT_TEXT_1 = 26;  // their summary text boxes: 26 to 28

// Bulk-defect (`defectdefpanelhandle`), multi-level defect (`multileveldefpanelhandle`),
// interface-defect (`defectdef2panelhandle`), metastable-defect (`metadefectpanelhandle`) and
// grading (`gradingpanelhandle`) panels.
inline constexpr int DEFECTDEFPANEL_OK = 2;
inline constexpr int DEFECTDEFPANEL_CANCEL = 3;
inline constexpr int DEFECTDEFPANEL_NT_GRADING = 4;
inline constexpr int DEFECTDEFPANEL_DEFECT_TYPE = 5;  // ring of the defect type
inline constexpr int DEFECTDEFPANEL_LEVEL = 6;        // the level shown, from 0
inline constexpr int DEFECTDEF2PANEL_OK = 2;
inline constexpr int DEFECTDEF2PANEL_CANCEL = 3;
inline constexpr int GRADINGPANEL_CLOSE = 2;

// Navigator panel (`bluebuttonpanelhandle`).
inline constexpr int BLUEBUTTONPANEL_TREE = 2;
inline constexpr int BLUEBUTTONPANEL_GOTO = 3;
inline constexpr int BLUEBUTTONPANEL_ACCEPT_ALL = 4;
inline constexpr int BLUEBUTTONPANEL_CANCEL_ALL = 5;

// The cell panel's button of layer position n (0 to 6).
int layercontrol(int n);
// The cell panel's button of interface position i (0 to 5).
int interfacecontrol(int i);
// The interface panel's summary text box of interface defect k (0 to 2).
int interface_defect_control(int k);
// The layer panel's button of defect d (0 to 6), with the id of its remove button in `remove`;
// -1 for d outside 0 to 6, `remove` then unchanged.
int defect_control(int d, int* remove);
// The layer panel's grading button of a graded property by its list index (0 to 17); -1 for the
// defect density and any other index.
int grading_control(int listIndex);
