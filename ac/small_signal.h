// One small-signal point: the response of a solved steady state to a change of the applied
// voltage at one angular frequency, and the small-signal currents taken from it.
#pragma once

struct CalculationVariables;

// 1 until the first warning of a calculation that tunnelling to interface traps has no
// small-signal terms; the calculation sets it to 1 at its start, so that a cell with such
// tunnelling gets the warning once.
extern int issueSmallSignalTunnellingWarning;

// Before the call the caller sets `omega_us` (rad/s), `omega` (`omega_us` x the time unit of the
// solver) and `amplitude` (kT/q) of the small-signal state (ac/ac_state.h); `cv` holds a converged
// steady state. The bulk terms (defects, radiative, Auger) and the interface-defect terms of the
// state are gathered, the small-signal system is assembled and solved, the responses go to
// del_Psi_re ... del_v_im at nodes 0 .. N-1 and the small-signal current densities are extracted
// (extract_small_signal_ac_currents, with `redraw`); the admittance is then in del_j_tot_re and
// del_j_tot_im.
//
// Returns 0, or -1 with a message when the cell cannot be calculated (an insulating middle layer in
// MIS mode) and -1 without one when the system had a singular block or the solution is not finite:
// the response and current arrays are then unchanged and the point is to be counted as failed.
// Tunnelling within layers, through interfaces, to the contacts and band to band enters the system
// (ac/tunnel_ac_terms.h); tunnelling from the bands to interface traps does not, and a cell with it
// switched on is calculated without it, after one warning per calculation.
int calculate_small_signal_ac(CalculationVariables& cv, int redraw);
