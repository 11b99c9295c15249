// The off-band solves: the row scales, the band solve and the product with the whole matrix of each
// system (scalar, fully coupled, lumped), handed to the completion by the off-band rows
// (off_band_row_update.h), to the banded elimination (banded_pivoting.h) or to the Krylov iteration
// with the column update (off_band_column_update.h).
#include "solver/off_band_solve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/calculation_variables.h"
#include "solver/banded_pivoting.h"
#include "solver/block_tridiagonal.h"
#include "solver/off_band_column_update.h"
#include "solver/off_band_internal.h"
#include "solver/off_band_row_update.h"
#include "solver/sparse_elements.h"
#include "solver/tridiagonal.h"

using namespace offband;

// Appends one element in unknown indices, not node indices. The arrays grow by one only when count
// has reached their size; otherwise the slot at count is overwritten, so a longer array is reused.
// Equal positions are not merged: AddCrossProduct sums them, while ScaleCross looks at each value
// on its own.
void CrossElements::Add(int row, int column, double value) {
    if (static_cast<int>(values.size()) <= count) {
        values.resize(static_cast<std::size_t>(count) + 1);
        pairs.resize(static_cast<std::size_t>(count) + 1);
    }
    values[count] = value;
    pairs[count] = {row, column};
    ++count;
}

// The count is shared by all the solves here, so read it before the next one starts. It is zero
// when the band solution, its completion by rows or the banded elimination was enough.
int LastOffBandSolveSteps() { return lastSteps; }

// Solves the one-carrier system with one unknown per node, so node and unknown indices are the
// same. N is cut down to the sizes of J and F but not of delta, which must hold at least N
// entries. An empty system is an error here, whereas the block solves return 0 for it.
int SolveScalarWithOffBand(const trimatrix& J, const std::vector<double>& F, const OffBandElements& off,
                           std::vector<double>& delta, int N) {
    N = std::clamp(N, 0, std::min({MAX_NUM_MESHPOINTS, J.size(), static_cast<int>(F.size())}));
    if (N == 0) return LUDecompositionError("calculate_dc_delta_u_or_v_Sparse");
    // The storage is one static object used by every solve, so two solves must not overlap, and
    // the result has to be copied out of w.x before the next one.
    KrylovWork& w = Work();
    double* s = w.scale.data();
    for (int k = 0; k < N; ++k) s[k] = std::max({std::fabs(J[k][0]), std::fabs(J[k][1]), std::fabs(J[k][2])});
    ScaleOffBand(off, N, 1, 0, s);
    // This has to follow the off-band scales: setting an empty band row to 1 earlier would hide a
    // smaller off-band entry in that row. From here on s can be divided by.
    CompleteScale(s, N);
    // Factors of the scaled band, computed once: gamma the multipliers, beta the pivots.
    double b = J[0][1] / s[0];
    // The elimination does not exchange rows, so a zero or non-finite pivot ends the solve.
    if (!(b != 0.0 && std::isfinite(b))) return LUDecompositionError("calculate_dc_delta_u_or_v_Sparse");
    w.beta[0] = b;
    w.gamma[0] = 0.0;
    for (int k = 1; k < N; ++k) {
        // b still holds the pivot of row k - 1 here. With rows (2, 1) and (1, 2) both scales are
        // 2, the first pivot is 1, gamma[1] = 0.5 / 1 = 0.5 and the second pivot is 1 - 0.5 * 0.5
        // = 0.75.
        w.gamma[k] = J[k - 1][2] / s[k - 1] / b;
        b = J[k][1] / s[k] - w.gamma[k] * J[k][0] / s[k];
        if (!(b != 0.0 && std::isfinite(b))) return LUDecompositionError("calculate_dc_delta_u_or_v_Sparse");
        w.beta[k] = b;
    }
    // Takes an unscaled right-hand side and scales it on the way. In the example above, (3, 3)
    // gives 1.5 and (1.5 - 0.75) / 0.75 = 1 going forward, then 1.5 - 0.5 * 1 = 1 going back, so
    // the solution is (1, 1).
    auto solveBand = [&](const double* in, double* out) {
        out[0] = in[0] / s[0] / w.beta[0];
        for (int k = 1; k < N; ++k) out[k] = (in[k] / s[k] - out[k - 1] * J[k][0] / s[k]) / w.beta[k];
        for (int k = N - 2; k >= 0; --k) out[k] -= w.gamma[k + 1] * out[k + 1];
        return AllFinite(out, N) ? 0 : -1;
    };
    // The product uses the unscaled matrix; the residue is divided by the row scales afterwards.
    // The band part assigns out, so it must come before the off-band part, which adds to it.
    auto apply = [&](const double* in, double* out) {
        for (int k = 0; k < N; ++k) {
            double a = J[k][1] * in[k];
            if (k > 0) a += J[k][0] * in[k - 1];
            if (k + 1 < N) a += J[k][2] * in[k + 1];
            out[k] = a;
        }
        AddOffBandProduct(off, N, 1, 0, in, out);
    };
    // Takes the place of the second carrier, which the shared routines expect.
    const OffBandElements none;
    if (GmresWithRows(F.data(), N, 1, 0, 0, off, none, w, solveBand, apply) != 0 || !AllFinite(w.x.data(), N))
        return LUDecompositionError("calculate_dc_delta_u_or_v_Sparse");
    // delta is written only after success, so a failed solve leaves it as it was.
    std::copy_n(w.x.begin(), N, delta.begin());
    return 0;
}

