// The picture of the cell on the cell panel and on the generation-recombination panel: the layer
// stack coloured by doping, the contacts, the front and back labels and, on the cell panel while the
// user may change them, the electrical references.
#pragma once

struct CellDefinition;

// Draws the picture of `cell` into graph `graph` of `panel` (axes 0 to 100). On the cell panel's
// picture, while the reference rings are shown, it also copies the two reference settings into the
// cell and the working point and sets the cell's sign factors.
void Calc_Graph(CellDefinition* cell, int panel, int graph);

// Writes "front" and "back" on both pictures: side 1 (light from the right) puts "back" on the left.
void PlotFrontBackText(int side);

// Draws the ground, the voltage terminal and the current arrow on the cell panel's picture.
void DrawReferences(int appliedTo, int referenceSystem);

// Callback of the two reference rings of the cell panel: redraws its picture from the edit copy.
int SetReferences(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Registers SetReferences by name for the panel resource.
void RegisterCellPictureCallbacks();
