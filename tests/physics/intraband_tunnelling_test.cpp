// Intraband tunnelling and tunnelling to the contacts on prescribed states: the weights against
// the WKB transmission of barriers whose band edge is flat or linear, the conservation of the
// currents the kernels write, and the cases in which they add nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/sparse_list.h"
#include "physics/intraband_tunnelling.h"
#include "physics/tunnelling.h"
#include "solver/continuity.h"
#include "solver/sparse_elements.h"
#include "solver/term_updates.h"
#include "ui/headless.h"

namespace {

constexpr double kVt = 0.0259;  // V
constexpr double kNm = 1e-9;

// A prescribed state: layers with given node positions (nm, length unit 1 nm), a band edge of the
// electrons per node (kT), psi 0, density units 1, masses 0.1, every supply factor 1. The
// switches of the input set and of the calculation set are off until a test turns them on.
struct Prescribed {
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();
    ScaleFactors savedUnits = schaal;
    CellDefinition savedCell = parameterset1.cellParas;
    int savedRule = parameterset1.convParas.TunnelMassChoice;

    // `layers`: node positions (nm) of each layer; the last node of a layer and the first of the
    // next are the two sides of an interface and may share a position.
    Prescribed(const std::vector<std::vector<double>>& layers, const std::vector<double>& band) {
        SetDefaultValues();
        schaal.length = kNm;
        schaal.density.fill(1.0);
        CalculationParameters& c = *calc;
        c.convParas = DefaultParameters.convergence;
        c.convParas.Tunnelintraband_allowed = 0;
        c.convParas.Tunnelcontact_allowed = 0;
        c.kT = c.kTq = kVt;
        c.Fi_m_left = 0.0;
        c.numberoflayers = static_cast<int>(layers.size());
        parameterset1.convParas.TunnelMassChoice = 0;
        CellDefinition& cell = parameterset1.cellParas;
        cell.numberoflayers = c.numberoflayers;
        for (int i = 0; i < MAX_NUM_INTERFACES; ++i) {
            cell.interface[i].IBtunneling = 0;
            cell.interface[i].me = cell.interface[i].mh = 0.1;
        }
        for (auto* contact : {&cell.leftContact, &cell.rightContact}) {
            contact->tunnelingToContact = 0;
            contact->me = contact->mh = 0.1;
        }
        for (int l = 0; l < MAX_NUM_LAYERS; ++l) cell.layer[l].material.TunnelingInLayer = 0;
        MeshData& m = cv->mesh;
        int k = 0;
        std::vector<double> x;
        for (std::size_t l = 0; l < layers.size(); ++l) {
            m.firstPoint[l] = k;
            m.pointsInLayer[l] = static_cast<int>(layers[l].size());
            for (double p : layers[l]) x.push_back(p);
            k += static_cast<int>(layers[l].size());
            m.lastPoint[l] = k - 1;
        }
        m.N = k;
        m.numberOfLayers = c.numberoflayers;
        for (int j = 0; j < k; ++j) m.x[j] = x[j];
        for (int j = 0; j + 1 < k; ++j) m.h[j] = x[j + 1] - x[j];
        cv->calcParas = calc.get();
        cv->an = cv->ap = 0.0;
        cv->exp_Va = 1.0;
        for (int j = 0; j < k; ++j) {
            c.Eg_x[j] = 1.0;
            c.Chi_x[j] = -band[j] * kVt;  // Ec / kT = (Fi_m_left - chi) / Vt - psi
            c.Massn_x[j] = c.Massp_x[j] = 0.1;
            c.n0_x[j] = c.p0_x[j] = 1.0;
            c.vthn_x[j] = c.vthp_x[j] = 1.0;
            cv->psi[j] = 0.0;
            cv->exp_psi[j] = cv->exp_min_psi[j] = 1.0;
            cv->u[j] = cv->v[j] = 0.0;
        }
        c.vthermionic_n.fill(1.0);
        c.vthermionic_p.fill(1.0);
        c.Sn_left = c.Sn_right = c.Sp_left = c.Sp_right = 1.0;
        InitialiseTunnelCurrent(*cv, CARRIER_BOTH);
    }
    ~Prescribed() {
        schaal = savedUnits;
        parameterset1.cellParas = savedCell;
        parameterset1.convParas.TunnelMassChoice = savedRule;
    }
    int N() const { return cv->mesh.N; }
};

// Uniform positions from a to b (nm) with step h.
std::vector<double> Span(double a, double b, double h) {
    std::vector<double> x;
    const int n = static_cast<int>(std::lround((b - a) / h));
    for (int i = 0; i <= n; ++i) x.push_back(a + (b - a) * i / n);
    return x;
}

// phi = 0.3 eV, 2 nm, relative mass 0.1: the WKB exponent of the rectangle and of the triangle
// from phi to 0, from the closed forms 2 kappa d and (2/3) 2 kappa d, on meshes of the barrier.
TEST(WKB, RectangleAndTriangleOnAnyMesh) {
    const double K = TunnelConstant(0.1, kVt);
    EXPECT_NEAR(K / 3.476456e8, 1.0, 1e-6);
    const double phi = 0.3 / kVt;
    for (int n : {1, 3, 7, 40}) {
        double rect = 0.0, tri = 0.0;
        for (int i = 0; i < n; ++i) {
            rect += WKBSegment(2e-9 / n, phi, phi);
            tri += WKBSegment(2e-9 / n, phi * (1.0 - double(i) / n), phi * (1.0 - double(i + 1) / n));
        }
        EXPECT_NEAR(K * rect, 3.549513, 1e-6) << n;
        EXPECT_NEAR(K * tri, 3.549513 * 2.0 / 3.0, 1e-6) << n;
        EXPECT_NEAR(K * tri / (K * rect), 2.0 / 3.0, 1e-9) << n;
    }
    EXPECT_NEAR(std::exp(-3.549513), 0.0287386, 1e-7);
}

// The segments of a path at one energy, each node's root taken once and two intervals at a time,
// against `WKBSegment` of each interval on its own, bit for bit: band edges above, at and below the
// energy, flat runs, both orders, odd and even ends of the range; nothing outside the range written.
TEST(WKB, PathSegmentsAreTheSegmentsToTheBit) {
    constexpr int N = 41;
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> edge(-3.0, 9.0), step(0.01, 2.0);
    const double E = 2.5;
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<double> Ecv(N), h(N - 1);
        for (int i = 0; i < N; ++i) Ecv[i] = edge(random);
        for (int i = 0; i < N - 1; ++i) h[i] = step(random);
        // Flat runs above the energy, a run at it, a node exactly at it, a rounding hair below it.
        for (int i = 5; i < 9; ++i) Ecv[i] = 6.25;
        for (int i = 12; i < 15; ++i) Ecv[i] = E;
        Ecv[20] = E;
        Ecv[21] = std::nextafter(E, -1.0);
        for (const auto& [i0, i1] : {std::pair{0, N - 1}, std::pair{3, 22}, std::pair{4, 22}, std::pair{7, 8},
                                      std::pair{10, 10}})
            for (int order : {1, -1}) {
                std::vector<double> above(N, -7.0), root(N, -7.0), segment(N - 1, -7.0);
                WKBPathSegments(Ecv.data(), h.data(), E, i0, i1, order, above.data(), root.data(), segment.data());
                for (int i = 0; i < N - 1; ++i) {
                    if (i < i0 || i >= i1) {
                        EXPECT_EQ(segment[i], -7.0) << "interval " << i << " outside " << i0 << "-" << i1;
                        continue;
                    }
                    const double a = std::max(0.0, Ecv[i] - E), b = std::max(0.0, Ecv[i + 1] - E);
                    const double expected = order == 1 ? WKBSegment(h[i], a, b) : WKBSegment(h[i], b, a);
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(segment[i]), std::bit_cast<std::uint64_t>(expected))
                        << "trial " << trial << ", interval " << i << ", order " << order << ": " << segment[i]
                        << " against " << expected;
                }
            }
    }
}

