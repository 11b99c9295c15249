// Control ids of the panel "Initial State Workpoint Panel" (SECONDWPPANEL), as the panel resource defines them.
#pragma once

// Names the control ids of one panel, sorted by value except for the close button, which stands
// last although its id is 17. The numbers have gaps, so they cannot serve as a dense array index
// without an offset and unused slots.
inline constexpr int SECONDWPPANEL_CUTOFF = 3;
inline constexpr int SECONDWPPANEL_DARK = 6;
inline constexpr int SECONDWPPANEL_SPECTRUM_FILE = 7;
inline constexpr int SECONDWPPANEL_ATTENUATED_CURRENT = 15;
inline constexpr int SECONDWPPANEL_GENERATION_FILE = 16;
inline constexpr int SECONDWPPANEL_NUMBER_OF_POINTS = 18;
inline constexpr int SECONDWPPANEL_TEMPERATURE = 19;
inline constexpr int SECONDWPPANEL_VOLTAGE = 20;
inline constexpr int SECONDWPPANEL_ND = 21;
inline constexpr int SECONDWPPANEL_P_SPECTRUM = 22;
inline constexpr int SECONDWPPANEL_CUTOFF_SHORT = 23;
inline constexpr int SECONDWPPANEL_P_INCIDENT = 24;
inline constexpr int SECONDWPPANEL_P_AFTERCUTOFF = 25;
inline constexpr int SECONDWPPANEL_TRANSMISSION = 26;
inline constexpr int SECONDWPPANEL_CUTOFF_LONG = 27;
inline constexpr int SECONDWPPANEL_IDEAL_CURRENT = 28;
inline constexpr int SECONDWPPANEL_ATTENUATION = 29;
// Source, mode and file ids are not paired by a fixed step: the spectrum source 30 goes with file
// 7, the generation source 32 with file 16.
inline constexpr int SECONDWPPANEL_SPECTRUM_SOURCE = 30;
inline constexpr int SECONDWPPANEL_GENERATION_MODE = 31;
inline constexpr int SECONDWPPANEL_GENERATION_SOURCE = 32;
inline constexpr int SECONDWPPANEL_SPECTRUM_MODEL = 35;
inline constexpr int SECONDWPPANEL_GENERATION_MODEL = 36;
inline constexpr int SECONDWPPANEL_LOAD = 37;
inline constexpr int SECONDWPPANEL_SAVE = 38;
inline constexpr int SECONDWPPANEL_CLOSE = 17;
