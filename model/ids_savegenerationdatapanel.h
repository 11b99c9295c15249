// Control ids of the panel "Save Generation Data" (SAVEGENERATIONDATAPANEL), as the panel resource defines them.
#pragma once

inline constexpr int SAVEGENERATIONDATAPANEL_CANCEL = 2;
inline constexpr int SAVEGENERATIONDATAPANEL_OK = 3;
inline constexpr int SAVEGENERATIONDATAPANEL_KIND = 4;
