// Steps of the simulated characteristics that are not built yet. Each is a small stand-in with the
// final name and signature; the subsystem replaces it (and removes it here).
#pragma once

struct SimulationRecord;

// Shows the simulated I-V parameters of a record on the I-V panel, or hides and zeroes them
// without one. Stand-in: the panel has no such controls yet.
void VisibilitySimulatedIVParameters(SimulationRecord* record);
