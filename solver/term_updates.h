// Refreshing the recombination, charge and tunnelling terms of a solver state before a Newton
// step.
#pragma once

struct CalculationVariables;

// Carrier codes of the tunnelling reset: electrons, holes, or both.
constexpr int CARRIER_ELECTRONS = -1;
constexpr int CARRIER_HOLES = 1;
constexpr int CARRIER_BOTH = 0;

// Resets the tunnelling results of the electrons (carrier -1), the holes (+1) or both (0): the
// tunnel currents per interval, the interface and contact tunnelling terms and the carrier's
// sparse element list; the band-to-band results always.
void InitialiseTunnelCurrent(CalculationVariables& cv, int carrier);

// Resets the tunnelling results of both carriers and recomputes the bulk (defect, radiative,
// Auger) and the interface terms of every node for the present state. `kind` is not used.
// Returns the result of the bulk terms: 1, or negative when a defect failed.
int UpdateAllRecombination(CalculationVariables& cv, int kind);
