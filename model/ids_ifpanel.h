// Control ids of the panel "Interface Panel" (IFPANEL), as the panel resource defines them.
#pragma once

inline constexpr int IFPANEL_TITLE = 4;
inline constexpr int IFPANEL_NAME = 2;
inline constexpr int IFPANEL_IFDEFECT_BUTTON_1 = 23;
inline constexpr int IFPANEL_IFDEFECT_BUTTON_2 = 24;
inline constexpr int IFPANEL_IFDEFECT_BUTTON_3 = 25;
inline constexpr int IFPANEL_IFDEFECT_TEXT_2 = 27;
inline constexpr int IFPANEL_IFDEFECT_TEXT_3 = 28;
