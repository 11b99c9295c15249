// The pause of a calculation: a checkpoint at which the user continues, stops or quits.
#pragma once

#include "model/run_hooks.h"  // PAUSE_STOP, PAUSE_CONTINUE, PAUSE_QUIT

// Shows "PAUSE", makes the three continue buttons usable and waits for a continue button (energy-
// band panel 33, AC panel 43, action panel 48), stop (action panel 49) or quit (55). Continue hides
// the panel of the button, shows `panel`, dims the continue buttons and returns 1; stop puts the
// run controls to rest and returns 0; quit ends the event loop and returns 2. Clearing the action
// panel's pause option (9) while it waits also continues, and the run pauses no more (`pausestatus`
// 0). Other controls keep
// working through their callbacks while it waits. When no answer can come (nothing left to wait
// for) the pause counts as stop.
int Pause(int panel);
