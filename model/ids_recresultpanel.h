// Control ids of the panel "Result of batch recording Panel" (RECRESULTPANEL), as the panel resource defines them.
#pragma once

inline constexpr int RECRESULTPANEL_PROPERTIES = 3;
inline constexpr int RECRESULTPANEL_ABSCISSA = 4;
inline constexpr int RECRESULTPANEL_GRAPH = 5;
inline constexpr int RECRESULTPANEL_TYPE_AC = 6;
inline constexpr int RECRESULTPANEL_TYPE_OCCUPATION = 7;
inline constexpr int RECRESULTPANEL_REMARKS = 8;
inline constexpr int RECRESULTPANEL_TYPE_GENERATION = 9;
inline constexpr int RECRESULTPANEL_TYPE_INTERFACE = 11;
inline constexpr int RECRESULTPANEL_TYPE_EB = 12;
inline constexpr int RECRESULTPANEL_TYPE_CELLDEF = 13;
inline constexpr int RECRESULTPANEL_TYPE_GENERAL = 14;
inline constexpr int RECRESULTPANEL_TYPE_IV = 15;
inline constexpr int RECRESULTPANEL_ABSOLUTE = 20;
inline constexpr int RECRESULTPANEL_SAVE = 21;
inline constexpr int RECRESULTPANEL_SHOW = 22;
inline constexpr int RECRESULTPANEL_RETURN = 23;

// The switch of each record type 0 to 7.
inline constexpr int RECRESULTPANEL_TYPE_SWITCH[8] = {15, 12, 9, 7, 6, 14, 11, 13};
