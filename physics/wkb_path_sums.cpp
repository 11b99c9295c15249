// The WKB sums of one slice's path, or of two slices' at once: every interval's segment from the
// heights of its nodes above the slice, summed in two lanes, in 256-bit or 512-bit registers where
// the processor has them, each lane the same operations on the same numbers.
#include "physics/intraband_tunnelling.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include "physics/intraband_internal.h"

#if defined(VELDO_WIDE_LANES)
using intraband::WideLanes;
#endif

void WKBPathSegments(const double* Ecv, const double* h, double E, int i0, int i1, int order, double* above,
                     double* root, double* segment) {
    if (i1 <= i0) return;
    int i = i0;
#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES)
    const __m128d energy = _mm_set1_pd(E), zero = _mm_setzero_pd();
    for (; i + 1 <= i1; i += 2) {
        // std::max(0.0, x) is 0 for x not above 0 (NaN included), as _mm_max_pd(x, 0) is.
        const __m128d a = _mm_max_pd(_mm_sub_pd(_mm_loadu_pd(Ecv + i), energy), zero);
        _mm_storeu_pd(above + i, a);
        _mm_storeu_pd(root + i, _mm_sqrt_pd(a));
    }
#endif
    for (; i <= i1; ++i) {
        above[i] = std::max(0.0, Ecv[i] - E);
        root[i] = std::sqrt(above[i]);
    }
    i = i0;
#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES)
    for (; i + 1 < i1; i += 2) {
        __m128d a = _mm_loadu_pd(above + i), b = _mm_loadu_pd(above + i + 1);
        __m128d ra = _mm_loadu_pd(root + i), rb = _mm_loadu_pd(root + i + 1);
        if (order != 1) {
            std::swap(a, b);
            std::swap(ra, rb);
        }
        const __m128d den = _mm_add_pd(ra, rb);
        const __m128d num = _mm_add_pd(_mm_add_pd(a, _mm_mul_pd(ra, rb)), b);
        // A lane whose roots are both 0 is divided by 1 and set to 0 below.
        const __m128d flat = _mm_cmpeq_pd(den, zero);
        const __m128d safe = _mm_or_pd(_mm_andnot_pd(flat, den), _mm_and_pd(flat, _mm_set1_pd(1.0)));
        const __m128d value = _mm_div_pd(_mm_mul_pd(_mm_loadu_pd(h + i), num), safe);
        _mm_storeu_pd(segment + i, _mm_andnot_pd(flat, value));
    }
#endif
    for (; i < i1; ++i) {
        const double a = order == 1 ? above[i] : above[i + 1], b = order == 1 ? above[i + 1] : above[i];
        const double ra = order == 1 ? root[i] : root[i + 1], rb = order == 1 ? root[i + 1] : root[i];
        const double den = ra + rb;
        segment[i] = den == 0.0 ? 0.0 : h[i] * (a + ra * rb + b) / den;
    }
}

