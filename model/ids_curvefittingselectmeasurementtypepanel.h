// Control ids of the panel "Curve Fitting Select Measurement Type Panel"
// (CURVEFITTINGSELECTMEASUREMENTTYPEPANEL), as the panel resource defines them.
#pragma once

inline constexpr int CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_TYPE = 2;
inline constexpr int CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_ACCEPT = 3;
inline constexpr int CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_CANCEL = 4;
