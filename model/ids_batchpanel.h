// Control ids of the panel "Batch Set-up Panel" (BATCHPANEL), as the panel resource defines them.
#pragma once

inline constexpr int BATCHPANEL_NUMBER_OF_DEFFILES = 48;
inline constexpr int BATCHPANEL_FIRST_ROW = 90;
inline constexpr int BATCHPANEL_VARY_DEFFILES = 118;
inline constexpr int BATCHPANEL_DISPLAY_SUPPRESSED = 138;
inline constexpr int BATCHPANEL_SIMULTANEOUS_NOTE = 58;
inline constexpr int BATCHPANEL_DEFINE_DEFFILES = 59;
inline constexpr int BATCHPANEL_DEFFILES_NOTE = 134;
inline constexpr int BATCHPANEL_CLOSE = 139;
