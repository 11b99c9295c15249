// Control ids of the panel "Add measurements" (MEASLOADPANEL), as the panel resource defines them.
#pragma once

inline constexpr int MEASLOADPANEL_LIST = 2;
inline constexpr int MEASLOADPANEL_INFO = 3;
inline constexpr int MEASLOADPANEL_ADD_BEFORE = 4;
inline constexpr int MEASLOADPANEL_ADD_AFTER = 5;
inline constexpr int MEASLOADPANEL_REPLACE = 6;
inline constexpr int MEASLOADPANEL_DELETE = 7;
inline constexpr int MEASLOADPANEL_MOVE_UP = 8;
inline constexpr int MEASLOADPANEL_MOVE_DOWN = 9;
inline constexpr int MEASLOADPANEL_CHECK_ALL = 10;
inline constexpr int MEASLOADPANEL_UNCHECK_ALL = 11;
inline constexpr int MEASLOADPANEL_INVERT = 12;
inline constexpr int MEASLOADPANEL_CLOSE = 13;
