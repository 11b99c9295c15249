/*
 * Brings the live state to a voltage from which a curve can start. Choose picks the known solution
 * (short circuit at 0 V, the working point or the live state) and the end of the range to walk to,
 * and may reorder the range. CalculateStartingPoint then loads that solution, walks to the chosen
 * voltage, handles a pause and reports the result. The caller's two voltages are references and
 * can come back exchanged, so the sweep must use them as they are after the call.
 */
#include "control/starting_point.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "characteristics/iv_sweep.h"
#include "characteristics/starting_points.h"
#include "control/pause.h"
#include "control/run_controls.h"
#include "graphs/eb_panel.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

enum class Known { ShortCircuit, WorkingPoint, Live };

struct Choice {
    Known from = Known::ShortCircuit;
    bool atStop = false;  // the walk goes to the stop end, which then becomes the start
    bool inside = false;  // the known voltage lies inside the range: no walk
    // When set, the walk takes the working point's number of points instead of two.
    bool manyPoints = false;
};

// Cases in the order in which they win ties.
constexpr Choice kCases[] = {{Known::ShortCircuit, false}, {Known::ShortCircuit, true}, {Known::WorkingPoint, false},
                             {Known::WorkingPoint, true},  {Known::Live, false},        {Known::Live, true}};

Choice Choose(double& start, double& stop, double W, double S) {
    // Runs parallel to kCases: entry c is the voltage of the solution that case c starts from.
    // Change both together.
    const double known[] = {0.0, 0.0, W, W, S, S};
    for (int c = 0; c < 6; ++c) {
        const double end = kCases[c].atStop ? stop : start;
        // The comparison is exact because a match needs no real walk. A range from 0.5 to 0
        // matches the second case: short circuit, at the stop end.
        if (end == known[c]) return kCases[c];
    }
    if (start == stop) {
        // With a single voltage both ends are equal, so only the three solutions compete. For 0.6
        // with W = 0.5 and S = 0.9 the distances are 0.6, 0.1 and 0.3, and the working point wins.
        const double d[] = {std::fabs(start), std::fabs(start - W), std::fabs(start - S)};
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (d[k] < d[best]) best = k;
        Choice c = kCases[2 * best];
        c.manyPoints = true;
        return c;
    }
    // The inside tests below need the lower voltage first.
    if (start > stop) std::swap(start, stop);
    if (start < 0.0 && 0.0 < stop) return {Known::ShortCircuit, false, true, false};
    if (start < W && W < stop) return {Known::WorkingPoint, false, true, false};
    // Takes the shortest distance between a known voltage and an end; the strict comparison lets
    // the earlier case win a tie. For 0.3 to 0.8 with W = 0.9 and S = 0.6 the smallest is 0.1,
    // from the working point to the stop end.
    int best = 0;
    double smallest = std::fabs(start);
    for (int c = 1; c < 6; ++c) {
        const double d = std::fabs((kCases[c].atStop ? stop : start) - known[c]);
        if (d < smallest) {
            smallest = d;
            best = c;
        }
    }
    Choice c = kCases[best];
    c.manyPoints = true;
    return c;
}

}  // namespace

int CalculateStartingPoint(double& startVoltage, double& stopVoltage, CalculationVariables* state,
                           const CalculationVariables* shortCircuitState, const CalculationVariables* workingPointState,
                           const std::string& curveName) {
    // Read before a stored solution is loaded into the state, as Choose needs the voltage of the
    // live one.
    const double S = state->Va;
    const double W = wp.V;
    const int N = wp.numberofpoints;
    // The live state's last solve failed, also when it failed inside its iterations only.
    const bool liveFailed = state->iter_all == -1 || CONVERGENTIEFALING == 1;
    const Choice choice = Choose(startVoltage, stopVoltage, W, S);

    const double from = choice.from == Known::ShortCircuit ? 0.0 : choice.from == Known::WorkingPoint ? W : S;
    const double to = choice.inside ? from : choice.atStop ? stopVoltage : startVoltage;
    // The walk needs two points to reach its end; a smaller count on the panel still walks in one step.
    const int points = choice.manyPoints ? std::max(N, 2) : 2;
    if (choice.from == Known::ShortCircuit) ReturnToAKnownStartingPoint(state, shortCircuitState, 1);
    if (choice.from == Known::WorkingPoint) ReturnToAKnownStartingPoint(state, workingPointState, 1);
    // Makes the end that was walked to the start: a range of 0.3 to 0.8 reached at its stop end
    // becomes 0.8 to 0.3.
    if (choice.atStop) {
        stopVoltage = startVoltage;
        startVoltage = to;
    }
    const int sign = zonnecel.signV;
    if (SuppressDisplayUpdating == 0)
        WriteStateLines(ui::Format("%s[w79q]<%s: from actual %f[p3] V to %f[p3] V (%i steps)", curveName, from * sign,
                                   to * sign, N));
    bool failed = false;
    // A failed live state is no base for a walk, so none is tried. The other two sources are
    // loaded from stored states and do not depend on it.
    if (choice.from == Known::Live && liveFailed) {
        failed = true;
    } else {
        volgende_iv_punt(state, from, to, points);
        failed = state->iter_all == -1 || CONVERGENTIEFALING == 1;
    }

    // A stop here returns the pause's answer at once, ahead of the failure report and without
    // putting the run controls to rest.
    if (pausestatus != 0) {
        const int answer = Pause(ebpanelhandle);
        if (answer != PAUSE_CONTINUE) {
            ++pauseStops;
            return answer;
        }
    }
    StatusMessage(STATUS_CALCULATING);
    if (SuppressDisplayUpdating == 0) {
        WriteStateLines(ui::Format("%s<Starting point %s: from V = %f[p3] Volt to V = %f[p3] V: V = %f[p3] Volt",
                                   curveName, startVoltage * sign, stopVoltage * sign, state->Va * sign));
        StatusMessage(STATUS_OK);
    }
    if (failed) {
        VELDOErrorMessage(ui::Format("Calculating first point of %s from working point", curveName),
                          ui::Format("%s<from V = %f[p3] Volt to V = %f[p3] V: convergence failure at V = %f[p3] Volt",
                                     from * sign, to * sign, state->Va * sign));
        if (SuppressDisplayUpdating == 0)
            WriteStateLines(ui::Format("no %s: convergence failure at start voltage", curveName));
        DimAndUndimButtonsAfterCalculationsAreDone();
        ui::ProcessDrawEvents();
        return 0;
    }
    update_eb_panel(state, 0);
    if (SuppressDisplayUpdating == 0)
        WriteStateLines(ui::Format("%s[w79q]<starting point %s %f[p3] Volt", curveName, from));
    // Here the state stands at 0 or W between the two ends, not at startVoltage, and the code
    // tells the caller which. Choose sets inside for these two sources only, so the live state
    // needs no code.
    if (choice.inside) return choice.from == Known::ShortCircuit ? START_FROM_SHORT_CIRCUIT : START_FROM_WORKING_POINT;
    return START_AT_FIRST_VOLTAGE;
}
