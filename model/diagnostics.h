// Diagnostic switches of the solver and the result extraction, shown on the numerical
// diagnostics panel.
#pragma once
#include "model/ids_cdiagnose.h"

extern int teken_Jn;                    // factor of the electron term of the small-signal current
extern int teken_Jp;                    // factor of the hole term
extern int teken_Jdisplacement;         // factor of the displacement term
extern int versieschatting;             // variant of the next estimate of the sweeps
extern int calculation_of_current;      // variant (0, 1, 2) of the current extraction
extern int VersieJacobiaan;             // shown and read back only
extern int coef_dc;                     // shown and read back only
extern int coef_dc_if;                  // shown and read back only
extern int coef_thermionic;             // shown and read back only
extern int coef_Bern;                   // shown and read back only
extern int VersieRecombinatie;          // shown and read back only
extern int VersieKD;                    // variant of the small-signal Jacobian (not on the panel)
extern int exclude_lines1;              // shown and read back only
extern int VersieJac;                   // variant of the small-signal current extraction
extern int NumericalDiagnosticsEnable;  // visibility of the diagnostics button of the second numerical panel

// Sets every switch to its default, shows thirteen of them on the diagnostics panel and sets
// the visibility of the diagnostics button. Requires the panels to be loaded.
void InitialiseDiagnostics();
