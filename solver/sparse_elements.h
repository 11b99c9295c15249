// The extra Jacobian elements that tunnelling adds to a carrier's continuity equation: their
// scaling into the units of the continuity rows, the transfer of those on the three bands into the
// tridiagonal Jacobian, and the hand-over of the rest, completed with zero mirror elements, as
// flat arrays for the sparse solve.
#pragma once

#include <vector>

#include "solver/matrix_kit.h"

struct CalculationVariables;
struct SparseList;

// The off-band elements of one carrier in array form: values and (row, column) pairs in list
// order, and their count. The storage is kept between Newton steps and grows only when needed.
struct OffBandElements {
    std::vector<double> values;
    std::vector<std::array<int, 2>> pairs;
    int count = 0;
};

// Position codes of a node in its equation: 0 node 0, 1 the layer's first node, 2 strictly
// inside the layer, 3 the layer's last node, 4 node N - 1, 5 outside the layer.
int EquationPosition(const CalculationVariables& cv, int node, int layer);

// Multiplies every element of the list of electrons (kind -1) or holes (+1) by the scale factor of
// its row: minus the row weight of the continuity equation (1 for a row in no layer). Any other
// kind leaves the list as it is. `weights`, when given, holds the row weights of every node as
// ContinuityRowWeights gives them for the present state (the coupled step has them at hand).
void AdjustScalingSparseDiagonalElements(const CalculationVariables& cv, int kind, SparseList* list,
                                         const double* weights = nullptr);

// Adds the elements on the three bands (|column - row| <= 1) to J and removes them from the list.
void Transfer_SparseDiagonalElements_to_jac(const CalculationVariables& cv, trimatrix& J, SparseList* list);

// AdjustScalingSparseDiagonalElements and then Transfer_SparseDiagonalElements_to_jac, in one pass
// along the list: the same values in the list and in J.
void ScaleAndTransferSparseElements(const CalculationVariables& cv, int kind, trimatrix& J, SparseList* list,
                                    const double* weights = nullptr);

// Adds a zero element at every mirror position (column, row) that the list lacks and copies the
// completed list into `out`, which may be null. Returns the number of elements.
int SetSparseStackToArrayAndAddMirrorElements(SparseList* list, OffBandElements* out);

// ScaleAndTransferSparseElements and then SetSparseStackToArrayAndAddMirrorElements: the same J, the
// same list and the same arrays, the work done on the arrays in one read of the list, which is then
// refilled from them.
int ScaleTransferAndCompleteSparseElements(const CalculationVariables& cv, int kind, trimatrix& J, SparseList* list,
                                           OffBandElements* out, const double* weights = nullptr);
