#include "model/run_hooks.h"

#include "model/run_flags.h"

RunHooks runHooks;

int PauseCheckpoint(int panel) {
    if (pausestatus == 0) return PAUSE_CONTINUE;
    return runHooks.pause != nullptr ? runHooks.pause(panel) : PAUSE_STOP;
}
