// The navigator of the editor's open requests: its reset, the state of the cell, layer and
// interface panels while requests below them are open, the dimming that keeps an item from being
// opened twice, the tree of the open requests and the closing of all of them at once.
#pragma once

#include <array>

// 1 while a request below the cell panel, below a layer panel (bulk defect, graded property,
// density grading, metastable defect) or below an interface panel (interface defect) is open.
extern int bluebuttoncell, bluebuttonlayer, bluebuttoninterface;

// Empties the tree and the stack, clears the flags, hides the editor panels and discards every
// panel copy of the layers, defects, interface defects, graded properties and interfaces.
void InitialiseBlueButton();

// The cell, layer and interface panels in their state for open requests below them (flag not 0)
// or for none: navigator button, accept and cancel buttons, and the cell panel's item buttons.
void SetBlueButtonCell(int flag);
void SetBlueButtonLayer(int flag);
void SetBlueButtonInterface(int flag);

// The dimming family: flag 1 dims, 0 undims. Numbers outside their range do nothing.
void DimAllLayerAndInterfaceButtons(int flag);
void DimAllDefectButtons(int flag);  // the defect buttons stay usable while a property is graded
void DimAllParameterButtons(int flag);
void DimLayerButton(int layer, int flag);
void DimInterfaceButton(int interface, int flag);
void SetDimmingOfLayerAndInterfaceButtons();  // dims the buttons of the layers and interfaces on the stack
void DimDefectButton(int defect, int flag);
void DimAllRemoveDefectButtons(int flag);  // stays dimmed while a defect of the layer is open
void DimMetaDefectButton(int transition, int flag);
void DimParameterButton(int listIndex, int flag);
void DimNtButton(int flag);
void DimIFDefectButton(int ifdefect, int flag);

// The tree's item table: per tree item the index of the stack entry it stands for, or -1.
inline constexpr int TREE_ITEM_TABLE_SIZE = 64;
using TreeItemTable = std::array<int, TREE_ITEM_TABLE_SIZE>;

// Rebuilds the tree of the open requests on `control` of `panel` and the item table; gives the
// tree index of the item of the request on top, or -1 (after a message).
int MakeBlueButtonTree(int panel, int control, TreeItemTable& table);
// Colours a tree item: red when its type is the type of the request on top, else black.
void TreeItemColor(int panel, int control, int item, int itemType, int topType);

// Queues the closing events of all open requests (user event 2000 on the control that accepts,
// or cancels, each), newest first, after one for the navigator's cancel-all button.
void BlueButtonExitAllRequests(int accept);
// The panel and control that close a request of an input type: 1, or 0 for a type without one.
int GetBlueButtonFakeEventPanelAndControl(int inputtype, int accept, int& panel, int& control);

// The user event that the editing loops take as a click on their accept or cancel control.
inline constexpr int NAVIGATOR_CLOSE_EVENT = 2000;
