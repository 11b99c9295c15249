// Control ids of the panel "Graph Legend Panel" (LEGENDPANEL), as the panel resource defines them.
#pragma once

inline constexpr int LEGENDPANEL_CLOSE = 2;
inline constexpr int LEGENDPANEL_LIST = 3;
inline constexpr int LEGENDPANEL_TEXT = 4;
inline constexpr int LEGENDPANEL_PANEL = 5;
inline constexpr int LEGENDPANEL_INVERT = 6;
inline constexpr int LEGENDPANEL_NONE = 7;
inline constexpr int LEGENDPANEL_ALL = 8;
