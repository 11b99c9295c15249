// Control ids of the panel "Generation-Recombination Profiles Panel" (GENERATIONPANEL), as the panel resource defines
// them.
#pragma once

// Names the controls of the generation-recombination panel: two plots with their scale switches,
// the choice of curves, the totals box and the picture. The curve ids are scattered over the
// range, so a loop over them needs a list rather than a count.
inline constexpr int GENERATIONPANEL_OCCUPATION_LINLOG = 9;
inline constexpr int GENERATIONPANEL_OCCUPATIONS = 10;
inline constexpr int GENERATIONPANEL_GENERATION = 12;
// Mode, electrons and legend run 14, 15, 16 here and 27, 28, 29 on EBPANEL, but that shift of 13
// fails for ALL_ENERGY_POINTS, 17 here and 19 there.
inline constexpr int GENERATIONPANEL_OCCUPATION_MODE = 14;
inline constexpr int GENERATIONPANEL_OCCUPATION_ELECTRONS = 15;
inline constexpr int GENERATIONPANEL_OCCUPATION_LEGEND = 16;
inline constexpr int GENERATIONPANEL_ALL_ENERGY_POINTS = 17;
inline constexpr int GENERATIONPANEL_DEFECT_TREE = 19;
inline constexpr int GENERATIONPANEL_GENERATION_LINLOG = 20;
inline constexpr int GENERATIONPANEL_WORKPOINT_RESULT_34 = 34;
inline constexpr int GENERATIONPANEL_SHOW = 37;
inline constexpr int GENERATIONPANEL_SAVE = 38;
inline constexpr int GENERATIONPANEL_TOTALS = 26;  // the G(x) box
inline constexpr int GENERATIONPANEL_POSITION_SCALE = 5;
inline constexpr int GENERATIONPANEL_ABSOLUTE = 1;
inline constexpr int GENERATIONPANEL_ELECTRONS = 2;
inline constexpr int GENERATIONPANEL_IPV_ONLY = 3;
inline constexpr int GENERATIONPANEL_HOLES = 4;
inline constexpr int GENERATIONPANEL_GNTH = 6;
// Far from its generation counterpart GNTH (6), whereas GPTH and RPTH are 8 and 11.
inline constexpr int GENERATIONPANEL_RNTH = 46;
inline constexpr int GENERATIONPANEL_GPTH = 8;
inline constexpr int GENERATIONPANEL_RPTH = 11;
inline constexpr int GENERATIONPANEL_U_TOTAL = 13;
inline constexpr int GENERATIONPANEL_U_SRH = 18;
inline constexpr int GENERATIONPANEL_U_RADIATIVE = 22;
inline constexpr int GENERATIONPANEL_U_AUGER = 23;
inline constexpr int GENERATIONPANEL_FILE_MARKER_1 = 24;
inline constexpr int GENERATIONPANEL_FILE_MARKER_2 = 25;
inline constexpr int GENERATIONPANEL_TEXT = 27;
inline constexpr int GENERATIONPANEL_PICTURE = 28;
inline constexpr int GENERATIONPANEL_PICTURE_SWITCH = 29;
