// Control ids of the panel "Duplicate/Split/Remove Layer Panel" (EDITMENUPANEL), as the panel resource defines them.
#pragma once

inline constexpr int EDITMENUPANEL_LAYER_NAME = 2;
inline constexpr int EDITMENUPANEL_SPLIT = 3;
inline constexpr int EDITMENUPANEL_DUPLICATE = 4;
inline constexpr int EDITMENUPANEL_REMOVE = 5;
inline constexpr int EDITMENUPANEL_CANCEL = 6;
