// Control ids of the panel "Grading Panel" (GRADINGPANEL), as the panel resource defines them.
#pragma once

// Names the controls of the grading panel: the law and its parameters, the values at both sides,
// the file choice, and the data and index entries. The numbers run from 2 to 32 without a gap in
// the order declared, so a constant put in between breaks the run.
inline constexpr int GRADINGPANEL_GRAPH = 2;
inline constexpr int GRADINGPANEL_LAW = 3;
inline constexpr int GRADINGPANEL_LOG = 4;
inline constexpr int GRADINGPANEL_A = 5;
inline constexpr int GRADINGPANEL_B = 6;
inline constexpr int GRADINGPANEL_LEFT = 7;
inline constexpr int GRADINGPANEL_RIGHT = 8;
inline constexpr int GRADINGPANEL_PEAK_LEFT = 9;
inline constexpr int GRADINGPANEL_PEAK_RIGHT = 10;
// The shown peaks lie two above PEAK_LEFT and PEAK_RIGHT: 9 gives 11 and 10 gives 12.
inline constexpr int GRADINGPANEL_PEAK_LEFT_SHOWN = 11;
inline constexpr int GRADINGPANEL_PEAK_RIGHT_SHOWN = 12;
// Parameter n is at GRADINGPANEL_PAR1 + n - 1 for n from 1 to 3; n = 4 would give 16, the
// symmetric switch.
inline constexpr int GRADINGPANEL_PAR1 = 13;
inline constexpr int GRADINGPANEL_PAR2 = 14;
inline constexpr int GRADINGPANEL_PAR3 = 15;
inline constexpr int GRADINGPANEL_SYMMETRIC = 16;
inline constexpr int GRADINGPANEL_RANGE_WARNING = 17;
inline constexpr int GRADINGPANEL_HINT_A = 18;
inline constexpr int GRADINGPANEL_HINT_B = 19;
inline constexpr int GRADINGPANEL_DISTRIBUTION = 20;
inline constexpr int GRADINGPANEL_DIFFUSION = 21;
inline constexpr int GRADINGPANEL_FILE = 22;
inline constexpr int GRADINGPANEL_BROWSE = 23;
inline constexpr int GRADINGPANEL_ABSORPTION_NOTE = 24;
inline constexpr int GRADINGPANEL_CLEAR_ALL = 25;
inline constexpr int GRADINGPANEL_CLEAR_PREVIOUS = 26;
inline constexpr int GRADINGPANEL_OK = 27;
inline constexpr int GRADINGPANEL_DATA = 28;
inline constexpr int GRADINGPANEL_LAYER_INDEX = 29;
// Sits between the layer and defect indices, so the three index ids are 29, 31 and 32.
inline constexpr int GRADINGPANEL_QUANTITY = 30;
inline constexpr int GRADINGPANEL_DEFECT_INDEX = 31;
inline constexpr int GRADINGPANEL_METASTABLE_INDEX = 32;
