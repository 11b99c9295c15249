// Limiting the Newton updates of the potential and of the carrier variables before they are
// applied, most strongly in the later steps of every iteration loop.
#pragma once

struct CalculationVariables;
struct ConvergenceParameters;

// Kinds of variable: the potential, electrons (u, EFn) and holes (v, EFp). The line search
// knows the carriers also as -10 and 10.
constexpr int KIND_PSI = 2;
constexpr int KIND_ELECTRONS = -1;
constexpr int KIND_HOLES = 1;

// The largest |values[i]| of the first `count` entries; 0 when count <= 0.
double MaximumAbsoluteValue(const double* values, int count);

// The node of the largest change from `before` to `level` over the first N nodes (the first such
// node; 0 where every change is zero) and that change with its sign. A change that is not a number
// is passed over.
void LargestChange(const double* level, const double* before, int N, int& node, double& largest);

// The clamp of iteration `iteration` (0-based) for `kind`: from `clamp_start` down to the kind's
// final clamp over `clamp_rampsteps` iterations.
double ClampOfIteration(const ConvergenceParameters& settings, int iteration, int kind);

// Limits `values` to the clamp of the iteration by the clamping mode of `settings`. Returns the
// largest absolute update that remains: the largest entry when nothing was clamped, else the
// clamp value.
double ApplyClamping(double* values, int count, const ConvergenceParameters& settings, int iteration, int kind);

// Turns the Newton update of u (kind -1) or v (kind +1) into a change of the quasi-Fermi level,
// clamps it, passes it through the line search and applies it, keeping u + an = exp(EFn) and
// v + ap = exp(-EFp). `update` holds N values. The clamp is taken from the settings by kind.
// Returns 1 while the carrier has not converged (also when the change is not a number), else 0.
int clamping_u_or_v(CalculationVariables& cv, const double* update, double clamp, int kind, int iteration, int* steps);
// A factor (0, 1] on every carrier level change clamping_u_or_v makes, its recorded largest
// change included; 1 outside the carrier run that sets it.
void SetCarrierLevelStepScale(double scale);

// The first part of clamping_u_or_v: the change of the quasi-Fermi level that reproduces the
// Newton update of u or v (N values), clamped, into `change`; its record (max_dEFn or max_dEFp)
// is set and returned.
double CarrierLevelChange(CalculationVariables& cv, const double* update, int kind, int iteration, double* change);

// Adds `change` to the quasi-Fermi level of the carrier and refreshes u or v from it (in the carrier's
// stored form by scaling the stored value with exp(+-change)).
void ApplyLevelChange(CalculationVariables& cv, const double* change, int kind);
