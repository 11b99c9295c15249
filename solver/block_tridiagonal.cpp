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

// Four doubles, each lane computed as the same operation on a double computes it: the block solve
// below does the work of a whole row or column of a 3x3 block in one instruction where the
// processor can (two where it has only the narrower registers). The fourth lane is zero and unused.
// A double in an operation with a Quad stands for itself in every lane. (No helper takes or returns
// a Quad by value: the code compiled for the narrower registers passes them differently.)
typedef double Quad __attribute__((vector_size(32)));

// A 3x3 block row by row, each row in the first three lanes.
struct Rows3 {
    Quad r[3];
    [[gnu::always_inline]] static Rows3 of(const matrix_3x3& M) {
        Rows3 r;
        for (int i = 0; i < 3; ++i) r.r[i] = Quad{M[i][0], M[i][1], M[i][2], 0.0};
        return r;
    }
    // The same block by columns (lanes are rows).
    [[gnu::always_inline]] Rows3 transposed() const {
        const Quad lo = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);  // r0[0] r1[0] r0[1] r1[1]
        const Quad hi = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);  // r0[2] r1[2] 0 0
        return {{__builtin_shufflevector(lo, r[2], 0, 1, 4, 7), __builtin_shufflevector(lo, r[2], 2, 3, 5, 7),
                 __builtin_shufflevector(hi, r[2], 0, 1, 6, 7)}};
    }
    // This block times the vector a, summed as multiply_3matrix_x_3vector sums.
    [[gnu::always_inline]] vector_3x1 times(const vector_3x1& a) const {
        return {r[0][0] * a[0] + r[0][1] * a[1] + r[0][2] * a[2], r[1][0] * a[0] + r[1][1] * a[1] + r[1][2] * a[2],
                r[2][0] * a[0] + r[2][1] * a[1] + r[2][2] * a[2]};
    }
    // As determinant_3x3 forms it: the three products added (lane j: M[0][j] M[1][j+1] M[2][j+2], the
    // column indices taken modulo 3), then the three subtracted (M[0][j] M[1][j+2] M[2][j+1]).
    [[gnu::always_inline]] double determinant() const {
        const Quad plus =
            r[0] * __builtin_shufflevector(r[1], r[1], 1, 2, 0, 3) * __builtin_shufflevector(r[2], r[2], 2, 0, 1, 3);
        const Quad minus =
            r[0] * __builtin_shufflevector(r[1], r[1], 2, 0, 1, 3) * __builtin_shufflevector(r[2], r[2], 1, 2, 0, 3);
        return plus[0] + plus[1] + plus[2] - minus[0] - minus[1] - minus[2];
    }
};

// The inverse of a pivot block by columns (lanes are rows): column c is row c of the cofactors over
// the determinant, each element as invert_3x3 forms it.
struct Inverse3 {
    Quad col[3];

    // From the block M and its determinant det (finite, nonzero): three divisions of three lanes.
    // Row c of the cofactors holds the minors of the two other rows r0 < r1, lane by lane those of
    // the columns (c0, c1) = (1, 2), (0, 2), (0, 1), each M[r0][c0] M[r1][c1] - M[r1][c0] M[r0][c1],
    // with the signs (-1)^(c + lane) (a change of sign is exact).
    [[gnu::always_inline]] static Inverse3 of(const Rows3& M, double det) {
        Quad f[3], s[3];  // lane by lane M[r][c0] and M[r][c1]
        for (int r = 0; r < 3; ++r) {
            f[r] = __builtin_shufflevector(M.r[r], M.r[r], 1, 0, 0, 3);
            s[r] = __builtin_shufflevector(M.r[r], M.r[r], 2, 2, 1, 3);
        }
        const Quad even = {1.0, -1.0, 1.0, 1.0}, odd = {-1.0, 1.0, -1.0, 1.0};
        return {{(f[1] * s[2] - f[2] * s[1]) * even / det, (f[0] * s[2] - f[2] * s[0]) * odd / det,
                 (f[0] * s[1] - f[1] * s[0]) * even / det}};
    }

    // This inverse times the block A, summed as multiply_3matrix_x_3matrix sums.
    [[gnu::always_inline]] Rows3 times(const Rows3& A) const {
        Rows3 r;
        for (int i = 0; i < 3; ++i) r.r[i] = Quad{} + col[0][i] * A.r[0] + col[1][i] * A.r[1] + col[2][i] * A.r[2];
        return r;
    }
    [[gnu::always_inline]] Rows3 times(const matrix_3x3& A) const { return times(Rows3::of(A)); }

