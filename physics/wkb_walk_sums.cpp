// The path sums of a contact walk's slices with the stretch far above the slice taken by blocks:
// the blocks' moments, their series and the merging of neighbours.
#include "physics/intraband_tunnelling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include "physics/intraband_internal.h"
#include "physics/vector_clones.h"

#if defined(VELDO_WIDE_LANES)
using intraband::WideLanes;
#endif

namespace {

// The series' tables: 3/2 binom(1/2, j) j! (a block keeps its moments divided by j!), 1/j!, and
// for each count of terms K the largest ratio spread / X at which K terms keep the truncation
// within `TruncationBound` (a block far above the slice needs fewer terms).
struct SeriesTables {
    static constexpr int K = WKBWalkSums::kTerms;
    std::array<double, K + 1> half{};
    std::array<double, K> weight{};
    std::array<double, K + 1> inverseFactorial{};
    std::array<double, K + 1> reach{};
    SeriesTables() {
        half[0] = 1.0;
        for (int j = 1; j <= K; ++j) half[j] = half[j - 1] * (0.5 - (j - 1)) / j;
        double factorial = 1.0;
        for (int j = 0; j <= K; ++j) {
            if (j > 0) factorial *= j;
            if (j < K) weight[j] = 1.5 * half[j] * factorial;
            inverseFactorial[j] = 1.0 / factorial;
        }
        const double rho = WKBWalkSums::kRatio;
        auto bound = [&](int terms, double r) {
            return std::fabs(half[terms]) * std::pow(r, terms) / std::pow(1.0 - r, 1.5);
        };
        const double target = bound(K, rho);
        for (int terms = 1; terms < K; ++terms) {
            double lo = 0.0, hi = rho;  // bound(terms, lo) <= target < bound(terms, hi)
            for (int it = 0; it < 200; ++it) {
                const double mid = 0.5 * (lo + hi);
                (bound(terms, mid) <= target ? lo : hi) = mid;
            }
            reach[terms] = lo * (1.0 - 1e-9);
        }
        reach[K] = rho;
    }
};

const SeriesTables& Tables() {
    static const SeriesTables tables;
    return tables;
}

constexpr int kRun = WKBWalkSums::kLeaf;
constexpr int kOrders = WKBWalkSums::kTerms;
// Zeros before and after a join's shift powers (the wide join reads up to 3 before and 2 after).
constexpr int kJoinPadding = 4;
static_assert(kRun % 2 == 0);

// A run's moments of order 1 and up divided by j!: int_0^1 (p + (q - p) t)^j dt =
// (p^j + p^(j-1) q + ... + q^j) / (j + 1) for each interval (node heights p, q about the centre),
// weighted by its step; the run's intervals side by side, order by order, the weighted sum in two
// alternating chains.
VELDO_VECTOR_CLONES void RunMoments(const double* p, const double* q, const double* hh, const double* inverseFactorial,
                                    double* moments) {
    double power[kRun], P[kRun];
    for (int i = 0; i < kRun; ++i) power[i] = P[i] = 1.0;
    for (int j = 1; j < kOrders; ++j) {
        for (int i = 0; i < kRun; ++i) {
            power[i] *= p[i];
            P[i] = q[i] * P[i] + power[i];
        }
#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES)
        __m128d chains = _mm_setzero_pd();
        for (int i = 0; i < kRun; i += 2)
            chains = _mm_add_pd(chains, _mm_mul_pd(_mm_loadu_pd(hh + i), _mm_loadu_pd(P + i)));
        const double even = _mm_cvtsd_f64(chains), odd = _mm_cvtsd_f64(_mm_unpackhi_pd(chains, chains));
#else
        double even = 0.0, odd = 0.0;
        for (int i = 0; i < kRun; i += 2) {
            even += hh[i] * P[i];
            odd += hh[i + 1] * P[i + 1];
        }
#endif
        moments[j] = (even + odd) * inverseFactorial[j + 1];
    }
}

// Two neighbours' moments (divided by j!) about the joined centre: N'_j = sum_r N_r e_(j - r) for
// each part, e its shift's powers over their factorials, the terms of each order taken in rising r;
// the orders side by side. `joined` may be either part's moments.
VELDO_VECTOR_CLONES void ShiftAndJoin(const double* ex, const double* mx, const double* ey, const double* my,
                                      double* joined) {
    double vx[kOrders], vy[kOrders];
    for (int j = 0; j < kOrders; ++j) vx[j] = vy[j] = 0.0;
    for (int r = 0; r < kOrders; ++r) {
        const double xr = mx[r], yr = my[r];
        for (int j = r; j < kOrders; ++j) {
            vx[j] += ex[j - r] * xr;
            vy[j] += ey[j - r] * yr;
        }
    }
    for (int j = 0; j < kOrders; ++j) joined[j] = vx[j] + vy[j];
}

#if defined(VELDO_WIDE_LANES)
// `RunMoments` with the run's intervals four to a register: each interval's powers and sums the same
// operations, the weighted sum the same two chains added in the same order.
__attribute__((target("avx"))) void RunMomentsWide(const double* p, const double* q, const double* hh,
                                                   const double* inverseFactorial, double* moments) {
    static_assert(kRun == 16);
    __m256d power[4], P[4], pp[4], qq[4], steps[4];
    for (int g = 0; g < 4; ++g) {
        power[g] = P[g] = _mm256_set1_pd(1.0);
        pp[g] = _mm256_loadu_pd(p + 4 * g);
        qq[g] = _mm256_loadu_pd(q + 4 * g);
        steps[g] = _mm256_loadu_pd(hh + 4 * g);
    }
    for (int j = 1; j < kOrders; ++j) {
        __m128d chains = _mm_setzero_pd();
        for (int g = 0; g < 4; ++g) {
            power[g] = _mm256_mul_pd(power[g], pp[g]);
            P[g] = _mm256_add_pd(_mm256_mul_pd(qq[g], P[g]), power[g]);
            const __m256d terms = _mm256_mul_pd(steps[g], P[g]);
            chains = _mm_add_pd(chains, _mm256_castpd256_pd128(terms));
            chains = _mm_add_pd(chains, _mm256_extractf128_pd(terms, 1));
        }
        const double even = _mm_cvtsd_f64(chains), odd = _mm_cvtsd_f64(_mm_unpackhi_pd(chains, chains));
        moments[j] = (even + odd) * inverseFactorial[j + 1];
    }
}

// `ShiftAndJoin` four orders at a time: each order's terms the same products added in the same
// order (rising r, from 0); a lane whose order lies below r adds +0 (a sum from +0 is never -0, so
// that leaves it as it is). The shifts' powers `ex`, `ey` are read from 3 places before their first
// to 2 past their last.
constexpr int kJoinGroups = (kOrders + 3) / 4;

template <int r>
__attribute__((target("avx"), always_inline)) inline void JoinOrder(const double* ex, const double* ey, double xr,
                                                                    double yr, __m256d* vx, __m256d* vy) {
    const __m256d bx = _mm256_set1_pd(xr), by = _mm256_set1_pd(yr);
    constexpr int first = r / 4;
    // The lanes of the first group at or above order r.
    const __m256d above =
        _mm256_castsi256_pd(_mm256_set_epi64x(4 * first + 3 >= r ? -1 : 0, 4 * first + 2 >= r ? -1 : 0,
                                              4 * first + 1 >= r ? -1 : 0, 4 * first >= r ? -1 : 0));
    for (int g = first; g < kJoinGroups; ++g) {
        __m256d tx = _mm256_mul_pd(_mm256_loadu_pd(ex + 4 * g - r), bx);
        __m256d ty = _mm256_mul_pd(_mm256_loadu_pd(ey + 4 * g - r), by);
        if (g == first && r % 4 != 0) {
            tx = _mm256_and_pd(tx, above);
            ty = _mm256_and_pd(ty, above);
        }
        vx[g] = _mm256_add_pd(vx[g], tx);
        vy[g] = _mm256_add_pd(vy[g], ty);
    }
}

template <int... r>
__attribute__((target("avx"), always_inline)) inline void JoinOrders(const double* ex, const double* ey,
                                                                     const double* mx, const double* my, __m256d* vx,
                                                                     __m256d* vy, std::integer_sequence<int, r...>) {
    (JoinOrder<r>(ex, ey, mx[r], my[r], vx, vy), ...);
}

__attribute__((target("avx"))) void ShiftAndJoinWide(const double* ex, const double* mx, const double* ey,
                                                     const double* my, double* joined) {
    __m256d vx[kJoinGroups], vy[kJoinGroups];
    for (int g = 0; g < kJoinGroups; ++g) vx[g] = vy[g] = _mm256_setzero_pd();
    JoinOrders(ex, ey, mx, my, vx, vy, std::make_integer_sequence<int, kOrders>{});
    alignas(32) double out[4 * kJoinGroups];
    for (int g = 0; g < kJoinGroups; ++g) _mm256_store_pd(out + 4 * g, _mm256_add_pd(vx[g], vy[g]));
    for (int j = 0; j < kOrders; ++j) joined[j] = out[j];
}
#endif

#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES)
// A block's series of terms 0 .. top (each kept twice) at two slices, u = 1 / X of each in the two
// lanes: Horner's scheme from the top term down, each step written out (no loop to keep).
__m128d HornerPair(const double* series, int top, __m128d u) {
    static_assert(WKBWalkSums::kTerms == 18);
    __m128d poly = _mm_load_pd(series + 2 * top);
    switch (top) {
        case 17: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 32)); [[fallthrough]];
        case 16: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 30)); [[fallthrough]];
        case 15: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 28)); [[fallthrough]];
        case 14: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 26)); [[fallthrough]];
        case 13: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 24)); [[fallthrough]];
        case 12: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 22)); [[fallthrough]];
        case 11: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 20)); [[fallthrough]];
        case 10: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 18)); [[fallthrough]];
        case 9: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 16)); [[fallthrough]];
        case 8: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 14)); [[fallthrough]];
        case 7: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 12)); [[fallthrough]];
        case 6: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 10)); [[fallthrough]];
        case 5: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 8)); [[fallthrough]];
        case 4: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 6)); [[fallthrough]];
        case 3: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 4)); [[fallthrough]];
        case 2: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 2)); [[fallthrough]];
        case 1: poly = _mm_add_pd(_mm_mul_pd(poly, u), _mm_load_pd(series + 0)); [[fallthrough]];
        default: break;
    }
    return poly;
}
#endif

}  // namespace

