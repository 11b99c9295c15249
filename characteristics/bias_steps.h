// Solving a state at a fixed bias, and carrying a solved state from one voltage to another in
// equal sub-steps with an estimate at each.
#pragma once

#include <string>

struct CalculationVariables;

// The work of the solves so far: Newton steps of every iteration, each one linear solve on the mesh.
// A count, not a clock, so that where retries stop does not depend on the machine or its load.
long SolverWork();
// The least work after which the retries of a failing point stop (Newton steps); a walk's bound
// rises with the work of the walks its sweep solved (see SchemeOfLastWalk).
constexpr long kLeastRetryWork = 200000;

// Solves the state at the bias it holds, under its generation profile, with the full DC
// iteration. A state whose last solve failed (`iter_all` -1) is refused: -1, CONVERGENTIEFALING 1.
// Otherwise returns 0 with CONVERGENTIEFALING 1 when the solve failed, 0 when it converged, and
// enables the controls that need a solved state. A cell with terms not calculated yet is refused
// like a failed state, with a message.
int onder_belichting(CalculationVariables* cv);

// The estimate of the state solved at V - dV for the new voltage V (volts), by the variant that
// `versieschatting` selects: 0 the default (a linear ramp of dV over position taken from the
// potential and added to both quasi-Fermi levels), 20 variant 20, any other value variant 1.
void volgende_schatting(CalculationVariables* cv, double V, double dV);
void volgende_schatting_VELDO1(CalculationVariables* cv, double V, double dV);
void volgende_schatting_VELDO20(CalculationVariables* cv, double V, double dV);
void volgende_schatting_VELDO_MOST_RECENT(CalculationVariables* cv, double V, double dV);
// The estimate of `variant` as above, for a steady-state solve that follows at once: variant 0
// leaves its Bernoulli values behind the potential (`bernoulliBehind`) for the solve to form.
void EstimateBeforeSolve(CalculationVariables* cv, int variant, double V, double dV);

// Tells the program (the status line at the desktop, the log without windows) what is done about a
// point at V (volts) that would be lost: "V = ... Volt: " and `what`.
void TellRetry(const std::string& what, double V);

// Steps the state from V1 to V2 through n points (both ends counted; n < 2 steps once, straight
// to V2). A sub-step that fails is halved; a walk that fails its smallest sub-step goes on from the
// last state it kept under the schemes of the other family in turn (`LastResortSchemesFor`: under
// the Gummel scheme Gummel iterations before the coupling, then the fully coupled iteration; under
// the fully coupled scheme the Gummel iterations, then Gummel iterations before the coupling), each
// with its own halvings, and the chosen scheme is set back afterwards. Within a sweep (while a
// SchemeOfLastWalk lives) the walk's end state is judged as RefuseAnInconsistentState judges it, and
// a refused one goes on with the retries as a failed solve does. CONVERGENTIEFALING 0 when the
// state is solved at V2 (or V1 and V2 are within 1e-9 V), 1 when every scheme failed or the state
// was refused.
void volgende_iv_punt(CalculationVariables* cv, double V1, double V2, int n);

// What a branch's walks have learnt (SchemeOfLastWalk below): the scheme, the starting estimate
// and the settings of the outer iteration that carried its last walk, the step its walks start
// from, and the stages its solves take first. `Forget` clears it at the start of a branch; a sweep
// that sets a walk's retries aside for the walks again from the branch start keeps a copy of it and
// puts it back where those fail.
struct WalkMemory {
    int scheme = 0;                           // 0: the chosen scheme
    int estimate = -1;                        // the starting estimate's variant; -1: the chosen one
    // Whether another starting estimate under the chosen scheme carried the last walk that a retry
    // carried: the walks' other estimates then come before the schemes of the other family, until
    // a scheme of the other family carries a walk again. Where the chosen scheme fails a point from
    // one estimate and converges from another in a few steps, the schemes of the other family
    // mostly fail it as well, each at the cost of its halvings (in a cell whose every point past
    // some voltage needs another estimate, three times the work of the estimate that carries it).
    bool estimatesBeforeSchemes = false;
    bool secondRuns = false;                  // whether a walk was carried only with second carrier runs
    bool secondRunsInEveryRun = false;        // and only with them for every failed run with a mark
    bool negligibleCurrentStop = false;       // ... only with the outer iteration's stop on a negligible current
    // The halvings of the sweep's step that the branch's walks start from. A walk whose sub-step
    // failed and whose halves converged makes the next walks start from the step that converged (at
    // most kStepHalvings - 1 halvings of the four a walk has, so that it can still halve; not the
    // step of a sub-step's last try, which may owe its state to the fallbacks only a last try has).
    // A failed sub-step can cost hundreds of outer iterations before it is halved (the fallbacks of
    // the coupled iteration run to their end) where its halves converge in two; where each solve
    // costs the same whatever its step, the shorter steps cost more. So the step is doubled again
    // once the walks from the shorter one have done as much work as the failed tries that shortened
    // it, and the shorter step costs at most about what the failures it spares would have. A walk's
    // retries start from the whole step, as without the memory; a walk carried by a retry makes the
    // next walks start from the step that carried it.
    int startHalvings = 0;
    long failedLongerStep = 0;  // the work (Newton steps) of the failed tries that shortened the step
    long walkedShorter = 0;     // the work of the walks since, from the shorter step

