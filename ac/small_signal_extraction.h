// Small-signal currents, potentials and charge responses of the last small-signal solve.
#pragma once

struct ACTerms;
struct CalculationVariables;

// From the responses of the small-signal state around the solved `cv`: the electron, hole,
// displacement and total small-signal current densities (del_jn_re ... del_j_tot_im, A/m2), and
// the amplitudes and phases of the currents, of the potential and quasi-Fermi responses and of the
// electron, hole, trapped and total charge responses into ACplots. Unless display updating is
// suppressed the AC panel is redrawn (redraw non-zero) and its graphs refreshed.
// Returns 0; -1 with a message when the diagnostic switch VersieJac asks for a form this program
// does not evaluate: then nothing is written and the caller counts the point as failed.
// `bulk`, when given, holds the bulk terms of `cv` (totale_acr_bijdrage_multilevel) as the
// point's assembly formed them; otherwise they are formed here.
int extract_small_signal_ac_currents(CalculationVariables* cv, int redraw, const ACTerms* bulk = nullptr);
