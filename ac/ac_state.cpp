/*
 * Gives the shared small-signal state its storage, zero at start except `amplitude`, to which the
 * whole right-hand side of the system is proportional.
 */
#include "ac/ac_state.h"

ACNodeArray del_Psi_re{};
ACNodeArray del_Psi_im{};
ACNodeArray del_u_re{};
ACNodeArray del_u_im{};
ACNodeArray del_v_re{};
ACNodeArray del_v_im{};
double amplitude = 1.0;
double omega_us = 0.0;
double omega = 0.0;
int ACSolveMade = 0;

ACNodeArray del_jn_re{};
ACNodeArray del_jn_im{};
ACNodeArray del_jp_re{};
ACNodeArray del_jp_im{};
ACNodeArray J_displ_re{};
ACNodeArray J_displ_im{};
ACNodeArray del_j_tot_re{};
ACNodeArray del_j_tot_im{};
