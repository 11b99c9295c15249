// One calculation: set-up, equilibrium, short circuit under the light, working point, and the
// sweep stage that stores the requested characteristics in a new simulation record.
#pragma once

struct BatchSetup;
struct CalculationVariables;
struct CurveFitter;

// Total current density of the short-circuit state (0 in the dark or after a failure), mA/cm2.
extern double JShortCircuit;
// Total current density of the working-point state (0 after a failure), mA/cm2.
extern double JWorkingPoint;
// Nonzero: the next calculation continues from the previous working point (a batch step).
extern int workpointFromPreviousBatch;
// 1 when a sweep that the last calculation was asked for was cut by a convergence failure or gave
// no point (its starting point was not reached, or the sweep is not available); the calculation
// reported it and went on. 0 when every requested sweep ran to its end ("stop after Voc" ends a
// sweep too) or none was requested.
extern int RequestedSweepIncomplete;
// 1 when the short circuit under light that a QE sweep at a dark working point needs did not
// converge.
extern int ShortCircuitConvergenceFailure;

// Runs one calculation of the active cell at the working point of the action panel (the normal
// pass, `metastablePass` 0) or of the second-working-point panel (the metastable pass, 1, which
// requests no sweep and solves its working point with the metastable update loop). `batchSetup`
// and `curveFitter` describe the run in the new simulation record. Returns 0 when the calculation
// ran to its end, -1 when it ended early (a refused set-up, a failed stage, a stop or quit in a
// pause); the outcome of each stage is in the globals above and in the four solver states.
int calculate(const BatchSetup* batchSetup, const CurveFitter* curveFitter, int metastablePass);

// Raises the generation profile of `cv` from 1e-10 of its value to its full value in `steps`
// logarithmic steps (10^(-10 + 10 k / (steps - 1))), solving under each. A step that fails is made
// again from the state of the step before in halves of its exponent, down to 1/16 of the step; the
// ramp is left when that fails too (or the first step fails), with the profile of the last try.
// Fewer than 2 steps is one solve under full light.
// With optical capture by defect levels (and the generation computed from the light) the light that
// enters the cell is raised instead, and the fluxes and the profile follow it.
void RampUpTheLight(CalculationVariables* cv, int steps);

// 1 while a calculation runs: a calculate control or another command that would change what the
// calculation works on must do nothing then.
int CalculationIsRunning();