namespace {

#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES)
// One slice's path sum in two lanes: lane 0 takes the intervals i0, i0 + 2, ..., lane 1 the ones in
// between; d0, a0 and r0 hold nodes i and i + 1 (difference to the energy, height, root), i the next
// interval.
struct LaneSums {
    __m128d sum, d0, a0, r0;
    int i;
};

inline __attribute__((always_inline)) LaneSums StartLanes(const double* Ecv, double E, int i0) {
    const __m128d d0 = _mm_sub_pd(_mm_loadu_pd(Ecv + i0), _mm_set1_pd(E));
    const __m128d a0 = _mm_max_pd(d0, _mm_setzero_pd());
    return {_mm_setzero_pd(), d0, a0, _mm_sqrt_pd(a0), i0};
}

// The lanes' intervals up to i1 - 1 while two remain.
void RunLanes(LaneSums& s, const double* Ecv, const double* h, double E, int i1, bool forward, double hair) {
    const __m128d energy = _mm_set1_pd(E), zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    const __m128d floor = _mm_set1_pd(-hair);
    __m128d sum = s.sum, d0 = s.d0, a0 = s.a0, r0 = s.r0;
    int i = s.i;
    for (; i + 1 < i1; i += 2) {
        // Node pair i + 2, i + 3 (i + 3 is read only when it lies on the path).
        const double e3 = i + 3 <= i1 ? Ecv[i + 3] : Ecv[i + 2];
        const __m128d d2 = _mm_sub_pd(_mm_set_pd(e3, Ecv[i + 2]), energy);
        const __m128d a2 = _mm_max_pd(d2, zero);
        const __m128d r2 = _mm_sqrt_pd(a2);
        // The far nodes of intervals i, i + 1: i + 1, i + 2.
        const __m128d d1 = _mm_shuffle_pd(d0, d2, 1);
        const __m128d a1 = _mm_shuffle_pd(a0, a2, 1);
        const __m128d r1 = _mm_shuffle_pd(r0, r2, 1);
        __m128d a = a0, b = a1, ra = r0, rb = r1;
        if (!forward) {
            std::swap(a, b);
            std::swap(ra, rb);
        }
        const __m128d den = _mm_add_pd(ra, rb);
        const __m128d num = _mm_add_pd(_mm_add_pd(a, _mm_mul_pd(ra, rb)), b);
        // A lane whose roots are both 0 is divided by 1 and left out below.
        const __m128d flat = _mm_cmpeq_pd(den, zero);
        const __m128d safe = _mm_or_pd(_mm_andnot_pd(flat, den), _mm_and_pd(flat, one));
        const __m128d value = _mm_div_pd(_mm_mul_pd(_mm_loadu_pd(h + i), num), safe);
        // The end node checked: i + 1 forward, i backward.
        const __m128d check = forward ? d1 : d0;
        const __m128d keep = _mm_andnot_pd(flat, _mm_cmpge_pd(check, floor));
        sum = _mm_add_pd(sum, _mm_and_pd(keep, value));
        d0 = d2;
        a0 = a2;
        r0 = r2;
    }
    s = {sum, d0, a0, r0, i};
}

double LaneTotal(const LaneSums& s) { return _mm_cvtsd_f64(_mm_add_sd(s.sum, _mm_unpackhi_pd(s.sum, s.sum))); }

#if defined(VELDO_WIDE_LANES)
__attribute__((target("avx"))) __m256d Join(__m128d low, __m128d high) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
}

// Two intervals of each of two slices in one 256-bit register: from the band edge less the slice's
// energy at the intervals' first nodes (d0, its positive part a0 and root r0) and at the nodes after
// them (d2, a2, r2), each lane's segment (its step times the segment's form, as `RunLanes` forms it);
// `keep` marks the lanes whose interval counts (not flat, its start in the walk's direction above the
// hair's floor). A flat lane (both roots 0) divides 0 by 0 here instead of by 1 as `RunLanes` does:
// `keep` leaves it out either way, and every other lane divides by the same number.
inline __attribute__((target("avx"), always_inline)) __m256d WideSegmentPairs(__m256d d0, __m256d a0, __m256d r0,
                                                                              __m256d d2, __m256d a2, __m256d r2,
                                                                              __m256d steps, bool forward,
                                                                              __m256d floor, __m256d* keep) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d d1 = _mm256_shuffle_pd(d0, d2, 5);
    const __m256d a1 = _mm256_shuffle_pd(a0, a2, 5);
    const __m256d r1 = _mm256_shuffle_pd(r0, r2, 5);
    __m256d a = a0, b = a1, ra = r0, rb = r1;
    if (!forward) {
        std::swap(a, b);
        std::swap(ra, rb);
    }
    const __m256d den = _mm256_add_pd(ra, rb);
    const __m256d num = _mm256_add_pd(_mm256_add_pd(a, _mm256_mul_pd(ra, rb)), b);
    // Not flat: the lanes whose roots' sum is not 0 (a sum that is not a number included).
    const __m256d notFlat = _mm256_cmp_pd(den, zero, _CMP_NEQ_UQ);
    const __m256d check = forward ? d1 : d0;
    *keep = _mm256_and_pd(notFlat, _mm256_cmp_pd(check, floor, _CMP_GE_OQ));
    return _mm256_div_pd(_mm256_mul_pd(steps, num), den);
}