    // This inverse times the vector a, summed as multiply_3matrix_x_3vector sums, into x.
    [[gnu::always_inline]] void times(const vector_3x1& a, Quad& x) const {
        x = col[0] * a[0] + col[1] * a[1] + col[2] * a[2];
    }
};

// beta = D - B G, each entry of B G summed as multiply_3matrix_x_3matrix sums.
[[gnu::always_inline]] inline Rows3 ReducedPivot(const matrix_3x3& D, const matrix_3x3& B, const Rows3& G) {
    Rows3 r;
    for (int i = 0; i < 3; ++i)
        r.r[i] =
            Quad{D[i][0], D[i][1], D[i][2], 0.0} - (Quad{} + B[i][0] * G.r[0] + B[i][1] * G.r[1] + B[i][2] * G.r[2]);
    return r;
}

// The first three lanes of a into x.
[[gnu::always_inline]] inline void Store(const Quad& a, vector_3x1& x) {
    x[0] = a[0];
    x[1] = a[1];
    x[2] = a[2];
}

bool Finite3(const vector_3x1& a) { return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]); }

}  // namespace

VELDO_VECTOR_CLONES int tridiagonal_3x3(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F,
                                        Phiuv_row& X, const MeshData& mesh) {
    const int N =
        NodesInUse(mesh.N, std::min({J.diagonal.size(), J.lower.size(), J.upper.size(), F.row.size(), X.row.size()}));
    if (N == 0) return 0;
    const int L = std::clamp(mesh.numberOfLayers, 1, MAX_NUM_LAYERS);
    // G by columns, for the back substitution: each column written and read in one piece.
    std::array<Rows3, MAX_NUM_MESHPOINTS> G;
    std::array<Rows3, MAX_NUM_LAYERS> H{};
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

    const Rows3 pivot = Rows3::of(D[0]);
    double det = pivot.determinant();
    if (!UsablePivot(det)) return LUDecompositionError("tridiagonal_3x3: singular block at meshpoint i = 0");
    Inverse3 inv = Inverse3::of(pivot, det);
    // The solution of the node before, kept from one node to the next.
    Quad before;
    inv.times(f[0], before);
    Store(before, x[0]);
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
            Rows3 g = inv.times(U[k - 1]);
            if (k == coupled) {
                // G - (inv B[k - 1]) H, as subtract_3x3 and multiply_3matrix_x_3matrix form it.
                const Rows3 p = inv.times(B[k - 1]);
                const Rows3& h = H[i - 1];
                for (int r = 0; r < 3; ++r)
                    g.r[r] = g.r[r] - (Quad{} + p.r[r][0] * h.r[0] + p.r[r][1] * h.r[1] + p.r[r][2] * h.r[2]);
            }
            G[k] = g.transposed();
            const Rows3 beta = ReducedPivot(D[k], B[k], g);
            det = beta.determinant();
            if (!UsablePivot(det))
                return LUDecompositionError(
                    ui::Format("tridiagonal_3x3: singular block at meshpoint i = %i, layer j = %i", k, i));
            inv = Inverse3::of(beta, det);
            const vector_3x1 xb = {before[0], before[1], before[2]};
            inv.times(subtract_3x1(f[k], multiply_3matrix_x_3vector(B[k], xb)), before);
            Store(before, x[k]);
        }
        if (last >= first && last == mesh.lastPoint[i])
            if (const matrix_3x3* e = interfaceBlock(i)) {
                H[i] = inv.times(*e);
                hasH[i] = true;
            }
    }
    // Back substitution, noting the first node whose solution is not finite.
    int notFinite = Finite3(x[N - 1]) ? -1 : N - 1;
    Quad after = Quad{x[N - 1][0], x[N - 1][1], x[N - 1][2], 0.0};  // the solution of the node after
    for (int k = N - 2; k >= 0; --k) {
        // x - G x(k + 1), each entry as subtract_3x1 of multiply_3matrix_x_3vector forms it (g.r[c] is
        // column c of G, so lane i sums G[i][0] x0 + G[i][1] x1 + G[i][2] x2 in that order).
        const Rows3& g = G[k + 1];
        after = Quad{x[k][0], x[k][1], x[k][2], 0.0} - (g.r[0] * after[0] + g.r[1] * after[1] + g.r[2] * after[2]);
        Store(after, x[k]);
        for (int i = 0; i < L - 1; ++i)
            if (hasH[i] && k == mesh.lastPoint[i] && k + 2 < N) {
                x[k] = subtract_3x1(x[k], H[i].times(x[k + 2]));
                after = Quad{x[k][0], x[k][1], x[k][2], 0.0};
            }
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
