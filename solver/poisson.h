// The discretised Poisson equation of a solver state: box scheme over the mesh, the two nodes
// of an interface joined by continuity of the potential and a flux balance with the interface
// charge, the potential held at both contacts.
#pragma once

#include <vector>

#include "solver/matrix_kit.h"

struct CalculationVariables;

// Residue of every node (N values) for the present state: `exp_psi`, `exp_min_psi` and the term
// records must be up to date. 0 at both contacts; at the first node of a layer after the first
// the jump of the potential from the node before it.
void calculate_dc_residue_psi(const CalculationVariables& cv, std::vector<double>& residue);

// The Newton matrix, minus the derivative of the residue: N rows of `J` and, for every interface
// i, the coefficient of node firstPoint[i+1] + 1 in the row of node lastPoint[i] in `extra`[i]
// (the one coefficient outside the three bands). `extra` holds one entry per layer.
void calculate_dc_jacobian_psi(const CalculationVariables& cv, trimatrix& J, std::vector<double>& extra);

// Both of the above in one pass over the nodes, each value exactly as the two routines give it.
void calculate_dc_system_psi(const CalculationVariables& cv, trimatrix& J, std::vector<double>& extra,
                             std::vector<double>& residue);
