// Control ids of the panel "Duplicate/Split/Remove Layer Panel" (EDITMENUPANEL), as the panel resource defines them.
#pragma once

inline constexpr int EDITMENUPANEL_LAYER_NAME = 2;
