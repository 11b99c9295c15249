// The entries of the coupled Newton matrices that join different equations and variables: the
// carrier coupling of the two continuity equations through recombination and interface rates,
// and in the fully coupled system the potential derivatives of the continuity equations and the
// carrier derivatives of the Poisson equation.
#pragma once

#include "solver/matrix_kit.h"

struct CalculationVariables;
struct ContinuityRows;

// Adds the derivatives of the electron equation to v and of the hole equation to u (entries
// [0][1] and [1][0]) to the blocks of T; other entries keep what they hold. The state's Bernoulli
// arrays, term records and generation must be those of its present variables.
void AddCrossDerivativesToJacobian2x2(const CalculationVariables& cv, uv_trimatrix& T);

// The same carrier coupling at [1][2] and [2][1], the potential derivatives of the continuity
// rows at [1][0] and [2][0] (the interface rates through the densities at both interface nodes
// included) and the carrier derivatives of the Poisson rows at [0][1] and [0][2] (the charge
// trapped at an interface included).
// The interface blocks of the coupled system are not touched (see below).
void AddCrossDerivativesToJacobian3x3(const CalculationVariables& cv, Phiuv_trimatrix& T);
// The same with the coefficients of the continuity rows that calculate_dc_system_u and _v have
// handed on for the present variables.
void AddCrossDerivativesToJacobian3x3(const CalculationVariables& cv, Phiuv_trimatrix& T, const ContinuityRows& rowsN,
                                      const ContinuityRows& rowsP);

// The whole 3x3 blocks of the coupled system: the scalar Jacobians of the Poisson (Jpsi), electron
// (Ju) and hole (Jv) rows on the block diagonals and the cross derivatives above, the same blocks to
// the bit as the scalar entries on zero blocks with AddCrossDerivativesToJacobian3x3 added. Every
// block of the N rows is written.
void CoupledBlocks3x3(const CalculationVariables& cv, const trimatrix& Jpsi, const trimatrix& Ju, const trimatrix& Jv,
                      Phiuv_trimatrix& T, const ContinuityRows& rowsN, const ContinuityRows& rowsP);

// The carrier derivatives of an interface Poisson row at the node after the first node of the
// next layer (entries [0][1] and [0][2] of the interface block E[i]), when the interface rows
// carry the charge of their half boxes; other entries keep what they hold.
void AddInterfaceCarrierDerivatives3x3(const CalculationVariables& cv, row_of_3x3_matrices& E);
