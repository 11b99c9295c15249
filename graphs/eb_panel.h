// The energy-band panel redrawn from a solved state.
#pragma once

struct CalculationVariables;

// Brings the terms of the solved state up to date and runs its current extraction (`j_tot`,
// `j_n`, `j_p` and the state's total current), whatever the mode; with mode 0, unless the display
// is suppressed, also redraws the band-diagram, density, current and occupation graphs. Stamps the
// date in every mode, into `LastWorkPointSimulationDate` and line 2 of the panel's remarks.
void update_eb_panel(CalculationVariables* cv, int mode);
