// Tunnelling through the band-edge barriers of the cell: the combined mass of a path, the WKB
// exponent of a barrier made of mesh segments, and the tunnelling of carriers from the bands to
// an interface trap.
//
// Energies along a path are in units of kT on the carrier's energy axis: the conduction-band edge
// for electrons, the valence-band edge with its sign reversed for holes, so that a barrier is a
// maximum of the band for either carrier.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "model/capacities.h"

struct CalculationVariables;
struct IFRecData;

// Mass rules of `TunnelMassChoice`: 0 the smaller, 1 the larger, 2 the mean, 3 the geometric mean,
// 4 the reduced mass; any other value as 0. Inline: a contact walk takes it at every slice.
inline double ChooseTunnelMass(double m1, double m2, int rule) {
    switch (rule) {
        case 1: return std::max(m1, m2);
        case 2: return 0.5 * (m1 + m2);
        case 3: return std::sqrt(m1 * m2);
        case 4: return m1 * m2 / (m1 + m2);
        default: return std::min(m1, m2);
    }
}

// The factor K(m) of the WKB exponent at thermal voltage `Vt` (V), per metre: S = K(m) x length
// unit x the sum of `WKBSegment` over the segments of the barrier.
double TunnelConstant(double m, double Vt);

// One barrier segment of scaled length `h` whose ends lie `a` and `b` (kT, both >= 0) above the
// carrier's energy: h ((b^1.5 - a^1.5) / (b - a)), written so that it is exact for a flat segment
// (1.5 h sqrt(a)) and 0 when both ends touch the energy.
double WKBSegment(double h, double a, double b);

// The band edge of one carrier (1 electrons, any other value holes) at node k, kT, on the
// carrier's energy axis.
double CarrierBandEdge(const CalculationVariables& cv, int carrier, int k);

using TunnelTerms = std::array<double, MAX_NUM_MESHPOINTS>;

// Tunnelling of one carrier (1 electrons, else holes) from the side `direction` (+1 right, -1
// left) of the interface of `rec` to its trap. Only with tunnelling to traps allowed in the
// calculation set and switched on for the trap; then sets `tunneling_active`, and writes the
// turning node, the total enhancement of the capture on that side and, for the walked intervals,
// the share of every interval in `gamma` (entry j: interval between nodes j and j + 1; the caller
// zeroes it). Where the band does not fall away from the interface: total 0, turning node the
// node next to the interface.
void interfaceTrapTunneling(CalculationVariables& cv, const IFRecData& rec, TunnelTerms& gamma, int* turning,
                            int carrier, int direction, double* total);

// Simpler forms of electrons from the right and holes from the left: the trap's mass alone,
// whole slices between nodes, the occupation factor at the lower end of each slice; the walk stops
// once the exponent passes the band drop to the turning node plus 4 (holes stay in the left
// layer). They add their totals straight into the record's `tunnelterms` (0 right electrons, 3
// left holes).
void EcToTrapTunnelingRight(CalculationVariables& cv, IFRecData& rec);
void EvToTrapTunnelingLeft(CalculationVariables& cv, IFRecData& rec);
