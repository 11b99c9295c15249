// Control ids of the panel "Interface Defect Properties Panel" (DEFECTDEF2PANEL), as the panel resource defines them.
#pragma once

// Names the controls of the interface defect panel, numbered without a gap from 4 to 20 in the
// order declared.
inline constexpr int DEFECTDEF2PANEL_TITLE = 4;
inline constexpr int DEFECTDEF2PANEL_DEFECT_TYPE = 5;
inline constexpr int DEFECTDEF2PANEL_SIGMA_N = 6;
inline constexpr int DEFECTDEF2PANEL_SIGMA_P = 7;
inline constexpr int DEFECTDEF2PANEL_ENERGY_DISTRIBUTION = 8;
inline constexpr int DEFECTDEF2PANEL_ENERGY_REFERENCE = 9;
inline constexpr int DEFECTDEF2PANEL_ET = 10;
inline constexpr int DEFECTDEF2PANEL_EKAR = 11;
inline constexpr int DEFECTDEF2PANEL_EKAR_LABEL = 12;
inline constexpr int DEFECTDEF2PANEL_TOTAL = 13;
inline constexpr int DEFECTDEF2PANEL_PEAK = 14;
inline constexpr int DEFECTDEF2PANEL_PEAK_LABEL = 15;
inline constexpr int DEFECTDEF2PANEL_TUNNELING = 16;
// Holes come before electrons here, the reverse of SIGMA_N and SIGMA_P above.
inline constexpr int DEFECTDEF2PANEL_HOLE_MASS = 17;
inline constexpr int DEFECTDEF2PANEL_ELECTRON_MASS = 18;
// The mass labels lie two above their fields, the other labels one: ELECTRON_MASS + 1 is 19, the
// label of the hole mass.
inline constexpr int DEFECTDEF2PANEL_HOLE_MASS_LABEL = 19;
inline constexpr int DEFECTDEF2PANEL_ELECTRON_MASS_LABEL = 20;
