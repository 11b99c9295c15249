#include "model/edit_buffers.h"

std::array<LayerParameters, MAX_NUM_LAYERS> current_layers;
std::array<InterfaceParameters, MAX_NUM_INTERFACES> current_interfaces;
LayerParameters current_layer;
