// Tunnelling terms of the coupled Newton steps and the handling of their sparse elements.
//
// Temporary stand-ins until tunnelling is built: a cell that tunnels is refused before the solver
// runs, so the sparse lists stay empty and no tunnelling term is added.
#pragma once

#include "solver/matrix_kit.h"

struct CalculationVariables;
struct SparseList;

// Intraband tunnelling of electrons (carrier 1) or holes (0) into the state's terms.
void IntrabandTunneling(CalculationVariables& cv, int carrier);
// Tunnelling to the contact of `side` (-1 left, +1 right) of one carrier, elements into `list`.
void tunnelingToContacts(CalculationVariables& cv, int side, int carrier, SparseList* list);
// Band-to-band tunnelling of both carriers into the state's per-node arrays.
void BandToBandTunneling(CalculationVariables& cv);
// Rescales the elements of a carrier's list (kind -1 electrons, +1 holes) by their row weights.
void AdjustScalingSparseDiagonalElements(CalculationVariables& cv, int kind, SparseList* list);
// Moves the elements of `list` that lie on the three bands into J.
void Transfer_SparseDiagonalElements_to_jac(CalculationVariables& cv, trimatrix& J, SparseList* list);
// The number of elements left off the bands, with their mirror elements.
int SetSparseStackToArrayAndAddMirrorElements(SparseList* list);
