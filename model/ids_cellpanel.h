// Control ids of the panel "Solar Cell Definition Panel" (CELLPANEL), as the panel resource defines them.
#pragma once

// Names the controls of the cell definition panel: the settings for reference, voltage and
// illumination side, the contacts, the grading views and the problem file.
inline constexpr int CELLPANEL_REFERENCE_SYSTEM = 3;
inline constexpr int CELLPANEL_VOLTAGE_APPLIED_TO = 4;
inline constexpr int CELLPANEL_ILLUMINATED_FROM = 5;
inline constexpr int CELLPANEL_REMARKS = 6;
inline constexpr int CELLPANEL_TFRONT = 8;
inline constexpr int CELLPANEL_RFRONT = 9;
inline constexpr int CELLPANEL_GRADING_INFO = 10;
inline constexpr int CELLPANEL_FRONT_GROUP = 12;
inline constexpr int CELLPANEL_RIGHT_CONTACT = 15;
inline constexpr int CELLPANEL_GRADING_LABEL = 22;
inline constexpr int CELLPANEL_GRADING_SHOW = 23;
inline constexpr int CELLPANEL_GRADING_SAVE = 24;
inline constexpr int CELLPANEL_VIEW_GRADING = 42;
inline constexpr int CELLPANEL_PROBLEM_FILE = 25;
// Left and right alternate within each light pair: pair n has its left id at 26 + 2(n - 1) and its
// right id one higher, so pair 2 is 28 and 29.
inline constexpr int CELLPANEL_LIGHT_LEFT_1 = 26;
inline constexpr int CELLPANEL_LIGHT_RIGHT_1 = 27;
inline constexpr int CELLPANEL_LIGHT_LEFT_2 = 28;
inline constexpr int CELLPANEL_LIGHT_RIGHT_2 = 29;
inline constexpr int CELLPANEL_REFERENCES = 30;
inline constexpr int CELLPANEL_LEFT_CONTACT = 31;
inline constexpr int CELLPANEL_LOAD = 39;
// Separate from CELLPANEL_GRADING_SAVE, which is 24.
inline constexpr int CELLPANEL_SAVE = 2;
inline constexpr int CELLPANEL_NEW_PROBLEM = 14;
inline constexpr int CELLPANEL_PICTURE = 7;