double WKBWalkSums::TruncationBound() {
    return std::fabs(Tables().half[kTerms]) * std::pow(kRatio, kTerms) / std::pow(1.0 - kRatio, 1.5);
}

void WKBWalkSums::Start(const double* Ecv, const double* h, int N, int k, int order) {
    Ecv_ = Ecv;
    h_ = h;
    nodes_ = std::clamp(N, 0, MAX_NUM_MESHPOINTS);
    k_ = k;
    order_ = order == 1 ? 1 : -1;
    count_ = covered_ = 0;
    candidate_ = -1;
    expandedIntervals = 0;
    lastEnergy_ = std::numeric_limits<double>::infinity();
}

// Whether a block whose node band edges lie in [low, high] has its series at energy E, centre and
// spread formed as here (a band edge that is not a number never holds).
bool WKBWalkSums::Holds(double low, double high, double E) {
    const double c = 0.5 * (low + high);
    const double X = c - E;
    return X > 0.0 && std::max(high - c, c - low) <= kRatio * X;
}

void WKBWalkSums::Settle(Block& b, double low, double high) {
    b.low = low;
    b.high = high;
    b.centre = 0.5 * (low + high);
    b.spread = std::max(high - b.centre, b.centre - low);
}

void WKBWalkSums::Prepare(Block& b) {
    const SeriesTables& t = Tables();
    for (int j = 0; j < kTerms; ++j) b.series[2 * j] = b.series[2 * j + 1] = t.weight[j] * b.moments[j];
}

