// Control ids of the panel "Metastable Defect Definition Panel" (METADEFECTPANEL), as the panel resource defines
// them.
#pragma once

// Gives names to the integer ids by which code addresses the controls of one panel, so that the
// numbers stand in a single place. The constants rise in value but leave gaps, 8, 11, 13, 28 and
// 30 among them, so a loop over the range would meet ids that have no name here. A changed value
// must go together with the same change in the panel resource.
inline constexpr int METADEFECTPANEL_TITLE = 2;
inline constexpr int METADEFECTPANEL_OK = 3;
inline constexpr int METADEFECTPANEL_CANCEL = 4;
inline constexpr int METADEFECTPANEL_NT_MODE = 5;
inline constexpr int METADEFECTPANEL_NT_LAW = 6;
inline constexpr int METADEFECTPANEL_NT_A = 7;
inline constexpr int METADEFECTPANEL_PAIR = 9;
inline constexpr int METADEFECTPANEL_GIVEN_ENERGIES = 10;
inline constexpr int METADEFECTPANEL_REFERENCE = 12;
inline constexpr int METADEFECTPANEL_ELECTRON_PROCESS = 14;
inline constexpr int METADEFECTPANEL_TYPE = 15;
inline constexpr int METADEFECTPANEL_SIGMA_ACC_P = 16;
inline constexpr int METADEFECTPANEL_HOLE_PROCESS = 17;
inline constexpr int METADEFECTPANEL_NT_B = 18;
inline constexpr int METADEFECTPANEL_PHONON_FREQUENCY = 19;
inline constexpr int METADEFECTPANEL_E_HC = 20;
inline constexpr int METADEFECTPANEL_E_EE = 21;
inline constexpr int METADEFECTPANEL_E_HE = 22;
inline constexpr int METADEFECTPANEL_E_TR = 23;
inline constexpr int METADEFECTPANEL_E_EC = 24;
inline constexpr int METADEFECTPANEL_SIGMA_DON_P = 25;
inline constexpr int METADEFECTPANEL_SIGMA_ACC_N = 26;
inline constexpr int METADEFECTPANEL_SIGMA_DON_N = 27;
inline constexpr int METADEFECTPANEL_INITIAL_ACCEPTOR = 29;
// The step from a cross section to its source control is not constant: 16 goes to 31, but 25, 26
// and 27 go to 32, 33 and 34.
inline constexpr int METADEFECTPANEL_SIGMA_ACC_P_SOURCE = 31;
inline constexpr int METADEFECTPANEL_SIGMA_DON_P_SOURCE = 32;
inline constexpr int METADEFECTPANEL_SIGMA_ACC_N_SOURCE = 33;
inline constexpr int METADEFECTPANEL_SIGMA_DON_N_SOURCE = 34;
