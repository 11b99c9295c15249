// Where the floating region of a cell of two sub-cells joined by a tunnel junction lies, and how a
// rigid shift of it falls on each node.
#pragma once

#include "model/calculation_variables.h"

// Two sub-cells joined by a tunnel junction: the region between the junctions of the two sub-cells
// (bounded by the nearest changes of the doping type on either side of the tunnel junction) floats,
// and its quasi-Fermi levels follow from nothing but the balance of the two sub-cells' currents.
// The share of a shift of that region at every node, for the potential and each carrier's level
// (`t` with three rows of MAX_NUM_MESHPOINTS: potential, electrons, holes): 1 inside, 0 at and
// beyond the contacts' sides. The lighter-doped layer of each bounding junction holds its
// depletion region: there the potential and the majority carriers' level keep the values of the
// side the layer lies on (the bias of the sub-cell drops across the junction), and the minority
// carriers' level, which diffuses in from the other side, follows a linear ramp across the layer
// between the shares of the two sides (the tunnel junction ties both levels of the floating side).
// The tunnel junction is the change of type that the band-to-band paths
// cross most strongly. Returns the last node on the left of the tunnel junction, -1 when the cell
// has no such region.
int FloatingRegionOf(const CalculationVariables& cv, double* t);

// Whether the last band-to-band evaluation was for `cv` and the cell has a floating region between
// two sub-cells joined by a tunnel junction.
bool HasTunnelJunction(const CalculationVariables& cv);
