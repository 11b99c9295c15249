// Control ids of the panel "Add Comment to Output Panel" (ADDCOMMENTPANEL), as the panel resource defines them.
#pragma once

inline constexpr int ADDCOMMENTPANEL_SKIP = 2;
inline constexpr int ADDCOMMENTPANEL_TEXT = 3;
inline constexpr int ADDCOMMENTPANEL_ACCEPT = 4;
