// The small vectors and matrices the block-tridiagonal solves are written in, the rows and
// holders of a block-tridiagonal system, and the scalar tridiagonal store. All are values that
// own their memory; every object is zero-filled when made. The small objects live on the stack,
// so the arithmetic allocates nothing: an iteration makes its rows once and reuses them.
#pragma once

#include <array>
#include <memory>
#include <vector>

using vector_2x1 = std::array<double, 2>;                 // (u, v) of the lumped electron-hole system
using vector_3x1 = std::array<double, 3>;                 // (psi, u, v) of the fully coupled system
using matrix_2x2 = std::array<std::array<double, 2>, 2>;  // [r][c]: coefficient of variable c in equation r
using matrix_3x3 = std::array<std::array<double, 3>, 3>;

// Rows of small objects, one per node: made with their count, e.g. row_of_2x2_matrices(n).
using row_of_2x1_vectors = std::vector<vector_2x1>;
using row_of_3x1_vectors = std::vector<vector_3x1>;
using row_of_2x2_matrices = std::vector<matrix_2x2>;
using row_of_3x3_matrices = std::vector<matrix_3x3>;

// One small vector per node. A negative count makes an empty holder.
struct uv_row {
    explicit uv_row(int n);
    row_of_2x1_vectors row;
};
struct Phiuv_row {
    explicit Phiuv_row(int n);
    row_of_3x1_vectors row;
};

// The blocks of a block-tridiagonal system: at node i, `diagonal` couples node i to itself,
// `lower` to node i - 1 and `upper` to node i + 1.
struct uv_trimatrix {
    explicit uv_trimatrix(int n);
    row_of_2x2_matrices diagonal;
    row_of_2x2_matrices lower;
    row_of_2x2_matrices upper;
};
struct Phiuv_trimatrix {
    explicit Phiuv_trimatrix(int n);
    row_of_3x3_matrices diagonal;
    row_of_3x3_matrices lower;
    row_of_3x3_matrices upper;
};

// A scalar tridiagonal matrix of n rows; row i holds the coefficients of node i - 1, node i and
// node i + 1 in equation i, in that order.
class trimatrix {
public:
    explicit trimatrix(int n);
    int size() const { return static_cast<int>(rows_.size()); }
    // n rows: rows it had keep their entries, new rows are zero.
    void Resize(int n);
    std::array<double, 3>& operator[](int i) { return rows_[i]; }
    const std::array<double, 3>& operator[](int i) const { return rows_[i]; }

private:
    std::vector<std::array<double, 3>> rows_;
};

// The work of one solve's Newton run over n nodes: its Jacobian, its residue and its update, in
// storage kept from one run to the next. Nothing is allocated or cleared per run, so the matrix and
// the two vectors hold what the run before left: every assembly writes each entry of its rows and
// residue, and every solve each entry of its update, before they are read. `extra` entries more
// (the potential's interface coefficients) are zero at the start of each run. A run inside a run
// gets work of its own.
class RunWork {
public:
    RunWork(int n, int extra = 0);
    ~RunWork();
    RunWork(const RunWork&) = delete;
    RunWork& operator=(const RunWork&) = delete;
    trimatrix& matrix() { return work_->J; }
    std::vector<double>& residue() { return work_->residue; }
    std::vector<double>& update() { return work_->update; }
    std::vector<double>& extra() { return work_->extra; }

    struct Storage {
        trimatrix J{0};
        std::vector<double> residue, update, extra;
    };

private:
    std::unique_ptr<Storage> own_;
    Storage* work_ = nullptr;
};

// The small operations are defined here, inline: a block solve keeps its blocks in registers
// instead of passing them through memory to calls. Every product is summed from the left in
// index order, as the block solves' results depend on it to the last bit.
// The first n entries of x times f, and x plus y entry by entry: each entry as the scalar
// operation forms it (four at a time).
void ScaleEntries(double* x, double f, int n);
void AddEntries(double* x, const double* y, int n);

inline vector_2x1 subtract_2x1(const vector_2x1& a, const vector_2x1& b) { return {a[0] - b[0], a[1] - b[1]}; }

