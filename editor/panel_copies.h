// The editor's panel copies: every open layer, interface, defect, graded property or density
// grading keeps a dimmed copy of its panel, a store of its record and a saved state of the panel
// that serves it, so that several items of one kind can be open at once on the one panel of their
// kind, and each is shown again as the user left it.
#pragma once

#include <array>

#include "model/capacities.h"
#include "model/edit_buffers.h"

// Copy tables (0 = no copy). The place after the copies holds the layer or interface that all
// copies of the table belong to.
extern std::array<int, MAX_NUM_LAYERS> layerdefpanelhandles;
extern std::array<int, MAX_NUM_DEFECTS + 1> defectdefpanelhandles;               // owner: layer
extern std::array<int, NUMBER_OF_GRADED_PARAMETERS + 1> gradedparameterhandles;  // owner: layer
extern std::array<int, 3> gradedNthandle;  // the copy, its layer, its defect (100: the metastable defect)
extern std::array<int, MAX_NUM_INTERFACES> ifpanelhandles;
extern std::array<int, MAX_NUM_IFDEFECTS + 1> defectdef2panelhandles;  // owner: interface
extern std::array<int, 3> metadefpanelhandles;                         // the copies of the two transitions, their layer

// The item each editor panel shows last, whose panel state is saved when another item of its
// kind is shown; -1 none.
extern int lastlayer, lastbulkdefect, lastparameter, lastinterface, lastifdefect;

// The names under which the panel states of the open items are kept (in memory, by item index).
inline constexpr const char* LAYER_PANEL_STATE = "LayerPanelState.panel";
inline constexpr const char* DEFECT_PANEL_STATE = "DefectPanelState.panel";
inline constexpr const char* MULTIDEFECT_PANEL_STATE = "MultiDefectPanelState.panel";
inline constexpr const char* PARAMETER_PANEL_STATE = "ParameterPanelState.panel";
inline constexpr const char* INTERFACE_PANEL_STATE = "InterfacePanelState.panel";
inline constexpr const char* IFDEFECT_PANEL_STATE = "IFDefectPanelState.panel";

// Showing an item on its panel: the state of the item shown before is saved; an item with a copy
// gets its own saved state back, any other is filled afresh from its record.
void GetLayerPanel(LayerParameters* layer, int layerIndex);
// -1 after a message when the defect's stored panel kind is broken; nothing is shown then.
int GetDefectPanel(LayerParameters* layer, std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>& levels, int defect);
void GetParameterPanel(LayerParameters* layer, GradedVariable* record, int listIndex);
// Keeps what the grading panel shows as the state of the property slot shown last (none when no
// slot was shown), before a new request fills the panel.
void SaveLastParameterPanelState();
void GetInterfacePanel(InterfaceParameters* interface, int interfaceIndex);
void GetIFdefectPanel(InterfaceRecombinationParameters* ifdefect, int ifdefectIndex);

// Opening a request (panel_requests.cpp): the caller has put the item's record into its edit
// buffer (current_layer, current_defect, current_parameter, current_Nt, current_interface,
// current_ifdefect). Each pushes the request, copies the buffer into the item's store, makes the item's copy and shows
// the panel that serves it. 0 when the request is open; -1 when it was refused (the stack is full,
// the item is out of range, or the defect's panel kind is broken): then nothing was opened,
// copied or dimmed, and the caller ends the edit as a cancel without calling the closing twin.
int AssignActiveLayerPanel(int layer, int isNew);
int AssignActiveInterfacePanel(int interface);
int AssignActiveBulkDefectPanel(int layer, int defect);
int AssignActiveIFDefectPanel(int interface, int ifdefect);
int AssignActiveParameterPanel(int layer, int quantityCode);
int AssignActiveNtPanel(int layer, int defect);  // defect 100: the metastable defect

// Closing the top request: pops it, discards the item's copy and undims its button.
void UnAssignActiveLayerPanel(int layer);
void UnAssignActiveInterfacePanel(int interface);
void UnAssignActiveBulkDefectPanel(int layer, int defect);
void UnAssignActiveIFDefectPanel(int interface, int ifdefect);
void UnAssignActiveParameterPanel(int layer, int quantityCode);
void UnAssignActiveNtPanel();

// Discards every copy of the layers, bulk defects, interface defects, graded properties and
// interfaces (the owner places, the density-grading copy and the metastable copies stay).
void DiscardEditorPanelCopies();
// Whether the stored panel kind of a defect is sound (never the one-level view of a multi-level
// defect); reports a broken one through the error routine.
bool DefectPanelKindIsSound(int layer, int defect);
