// The search of the junction whose space-charge layer the N(W) analysis looks at.
#pragma once

#include "model/cell.h"
#include "model/defaults.h"

// Walks the boundaries between neighbouring layers for a change of sign of the net doping
// (Nd - Na at the right side of the left layer against the left side of the right layer). From
// the first such change on, every later boundary is weighed too: of its two sides the one with the
// smaller |net doping| x permittivity holds the space-charge layer (at one boundary a tie goes to
// the left side of the right-hand layer), and a later boundary replaces the choice only with a
// strictly smaller product. Without a change of sign: layer 0, its right side. Writes into `nw` the
// layer, the side (-1 the left side of the layer, +1 its right side), the carrier there (-1
// electrons when Nd > Na at that side, else +1 holes) and, in constant mode (epsilonMode 0), the
// permittivity of that side as constant_epsilon. Uses signs and ratios of densities only: the cell
// may be in display or SI units.
void SearchJunctionAndSCLSide(const CellDefinition& cell, NWAnalysisSettings& nw);
