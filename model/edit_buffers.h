// The editor's stores of the layers, interfaces and defects of the edit copy (display units).
#pragma once

#include <array>

#include "model/capacities.h"
#include "model/defect.h"
#include "model/interface.h"
#include "model/layer.h"
#include "model/profile.h"

extern std::array<LayerParameters, MAX_NUM_LAYERS> current_layers;
extern std::array<InterfaceParameters, MAX_NUM_INTERFACES> current_interfaces;
// The layer under edit on the layer panel; its layernumber is the layer's index from 0.
extern LayerParameters current_layer;
// The interface under edit on the interface panel.
extern InterfaceParameters current_interface;
// The editor's copies of the defects of the layer under edit (level j of defect i at [i][j]) and
// of the interface defects of the interface under edit.
extern std::array<std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>, MAX_NUM_DEFECTS> current_defects;
extern std::array<InterfaceRecombinationParameters, MAX_NUM_IFDEFECTS> current_ifdefects;

// The properties of a layer that the editor grades on the grading panel: the composition and
// seventeen material properties (the defect density has a store of its own, current_Nt).
inline constexpr int NUMBER_OF_GRADED_PARAMETERS = 18;

// A graded property under edit on the grading panel: its profile and whose property it is.
struct GradedVariable {
    Profile profile;
    int layernumber = 0;    // index of the layer from 0
    int defectnumber = 0;   // index of the defect from 0, 100 for the metastable defect
    int quantitycode = -1;  // quantity code of the property, -1 none
};

// The edit buffers of the items shown on the defect, interface-defect and grading panels.
extern std::array<BulkRecombinationParameters, MAX_NUM_LEVELS> current_defect;  // the four levels
extern InterfaceRecombinationParameters current_ifdefect;
extern MetaStableDefectParameters current_metadef;
extern Profile CurrentNtProfile;  // the density profile of the defect under edit
extern GradedVariable current_parameter;
extern GradedVariable current_Nt;
// The stores of the open graded properties of the layer under edit, by their list index.
extern std::array<GradedVariable, NUMBER_OF_GRADED_PARAMETERS> current_parameters;
