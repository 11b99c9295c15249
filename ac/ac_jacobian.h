// Assembly of the small-signal system of a converged steady state at one angular frequency.
#pragma once

#include <string>

struct ACTerms;
struct CalculationParameters;
struct CalculationVariables;
struct InterfaceACTerms;

// Fills the blocks a, b, c at nodes 0 .. N-1, the interface blocks d at interfaces 0 .. L-2 and
// the right-hand side R at nodes 0 .. N-1 (ac/ac_terms.h) for `omega` and `amplitude`
// (ac/ac_state.h). Variables per node, in kT/q: the potential, the electron quasi-Fermi level less
// `amplitude`, the hole quasi-Fermi level. Rows: Poisson, electron and hole continuity. The
// excitation is a change of the applied voltage by `amplitude` at the right contact. `bulk` enters
// the diagonal blocks of the regular interior nodes, `interfaces` the rows of the two nodes of
// every interface whose rows are regular. `MIS_mode` 1 gives the continuity rows of insulating
// layers, of the interfaces beside them and of the contact beside them a plain form; `VersieKD` 0
// selects the alternative form of four entries. The state and the records are only read; nothing
// is checked (see SmallSignalRefusal).
void calculate_ac_jacobian(const CalculationVariables& cv, const ACTerms& bulk, const InterfaceACTerms& interfaces);

// Why the small-signal system of this calculation set cannot be formed, or empty: in MIS mode an
// insulating layer that is neither the first nor the last layer leaves its nodes without
// continuity equations.
std::string SmallSignalRefusal(const CalculationParameters& calc);
