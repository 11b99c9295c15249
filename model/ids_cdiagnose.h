// Control ids of the panel "Numerical Diagnostics Panel" (CDIAGNOSE), as the panel resource defines them.
#pragma once

// Names the controls of the numerical diagnostics panel, numbered 2 to 17 with no constant for 15.
inline constexpr int CDIAGNOSE_CLOSE = 2;
inline constexpr int CDIAGNOSE_TEKEN_JDISPLACEMENT = 3;
inline constexpr int CDIAGNOSE_EXCLUDE_LINES1 = 4;
inline constexpr int CDIAGNOSE_COEF_THERMIONIC = 5;
inline constexpr int CDIAGNOSE_COEF_DC_IF = 6;
inline constexpr int CDIAGNOSE_COEF_DC = 7;
inline constexpr int CDIAGNOSE_COEF_BERN = 8;
// JP precedes JN here (9, 10), while the tunnel labels of EBPANEL put JN first (38, 39).
inline constexpr int CDIAGNOSE_TEKEN_JP = 9;
inline constexpr int CDIAGNOSE_TEKEN_JN = 10;
inline constexpr int CDIAGNOSE_VERSIERECOMBINATIE = 11;
inline constexpr int CDIAGNOSE_VERSIEJAC = 12;
// A different control from CDIAGNOSE_VERSIEJAC, which is 12.
inline constexpr int CDIAGNOSE_VERSIEJACOBIAAN = 13;
inline constexpr int CDIAGNOSE_VERSIEKD = 14;
inline constexpr int CDIAGNOSE_CALCULATION_OF_CURRENT = 16;
inline constexpr int CDIAGNOSE_VERSIESCHATTING = 17;
