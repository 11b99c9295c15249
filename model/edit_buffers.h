// The editor's stores of the layers, interfaces and defects of the edit copy (display units).
#pragma once

#include <array>

#include "model/capacities.h"
#include "model/defect.h"
#include "model/interface.h"
#include "model/layer.h"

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
