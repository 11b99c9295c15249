// The I-V panel's display controls: the current mode of the I-V graph with its warning, and the
// check boxes and absolute-value switch of the recombination graph.
#pragma once

#include "model/simulation_record.h"

// Redraws the I-V graph from every record that holds an I-V curve (oldest first, colours 1 to 15
// of `kleur` in turn) in the mode of the current-mode ring, with the |J| and |V| switches, then the
// measured curves; rebuilds the mode warning and shows its button while the warning is set. A
// record that is not drawn gets the plot handle -2. Commit only; returns 0.
int SetCurrentMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Shows the current-mode warning in a message popup. Commit only; returns 0.
int I_ModeWarning(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Redraws the recombination curves of the last record as the check boxes and the |J| switch say.
// Nothing changes without a last record or with no I-V point in it. Commit only; returns 0.
int RedrawRecombination(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// For each recombination curve in table order: the record's plot of it (if any) deleted, and when
// its check box is on, the first `n` points drawn anew with the factor and, with the |J| switch on,
// as magnitudes. A curve whose array holds fewer than `n` values is not drawn.
void DrawRecombinationCurves(SimulationRecord& record, int n);

// Binds the callbacks of this file by name; `measurements` draws the loaded measurements again
// (none: not drawn).
void RegisterIVModeCallbacks(void (*measurements)());
