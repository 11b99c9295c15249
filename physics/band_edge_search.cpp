// The band-edge searches of the tunnelling walks: the lowest node of a walk and the bottom of a
// barrier, several nodes at a time.
#include "physics/intraband_tunnelling.h"

#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first node from k in direction `dir` (to the mesh's end) whose band edge equals `value`; k
// where none does. Several nodes at a time.
int FirstNodeAt(const double* Ecv, int N, int k, int dir, double value) {
    int i = k;
#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES)
    const __m128d v = _mm_set1_pd(value);
    // Four nodes at a time, each pair's mask in two bits (the nearer pair low), then two at a time.
    if (dir == 1) {
        for (; i + 4 <= N; i += 4) {
            const int mask = _mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(Ecv + i), v)) |
                             _mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(Ecv + i + 2), v)) << 2;
            if (mask != 0) return i + std::countr_zero(static_cast<unsigned>(mask));
        }
        for (; i + 2 <= N; i += 2) {
            const int mask = _mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(Ecv + i), v));
            if (mask != 0) return (mask & 1) != 0 ? i : i + 1;
        }
    } else {
        for (; i - 3 >= 0 && i < N; i -= 4) {
            // Bits 3, 2, 1, 0: nodes i, i - 1, i - 2, i - 3.
            const int mask = _mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(Ecv + i - 3), v)) |
                             _mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(Ecv + i - 1), v)) << 2;
            if (mask != 0) return i - 3 + (31 - std::countl_zero(static_cast<unsigned>(mask)));
        }
        for (; i - 1 >= 0 && i < N; i -= 2) {
            const int mask = _mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(Ecv + i - 1), v));  // nodes i - 1, i
            if (mask != 0) return (mask & 2) != 0 ? i : i - 1;
        }
    }
#endif
    for (; i >= 0 && i < N; i += dir)
        if (Ecv[i] == value) return i;
    return k;
}

}  // namespace

// The lowest value first, several nodes at a time, then its first node in the walk's order.
int LowestNode(const double* Ecv, int N, int k, int dir) {
    double lowest = Ecv[k];
    if (!(lowest == lowest)) return k;
    int j = 0;
#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES)
    // _mm_min_pd keeps its second operand where the first is not a number. Four running minima, so
    // that each waits on its own minimum only every eighth node.
    __m128d a = _mm_set1_pd(lowest), b = a, c = a, d = a;
    for (; j + 8 <= N; j += 8) {
        a = _mm_min_pd(_mm_loadu_pd(Ecv + j), a);
        b = _mm_min_pd(_mm_loadu_pd(Ecv + j + 2), b);
        c = _mm_min_pd(_mm_loadu_pd(Ecv + j + 4), c);
        d = _mm_min_pd(_mm_loadu_pd(Ecv + j + 6), d);
    }
    a = _mm_min_pd(_mm_min_pd(a, b), _mm_min_pd(c, d));
    const double x = _mm_cvtsd_f64(a), y = _mm_cvtsd_f64(_mm_unpackhi_pd(a, a));
    lowest = y < x ? y : x;
#endif
    for (; j < N; ++j)
        if (Ecv[j] < lowest) lowest = Ecv[j];
    return FirstNodeAt(Ecv, N, k, dir, lowest);
}

// The lowest value at or above the floor first, several nodes at a time (a minimum picks one of its
// values, so the order does not matter; a node below the floor or not a number never lies below the
// band edge at t), then its first node in the walk's order: the scan holds that node at its end, since
// it moves only to a strictly lower node.
int LowestNodeAtOrAbove(const double* Ecv, int N, int t, int dir, double floor) {
    const double first = Ecv[t];
    if (!(first == first)) return t;
    const int lo = dir == 1 ? t : 0, hi = dir == 1 ? N : t + 1;  // the nodes [lo, hi) from t on
    double lowest = first;
    int j = lo;
#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES)
    // A node below the floor (or not a number) counts as +infinity, which never lies below `first`.
    const __m128d bottom = _mm_set1_pd(floor), none = _mm_set1_pd(std::numeric_limits<double>::infinity());
    __m128d lanes[4] = {_mm_set1_pd(first), _mm_set1_pd(first), _mm_set1_pd(first), _mm_set1_pd(first)};
    for (; j + 8 <= hi; j += 8)
        for (int g = 0; g < 4; ++g) {
            const __m128d x = _mm_loadu_pd(Ecv + j + 2 * g);
            const __m128d keep = _mm_cmpge_pd(x, bottom);
            lanes[g] = _mm_min_pd(lanes[g], _mm_or_pd(_mm_and_pd(keep, x), _mm_andnot_pd(keep, none)));
        }
    const __m128d a = _mm_min_pd(_mm_min_pd(lanes[0], lanes[1]), _mm_min_pd(lanes[2], lanes[3]));
    const double x = _mm_cvtsd_f64(a), y = _mm_cvtsd_f64(_mm_unpackhi_pd(a, a));
    lowest = y < x ? y : x;
#endif
    for (; j < hi; ++j)
        if (Ecv[j] >= floor && Ecv[j] < lowest) lowest = Ecv[j];
    if (!(lowest < first)) return t;
    return FirstNodeAt(Ecv, N, t, dir, lowest);
}