int WKBWalkSums::Length(int m) const { return std::min(std::abs(m - k_), std::max(nodes_ - 1, 0)); }

void WKBWalkSums::Update(double E, int length) {
    const SeriesTables& t = Tables();
    if (!(E <= lastEnergy_) || covered_ > length) count_ = covered_ = 0;  // not below the last slice
    lastEnergy_ = E;
    // Runs of kLeaf intervals join the blocks while they hold at this energy.
    while (covered_ + kLeaf <= length && count_ < kMaxBlocks) {
        if (candidate_ != covered_) {
            // The run's nodes: the near node of its first interval, the far node of each.
            double low = Ecv_[order_ == 1 ? Interval(covered_) : Interval(covered_) + 1], high = low;
            for (int i = covered_; i < covered_ + kLeaf; ++i) {
                const int n = order_ == 1 ? Interval(i) + 1 : Interval(i);
                low = std::min(low, Ecv_[n]);
                high = std::max(high, Ecv_[n]);
            }
            candidate_ = covered_;
            candidateLow_ = low;
            candidateHigh_ = high;
        }
        if (!Holds(candidateLow_, candidateHigh_, E)) break;
        Block& b = blocks_[count_++];
        b.from = covered_;
        b.to = covered_ + kLeaf;
        Settle(b, candidateLow_, candidateHigh_);
        // int_0^1 (p + (q - p) t)^j dt = (p^j + p^(j-1) q + ... + q^j) / (j + 1), divided by j!; the
        // run's intervals side by side, order by order.
        std::array<double, kLeaf> p, q, hh;  // every entry set below
        double width = 0.0;
        for (int i = 0; i < kLeaf; ++i) {
            const int at = Interval(b.from + i);
            p[i] = Ecv_[at] - b.centre;
            q[i] = Ecv_[at + 1] - b.centre;
            hh[i] = h_[at];
            width += hh[i];
        }
        b.moments[0] = width;
#if defined(VELDO_WIDE_LANES)
        if (WideLanes())
            RunMomentsWide(p.data(), q.data(), hh.data(), t.inverseFactorial.data(), b.moments.data());
        else
#endif
            RunMoments(p.data(), q.data(), hh.data(), t.inverseFactorial.data(), b.moments.data());
        Prepare(b);
        covered_ = b.to;
    }
    // Neighbours merge where the joined block holds: about the joined centre the moments divided by
    // j! are the convolutions N'_j = sum_r N_r s^(j - r) / (j - r)!, s the shift of a part's centre.
    for (int a = 0; a + 1 < count_;) {
        Block &x = blocks_[a], &y = blocks_[a + 1];
        const double low = std::min(x.low, y.low), high = std::max(x.high, y.high);
        if (!Holds(low, high, E)) {
            ++a;
            continue;
        }
        // The shifts' powers over their factorials, between leading and trailing zeros.
        std::array<double, kJoinPadding + kTerms + kJoinPadding> exPadded{}, eyPadded{};
        double* ex = exPadded.data() + kJoinPadding;
        double* ey = eyPadded.data() + kJoinPadding;
        const double centre = 0.5 * (low + high);
        const double sx = x.centre - centre, sy = y.centre - centre;
        ex[0] = ey[0] = 1.0;
        for (int j = 1; j < kTerms; ++j) {
            ex[j] = ex[j - 1] * sx / j;
            ey[j] = ey[j - 1] * sy / j;
        }
#if defined(VELDO_WIDE_LANES)
        if (WideLanes())
            ShiftAndJoinWide(ex, x.moments.data(), ey, y.moments.data(), x.moments.data());
        else
#endif
            ShiftAndJoin(ex, x.moments.data(), ey, y.moments.data(), x.moments.data());
        x.to = y.to;
        Settle(x, low, high);
        Prepare(x);
        for (int b = a + 1; b + 1 < count_; ++b) blocks_[b] = blocks_[b + 1];
        --count_;
    }
}

