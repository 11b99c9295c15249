#include "solver/solved_state.h"

#include "model/calculation_variables.h"
#include "model/run_flags.h"
#include "model/run_hooks.h"
#include "physics/bulk_terms.h"
#include "physics/interface_terms.h"
#include "solver/current_extraction.h"
#include "solver/solve_hook.h"
#include "solver/term_updates.h"
#include "solver/trap_loop.h"
#include "ui/files.h"
#include "ui/format.h"

void RefreshSolvedStateTerms(CalculationVariables* cv) {
    if (solveHook != nullptr) return;
    InitialiseTunnelCurrent(*cv, 0);
    IterateFt(*cv);
    totale_rdcbijdrage_multilevel(*cv);
    totale_ifrdcbijdrage(*cv);
}

void ExtractSolvedStateCurrents(CalculationVariables* cv, int mode) {
    if (solveHook != nullptr)
        solveHook->EvaluateSolvedState(*cv);
    else
        extraheer_stroom(cv, mode);
}

void StampWorkPointSimulationDate() {
    const ui::DateTime t = ui::Now();
    LastWorkPointSimulationDate =
        ui::Format("%s<%i-%i-%i at %i:%i:%i", t.day, t.month, t.year, t.hour, t.minute, t.second);
}

void RedrawSolvedState(CalculationVariables* cv, int mode) {
    if (runHooks.redraw != nullptr) {
        runHooks.redraw(cv, mode);
        return;
    }
    RefreshSolvedStateTerms(cv);
    ExtractSolvedStateCurrents(cv, -2);
    StampWorkPointSimulationDate();
}
