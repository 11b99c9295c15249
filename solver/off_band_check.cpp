// The check of a band solution against the whole off-band system: the row scales and the product
// with the whole matrix in one pass where it can be, and a decision on the residue that forms the
// scaled norms only where bounds of them do not decide.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "physics/vector_clones.h"
#include "solver/off_band_internal.h"

namespace offband {
namespace {

// Four doubles, each lane computed as the same operation on a double computes it: the check of a
// band solution works on the three rows of a node's blocks (the fourth lane zero and unused) or on
// four entries at once. (No helper takes or returns a Quad by value: the code compiled for the
// narrower registers passes them differently.)
typedef double Quad __attribute__((vector_size(32)));
typedef std::int64_t QuadBits __attribute__((vector_size(32)));

// The sums of (F[i] p[i])^2 and of ((F[i] - t[i]) p[i])^2 in one pass, p[i] the power of two with
// p[i] / 2 < 1 / s[i] <= p[i], each summed in four interleaved partial sums; both NaN when a scale
// lies outside [2^-1000, 2^1001). Each term lies between the square of the scaled entry F[i] / s[i]
// (or (F[i] - t[i]) / s[i]) and a quarter of it, the power-of-two product being exact, so each sum
// bounds the sum of those squares within a factor 4, up to the rounding of the sums (relative 2n
// units of the last place whatever their order). Each scale is first completed as CompleteScale
// completes it, and written back.
VELDO_VECTOR_CLONES void CompleteScalesAndBoundSquares(const double* F, const double* t, double* s, int n,
                                                       double& fBound, double& rBound) {
    using Bits = std::int64_t __attribute__((vector_size(32)));
    Quad sumF = {0.0, 0.0, 0.0, 0.0}, sumR = {0.0, 0.0, 0.0, 0.0};
    Bits inRange = {-1, -1, -1, -1};
    // s in [2^(e - 1023), 2^(e - 1022)) for the biased exponent e, so 1 / s in (2^(1022 - e), 2^(1023 - e)].
    auto add = [&](const Quad& scale, const Quad& f, const Quad& r) {
        Bits e;
        std::memcpy(&e, &scale, sizeof e);
        e = e >> 52;  // a sign (not expected) makes e negative, so out of range
        const Bits fits = (e >= 23) & (e <= 2023);
        inRange &= fits;
        const Bits powerBits = ((2046 - e) << 52) & fits;
        Quad p;
        std::memcpy(&p, &powerBits, sizeof p);
        const Quad a = f * p, b = r * p;
        sumF += a * a;
        sumR += b * b;
    };
    const Quad one = {1.0, 1.0, 1.0, 1.0};
    const double largest = std::numeric_limits<double>::max();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Quad f, a, scale;
        std::memcpy(&f, F + i, sizeof f);
        std::memcpy(&a, t + i, sizeof a);
        std::memcpy(&scale, s + i, sizeof scale);
        scale = ((scale > 0.0) & (scale <= largest)) ? scale : one;  // NaN, zero and infinity become 1
        std::memcpy(s + i, &scale, sizeof scale);
        add(scale, f, f - a);
    }
    if (i < n) {
        Quad f = {0.0, 0.0, 0.0, 0.0}, r = {0.0, 0.0, 0.0, 0.0}, scale = one;
        CompleteScale(s + i, n - i);
        for (int l = 0; i + l < n; ++l) {
            f[l] = F[i + l];
            r[l] = F[i + l] - t[i + l];
            scale[l] = s[i + l];
        }
        add(scale, f, r);
    }
    if (!(inRange[0] && inRange[1] && inRange[2] && inRange[3])) {
        fBound = rBound = std::nan("");
        return;
    }
    fBound = (sumF[0] + sumF[1]) + (sumF[2] + sumF[3]);
    rBound = (sumR[0] + sumR[1]) + (sumR[2] + sumR[3]);
}

}  // namespace

