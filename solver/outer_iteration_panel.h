// The settings the outer DC iteration takes from the numerical settings panel.
#pragma once

#include "model/defaults.h"

// The adaptive-mesh switch (control RECALCULATE_MESH) and the limit of mesh changes (MAX_MESH_CHANGES)
// as the numerical panel shows them; a value whose control cannot be read is taken from `settings`.
void PanelMeshSettings(const ConvergenceParameters& settings, bool& adaptive, int& meshOnlyLimit);