// The terms that keep a block's remainder within the bound at ratio r = spread / X.
int WKBWalkSums::Terms(double r) {
    const SeriesTables& t = Tables();
    int terms = kTerms;
    while (terms > 1 && r <= t.reach[terms - 1]) --terms;
    return terms;
}

double WKBWalkSums::Sum(double E, int m, double hair) {
    const int length = Length(m);
    Update(E, length);
    double total = 0.0;
    for (int a = 0; a < count_; ++a) {
        const Block& b = blocks_[a];
        const double X = b.centre - E;
        const double u = 1.0 / X;
        const int terms = Terms(b.spread * u);
        double poly;
#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES)
        // The even and odd terms side by side in u^2 (a term more where the count is odd: a smaller
        // remainder), half the chain of a plain Horner scheme.
        static_assert(kTerms % 2 == 0);
        const __m128d u2 = _mm_set1_pd(u * u);
        int pair = (terms - 1) / 2;
        // Terms 2 pair and 2 pair + 1 side by side.
        const double* series = b.series.data();
        __m128d acc = _mm_unpacklo_pd(_mm_load_pd(series + 4 * pair), _mm_load_pd(series + 4 * pair + 2));
        while (--pair >= 0)
            acc = _mm_add_pd(_mm_mul_pd(acc, u2),
                             _mm_unpacklo_pd(_mm_load_pd(series + 4 * pair), _mm_load_pd(series + 4 * pair + 2)));
        poly = _mm_cvtsd_f64(acc) + _mm_cvtsd_f64(_mm_unpackhi_pd(acc, acc)) * u;
#else
        poly = b.series[2 * (terms - 1)];
        for (int j = terms - 2; j >= 0; --j) poly = poly * u + b.series[2 * j];
#endif
        total += std::sqrt(X) * poly;
    }
    expandedIntervals += covered_;
    if (covered_ < length) {
        const int lo = order_ == 1 ? k_ + covered_ : m, hi = order_ == 1 ? m : k_ - covered_;
        if (hi - lo >= 8 && WKBPathSumsPaired()) {
            // The two halves side by side, each summed as `WKBPathSum` sums it.
            const double energies[2] = {E, E};
            const int from[2] = {lo, (lo + hi) / 2}, to[2] = {(lo + hi) / 2, hi};
            double halves[2];
            WKBPathSumPair(Ecv_, h_, energies, from, to, order_, hair, halves);
            total += halves[0] + halves[1];
        } else {
            total += WKBPathSum(Ecv_, h_, E, lo, hi, order_, hair);
        }
    }
    return total;
}

