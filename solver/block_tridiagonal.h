// The block-tridiagonal solves of the coupled Newton steps: block elimination in node order on
// 2x2 blocks (u, v) and 3x3 blocks (psi, u, v), without pivoting inside the blocks. The work
// rows live on the stack, sized for the largest mesh: a solve allocates nothing.
#pragma once

#include "solver/matrix_kit.h"

struct CalculationVariables;
struct MeshData;

// Solves the 2x2 system J X = F over the first N nodes. Returns 0, or -1 when a pivot block is
// singular or not finite, or an entry of the solution is not a finite number; X is then not to
// be used. J and F are not changed.
int tridiagonal_2x2(const uv_trimatrix& J, const uv_row& F, uv_row& X, int N);

// Solves the 3x3 system J X = F over the nodes of `mesh`, with the interface blocks E: E[i]
// couples the row of node lastPoint[i] to node lastPoint[i] + 2 and is used only when its (0, 0)
// entry is nonzero. Returns 0 or -1 as tridiagonal_2x2. J, E and F are not changed.
int tridiagonal_3x3(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F, Phiuv_row& X,
                    const MeshData& mesh);

// The lumped electron-hole step of the state's mesh.
int calculate_dc_delta_uv(const CalculationVariables& cv, const uv_trimatrix& J, const uv_row& F, uv_row& X);
// The fully coupled step of the state's mesh, with its interface blocks.
int calculate_dc_delta_phiuv(const CalculationVariables& cv, const Phiuv_trimatrix& J, const row_of_3x3_matrices& E,
                             const Phiuv_row& F, Phiuv_row& X);
