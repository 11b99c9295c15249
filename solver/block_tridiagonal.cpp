#include "solver/block_tridiagonal.h"

#include <algorithm>
#include <cmath>

#include "model/calculation_variables.h"
#include "physics/vector_clones.h"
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

namespace {

// Pairs of doubles, each lane computed as the same operation on a double would compute it: the
// block solve below does the work of two columns in one instruction where the processor can.
typedef double Pair __attribute__((vector_size(16)));

inline Pair Both(double a) { return Pair{a, a}; }
inline Pair Load(const double* p) { return Pair{p[0], p[1]}; }

// A 3x3 block as the pair of its first two columns and its last column, row by row.
struct Rows3 {
    Pair lo[3];
    double hi[3];
    static Rows3 of(const matrix_3x3& M) {
        return {{Load(M[0].data()), Load(M[1].data()), Load(M[2].data())}, {M[0][2], M[1][2], M[2][2]}};
    }
    void store(matrix_3x3& M) const {
        for (int i = 0; i < 3; ++i) {
            M[i][0] = lo[i][0];
            M[i][1] = lo[i][1];
            M[i][2] = hi[i];
        }
    }
};

// The inverse of a pivot block, each element held in both lanes; element (r, c) is the cofactor
// (c, r) over the determinant, as invert_3x3 forms it.
struct Inverse3 {
    Pair m[3][3];

    // From the block M and its determinant det (finite, nonzero).
    static Inverse3 of(const matrix_3x3& M, double det) {
        const auto minor = [&M](int r0, int r1, int c0, int c1) {
            return M[r0][c0] * M[r1][c1] - M[r1][c0] * M[r0][c1];
        };
        const Pair d = Both(det);
        // The nine quotients two to a division, each then held in both lanes.
        const Pair q0 = Pair{minor(1, 2, 1, 2), -minor(0, 2, 1, 2)} / d;
        const Pair q1 = Pair{minor(0, 1, 1, 2), -minor(1, 2, 0, 2)} / d;
        const Pair q2 = Pair{minor(0, 2, 0, 2), -minor(0, 1, 0, 2)} / d;
        const Pair q3 = Pair{minor(1, 2, 0, 1), -minor(0, 2, 0, 1)} / d;
        const Pair q4 = Both(minor(0, 1, 0, 1)) / d;
        const auto first = [](Pair q) { return Both(q[0]); };
        const auto second = [](Pair q) { return Both(q[1]); };
        return {{{first(q0), second(q0), first(q1)}, {second(q1), first(q2), second(q2)}, {first(q3), second(q3), q4}}};
    }

    // This inverse times the block A, summed as multiply_3matrix_x_3matrix sums.
    Rows3 times(const Rows3& A) const {
        Rows3 r;
        for (int i = 0; i < 3; ++i) {
            r.lo[i] = Pair{0.0, 0.0} + m[i][0] * A.lo[0] + m[i][1] * A.lo[1] + m[i][2] * A.lo[2];
            r.hi[i] = 0.0 + m[i][0][0] * A.hi[0] + m[i][1][0] * A.hi[1] + m[i][2][0] * A.hi[2];
        }
        return r;
    }
    matrix_3x3 times(const matrix_3x3& A) const {
        matrix_3x3 r;
        times(Rows3::of(A)).store(r);
        return r;
    }

    // This inverse times the vector a, summed as multiply_3matrix_x_3vector sums.
    vector_3x1 times(const vector_3x1& a) const {
        return {m[0][0][0] * a[0] + m[0][1][0] * a[1] + m[0][2][0] * a[2],
                m[1][0][0] * a[0] + m[1][1][0] * a[1] + m[1][2][0] * a[2],
                m[2][0][0] * a[0] + m[2][1][0] * a[1] + m[2][2][0] * a[2]};
    }
};

// beta = D - B G, each entry of B G summed as multiply_3matrix_x_3matrix sums.
matrix_3x3 ReducedPivot(const matrix_3x3& D, const matrix_3x3& B, const Rows3& G) {
    matrix_3x3 r;
    for (int i = 0; i < 3; ++i) {
        const Pair lo = Load(D[i].data()) -
                        (Pair{0.0, 0.0} + Both(B[i][0]) * G.lo[0] + Both(B[i][1]) * G.lo[1] + Both(B[i][2]) * G.lo[2]);
        r[i][0] = lo[0];
        r[i][1] = lo[1];
        r[i][2] = D[i][2] - (0.0 + B[i][0] * G.hi[0] + B[i][1] * G.hi[1] + B[i][2] * G.hi[2]);
    }
    return r;
}

bool Finite3(const vector_3x1& a) { return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]); }

}  // namespace

