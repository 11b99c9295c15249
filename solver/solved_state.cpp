#include "solver/solved_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/run_flags.h"
#include "model/run_hooks.h"
#include "physics/band_to_band_tunnelling.h"
#include "physics/bulk_terms.h"
#include "physics/interface_terms.h"
#include "physics/intraband_tunnelling.h"
#include "solver/current_balance.h"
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
    // Intraband, contact and band-to-band tunnelling for the display; no elements are kept. The MIS mode solves
    // without tunnelling, and its state shows none: currents the solution does not carry would make
    // its total current non-uniform.
    if (MIS_mode != 1) {
        CarrierTunnelling(*cv, 1, nullptr);
        CarrierTunnelling(*cv, 0, nullptr);
        BandToBandTunneling(*cv);
    }
    ClearSparseList(&cv->sparse_n);
    ClearSparseList(&cv->sparse_p);
}

void ExtractSolvedStateCurrents(CalculationVariables* cv, int mode) {
    if (solveHook != nullptr)
        solveHook->EvaluateSolvedState(*cv);
    else {
        extraheer_stroom(cv, mode);
        TakeTheBalanceWhereTheNodesAgreeWithIt(cv);
    }
}

namespace {

// Share of a state's current up to which node currents that are not uniform within their precision
// still count as its precision.
constexpr double kScatterShare = 1e-3;
// Rounding units of the sum of the balance's parts that the balance may miss by: each part is a sum
// over the mesh of rates whose own rounding is a few units.
constexpr double kBalanceRoundingUnits = 1024.0;

// What the test of a solved state found: which check it failed, with the figures it compared.
enum class Inconsistency { kNone, kBalance, kInterfaces, kLayer };
struct StateVerdict {
    Inconsistency found = Inconsistency::kNone;
    double current = 0.0;  // the state's current, J_median (mA/cm2)
    double balance = 0.0;  // what the check compared it with (mA/cm2)
    double offset = 0.0;   // a layer's offset beyond its precision (mA/cm2)
};

StateVerdict JudgeSolvedState(const CalculationVariables& cv) {
    StateVerdict v;
    v.current = cv.J_median;
    if (solveHook != nullptr || cv.calcParas == nullptr) return v;
    const CurrentBalance b = BalanceCurrent(cv);
    const ConvergenceParameters& s = cv.calcParas->convParas;
    if (b.applicable != 1) {
        // A state with tunnelling terms has no balance of its rates, but every layer must still carry
        // its current: the rows of a tunnel junction's heavily doped layers hold fluxes whose rounding
        // can hide a jump of the current between the two sub-cells it joins.
        if (cv.tunneling_active == 0) return v;
        const double net = std::fabs(cv.J_median);
        const double tolerance = std::max({s.currentcheck_rel * net, s.currentcheck_abs, s.termination_J_abs});
        v.offset = LayerCurrentOffset(cv, tolerance);
        if (v.offset > 0.0) v.found = Inconsistency::kLayer;
        return v;
    }
    // The test is on the net current, the quantity a result gives: the recombination, generation
    // and contact terms can each be many times larger and cancel, and a state whose current misses
    // their balance by a thousandth of them (a blocked cell's small photocurrent under full light)
    // is off by tens of percent. The allowance is the tolerance of the current check on the net
    // current, not below the absolute current tolerance of the iterations where the node currents
    // are uniform (no smaller current is resolved by them; where they are not, their median resolves
    // nothing, and a current of the balance below that tolerance is not hidden by it: a dark current
    // of 1e-7 mA/cm2 written as the zero that the rounding of a thin layer's large fluxes gave),
    // the rounding of the balance's parts, and the scatter of the node currents
    // where the extraction found it within their precision (else no more than a thousandth of the
    // current: a state whose node currents scatter by as much as its current does not know its
    // current). In a steady state the interfaces capture electrons and holes at the same rate, and
    // the current is that of either carrier's interface terms.
    const double parts = std::fabs(b.recombination) + std::fabs(b.generation) + std::fabs(b.interfaceRecombination) +
                         std::fabs(b.interfaceRecombinationOther) + std::fabs(b.leftContact) +
                         std::fabs(b.rightContact);
    const double net = std::max(std::fabs(cv.J_median), std::fabs(b.current));
    const double scatter = cv.J_converged == 1 ? cv.J_deviation : std::min(cv.J_deviation, kScatterShare * net);
    const double rounding = kBalanceRoundingUnits * std::numeric_limits<double>::epsilon() * parts;
    const double floor = cv.J_converged == 1 ? std::max(s.currentcheck_abs, s.termination_J_abs) : s.currentcheck_abs;
    const double tolerance = std::max({s.currentcheck_rel * net, floor, rounding, scatter});
    const double other = b.current + b.sign * (b.interfaceRecombinationOther - b.interfaceRecombination);
    if (std::fabs(cv.J_median - b.current) > tolerance) {
        v.found = Inconsistency::kBalance;
        v.balance = b.current;
        return v;
    }
    if (std::fabs(cv.J_median - other) > tolerance) {
        v.found = Inconsistency::kInterfaces;
        v.balance = other;
        return v;
    }
    // The balance sums the rates and the contacts' minority currents, not the currents the state
    // carries between them: every layer must carry the state's current. Where one carrier's flux
    // through a few nodes is lost in the rounding of far larger fluxes (holes piled up against a
    // valence-band step they cannot cross), the iterations can end with that carrier's current
    // vanishing there, and a whole layer on the other side then carries a current of its own.
    v.offset = LayerCurrentOffset(cv, tolerance);
    if (v.offset > 0.0) v.found = Inconsistency::kLayer;
    return v;
}

}  // namespace

int SolvedStateIsConsistent(const CalculationVariables& cv) {
    return JudgeSolvedState(cv).found == Inconsistency::kNone ? 1 : 0;
}

std::string InconsistencyOfSolvedState(const CalculationVariables& cv) {
    const StateVerdict v = JudgeSolvedState(cv);
    switch (v.found) {
        case Inconsistency::kNone:
            return {};
        case Inconsistency::kBalance:
            return ui::Format("its current, %g[p4] mA/cm2, disagrees with the balance of its own terms, %g[p4] mA/cm2",
                              v.current, v.balance);
        case Inconsistency::kInterfaces:
            return ui::Format(
                "its current, %g[p4] mA/cm2, disagrees with the balance of its own terms taken with the other "
                "carrier's interface capture, %g[p4] mA/cm2 (its interfaces capture electrons and holes at "
                "different rates)",
                v.current, v.balance);
        case Inconsistency::kLayer:
            return ui::Format("a layer carries a current of its own, %g[p4] mA/cm2 off its current of %g[p4] mA/cm2",
                              v.offset, v.current);
    }
    return {};
}

void StampWorkPointSimulationDate() {
    // A sweep stamps every point: the text is formed again only when the second has changed.
    thread_local ui::DateTime stamped;
    thread_local std::string text;
    const ui::DateTime t = ui::Now();
    const bool same = t.second == stamped.second && t.minute == stamped.minute && t.hour == stamped.hour &&
                      t.day == stamped.day && t.month == stamped.month && t.year == stamped.year;
    if (!same || text.empty()) {
        text = ui::Format("%s<%i-%i-%i at %i:%i:%i", t.day, t.month, t.year, t.hour, t.minute, t.second);
        stamped = t;
    }
    LastWorkPointSimulationDate = text;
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