namespace {

// Solves for three unknowns per node, numbered 3 * node + variable, with electrons at variable 1
// and holes at 2. Without cross elements the band solution is tried first and completed if needed;
// with them the system goes to the banded elimination when its reach allows, else to the Krylov
// iteration.
int SolveCoupled(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F,
                 const OffBandElements& electrons, const OffBandElements& holes, const CrossElements* cross,
                 Phiuv_row& X, const MeshData& mesh) {
    const int N = std::clamp(mesh.N, 0,
                             std::min({MAX_NUM_MESHPOINTS, static_cast<int>(J.diagonal.size()),
                                       static_cast<int>(F.row.size()), static_cast<int>(X.row.size())}));
    if (N == 0) return 0;
    const int n = 3 * N;
    const int L = std::clamp(mesh.numberOfLayers, 1, MAX_NUM_LAYERS);
    KrylovWork& w = Work();
    double* s = w.scale.data();
    // Returns the block of interface i, or null when there is none. L layers have L - 1
    // interfaces, and a zero in the first entry marks a block as absent, whatever its other
    // entries hold.
    auto interfaceBlock = [&](int i) -> const matrix_3x3* {
        if (i < 0 || i >= L - 1 || i >= static_cast<int>(E.size()) || E[i][0][0] == 0.0) return nullptr;
        return &E[i];
    };
    // The interface blocks' sizes into the row scales.
    auto scaleInterfaces = [&] {
        for (int i = 0; i < L - 1; ++i)
            if (const matrix_3x3* e = interfaceBlock(i)) {
                // The block joins the last point k of a layer to node k + 2, outside the
                // tridiagonal blocks. For k = 10 it fills rows 30 to 32 and columns 36 to 38. The
                // test keeps both nodes inside the system.
                const int k = mesh.lastPoint[i];
                if (k >= 0 && k + 2 < N)
                    for (int a = 0; a < 3; ++a)
                        for (int c = 0; c < 3; ++c) s[3 * k + a] = std::max(s[3 * k + a], std::fabs((*e)[a][c]));
            }
    };
    // out += E in for the interface blocks.
    auto addInterfaceProducts = [&](const double* in, double* out) {
        for (int i = 0; i < L - 1; ++i)
            if (const matrix_3x3* e = interfaceBlock(i)) {
                const int k = mesh.lastPoint[i];
                if (k >= 0 && k + 2 < N)
                    for (int a = 0; a < 3; ++a)
                        for (int c = 0; c < 3; ++c) out[3 * k + a] += (*e)[a][c] * in[3 * (k + 2) + c];
            }
    };
    // rhs is a flat copy of F and also a marker: solveBand recognises this pointer and solves for
    // F directly, so w.f must stay equal to F throughout the solve.
    double* rhs = w.f.data();
    for (int k = 0; k < N; ++k)
        for (int a = 0; a < 3; ++a) rhs[3 * k + a] = F.row[k][a];
    // Without cross elements, and when X is not F itself, the band solution goes straight into X,
    // and the row scales and its product with the whole matrix are formed in one pass over the band:
    // when it stands (as mostly), that is all. The same scales, the same product and so the same
    // decision as the general path.
    const bool checkInPlace = cross == nullptr && &X != &F;
    // When X is F itself, a band solution written into X would overwrite the right-hand side while
    // it is still needed, so that case takes the general path.
    if (!checkInPlace) {
        BlockRowScales(J, N, s);
        scaleInterfaces();
        // Off-band pairs are node indices, turned into unknowns by the stride and the offset: an
        // electron pair (4, 9) acts in row 3 * 4 + 1 = 13 on column 3 * 9 + 1 = 28.
        ScaleOffBand(electrons, N, 3, 1, s);
        ScaleOffBand(holes, N, 3, 2, s);
        if (cross != nullptr) ScaleCross(*cross, n, s);
        CompleteScale(s, n);
    }
    auto solveBand = [&](const double* in, double* out) {
        // The right-hand side itself is solved for without a copy.
        if (in != rhs)
            for (int k = 0; k < N; ++k) w.F3.row[k] = {in[3 * k], in[3 * k + 1], in[3 * k + 2]};
        // The interface blocks E are part of this solve, so only the off-band and cross elements
        // are left for the completion or the iteration.
        if (tridiagonal_3x3(J, E, in != rhs ? w.F3 : F, w.X3, mesh) != 0) return -1;
        for (int k = 0; k < N; ++k)
            for (int a = 0; a < 3; ++a) out[3 * k + a] = w.X3.row[k][a];
        return 0;
    };
    // BlockBandProduct assigns out and the later calls add to it, so it has to come first.
    auto apply = [&](const double* in, double* out) {
        BlockBandProduct(J, N, in, out);
        addInterfaceProducts(in, out);
        AddOffBandProduct(electrons, N, 3, 1, in, out);
        AddOffBandProduct(holes, N, 3, 2, in, out);
        if (cross != nullptr) AddCrossProduct(*cross, n, in, out);
    };
    if (checkInPlace) {
        RowUpdate();  // the storage of the completion, made with the first solve
        // This path does not go through GmresWithRows, which would otherwise reset the count.
        lastSteps = 0;
        // X is overwritten from here on. If a later step fails it still holds the mere band
        // solution, so a caller must not use it after a nonzero return.
        if (tridiagonal_3x3(J, E, F, X, mesh) != 0)
            return LUDecompositionError("tridiagonal_3x3 with off-band elements: no solution");
        const vector_3x1* x = X.row.data();
        double* t = w.t.data();
        // This sets s and t afresh; the interface and off-band parts below then raise s and add to
        // t. All of them must be in before BandSolutionStands, which completes the scales and
        // judges the residue by them.
        BlockRowScalesAndProduct(J, N, x, s, t);
        scaleInterfaces();
        for (int i = 0; i < L - 1; ++i)
            if (const matrix_3x3* e = interfaceBlock(i)) {
                const int k = mesh.lastPoint[i];
                if (k >= 0 && k + 2 < N)
                    for (int a = 0; a < 3; ++a)
                        for (int c = 0; c < 3; ++c) t[3 * k + a] += (*e)[a][c] * x[k + 2][c];
            }
        AddOffBandScalesAndProductForCheck(electrons, N, 1, x, s, t);
        AddOffBandScalesAndProductForCheck(holes, N, 2, x, s, t);
        double fnorm = 0.0;
        const int stands = BandSolutionStands(rhs, t, n, w, fnorm);
        if (stands > 0) return 0;  // tridiagonal_3x3 has checked that X is finite
        if (stands < 0) return LUDecompositionError("tridiagonal_3x3 with off-band elements: no solution");
        // CompleteWithRows starts from the band solution in w.x, so it is copied there rather than
        // solved for again.
        for (int k = 0; k < N; ++k)
            for (int a = 0; a < 3; ++a) w.x[3 * k + a] = X.row[k][a];
        if (CompleteWithRows(rhs, N, 3, 1, 2, electrons, holes, w, fnorm, solveBand, apply) != 0 ||
            !AllFinite(w.x.data(), n))
            return LUDecompositionError("tridiagonal_3x3 with off-band elements: no solution");
        for (int k = 0; k < N; ++k) X.row[k] = {w.x[3 * k], w.x[3 * k + 1], w.x[3 * k + 2]};
        return 0;
    }
    // The reach of the system: the blocks' own, the interface blocks' and the far elements'.
    int reach = 5;
    // Row 3k reaches column 3(k + 1) + 2 in the next node, a distance of 5; an interface block
    // reaches 3(k + 2) + 2, a distance of 8.
    for (int i = 0; i < L - 1; ++i)
        if (interfaceBlock(i) != nullptr) reach = 8;
    // Only a system with cross elements can go to the elimination, so only there does the reach of
    // the far elements matter. The electron pair (4, 9) would raise it to 28 - 13 = 15.
    if (cross != nullptr)
        ForEachFar(electrons, holes, *cross, N, 3, 1, 2,
                   [&](int r, int c, double) { reach = std::max(reach, std::abs(r - c)); });
    int solved;
    if (cross != nullptr && reach <= kMaxBandReach) {
        // Hands every element of the whole matrix to visit. A position can come up more than once,
        // since an off-band pair of neighbouring nodes falls inside the block band; apply adds
        // such values up. The elements must be the same as those in apply and within reach.
        auto elements = [&](auto visit) {
            for (int k = 0; k < N; ++k)
                for (int a = 0; a < 3; ++a)
                    for (int c = 0; c < 3; ++c) {
                        visit(3 * k + a, 3 * k + c, J.diagonal[k][a][c]);
                        // The first node has no lower neighbour and the last no upper one, so
                        // those blocks are left out.
                        if (k > 0) visit(3 * k + a, 3 * (k - 1) + c, J.lower[k][a][c]);
                        if (k + 1 < N) visit(3 * k + a, 3 * (k + 1) + c, J.upper[k][a][c]);
                    }
            for (int i = 0; i < L - 1; ++i)
                if (const matrix_3x3* e = interfaceBlock(i)) {
                    const int k = mesh.lastPoint[i];
                    if (k >= 0 && k + 2 < N)
                        for (int a = 0; a < 3; ++a)
                            for (int c = 0; c < 3; ++c) visit(3 * k + a, 3 * (k + 2) + c, (*e)[a][c]);
                }
            ForEachFar(electrons, holes, *cross, N, 3, 1, 2, visit);
        };
        // The elimination takes no Krylov steps, so the count of an earlier solve is cleared.
        lastSteps = 0;
        solved = SolveBandedPivoting(elements, rhs, n, reach, w.x.data());
    } else {
        // Without cross elements this is reached only when X and F are the same object.
        solved = cross == nullptr ? GmresWithRows(rhs, N, 3, 1, 2, electrons, holes, w, solveBand, apply)
                                  : GmresWithFar(rhs, N, 3, 1, 2, electrons, holes, *cross, w, solveBand, apply);
    }
    if (solved != 0 || !AllFinite(w.x.data(), n))
        return LUDecompositionError("tridiagonal_3x3 with off-band elements: no solution");
    // X is first written here, after the last use of F, which is what lets the two be the same
    // object.
    for (int k = 0; k < N; ++k) X.row[k] = {w.x[3 * k], w.x[3 * k + 1], w.x[3 * k + 2]};
    return 0;
}

// The same choice of solvers as SolveCoupled for two unknowns per node, numbered 2 * node +
// variable, with electrons at 0 and holes at 1. There are no interface blocks, and the band
// solution always goes through w.x, never straight into X.
int SolveLumped(const uv_trimatrix& J, const uv_row& F, const OffBandElements& electrons, const OffBandElements& holes,
                const CrossElements* cross, uv_row& X, int N) {
    N = std::clamp(N, 0,
                   std::min({MAX_NUM_MESHPOINTS, static_cast<int>(J.diagonal.size()), static_cast<int>(F.row.size()),
                             static_cast<int>(X.row.size())}));
    if (N == 0) return 0;
    const int n = 2 * N;
    KrylovWork& w = Work();
    double* s = w.scale.data();
    for (int k = 0; k < N; ++k)
        for (int a = 0; a < 2; ++a) {
            double m = 0.0;
            for (int c = 0; c < 2; ++c)
                m = std::max(
                    {m, std::fabs(J.lower[k][a][c]), std::fabs(J.diagonal[k][a][c]), std::fabs(J.upper[k][a][c])});
            // Assigned, not compared with the old value, because w.scale still holds the scales of
            // an earlier solve. The off-band and cross elements can then only raise it.
            s[2 * k + a] = m;
        }
    ScaleOffBand(electrons, N, 2, 0, s);
    ScaleOffBand(holes, N, 2, 1, s);
    if (cross != nullptr) ScaleCross(*cross, n, s);
    CompleteScale(s, n);
    // Repacks the flat vector into block rows for the 2x2 solve and back. A failure there is
    // passed on as -1, with out left unwritten.
    auto solveBand = [&](const double* in, double* out) {
        for (int k = 0; k < N; ++k) w.F2.row[k] = {in[2 * k], in[2 * k + 1]};
        if (tridiagonal_2x2(J, w.F2, w.X2, N) != 0) return -1;
        for (int k = 0; k < N; ++k)
            for (int a = 0; a < 2; ++a) out[2 * k + a] = w.X2.row[k][a];
        return 0;
    };
    auto apply = [&](const double* in, double* out) {
        for (int k = 0; k < N; ++k)
            for (int a = 0; a < 2; ++a) {
                double v = 0.0;
                for (int c = 0; c < 2; ++c) {
                    v += J.diagonal[k][a][c] * in[2 * k + c];
                    if (k > 0) v += J.lower[k][a][c] * in[2 * (k - 1) + c];
                    if (k + 1 < N) v += J.upper[k][a][c] * in[2 * (k + 1) + c];
                }
                out[2 * k + a] = v;
            }
        AddOffBandProduct(electrons, N, 2, 0, in, out);
        AddOffBandProduct(holes, N, 2, 1, in, out);
        if (cross != nullptr) AddCrossProduct(*cross, n, in, out);
    };
    // With F copied here, X may be the same object as F, as it is written only at the end.
    double* rhs = w.f.data();
    for (int k = 0; k < N; ++k)
        for (int a = 0; a < 2; ++a) rhs[2 * k + a] = F.row[k][a];
    // Row 2k reaches column 2(k + 1) + 1 in the next node, a distance of 3.
    int reach = 3;
    if (cross != nullptr)
        ForEachFar(electrons, holes, *cross, N, 2, 0, 1,
                   [&](int r, int c, double) { reach = std::max(reach, std::abs(r - c)); });
    int solved;
    // The elimination is used only while every element lies within the largest reach it takes; one
    // far element beyond that sends the whole system to the iteration.
    if (cross != nullptr && reach <= kMaxBandReach) {
        auto elements = [&](auto visit) {
            for (int k = 0; k < N; ++k)
                for (int a = 0; a < 2; ++a)
                    for (int c = 0; c < 2; ++c) {
                        visit(2 * k + a, 2 * k + c, J.diagonal[k][a][c]);
                        if (k > 0) visit(2 * k + a, 2 * (k - 1) + c, J.lower[k][a][c]);
                        if (k + 1 < N) visit(2 * k + a, 2 * (k + 1) + c, J.upper[k][a][c]);
                    }
            // The far elements come from the same walk that measured the reach, so none of them
            // lies outside the band given to the elimination.
            ForEachFar(electrons, holes, *cross, N, 2, 0, 1, visit);
        };
        lastSteps = 0;
        solved = SolveBandedPivoting(elements, rhs, n, reach, w.x.data());
    } else {
        solved = cross == nullptr ? GmresWithRows(rhs, N, 2, 0, 1, electrons, holes, w, solveBand, apply)
                                  : GmresWithFar(rhs, N, 2, 0, 1, electrons, holes, *cross, w, solveBand, apply);
    }
    // The result is checked for finite values whichever solver produced it, and X stays untouched
    // on failure.
    if (solved != 0 || !AllFinite(w.x.data(), n))
        return LUDecompositionError("tridiagonal_2x2 with off-band elements: no solution");
    for (int k = 0; k < N; ++k) X.row[k] = {w.x[2 * k], w.x[2 * k + 1]};
    return 0;
}

}  // namespace

