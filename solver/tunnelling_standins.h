// Band-to-band tunnelling of the coupled Newton steps.
//
// Temporary stand-in until band-to-band tunnelling is built: a cell that uses it is refused before
// the solver runs, so no band-to-band term is added.
#pragma once

struct CalculationVariables;

// Band-to-band tunnelling of both carriers into the state's per-node arrays.
void BandToBandTunneling(CalculationVariables& cv);