VELDO_VECTOR_CLONES int tridiagonal_3x3(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F,
                                        Phiuv_row& X, const MeshData& mesh) {
    const int N =
        NodesInUse(mesh.N, std::min({J.diagonal.size(), J.lower.size(), J.upper.size(), F.row.size(), X.row.size()}));
    if (N == 0) return 0;
    const int L = std::clamp(mesh.numberOfLayers, 1, MAX_NUM_LAYERS);
    std::array<matrix_3x3, MAX_NUM_MESHPOINTS> G;
    std::array<matrix_3x3, MAX_NUM_LAYERS> H{};
    std::array<bool, MAX_NUM_LAYERS> hasH{};
    const matrix_3x3* const D = J.diagonal.data();
    const matrix_3x3* const B = J.lower.data();
    const matrix_3x3* const U = J.upper.data();
    vector_3x1* const x = X.row.data();
    const vector_3x1* const f = F.row.data();
    // The interface block of layer i, when the system has one for it.
    auto interfaceBlock = [&](int i) -> const matrix_3x3* {
        if (i < 0 || i >= L - 1 || i >= static_cast<int>(E.size()) || E[i][0][0] == 0.0) return nullptr;
        return &E[i];
    };

    double det = determinant_3x3(D[0]);
    if (!UsablePivot(det)) return LUDecompositionError("tridiagonal_3x3: singular block at meshpoint i = 0");
    Inverse3 inv = Inverse3::of(D[0], det);
    x[0] = inv.times(f[0]);
    if (L > 1 && mesh.lastPoint[0] == 0)
        if (const matrix_3x3* e = interfaceBlock(0)) {
            H[0] = inv.times(*e);
            hasH[0] = true;
        }
    for (int i = 0; i < L; ++i) {
        int first = std::max(mesh.firstPoint[i], 1);
        const int last = (i == L - 1) ? N - 1 : std::min(mesh.lastPoint[i], N - 1);
        // The node after a layer's first node takes the interface block of the layer before.
        const int coupled = i > 0 && hasH[i - 1] ? mesh.firstPoint[i] + 1 : -1;
        for (int k = first; k <= last; ++k) {
            Rows3 g = inv.times(Rows3::of(U[k - 1]));
            g.store(G[k]);
            if (k == coupled) {
                G[k] = subtract_3x3(G[k], multiply_3matrix_x_3matrix(inv.times(B[k - 1]), H[i - 1]));
                g = Rows3::of(G[k]);
            }
            const matrix_3x3 beta = ReducedPivot(D[k], B[k], g);
            det = determinant_3x3(beta);
            if (!UsablePivot(det))
                return LUDecompositionError(
                    ui::Format("tridiagonal_3x3: singular block at meshpoint i = %i, layer j = %i", k, i));
            inv = Inverse3::of(beta, det);
            x[k] = inv.times(subtract_3x1(f[k], multiply_3matrix_x_3vector(B[k], x[k - 1])));
        }
        if (last >= first && last == mesh.lastPoint[i])
            if (const matrix_3x3* e = interfaceBlock(i)) {
                H[i] = inv.times(*e);
                hasH[i] = true;
            }
    }
    // Back substitution, noting the first node whose solution is not finite.
    int notFinite = Finite3(x[N - 1]) ? -1 : N - 1;
    for (int k = N - 2; k >= 0; --k) {
        x[k] = subtract_3x1(x[k], multiply_3matrix_x_3vector(G[k + 1], x[k + 1]));
        for (int i = 0; i < L - 1; ++i)
            if (hasH[i] && k == mesh.lastPoint[i] && k + 2 < N)
                x[k] = subtract_3x1(x[k], multiply_3matrix_x_3vector(H[i], x[k + 2]));
        if (!Finite3(x[k])) notFinite = k;
    }
    if (notFinite >= 0)
        return LUDecompositionError(ui::Format("tridiagonal_3x3: no finite solution at meshpoint i = %i", notFinite));
    return 0;
}

int calculate_dc_delta_uv(const CalculationVariables& cv, const uv_trimatrix& J, const uv_row& F, uv_row& X) {
    return tridiagonal_2x2(J, F, X, cv.mesh.N);
}

int calculate_dc_delta_phiuv(const CalculationVariables& cv, const Phiuv_trimatrix& J, const row_of_3x3_matrices& E,
                             const Phiuv_row& F, Phiuv_row& X) {
    return tridiagonal_3x3(J, E, F, X, cv.mesh);
}
