// Control ids of the panel "Script Editor Panel" (SCRIPTEDITORPANEL), as the panel resource defines them.
#pragma once

inline constexpr int SCRIPTEDITORPANEL_FILENAME = 2;
inline constexpr int SCRIPTEDITORPANEL_SCRIPT = 3;
inline constexpr int SCRIPTEDITORPANEL_COMMANDS = 4;
inline constexpr int SCRIPTEDITORPANEL_ARGUMENT0 = 5;
inline constexpr int SCRIPTEDITORPANEL_ARGUMENT1 = 6;
inline constexpr int SCRIPTEDITORPANEL_ARGUMENT2 = 7;
inline constexpr int SCRIPTEDITORPANEL_ARGUMENT3 = 8;
inline constexpr int SCRIPTEDITORPANEL_VALUES = 9;
inline constexpr int SCRIPTEDITORPANEL_PATH = 10;
inline constexpr int SCRIPTEDITORPANEL_SAVE = 11;
inline constexpr int SCRIPTEDITORPANEL_LOAD = 12;
inline constexpr int SCRIPTEDITORPANEL_CHECKSYNTAX = 13;
inline constexpr int SCRIPTEDITORPANEL_CLOSE = 14;
inline constexpr int SCRIPTEDITORPANEL_QUIT = 15;
