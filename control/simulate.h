// The calculate controls of the action panel and the script's calculate command.
#pragma once

// The callback of the calculate controls 103 to 107 of the action panel. A single shot (107)
// counts itself, shows the run-information boxes unless the display is suppressed, runs one
// calculation and puts the run controls to rest. The batch (106) and the batch with recording (105)
// check the batch set-up (at least two definition files when they are varied, equal steps of
// simultaneous rows), keep the calculation state (and, when recording, the action panel) for the
// run, walk the batch through ChangeBatchParameters and put back what they kept. A refused
// recording keeps the recording it would have replaced. The curve fit (103) resets the fitter's
// run, keeps the action panel and the calculation state, runs the fit through `curveFitRunHooks`
// and afterwards hides and empties the run boxes, puts the calculation state back (unless the
// fitting panel keeps the state of the last trial) and the action panel; without registered hooks
// it is reported as not available. 104 and any other control only set `Calculationmode` to -1. A click (`eventData2` 0 or
// more) clears the display suppression first. While a calculation runs (a callback fired during a
// pause) nothing happens.
int Simulate(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The curve fitter stands above the calculation control; the program registers its reset and run
// of `theCurveFitter` here at start-up. `run` returns 0, or -1 when the user stopped the fit.
struct CurveFitRunHooks {
    void (*reset)() = nullptr;
    int (*run)() = nullptr;
};
extern CurveFitRunHooks curveFitRunHooks;

// The outcome of the last run that Simulate was asked for: 0 when it ran to its end with every
// requested sweep complete (or nothing was started), and for every batch that ran to its end,
// whatever its steps gave, and for a fit that ran to its end; -1 when the run mode is not
// available, a batch or the value of one of its steps was refused, a batch was ended by a
// definition file it could not read or by the user (each with a message), or a single shot ended
// early (a refused problem, a fit stopped by the user, a failed stage, a stop in a pause) or had a requested sweep cut by a
// convergence failure or without a point. The script's calculate command fails on -1.
extern int lastSimulateResult;

// Makes Simulate the callback of the calculate controls in the panel resource.
void RegisterRunCallbacks();
