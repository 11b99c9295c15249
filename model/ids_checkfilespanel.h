// Control ids of the panel "Files in problem definition not found" (CHECKFILESPANEL), as the panel resource defines
// them.
#pragma once

inline constexpr int CHECKFILESPANEL_CHECK_AGAIN = 2;
inline constexpr int CHECKFILESPANEL_CLOSE = 3;
inline constexpr int CHECKFILESPANEL_OVERFLOW = 4;
inline constexpr int CHECKFILESPANEL_COUNT = 5;
inline constexpr int CHECKFILESPANEL_WP_HEADER_SPARE = 6;
inline constexpr int CHECKFILESPANEL_WP_HEADER = 7;
inline constexpr int CHECKFILESPANEL_LEFT_CONTACT_HEADER = 8;
inline constexpr int CHECKFILESPANEL_RIGHT_CONTACT_HEADER = 9;
inline constexpr int CHECKFILESPANEL_LAYER1_HEADER = 10;  // layers 1 to 7: 10 to 16
