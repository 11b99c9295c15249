#include "physics/intraband_tunnelling.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/sparse_list.h"
#include "physics/libm_kernels.h"
#include "physics/tunnelling.h"
#include "physics/vector_clones.h"
#include "ui/format.h"

namespace {

constexpr double kCutOff = 1e-6;
// A contact walk sums a path of at least this many intervals by blocks (shorter ones have no block
// far enough above the slice to pay for its series).
constexpr int kBlockedPath = 2 * WKBWalkSums::kLeaf;
// A contact walk also ends once every slice still ahead, together, weighs less than one rounding
// unit of the emission over the barrier at the contact (weight 1 in the walk's units).
constexpr double kNegligibleWeight = 0x1p-53;
constexpr int kReducedMassRule = 4;  // the pairwise reduced mass: the carried mass can fall without bound

using NodeArray = std::array<double, MAX_NUM_MESHPOINTS>;

// Work storage of the kernels, kept between calls: one evaluation runs on one thread.
struct TunnelWork {
    NodeArray Ecv{};
    NodeArray emerging{};  // contact walk: the slice currents emerging at each node, then their sums beyond it
    NodeArray lightest{};  // contact walk: the smallest node mass from each node to the walk's end
    // Contact walk: its elements, gathered per position in the order of the walk and handed to the
    // list once it is done, row by row (the list takes ascending positions at no search cost): the
    // contact's row by column, and node m's own element and the one to its emergence neighbour m - dir.
    // `emerging` and the marks of the gathered positions are zero between walks.
    NodeArray contactRow{};
    NodeArray nodeOwn{};
    NodeArray nodeBefore{};
    std::array<unsigned char, MAX_NUM_MESHPOINTS> inContactRow{};
    std::array<unsigned char, MAX_NUM_MESHPOINTS> inNodeOwn{};
    std::array<unsigned char, MAX_NUM_MESHPOINTS> inNodeBefore{};
    // Contact walk: its gathered elements in ascending positions, handed to the list in one pass.
    std::array<int, 3 * MAX_NUM_MESHPOINTS> handRows{};
    std::array<int, 3 * MAX_NUM_MESHPOINTS> handColumns{};
    std::array<double, 3 * MAX_NUM_MESHPOINTS> handValues{};
    std::array<int, MAX_NUM_MESHPOINTS> minima{};
    std::array<int, MAX_NUM_MESHPOINTS> maxima{};
    // One slice's path: each node's height above the slice and its root, each interval's segment.
    NodeArray above{};
    NodeArray root{};
    NodeArray segment{};
    // A contact walk's long paths, far stretches by blocks.
    WKBWalkSums walkSums;
};

TunnelWork& Work() {
    static TunnelWork work;
    return work;
}

int Nodes(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }
int Layers(const CalculationVariables& cv) { return std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS); }

// The distance of a band edge above an energy; a negative distance of a rounding hair counts as 0.
double Above(double edge, double energy) { return std::max(0.0, edge - energy); }

// Whether node k is the first or the last node of a layer (the contact nodes included).
bool BoundaryNode(const CalculationVariables& cv, int k) {
    const int L = Layers(cv);
    for (int l = 0; l < L; ++l)
        if (k == cv.mesh.firstPoint[l] || k == cv.mesh.lastPoint[l]) return true;
    return false;
}

// The layer holding node k: the last layer whose first node is at or before k.
int LayerOf(const CalculationVariables& cv, int k) {
    const int L = Layers(cv);
    int layer = 0;
    for (int l = 0; l < L; ++l)
        if (cv.mesh.firstPoint[l] <= k) layer = l;
    return layer;
}

// The segments of one slice's path into the work storage; `shortened` replaces the step of
// interval `cut`.
void PathSegments(const double* Ecv, const double* h, double E, int i0, int i1, int order, TunnelWork& w,
                  int cut = -1, double shortened = 0.0) {
    WKBPathSegments(Ecv, h, E, i0, i1, order, w.above.data(), w.root.data(), w.segment.data());
    if (cut >= 0 && cut >= i0 && cut < i1 && cut + 1 < MAX_NUM_MESHPOINTS) {
        const double a = order == 1 ? w.above[cut] : w.above[cut + 1];
        const double b = order == 1 ? w.above[cut + 1] : w.above[cut];
        w.segment[cut] = WKBSegment(shortened, a, b);
    }
}

void Add(SparseList* list, int row, int column, double value) {
    if (list != nullptr) AddSparseElementToList(list, row, column, value);
}

// Adds `value` at node `l` of a gathered row, in the order of the additions.
void Gather(NodeArray& values, std::array<unsigned char, MAX_NUM_MESHPOINTS>& present, int l, double value) {
    if (present[l]) {
        values[l] += value;
    } else {
        values[l] = value;
        present[l] = 1;
    }
}

struct CarrierView {
    const NodeArray& w;
    const NodeArray& E;    // exp(psi) or exp(-psi)
    const NodeArray& fac;  // band-edge density factor
    const NodeArray& mass;
    const NodeArray& vth;
    const std::array<double, MAX_NUM_LAYERS>& vif;
    TunnelFluxArray& flux;
    NodeArray& end;
    std::array<double, MAX_NUM_LAYERS>& ifLast;
    std::array<double, MAX_NUM_LAYERS>& ifFirst;
    SparseList* list;
};

