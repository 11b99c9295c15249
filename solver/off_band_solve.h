// The linear solves of the Newton steps whose Jacobian holds tunnelling elements off its bands: the
// band part (tridiagonal, or block tridiagonal with its interface blocks) is solved as usual and
// serves as the preconditioner of a restarted GMRES iteration on the whole matrix, rows scaled by
// their largest entry. The correction from the off-band elements has the rank of their columns, so
// the iteration ends after about that many steps. The work storage is made once for the largest
// mesh: a solve allocates nothing.
#pragma once

#include <vector>

#include "solver/matrix_kit.h"

struct CalculationVariables;
struct MeshData;
struct OffBandElements;

// Solves (J + O) delta = F over the first N nodes, O the off-band elements. J and F are not
// changed. Returns 0, or -1 (through LUDecompositionError) when the band part cannot be factored
// or the solution is not finite; `delta` is then not to be used.
int SolveScalarWithOffBand(const trimatrix& J, const std::vector<double>& F, const OffBandElements& off,
                           std::vector<double>& delta, int N);

// The same for the fully coupled system (psi, u, v) with the interface blocks E of
// tridiagonal_3x3; the off-band elements of the electrons act in the u rows on u, those of the
// holes in the v rows on v.
int SolveCoupledWithOffBand(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F,
                            const OffBandElements& electrons, const OffBandElements& holes, Phiuv_row& X,
                            const MeshData& mesh);

// The same for the lumped electron-hole system (u, v).
int SolveLumpedWithOffBand(const uv_trimatrix& J, const uv_row& F, const OffBandElements& electrons,
                           const OffBandElements& holes, uv_row& X, int N);

// Elements of a block system that join one variable of a row to another variable of a far node:
// (row, column) are unknown indices, block size times node plus the variable's place in the block.
// Kept between Newton steps; the storage grows only when needed.
struct CrossElements {
    std::vector<double> values;
    std::vector<std::array<int, 2>> pairs;
    int count = 0;
    void Clear() { count = 0; }
    void Add(int row, int column, double value);
};

// The same solves with further far elements `cross` between the variables of the blocks. While
// all elements lie within a moderate reach of the diagonal (a few hundred unknowns), the whole
// system is eliminated as one band with partial pivoting: exact to rounding however far the far
// elements outweigh the blocks, as the one-way rates of a tunnel junction outweigh its net rate.
// Beyond that reach, the band solve completed by the exact update of the far elements' columns (a
// dense system of the size of their distinct columns, when there are not too many) serves as the
// preconditioner of the Krylov iteration; far elements many decades above the band then lose digits
// to cancellation in the update, and the iteration needs steps to recover them.
int SolveCoupledWithCross(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F,
                          const OffBandElements& electrons, const OffBandElements& holes, const CrossElements& cross,
                          Phiuv_row& X, const MeshData& mesh);
int SolveLumpedWithCross(const uv_trimatrix& J, const uv_row& F, const OffBandElements& electrons,
                         const OffBandElements& holes, const CrossElements& cross, uv_row& X, int N);

// Counters of the iteration, for tests and benchmarks: Krylov steps of the last solve.
int LastOffBandSolveSteps();
