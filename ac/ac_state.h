// The small-signal state: the responses of the last small-signal solve, the excitation and the
// angular frequency it was made at, and the small-signal currents taken from it.
#pragma once

#include <array>
#include <complex>

#include "model/capacities.h"

struct CalculationVariables;

using ACNodeArray = std::array<double, MAX_NUM_MESHPOINTS>;

// Responses, kT/q: potential, electron quasi-Fermi level (n changes by n * del_u), hole
// quasi-Fermi level (p changes by -p * del_v).
extern ACNodeArray del_Psi_re;
extern ACNodeArray del_Psi_im;
extern ACNodeArray del_u_re;
extern ACNodeArray del_u_im;
extern ACNodeArray del_v_re;
extern ACNodeArray del_v_im;
extern double amplitude;  // excitation, kT/q; added to the electron quasi-Fermi response
extern double omega_us;   // angular frequency, rad/s

// Small-signal current densities, A/m2.
extern ACNodeArray del_jn_re;
extern ACNodeArray del_jn_im;
extern ACNodeArray del_jp_re;
extern ACNodeArray del_jp_im;
extern ACNodeArray J_displ_re;
extern ACNodeArray J_displ_im;
extern ACNodeArray del_j_tot_re;
extern ACNodeArray del_j_tot_im;

// The small-signal block of one node: rows Poisson, electrons, holes; columns the responses of
// psi, Fn and Fp; row by row.
using ACNodeBlock = std::array<std::complex<double>, 9>;

// Clears the blocks of every node and adds the small-signal contributions of the bulk defects,
// radiative and Auger recombination. Returns 1, or a negative code when a defect's contribution
// cannot be formed.
//
// Temporary stand-in until the small-signal defect terms are built: every block stays zero.
int totale_acr_bijdrage_multilevel(const CalculationVariables* cv, ACNodeBlock* blocks);
