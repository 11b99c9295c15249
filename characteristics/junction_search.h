// The search of the junction whose space-charge layer the N(W) analysis looks at.
#pragma once

#include "model/cell.h"
#include "model/defaults.h"

// Looks at each pair of neighbouring layers for a change of sign of the net doping (Nd - Na,
// right value of the left layer against left value of the right layer) and takes, of the
// candidate sides, the one with the smallest |net doping| times permittivity. Writes into `nw`
// the side (+1 the right side of the left layer, -1 the left side of the right layer), the
// layer (0 and side +1 when nothing is found), the majority carrier there (-1 electrons, +1
// holes) and, when its epsilonMode is 0, the permittivity at that side as constant_epsilon.
// Uses signs and ratios of densities only: the cell may be in display or SI units.
void VELDOSearchOfJunctionAndSCLSide(const CellDefinition* cell, NWAnalysisSettings* nw);
