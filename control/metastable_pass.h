// The metastable pass: before the normal calculation of a cell with a metastable transition in
// use, the cell is calculated at the second working point and the share of each transition's two
// configurations is iterated there until it no longer changes.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "model/capacities.h"

struct BatchSetup;
struct CalculationVariables;
struct CurveFitter;
struct MeshData;

// Work arrays of the update loop, per transition number: the level occupations of the two
// defects (two arrays each) and the two configuration fractions, one value per mesh point.
struct MetastableWork {
    std::array<std::array<std::vector<double>, 4>, MAX_NUM_METATRANSITIONS> oldOccupations;
    std::array<std::array<std::vector<double>, 2>, MAX_NUM_METATRANSITIONS> previousFractions;
};

// The four steps of the update loop that belong to the physics of the transitions.
struct MetastableRoutines {
    // Makes the densities of both defects of every transition in use tables over the mesh, half
    // the transition's total at each point.
    std::function<void(CalculationVariables&)> switchDefectsToMetaDependence;
    // Keeps the present level occupations of the transitions' defects.
    std::function<void(CalculationVariables&, MetastableWork&)> getOldLevelOccupations;
    // Keeps the present fractions and sets the new share (damped when the flag is 1).
    std::function<void(CalculationVariables&, MetastableWork&, int)> updateMetaRatios;
    // The largest relative change of the iteration; at least 1000 when the mesh changed.
    std::function<double(CalculationVariables&, const MeshData&, const MetastableWork&)> deviation;
};

// The routines in force; null while the physics of the transitions is not available, and a cell
// with a transition in use is then refused.
extern const MetastableRoutines* metastableRoutines;

// Runs the calculation of the active cell: a cell with a metastable transition in use is first
// calculated in the metastable pass, its share written into the cell for the normal calculation,
// and the cell put back as it was afterwards. Returns the result of the normal calculation, or -1
// when the pass ended early or the cell was refused.
int calculate_withMeta(const BatchSetup* batchSetup, const CurveFitter* curveFitter);

// The working point of the metastable pass: the short-circuit state walked to `V` in `npoints`,
// then solved again at `V` after each update of the share until the deviation falls below the
// tolerance (an undamped iteration following the first convergence of a damped loop), at most
// `maxmetaiter_full` times. A loop that ends above the tolerance is reported as a warning.
// Leaves its result in `cv` and CONVERGENTIEFALING.
void MetastableUpdateLoop(CalculationVariables* cv, double V, int npoints);