inline vector_3x1 subtract_3x1(const vector_3x1& a, const vector_3x1& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

inline vector_2x1 multiply_2matrix_x_2vector(const matrix_2x2& M, const vector_2x1& a) {
    return {M[0][0] * a[0] + M[0][1] * a[1], M[1][0] * a[0] + M[1][1] * a[1]};
}

inline vector_3x1 multiply_3matrix_x_3vector(const matrix_3x3& M, const vector_3x1& a) {
    return {M[0][0] * a[0] + M[0][1] * a[1] + M[0][2] * a[2], M[1][0] * a[0] + M[1][1] * a[1] + M[1][2] * a[2],
            M[2][0] * a[0] + M[2][1] * a[1] + M[2][2] * a[2]};
}

inline matrix_2x2 copy_2x2(const matrix_2x2& M) { return M; }
inline matrix_3x3 copy_3x3(const matrix_3x3& M) { return M; }

inline matrix_2x2 subtract_2x2(const matrix_2x2& A, const matrix_2x2& B) {
    return {{{A[0][0] - B[0][0], A[0][1] - B[0][1]}, {A[1][0] - B[1][0], A[1][1] - B[1][1]}}};
}

inline matrix_3x3 subtract_3x3(const matrix_3x3& A, const matrix_3x3& B) {
    matrix_3x3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = A[i][j] - B[i][j];
    return r;
}

inline matrix_2x2 multiply_2matrix_x_2matrix(const matrix_2x2& A, const matrix_2x2& B) {
    return {{{A[0][0] * B[0][0] + A[0][1] * B[1][0], A[0][0] * B[0][1] + A[0][1] * B[1][1]},
             {A[1][0] * B[0][0] + A[1][1] * B[1][0], A[1][0] * B[0][1] + A[1][1] * B[1][1]}}};
}

// Entry [i][j] is 0 + A[i][0] B[0][j] + A[i][1] B[1][j] + A[i][2] B[2][j], summed in that order
// (the leading 0 turns a product of -0 into +0).
inline matrix_3x3 multiply_3matrix_x_3matrix(const matrix_3x3& A, const matrix_3x3& B) {
    matrix_3x3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = 0.0 + A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j];
    return r;
}

inline double determinant(const matrix_2x2& M) { return M[0][0] * M[1][1] - M[1][0] * M[0][1]; }

inline double determinant_3x3(const matrix_3x3& M) {
    return M[0][0] * M[1][1] * M[2][2] + M[0][1] * M[1][2] * M[2][0] + M[0][2] * M[1][0] * M[2][1] -
           M[0][0] * M[1][2] * M[2][1] - M[0][1] * M[1][0] * M[2][2] - M[0][2] * M[1][1] * M[2][0];
}

// The matrix of cofactors: [r][c] is (-1)^(r+c) times the minor without row r and column c, the
// minor formed from the rows and columns left in increasing order.
inline matrix_3x3 determinant_minor(const matrix_3x3& M) {
    const auto minor = [&M](int r0, int r1, int c0, int c1) { return M[r0][c0] * M[r1][c1] - M[r1][c0] * M[r0][c1]; };
    return {{{minor(1, 2, 1, 2), -minor(1, 2, 0, 2), minor(1, 2, 0, 1)},
             {-minor(0, 2, 1, 2), minor(0, 2, 0, 2), -minor(0, 2, 0, 1)},
             {minor(0, 1, 1, 2), -minor(0, 1, 0, 2), minor(0, 1, 0, 1)}}};
}

// The inverse of M. A singular block gives non-finite elements: the caller tests `determinant`.
inline matrix_2x2 invert_2x2(const matrix_2x2& M) {
    const double d = M[0][0] * M[1][1] - M[1][0] * M[0][1];
    return {{{M[1][1] / d, -M[0][1] / d}, {-M[1][0] / d, M[0][0] / d}}};
}

// The inverse of M for the determinant `det` the caller has formed (the adjugate over det); the
// zero matrix when det is 0.
inline matrix_3x3 invert_3x3(const matrix_3x3& M, double det) {
    if (det == 0.0) return matrix_3x3{};
    const matrix_3x3 K = determinant_minor(M);
    matrix_3x3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = K[j][i] / det;
    return r;
}

// Clamps x into [lo, hi]; the upper bound is tested first, and a value that is not a number
// (or a bound that is not) ends at hi. Returns 1 when x was changed, else 0. Inline: the mesh
// refinement clamps every carried fraction.
inline int coerce(double& x, double lo, double hi) {
    if (!(x <= hi)) {  // above hi, or unordered
        x = hi;
        return 1;
    }
    if (x < lo) {
        x = lo;
        return 1;
    }
    return 0;
}