// The summed path: the segments of `WKBSegment` added in order, without the intervals whose end
// node (the far one in the path's order) lies more than the hair below the energy, to rounding;
// every range parity, both orders, nodes at, a hair below and well below the energy.
TEST(WKB, PathSumIsTheSumOfTheKeptSegments) {
    constexpr int N = 41;
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> edge(-3.0, 9.0), step(0.01, 2.0);
    const double E = 2.5, hair = 1e-9;
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<double> Ecv(N), h(N - 1);
        for (int i = 0; i < N; ++i) Ecv[i] = edge(random);
        for (int i = 0; i < N - 1; ++i) h[i] = step(random);
        for (int i = 5; i < 9; ++i) Ecv[i] = 6.25;
        for (int i = 12; i < 15; ++i) Ecv[i] = E;
        Ecv[20] = E - 0.5 * hair;  // within the hair: kept
        Ecv[21] = E - 2.0 * hair;  // below it: left out
        for (int i0 = 0; i0 < 6; ++i0)
            for (int i1 : {i0, i0 + 1, i0 + 2, i0 + 3, 22, 23, N - 2, N - 1})
                for (int order : {1, -1}) {
                    double expected = 0.0, scale = 0.0;
                    for (int i = i0; i < i1; ++i) {
                        const int end = order == 1 ? i + 1 : i;
                        if (Ecv[end] - E < -hair) continue;
                        const double a = std::max(0.0, Ecv[i] - E), b = std::max(0.0, Ecv[i + 1] - E);
                        const double s = order == 1 ? WKBSegment(h[i], a, b) : WKBSegment(h[i], b, a);
                        expected += s;
                        scale += std::fabs(s);
                    }
                    const double sum = WKBPathSum(Ecv.data(), h.data(), E, i0, i1, order, hair);
                    EXPECT_NEAR(sum, expected, 1e-14 * scale)
                        << "trial " << trial << ", range " << i0 << "-" << i1 << ", order " << order;
                }
    }
}

// Two slices summed together: each sum the same number as the slice's own `WKBPathSum`, to the bit,
// whatever the two paths (the walk's pair: the next path one node longer at a lower energy; equal
// ranges; paths of different length and parity; one path too short for the lanes), in both orders,
// with nodes at, a hair below and well below either energy.
TEST(WKB, PathSumPairIsEachSlicesSumToTheBit) {
    constexpr int N = 61;
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> edge(-3.0, 9.0), step(0.01, 2.0), energy(-1.0, 6.0);
    const double hair = 1e-9;
    int compared = 0;
    for (int trial = 0; trial < 30; ++trial) {
        std::vector<double> Ecv(N), h(N - 1);
        for (int i = 0; i < N; ++i) Ecv[i] = edge(random);
        for (int i = 0; i < N - 1; ++i) h[i] = step(random);
        // A falling band (the walk's quasi-neutral stretch) and flat runs.
        for (int i = 30; i < 50; ++i) Ecv[i] = 4.0 - 1e-3 * i;
        for (int i = 5; i < 9; ++i) Ecv[i] = 6.25;
        const double E = energy(random);
        Ecv[12] = E;
        Ecv[13] = E - 0.5 * hair;
        Ecv[14] = E - 2.0 * hair;
        const double nextE = trial % 3 == 0 ? E : std::nextafter(E, -10.0) - 0.01 * trial;
        Ecv[15] = nextE;
        const struct {
            int i0[2], i1[2];
        } pairs[] = {{{30, 29}, {N - 1, N - 1}}, {{0, 0}, {20, 21}}, {{3, 3}, {40, 40}}, {{4, 0}, {22, 9}},
                     {{10, 12}, {11, 49}},      {{7, 2}, {9, 60}},      {{1, 2}, {50, 51}}, {{0, 5}, {N - 1, 6}},
                     // Every pair of ends of the lanes: each slice two, three or one interval short of
                     // the other's end, paths of two and three intervals, both parities.
                     {{0, 0}, {31, 32}},        {{2, 2}, {22, 22}},     {{1, 1}, {22, 24}}, {{40, 40}, {43, 44}},
                     {{50, 50}, {52, 52}},      {{50, 50}, {52, 53}},   {{10, 10}, {16, 17}}, {{33, 30}, {N - 1, N - 1}},
                     {{57, 56}, {N - 1, N - 1}}, {{20, 21}, {31, 31}}};
        for (const auto& p : pairs)
            for (int order : {1, -1}) {
                const double energies[2] = {E, nextE};
                double sums[2] = {-7.0, -7.0};
                WKBPathSumPair(Ecv.data(), h.data(), energies, p.i0, p.i1, order, hair, sums);
                for (int t = 0; t < 2; ++t) {
                    const double alone = WKBPathSum(Ecv.data(), h.data(), energies[t], p.i0[t], p.i1[t], order, hair);
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(sums[t]), std::bit_cast<std::uint64_t>(alone))
                        << "trial " << trial << ", slice " << t << ", range " << p.i0[t] << "-" << p.i1[t]
                        << ", order " << order << ": " << sums[t] << " against " << alone;
                    ++compared;
                }
            }
    }
    EXPECT_EQ(compared, 30 * 18 * 2 * 2);
}