// Two slices' lanes side by side in 256-bit registers (slice A low, slice B high), each lane the
// same operations on the same numbers as in `RunLanes`, as long as both slices have two intervals
// and the node after them on their paths; the lanes are left where `RunLanes` takes them up.
inline __attribute__((target("avx"), always_inline)) void RunWideLanes(LaneSums& A, LaneSums& B, const double* Ecv,
                                                                       const double* h, double EA, double EB, int i1A,
                                                                       int i1B, bool forward, double hair) {
    int ia = A.i, ib = B.i;
    if (!(ia + 3 <= i1A && ib + 3 <= i1B)) return;
    const __m256d energy = Join(_mm_set1_pd(EA), _mm_set1_pd(EB));
    const __m256d zero = _mm256_setzero_pd(), floor = _mm256_set1_pd(-hair);
    __m256d sum = Join(A.sum, B.sum), d0 = Join(A.d0, B.d0), a0 = Join(A.a0, B.a0), r0 = Join(A.r0, B.r0);
    for (; ia + 3 <= i1A && ib + 3 <= i1B; ia += 2, ib += 2) {
        const __m256d e2 =
            _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(Ecv + ia + 2)), _mm_loadu_pd(Ecv + ib + 2), 1);
        const __m256d d2 = _mm256_sub_pd(e2, energy);
        const __m256d a2 = _mm256_max_pd(d2, zero);
        const __m256d r2 = _mm256_sqrt_pd(a2);
        const __m256d steps =
            _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(h + ia)), _mm_loadu_pd(h + ib), 1);
        __m256d keep;
        const __m256d value = WideSegmentPairs(d0, a0, r0, d2, a2, r2, steps, forward, floor, &keep);
        sum = _mm256_add_pd(sum, _mm256_and_pd(keep, value));
        d0 = d2;
        a0 = a2;
        r0 = r2;
    }
    A = {_mm256_castpd256_pd128(sum), _mm256_castpd256_pd128(d0), _mm256_castpd256_pd128(a0),
         _mm256_castpd256_pd128(r0), ia};
    B = {_mm256_extractf128_pd(sum, 1), _mm256_extractf128_pd(d0, 1), _mm256_extractf128_pd(a0, 1),
         _mm256_extractf128_pd(r0, 1), ib};
}

