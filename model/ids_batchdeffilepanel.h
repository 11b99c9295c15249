// Control ids of the panel "Batch definition file Panel" (BATCHDEFFILEPANEL), as the panel resource defines them.
#pragma once

inline constexpr int BATCHDEFFILEPANEL_LIST = 3;
inline constexpr int BATCHDEFFILEPANEL_CLOSE = 2;
inline constexpr int BATCHDEFFILEPANEL_REPLACE = 4;
inline constexpr int BATCHDEFFILEPANEL_DOWN = 5;
inline constexpr int BATCHDEFFILEPANEL_UP = 6;
inline constexpr int BATCHDEFFILEPANEL_ADD_AFTER = 7;
inline constexpr int BATCHDEFFILEPANEL_SAVE = 8;
inline constexpr int BATCHDEFFILEPANEL_LOAD = 9;
inline constexpr int BATCHDEFFILEPANEL_INSERT_BEFORE = 10;
inline constexpr int BATCHDEFFILEPANEL_REMOVE = 11;
inline constexpr int BATCHDEFFILEPANEL_LISTFILE = 12;
