// The small-signal terms of tunnelling: intraband paths through spikes and barriers, the walks to
// the contacts and band-to-band paths.
//
// A tunnelling path joins the rows of its two ends, and its rate depends on the potential along
// the whole path: the terms join nodes that are not neighbours and cannot enter the blocks of the
// small-signal system. They follow the carriers without delay, so they are the same at every
// frequency: the derivatives of the tunnelling terms of the steady-state continuity rows. The system
// with them, (A + T) X = R, is solved by GMRES on (I + A^-1 T) X = A^-1 R, A's block elimination
// serving as the preconditioner (the rows' slopes to their own levels added to A's diagonal
// blocks); T X is taken as the directional derivative of the terms (every
// path recomputed on the state moved a little along the real and along the imaginary part of X).
// T has as many independent rows as the nodes that tunnelling reaches, and the iteration ends
// within about as many steps.
#pragma once

#include <array>

struct CalculationVariables;

// Whether the steady state `cv` holds tunnelling terms (evaluated for it, outside the MIS mode).
bool SmallSignalTunnellingActive(const CalculationVariables& cv);

// After the assembly of the blocks and before their solve: the part of the tunnelling terms that
// lies on the blocks' diagonals, the band-to-band slopes of each row to its own level, goes into
// them. Nothing when the state holds no tunnelling terms.
void AddOwnTunnellingTermsToBlocks(CalculationVariables& cv);

// After the block solve of the small-signal system (calculate_small_signal_ac_delta_phiuv returned 0),
// the solution with the tunnelling terms into KLEIN_X, and the small-signal tunnel fluxes of every
// interval for the current extraction (`AddSmallSignalTunnelCurrents`). Nothing when the state holds
// no tunnelling terms. The state's tunnelling terms are as they were when it returns. Returns 0, or
// -1 when the iteration does not reach its tolerance (KLEIN_X is then no solution).
// Sub-cells stacked through a tunnel junction: the solve is refined so that the rigid shift of the
// region between them is exact (see the source).
int SolveSmallSignalWithTunnelling(CalculationVariables& cv);
// After a solve of `cv` with sub-cells stacked through a tunnel junction: the deviations of its values
// (potential, electron and hole variable; real parts, then imaginary parts) from the rigid shift of
// the region between the sub-cells' own junctions, the excitation's offset of the electron variable
// taken out, for the region's nodes first .. last (first > last: none). The region's currents are
// formed from them: the rigid shift carries none, and as absolute values the region's levels do
// not resolve them.
std::array<const double*, 6> SmallSignalDeviations(const CalculationVariables& cv, int& first, int& last);

// Adds the small-signal tunnel currents of the last solve to the carrier currents of nodes first ..
// last of one layer (A/m2 with `scale`, the layer's current unit), each node taking its intervals as
// the steady-state extraction does. Nothing when the last solve had no tunnelling terms.
void AddSmallSignalTunnelCurrents(int first, int last, double scale);
