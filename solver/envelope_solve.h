// Direct solve of a tridiagonal matrix with a few elements off its bands: an envelope (skyline) LU
// factorisation without pivoting. A row that holds elements left of its sub-diagonal keeps the
// part of the row from its first such column on, and the part of its column above the
// super-diagonal from the same row on; fill-in stays inside this envelope. The pattern of the
// off-band elements is taken as symmetric: an element at (r, s) opens the envelope of both
// positions. The storage of the envelope is one flat buffer of a work object; once it has grown to
// the largest profile of a run, a solve allocates nothing.
#pragma once

#include <vector>

#include "solver/matrix_kit.h"

struct OffBandElements;

// Work storage of the envelope solve, reused between solves.
struct EnvelopeWork {
    std::vector<double> lower, upper, pivot;  // the band of the factors: L[i+1][i], U[i][i+1], U[i][i]
    std::vector<double> y, x;                 // substitutions
    std::vector<int> first;                   // per node: first column of its row envelope
    std::vector<int> profileOf;               // per node: its profile row, or -1
    std::vector<int> rows, offsets;           // per profile row: the row and its place in `segments`
    std::vector<double> segments;             // per profile row: row segment, then column segment
};

// Solves (J + O) delta = F over the first N nodes, O the off-band elements of `off` (positions with
// |column - row| <= 1 are added to the band). J, F and `off` are not changed; `delta` is written
// only on success. Returns 0, or -1 (through LUDecompositionError) when N is 0, a pair lies
// outside the matrix, or a pivot or an entry of the solution is zero where it divides or not finite.
int SolveEnvelope(const trimatrix& J, const std::vector<double>& F, const OffBandElements& off,
                  std::vector<double>& delta, int N, EnvelopeWork& work);