// The ends of two slices' lanes left by `RunWideLanes`, where neither slice has more than three
// intervals left: the pair of intervals `RunLanes` would still take (where two remain) for both
// slices in one 256-bit register, then the last interval `AddRest` would take (where one remains)
// for both in one 128-bit register, each lane the same operations on the same numbers as there, the
// lanes of a slice added as `LaneTotal` adds them before its last interval. Returns false (nothing
// done) where a slice has more left.
inline __attribute__((target("avx"), always_inline)) bool FinishWideLanes(const LaneSums& A, const LaneSums& B,
                                                                          const double* Ecv, const double* h, double EA,
                                                                          double EB, int i1A, int i1B, bool forward,
                                                                          double hair, double sum[2]) {
    const int ia = A.i, ib = B.i, leftA = i1A - ia, leftB = i1B - ib;
    if (leftA > 3 || leftB > 3) return false;
    const bool pairA = leftA >= 2, pairB = leftB >= 2;
    __m256d lanes = Join(A.sum, B.sum);
    if (pairA || pairB) {
        // Node i + 2 of each slice (its last node where a slice takes no pair: read, never kept).
        const __m256d energy = Join(_mm_set1_pd(EA), _mm_set1_pd(EB));
        const __m256d zero = _mm256_setzero_pd(), floor = _mm256_set1_pd(-hair);
        const __m256d d0 = Join(A.d0, B.d0), a0 = Join(A.a0, B.a0), r0 = Join(A.r0, B.r0);
        const __m256d e2 = _mm256_set_pd(0.0, Ecv[pairB ? ib + 2 : i1B], 0.0, Ecv[pairA ? ia + 2 : i1A]);
        const __m256d d2 = _mm256_sub_pd(e2, energy);
        const __m256d a2 = _mm256_max_pd(d2, zero);
        const __m256d r2 = _mm256_sqrt_pd(a2);
        // The steps of intervals i, i + 1 (its last interval where a slice takes no pair).
        const int sa = pairA ? ia : i1A - 1, sb = pairB ? ib : i1B - 1;
        const __m256d steps = _mm256_set_pd(h[pairB ? sb + 1 : sb], h[sb], h[pairA ? sa + 1 : sa], h[sa]);
        __m256d keep;
        const __m256d value = WideSegmentPairs(d0, a0, r0, d2, a2, r2, steps, forward, floor, &keep);
        const __m256d taken =
            _mm256_castsi256_pd(_mm256_set_epi64x(pairB ? -1 : 0, pairB ? -1 : 0, pairA ? -1 : 0, pairA ? -1 : 0));
        lanes = _mm256_add_pd(lanes, _mm256_and_pd(_mm256_and_pd(taken, keep), value));
    }
    const __m128d low = _mm256_castpd256_pd128(lanes), high = _mm256_extractf128_pd(lanes, 1);
    // Each slice's lanes added, lane 0 first.
    const __m128d totals = _mm_add_pd(_mm_unpacklo_pd(low, high), _mm_unpackhi_pd(low, high));
    const bool lastA = (leftA & 1) != 0, lastB = (leftB & 1) != 0;
    if (!lastA && !lastB) {
        _mm_storeu_pd(sum, totals);
        return true;
    }
    // The last interval of each slice (computed where a slice has it already taken, never kept there).
    const int ja = i1A - 1, jb = i1B - 1;
    const __m128d energy = _mm_set_pd(EB, EA), zero = _mm_setzero_pd();
    const __m128d dx = _mm_sub_pd(_mm_set_pd(Ecv[jb], Ecv[ja]), energy);
    const __m128d dy = _mm_sub_pd(_mm_set_pd(Ecv[jb + 1], Ecv[ja + 1]), energy);
    const __m128d x = _mm_max_pd(dx, zero), y = _mm_max_pd(dy, zero);
    const __m128d a = forward ? x : y, b = forward ? y : x;
    const __m128d ra = _mm_sqrt_pd(a), rb = _mm_sqrt_pd(b);
    const __m128d den = _mm_add_pd(ra, rb);
    const __m128d flat = _mm_cmpeq_pd(den, zero);
    const __m128d safe = _mm_or_pd(_mm_andnot_pd(flat, den), _mm_and_pd(flat, _mm_set1_pd(1.0)));
    const __m128d num = _mm_add_pd(_mm_add_pd(a, _mm_mul_pd(ra, rb)), b);
    const __m128d value = _mm_div_pd(_mm_mul_pd(_mm_set_pd(h[jb], h[ja]), num), safe);
    const __m128d taken = _mm_castsi128_pd(_mm_set_epi64x(lastB ? -1 : 0, lastA ? -1 : 0));
    const __m128d keep = _mm_and_pd(taken, _mm_andnot_pd(flat, _mm_cmpge_pd(forward ? dy : dx, _mm_set1_pd(-hair))));
    _mm_storeu_pd(sum, _mm_add_pd(totals, _mm_and_pd(keep, value)));
    return true;
}

// Whether the processor (and the system) runs 512-bit vector instructions; asked once.
bool WiderLanes() {
    static const bool wider = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return wider;
}

// The 512-bit routines below fuse no product with the sum that follows it (see `RunWiderLanes`).
// (clang fuses no product across the intrinsics' separate operations: the pragmas are GCC's own.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
#endif
// The intrinsics below with a mask of every lane are the plain operations; their plain forms read an
// undefined register that this compiler reports as maybe used uninitialised.
constexpr __mmask8 kEveryLane = 0xFF;

// The 256-bit `low` and `high` as the halves of one 512-bit register.
__attribute__((target("avx512f"), always_inline)) inline __m512d Join4(__m256d low, __m256d high) {
    return _mm512_maskz_insertf64x4(kEveryLane, _mm512_castpd256_pd512(low), high, 1);
}

// The low and the high half of a 512-bit register.
__attribute__((target("avx512f"), always_inline)) inline __m256d LowHalf(__m512d v) {
    return _mm512_maskz_extractf64x4_pd(0xF, v, 0);
}
__attribute__((target("avx512f"), always_inline)) inline __m256d HighHalf(__m512d v) {
    return _mm512_maskz_extractf64x4_pd(0xF, v, 1);
}