// Long paths of two slices, of every length modulo 4 from five intervals on (the lanes may take four
// intervals of each slice at a time, then two, then one): each sum the same number as the slice's own
// `WKBPathSum`, to the bit, in both orders, over a stretch below both energies (flat intervals) and
// nodes at and a hair below either energy.
TEST(WKB, LongPathSumPairsAreEachSlicesSumToTheBit) {
    constexpr int N = 96;
    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> edge(0.5, 9.0), step(0.01, 2.0);
    const double hair = 1e-9;
    const int lengths[] = {5, 6, 7, 8, 21, 22, 23, 24, 50, 51};
    int compared = 0;
    for (int trial = 0; trial < 4; ++trial) {
        std::vector<double> Ecv(N), h(N - 1);
        for (double& e : Ecv) e = edge(random);
        for (double& s : h) s = step(random);
        const double E = 0.25 + 0.05 * trial, nextE = trial % 2 == 0 ? E : E - 0.125;
        for (int i = 20; i < 27; ++i) Ecv[i] = nextE - 1.0;
        Ecv[40] = E;
        Ecv[41] = E - 0.5 * hair;
        Ecv[42] = nextE;
        Ecv[43] = nextE - 2.0 * hair;
        const double energies[2] = {E, nextE};
        for (int lengthA : lengths)
            for (int lengthB : lengths)
                for (int start : {1, 16, 36})
                    for (int order : {1, -1}) {
                        const int i0[2] = {start, start + lengthB % 3};
                        const int i1[2] = {i0[0] + lengthA, i0[1] + lengthB};
                        double sums[2] = {-7.0, -7.0};
                        WKBPathSumPair(Ecv.data(), h.data(), energies, i0, i1, order, hair, sums);
                        for (int t = 0; t < 2; ++t) {
                            const double alone =
                                WKBPathSum(Ecv.data(), h.data(), energies[t], i0[t], i1[t], order, hair);
                            EXPECT_EQ(std::bit_cast<std::uint64_t>(sums[t]), std::bit_cast<std::uint64_t>(alone))
                                << "trial " << trial << ", slice " << t << ", range " << i0[t] << "-" << i1[t]
                                << ", order " << order << ": " << sums[t] << " against " << alone;
                            ++compared;
                        }
                    }
    }
    EXPECT_EQ(compared, 4 * 10 * 10 * 3 * 2 * 2);
}

// The lowest node of a walk and the barrier's bottom, found several nodes at a time, against the plain
// scans from the walk's first node: band edges drawn from a few values (ties, +0 and -0, infinities,
// not a number) on every node count up to 13 (every remainder of the lanes), from every node in both
// directions, with floors below, at, between and above the band edges and not a number.
TEST(WalkSearches, SameNodesAsThePlainScans) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {-1.0, 0.0, -0.0, 0.5, 0.5, 1.0, 2.0, inf, -inf, nan};
    const double floors[] = {-inf, -1.0, -0.0, 0.0, 0.25, 0.5, 1.0, 3.0, inf, nan};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(values)) - 1);
    int compared = 0, below = 0;
    for (int N = 1; N <= 13; ++N)
        for (int trial = 0; trial < 40; ++trial) {
            std::vector<double> Ecv(N);
            for (double& e : Ecv) e = values[pick(random)];
            for (int k = 0; k < N; ++k)
                for (int dir : {1, -1}) {
                    double lowest = Ecv[k];
                    for (int j = 0; j < N; ++j)
                        if (Ecv[j] < lowest) lowest = Ecv[j];
                    int first = k;
                    for (int i = k; i >= 0 && i < N; i += dir)
                        if (Ecv[i] == lowest) {
                            first = i;
                            break;
                        }
                    EXPECT_EQ(LowestNode(Ecv.data(), N, k, dir), first) << "N " << N << ", from " << k;
                    for (double floor : floors) {
                        int held = k;
                        for (int j = k; j >= 0 && j < N; j += dir)
                            if (Ecv[j] >= floor && Ecv[j] < Ecv[held]) held = j;
                        EXPECT_EQ(LowestNodeAtOrAbove(Ecv.data(), N, k, dir, floor), held)
                            << "N " << N << ", from " << k << ", direction " << dir << ", floor " << floor;
                        below += held != k;
                        ++compared;
                    }
                }
        }
    EXPECT_EQ(compared, 40 * 2 * 10 * (13 * 14 / 2));
    EXPECT_GT(below, compared / 10);  // the scans move in a fair share of the cases
}

// A walk's path sums by blocks against the direct sums, slice by slice, on band edges of the walks'
// kinds (a depletion parabola falling from a contact barrier, the exponential tail of a quasi-neutral
// region, a line, a random band with bumps and flat runs) on uneven meshes of up to the largest node
// count, walked from either end: a slice at every new lowest node and sub-slices above it (a drop's),
// then slices above the last one (the blocks start afresh), each alone or with a second slice; the
// difference within the series' truncation bound of the sum, plus rounding. The bound is far below a
// part in 1e12 of any exponent.
TEST(WKB, WalkSumsWithinTheirBoundOfTheDirectSums) {
    const double bound = WKBWalkSums::TruncationBound();
    EXPECT_LT(bound, 1e-13);
    EXPECT_GT(bound, 0.0);
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto sums = std::make_unique<WKBWalkSums>();
    const double hair = 1e-9;
    long expanded = 0, intervals = 0;
    int slices = 0;
    for (int shape = 0; shape < 4; ++shape)
        for (int N : {37, 300, MAX_NUM_MESHPOINTS}) {
            std::vector<double> Ecv(N), h(N - 1);
            for (int i = 0; i + 1 < N; ++i) h[i] = 0.05 + unit(random) * (i % 97 == 0 ? 0.0 : 1.0);
            double walk = 3.0;
            for (int i = 0; i < N; ++i) {
                const double x = static_cast<double>(i) / (N - 1);
                walk += unit(random) < 0.1 ? 0.0 : 0.4 * (unit(random) - 0.55);
                switch (shape) {
                    case 0: Ecv[i] = 15.4 * std::pow(std::max(0.0, 1.0 - x / 0.6), 2.0) - 3.0 * x; break;
                    case 1: Ecv[i] = 40.0 - 0.76 * std::exp(6.0 * (x - 1.0)); break;
                    case 2: Ecv[i] = 7.7 - 15.4 * x; break;
                    default: Ecv[i] = walk;
                }
            }
            for (int end : {0, N - 1}) {
                const int dir = end == 0 ? 1 : -1;
                sums->Start(Ecv.data(), h.data(), N, end, dir);
                auto check = [&](double sum, double E, int m) {
                    const int i0 = std::min(end, m), i1 = std::max(end, m);
                    const double direct = WKBPathSum(Ecv.data(), h.data(), E, i0, i1, dir, hair);
                    EXPECT_NEAR(sum, direct, (bound + 1e-13) * direct)
                        << "shape " << shape << ", " << N << " nodes, from " << end << ", E " << E << ", node " << m;
                    intervals += i1 - i0;
                    ++slices;
                };
                // A slice alone, or with a second one as a walk's next (lower, at its node or the next
                // node's band edge), or with one above it (summed directly).
                auto compare = [&](double E, int m) {
                    const double draw = unit(random);
                    if (draw < 0.5) {
                        check(sums->Sum(E, m, hair), E, m);
                        return;
                    }
                    const int next = m + dir >= 0 && m + dir < N && draw < 0.7 ? m + dir : m;
                    const double second = draw < 0.9 ? std::min(E, Ecv[next]) - 0.05 * unit(random) : E + 0.1;
                    const double energies[2] = {E, second};
                    const int nodes[2] = {m, next};
                    double pair[2];
                    sums->SumPair(energies, nodes, hair, pair);
                    check(pair[0], E, m);
                    check(pair[1], second, next);
                };
                double lowest = Ecv[end];
                int lastNode = end;
                for (int m = end + dir; m >= 0 && m < N; m += dir) {
                    if (!(Ecv[m] < lowest)) continue;
                    if (unit(random) < 0.2)
                        for (int c = 1; c < 4; ++c) compare(lowest - c * (lowest - Ecv[m]) / 4.0, m);
                    lowest = Ecv[m];
                    lastNode = m;
                    compare(Ecv[m], m);
                }
                expanded += sums->expandedIntervals;
                // Slices above the last one, at its node and nearer the contact.
                compare(lowest + 0.5, lastNode);
                compare(lowest + 0.2, end + (lastNode - end) / 2);
                compare(lowest, lastNode);
            }
        }
    // The series carry most of the long paths.
    EXPECT_GT(expanded, intervals / 2) << slices << " slices";
}

