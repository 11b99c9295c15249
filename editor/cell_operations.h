// Structural operations on the layer list of a cell: appending, duplicating, splitting and removing
// a layer, and renumbering the layer index of its defect levels. Layers and the interfaces
// between them move together; an interface between two layers that were not neighbours before
// starts from its defaults (display units). Each operation returns 0 when done and -1, with the
// cell unchanged, when it is refused (a full cell, a position outside the list).
#pragma once

#include <string>

struct CellDefinition;
struct LayerParameters;

// The smallest thickness (um) of either part of a split layer.
inline constexpr double MIN_SPLIT_THICKNESS = 1e-5;

// Puts a copy of `layer` at position p, which must equal the number of layers, and clears the
// adding flag of the copy and of `layer`.
int add_layer_to_cell(CellDefinition* cell, LayerParameters* layer, int p);
// Inserts a copy of layer n at n + 1; the interface between them starts from its defaults.
int duplicate_layer_in_cell(CellDefinition* cell, int n);
// Replaces layer n by a left part of thickness x d (at least 1e-5 um and at most d - 1e-5 um) and
// a right part of the rest, named with " left" and " right" appended (the layer's own name is
// shortened when the whole would outgrow the name field), and divides the position-graded
// profiles between them. Mode 1 lets the user choose the thicknesses (the split popup); any other
// mode splits at x. Refused also for an x that is not finite or a layer too thin for two parts.
int split_layer_in_cell(CellDefinition* cell, int n, double x, int mode);
// Removes layer n of a cell of at least two layers.
int remove_layer_from_cell(CellDefinition* cell, int n);
// Writes each layer's position into the layer index of all its defect levels.
void UpdateDefectLayerNumbers(CellDefinition* cell);

// Asks the user for the thicknesses of the two parts of layer n (1-based n + 1 in texts), named
// `name`, of thickness d (um), starting from dleft and dright; writes the chosen ones back.
using SplitThicknessAsker = void (*)(int n, const std::string& name, double d, double& dleft, double& dright);
// Installed by the split popup at start-up; without it mode 1 splits at x as any other mode.
void SetSplitThicknessAsker(SplitThicknessAsker asker);