// The two numbers at `a` in the low half, the two at `b` in the high half.
__attribute__((target("avx512f"), always_inline)) inline __m256d LoadPairs(const double* a, const double* b) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(a)), _mm_loadu_pd(b), 1);
}

// Two passes of `RunWideLanes` at a time in 512-bit registers, as long as both slices have four
// intervals and the node after them on their paths: the low half holds the pass at the lanes' present
// intervals, the high half the next pass, each lane the same operations on the same numbers as there
// (the divider and the root take eight lanes at about the cost of four where the processor has full
// 512-bit units), and the two halves are added to the lanes' sums one after the other, low first, as
// the two passes add them. The lanes are left where `RunWideLanes` takes them up. Products are not
// fused with the sums that follow them (a fused product rounds once and would change the numbers).
template <bool forward>
__attribute__((target("avx512f"), noinline)) void RunWiderLanes(LaneSums& A, LaneSums& B, const double* Ecv,
                                                                const double* h, double EA, double EB, int i1A,
                                                                int i1B, double hair) {
    int ia = A.i, ib = B.i;
    if (!(ia + 5 <= i1A && ib + 5 <= i1B)) return;
    const __m256d energyHalf = _mm256_set_pd(EB, EB, EA, EA);
    const __m512d energy = Join4(energyHalf, energyHalf);
    const __m512d zero = _mm512_setzero_pd(), floor = _mm512_set1_pd(-hair);
    __m256d sum = _mm256_insertf128_pd(_mm256_castpd128_pd256(A.sum), B.sum, 1);
    __m256d d0 = _mm256_insertf128_pd(_mm256_castpd128_pd256(A.d0), B.d0, 1);
    __m256d a0 = _mm256_insertf128_pd(_mm256_castpd128_pd256(A.a0), B.a0, 1);
    __m256d r0 = _mm256_insertf128_pd(_mm256_castpd128_pd256(A.r0), B.r0, 1);
    for (; ia + 5 <= i1A && ib + 5 <= i1B; ia += 4, ib += 4) {
        // Nodes i + 2 .. i + 5 of both slices: the far nodes of the two passes.
        const __m512d e2 = Join4(LoadPairs(Ecv + ia + 2, Ecv + ib + 2), LoadPairs(Ecv + ia + 4, Ecv + ib + 4));
        const __m512d d2 = _mm512_sub_pd(e2, energy);
        const __m512d a2 = _mm512_maskz_max_pd(kEveryLane, d2, zero);
        const __m512d r2 = _mm512_maskz_sqrt_pd(kEveryLane, a2);
        // Nodes i .. i + 3: the near nodes of the two passes.
        const __m512d dn = Join4(d0, LowHalf(d2));
        const __m512d an = Join4(a0, LowHalf(a2));
        const __m512d rn = Join4(r0, LowHalf(r2));
        const __m512d steps = Join4(LoadPairs(h + ia, h + ib), LoadPairs(h + ia + 2, h + ib + 2));
        const __m512d d1 = _mm512_shuffle_pd(dn, d2, 0x55);
        const __m512d a1 = _mm512_shuffle_pd(an, a2, 0x55);
        const __m512d r1 = _mm512_shuffle_pd(rn, r2, 0x55);
        const __m512d a = forward ? an : a1, b = forward ? a1 : an;
        const __m512d ra = forward ? rn : r1, rb = forward ? r1 : rn;
        const __m512d den = _mm512_add_pd(ra, rb);
        const __m512d num = _mm512_add_pd(_mm512_add_pd(a, _mm512_mul_pd(ra, rb)), b);
        const __m512d check = forward ? d1 : dn;
        const __mmask8 keep = static_cast<__mmask8>(_mm512_cmp_pd_mask(den, zero, _CMP_NEQ_UQ) &
                                                    _mm512_cmp_pd_mask(check, floor, _CMP_GE_OQ));
        // A lane left out is +0, as the and with the mask of `RunWideLanes` leaves it.
        const __m512d value = _mm512_maskz_mov_pd(keep, _mm512_div_pd(_mm512_mul_pd(steps, num), den));
        sum = _mm256_add_pd(sum, LowHalf(value));
        sum = _mm256_add_pd(sum, HighHalf(value));
        d0 = HighHalf(d2);
        a0 = HighHalf(a2);
        r0 = HighHalf(r2);
    }
    A = {_mm256_castpd256_pd128(sum), _mm256_castpd256_pd128(d0), _mm256_castpd256_pd128(a0),
         _mm256_castpd256_pd128(r0), ia};
    B = {_mm256_extractf128_pd(sum, 1), _mm256_extractf128_pd(d0, 1), _mm256_extractf128_pd(a0, 1),
         _mm256_extractf128_pd(r0, 1), ib};
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

// Two slices' sums through the lanes side by side, start to end in one pass; where a slice has more
// than three intervals left after the wide lanes, false with both slices' lanes as `RunWideLanes`
// leaves them. The direction is a template argument, so that the lanes' loop holds no test of it.
template <bool forward>
__attribute__((target("avx"))) bool WidePair(const double* Ecv, const double* h, const double E[2], const int i0[2],
                                             const int i1[2], double hair, LaneSums s[2], double sum[2]) {
    LaneSums A = StartLanes(Ecv, E[0], i0[0]), B = StartLanes(Ecv, E[1], i0[1]);
    if (WiderLanes()) RunWiderLanes<forward>(A, B, Ecv, h, E[0], E[1], i1[0], i1[1], hair);
    RunWideLanes(A, B, Ecv, h, E[0], E[1], i1[0], i1[1], forward, hair);
    if (FinishWideLanes(A, B, Ecv, h, E[0], E[1], i1[0], i1[1], forward, hair, sum)) return true;
    s[0] = A;
    s[1] = B;
    return false;
}
#endif
#endif

// The intervals from i on, one at a time, added to `total`.
double AddRest(double total, const double* Ecv, const double* h, double E, int i, int i1, bool forward,
               double hair) {
    for (; i < i1; ++i) {
        const double checked = forward ? Ecv[i + 1] - E : Ecv[i] - E;
        if (!(checked >= -hair)) continue;
        const double x = std::max(0.0, Ecv[i] - E), y = std::max(0.0, Ecv[i + 1] - E);
        const double a = forward ? x : y, b = forward ? y : x;
        const double ra = std::sqrt(a), rb = std::sqrt(b);
        const double den = ra + rb;
        total += den == 0.0 ? 0.0 : h[i] * (a + ra * rb + b) / den;
    }
    return total;
}

}  // namespace