CarrierView View(CalculationVariables& cv, int carrier) {
    const CalculationParameters& c = *cv.calcParas;
    if (carrier == 1)
        return {cv.u,
                cv.exp_psi,
                c.n0_x,
                c.Massn_x,
                c.vthn_x,
                c.vthermionic_n,
                cv.Jn_tunnel,
                cv.Jn_tunnel_end,
                cv.Jn_tunnel_left,
                cv.Jn_tunnel_right,
                &cv.sparse_n};
    return {cv.v,
            cv.exp_min_psi,
            c.p0_x,
            c.Massp_x,
            c.vthp_x,
            c.vthermionic_p,
            cv.Jp_tunnel,
            cv.Jp_tunnel_end,
            cv.Jp_tunnel_left,
            cv.Jp_tunnel_right,
            &cv.sparse_p};
}

// The band edge of every node on the carrier's energy axis, as `CarrierBandEdge` forms it (the same
// operations on the same numbers), several nodes at a time.
VELDO_VECTOR_CLONES void BandEdges(const CalculationVariables& cv, bool electrons, int N, double* Ecv) {
    const CalculationParameters& calc = *cv.calcParas;
    const double Vt = calc.kTq, Fi = calc.Fi_m_left;
    const double* chi = calc.Chi_x.data();
    const double* gap = calc.Eg_x.data();
    const double* psi = cv.psi.data();
    if (electrons) {
        for (int k = 0; k < N; ++k) Ecv[k] = (Fi - chi[k]) / Vt - psi[k];
    } else {
        for (int k = 0; k < N; ++k) Ecv[k] = -((Fi - chi[k] - gap[k]) / Vt - psi[k]);
    }
}

