// Control ids of the panel "QE Panel" (QEPANEL), as the panel resource defines them.
#pragma once

inline constexpr int QEPANEL_GRAPH = 2;
inline constexpr int QEPANEL_LINLOG = 64;
inline constexpr int QEPANEL_FAST_SCALE = 8;
inline constexpr int QEPANEL_LAST_CURVE = 5;
inline constexpr int QEPANEL_REMARKS = 7;
inline constexpr int QEPANEL_WORKPOINT_RESULT_10 = 10;
inline constexpr int QEPANEL_WORKPOINT_RESULT_12 = 12;
inline constexpr int QEPANEL_MEASUREMENTS = 33;
inline constexpr int QEPANEL_QUANTITY = 22;
inline constexpr int QEPANEL_PLOT_ABSCISSA = 23;
inline constexpr int QEPANEL_ABSOLUTE = 24;
