/*
 * Solves the block system in three passes: each row is multiplied by the inverse of its diagonal
 * block, the couplings to earlier nodes are eliminated going up the mesh, and the solution is
 * found going down. The first solve stores its factors in the shared arrays, and
 * `SolveEliminatedAgain` reuses them for another right-hand side. That works only until a new
 * assembly or clearing overwrites them.
 */
#include "ac/ac_solve.h"

#include <algorithm>
#include <cmath>

#include "ac/ac_terms.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"

namespace {

using namespace acsystem;

bool Finite(const ComplexVector3& x) {
    for (const Complex& z : x.v)
        if (!std::isfinite(z.re) || !std::isfinite(z.im)) return false;
    return true;
}

}  // namespace

int calculate_small_signal_ac_delta_phiuv(const CalculationVariables& cv) {
    const MeshData& m = cv.mesh;
    const int N = std::clamp(m.N, 0, MAX_NUM_MESHPOINTS);
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    if (N < 2 || L < 1) return -1;
    NoteBlocksWritten(N);
    const auto& first = m.firstPoint;
    const auto& last = m.lastPoint;
    const ComplexMatrix3x3 I = IdentityBlock();
    int singular = 0;
    // Counts failures instead of stopping; the passes run to the end and the result is rejected
    // afterwards.
    const auto inverse = [&singular](const ComplexMatrix3x3& M) {
        bool flagged = false;
        const ComplexMatrix3x3 X = comkering3x3(M, &flagged);
        singular += flagged ? 1 : 0;
        return X;
    };

    // Every row divided by its diagonal block.
    for (int l = 0; l < L; ++l)
        for (int j = first[l]; j <= last[l]; ++j) {
            S[j] = inverse(a[j]);
            b[j] = cproduct3x3(S[j], b[j]);
            c[j] = cproduct3x3(S[j], c[j]);
            R[j] = cproduct3x1(S[j], R[j]);
            // `d` belongs to the same row as the blocks above, so it needs the same factor.
            if (j == last[l] && l < L - 1) d[l] = cproduct3x3(S[j], d[l]);
        }

    // Forward elimination of the blocks.
    ALFA_1[0] = I;
    GAMMA[0] = c[0];
    for (int l = 0; l < L; ++l) {
        if (l > 0) {
            const int j = first[l];
            ALFA_1[j] = inverse(cmin3x3(I, cproduct3x3(b[j], GAMMA[j - 1])));
            // Eliminating the last node of the layer before brings in its coupling two nodes on,
            // which is this node's next neighbour; it therefore changes `c[j]`.
            GAMMA[j] = cproduct3x3(ALFA_1[j], cmin3x3(c[j], cproduct3x3(b[j], DELTA[l - 1])));
        }
        // The last node of the mesh has no next node and needs only its inverse, made after the
        // loop.
        const int end = l < L - 1 ? last[l] : N - 2;
        for (int j = first[l] + 1; j <= end; ++j) {
            ALFA_1[j] = inverse(cmin3x3(I, cproduct3x3(b[j], GAMMA[j - 1])));
            GAMMA[j] = cproduct3x3(ALFA_1[j], c[j]);
            if (j == last[l] && l < L - 1) DELTA[l] = cproduct3x3(ALFA_1[j], d[l]);
        }
    }
    ALFA_1[N - 1] = inverse(cmin3x3(I, cproduct3x3(b[N - 1], GAMMA[N - 2])));

    // Forward substitution.
    TUSSEN[0] = cproduct3x1(ALFA_1[0], R[0]);
    for (int j = 1; j < N; ++j) TUSSEN[j] = cproduct3x1(ALFA_1[j], cmin3x1(R[j], cproduct3x1(b[j], TUSSEN[j - 1])));

    // Back substitution.
    KLEIN_X[N - 1] = TUSSEN[N - 1];
    for (int l = L - 1; l >= 0; --l) {
        // Nodes k + 1 and k + 2 lie in the next layer, so the layers must be taken from last to
        // first.
        if (l < L - 1) {
            const int k = last[l];
            KLEIN_X[k] = cmin3x1(
                TUSSEN[k], cplus3x1(cproduct3x1(GAMMA[k], KLEIN_X[k + 1]), cproduct3x1(DELTA[l], KLEIN_X[k + 2])));
        }
        for (int j = last[l] - 1; j >= first[l]; --j)
            KLEIN_X[j] = cmin3x1(TUSSEN[j], cproduct3x1(GAMMA[j], KLEIN_X[j + 1]));
    }

    if (singular > 0) return -1;
    // Catches overflow and not-a-number values that arise without a block being flagged singular.
    for (int j = 0; j < N; ++j)
        if (!Finite(KLEIN_X[j])) return -1;
    return 0;
}

void SolveEliminatedAgain(const CalculationVariables& cv, const acsystem::Vectors& r, acsystem::Vectors& x) {
    using namespace acsystem;
    const MeshData& m = cv.mesh;
    const int N = std::clamp(m.N, 0, MAX_NUM_MESHPOINTS);
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    if (N < 2 || L < 1) return;
    static Vectors t;  // the forward-substituted right-hand side
    // `r` comes as assembled, so each entry is first multiplied by S, matching the normalised `b`.
    // All of `r` is read before `x` is written, so both may be the same array.
    t[0] = cproduct3x1(ALFA_1[0], cproduct3x1(S[0], r[0]));
    for (int j = 1; j < N; ++j)
        t[j] = cproduct3x1(ALFA_1[j], cmin3x1(cproduct3x1(S[j], r[j]), cproduct3x1(b[j], t[j - 1])));
    x[N - 1] = t[N - 1];
    for (int l = L - 1; l >= 0; --l) {
        if (l < L - 1) {
            const int k = m.lastPoint[l];
            x[k] = cmin3x1(t[k], cplus3x1(cproduct3x1(GAMMA[k], x[k + 1]), cproduct3x1(DELTA[l], x[k + 2])));
        }
        for (int j = m.lastPoint[l] - 1; j >= m.firstPoint[l]; --j) x[j] = cmin3x1(t[j], cproduct3x1(GAMMA[j], x[j + 1]));
    }
}
