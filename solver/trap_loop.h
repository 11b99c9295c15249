// The self-consistent loop of the optical defect model: defect occupations, the photon fluxes
// they attenuate and the optical emission rates those fluxes give, iterated to agreement.
#pragma once

struct CalculationParameters;
struct CalculationVariables;

// Energy points of the records of defect `defect` of layer `layer`: 1 when its first level is a
// single level, else the calculation set's points of a distribution. Its first level's count
// of levels serves every level.
struct DefectPoints {
    int points = 1;
    int levels = 1;
};
DefectPoints PointsOfDefect(const CalculationParameters& calc, int layer, int defect);

// With optical capture by defect levels on and the generation computed from the light, repeats
// occupations -> fluxes -> rates until the largest relative change of a pass is at most
// `termination_Ft` (a change that is not a number counts as above it) or `maxiter_Ft` passes
// are made, then recomputes the generation profile. Leaves the passes in `iter_Ft` (0 when the
// loop does not apply). Returns 1 when the loop does not apply or stopped before its limit, else
// 0. Never changes psi, u, v or the quasi-Fermi levels. Without any level, optical table or
// wavelength no flux is computed.
int IterateFt(CalculationVariables& cv);