void WKBWalkSums::SumPair(const double E[2], const int m[2], double hair, double sum[2]) {
    const int length[2] = {Length(m[0]), Length(m[1])};
    if (!(E[1] <= E[0]) || length[1] < length[0] || !WKBPathSumsPaired()) {
        // The second slice alone, directly: the blocks stay those of the first.
        sum[0] = Sum(E[0], m[0], hair);
        sum[1] = WKBPathSum(Ecv_, h_, E[1], std::min(k_, m[1]), std::max(k_, m[1]), order_, hair);
        return;
    }
    // The blocks of the first slice hold for the second (it lies no higher, its path no shorter).
    Update(E[0], length[0]);
    double total[2] = {0.0, 0.0};
#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES)
    __m128d both = _mm_setzero_pd();
    const __m128d energies = _mm_set_pd(E[1], E[0]);
    for (int a = 0; a < count_; ++a) {
        const Block& b = blocks_[a];
        const __m128d X = _mm_sub_pd(_mm_set1_pd(b.centre), energies);
        const __m128d u = _mm_div_pd(_mm_set1_pd(1.0), X);
        // The first slice lies higher: its ratio is the larger one.
        const __m128d poly = HornerPair(b.series.data(), Terms(b.spread * _mm_cvtsd_f64(u)) - 1, u);
        both = _mm_add_pd(both, _mm_mul_pd(_mm_sqrt_pd(X), poly));
    }
    total[0] = _mm_cvtsd_f64(both);
    total[1] = _mm_cvtsd_f64(_mm_unpackhi_pd(both, both));
#else
    for (int a = 0; a < count_; ++a) {
        const Block& b = blocks_[a];
        for (int s = 0; s < 2; ++s) {
            const double X = b.centre - E[s], u = 1.0 / X;
            int j = Terms(b.spread / (b.centre - E[0])) - 1;
            double poly = b.series[2 * j];
            while (--j >= 0) poly = poly * u + b.series[2 * j];
            total[s] += std::sqrt(X) * poly;
        }
    }
#endif
    expandedIntervals += 2L * covered_;
    int from[2], to[2];
    for (int s = 0; s < 2; ++s) {
        from[s] = order_ == 1 ? k_ + covered_ : m[s];
        to[s] = order_ == 1 ? m[s] : k_ - covered_;
    }
    if (to[0] > from[0] && to[1] > from[1]) {
        double rest[2];
        WKBPathSumPair(Ecv_, h_, E, from, to, order_, hair, rest);
        for (int s = 0; s < 2; ++s) sum[s] = total[s] + rest[s];
    } else {
        for (int s = 0; s < 2; ++s)
            sum[s] = total[s] + (to[s] > from[s] ? WKBPathSum(Ecv_, h_, E[s], from[s], to[s], order_, hair) : 0.0);
    }
}
