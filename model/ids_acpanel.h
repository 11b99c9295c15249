// Control ids of the panel "ac Energy Bands Panel" (ACPANEL), as the panel resource defines them.
#pragma once

// Gives compile-time names to the numbers that select a control on the ac bands panel. A number
// has meaning only together with its panel: 4 is the illumination here but the status on EBPANEL.
inline constexpr int ACPANEL_BATCH_STEP = 3;
inline constexpr int ACPANEL_ILLUMINATION = 4;
inline constexpr int ACPANEL_SCRIPT_MESSAGE = 5;
inline constexpr int ACPANEL_STATUS = 8;
inline constexpr int ACPANEL_GRAPH_1 = 9;
inline constexpr int ACPANEL_BOTTOM_RIGHT_LINLOG = 10;
inline constexpr int ACPANEL_TOP_RIGHT_LINLOG = 11;
inline constexpr int ACPANEL_REMARKS = 13;
// The graphs do not form one run: ACPANEL_GRAPH_1 is 9 and this one 14, so ACPANEL_GRAPH_1 + 1
// gives 10, a lin/log control.
inline constexpr int ACPANEL_GRAPH_2 = 14;
inline constexpr int ACPANEL_GRAPH_3 = 15;
inline constexpr int ACPANEL_GRAPH_4 = 16;
inline constexpr int ACPANEL_POINT_STATUS = 25;
inline constexpr int ACPANEL_BOTTOM_LEFT_LINLOG = 30;
inline constexpr int ACPANEL_TOP_LEFT_LINLOG = 31;
inline constexpr int ACPANEL_WORKPOINT_RESULT_32 = 32;
inline constexpr int ACPANEL_WORKPOINT_RESULT_34 = 34;
inline constexpr int ACPANEL_SHOW = 37;
inline constexpr int ACPANEL_RECORDRESULTS = 41;
inline constexpr int ACPANEL_SAVE = 42;
inline constexpr int ACPANEL_CONTINUE = 43;
inline constexpr int ACPANEL_RIGHT_QUANTITY = 44;
inline constexpr int ACPANEL_LEFT_QUANTITY = 45;
inline constexpr int ACPANEL_POSITION_SCALE = 6;
// No fixed offset links left and right: holes are 21 and 19, the totals 12 and 18.
inline constexpr int ACPANEL_LEFT_TOTAL = 12;
inline constexpr int ACPANEL_RIGHT_TOTAL = 18;
inline constexpr int ACPANEL_RIGHT_HOLES = 19;
inline constexpr int ACPANEL_RIGHT_ELECTRONS = 20;
inline constexpr int ACPANEL_LEFT_HOLES = 21;
inline constexpr int ACPANEL_LEFT_ELECTRONS = 22;
inline constexpr int ACPANEL_RIGHT_THIRD = 23;
inline constexpr int ACPANEL_LEFT_THIRD = 24;
