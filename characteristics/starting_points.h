// Sweeps that start inside their voltage range: the voltage list reordered around the known
// voltage, and the live state brought back to a stored state.
#pragma once

struct CalculationVariables;

// Reorders the n ascending voltages of `voltages` around `start` when it lies strictly between the
// first and the last: the voltages above it first, ascending, then those at or below it,
// descending. `restartIndex` then becomes the position of the first of the latter (the number of
// voltages above `start`); otherwise nothing changes and `restartIndex` is not written.
void ReorderVoltagesAroundStartVoltage(double* voltages, int n, double start, int& restartIndex);

// Makes `live` a copy of `stored` (its voltage, mesh and iteration count with it, its recombination
// records and trap occupations built on the material properties of the restored mesh) and lays the
// material properties and, when `generationToo` is nonzero, the generation profile out again on
// the restored mesh: from the light through absorption, fluxes and generation (generation mode 0;
// the absorption only under light), or from the generation file or model (mode 1). `stored` is
// not changed.
void ReturnToAKnownStartingPoint(CalculationVariables* live, const CalculationVariables* stored, int generationToo);
