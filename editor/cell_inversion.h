// Turning the cell under edit around: the left (back) side becomes the right (front) side. The
// layers and interfaces come in reverse order, the contacts change places, the position-graded
// profiles are mirrored over their layer and the energy references of the interface defects are
// mirrored from one side of the interface to the other. Works on the edit copy only.
#pragma once

#include <string>
#include <vector>

// The cell panel's button that turns the cell around.
inline constexpr int CELLPANEL_INVERT = 43;

struct CellDefinition;
struct InterfaceParameters;
struct LayerParameters;
struct Profile;

// Mirrors one profile over a layer of the given thickness: the two end values change places,
// and so do the law's left and right parameters (exponential lengths, beta-function exponents);
// the extremum of "parabolic 2" moves to thickness - p, a diffusion depth changes sign, and a
// position table is mirrored point by point (still rising). A grading file is not mirrored.
void SwapGradingLeftRight(Profile* profile, double thickness);
// Mirrors the composition, donor and acceptor profiles and the density profile of every level in
// use of every defect in use over the layer's thickness.
void InvertLayer(LayerParameters* layer);
// Exchanges the left and right energy references of the interface's defects in use.
void InvertInterface(InterfaceParameters* interface);

// True when the layer holds a profile graded over position from a grading file, which the
// inversion cannot mirror.
bool LayerHasFileGradingOverPosition(const LayerParameters& layer);

// Turns current_cell around together with the editor's working arrays current_layers and
// current_interfaces, renumbering the layers, interfaces and their defect records. Slots beyond
// the number of layers keep their content. Gives the names of the layers that are graded over
// position from a grading file (left as they are); empty when everything was mirrored.
std::vector<std::string> InvertEditCell();

// Commit of the cell panel's invert button: turns the cell under edit around, warns once naming
// the layers whose grading file could not be mirrored, and rebuilds the cell panel. Returns 0.
int InvertStructure(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds InvertStructure to its name for the panel resource.
void RegisterCellInversionCallbacks();
