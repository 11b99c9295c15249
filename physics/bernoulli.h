// The Bernoulli function B(x) = x / (exp(x) - 1) of the Scharfetter-Gummel fluxes, its
// derivative, and the potential-dependent arrays of a solver state built from them.
#pragma once

#include <array>

#include "model/calculation_variables.h"

// B(x), evaluated piecewise so that it is finite and accurate over the whole double range:
// -x far left, 0 far right, 1 - x/2 around zero. At most one exponential per call.
double Bern(double x);
// dB/dx, piecewise in the same spirit: -1 far left, 0 far right, x/6 - 1/2 around zero.
double Bern_deriv(double x);
// +1 for x > 0, -1 for x < 0, 0 otherwise (zero of either sign, not a number).
int sign(double x);

// Refreshes exp(psi) and exp(-psi) at every node of the state's mesh and the Bernoulli
// coefficients and their derivatives of every interval (entry i: nodes i - 1 and i; entry 0 is 0).
// The arguments carry the band shifts of the calculation set (none when the state has no set).
void update_psivar(CalculationVariables& cv);
// The two halves of update_psivar, each forming the values update_psivar forms: exp(psi) and
// exp(-psi) alone, for the steps of a run that read no Bernoulli value; and the Bernoulli
// coefficients and derivatives alone, once the potential of such a run is final.
void UpdatePsiExponentials(CalculationVariables& cv);
void UpdateBernoulliValues(CalculationVariables& cv);
// The Bernoulli values of a state whose mark says they lag its potential (`bernoulliBehind`),
// formed; nothing where they are up to date.
void FormBernoulliValuesBehind(CalculationVariables& cv);

// The potential-dependent arrays of a state with what they were formed from, kept aside so that a
// state on another mesh can take them where its own arguments are the same.
struct PsiVariables {
    int N = 0;
    CalculationVariables::PerNode psi{}, thetaN{}, thetaP{};
    CalculationVariables::PerNode exp_psi{}, exp_min_psi{};
    CalculationVariables::PerNode Bn{}, Bnr{}, dBn{}, dBnr{};  // plus, min, deriv plus, deriv min
    CalculationVariables::PerNode Bp{}, Bpr{}, dBp{}, dBpr{};
};
// Keeps the state's potential, band shifts and the arrays update_psivar formed from them (the
// arrays must be those of the potential and shifts, as they are after every step of the solver).
void KeepPsiVariables(const CalculationVariables& cv, PsiVariables& kept);
// update_psivar, with node i taking the values of node from[i] of `kept` (-1: none) wherever the
// arguments they come from have the same bits: exp(+-psi) where psi is the same, an interval's four
// electron (hole) values where both its arguments are the same. Every value is the one
// update_psivar forms.
void update_psivar(CalculationVariables& cv, const PsiVariables& kept, const int* from);
// Its first half, exp(+-psi) with the kept values taken over as there; the Bernoulli values are
// marked behind the potential (`bernoulliBehind`), for a potential's run to form.
void UpdatePsiExponentialsLeavingBernoulli(CalculationVariables& cv, const PsiVariables& kept, const int* from);
