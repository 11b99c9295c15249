// Control ids of the panel "Multiple Level Defects Properties Panel" (MULTILEVELDEFPANEL), as the panel resource
// defines them.
#pragma once

// Names the control ids of one panel, grouped by purpose and not sorted by value. Four level
// groups repeat the same set of controls, but their numbers follow different patterns, so code
// that loops over levels needs a table or a formula for each kind of control. Before adding an id,
// search the whole list, since 2 to 34 are taken without a gap.
inline constexpr int MULTILEVELDEFPANEL_TITLE = 4;
inline constexpr int MULTILEVELDEFPANEL_DEFECT_TYPE = 5;
inline constexpr int MULTILEVELDEFPANEL_NT_MODE = 6;
inline constexpr int MULTILEVELDEFPANEL_NT_LAW = 7;
inline constexpr int MULTILEVELDEFPANEL_NT_TOTAL_1 = 8;
inline constexpr int MULTILEVELDEFPANEL_NT_TOTAL_2 = 9;
inline constexpr int MULTILEVELDEFPANEL_NT_PEAK_1 = 10;
inline constexpr int MULTILEVELDEFPANEL_NT_PEAK_2 = 24;
inline constexpr int MULTILEVELDEFPANEL_ENERGY_DISTRIBUTION = 29;
inline constexpr int MULTILEVELDEFPANEL_EKAR = 30;
inline constexpr int MULTILEVELDEFPANEL_EKAR_LABEL = 31;
inline constexpr int MULTILEVELDEFPANEL_ENERGY_REFERENCE = 39;
inline constexpr int MULTILEVELDEFPANEL_ECOR_SWITCH = 23;
inline constexpr int MULTILEVELDEFPANEL_ECOR = 40;
inline constexpr int MULTILEVELDEFPANEL_ECOR_LABEL = 38;
inline constexpr int MULTILEVELDEFPANEL_DEGENERACY = 32;
inline constexpr int MULTILEVELDEFPANEL_NT_PEAK_LABEL = 33;
inline constexpr int MULTILEVELDEFPANEL_NT_LABEL = 34;
// For level n the kind is 12 + n and the text is 16 + n, so level 3 has 15 and 19.
inline constexpr int MULTILEVELDEFPANEL_LEVEL_1_KIND = 13;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_1_ET = 11;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_1_TEXT = 17;
// The insert ids run backwards, as 29 - n: level 1 has 28 and level 4 has 25.
inline constexpr int MULTILEVELDEFPANEL_LEVEL_1_INSERT = 28;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_2_KIND = 14;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_2_ET = 12;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_2_TEXT = 18;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_2_INSERT = 27;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_3_KIND = 15;
// The energy ids jump between levels 2 and 3, from 12 to 21, so adding n to one base fails here.
inline constexpr int MULTILEVELDEFPANEL_LEVEL_3_ET = 21;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_3_TEXT = 19;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_3_INSERT = 26;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_4_KIND = 16;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_4_ET = 22;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_4_TEXT = 20;
inline constexpr int MULTILEVELDEFPANEL_LEVEL_4_INSERT = 25;
inline constexpr int MULTILEVELDEFPANEL_OK = 2;
inline constexpr int MULTILEVELDEFPANEL_CANCEL = 3;