// Whether the band solution x solves the whole system A x = F to the iteration's tolerance, given
// t = A x and the row scales in w.scale (completed here as CompleteScale completes them). Returns 1
// when it does, 0 when it does not (`fnorm` then holds the scaled norm of F), -1 when the scaled
// norm of F is not finite.
//
// The decision is first made without a division: the squared scaled norms of the right-hand side
// and of the residue are each bounded within a factor 4 by CompleteScalesAndBoundSquares. A residue
// bound below a quarter of the tolerance (squared) accepts, one above four times it rejects, each
// with a margin of 1e-9 that covers every rounding of the bounds and of the scaled sums themselves
// (under 1e-12 relative for the sizes here); only in between are the scaled norms formed. The
// decision is the one the scaled norms give, always.
int BandSolutionStands(const double* F, const double* t, int n, KrylovWork& w, double& fnorm) {
    double* r = w.r.data();
    double* s = w.scale.data();
    double fBound = 0.0, rBound = 0.0;
    CompleteScalesAndBoundSquares(F, t, s, n, fBound, rBound);
    auto scaledNorm = [&] {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            const double f = F[i] / s[i];
            sum += f * f;
        }
        return std::sqrt(sum);
    };
    // Whether the residue F - t is within the tolerance of fnorm.
    auto residueSmall = [&] {
        for (int i = 0; i < n; ++i) r[i] = (F[i] - t[i]) / s[i];
        const double residue = Norm(r, n);
        return std::isfinite(residue) && residue <= kTolerance * fnorm;
    };
    // Within this range of its bound the scaled norm of F is finite and not zero.
    if (!(fBound >= 1e-200 && fBound <= 1e200)) {
        fnorm = scaledNorm();
        if (!std::isfinite(fnorm)) return -1;
        return fnorm == 0.0 || residueSmall() ? 1 : 0;
    }
    constexpr double kAccept = 0.25 * kTolerance * kTolerance * (1.0 - 1e-9);
    constexpr double kReject = 4.0 * kTolerance * kTolerance * (1.0 + 1e-9);
    fnorm = 0.0;
    if (rBound <= kAccept * fBound) return 1;
    fnorm = scaledNorm();
    return !(std::isfinite(rBound) && rBound >= kReject * fBound) && residueSmall() ? 1 : 0;
}

// The largest entry (in size) of each row of the 3x3 block band: entry 3k + a for row a of node k.
// A NaN entry is passed over, as std::max passes it over.
VELDO_VECTOR_CLONES void BlockRowScales(const Phiuv_trimatrix& J, int N, double* s) {
    for (int k = 0; k < N; ++k) {
        const double* lower = J.lower[k][0].data();
        const double* diagonal = J.diagonal[k][0].data();
        const double* upper = J.upper[k][0].data();
        double t[9];
        for (int j = 0; j < 9; ++j) {
            const double l = std::fabs(lower[j]), d = std::fabs(diagonal[j]), u = std::fabs(upper[j]);
            double m = 0.0;
            m = l > m ? l : m;
            m = d > m ? d : m;
            m = u > m ? u : m;
            t[j] = m;
        }
        for (int a = 0; a < 3; ++a) {
            double m = t[3 * a];
            m = t[3 * a + 1] > m ? t[3 * a + 1] : m;
            m = t[3 * a + 2] > m ? t[3 * a + 2] : m;
            s[3 * k + a] = m;
        }
    }
}

// out = J in for the 3x3 block band of N nodes. Each entry sums its terms in one fixed order: per
// column of the block, the node's own block, then the lower and the upper neighbour's where they exist.
template <bool Lower, bool Upper>
inline void BlockRowProduct(const Phiuv_trimatrix& J, int k, const double* in, double* out) {
    for (int a = 0; a < 3; ++a) {
        double v = 0.0;
        for (int c = 0; c < 3; ++c) {
            v += J.diagonal[k][a][c] * in[3 * k + c];
            if constexpr (Lower) v += J.lower[k][a][c] * in[3 * (k - 1) + c];
            if constexpr (Upper) v += J.upper[k][a][c] * in[3 * (k + 1) + c];
        }
        out[3 * k + a] = v;
    }
}

VELDO_VECTOR_CLONES void BlockBandProduct(const Phiuv_trimatrix& J, int N, const double* in, double* out) {
    if (N == 1) {
        BlockRowProduct<false, false>(J, 0, in, out);
        return;
    }
    BlockRowProduct<false, true>(J, 0, in, out);
    for (int k = 1; k + 1 < N; ++k) BlockRowProduct<true, true>(J, k, in, out);
    BlockRowProduct<true, false>(J, N - 1, in, out);
}

