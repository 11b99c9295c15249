/*
 * Turns the index of a layer, interface, defect or graded property into the id of its control.
 * Most maps add the index to the id of the first control, which works because those ids are
 * consecutive; the grading ids are not, so they come from a table. An index outside the range
 * gives -1 rather than the id of some unrelated control.
 */
#include "editor/control_maps.h"

#include <array>

#include "editor/tunnel_switches.h"
#include "model/capacities.h"

namespace {

// The grading controls (law rings) in list order: composition, band gap, affinity, permittivity, NC, NV, the
// thermal velocities, the mobilities, ND, NA, absorption, radiative and Auger coefficients, masses.
constexpr std::array<int, 18> kGradingButtons = {15,
                                                 131,
                                                 132,
                                                 133,
                                                 134,
                                                 135,
                                                 136,
                                                 137,
                                                 138,
                                                 139,
                                                 140,
                                                 141,
                                                 142,
                                                 143,
                                                 144,
                                                 145,
                                                 LAYERDEFPANEL_ELECTRON_MASS_GRADING,
                                                 LAYERDEFPANEL_HOLE_MASS_GRADING};

}  // namespace

// Layer 6 gives 32 + 6 = 38. The ids must stay consecutive if the capacity grows: position 8 would
// land on 40, the Cancel button.
int layercontrol(int n) { return n >= 0 && n < MAX_NUM_LAYERS ? CELLPANEL_LAYER_1 + n : -1; }

int interfacecontrol(int i) { return i >= 0 && i < MAX_NUM_INTERFACES ? CELLPANEL_INTERFACE_1 + i : -1; }

// Defect 1 gives text box 27, not its button, which is 24.
int interface_defect_control(int k) { return k >= 0 && k < MAX_NUM_IFDEFECTS ? IFPANEL_IFDEFECT_TEXT_1 + k : -1; }

int defect_control(int d, int* remove) {
    if (d < 0 || d >= MAX_NUM_DEFECTS) return -1;
    if (remove != nullptr) *remove = LAYERDEFPANEL_REMOVE_DEFECT_1 + d;
    return LAYERDEFPANEL_DEFECT_1 + d;
}

// The index follows the table's order: 0 gives 15, 5 gives 135.
int grading_control(int listIndex) {
    if (listIndex < 0 || listIndex >= static_cast<int>(kGradingButtons.size())) return -1;
    return kGradingButtons[static_cast<std::size_t>(listIndex)];
}
