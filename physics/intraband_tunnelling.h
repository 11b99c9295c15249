// Intraband tunnelling of one carrier through the band-edge barriers of the cell: through a spike
// at an interface, from one interface to another across a barrier layer, between two nodes of the
// bulk across a barrier, and between the bulk and a contact across a barrier at the contact.
//
// Energies are in kT on the carrier's energy axis (`CarrierBandEdge`), so that a barrier is a
// maximum for either carrier. Carrier flags: 1 electrons, any other value holes. The kernels add
// to the state's tunnel currents, interface and contact terms and to the given sparse list; the
// caller empties them (`InitialiseTunnelCurrent`) before a new evaluation. They allocate nothing.
#pragma once

#include <array>

#include "model/capacities.h"

struct CalculationVariables;
struct SparseList;

using TunnelFluxArray = std::array<double, MAX_NUM_MESHPOINTS - 1>;

// Tunnelling through the spike at interface b, for the call whose `direction` (+1, -1) agrees with
// the band step there: the interface term goes to `*ifTerm`, the interval currents to `flux`, the
// elements to `list` (may be null).
void CalculateTunnelCurrentsNew(CalculationVariables& cv, int carrier, int b, int direction, double* Ecv,
                                TunnelFluxArray& flux, SparseList* list, double* ifTerm);

// Tunnelling from the outer node of interface `bif` across the layers between the two interfaces to
// the outer node of interface `eif` (bif < eif).
void CalculateTunnelIfaceToIface(CalculationVariables& cv, int carrier, int bif, int eif, const double* Ecv);

// Tunnelling at constant energy from the rising flank of every barrier of the band edge to the first
// node behind it at or below the start energy, for paths whose end layers have tunnelling in the
// layer switched on.
void CalculateTunnelBulkToBulk(CalculationVariables& cv, int carrier, const double* Ecv);

// All intraband terms of one carrier: bulk-to-bulk, spike at every switched-on interface in both
// directions and interface-to-interface for every pair of switched-on interfaces.
void IntrabandTunneling(CalculationVariables& cv, int carrier);

// Tunnelling between the bulk and the contact of `side` (1 right, any other value left) through the
// barrier at the contact. Elements go to `list` when it is given; the contact total is set when the
// band edge falls below the contact's anywhere in the device.
void tunnelingToContacts(CalculationVariables& cv, int side, int carrier, SparseList* list);

// IntrabandTunneling of the carrier, then tunnelingToContacts of the left and of the right contact,
// with the same results, the band edge formed once for the three. Elements go to `list` (may be null).
void CarrierTunnelling(CalculationVariables& cv, int carrier, SparseList* list);

// Checks the relative tunnelling masses of every switched-on tunnelling path of the input set
// against the calculation set (layers' masses at their nodes). Reports the first mass that is not a
// positive finite number through `VELDOErrorMessage` under `title`, naming the layer, interface or
// contact, and returns false then.
bool TunnelMassesUsable(const CalculationVariables& cv, const char* title);

// The node at which a walk from k in direction `dir` (1 or -1) first meets the lowest band edge of
// the N nodes (a band edge that is not a number is never the lower one; one at k ends the search at
// k).
int LowestNode(const double* Ecv, int N, int k, int dir);

// The node held at the end of a scan from t in direction `dir` (1 or -1) to the end of the N nodes
// that moves to every node whose band edge lies at or above `floor` and below the band edge of the
// node held: the first node in the walk's order at the lowest such band edge where that lies below
// the band edge at t, t otherwise.
int LowestNodeAtOrAbove(const double* Ecv, int N, int t, int dir, double floor);

// The `WKBSegment` of every interval i in [i0, i1) of a path at energy E into segment[i], from the
// heights of the interval's nodes above E (0 below it): a the node i and b the node i + 1 when
// `order` is 1, the other way round otherwise. `above` and `root` take each node's height and its
// root (nodes i0 to i1). The operations are those of `WKBSegment` on the same numbers, so every
// segment is the same to the bit; each node's root is taken once for its two intervals, two lanes
// at a time where the processor has them. The kernels sum a slice's exponent from these segments:
// one root and one division per node of the path instead of two roots and a division.
void WKBPathSegments(const double* Ecv, const double* h, double E, int i0, int i1, int order, double* above,
                     double* root, double* segment);

// The sum of the `WKBSegment`s of the intervals i in [i0, i1) of a path at energy E, heights as in
// `WKBPathSegments`, leaving out every interval whose end node i + 1 (`order` 1) or i (otherwise)
// lies more than `hair` below E. Each segment is the same number as there; the sum is taken in two
// lanes and so may differ from the plain sum in the last bits. Nothing is written.
double WKBPathSum(const double* Ecv, const double* h, double E, int i0, int i1, int order, double hair);

