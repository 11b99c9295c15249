// The reference densities an and ap of the carrier variables: u + an = exp(EFn) and
// v + ap = exp(-EFp) at every node.
#pragma once

struct CalculationVariables;

// Choices of the independent variables (`uv_style`).
constexpr int UV_TRADITIONAL = 0;
constexpr int UV_NEW_STYLE = 1;
constexpr int UV_AD_HOC = 2;

// Chooses an and ap for the applied voltage of the state (Va_kT, exp_Va) in the style of the
// state's calculation set: traditional gamma exp(alpha beta V) and gamma exp(-alpha (1 - beta) V),
// new style gamma / (1 + exp(-V)) and gamma / (1 + exp(V)), ad hoc the densities at the node of
// the largest net recombination (which also rewrites u and v of the state; 1 and 1 at 0 V in the
// dark). Any other style is traditional.
void Set_an_And_ap(CalculationVariables& cv, double& an, double& ap);
