// The editor's stores of the layers and interfaces of the edit copy (display units).
#pragma once

#include <array>

#include "model/capacities.h"
#include "model/interface.h"
#include "model/layer.h"

extern std::array<LayerParameters, MAX_NUM_LAYERS> current_layers;
extern std::array<InterfaceParameters, MAX_NUM_INTERFACES> current_interfaces;
// The layer under edit on the layer panel; its layernumber is the layer's index from 0.
extern LayerParameters current_layer;
