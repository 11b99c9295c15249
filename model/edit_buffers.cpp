/*
 * Defines the editor's working copies as globals at full fixed capacity. An index must stay below
 * the matching limit, and the arrays themselves do not record how many of their entries are in
 * use.
 */
#include "model/edit_buffers.h"

std::array<LayerParameters, MAX_NUM_LAYERS> current_layers;
std::array<InterfaceParameters, MAX_NUM_INTERFACES> current_interfaces;
LayerParameters current_layer;
InterfaceParameters current_interface;
std::array<std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>, MAX_NUM_DEFECTS> current_defects;
std::array<InterfaceRecombinationParameters, MAX_NUM_IFDEFECTS> current_ifdefects;
std::array<BulkRecombinationParameters, MAX_NUM_LEVELS> current_defect;
InterfaceRecombinationParameters current_ifdefect;
MetaStableDefectParameters current_metadef;
Profile CurrentNtProfile;
GradedVariable current_parameter;
GradedVariable current_Nt;
std::array<GradedVariable, NUMBER_OF_GRADED_PARAMETERS> current_parameters;
