// Control ids of the panel "Remove Defect Panel" (EDITMENU2PANEL), as the panel resource defines them.
#pragma once

inline constexpr int EDITMENU2PANEL_DUPLICATE = 2;
inline constexpr int EDITMENU2PANEL_REMOVE = 3;
inline constexpr int EDITMENU2PANEL_CANCEL = 4;
