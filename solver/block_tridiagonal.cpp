#include "solver/block_tridiagonal.h"

#include <algorithm>
#include <cmath>

#include "model/calculation_variables.h"
#include "solver/mesh.h"
#include "solver/tridiagonal.h"
#include "ui/format.h"

namespace {

template <std::size_t R>
bool AllFinite(const std::array<double, R>& a) {
    return std::all_of(a.begin(), a.end(), [](double e) { return std::isfinite(e); });
}

template <std::size_t R>
bool AllFinite(const std::array<std::array<double, R>, R>& M) {
    return std::all_of(M.begin(), M.end(), [](const std::array<double, R>& r) { return AllFinite(r); });
}

// A pivot block that can be inverted: its determinant is a finite nonzero number.
bool UsablePivot(double det) { return det != 0.0 && std::isfinite(det); }

// Largest usable node count of rows that hold `rows` entries.
int NodesInUse(int N, std::size_t rows) {
    return std::clamp(N, 0, std::min<int>(MAX_NUM_MESHPOINTS, static_cast<int>(rows)));
}

}  // namespace

int tridiagonal_2x2(const uv_trimatrix& J, const uv_row& F, uv_row& X, int N) {
    N = NodesInUse(N, std::min({J.diagonal.size(), J.lower.size(), J.upper.size(), F.row.size(), X.row.size()}));
    if (N == 0) return 0;
    std::array<matrix_2x2, MAX_NUM_MESHPOINTS> G;
    const auto& D = J.diagonal;
    const auto& B = J.lower;
    const auto& U = J.upper;

    double det = determinant(D[0]);
    if (!UsablePivot(det)) return LUDecompositionError("tridiagonal_2x2: singular block at meshpoint i = 0");
    matrix_2x2 inv = invert_2x2(D[0]);
    X.row[0] = multiply_2matrix_x_2vector(inv, F.row[0]);
    for (int k = 1; k < N; ++k) {
        G[k] = multiply_2matrix_x_2matrix(inv, U[k - 1]);
        const matrix_2x2 beta = subtract_2x2(D[k], multiply_2matrix_x_2matrix(B[k], G[k]));
        det = determinant(beta);
        if (!UsablePivot(det))
            return LUDecompositionError(ui::Format("tridiagonal_2x2: singular block at meshpoint i = %i", k));
        inv = invert_2x2(beta);
        X.row[k] =
            multiply_2matrix_x_2vector(inv, subtract_2x1(F.row[k], multiply_2matrix_x_2vector(B[k], X.row[k - 1])));
    }
    for (int k = N - 2; k >= 0; --k)
        X.row[k] = subtract_2x1(X.row[k], multiply_2matrix_x_2vector(G[k + 1], X.row[k + 1]));
    for (int k = 0; k < N; ++k)
        if (!AllFinite(X.row[k]))
            return LUDecompositionError(ui::Format("tridiagonal_2x2: no finite solution at meshpoint i = %i", k));
    return 0;
}

int tridiagonal_3x3(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F, Phiuv_row& X,
                    const MeshData& mesh) {
    const int N =
        NodesInUse(mesh.N, std::min({J.diagonal.size(), J.lower.size(), J.upper.size(), F.row.size(), X.row.size()}));
    if (N == 0) return 0;
    const int L = std::clamp(mesh.numberOfLayers, 1, MAX_NUM_LAYERS);
    std::array<matrix_3x3, MAX_NUM_MESHPOINTS> G;
    std::array<matrix_3x3, MAX_NUM_LAYERS> H{};
    std::array<bool, MAX_NUM_LAYERS> hasH{};
    const auto& D = J.diagonal;
    const auto& B = J.lower;
    const auto& U = J.upper;
    // The interface block of layer i, when the system has one for it.
    auto interfaceBlock = [&](int i) -> const matrix_3x3* {
        if (i < 0 || i >= L - 1 || i >= static_cast<int>(E.size()) || E[i][0][0] == 0.0) return nullptr;
        return &E[i];
    };

    double det = determinant_3x3(D[0]);
    if (!UsablePivot(det)) return LUDecompositionError("tridiagonal_3x3: singular block at meshpoint i = 0");
    matrix_3x3 inv = invert_3x3(D[0], det);
    X.row[0] = multiply_3matrix_x_3vector(inv, F.row[0]);
    if (L > 1 && mesh.lastPoint[0] == 0)
        if (const matrix_3x3* e = interfaceBlock(0)) {
            H[0] = multiply_3matrix_x_3matrix(inv, *e);
            hasH[0] = true;
        }
    for (int i = 0; i < L; ++i) {
        const int first = std::max(mesh.firstPoint[i], 1);
        const int last = (i == L - 1) ? N - 1 : std::min(mesh.lastPoint[i], N - 1);
        for (int k = first; k <= last; ++k) {
            G[k] = multiply_3matrix_x_3matrix(inv, U[k - 1]);
            if (i > 0 && k == mesh.firstPoint[i] + 1 && hasH[i - 1])
                G[k] =
                    subtract_3x3(G[k], multiply_3matrix_x_3matrix(multiply_3matrix_x_3matrix(inv, B[k - 1]), H[i - 1]));
            const matrix_3x3 beta = subtract_3x3(D[k], multiply_3matrix_x_3matrix(B[k], G[k]));
            det = determinant_3x3(beta);
            if (!UsablePivot(det))
                return LUDecompositionError(
                    ui::Format("tridiagonal_3x3: singular block at meshpoint i = %i, layer j = %i", k, i));
            inv = invert_3x3(beta, det);
            X.row[k] =
                multiply_3matrix_x_3vector(inv, subtract_3x1(F.row[k], multiply_3matrix_x_3vector(B[k], X.row[k - 1])));
            if (k == mesh.lastPoint[i])
                if (const matrix_3x3* e = interfaceBlock(i)) {
                    H[i] = multiply_3matrix_x_3matrix(inv, *e);
                    hasH[i] = true;
                }
        }
    }
    for (int k = N - 2; k >= 0; --k) {
        X.row[k] = subtract_3x1(X.row[k], multiply_3matrix_x_3vector(G[k + 1], X.row[k + 1]));
        for (int i = 0; i < L - 1; ++i)
            if (hasH[i] && k == mesh.lastPoint[i] && k + 2 < N)
                X.row[k] = subtract_3x1(X.row[k], multiply_3matrix_x_3vector(H[i], X.row[k + 2]));
    }
    for (int k = 0; k < N; ++k)
        if (!AllFinite(X.row[k]))
            return LUDecompositionError(ui::Format("tridiagonal_3x3: no finite solution at meshpoint i = %i", k));
    return 0;
}

int calculate_dc_delta_uv(const CalculationVariables& cv, const uv_trimatrix& J, const uv_row& F, uv_row& X) {
    return tridiagonal_2x2(J, F, X, cv.mesh.N);
}

int calculate_dc_delta_phiuv(const CalculationVariables& cv, const Phiuv_trimatrix& J, const row_of_3x3_matrices& E,
                             const Phiuv_row& F, Phiuv_row& X) {
    return tridiagonal_3x3(J, E, F, X, cv.mesh);
}