// A flat barrier layer 0.3 eV above two outer layers at one band edge: eleven slices of 1.0530 kT,
// each weighted by exp(phi - E) and exp(-2 kappa(E) d). A flat barrier is not transparent.
TEST(InterfaceToInterface, FlatBarrierLayerAgainstTheSlicedTransmission) {
    const double phi = 0.3 / kVt;
    const struct {
        double d;       // nm
        double scaled;  // weight x exp(-phi)
    } cases[] = {{1.0, 0.2879387}, {2.0, 0.05168255}, {3.0, 0.0093757}};
    double weights[3];
    int i = 0;
    for (const auto& c : cases) {
        for (double h : {0.1, 0.25}) {
            const std::vector<double> outer1 = Span(0.0, 2.0, 0.5), barrier = Span(2.0, 2.0 + c.d, h);
            const std::vector<double> outer2 = Span(2.0 + c.d, 4.0 + c.d, 0.5);
            std::vector<double> band(outer1.size(), 0.0);
            band.insert(band.end(), barrier.size(), phi);
            band.insert(band.end(), outer2.size(), 0.0);
            Prescribed p({outer1, barrier, outer2}, band);
            const int L1 = p.cv->mesh.lastPoint[0], F2 = p.cv->mesh.firstPoint[2];
            p.cv->u[L1] = 1.0;  // w[L1] - w[F2] = 1
            std::vector<double> Ecv(p.N());
            for (int k = 0; k < p.N(); ++k) Ecv[k] = CarrierBandEdge(*p.cv, 1, k);
            CalculateTunnelIfaceToIface(*p.cv, 1, 0, 1, Ecv.data());
            const double S = p.cv->Jn_tunnel_left[0];
            EXPECT_NEAR(S * std::exp(-phi) / c.scaled, 1.0, 1e-6) << c.d << " nm, step " << h;
            EXPECT_NEAR(p.cv->Jn_tunnel_right[2], S, 1e-9 * S);
            // The flux runs through the barrier's intervals only.
            EXPECT_EQ(p.cv->Jn_tunnel[L1], 0.0);
            EXPECT_EQ(p.cv->Jn_tunnel[F2 - 1], 0.0);
            EXPECT_NEAR(p.cv->Jn_tunnel[L1 + 1], S, 1e-9 * S);
            // Lost at L1, gained at F2, in the mirror pattern of the exchange.
            int count = 0;
            for (const SparseElement* e = &p.cv->sparse_n; e != nullptr && e->row >= 0; e = e->next) {
                ++count;
                EXPECT_NEAR(std::fabs(e->value), S, 1e-9 * S);
                EXPECT_EQ(e->value < 0.0, e->row == e->column);
            }
            EXPECT_EQ(count, 4);
            weights[i] = S;
        }
        ++i;
    }
    // Against the continuum of the energies: exp(phi - E) T(E) integrated from 0 to phi.
    EXPECT_NEAR(weights[1] / weights[2], 5.512, 1e-3);
}

// The band falls linearly from 0.4 eV at the left contact to the bulk level over L: the contact
// total with w - w_c = 1 against its sliced form; the continuum integral of exp(x) exp(-K L x^1.5 /
// phi) from 0 to phi is approached at first order in the step.
TEST(ContactTunnelling, SchottkyBarrierAgainstTheSlicedTransmission) {
    const double phi = 0.4 / kVt;
    const struct {
        double L, h, total;
    } cases[] = {{10.0, 0.1, 164.8795}, {10.0, 0.05, 171.1906}, {10.0, 0.025, 174.4350},
                 {20.0, 0.1, 9.3389},   {20.0, 0.05, 9.5402},   {20.0, 0.025, 9.6424}};
    for (const auto& c : cases) {
        const std::vector<double> x = Span(0.0, c.L + 2.0, c.h);
        std::vector<double> band;
        for (double p : x) band.push_back(p < c.L ? phi * (1.0 - p / c.L) : 0.0);
        Prescribed p({x}, band);
        p.calc->convParas.Tunnelcontact_allowed = 1;
        parameterset1.cellParas.leftContact.tunnelingToContact = 1;
        for (int k = 0; k < p.N(); ++k) p.cv->u[k] = 2.0;  // w_c = 1 - an = 1
        tunnelingToContacts(*p.cv, -1, 1, &p.cv->sparse_n);
        EXPECT_EQ(p.cv->tunneling_active, 1);
        const double tol = c.total < 100.0 ? 1e-4 : 1e-6;  // the figures' own digits
        EXPECT_NEAR(p.cv->Jn_tunnel_contact[0] / c.total, 1.0, tol) << c.L << " nm, step " << c.h;
        // Every interval between the contact and the emergence nodes carries the slices' currents:
        // the first one all of them, against the contact total (P = 1, flowing into the device).
        EXPECT_NEAR(p.cv->Jn_tunnel[0], -p.cv->Jn_tunnel_contact[0], 1e-9 * c.total);
    }
}

// A spike 0.3 eV above the source falling linearly to its level over 7.5 nm, threshold 2 kT: the
// thermionic-field enhancement against its sliced form (the highest slice cut at the threshold, so
// that the sum changes continuously as a node's band edge passes it).
TEST(SpikeTunnelling, LinearSpikeAgainstTheSlicedTransmission) {
    const double phi = 0.3 / kVt;
    const struct { double h, enhancement; } cases[] = {{0.1, 123.4906}, {0.05, 128.2712}, {0.025, 130.7195}};
    for (const auto& c : cases) {
        const std::vector<double> left = Span(0.0, 2.0, 0.5), right = Span(2.0, 12.0, c.h);
        std::vector<double> band(left.size(), 0.0);
        for (double p : right) band.push_back(p < 9.5 ? phi * (1.0 - (p - 2.0) / 7.5) : 0.0);
        Prescribed p({left, right}, band);
        p.calc->convParas.Tunnelintraband_allowed = 1;
        parameterset1.cellParas.interface[0].IBtunneling = 1;
        p.cv->u[p.cv->mesh.lastPoint[0]] = 1.0;  // the source at 1, the barrier's far side at 0
        IntrabandTunneling(*p.cv, 1);
        EXPECT_NEAR(p.cv->Jn_tunnel_left[0] / c.enhancement, 1.0, 1e-6) << c.h;
        EXPECT_EQ(p.cv->Jn_tunnel_right[1], 0.0);  // the direction against the step does nothing

        // A threshold above the whole barrier: nothing but the mark of tunnelling.
        InitialiseTunnelCurrent(*p.cv, CARRIER_BOTH);
        p.cv->tunneling_active = 0;
        p.calc->convParas.tunnelenergylimit = phi + 1.0;
        IntrabandTunneling(*p.cv, 1);
        EXPECT_EQ(p.cv->tunneling_active, 1);
        EXPECT_EQ(p.cv->Jn_tunnel_left[0], 0.0);
        EXPECT_EQ(p.cv->sparse_n.row, -1);
        for (int k = 0; k + 1 < p.N(); ++k) EXPECT_EQ(p.cv->Jn_tunnel[k], 0.0);
    }
}

