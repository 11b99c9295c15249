// The small-signal state: the responses of the last small-signal solve, the excitation and the
// angular frequency it was made at, and the small-signal currents taken from it.
#pragma once

#include <array>

#include "model/capacities.h"

using ACNodeArray = std::array<double, MAX_NUM_MESHPOINTS>;

// Responses of the last small-signal solve, kT/q: potential, electron quasi-Fermi level less
// `amplitude` (n changes by n (del_Psi + amplitude + del_u)), hole quasi-Fermi level (p changes by
// -p (del_Psi + del_v)). Written at nodes 0 .. N-1; entries beyond keep what they held.
extern ACNodeArray del_Psi_re;
extern ACNodeArray del_Psi_im;
extern ACNodeArray del_u_re;
extern ACNodeArray del_u_im;
extern ACNodeArray del_v_re;
extern ACNodeArray del_v_im;
extern double amplitude;  // excitation, kT/q; added to the electron quasi-Fermi response
extern double omega_us;   // angular frequency, rad/s
extern double omega;      // angular frequency in the solver's time unit: omega_us x schaal.time
// Set by the small-signal extraction that ends every small-signal solve: the small-signal arrays
// hold a solve made since start-up.
extern int ACSolveMade;

// Small-signal current densities, A/m2.
extern ACNodeArray del_jn_re;
extern ACNodeArray del_jn_im;
extern ACNodeArray del_jp_re;
extern ACNodeArray del_jp_im;
extern ACNodeArray J_displ_re;
extern ACNodeArray J_displ_im;
extern ACNodeArray del_j_tot_re;
extern ACNodeArray del_j_tot_im;