// Column c of a 3x3 block into q, its rows in the first three lanes.
[[gnu::always_inline]] inline void BlockColumn(const matrix_3x3& M, int c, Quad& q) {
    q = Quad{M[0][c], M[1][c], M[2][c], 0.0};
}

// Lane by lane m becomes the larger of m and |q|; a NaN in q leaves m, as BlockRowScales passes it over.
[[gnu::always_inline]] inline void KeepLargerInSize(Quad& m, const Quad& q) {
    QuadBits bits;
    std::memcpy(&bits, &q, sizeof bits);
    bits &= std::numeric_limits<std::int64_t>::max();  // clears the sign: |q|
    Quad size;
    std::memcpy(&size, &bits, sizeof size);
    m = size > m ? size : m;
}

// The row scales (as BlockRowScales) and t = J x (as BlockBandProduct) of node k in one read of its
// blocks, x the solution by nodes. Each lane (a row of the node) takes the products in the order of
// BlockRowProduct, so t is the same to the bit; the largest size of a row does not depend on the
// order in which its entries are compared (a NaN entry is passed over), so neither does s.
template <bool Lower, bool Upper>
[[gnu::always_inline]] inline void NodeScalesAndProduct(const Phiuv_trimatrix& J, int k, const vector_3x1* x, double* s,
                                                        double* t) {
    Quad v = {0.0, 0.0, 0.0, 0.0};
    Quad m = {0.0, 0.0, 0.0, 0.0};
    for (int c = 0; c < 3; ++c) {
        Quad d, l, u;
        BlockColumn(J.diagonal[k], c, d);
        BlockColumn(J.lower[k], c, l);
        BlockColumn(J.upper[k], c, u);
        v = v + d * x[k][c];
        if constexpr (Lower) v = v + l * x[k - 1][c];
        if constexpr (Upper) v = v + u * x[k + 1][c];
        KeepLargerInSize(m, l);
        KeepLargerInSize(m, d);
        KeepLargerInSize(m, u);
    }
    for (int a = 0; a < 3; ++a) {
        s[3 * k + a] = m[a];
        t[3 * k + a] = v[a];
    }
}

// BlockRowScales and BlockBandProduct of the solution x (by nodes) in one pass over the band.
VELDO_VECTOR_CLONES void BlockRowScalesAndProduct(const Phiuv_trimatrix& J, int N, const vector_3x1* x, double* s,
                                                  double* t) {
    if (N == 1) {
        NodeScalesAndProduct<false, false>(J, 0, x, s, t);
        return;
    }
    NodeScalesAndProduct<false, true>(J, 0, x, s, t);
    for (int k = 1; k + 1 < N; ++k) NodeScalesAndProduct<true, true>(J, k, x, s, t);
    NodeScalesAndProduct<true, false>(J, N - 1, x, s, t);
}

// ScaleOffBand and AddOffBandProduct of one carrier's off-band elements (variable `offset` of the
// coupled nodes) in one pass, x the solution by nodes, for the check of a band solution: the same
// maxima, and the same sums in list order up to the sign of a zero sum. The elements of a row that
// follow one another in the list (a contact's row holds hundreds) are summed in registers, in the
// same order as through memory. A zero element is passed over where it begins a run: it leaves the
// scale as it is and adds to the product a zero (x is finite), which can change only the sign of a
// zero entry of t; the check takes the residue F - t only squared, so it sees no such difference.
void AddOffBandScalesAndProductForCheck(const OffBandElements& off, int N, int offset, const vector_3x1* x, double* s,
                                        double* t) {
    const double* values = off.values.data();
    const std::array<int, 2>* pairs = off.pairs.data();
    const int count = off.count;
    for (int k = 0; k < count;) {
        const int r = pairs[k][0];
        if (values[k] == 0.0 || r < 0 || r >= N) {
            ++k;
            continue;
        }
        double scale = s[3 * r + offset], sum = t[3 * r + offset];
        do {
            const double value = values[k];
            const int c = pairs[k][1];
            scale = std::max(scale, std::fabs(value));
            if (c >= 0 && c < N) sum += value * x[c][offset];
            ++k;
        } while (k < count && pairs[k][0] == r);
        s[3 * r + offset] = scale;
        t[3 * r + offset] = sum;
    }
}

}  // namespace offband