// The first node from k in direction `dir` (to the mesh's end) whose band edge equals `value`; k
// where none does. Several nodes at a time.
int FirstNodeAt(const double* Ecv, int N, int k, int dir, double value) {
    int i = k;
#if defined(__SSE2__)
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
#if defined(__SSE2__)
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
#if defined(__SSE2__)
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

namespace {

// The first node n' >= n (N if none) at which the band turns against direction d (1 rising, -1
// falling): below its neighbour before it for d = 1, above it for d = -1. Not a number never turns.
int SameDirectionUntil(const double* Ecv, int n, int N, int d) {
#if defined(__SSE2__)
    for (; n + 2 <= N; n += 2) {
        const __m128d here = _mm_loadu_pd(Ecv + n), before = _mm_loadu_pd(Ecv + n - 1);
        const __m128d turn = d == 1 ? _mm_cmplt_pd(here, before) : _mm_cmpgt_pd(here, before);
        const int mask = _mm_movemask_pd(turn);
        if (mask != 0) return (mask & 1) != 0 ? n : n + 1;
    }
#endif
    for (; n < N; ++n)
        if (d == 1 ? Ecv[n] < Ecv[n - 1] : Ecv[n] > Ecv[n - 1]) return n;
    return N;
}

double InterfaceMass(int b, int carrier) {
    const InterfaceParameters& face = parameterset1.cellParas.interface[b];
    return carrier == 1 ? face.me : face.mh;
}

bool LayerTunnels(int layer) { return parameterset1.cellParas.layer[layer].material.TunnelingInLayer != 0; }

}  // namespace

void CalculateTunnelCurrentsNew(CalculationVariables& cv, int carrier, int b, int direction, double* Ecv,
                                TunnelFluxArray& flux, SparseList* list, double* ifTerm) {
    const CalculationParameters& calc = *cv.calcParas;
    const double Bmin = calc.convParas.tunnelenergylimit;
    const int N = Nodes(cv), layers = Layers(cv);
    if (b < 0 || b + 1 >= layers || b >= MAX_NUM_INTERFACES) return;
    if (parameterset1.cellParas.interface[b].IBtunneling == 0) return;
    cv.tunneling_active = 1;

    CarrierView cw = View(cv, carrier);
    const auto& du = schaal.density;
    const MeshData& mesh = cv.mesh;
    const int L = mesh.lastPoint[b], F = mesh.firstPoint[b + 1];
    if (L < 0 || F >= N) return;
    const double m = InterfaceMass(b, carrier);
    const double A = cw.vif[b] * cw.E[L] * cw.fac[L];

    int dir, s, t, c0;
    if (Ecv[L] <= Ecv[F]) {
        dir = 1, s = L, t = F, c0 = b + 1;
    } else {
        dir = -1, s = F, t = L, c0 = b;
    }
    const double P = A * du[b] / du[c0];
    const double qs = du[c0] / du[dir == 1 ? b : b + 1];
    if (dir != direction) return;
    const int sigma = dir == 1 ? 1 : 0;

    // The bottom of the barrier: the lowest band edge at or above the source's.
    int e = LowestNodeAtOrAbove(Ecv, N, t, dir, Ecv[s]);
    if (e == t || !(Ecv[e] < Ecv[t])) return;

    // The turning point of the source energy inside the interval beyond e: that interval shortened
    // to its part above the source energy, for the duration of the call.
    bool shortened = false;
    int cut = -1;
    double savedStep = 0.0, savedEdge = 0.0;
    double shortStep = 0.0;
    if (e > 0 && e < N - 1 && Ecv[e + dir] < Ecv[s]) {
        cut = e - 1 + sigma;
        savedStep = mesh.h[cut];
        savedEdge = Ecv[e + dir];
        shortStep = savedStep * (Ecv[e] - Ecv[s]) / (Ecv[e] - Ecv[e + dir]);
        Ecv[e + dir] = Ecv[s];
        e += dir;
        shortened = true;
    }

    const int rule = parameterset1.convParas.TunnelMassChoice;
    const double K = TunnelConstant(1.0, calc.kTq) * schaal.length;  // x sqrt(mass)
    double E1 = Ecv[t], E2 = Ecv[t];
    double Sd = 0.0, Sw = 0.0;
    int c = c0;
    double rho = 1.0;
    double mt = m;
    bool stop = false;
    for (int k = t + dir; (k - e) * dir <= 0; k += dir) {
        if (stop) continue;
        bool entered = false;
        if (dir == -1 && c - 1 >= 0 && k == mesh.lastPoint[c - 1]) {
            --c;
            entered = true;
        } else if (dir == 1 && c + 1 < layers && k == mesh.firstPoint[c + 1]) {
            ++c;
            entered = true;
        }
        if (entered) rho = du[c0] / du[c];
        if (!(Ecv[k] < E1)) continue;
        E2 = E1;
        E1 = Ecv[k];
        if (entered && Ecv[k - dir] > Ecv[k]) E2 = E1;  // a step down at a layer boundary: zero width
        mt = ChooseTunnelMass(mt, cw.mass[k], rule);

        bool high = false;
        for (int j = k; (t - j) * dir < 0; j -= dir)
            if (Ecv[j] - Ecv[k] > Bmin) high = true;
        if (!high) continue;
        TunnelWork& work = Work();
        PathSegments(Ecv, mesh.h.data(), E1, std::min(t, k), std::max(t, k), dir, work, shortened ? cut : -1,
                     shortStep);
        double sum = 0.0;
        for (int j = k; (t - j) * dir < 0; j -= dir) sum += work.segment[j - sigma];
        const double S = K * std::sqrt(mt) * sum;

        const double dd = (E2 - E1) * LibmExp(Ecv[t] - (E1 + E2) / 2.0 - S);
        const double d = dir * (cw.w[s] - (cw.w[k - dir] + cw.w[k]) / 2.0) * dd;
        const double J = P * d, G = P * dd;
        Add(list, s, s, -qs * G);
        Add(list, s, k, qs * G / 2.0);
        Add(list, s, k - dir, qs * G / 2.0);
        Add(list, k, s, rho * G);
        Add(list, k, k, -rho * G / 2.0);
        Add(list, k, k - dir, -rho * G / 2.0);

        const int x = k == e && shortened ? k - dir : k;
        int cf = c0;
        double rf = 1.0;
        for (int j = t + dir; (x - j) * dir >= 0; j += dir) {
            if (dir == -1 && cf - 1 >= 0 && j == mesh.lastPoint[cf - 1]) {
                --cf;
                rf = du[c0] / du[cf];
            } else if (dir == 1 && cf + 1 < layers && j == mesh.firstPoint[cf + 1]) {
                ++cf;
                rf = du[c0] / du[cf];
            }
            flux[j - sigma] += rf * J;
        }
        // The current ends at x; a boundary row there does not read the interval currents.
        if (BoundaryNode(cv, x)) cw.end[x] += dir * rf * J;

        Sd += d;
        Sw += dd;
        const double R = dd / (E2 - E1) * (E1 - Ecv[e]);
        if (E2 == E1 || kCutOff * Sw - R > 0.0) stop = true;
    }
    *ifTerm += Sd;
    if (shortened) Ecv[e] = savedEdge;
}

void CalculateTunnelIfaceToIface(CalculationVariables& cv, int carrier, int bif, int eif, const double* Ecv) {
    if (!(bif < eif)) return;
    const CalculationParameters& calc = *cv.calcParas;
    const MeshData& mesh = cv.mesh;
    const int layers = Layers(cv);
    if (bif < 0 || eif + 1 >= layers) return;
    const int L1 = mesh.lastPoint[bif], F1 = mesh.firstPoint[bif + 1];
    const int L2 = mesh.lastPoint[eif], F2 = mesh.firstPoint[eif + 1];
    if (!(Ecv[L1] < Ecv[F1] && Ecv[L2] > Ecv[F2])) return;
    const double Ex0 = std::max(Ecv[L1], Ecv[F2]);

    CarrierView cw = View(cv, carrier);
    const auto& du = schaal.density;
    const double mt = ChooseTunnelMass(InterfaceMass(bif, carrier), InterfaceMass(eif, carrier),
                                       parameterset1.convParas.TunnelMassChoice);
    const double A1 = cw.vif[bif] * cw.E[L1] * cw.fac[L1] * du[bif] / du[bif + 1];
    const double A2 = cw.vif[eif] * cw.E[L2] * cw.fac[L2];

    double Etop = Ecv[F1];
    for (int j = F1; j < F2; ++j) Etop = std::min(Etop, Ecv[j]);
    const int n = static_cast<int>((Etop - Ex0) / 1.0);
    if (n == 0) return;  // the barrier top less than 1 kT above the outer band edges: no slice
    const double K = TunnelConstant(mt, calc.kTq) * schaal.length;
    double S = 0.0;
    if (n > 0) {
        const double dE = (Etop - Ex0) / n;
        TunnelWork& work = Work();
        for (int s = 0; s < n; ++s) {
            const double Ex = Ex0 + s * dE;
            PathSegments(Ecv, mesh.h.data(), Ex, F1, L2, 1, work);
            double sum = 0.0;
            for (int j = F1 + 1; j <= L2; ++j) sum += work.segment[j - 1];
            S += LibmExp(Ecv[F1] - Ex - K * sum);
        }
        S *= dE;
    }
    const double D = S * (cw.w[L1] - cw.w[F2]);
    const double J = A1 * D, G = A1 * S;
    if (n > 0) {
        cw.ifLast[bif] += D;
        cw.ifFirst[eif + 1] += D * A1 / A2;
    }
    const double q1 = du[bif + 1] / du[bif], q2 = du[bif + 1] / du[eif + 1];
    SparseList* list = cw.list;
    AddSparseElementToList(list, L1, L1, -G * q1);
    AddSparseElementToList(list, L1, F2, G * q1);
    AddSparseElementToList(list, F2, L1, G * q2);
    AddSparseElementToList(list, F2, F2, -G * q2);
    if (n < 0) return;
    int c = bif + 1;
    double rho = 1.0;
    for (int j = F1 + 1; j <= L2; ++j) {
        if (c + 1 < layers && j == mesh.firstPoint[c + 1]) {
            ++c;
            rho = du[bif + 1] / du[c];
        }
        cw.flux[j - 1] += rho * J;
    }
}

void CalculateTunnelBulkToBulk(CalculationVariables& cv, int carrier, const double* Ecv) {
    const CalculationParameters& calc = *cv.calcParas;
    const double Bmin = calc.convParas.tunnelenergylimit;
    const MeshData& mesh = cv.mesh;
    const int N = Nodes(cv);
    if (N < 2 || Layers(cv) < 1) return;
    TunnelWork& work = Work();
    auto& minima = work.minima;
    auto& maxima = work.maxima;
    int nmin = 0, nmax = 0;
    int d = 0;
    for (int n = 1; n < N; ++n) {
        // Nodes that go on in the present direction (or stay level) change nothing: passed several at
        // a time.
        if (d != 0) n = SameDirectionUntil(Ecv, n, N, d);
        if (n >= N) break;
        if (Ecv[n] > Ecv[n - 1]) {
            if (d <= 0) minima[nmin++] = n - 1;
            d = 1;
        } else if (Ecv[n] < Ecv[n - 1]) {
            if (d >= 0) maxima[nmax++] = n - 1;
            d = -1;
        }
    }
    if (d > 0)
        maxima[nmax++] = N - 1;
    else
        minima[nmin++] = N - 1;
    if (nmin == 0 || nmax == 0) return;

    CarrierView cw = View(cv, carrier);
    const auto& du = schaal.density;
    const int rule = parameterset1.convParas.TunnelMassChoice;
    const double K = TunnelConstant(1.0, calc.kTq) * schaal.length;
    const int o = minima[0] < maxima[0] ? 0 : 1;
    for (int p = 0; p < nmin && p + o < nmax; ++p) {
        const int lo = minima[p], top = maxima[p + o];
        // The lowest band edge beyond the top (edges that are not numbers left out): a node below it
        // finds no end of its path there.
        double lowestBeyond = std::numeric_limits<double>::infinity();
        bool anyBeyond = false;
        for (int k = top + 1; k < N; ++k)
            if (Ecv[k] == Ecv[k]) {
                lowestBeyond = std::min(lowestBeyond, Ecv[k]);
                anyBeyond = true;
            }
        for (int i = lo; i < top; ++i) {
            if (!anyBeyond || !(lowestBeyond <= Ecv[i])) continue;
            const int Li = LayerOf(cv, i);
            if (i == mesh.lastPoint[Li] || !LayerTunnels(Li)) continue;
            int j = -1;
            for (int k = top + 1; k < N; ++k)
                if (Ecv[k] <= Ecv[i]) {
                    j = k;
                    break;
                }
            if (j < 0) continue;
            const int Lj = LayerOf(cv, j);
            if (j == mesh.firstPoint[Lj] || !LayerTunnels(Lj)) continue;
            const double af = std::clamp((Ecv[j - 1] - Ecv[i]) / (Ecv[j - 1] - Ecv[j]), 0.0, 1.0);
            const double mturn = af * cw.mass[j] + (1.0 - af) * cw.mass[j - 1];
            const double mt = ChooseTunnelMass(cw.mass[i], mturn, rule);
            const double Pi = du[Li] * cw.E[i] * cw.fac[i] * cw.vth[i];
            const double Pj = du[Lj] * cw.E[j] * cw.fac[j] * cw.vth[j];
            const double P = std::min(Pi, Pj);
            double sum = 0.0;
            bool high = false;
            PathSegments(Ecv, mesh.h.data(), Ecv[i], i, j - 1, 1, work);
            for (int k = i + 1; k <= j - 1; ++k) {
                sum += work.segment[k - 1];
                if (Ecv[k] - Ecv[i] > Bmin) high = true;
            }
            sum += WKBSegment(af * mesh.h[j - 1], Above(Ecv[j - 1], Ecv[i]), 0.0);
            if (!high) continue;
            const double S = K * std::sqrt(mt) * sum;
            const double G = LibmExp(-S) * P * (Ecv[i + 1] - Ecv[i]);
            const double J = G * (cw.w[i] - cw.w[j]);
            Add(cw.list, i, i, -G / du[Li]);
            Add(cw.list, i, j, G / du[Li]);
            int ls = Li;
            for (int k = i + 1; k <= j; ++k) {
                if (ls + 1 < Layers(cv) && k == mesh.firstPoint[ls + 1]) ++ls;
                cw.flux[k - 1] += J / du[ls];
            }
            Add(cw.list, j, i, G / du[ls]);
            Add(cw.list, j, j, -G / du[ls]);
            // Ends at a layer's first or last node: their rows do not read the interval currents.
            if (BoundaryNode(cv, i)) cw.end[i] -= J / du[Li];
            if (BoundaryNode(cv, j)) cw.end[j] += J / du[ls];
        }
    }
}

// Whether IntrabandTunneling has anything to compute.
bool IntrabandPathsOn(const CalculationVariables& cv) {
    if (cv.calcParas->convParas.Tunnelintraband_allowed == 0) return false;
    const CellDefinition& cell = parameterset1.cellParas;
    const int faces = std::min(Layers(cv) - 1, MAX_NUM_INTERFACES);
    bool any = cell.leftContact.tunnelingToContact == 1 || cell.rightContact.tunnelingToContact == 1;
    for (int i = 0; i < faces; ++i) any = any || cell.interface[i].IBtunneling == 1;
    return any;
}

// Whether the walk to the contact of `side` (1 right, any other value left) is switched on; marks
// the state's tunnelling as active when it is.
bool ContactPathOn(CalculationVariables& cv, int side) {
    if (cv.calcParas->convParas.Tunnelcontact_allowed == 0) return false;
    const ContactParameters& contact =
        side == 1 ? parameterset1.cellParas.rightContact : parameterset1.cellParas.leftContact;
    if (contact.tunnelingToContact == 0) return false;
    cv.tunneling_active = 1;
    return true;
}

// IntrabandTunneling on the carrier's band edge `Ecv` (as BandEdges forms it), which its spike
// paths change for the duration of a call and leave as they found it.
void IntrabandTunnelingOn(CalculationVariables& cv, int carrier, double* Ecv) {
    const CellDefinition& cell = parameterset1.cellParas;
    const int faces = std::min(Layers(cv) - 1, MAX_NUM_INTERFACES);
    CalculateTunnelBulkToBulk(cv, carrier, Ecv);
    CarrierView cw = View(cv, carrier);
    const int kind = carrier == 1 ? 1 : 0;
    for (int i = 0; i < faces; ++i) {
        if (cell.interface[i].IBtunneling != 1) continue;
        CalculateTunnelCurrentsNew(cv, kind, i, 1, Ecv, cw.flux, cw.list, &cw.ifLast[i]);
        CalculateTunnelCurrentsNew(cv, kind, i, -1, Ecv, cw.flux, cw.list, &cw.ifFirst[i + 1]);
        for (int k = i + 1; k < faces; ++k)
            if (cell.interface[k].IBtunneling == 1) CalculateTunnelIfaceToIface(cv, carrier, i, k, Ecv);
    }
}

void IntrabandTunneling(CalculationVariables& cv, int carrier) {
    if (!IntrabandPathsOn(cv)) return;
    double* Ecv = Work().Ecv.data();
    BandEdges(cv, carrier == 1, Nodes(cv), Ecv);
    IntrabandTunnelingOn(cv, carrier, Ecv);
}

// The walk of tunnelingToContacts, switched on (ContactPathOn), on the carrier's band edge `Ecv`
// (as BandEdges forms it, left unchanged).
void ContactWalk(CalculationVariables& cv, int side, int carrier, SparseList* list, const double* Ecv) {
    const CalculationParameters& calc = *cv.calcParas;
    const bool right = side == 1;
    const ContactParameters contact =
        right ? parameterset1.cellParas.rightContact : parameterset1.cellParas.leftContact;
    const int N = Nodes(cv), layers = Layers(cv);
    const bool electrons = carrier == 1;
    CarrierView cw = View(cv, carrier);
    const MeshData& mesh = cv.mesh;
    const auto& du = schaal.density;
    const int k = right ? N - 1 : 0;
    const int dir = right ? -1 : 1;
    const int sigma = dir == 1 ? 1 : 0;  // interval of node j: j - sigma
    const int contactLayer = right ? layers - 1 : 0;
    // The value of w at which the carriers at the contact are in equilibrium with it.
    const double offset = electrons ? cv.an : cv.ap;
    const double ER = right ? (electrons ? cv.exp_Va : 1.0 / cv.exp_Va) : 1.0;
    const double wc = ER - offset;
    const double S0 = electrons ? (right ? calc.Sn_right : calc.Sn_left) : (right ? calc.Sp_right : calc.Sp_left);
    const double P = S0 * cw.fac[k] * cw.E[k];
    const int q = LowestNode(Ecv, N, k, dir);
    const double Emin = Ecv[q];
    if (!(Emin < Ecv[k])) return;

    const int rule = parameterset1.convParas.TunnelMassChoice;
    const double K = TunnelConstant(1.0, calc.kTq) * schaal.length;
    Work().walkSums.Start(Ecv, mesh.h.data(), N, k, dir);
    double Ecv_k = Ecv[k];
    double step = 1.0;
    double carried = electrons ? contact.me : contact.mh;
    double D = 0.0, Gsum = 0.0;
    bool stop = false;
    int n = 0, c = 0;
    int L = contactLayer;
    double f = 1.0;
    const double hair = 1e-9 * std::max(1.0, std::fabs(Ecv[k]));
    TunnelWork& work = Work();
    NodeArray& emerging = work.emerging;
    // `emerging` and the gathered rows' marks are zero between walks: each walk clears what it used.
    // The bound of the rest of the walk: every later slice lies lower, its path holds the present one
    // (each segment at least as high above it) and its mass is no smaller than the smallest of the
    // carried mass and the masses still ahead (every mass rule but the reduced mass), so its exponent
    // is at least that of the present path with that mass; its mid energy lies above Emin, and the
    // widths still ahead sum to at most the energy still below plus 1 kT for each layer boundary
    // whose drop is under one step.
    const bool bounded = rule != kReducedMassRule;
    NodeArray& lightest = Work().lightest;
    bool lightestFormed = false;  // formed when a slice first needs it (below)
    int last = k;  // the farthest node at which a slice emerges
    const bool paired = WKBPathSumsPaired();
    int aheadNode = -1;  // the slice summed ahead: its node, energy and sum
    double aheadEnergy = 0.0, aheadSum = 0.0;
    // K sqrt(mass) of the carried and of the lightest mass, formed again only when the mass changes.
    double rootOf = std::numeric_limits<double>::quiet_NaN(), carriedFactor = 0.0;
    double lightestRootOf = std::numeric_limits<double>::quiet_NaN(), lightestFactor = 0.0;
    // The node at which the walk enters the next layer (none past the last) and the first node of
    // the present layer in the walk's order.
    auto entry = [&](int l) {
        return dir == -1 ? (l >= 1 ? mesh.lastPoint[l - 1] : -1) : (l + 1 < layers ? mesh.firstPoint[l + 1] : -1);
    };
    int nextEntry = entry(L), layerFirst = dir == 1 ? mesh.firstPoint[L] : mesh.lastPoint[L];
    for (int m = k + dir; (q - m) * dir >= 0 && !stop;) {
        if (m == nextEntry) {
            L += dir;
            f = du[contactLayer] / du[L];
            nextEntry = entry(L);
            layerFirst = dir == 1 ? mesh.firstPoint[L] : mesh.lastPoint[L];
        }
        if (!(Ecv[m] < Ecv_k)) {
            m += dir;
            continue;
        }
        double Eu = Ecv_k;
        const bool layerStart = m == layerFirst;
        if (layerStart) {
            if (c == 0) {
                n = static_cast<int>((Eu - Ecv[m]) / step);
                if (n < 1) {
                    n = 0;
                    Eu = Ecv[m] + 1.0;
                    step = 1.0;
                } else {
                    step = (Eu - Ecv[m]) / n;
                }
            }
            Ecv_k = Eu - step;
        } else {
            Ecv_k = Ecv[m];
        }
        carried = ChooseTunnelMass(carried, cw.mass[m], rule);

        // A node whose band edge lies below the slice ends its segment beyond the turning point.
        double sum;
        if (m == aheadNode && std::bit_cast<std::uint64_t>(Ecv_k) == std::bit_cast<std::uint64_t>(aheadEnergy)) {
            sum = aheadSum;
        } else if (std::abs(m - k) >= kBlockedPath) {
            const int next = n > 0 && c + 1 < n ? m : m + dir;
            const bool onWalk = (q - next) * dir >= 0;
            const double nextEnergy = !onWalk ? 0.0 : next == m ? Ecv_k - step : Ecv[next];
            if (paired && onWalk && nextEnergy <= Ecv_k) {
                // With the slice most likely next, as below.
                const double energies[2] = {Ecv_k, nextEnergy};
                const int nodes[2] = {m, next};
                double sums[2];
                work.walkSums.SumPair(energies, nodes, hair, sums);
                sum = sums[0];
                aheadNode = next;
                aheadEnergy = energies[1];
                aheadSum = sums[1];
            } else {
                sum = work.walkSums.Sum(Ecv_k, m, hair);
            }
        } else {
            // The slice that most likely comes next: the drop's next sub-slice, or the next node's. Where
            // two sums cost about one, its sum is taken with this one; it is used only if the walk
            // comes to that very slice (same node, same energy).
            const int next = n > 0 && c + 1 < n ? m : m + dir;
            const bool onWalk = (q - next) * dir >= 0;  // a node beyond the walk's end may lie off the mesh
            const double nextEnergy = !onWalk ? 0.0 : next == m ? Ecv_k - step : Ecv[next];
            if (paired && onWalk) {
                const double energies[2] = {Ecv_k, nextEnergy};
                const int from[2] = {std::min(k, m), std::min(k, next)}, to[2] = {std::max(k, m), std::max(k, next)};
                double sums[2];
                WKBPathSumPair(Ecv, mesh.h.data(), energies, from, to, dir, hair, sums);
                sum = sums[0];
                aheadNode = next;
                aheadEnergy = nextEnergy;
                aheadSum = sums[1];
            } else {
                sum = WKBPathSum(Ecv, mesh.h.data(), Ecv_k, std::min(k, m), std::max(k, m), dir, hair);
            }
        }
        if (!(carried == rootOf)) {
            rootOf = carried;
            carriedFactor = K * std::sqrt(carried);
        }
        const double S = carriedFactor * sum;

        const double dd = (Eu - Ecv_k) * LibmExp(Ecv[k] - (Eu + Ecv_k) / 2.0 - S);
        // The slice is weighted by the mean w of its emergence interval (m - dir, m): the shares of
        // the interval's two nodes in that weight. The carriers of a slice cut from the drop at a
        // layer boundary exist on node m's side only: they are weighted by node m's variable alone.
        const double shareOwn = layerStart ? 1.0 : 0.5;
        const double shareBefore = layerStart ? 0.0 : 0.5;
        const double we = layerStart ? cw.w[m] : (cw.w[m - dir] + cw.w[m]) / 2.0;
        const double d = (we - wc) * dd;
        // The derivatives of what the rows take: the contact row its total P D in the bracket of its
        // boundary term, node m the loss f P delta; both through the weighting w, the contact value
        // being fixed.
        const double Y = P * dd;
        if (list != nullptr) {
            Gather(work.contactRow, work.inContactRow, m, -Y * shareOwn);
            Gather(work.nodeOwn, work.inNodeOwn, m, -f * Y * shareOwn);
            if (shareBefore != 0.0) {
                Gather(work.contactRow, work.inContactRow, m - dir, -Y * shareBefore);
                Gather(work.nodeBefore, work.inNodeBefore, m, -f * Y * shareBefore);
            }
        }

        // The slice's current passes every interval between the contact and m: gathered per node here and
        // laid onto the intervals once the walk is done.
        emerging[m] += d;
        last = m;
        // The slice emerges at m; a boundary row there does not read the interval currents.
        if (BoundaryNode(cv, m)) cw.end[m] -= f * P * d;

        D += d;
        Gsum += dd;
        const double R = (Ecv_k - Emin) * dd / (Eu - Ecv_k);
        if (!(R >= kCutOff * Gsum)) stop = true;
        // The bound with the carried mass instead of the lightest mass ahead (no larger) is an exponent
        // no higher: where that is not below the limit (with K and the sum not negative, so that each
        // operation keeps the order), neither is the bound's own exponent (or it is not a number), and
        // the walk goes on either way. Only otherwise the lightest masses ahead are needed.
        const bool goesOn = K >= 0.0 && sum >= 0.0 && Ecv[k] - Emin - carriedFactor * sum * (1.0 - 1e-12) >= -36.0;
        if (bounded && !stop && !goesOn) {
            if (!lightestFormed) {
                double lightestAhead = cw.mass[q];
                for (int l = q; (l - k) * dir > 0; l -= dir)
                    lightest[l] = lightestAhead = std::min(lightestAhead, cw.mass[l]);
                lightestFormed = true;
            }
            const double lightestMass = std::min(carried, lightest[m]);
            if (!(lightestMass == lightestRootOf)) {
                lightestRootOf = lightestMass;
                lightestFactor = K * std::sqrt(lightestMass);
            }
            const double Slow = lightestFactor * sum * (1.0 - 1e-12);
            const double exponent = Ecv[k] - Emin - Slow;
            // The factor is at least 1 (the slice lies at or above Emin, one layer at least): the rest
            // weighs at least e^-36 = 2.3e-16, above the bound, while the exponent is not below -36.
            if (exponent < -36.0) {
                const double rest = (Ecv_k - Emin + layers) * LibmExp(exponent);
                if (rest < kNegligibleWeight) stop = true;
            }
        }
        if (n > 0) {
            ++c;
            if (c < n) continue;
            n = 0;
            c = 0;
            step = 1.0;
        }
        m += dir;
    }
    // Interval l - sigma carries the currents of every slice emerging at l or beyond: the sums from the
    // far end of the walk back to the contact, then the intervals in the density unit of their layer.
    double beyond = 0.0;
    for (int l = last; (l - k) * dir > 0; l -= dir) {
        beyond += emerging[l];
        emerging[l] = beyond;
    }
    int Ll = contactLayer;
    double fl = 1.0;
    for (int l = k + dir; (last - l) * dir >= 0; l += dir) {
        if (dir == -1 && Ll >= 1 && l == mesh.lastPoint[Ll - 1]) {
            --Ll;
            fl = du[contactLayer] / du[Ll];
        } else if (dir == 1 && Ll + 1 < layers && l == mesh.firstPoint[Ll + 1]) {
            ++Ll;
            fl = du[contactLayer] / du[Ll];
        }
        cw.flux[l - sigma] += fl * (-dir) * P * emerging[l];
        emerging[l] = 0.0;
    }
    if (list != nullptr) {
        // The gathered elements in ascending positions: the contact row comes first at the left contact
        // (row 0) and last at the right (row N - 1); a node's neighbour before or after its own column.
        const int lo = std::min(k, last), hi = std::max(k, last);
        int count = 0;
        auto put = [&](int row, int column, double value) {
            work.handRows[count] = row;
            work.handColumns[count] = column;
            work.handValues[count] = value;
            ++count;
        };
        auto contactRowElements = [&] {
            for (int c = lo; c <= hi; ++c)
                if (work.inContactRow[c]) put(k, c, work.contactRow[c]);
        };
        if (!right) contactRowElements();
        for (int l = lo; l <= hi; ++l) {
            if (dir == 1 && work.inNodeBefore[l]) put(l, l - 1, work.nodeBefore[l]);
            if (work.inNodeOwn[l]) put(l, l, work.nodeOwn[l]);
            if (dir == -1 && work.inNodeBefore[l]) put(l, l + 1, work.nodeBefore[l]);
        }
        if (right) contactRowElements();
        AddAscendingSparseElementsToList(list, work.handRows.data(), work.handColumns.data(), work.handValues.data(),
                                         count);
        for (auto* marks : {&work.inContactRow, &work.inNodeOwn, &work.inNodeBefore})
            std::fill(marks->begin() + lo, marks->begin() + hi + 1, 0);
    }
    (electrons ? cv.Jn_tunnel_contact : cv.Jp_tunnel_contact)[right ? 1 : 0] = D;
}

void tunnelingToContacts(CalculationVariables& cv, int side, int carrier, SparseList* list) {
    if (!ContactPathOn(cv, side)) return;
    const int N = Nodes(cv);
    if (N < 2 || Layers(cv) < 1) return;
    // The band edge of the contact walk, kept apart from the intraband driver's.
    static NodeArray own;
    BandEdges(cv, carrier == 1, N, own.data());
    ContactWalk(cv, side, carrier, list, own.data());
}

void CarrierTunnelling(CalculationVariables& cv, int carrier, SparseList* list) {
    const bool intraband = IntrabandPathsOn(cv);
    const bool left = ContactPathOn(cv, -1), right = ContactPathOn(cv, 1);
    const int N = Nodes(cv);
    const bool walks = (left || right) && N >= 2 && Layers(cv) >= 1;
    if (!intraband && !walks) return;
    double* Ecv = Work().Ecv.data();
    BandEdges(cv, carrier == 1, N, Ecv);
    if (intraband) IntrabandTunnelingOn(cv, carrier, Ecv);
    if (walks && left) ContactWalk(cv, -1, carrier, list, Ecv);
    if (walks && right) ContactWalk(cv, 1, carrier, list, Ecv);
}

void WKBPathSegments(const double* Ecv, const double* h, double E, int i0, int i1, int order, double* above,
                     double* root, double* segment) {
    if (i1 <= i0) return;
    int i = i0;
#if defined(__SSE2__)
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
#if defined(__SSE2__)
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

#if defined(__SSE2__)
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

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VELDO_WIDE_LANES 1
// Whether the processor (and the system) runs 256-bit vector instructions; asked once.
bool WideLanes() {
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return wide;
}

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
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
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
#pragma GCC pop_options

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
#if defined(__SSE2__)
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

bool TunnelMassesUsable(const CalculationVariables& cv, const char* title) {
    const CalculationParameters& calc = *cv.calcParas;
    const CellDefinition& cell = parameterset1.cellParas;
    const ConvergenceParameters& s = calc.convParas;
    auto bad = [](double m) { return !(std::isfinite(m) && m > 0.0); };
    const int layers = Layers(cv);
    const int N = Nodes(cv);
    std::string problem;
    if (s.Tunnelintraband_allowed != 0)
        for (int i = 0; i + 1 < layers && i < MAX_NUM_INTERFACES && problem.empty(); ++i) {
            const InterfaceParameters& face = cell.interface[i];
            if (face.IBtunneling != 1) continue;
            if (bad(face.me) || bad(face.mh))
                problem = ui::Format(
                    "Interface %i (%s): the relative %s mass for tunnelling is %f[p3e2]; it must be a "
                    "positive number.",
                    i + 1, face.interfacename, bad(face.me) ? "electron" : "hole", bad(face.me) ? face.me : face.mh);
        }
    if (s.Tunnelcontact_allowed != 0)
        for (int side = 0; side < 2 && problem.empty(); ++side) {
            const ContactParameters& contact = side == 0 ? cell.leftContact : cell.rightContact;
            if (contact.tunnelingToContact == 0) continue;
            if (bad(contact.me) || bad(contact.mh))
                problem = ui::Format(
                    "The %s contact: the relative %s mass for tunnelling is %f[p3e2]; it must be a "
                    "positive number.",
                    side == 0 ? "left" : "right", bad(contact.me) ? "electron" : "hole",
                    bad(contact.me) ? contact.me : contact.mh);
        }
    for (int l = 0; l < layers && problem.empty(); ++l) {
        const bool on = cell.layer[l].material.TunnelingInLayer != 0 &&
                        (s.Tunnelintraband_allowed != 0 || s.TunnelBtoB_allowed != 0);
        if (!on) continue;
        for (int k = std::max(cv.mesh.firstPoint[l], 0); k <= std::min(cv.mesh.lastPoint[l], N - 1); ++k) {
            const bool e = bad(calc.Massn_x[k]);
            if (e || bad(calc.Massp_x[k])) {
                problem = ui::Format(
                    "Layer %i (%s): the relative %s mass for tunnelling is %f[p3e2]; it must be a "
                    "positive number.",
                    l + 1, cell.layer[l].name, e ? "electron" : "hole", e ? calc.Massn_x[k] : calc.Massp_x[k]);
                break;
            }
        }
    }
    if (problem.empty()) return true;
    VELDOErrorMessage(title, problem);
    return false;
}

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
#if defined(__SSE2__)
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

#if defined(__SSE2__)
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
#if defined(__SSE2__)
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
#if defined(__SSE2__)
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
