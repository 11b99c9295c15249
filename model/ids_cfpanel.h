// Control ids of the panel "C-f Panel" (CFPANEL), as the panel resource defines them.
#pragma once

// Names the controls of the C-f panel: its plots, their scale switches and the buttons or texts
// beside them.
inline constexpr int CFPANEL_LAST_CURVE = 4;
inline constexpr int CFPANEL_CONDUCTANCE_LINLOG = 5;
inline constexpr int CFPANEL_REMARKS = 7;
inline constexpr int CFPANEL_NYQUIST = 10;
inline constexpr int CFPANEL_CONDUCTANCE = 11;
// On CVPANEL 12 is the conductance, so code serving both panels must choose the constant by panel.
inline constexpr int CFPANEL_CAPACITANCE = 12;
inline constexpr int CFPANEL_CONDUCTANCE_OVER_OMEGA = 13;
inline constexpr int CFPANEL_WORKPOINT_RESULT_14 = 14;
// The suffix is the id itself, not a running count.
inline constexpr int CFPANEL_WORKPOINT_RESULT_16 = 16;
inline constexpr int CFPANEL_CAPACITANCE_LINLOG = 28;
inline constexpr int CFPANEL_ORDINATE = 29;
inline constexpr int CFPANEL_MEASUREMENTS = 34;
inline constexpr int CFPANEL_SCALE_CONDUCTANCE = 61;
inline constexpr int CFPANEL_SCALE_CONDUCTANCE_OVER_OMEGA = 62;
inline constexpr int CFPANEL_ADMITTANCE_SPECTROSCOPY = 67;
