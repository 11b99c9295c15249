// The arrays a state forms from its potential (update_psivar): exponentials, Bernoulli values and
// their derivatives, for tests that compare them node by node.
#pragma once

#include <array>

#include "model/calculation_variables.h"

namespace psitest {

using Array = CalculationVariables::PerNode CalculationVariables::*;

inline constexpr std::array<Array, 10> kPsiArrays = {
    &CalculationVariables::exp_psi,           &CalculationVariables::exp_min_psi,
    &CalculationVariables::Bern_n_plus,       &CalculationVariables::Bern_n_min,
    &CalculationVariables::Bern_p_plus,       &CalculationVariables::Bern_p_min,
    &CalculationVariables::Bern_deriv_n_plus, &CalculationVariables::Bern_deriv_n_min,
    &CalculationVariables::Bern_deriv_p_plus, &CalculationVariables::Bern_deriv_p_min};

}  // namespace psitest
