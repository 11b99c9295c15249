// Control ids of the panel "Batch Parameter Values Table Panel" (BATCHFILETABLEPANEL), as the panel resource defines
// them.
#pragma once

inline constexpr int BATCHFILETABLEPANEL_TABLE = 6;
inline constexpr int BATCHFILETABLEPANEL_TEXTBOX = 9;
inline constexpr int BATCHFILETABLEPANEL_OK = 2;
inline constexpr int BATCHFILETABLEPANEL_TAKE_TABLE = 3;
inline constexpr int BATCHFILETABLEPANEL_SAVE = 4;
inline constexpr int BATCHFILETABLEPANEL_LOAD = 5;
inline constexpr int BATCHFILETABLEPANEL_ROW = 7;
inline constexpr int BATCHFILETABLEPANEL_LABEL = 8;
inline constexpr int BATCHFILETABLEPANEL_SORT_DOWN = 11;
inline constexpr int BATCHFILETABLEPANEL_SORT_UP = 12;
inline constexpr int BATCHFILETABLEPANEL_UPDATE = 13;
