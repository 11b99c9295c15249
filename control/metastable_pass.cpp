/*
 * Calculates a cell with metastable transitions in two runs: the first finds the defect densities,
 * which are written into the active cell, and the second is the normal calculation on them. The
 * update loop finds those densities by alternating an update of the share with a new solve at the
 * same voltage. The physics is reached through the registered routines, which must be set before
 * the loop is entered.
 */
#include "control/metastable_pass.h"

#include <algorithm>
#include <memory>
#include <string>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "control/calculate.h"
#include "control/run_controls.h"
#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/meta_mode.h"
#include "model/panels.h"
#include "model/profile.h"
#include "solver/solver_state.h"
#include "ui/format.h"
#include "ui/ui.h"

const MetastableRoutines* metastableRoutines = nullptr;

namespace {

// Writes the share that the pass found (the densities of the transitions' defects in the
// calculation set) into the active cell, in cm^-3.
void WriteShareIntoCell(const CalculationParameters& calc) {
    const int layers = std::clamp(zonnecel.numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) {
        const auto L = static_cast<std::size_t>(l);
        // The calculation set holds densities divided by the layer's scale, so the factor undoes
        // that and goes from m^-3 to cm^-3: a scale of 1e22 gives 1e16.
        const double factor = schaal.density[L] / 1e6;
        for (const MetaStableDefectParameters& m : zonnecel.layer[L].metadefect) {
            if (m.allowmeta == 0) continue;
            for (const int d : {m.DonorDefect, m.AcceptorDefect}) {
                // An unlinked defect has index -1 and is skipped here, before the index becomes
                // unsigned.
                if (d < 0 || d >= MAX_NUM_DEFECTS) continue;
                const auto D = static_cast<std::size_t>(d);
                for (std::size_t k = 0; k < MAX_NUM_LEVELS; ++k)
                    CopyProfile(zonnecel.layer[L].srh[D][k].Nt, calc.srh[L][D][k].Nt, factor);
            }
        }
    }
}

}  // namespace

void MetastableUpdateLoop(CalculationVariables* cv, double V, int npoints) {
    const MetastableRoutines& r = *metastableRoutines;
    CopyCalculationVariables(cv, &kortsluitcv);
    Full_x_Dependence(*cv);
    r.switchDefectsToMetaDependence(*cv);
    volgende_iv_punt(cv, 0.0, V, npoints);
    // A solve that failed leaves no state to update from: the working point's tail reports it.
    auto failed = [cv] { return cv->iter_all == -1 || CONVERGENTIEFALING == 1; };
    if (failed()) return;
    const ConvergenceParameters& settings = cv->calcParas->convParas;
    const double tolerance = settings.termination_Meta_full;
    // Starts above the tolerance, so a limit of zero iterations still ends in the warning.
    double d = 1.1 * tolerance;
    int damped = settings.usemetaclamping;
    MetastableWork work;
    for (int i = 0; i < settings.maxmetaiter_full; ++i) {
        // A copy, because the solve below works on this same mesh and the deviation has to compare
        // the two.
        const MeshData savedMesh = cv->mesh;
        r.getOldLevelOccupations(*cv, work);
        r.updateMetaRatios(*cv, work, damped);
        // Two points only 2e-9 apart: in effect a new solve at V with the updated share, without
        // walking up from zero again.
        volgende_iv_punt(cv, V - 2e-9, V, 2);
        if (failed()) return;
        d = r.deviation(*cv, savedMesh, work);
        if (d < tolerance) {
            // Convergence with damping only switches the damping off; a further undamped iteration
            // must also pass before the loop ends.
            if (damped != 1) break;
            damped = 0;
        }
    }
    if (d > tolerance)
        VELDOErrorMessage("Warning", ui::Format("%s<No convergence in update metastable defects\nRemaining error: "
                                                "%f[w13p4e2]",
                                                d));
}

int calculate_withMeta(const BatchSetup* batchSetup, const CurveFitter* curveFitter) {
    if (CheckMETAMode(&zonnecel) != 1) return calculate(batchSetup, curveFitter, 0);
    // Start-up registers the update of the transitions; a program without it is a fault of its
    // build, and the cell is not calculated without its transitions.
    if (metastableRoutines == nullptr) {
        VELDOErrorMessage("Calculating metastable defects...",
                          "Internal error: the update of metastable defects was not registered at start-up; a cell "
                          "with a metastable transition in use is not calculated.");
        DimAndUndimButtonsAfterCalculationsAreDone();
        ui::ProcessDrawEvents();
        return -1;
    }
    if (const std::string problem = MetaTransitionProblem(&zonnecel); !problem.empty()) {
        VELDOErrorMessage("Calculating metastable defects...", problem);
        DimAndUndimButtonsAfterCalculationsAreDone();
        ui::ProcessDrawEvents();
        return -1;
    }
    workpointFromPreviousBatch = 0;
    if (calculate(batchSetup, curveFitter, 1) == -1) return -1;
    // Taken after the pass and before the share is written, so a pass that fails returns with
    // nothing to put back.
    const auto kept = std::make_unique<CellDefinition>(zonnecel);
    WriteShareIntoCell(*currentCalcVars.calcParas);
    const int result = calculate(batchSetup, curveFitter, 0);
    // Reached whatever the second run returned, so a failed run leaves no tabulated densities in
    // the cell either.
    zonnecel = *kept;
    return result;
}