// A barrier inside a layer: a path from every node of the rising flank to the first node behind
// the barrier at or below its energy, and the current of each path on its intervals only.
TEST(BulkToBulk, TriangularBarrierInsideALayer) {
    const std::vector<double> x = Span(0.0, 10.0, 0.5);
    std::vector<double> band;
    for (double p : x) band.push_back(std::max(0.0, 8.0 - 4.0 * std::fabs(p - 5.0)));  // 8 kT over 4 nm
    Prescribed p({x}, band);
    p.calc->convParas.tunnelenergylimit = 0.0;
    parameterset1.cellParas.layer[0].material.TunnelingInLayer = 1;
    for (int k = 0; k < p.N(); ++k) p.cv->u[k] = k < 10 ? 1.0 : 0.0;
    std::vector<double> Ecv(p.N());
    for (int k = 0; k < p.N(); ++k) Ecv[k] = CarrierBandEdge(*p.cv, 1, k);
    CalculateTunnelBulkToBulk(*p.cv, 1, Ecv.data());
    // Start nodes: the flank from the last node at 0 (node 6, 3 nm) up to the node before the top
    // (node 9); the first of them lands on node 14 (7 nm), the next ones by the symmetry of the
    // barrier on nodes 13, 12 and 11. Flux on interval 10 (nodes 10-11): all four paths.
    const double K = TunnelConstant(0.1, kVt) * kNm;
    double expected = 0.0;
    for (int i = 6; i <= 9; ++i) {
        const double E = Ecv[i];
        // Symmetric triangle: the path from i to its mirror; WKB of the linear flanks in closed form.
        const double height = 8.0 - E;
        const double S = K * 1.5 * 2.0 * (2.0 / 3.0) * std::pow(height, 1.5) / 4.0;
        const double G = std::exp(-S) * (Ecv[i + 1] - Ecv[i]);
        expected += G * 1.0;
    }
    EXPECT_NEAR(p.cv->Jn_tunnel[10] / expected, 1.0, 1e-9);
    EXPECT_EQ(p.cv->Jn_tunnel[5], 0.0);
    EXPECT_EQ(p.cv->Jn_tunnel[14], 0.0);
    // Without the layer switch, or with a threshold above the barrier, nothing.
    for (int variant = 0; variant < 2; ++variant) {
        InitialiseTunnelCurrent(*p.cv, CARRIER_BOTH);
        if (variant == 0) parameterset1.cellParas.layer[0].material.TunnelingInLayer = 0;
        if (variant == 1) {
            parameterset1.cellParas.layer[0].material.TunnelingInLayer = 1;
            p.calc->convParas.tunnelenergylimit = 8.5;
        }
        CalculateTunnelBulkToBulk(*p.cv, 1, Ecv.data());
        for (int k = 0; k + 1 < p.N(); ++k) EXPECT_EQ(p.cv->Jn_tunnel[k], 0.0) << variant;
        EXPECT_EQ(p.cv->sparse_n.row, -1) << variant;
    }
}

// The net gain of every node from the tunnel currents, interior rows from the interval currents,
// layer boundary rows from the end currents. Summed over the nodes after the contact, it must be
// what left the contact through its first interval.
double GainBeyond(const CalculationVariables& cv, int from) {
    double sum = 0.0;
    const MeshData& m = cv.mesh;
    for (int k = from; k < m.N; ++k) {
        bool boundary = false;
        for (int l = 0; l < cv.calcParas->numberoflayers; ++l)
            boundary = boundary || k == m.firstPoint[l] || k == m.lastPoint[l];
        sum += boundary ? cv.Jn_tunnel_end[k] : cv.Jn_tunnel[k - 1] - cv.Jn_tunnel[k];
    }
    return sum;
}

// A Schottky contact on a thin window whose band drops at the window/absorber interface: slices of
// the drop emerge at the absorber's first node. What leaves the contact arrives at the nodes.
TEST(ContactTunnelling, CurrentOfSlicesAtALayerBoundaryArrivesThere) {
    const double phi = 0.4 / kVt;
    const std::vector<double> window = Span(0.0, 3.0, 0.1), absorber = Span(3.0, 6.0, 0.1);
    std::vector<double> band;
    for (double p : window) band.push_back(phi * (1.0 - p / 6.0));
    for (std::size_t i = 0; i < absorber.size(); ++i) band.push_back(0.0);  // a drop of phi / 2
    Prescribed p({window, absorber}, band);
    p.calc->convParas.Tunnelcontact_allowed = 1;
    parameterset1.cellParas.leftContact.tunnelingToContact = 1;
    for (int k = 0; k < p.N(); ++k) p.cv->u[k] = 2.0;
    tunnelingToContacts(*p.cv, -1, 1, &p.cv->sparse_n);
    const int F = p.cv->mesh.firstPoint[1];
    ASSERT_GT(std::fabs(p.cv->Jn_tunnel_end[F]), 0.0);
    EXPECT_NEAR(GainBeyond(*p.cv, 1), p.cv->Jn_tunnel[0], 1e-12 * std::fabs(p.cv->Jn_tunnel[0]));
}

double Element(const SparseList& list, int row, int column) {
    for (const SparseElement* e = &list; e != nullptr && e->row >= 0; e = e->next)
        if (e->row == row && e->column == column) return e->value;
    return 0.0;
}

