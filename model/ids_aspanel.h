// Control ids of the panel "Admittance Spectroscopy Panel" (ASPANEL), as the panel resource defines them.
#pragma once

// Names the controls of the admittance spectroscopy panel, from axes and graph to the prefactor,
// formula and Vbi settings. The declarations are not in numeric order, so the last line does not
// show the highest number in use, which is 35.
inline constexpr int ASPANEL_REMARKS = 7;
inline constexpr int ASPANEL_GRAPH = 5;
inline constexpr int ASPANEL_X_AXIS = 3;
inline constexpr int ASPANEL_Y_AXIS = 26;
inline constexpr int ASPANEL_ESCAPE_FREQUENCY = 22;
inline constexpr int ASPANEL_T2_PREFACTOR = 21;
inline constexpr int ASPANEL_TWO_PREFACTORS = 18;
inline constexpr int ASPANEL_PREFACTOR_LOW = 23;
// Not next to its low counterpart: ASPANEL_PREFACTOR_LOW + 1 is 24, the reference frequency.
inline constexpr int ASPANEL_PREFACTOR_HIGH = 35;
inline constexpr int ASPANEL_SWITCH_ENERGY = 34;
inline constexpr int ASPANEL_FORMULA = 16;
inline constexpr int ASPANEL_REFERENCE_FREQUENCY = 24;
inline constexpr int ASPANEL_FORMULA_ENERGY = 25;
inline constexpr int ASPANEL_VBI = 19;
inline constexpr int ASPANEL_VBI_FROM_TEMPERATURE = 20;
inline constexpr int ASPANEL_E0 = 17;
inline constexpr int ASPANEL_RATIO = 28;
inline constexpr int ASPANEL_COEFFICIENT = 27;
inline constexpr int ASPANEL_DEFAULTS = 2;
inline constexpr int ASPANEL_NW_ANALYSIS = 30;
inline constexpr int ASPANEL_DEFAULTS_FLAG = 29;
inline constexpr int ASPANEL_AXES = 13;
inline constexpr int ASPANEL_SHOW = 15;
inline constexpr int ASPANEL_SAVE = 14;
