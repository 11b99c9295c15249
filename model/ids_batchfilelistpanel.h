// Control ids of the panel "Batch Parameter Filename List Panel" (BATCHFILELISTPANEL), as the panel resource defines
// them.
#pragma once

inline constexpr int BATCHFILELISTPANEL_CLOSE = 2;
inline constexpr int BATCHFILELISTPANEL_LIST = 3;
inline constexpr int BATCHFILELISTPANEL_REPLACE = 4;
inline constexpr int BATCHFILELISTPANEL_DOWN = 5;
inline constexpr int BATCHFILELISTPANEL_UP = 6;
inline constexpr int BATCHFILELISTPANEL_ADD_AFTER = 7;
inline constexpr int BATCHFILELISTPANEL_SAVE = 8;
inline constexpr int BATCHFILELISTPANEL_LOAD = 9;
inline constexpr int BATCHFILELISTPANEL_INSERT_BEFORE = 10;
inline constexpr int BATCHFILELISTPANEL_REMOVE = 11;
inline constexpr int BATCHFILELISTPANEL_LISTFILE = 12;
inline constexpr int BATCHFILELISTPANEL_ROW = 13;
inline constexpr int BATCHFILELISTPANEL_LABEL = 14;
inline constexpr int BATCHFILELISTPANEL_KIND = 15;
