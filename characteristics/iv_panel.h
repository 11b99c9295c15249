// Controls of the I-V panel that the I-V sweep and the I-V parameters use.
#pragma once

inline constexpr int IVPANEL_GRAPH = 3;                // I-V curves
inline constexpr int IVPANEL_MEAS_ETA = 5;             // measured efficiency
inline constexpr int IVPANEL_MEAS_ETA_EXTRAPOLATED = 6;
inline constexpr int IVPANEL_MEAS_FF_EXTRAPOLATED = 8;
inline constexpr int IVPANEL_MEAS_JSC_EXTRAPOLATED = 9;
inline constexpr int IVPANEL_MEAS_VOC_EXTRAPOLATED = 10;
inline constexpr int IVPANEL_ETA_EXTRAPOLATED = 11;
inline constexpr int IVPANEL_FF_EXTRAPOLATED = 12;
inline constexpr int IVPANEL_JSC_EXTRAPOLATED = 13;
inline constexpr int IVPANEL_VOC_EXTRAPOLATED = 14;
inline constexpr int IVPANEL_CURRENT_MODE = 15;        // 0 direct J, 1 J/Jsc, 2 J+Jsc
inline constexpr int IVPANEL_MODE_WARNING = 16;
inline constexpr int IVPANEL_ABSOLUTE_V = 17;
inline constexpr int IVPANEL_LAST_CURVE = 18;
inline constexpr int IVPANEL_ABSOLUTE_J = 19;
inline constexpr int IVPANEL_PARAMETERS_FRAME = 20;
inline constexpr int IVPANEL_JSC = 25;
inline constexpr int IVPANEL_RECOMBINATION_GRAPH = 26;
inline constexpr int IVPANEL_SHOW_AUGER = 27;
inline constexpr int IVPANEL_ETA = 28;
inline constexpr int IVPANEL_FF = 29;
inline constexpr int IVPANEL_VOC = 30;
inline constexpr int IVPANEL_MEAS_FF = 31;
inline constexpr int IVPANEL_MEAS_JSC = 32;
inline constexpr int IVPANEL_MEAS_VOC = 33;
inline constexpr int IVPANEL_SIMULATED_CURVES = 36;
inline constexpr int IVPANEL_ABSOLUTE_RECOMBINATION = 38;
inline constexpr int IVPANEL_SHOW_RADIATIVE = 40;
inline constexpr int IVPANEL_SHOW_SRH = 41;
inline constexpr int IVPANEL_SHOW_INTERFACE = 42;
inline constexpr int IVPANEL_SHOW_RIGHT_CONTACT = 43;
inline constexpr int IVPANEL_SHOW_TOTAL_GENERATION = 44;
inline constexpr int IVPANEL_SHOW_TOTAL_RECOMBINATION = 45;
inline constexpr int IVPANEL_SHOW_LEFT_CONTACT = 46;
inline constexpr int IVPANEL_SHOW_BULK = 47;
inline constexpr int IVPANEL_MEAS_FRAME = 48;
inline constexpr int IVPANEL_MEASURED_CURVES = 49;

// The action panel's option that ends an I-V sweep once the current has changed sign.
inline constexpr int ACTIEPANEL_IV_STOP_AFTER_VOC = 38;
