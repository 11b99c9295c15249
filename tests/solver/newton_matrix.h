// The Newton matrices of the fully coupled and the lumped step as the solver assembles them: the
// potential, electron and hole Jacobians on the block diagonals, then the coupling derivatives.
// For the tests that compare them with central differences of the residues.
#pragma once

#include <vector>

#include "model/calculation_variables.h"
#include "solver/block_tridiagonal.h"
#include "solver/continuity.h"
#include "solver/cross_derivatives.h"
#include "solver/poisson.h"

namespace solvertest {

inline Phiuv_trimatrix AssembledNewtonMatrix(const CalculationVariables& cv) {
    const int N = cv.mesh.N;
    trimatrix Jpsi(N), Ju(N), Jv(N);
    std::vector<double> Vif(MAX_NUM_LAYERS);
    calculate_dc_jacobian_psi(cv, Jpsi, Vif);
    calculate_dc_jacobian_u(cv, Ju);
    calculate_dc_jacobian_v(cv, Jv);
    Phiuv_trimatrix T(N);
    for (int i = 0; i < N; ++i) {
        T.diagonal[i] = {{{Jpsi[i][1], 0, 0}, {0, Ju[i][1], 0}, {0, 0, Jv[i][1]}}};
        T.lower[i] = {{{Jpsi[i][0], 0, 0}, {0, Ju[i][0], 0}, {0, 0, Jv[i][0]}}};
        T.upper[i] = {{{Jpsi[i][2], 0, 0}, {0, Ju[i][2], 0}, {0, 0, Jv[i][2]}}};
    }
    AddCrossDerivativesToJacobian3x3(cv, T);
    return T;
}

// The Newton matrix of the lumped electron-hole step, assembled as the solver does.
inline uv_trimatrix AssembledLumpedMatrix(const CalculationVariables& cv) {
    const int N = cv.mesh.N;
    trimatrix Ju(N), Jv(N);
    calculate_dc_jacobian_u(cv, Ju);
    calculate_dc_jacobian_v(cv, Jv);
    uv_trimatrix T(N);
    for (int i = 0; i < N; ++i) {
        T.diagonal[i] = {{{Ju[i][1], 0}, {0, Jv[i][1]}}};
        T.lower[i] = {{{Ju[i][0], 0}, {0, Jv[i][0]}}};
        T.upper[i] = {{{Ju[i][2], 0}, {0, Jv[i][2]}}};
    }
    AddCrossDerivativesToJacobian2x2(cv, T);
    return T;
}

}  // namespace solvertest
