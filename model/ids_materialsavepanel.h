// Control ids of the panel "Save/load material" (MATERIALSAVEPANEL), as the panel resource defines them.
#pragma once

inline constexpr int MATERIALSAVEPANEL_CHOICE = 2;
inline constexpr int MATERIALSAVEPANEL_Y = 3;
inline constexpr int MATERIALSAVEPANEL_THICKNESS = 4;
inline constexpr int MATERIALSAVEPANEL_DOPING = 5;
inline constexpr int MATERIALSAVEPANEL_DEFECTS = 6;
inline constexpr int MATERIALSAVEPANEL_ALSO = 7;
inline constexpr int MATERIALSAVEPANEL_FILENAME = 8;
inline constexpr int MATERIALSAVEPANEL_OK = 9;
inline constexpr int MATERIALSAVEPANEL_CANCEL = 10;