    // Where the fully coupled scheme is the chosen one and its coupled iteration failed where Gummel
    // iterations before the coupling carried the solve, the branch's next solves start with those (the
    // coupled iteration alone then next, where they fail), and the coupled iteration first again
    // now and then: after `interval` solves so carried, doubled each time the coupled one fails
    // again (up to kMostGummelFirst), so that a branch on which the coupled iteration converges
    // again goes back to it while one on which it fails at every point wastes few tries on it.
    // Where the coupled iteration converges again, the interval is kept for the branch: on a branch
    // where it converges only now and then, each of those would otherwise bring the interval back to
    // its least, and the failures of the usual order with it. The usual order also waits until the
    // solves taken first have done as much work as its tries that failed before the stage carried
    // (as the step above): a stage that converges in ten Newton steps where the usual order fails
    // after thousands would otherwise spend most of the branch's work on those failures. Where the
    // stage taken first fails at two solves in a row, the usual order comes first again. A single
    // failure is most often a step too long for any try (the walk then halves it, and the half is
    // carried by the same stage in as few steps as the solves before it), where the usual order
    // would fail its own costly tries at that half before coming to the stage last.
    struct GummelFirst {
        bool on = false;
        int left = 0;      // solves so carried before the coupled iteration comes first again
        int interval = 0;  // the last of those counts (0: none yet on this branch)
        long failedBefore = 0;  // the work (Newton steps) of the usual order's failed tries
        long carriedSince = 0;  // the work of the solves the stage carried first since
        bool failedOnce = false;  // the last solve that took it first failed
        // Whether the next solve takes the stage first.
        bool Due() const { return on && (left > 0 || carriedSince < failedBefore); }
        // The stage carried a solve that the usual order failed after `failedWork`: the next solves
        // take it first, for twice as many as the last time (kLeastGummelFirst to kMostGummelFirst)
        // and until they have done as much work.
        void Carried(long failedWork);
        // It carried a solve taken first, in `work`.
        void CarriedFirst(long work);
        // It failed taken first: the next solve takes it first once more, unless the last one failed
        // so as well.
        void FailedFirst();
        // The usual order converged again: the next solves start with it.
        void UsualOrderConverged() {
            on = false;
            left = 0;
            failedOnce = false;
        }
    };
    static constexpr int kLeastGummelFirst = 4, kMostGummelFirst = 32;
    GummelFirst gummelFirst;
    // In the same way, under any chosen scheme, where a solve under the fully coupled scheme was
    // carried only by each carrier clamped on its own (the one step factor of the coupled iteration
    // cut to nothing by a negligible density behind a band step, at every step), the branch's next
    // solves under that scheme start with it, each sub-step of a walk as well as its last halving,
    // and the usual order comes first again after `interval` solves so carried (4, 8, 16, 32). A
    // sweep whose every sub-step is carried so would otherwise halve each step down to its smallest
    // and fail three other tries at each of those sub-steps first.
    GummelFirst ownClampsFirst;
};

// As onder_belichting, for one of a series of solves from one state to the next (the steps of a light
// ramp) that share `memory`: where the coupled iteration failed a solve of the series that the Gummel
// iterations before the coupling carried, the next solves take those first, as the solves of a
// sweep's branch do (WalkMemory::GummelFirst). Only under the fully coupled scheme.
int SolveInSeries(CalculationVariables* cv, WalkMemory::GummelFirst& memory);