// A Schottky contact on a thin window over an absorber in another density unit, the carriers away
// from equilibrium by a different amount at every node, either contact. Each slice's current passes
// every interval between the contact and the node where it emerges: the current in an interval is
// the sum of what emerges beyond it, each node's share read from its Jacobian element (the loss at
// node m is the mean w of its emergence interval times the element's weight).
TEST(ContactTunnelling, EveryIntervalCarriesTheSlicesEmergingBeyondIt) {
    const double phi = 0.4 / kVt;
    for (int side : {-1, 1}) {
        const std::vector<double> window = Span(0.0, 3.0, 0.1), absorber = Span(3.0, 8.0, 0.1);
        std::vector<double> band;
        for (double p : window) band.push_back(phi * (1.0 - p / 6.0));
        for (double p : absorber) band.push_back(std::max(0.0, 0.3 * phi * (1.0 - (p - 3.0) / 3.0)));
        std::vector<std::vector<double>> layers = {window, absorber};
        if (side == 1) {  // the mirror image: the window at the right contact
            std::reverse(band.begin(), band.end());
            layers = {Span(0.0, 5.0, 0.1), Span(5.0, 8.0, 0.1)};
        }
        Prescribed p(layers, band);
        const int contactLayer = side == 1 ? 1 : 0;
        schaal.density[contactLayer] = 1.0;
        schaal.density[1 - contactLayer] = 4.0;
        p.calc->convParas.Tunnelcontact_allowed = 1;
        (side == 1 ? parameterset1.cellParas.rightContact : parameterset1.cellParas.leftContact).tunnelingToContact = 1;
        const int N = p.N();
        for (int k = 0; k < N; ++k) p.cv->u[k] = 1.5 + 0.8 * std::sin(0.37 * k);  // w_c = 1
        tunnelingToContacts(*p.cv, side, 1, &p.cv->sparse_n);

        const int dir = side == 1 ? -1 : 1, k0 = side == 1 ? N - 1 : 0;
        const int F = p.cv->mesh.firstPoint[1];
        auto factor = [&](int node) {  // contact unit over the unit of the node's layer
            const int layer = node >= F ? 1 : 0;
            return schaal.density[contactLayer] / schaal.density[layer];
        };
        std::vector<double> emerging(N, 0.0);
        int slices = 0;
        for (int m = k0 + dir; m >= 0 && m < N; m += dir) {
            // Slices cut from the drop at the layer boundary are weighted by their own node's variable,
            // the others by the mean over their emergence interval.
            const bool boundary = m == (dir == 1 ? F : p.cv->mesh.lastPoint[0]);
            const double weight = boundary ? -Element(p.cv->sparse_n, m, m) / factor(m)
                                           : -2.0 * Element(p.cv->sparse_n, m, m - dir) / factor(m);  // P dd, P = 1
            if (weight != 0.0) ++slices;
            const double w = boundary ? p.cv->u[m] : (p.cv->u[m] + p.cv->u[m - dir]) / 2.0;
            emerging[m] = (w - 1.0) * weight;
        }
        ASSERT_GT(slices, 20) << side;
        double beyond = 0.0;
        for (int m = side == 1 ? 0 : N - 1; m != k0; m -= dir) {
            beyond += emerging[m];
            const int interval = dir == 1 ? m - 1 : m;
            const double expected = -dir * factor(m) * beyond;
            EXPECT_NEAR(p.cv->Jn_tunnel[interval], expected, 1e-12 * std::fabs(beyond) + 1e-300)
                << "side " << side << ", interval " << interval;
        }
        EXPECT_NEAR(p.cv->Jn_tunnel_contact[side == 1 ? 1 : 0], beyond, 1e-12 * std::fabs(beyond)) << side;
    }
}

// A thick heavy barrier at the contact (relative mass 100 on a 5 nm plateau 0.4 eV high), a first
// slice 10 kT deep whose transmission is below 1e-70, then a light region (mass 0.001) falling to
// the bulk level. Under the running-mean rule the carried mass turns light there and the slices
// beyond pass easily: the walk must go on past the opaque first slice. The same cell heavy
// throughout stays opaque.
TEST(ContactTunnelling, LightMassAheadKeepsTheWalkGoing) {
    const double phi = 0.4 / kVt;
    const std::vector<double> x = Span(0.0, 17.0, 0.1);
    std::vector<double> band;
    for (double p : x) {
        if (p < 5.05)
            band.push_back(phi);
        else if (p < 15.05)
            band.push_back((phi - 10.0) * (15.1 - p) / 10.0);
        else
            band.push_back(0.0);
    }
    double totals[2] = {0.0, 0.0};
    int slices[2] = {0, 0};  // the nodes' own elements: one for each node at which a slice emerges
    for (int light : {0, 1}) {
        Prescribed p({x}, band);
        parameterset1.convParas.TunnelMassChoice = 2;  // the running pairwise mean
        p.calc->convParas.Tunnelcontact_allowed = 1;
        parameterset1.cellParas.leftContact.tunnelingToContact = 1;
        parameterset1.cellParas.leftContact.me = 100.0;
        for (int k = 0; k < p.N(); ++k) {
            p.calc->Massn_x[k] = light == 1 && x[k] > 5.15 ? 0.001 : 100.0;
            p.cv->u[k] = 2.0;  // w_c = 1
        }
        tunnelingToContacts(*p.cv, -1, 1, &p.cv->sparse_n);
        totals[light] = p.cv->Jn_tunnel_contact[0];
        for (const SparseElement* e = &p.cv->sparse_n; e != nullptr && e->row >= 0; e = e->next)
            slices[light] += e->row == e->column;
    }
    EXPECT_LT(totals[0], 1e-30);
    // The heavy walk ends after its first slice: the rest ahead, at the lightest mass ahead (100) under
    // the 5 nm plateau at least 10 kT high, has an exponent near -150 and weighs nothing. That slice
    // emerges at one node. The light walk goes on to the bulk.
    EXPECT_EQ(slices[0], 1);
    EXPECT_GT(slices[1], 89);
    // The light slices: transmissions of order e^-1 to e^-3 at 11 to 15 kT below the contact's band
    // edge.
    EXPECT_GT(totals[1], 1e3) << totals[1];
}

// In equilibrium (every w at its contact value) every tunnel current and contact total is 0,
// whatever the offsets of the carrier variables.
TEST(Tunnelling, NothingFlowsInEquilibriumUnderEveryOffset) {
    const double phi = 0.4 / kVt;
    const std::vector<double> a = Span(0.0, 4.0, 0.25), b = Span(4.0, 12.0, 0.25), c = Span(12.0, 16.0, 0.25);
    std::vector<double> band;
    for (double x : a) band.push_back(phi * (1.0 - x / 8.0));
    for (double x : b) band.push_back(x < 8.0 ? 0.6 * phi : 0.2 * phi * std::exp(-(x - 8.0)));
    for (double x : c) band.push_back(phi * (x - 12.0) / 4.0);
    for (double offset : {0.0, 0.5, 1.0}) {
        Prescribed p({a, b, c}, band);
        p.calc->convParas.Tunnelintraband_allowed = 1;
        p.calc->convParas.Tunnelcontact_allowed = 1;
        p.calc->convParas.tunnelenergylimit = 0.0;
        CellDefinition& cell = parameterset1.cellParas;
        cell.leftContact.tunnelingToContact = cell.rightContact.tunnelingToContact = 1;
        cell.interface[0].IBtunneling = cell.interface[1].IBtunneling = 1;
        for (int l = 0; l < 3; ++l) cell.layer[l].material.TunnelingInLayer = 1;
        p.cv->an = p.cv->ap = offset;
        for (int k = 0; k < p.N(); ++k) p.cv->u[k] = p.cv->v[k] = 1.0 - offset;
        for (int carrier : {1, 0}) {
            IntrabandTunneling(*p.cv, carrier);
            tunnelingToContacts(*p.cv, -1, carrier, nullptr);
            tunnelingToContacts(*p.cv, 1, carrier, nullptr);
        }
        EXPECT_EQ(p.cv->tunneling_active, 1);
        for (int k = 0; k + 1 < p.N(); ++k) {
            EXPECT_EQ(p.cv->Jn_tunnel[k], 0.0) << k;
            EXPECT_EQ(p.cv->Jp_tunnel[k], 0.0) << k;
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(p.cv->Jn_tunnel_contact[i], 0.0);
            EXPECT_EQ(p.cv->Jp_tunnel_contact[i], 0.0);
        }
        for (int l = 0; l < 3; ++l) {
            EXPECT_EQ(p.cv->Jn_tunnel_left[l], 0.0);
            EXPECT_EQ(p.cv->Jn_tunnel_right[l], 0.0);
            EXPECT_EQ(p.cv->Jp_tunnel_left[l], 0.0);
            EXPECT_EQ(p.cv->Jp_tunnel_right[l], 0.0);
        }
        // Something did tunnel: the exchange has elements.
        EXPECT_GE(p.cv->sparse_n.row, 0);
    }
}

