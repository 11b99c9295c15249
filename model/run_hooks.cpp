/*
 * Holds the hook table and turns the pause switch into an answer for the calculation, counting the
 * answers that end it.
 */
#include "model/run_hooks.h"

#include "model/run_flags.h"

RunHooks runHooks;
int pauseStops = 0;

int PauseCheckpoint(int panel) {
    if (pausestatus == 0) return PAUSE_CONTINUE;
    const int answer = runHooks.pause != nullptr ? runHooks.pause(panel) : PAUSE_STOP;
    if (answer != PAUSE_CONTINUE) ++pauseStops;
    return answer;
}
