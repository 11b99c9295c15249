#include "solver/tunnelling_standins.h"

void IntrabandTunneling(CalculationVariables&, int) {}
void tunnelingToContacts(CalculationVariables&, int, int, SparseList*) {}
void BandToBandTunneling(CalculationVariables&) {}
void AdjustScalingSparseDiagonalElements(CalculationVariables&, int, SparseList*) {}
void Transfer_SparseDiagonalElements_to_jac(CalculationVariables&, trimatrix&, SparseList*) {}
int SetSparseStackToArrayAndAddMirrorElements(SparseList*) { return 0; }