// The kind switches of the calculation set close every path, whatever the local switches say.
TEST(Tunnelling, KindSwitchesOffAddNothing) {
    const double phi = 0.4 / kVt;
    const std::vector<double> a = Span(0.0, 4.0, 0.25), b = Span(4.0, 8.0, 0.25);
    std::vector<double> band;
    for (double x : a) band.push_back(phi * (1.0 - x / 8.0));
    for (std::size_t i = 0; i < b.size(); ++i) band.push_back(phi);
    Prescribed p({a, b}, band);
    CellDefinition& cell = parameterset1.cellParas;
    cell.leftContact.tunnelingToContact = cell.rightContact.tunnelingToContact = 1;
    cell.interface[0].IBtunneling = 1;
    cell.layer[0].material.TunnelingInLayer = cell.layer[1].material.TunnelingInLayer = 1;
    for (int k = 0; k < p.N(); ++k) p.cv->u[k] = k;
    for (int carrier : {1, 0}) {
        IntrabandTunneling(*p.cv, carrier);
        tunnelingToContacts(*p.cv, -1, carrier, &p.cv->sparse_n);
        tunnelingToContacts(*p.cv, 1, carrier, &p.cv->sparse_p);
    }
    EXPECT_EQ(p.cv->tunneling_active, 0);
    EXPECT_EQ(p.cv->sparse_n.row, -1);
    EXPECT_EQ(p.cv->sparse_p.row, -1);
    for (int k = 0; k + 1 < p.N(); ++k) EXPECT_EQ(p.cv->Jn_tunnel[k], 0.0);
}

// Everything the tunnelling of one carrier writes, the list's elements in its order.
struct CarrierTerms {
    std::vector<double> values;
    std::vector<int> places;
    int active = 0;
};

CarrierTerms TermsOf(const CalculationVariables& cv, bool electrons, const SparseList& list) {
    CarrierTerms t;
    auto keep = [&](const auto& a, std::size_t n) { t.values.insert(t.values.end(), a.begin(), a.begin() + n); };
    const std::size_t N = static_cast<std::size_t>(cv.mesh.N);
    keep(electrons ? cv.Jn_tunnel : cv.Jp_tunnel, N - 1);
    keep(electrons ? cv.Jn_tunnel_end : cv.Jp_tunnel_end, N);
    keep(electrons ? cv.Jn_tunnel_left : cv.Jp_tunnel_left, MAX_NUM_LAYERS);
    keep(electrons ? cv.Jn_tunnel_right : cv.Jp_tunnel_right, MAX_NUM_LAYERS);
    keep(electrons ? cv.Jn_tunnel_contact : cv.Jp_tunnel_contact, 2);
    const int n = DetermineStackLength(&list);
    std::vector<double> values(static_cast<std::size_t>(n));
    const auto pairs = std::make_unique<int[][2]>(static_cast<std::size_t>(n));
    SetSparseStackToArray(&list, values.data(), pairs.get(), n);
    t.values.insert(t.values.end(), values.begin(), values.end());
    for (int i = 0; i < n; ++i) t.places.insert(t.places.end(), {pairs[i][0], pairs[i][1]});
    t.active = cv.tunneling_active;
    return t;
}

