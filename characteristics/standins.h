// Steps of the calculation that the I-V sweep calls and that are not built yet. Each is a small
// stand-in with the final name and signature; the subsystem that builds it replaces it (and
// removes it here).
#pragma once

struct CalculationVariables;

// Stand-in until the calculation driver's pause exists: shows "PAUSE" and waits for a continue
// button (energy-band panel 33, small-signal panel 43, action panel 48: result 1), stop (action
// panel 49, or no answer: 0) or quit (action panel 55: the event loop is asked to end, 2).
int Pause(int panel);
