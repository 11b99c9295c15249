// Band-to-band tunnelling: an electron crosses the band gap at constant energy between the
// conduction band at one node and the valence band at another, through the triangle of the gap.
// Electron paths start in the conduction band and end in the valence band; hole paths start in the
// valence band and end in the conduction band. Each transition is counted from both ends, with the
// velocity, density of states and mass of the band it starts in.
//
// The results are source terms of the continuity equations: per node the rates of the paths that
// start and end there (`b2b_n_electrons`, `b2b_n_holes` for the electron paths, `b2b_p_holes`,
// `b2b_p_electrons` for the hole paths), per interval the flux of the paths crossing it (`J_b2b_n`,
// `J_b2b_p`), and the slope of each node's terms to its own carrier variables for the Jacobian's
// diagonal. The caller zeroes the arrays of the state (`InitialiseTunnelCurrent`); the routine only
// adds to them. Its work arrays are kept between calls: one evaluation runs on one thread.
#pragma once

struct CalculationVariables;

// Band-to-band tunnelling of both carriers for the present state, when the calculation set allows
// it and at least one layer has tunnelling switched on (else nothing, `tunneling_active` untouched).
void BandToBandTunneling(CalculationVariables& cv);

// The slope of the band-to-band terms of node k's continuity row (1 electrons, else holes) to the
// row's own carrier variable, the variable of the other band held: d(lost - gained) / dw, >= 0.
// Every rate is bilinear in the two variables at its ends, so the slope is exact for the present
// state. 0 unless the last evaluation was for `cv` and passed its switches.
double BandToBandSlope(const CalculationVariables& cv, int carrier, int k);
// The same slopes of every node at once (entries 0 .. N - 1 of the state's mesh), or null where
// BandToBandSlope would give 0 for every node: for a caller that walks all rows.
const double* BandToBandSlopes(const CalculationVariables& cv, int carrier);

// The slope of the band-to-band terms of one continuity row to the variable of the other carrier
// at another node: d(lost - gained) / dw at node `row` of the equation of `carrier` (1 electrons,
// 0 holes), w being v (electron rows) or u (hole rows) at node `column`, in the row's density unit.
// A path couples the variable at its start with the row of its end and the other way round; these
// are the entries a solve that holds both carriers at once takes beside the diagonal slopes. One
// entry per path end; entries of the same position add up.
struct BandToBandCoupling {
    int row;
    int column;
    int carrier;
    double value;
};

// The entries of the last evaluation, when it was for `cv` and passed its switches; their count
// (0 otherwise). The array stays valid until the next evaluation.
int BandToBandCouplings(const CalculationVariables& cv, const BandToBandCoupling** entries);