// While one lives (a sweep's branch), a walk that only a scheme of the other family carried makes the
// next walks start under that scheme: they try it first with its halvings, then the chosen scheme,
// then the rest of the other family. A walk that the chosen scheme carries makes the next ones start
// under the chosen scheme again. In the same way a walk that only another starting estimate carried
// makes the next walks start from that estimate (the others, the chosen one among them, are then
// its retries), and one carried from the chosen estimate makes them start from that again. Where the chosen scheme fails at every point past some voltage,
// each point then costs the tries of the scheme that carries it, not first every failing try of the
// chosen one. Only a sweep in which a walk would otherwise have been cut is affected (and, by the
// step its walks start from, one in which a sub-step was halved). `Forget` clears the memory (the
// start of a branch); the chosen scheme itself is never changed.
class SchemeOfLastWalk : public WalkMemory {
public:
    SchemeOfLastWalk();
    ~SchemeOfLastWalk();
    SchemeOfLastWalk(const SchemeOfLastWalk&) = delete;
    SchemeOfLastWalk& operator=(const SchemeOfLastWalk&) = delete;
    void Forget() { Recall(WalkMemory{}); }
    const WalkMemory& Remembered() const { return *this; }
    void Recall(const WalkMemory& m) { static_cast<WalkMemory&>(*this) = m; }

    // The work (Newton steps) of the costliest walk of the sweep that needed no retry; kept from one
    // branch to the next. A walk's retries stop once the walk has done a hundred times as much.
    long solvedWalkWork = 0;
    // Where set (not -1), the SolverWork() from which the walks' retries count their work against
    // that bound instead of from their own start: the walks again from the branch start to a point
    // that every scheme lost set it to the work when the first of them began, so that they share
    // one bound. Kept by Forget; the sweep clears it.
    long retryWorkFrom = -1;
    // Where set (not -1), a walk's retries give way once the walk has done this much work, and a
    // tenth of the bound of its retries: the walk goes back to the last state it kept and fails,
    // telling where (`setAside`). The sweep sets it to the work its branch has done so far, where a
    // walk again from the branch start is left: a walk again costs about that, and it can carry a
    // point that many retries from the last point fail to. Kept by Forget; the sweep clears it.
    long giveWayAfter = -1;
    // A walk whose retries gave way: the voltage of the state it went back to, and its work.
    struct SetAside {
        bool made = false;
        double from = 0.0;
        long work = 0;
    };
    SetAside setAside;

private:
    SchemeOfLastWalk* outer_;
};

// Solves a converged state once more, from where it stands, with the changes at which the
// iterations count as converged (potential, quasi-Fermi levels and current) a hundred times finer,
// and again from that state 1e4, 1e6 and 1e8 times finer until the state's current agrees with the
// balance of its own terms (its terms refreshed): for a state whose current misses that balance
// because the iteration stopped on changes too coarse for its current. Under a Gummel scheme (11,
// 14) the fully coupled iteration makes these solves first; where one of them fails or the last
// still disagrees, the state is put back and they are made under the scheme as it stands. True when
// the solves made converge (whether or not the last one agrees); CONVERGENTIEFALING tells it as well.
bool SolveMoreFinely(CalculationVariables* cv);

// A converged state whose current disagrees with the balance of its own terms is no solution: it is
// solved once more with finer sub-iteration tolerances (the iteration may have stopped on changes too
// coarse for its current), and if it still disagrees it fails like a state that did not converge
// (CONVERGENTIEFALING 1, `iter_all` -1), so that no later step starts from it. A state that did not
// converge is left as it is.
void RefuseAnInconsistentState(CalculationVariables* cv);

// Why RefuseAnInconsistentState last refused a state, since ForgetRefusedState, as a sentence for
// the message of the point that then failed: "The last state found, at V = ... Volt, was refused:
// its current, ... mA/cm2, disagrees with the balance of its own terms, ... mA/cm2, also when solved
// more finely." (the voltage as the results show it, `digits` after the point; the reason as
// InconsistencyOfSolvedState gives it). Empty where no state was refused.
std::string RefusedStateSentence(int digits);
// Forgets the last refusal (and that a walk judged the state): at the start of each point or stage
// whose failure tells it.
void ForgetRefusedState();
// Whether the last volgende_iv_punt ended on a state it judged as RefuseAnInconsistentState does
// (the last walk of a sweep's point: the state is then kept, and needs no judging again).
bool WalkEndJudged();
