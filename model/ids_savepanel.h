// Control ids of the panel "Save a Panel or Control" (SAVEPANEL), as the panel resource defines them.
#pragma once

inline constexpr int SAVEPANEL_CHOICE = 2;
inline constexpr int SAVEPANEL_FORMAT = 3;
inline constexpr int SAVEPANEL_QUALITY = 4;
inline constexpr int SAVEPANEL_SAVE = 5;
inline constexpr int SAVEPANEL_CANCEL = 6;
