// Control ids of the panel "Admittance Spectroscopy Panel" (ASPANEL), as the panel resource defines them.
#pragma once

inline constexpr int ASPANEL_REMARKS = 7;
inline constexpr int ASPANEL_ESCAPE_FREQUENCY = 22;
inline constexpr int ASPANEL_GRAPH = 5;
inline constexpr int ASPANEL_NW_ANALYSIS = 30;
