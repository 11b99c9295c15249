// Newton iteration of one carrier's continuity equation with the potential and the other carrier
// held fixed.
#pragma once

#include <vector>

#include "solver/matrix_kit.h"

struct CalculationVariables;
struct OffBandElements;

// Solves the continuity equation of electrons (kind -1, variable u) or holes (+1, v). `steps`
// receives the summed trial count of the line search. Returns 0 when the carrier converged or its
// failure at the limit is tolerated (failure modes 3, 4), -1 when it failed. Leaves in `iter_u`
// (`iter_v`) the step that converged, -1 after a failed solve or term update, or the limit + 1;
// a failure at the limit also sets `iter_all` to -1. A step whose solve gives no finite update is
// not applied.
int dc_Gummel_iteration_u_or_v(CalculationVariables& cv, int kind, int* steps);

// While a `SecondCarrierRuns` lives, a carrier run that fails on a level its rows fix only to
// rounding, or by clamped steps jumping to and fro over a root at one node, is made once more from
// its entry state: taking the plain elimination's update where the first was met, closing in on the
// root as a bisection does where the second was. Without it every failed run stands as it is. A
// state the outer iteration has left is not the run's to undo, so a second run that succeeds may
// send the outer iteration elsewhere than before: it is meant for the last try of a solve that is
// lost otherwise, not for every run.
//
// A carrier whose first runs keep failing is made again at most a few times in a row (without a
// first run of it that converges in between); beyond that its failed runs stand. With `everyRun`
// there is no such bound: every failed run with a mark is made once more, for a walk that is lost
// even with the bounded second runs because the outer iteration brings the carrier back to a state
// its first run cannot solve at each of its iterations, and each of them needs its second run.
class SecondCarrierRuns {
public:
    explicit SecondCarrierRuns(bool everyRun = false);
    ~SecondCarrierRuns();
    SecondCarrierRuns(const SecondCarrierRuns&) = delete;
    SecondCarrierRuns& operator=(const SecondCarrierRuns&) = delete;

private:
    bool before_;
    bool everyRunBefore_;
};

// Whether a `SecondCarrierRuns` lives: the last try of a solve that is lost otherwise.
bool SecondCarrierRunsAllowed();

// The number of failed carrier runs so far that showed one of the two marks a second run mends
// (a level its rows fix only to rounding, or clamped steps to and fro over a root), whether or not
// a second run was allowed: a solve that failed without one has nothing to gain from them.
long MarkedCarrierRunFailures();

// The number of failed carrier runs so far with a mark that were not made again only because their
// carrier had reached its bound of second runs in a row (see SecondCarrierRuns).
long SecondCarrierRunsRefusedInARow();

// The linear solve of a carrier's Newton step with the off-band tunnelling elements: the
// tridiagonal band and the off-band elements factorised together in their envelope (see
// solver/envelope_solve.h); with no off-band element, the plain tridiagonal solve, which may leave
// J and F scaled. `delta` is written only on success.
int calculate_dc_delta_u_or_v_sparse(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F,
                                     const OffBandElements& offBand, std::vector<double>& delta);