double WKBPathSum(const double* Ecv, const double* h, double E, int i0, int i1, int order, double hair) {
    if (i1 <= i0) return 0.0;
    const bool forward = order == 1;
    double total = 0.0;
    int i = i0;
#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES)
    if (i + 1 < i1) {
        LaneSums s = StartLanes(Ecv, E, i);
        RunLanes(s, Ecv, h, E, i1, forward, hair);
        total = LaneTotal(s);
        i = s.i;
    }
#endif
    return AddRest(total, Ecv, h, E, i, i1, forward, hair);
}

void WKBPathSumPair(const double* Ecv, const double* h, const double E[2], const int i0[2], const int i1[2],
                    int order, double hair, double sum[2]) {
#if defined(VELDO_WIDE_LANES)
    if (i0[0] + 1 < i1[0] && i0[1] + 1 < i1[1] && WideLanes()) {
        const bool forward = order == 1;
        LaneSums s[2];
        const bool whole = forward ? WidePair<true>(Ecv, h, E, i0, i1, hair, s, sum)
                                   : WidePair<false>(Ecv, h, E, i0, i1, hair, s, sum);
        if (whole) return;
        for (int t = 0; t < 2; ++t) {
            RunLanes(s[t], Ecv, h, E[t], i1[t], forward, hair);
            sum[t] = AddRest(LaneTotal(s[t]), Ecv, h, E[t], s[t].i, i1[t], forward, hair);
        }
        return;
    }
#endif
    for (int t = 0; t < 2; ++t) sum[t] = WKBPathSum(Ecv, h, E[t], i0[t], i1[t], order, hair);
}

bool WKBPathSumsPaired() {
#if defined(VELDO_WIDE_LANES)
    return WideLanes();
#else
    return false;
#endif
}
