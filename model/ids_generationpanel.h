// Control ids of the panel "Generation-Recombination Profiles Panel" (GENERATIONPANEL), as the panel resource defines
// them.
#pragma once

inline constexpr int GENERATIONPANEL_OCCUPATION_LINLOG = 9;
inline constexpr int GENERATIONPANEL_OCCUPATIONS = 10;
inline constexpr int GENERATIONPANEL_GENERATION = 12;
inline constexpr int GENERATIONPANEL_OCCUPATION_MODE = 14;
inline constexpr int GENERATIONPANEL_OCCUPATION_ELECTRONS = 15;
inline constexpr int GENERATIONPANEL_OCCUPATION_LEGEND = 16;
inline constexpr int GENERATIONPANEL_ALL_ENERGY_POINTS = 17;
inline constexpr int GENERATIONPANEL_DEFECT_TREE = 19;
inline constexpr int GENERATIONPANEL_GENERATION_LINLOG = 20;
inline constexpr int GENERATIONPANEL_WORKPOINT_RESULT_34 = 34;
inline constexpr int GENERATIONPANEL_SHOW = 37;
inline constexpr int GENERATIONPANEL_SAVE = 38;
inline constexpr int GENERATIONPANEL_TOTALS = 26;
inline constexpr int GENERATIONPANEL_POSITION_SCALE = 5;
