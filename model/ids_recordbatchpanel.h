// Control ids of the panel "Record Properties Panel" (RECORDBATCHPANEL), as the panel resource defines them.
#pragma once

inline constexpr int RECORDBATCHPANEL_LEVEL = 2;
inline constexpr int RECORDBATCHPANEL_DEFECT = 3;
inline constexpr int RECORDBATCHPANEL_LAYER = 4;
inline constexpr int RECORDBATCHPANEL_PROPERTY = 5;
inline constexpr int RECORDBATCHPANEL_TYPE = 6;
inline constexpr int RECORDBATCHPANEL_LIST = 7;
inline constexpr int RECORDBATCHPANEL_CLEAR_ALL = 8;
inline constexpr int RECORDBATCHPANEL_REPLACE = 9;
inline constexpr int RECORDBATCHPANEL_REMOVE = 10;
inline constexpr int RECORDBATCHPANEL_ADD_AFTER = 11;
inline constexpr int RECORDBATCHPANEL_INSERT_BEFORE = 12;
inline constexpr int RECORDBATCHPANEL_RETURN = 13;
inline constexpr int RECORDBATCHPANEL_LOAD = 14;
inline constexpr int RECORDBATCHPANEL_SAVE = 15;