// The sums of `WKBPathSum` of two slices (energies E[0], E[1], ranges [i0[t], i1[t])) at once:
// each is the same number as that slice's own `WKBPathSum`, to the bit (every lane runs the same
// operations on the same numbers in the same order). Where the processor runs 256-bit vectors,
// both slices go through one register, a root and a division for two at the cost of one; where it
// runs 512-bit vectors, long paths take two such passes at a time.
void WKBPathSumPair(const double* Ecv, const double* h, const double E[2], const int i0[2], const int i1[2],
                    int order, double hair, double sum[2]);

// Whether `WKBPathSumPair` sums its two slices at about the cost of one (chosen when the program
// runs: 256-bit vectors where the processor has them); otherwise it sums one after the other.
bool WKBPathSumsPaired();

// The path sums of a contact walk's slices (`WKBPathSum` from the contact node k to each slice's
// node m), the stretch of the path far above the slice taken by blocks. Over a block whose node
// band edges lie within `spread` of its centre level c, a slice at energy E with X = c - E and
// spread <= kRatio X has every height X + y, |y| <= spread, and
//   sum of the block's segments = 3/2 sum_i h_i int_0^1 sqrt(X + y_i(t)) dt
//                               = 3/2 sqrt(X) sum_j binom(1/2, j) M_j X^-j,
// M_j = sum_i h_i int_0^1 y_i(t)^j dt, a series taken to kTerms terms. Its remainder is at most
// |binom(1/2, kTerms)| kRatio^kTerms / (1 - kRatio)^1.5 (`TruncationBound`) of the block's sum, term
// by term against the integrand sqrt(X + y) >= sqrt(X (1 - kRatio)); the rest of the path is summed
// as `WKBPathSum` sums it. So each sum lies within that bound (and rounding) of the direct one.
// A block's moments do not depend on the slice, and a block that holds for one slice holds for every
// lower one (X grows): as a walk goes down, the blocks are kept, a run of kLeaf intervals joins them
// at the far end of the covered stretch once it holds, and two neighbours merge (moments shifted to
// the new centre) once the joined block holds, so a path of L intervals takes about
// log(L) / log(1 + 2 kRatio / (1 - kRatio)) series and a few runs near its turning point; a block
// far above the slice takes only as many terms as keep its remainder within the same bound. A slice
// above an earlier one starts the blocks afresh. Storage for the largest mesh; nothing is allocated.
class WKBWalkSums {
public:
    static constexpr int kLeaf = 16;
    static constexpr int kTerms = 18;
    static constexpr double kRatio = 0.25;
    static double TruncationBound();

    // The walk's band edge and steps of N nodes (both arrays stay as they are while sums are taken),
    // its contact node k and direction `order` (1 towards higher nodes, -1 towards lower).
    void Start(const double* Ecv, const double* h, int N, int k, int order);
    // The sum of the path from k to m at energy E, as `WKBPathSum` over [min(k, m), max(k, m)).
    double Sum(double E, int m, double hair);
    // The sums of two slices, the second no higher and its path no shorter (a walk's next slice):
    // each within the bound of its direct sum, both through one pass where the processor runs
    // 256-bit vectors (the first slice's blocks; the rest of the paths as `WKBPathSumPair`).
    void SumPair(const double E[2], const int m[2], double hair, double sum[2]);
    // The intervals summed by series since `Start` (for the tests).
    long expandedIntervals = 0;

private:
    struct Block {
        int from = 0, to = 0;  // the block's intervals, counted from the contact: [from, to)
        double low = 0.0, high = 0.0, centre = 0.0, spread = 0.0;
        std::array<double, kTerms> moments{};  // M_j / j!
        // 3/2 binom(1/2, j) M_j, each term twice (at 2j and 2j + 1), for two slices at once.
        alignas(16) std::array<double, 2 * kTerms> series{};
    };
    static constexpr int kMaxBlocks = MAX_NUM_MESHPOINTS / kLeaf + 2;
    static bool Holds(double low, double high, double E);
    static int Terms(double r);
    int Length(int m) const;
    void Update(double E, int length);
    static void Settle(Block& b, double low, double high);
    static void Prepare(Block& b);
    int Interval(int t) const { return order_ == 1 ? k_ + t : k_ - 1 - t; }

    const double* Ecv_ = nullptr;
    const double* h_ = nullptr;
    int k_ = 0, order_ = 1, nodes_ = 0;
    int count_ = 0;    // blocks, from the contact on
    int covered_ = 0;  // intervals the blocks cover
    double lastEnergy_ = 0.0;
    int candidate_ = -1;  // the run whose lowest and highest band edge are kept
    double candidateLow_ = 0.0, candidateHigh_ = 0.0;
    std::array<Block, kMaxBlocks> blocks_{};
};