// The null cross pointer selects the path that tries the band solution first.
int SolveCoupledWithOffBand(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F,
                            const OffBandElements& electrons, const OffBandElements& holes, Phiuv_row& X,
                            const MeshData& mesh) {
    return SolveCoupled(J, E, F, electrons, holes, nullptr, X, mesh);
}

// Cross elements carry unknown indices, 3 * node + variable, unlike the node pairs of the off-band
// elements. Even an empty set takes the path for cross elements, since only the pointer is tested.
int SolveCoupledWithCross(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F,
                          const OffBandElements& electrons, const OffBandElements& holes, const CrossElements& cross,
                          Phiuv_row& X, const MeshData& mesh) {
    return SolveCoupled(J, E, F, electrons, holes, &cross, X, mesh);
}

int SolveLumpedWithOffBand(const uv_trimatrix& J, const uv_row& F, const OffBandElements& electrons,
                           const OffBandElements& holes, uv_row& X, int N) {
    return SolveLumped(J, F, electrons, holes, nullptr, X, N);
}

// Here the cross indices are 2 * node + variable, so elements numbered for the coupled system
// cannot be passed on unchanged.
int SolveLumpedWithCross(const uv_trimatrix& J, const uv_row& F, const OffBandElements& electrons,
                         const OffBandElements& holes, const CrossElements& cross, uv_row& X, int N) {
    return SolveLumped(J, F, electrons, holes, &cross, X, N);
}
