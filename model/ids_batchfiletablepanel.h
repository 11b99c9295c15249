// Control ids of the panel "Batch Parameter Values Table Panel" (BATCHFILETABLEPANEL), as the panel resource defines
// them.
#pragma once

inline constexpr int BATCHFILETABLEPANEL_TABLE = 6;
inline constexpr int BATCHFILETABLEPANEL_TEXTBOX = 9;