// The tunnelling of a carrier on its band edge formed once gives, to the bit, what the intraband
// driver and the two contact walks give one after the other, for every combination of paths
// switched on, out of equilibrium, with elements and without.
TEST(Tunnelling, CarrierTunnellingMatchesItsPartsToTheBit) {
    const double phi = 0.4 / kVt;
    const std::vector<double> a = Span(0.0, 4.0, 0.25), b = Span(4.0, 12.0, 0.25), c = Span(12.0, 16.0, 0.25);
    std::vector<double> band;
    for (double x : a) band.push_back(phi * (1.0 - x / 8.0));
    for (double x : b) band.push_back(x < 8.0 ? 0.6 * phi : 0.2 * phi * std::exp(-(x - 8.0)));
    for (double x : c) band.push_back(phi * (x - 12.0) / 4.0);
    struct Case {
        int intraband, contacts, left, right;
    };
    const Case cases[] = {{1, 1, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (const Case& k : cases) {
        for (const bool withLists : {true, false}) {
            Prescribed p({a, b, c}, band);
            p.calc->convParas.Tunnelintraband_allowed = k.intraband;
            p.calc->convParas.Tunnelcontact_allowed = k.contacts;
            p.calc->convParas.tunnelenergylimit = 0.0;
            CellDefinition& cell = parameterset1.cellParas;
            cell.leftContact.tunnelingToContact = k.left;
            cell.rightContact.tunnelingToContact = k.right;
            cell.interface[0].IBtunneling = cell.interface[1].IBtunneling = 1;
            for (int l = 0; l < 3; ++l) cell.layer[l].material.TunnelingInLayer = 1;
            for (int i = 0; i < p.N(); ++i) {
                p.cv->u[i] = 1.0 + 0.02 * i;
                p.cv->v[i] = 2.0 - 0.03 * i;
            }
            SparseList* lists[2] = {withLists ? &p.cv->sparse_p : nullptr, withLists ? &p.cv->sparse_n : nullptr};
            CarrierTerms parts[2], whole[2];
            InitialiseTunnelCurrent(*p.cv, CARRIER_BOTH);
            p.cv->tunneling_active = 0;
            for (int carrier : {1, 0}) {
                IntrabandTunneling(*p.cv, carrier);
                tunnelingToContacts(*p.cv, -1, carrier, lists[carrier]);
                tunnelingToContacts(*p.cv, 1, carrier, lists[carrier]);
            }
            for (int carrier : {1, 0}) parts[carrier] = TermsOf(*p.cv, carrier == 1, *(carrier == 1 ? &p.cv->sparse_n : &p.cv->sparse_p));
            InitialiseTunnelCurrent(*p.cv, CARRIER_BOTH);
            p.cv->tunneling_active = 0;
            for (int carrier : {1, 0}) CarrierTunnelling(*p.cv, carrier, lists[carrier]);
            for (int carrier : {1, 0}) whole[carrier] = TermsOf(*p.cv, carrier == 1, *(carrier == 1 ? &p.cv->sparse_n : &p.cv->sparse_p));
            for (int carrier : {1, 0}) {
                const std::string what = "case " + std::to_string(&k - cases) + (withLists ? " lists" : "") +
                                         " carrier " + std::to_string(carrier);
                ASSERT_EQ(parts[carrier].values.size(), whole[carrier].values.size()) << what;
                for (std::size_t i = 0; i < parts[carrier].values.size(); ++i)
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(parts[carrier].values[i]),
                              std::bit_cast<std::uint64_t>(whole[carrier].values[i]))
                        << what << " entry " << i;
                EXPECT_EQ(parts[carrier].places, whole[carrier].places) << what;
                EXPECT_EQ(parts[carrier].active, whole[carrier].active) << what;
            }
            // The cases with paths on do compute something: the first one puts elements in both lists.
            if (&k == cases && withLists) {
                EXPECT_FALSE(whole[1].places.empty());
                EXPECT_FALSE(whole[0].places.empty());
            }
        }
    }
}

// A relative mass that is not a positive finite number on a switched-on path is refused, naming
// the path; a mass on a path that is off is not looked at.
TEST(Tunnelling, UnusableMassIsRefused) {
    const std::vector<double> a = Span(0.0, 2.0, 0.5), b = Span(2.0, 4.0, 0.5);
    const std::vector<double> band(a.size() + b.size(), 0.0);
    Prescribed p({a, b}, band);
    ErrorMessageMode = 0;
    CellDefinition& cell = parameterset1.cellParas;
    cell.interface[0].interfacename = "buffer";
    cell.interface[0].me = 0.0;
    p.calc->convParas.Tunnelintraband_allowed = 1;
    EXPECT_TRUE(TunnelMassesUsable(*p.cv, "Working point not calculated"));  // its switch is off
    cell.interface[0].IBtunneling = 1;
    ui::Headless()->clearTranscript();
    EXPECT_FALSE(TunnelMassesUsable(*p.cv, "Working point not calculated"));
    ASSERT_EQ(ui::Headless()->transcript().size(), 1u);
    const std::string text = ui::Headless()->transcript()[0];
    EXPECT_NE(text.find("Interface 1 (buffer)"), std::string::npos) << text;
    EXPECT_NE(text.find("electron"), std::string::npos) << text;

    cell.interface[0].me = 0.1;
    p.calc->convParas.Tunnelcontact_allowed = 1;
    cell.rightContact.tunnelingToContact = 1;
    cell.rightContact.mh = std::nan("");
    ui::Headless()->clearTranscript();
    EXPECT_FALSE(TunnelMassesUsable(*p.cv, "Equilibrium not calculated"));
    ASSERT_EQ(ui::Headless()->transcript().size(), 1u);
    EXPECT_NE(ui::Headless()->transcript()[0].find("right contact"), std::string::npos);

    cell.rightContact.mh = 0.1;
    cell.layer[1].name = "absorber";
    cell.layer[1].material.TunnelingInLayer = 1;
    p.calc->Massp_x[p.cv->mesh.firstPoint[1] + 2] = -0.2;
    ui::Headless()->clearTranscript();
    EXPECT_FALSE(TunnelMassesUsable(*p.cv, "Equilibrium not calculated"));
    ASSERT_EQ(ui::Headless()->transcript().size(), 1u);
    EXPECT_NE(ui::Headless()->transcript()[0].find("Layer 2 (absorber)"), std::string::npos);
}

}  // namespace

namespace {

// Residues of the electron equations with the tunnelling terms of the present state.
std::vector<double> ElectronResidue(CalculationVariables& cv) {
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    IntrabandTunneling(cv, 1);
    tunnelingToContacts(cv, -1, 1, nullptr);
    tunnelingToContacts(cv, 1, 1, nullptr);
    std::vector<double> F(cv.mesh.N);
    calculate_dc_residue_u(cv, F);
    return F;
}

// A window whose band falls from a barrier at the left contact and drops at its interface, a middle
// layer, a spike into the third layer, whose band rises again to a barrier at the right contact.
// Every tunnelling path on: the Jacobian with its off-band elements is minus the derivative of the
// residues, taken by central differences (the terms are linear in u at fixed psi).
TEST(TunnellingJacobian, ElementsAgainstCentralDifferencesOfTheResidues) {
    const double phi = 0.4 / kVt;
    const std::vector<double> a = Span(0.0, 2.0, 0.25), b = Span(2.0, 4.0, 0.25), c = Span(4.0, 10.0, 0.25);
    std::vector<double> band;
    for (double x : a) band.push_back(phi * (1.0 - x / 4.0));
    for (std::size_t i = 0; i < b.size(); ++i) band.push_back(0.0);
    for (double x : c) band.push_back(x < 6.0 ? 0.5 * phi * (6.0 - x) / 2.0 : phi * (x - 6.0) / 4.0);
    Prescribed p({a, b, c}, band);
    CalculationParameters& calc = *p.calc;
    calc.convParas.Tunnelintraband_allowed = 1;
    calc.convParas.Tunnelcontact_allowed = 1;
    calc.convParas.tunnelenergylimit = 0.5;
    CellDefinition& cell = parameterset1.cellParas;
    cell.leftContact.tunnelingToContact = cell.rightContact.tunnelingToContact = 1;
    cell.interface[0].IBtunneling = cell.interface[1].IBtunneling = 1;
    for (int l = 0; l < 3; ++l) cell.layer[l].material.TunnelingInLayer = 1;
    const int N = p.N();
    for (int k = 0; k < N; ++k) {
        calc.Dn_x[k] = 1.0;
        p.cv->u[k] = 1.0 + 0.3 * std::sin(0.7 * k);
    }
    calc.Sn_left = calc.Sn_right = 0.5;
    schaal.density[1] = 3.0;  // a layer in another density unit
    calc.convParas.useinterfacecharge = 0;
    trimatrix J(N);
    OffBandElements off;
    InitialiseTunnelCurrent(*p.cv, CARRIER_BOTH);
    const int S = UpdateAllTunneling(*p.cv, CARRIER_ELECTRONS, J, &off);
    ASSERT_GT(S, 0);
    std::vector<std::vector<double>> dense(N, std::vector<double>(N, 0.0));
    for (int r = 0; r < N; ++r)
        for (int d = -1; d <= 1; ++d)
            if (r + d >= 0 && r + d < N) dense[r][r + d] += J[r][d + 1];
    for (int i = 0; i < off.count; ++i) dense[off.pairs[i][0]][off.pairs[i][1]] += off.values[i];

    const double eps = 1e-4;
    for (int j = 0; j < N; ++j) {
        const double saved = p.cv->u[j];
        p.cv->u[j] = saved + eps;
        const std::vector<double> up = ElectronResidue(*p.cv);
        p.cv->u[j] = saved - eps;
        const std::vector<double> down = ElectronResidue(*p.cv);
        p.cv->u[j] = saved;
        for (int r = 0; r < N; ++r) {
            const double derivative = -(up[r] - down[r]) / (2.0 * eps);
            const double scale = std::max(1.0, std::fabs(dense[r][r]));
            EXPECT_NEAR(dense[r][j], derivative, 1e-6 * scale) << "row " << r << " column " << j;
        }
    }
}

}  // namespace
