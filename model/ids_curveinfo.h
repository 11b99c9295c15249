// Control ids of the panel "Graph, curve and point info" (CURVEINFO), as the panel resource defines
// them.
#pragma once

inline constexpr int CURVEINFO_POINT = 2;
inline constexpr int CURVEINFO_GRAPH = 3;
inline constexpr int CURVEINFO_CURVE = 4;
