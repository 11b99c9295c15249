/*
 * Fits parameters of the simulated problem to measured curves in a loop of trials. For each trial
 * the search supplies a parameter set in column i of the histories in `running`; the loop puts
 * these values into the problem, calculates measurement after measurement, and turns the newest
 * simulation record into a chi-square. The search state passes from NewCurveFittingParameterSet,
 * which proposes, to CF_AlgorithmChecks, which judges, and on to the next trial. The judging reads
 * the trial's total, so it must come after that total has been stored.
 */
#include "fitting/run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "control/batch_setter.h"
#include "control/calculate.h"
#include "control/calculation_state.h"
#include "control/metastable_pass.h"
#include "editor/flatband_contacts.h"
#include "fitting/curve_fitter.h"
#include "fitting/run_panel.h"
#include "fitting/search.h"
#include "fitting/setup.h"
#include "model/batch_setup.h"
#include "model/curve_fitter.h"
#include "model/error_log.h"
#include "model/run_hooks.h"
#include "model/simulation_record.h"
#include "ui/ui.h"

// Both pointers are null until they are registered; CompareCurves tests the one it has chosen
// before it calls it.
FitRunServices fitRunServices;
FitRunTimes lastFitRunTimes;

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The clock of one trial: the time of its calculations, the rest its own work.
struct TrialClock {
    Clock::time_point start = Clock::now();
    double calculation = 0.0;
    // Notes the trial's times as a new entry.
    void finish(FitRunTimes& times) const {
        // The clock starts when the object is made, so the total includes the search's proposal. A
        // trial of 5.0 s with 4.6 s of calculations adds 4.6 to one list and 0.4 to the other,
        // which keeps both lists equally long.
        const double total = Seconds(start, Clock::now());
        times.calculation.push_back(calculation);
        times.own.push_back(total - calculation);
    }
    // A trial that was not run: its time (the stop tests) is the last trial's own work.
    void addToLast(FitRunTimes& times) const {
        if (!times.own.empty()) times.own.back() += Seconds(start, Clock::now());
    }
};

// Results longer than 255 characters are cut, so long texts are joined outside it. The arguments
// go through C varargs: pass numbers or char pointers that match the format, not std::string.
template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

void UseCodes(BatchParameter& descriptor, const std::array<int, 4>& codes) {
    descriptor.BP1 = codes[0];
    descriptor.BP2 = codes[1];
    descriptor.BP3 = codes[2];
    descriptor.BP4 = codes[3];
}

// Writes the fixed parameter of measurement `m` into the problem.
void ApplyFixedParameter(const CurveFitMeasurement& m) {
    BatchParameter descriptor;
    InitialiseBatchParameters(&descriptor);
    UseCodes(descriptor, m.fixedBP_constant);
    switch (m.fixedtype) {
        case 1: ChangeBatchParameterValue(descriptor, static_cast<double>(m.fixedint)); break;
        case 2: ChangeBatchParameterValue(descriptor, m.fixeddouble); break;
        // A file name cannot be passed as a number, so it goes in as a value list with one entry,
        // and the number handed over is 0.
        case 3:
            descriptor.fromlist = 1;
            descriptor.filenamevalues = 1;
            descriptor.valuelistChartype = {m.fixedfile};
            descriptor.nfilenames = 1;
            descriptor.nvalues = 1;
            descriptor.numberofsteps = 1;
            ChangeBatchParameterValue(descriptor, 0.0);
            break;
        default: break;
    }
    Recalculate_Workfunctions();
}

// The chi-square of a measured curve against a simulated one, or a reason why it cannot be taken.
double CompareCurves(const CurveFitMeasurement& meas, const SimulationRecord* rec, std::string& reason) {
    reason.clear();
    if (rec == nullptr) {
        reason = "its calculation gave no result";
        return CF_CHISQ_NOT_COMPUTED;
    }
    const double* x = nullptr;
    const double* y = nullptr;
    int n = 0;
    // Must live until the chi-square is taken, since y may point into it.
    std::vector<double> scratch;
    if (!SimulatedCurveOfType(*rec, meas.type, x, y, n, scratch) || n < 2) {
        reason = Printf("its calculation gave %i point(s) of the characteristic, fewer than 2", n);
        return CF_CHISQ_NOT_COMPUTED;
    }
    const auto f = meas.linlog == 0 ? fitRunServices.chiSquare : fitRunServices.chiSquareLog;
    const int nm = std::min(meas.npoints, static_cast<int>(std::min(meas.xdata.size(), meas.ydata.size())));
    // A routine that was not registered gives NaN and so ends in the same branch as a chi-square
    // that cannot be computed.
    const double chi = f != nullptr ? f(meas.xdata.data(), meas.ydata.data(), nm, x, y, n) : std::nan("");
    if (!std::isfinite(chi)) {
        reason =
            "its chi-square could not be computed (no measured point in the range of the simulated curve, "
            "or all measured values 0)";
        return CF_CHISQ_NOT_COMPUTED;
    }
    return chi;
}

// The caller gathers the lines of a trial's measurements first, so a trial raises at most one
// message. The trial number is shown from 1.
void ReportTrial(int iteration, const std::string& lines) {
    if (lines.empty()) return;
    VELDOErrorMessage("Curve fitting",
                      Printf("Trial %i: chi-square %.0e given to\n", iteration + 1, CF_CHISQ_NOT_COMPUTED) + lines);
}

}  // namespace

// Sets x and y to point into the record, or y into `scratch` for types 13 and 14, so both must
// outlive the use of the curve. An unknown type leaves null pointers and n at 0.
bool SimulatedCurveOfType(const SimulationRecord& rec, int type, const double*& x, const double*& y, int& n,
                          std::vector<double>& scratch) {
    x = y = nullptr;
    n = 0;
    const std::vector<double>* xs = nullptr;
    const std::vector<double>* ys = nullptr;
    int kind = -1;
    switch (type) {
        case 1:
        case 2: xs = &rec.iv_as, ys = &rec.ivcurrent, kind = REQUEST_IV; break;
        case 3:
        case 4: xs = &rec.cv_as, ys = &rec.cvcap, kind = REQUEST_CV; break;
        case 5:
        case 6: xs = &rec.cv_as, ys = &rec.cvcon, kind = REQUEST_CV; break;
        case 7:
        case 8: xs = &rec.cv_as, ys = &rec.cvMott, kind = REQUEST_CV; break;
        case 9:
        case 10: xs = &rec.cf_as, ys = &rec.cfcap, kind = REQUEST_CF; break;
        case 11:
        case 12:
        case 13:
        case 14: xs = &rec.cf_as, ys = &rec.cfcon, kind = REQUEST_CF; break;
        case 15:
        case 16: xs = &rec.cfZre, ys = &rec.cfZim, kind = REQUEST_CF; break;
        case 17:
        case 18: xs = &rec.qe_as, ys = &rec.qe, kind = REQUEST_QE; break;
        case 19:
        case 20: xs = &rec.hv_as, ys = &rec.qe, kind = REQUEST_QE; break;
        default: return false;
    }
    // Never more points than the record's arrays hold.
    const std::size_t held = std::min(xs->size(), ys->size());
    // The arrays may be longer than the part that is done: with 50 points held and ndone 12, n is
    // 12. A negative ndone counts as 0.
    const int done = std::max(0, rec.requests[At(kind)].ndone);
    n = static_cast<int>(std::min(held, static_cast<std::size_t>(done)));
    x = xs->data();
    y = ys->data();
    // Here the ordinate is divided by 2 pi times the abscissa. The quotient goes into `scratch`
    // because the record is const and types 11 and 12 read the same array undivided.
    if (type == 13 || type == 14) {
        scratch.assign(ys->begin(), ys->begin() + n);
        for (int k = 0; k < n; ++k) scratch[At(k)] /= 2.0 * M_PI * (*xs)[At(k)];
        y = scratch.data();
    }
    return true;
}

// Trial and measurement are counted from 0 but shown from 1: i = 0 and m = 1 with 50 trials and 3
// measurements give "1/50" and "2/3".
std::string CurveFitStatusText(const CurveFitter& curvefit, int i, int m) {
    std::string text = Printf("Curve fitting: parameterset %i/%i ; measurement # %i/%i", i + 1, curvefit.maxsteps,
                              m + 1, curvefit.nmeasurements);
    text += "\ncurve fitting parameter value(s):\n";
    for (int p = 0; p < curvefit.nparameters; ++p) {
        const auto& h = curvefit.running.parameter[At(p)];
        // A trial outside the history shows 0 rather than reading past its end.
        text += Printf("%12.2e; ", i >= 0 && At(i) < h.size() ? h[At(i)] : 0.0);
    }
    return text;
}

int DoCurveFittingCalculations(CurveFitter* curvefit) {
    CurveFitter& cf = *curvefit;
    CurveFitRunState& run = cf.running;
    const int n = std::min(cf.nparameters, MAX_NUM_FITPARAMETERS);
    const int k = std::min(cf.nindependent, MAX_NUM_FITPARAMETERS);
    if (n < 1 || k < 1) return 0;
    std::string refusal;
    if (CheckCurveFitSetup(cf, refusal) != 0) {
        VELDOErrorMessage("Curve fitting", "The curve fitting calculation cannot start:\n" + refusal);
        return 0;
    }
    // The histories must hold every trial that can be run.
    if (run.parameter.size() < At(n) || run.ChiSq.size() < At(std::max(cf.nmeasurements, 0)) ||
        run.ChiSqTotal.size() < At(cf.maxsteps)) {
        VELDOErrorMessage("Curve fitting", "The curve fitting calculation cannot start: the run was not reset.");
        return 0;
    }
    const int measurements = std::min(cf.nmeasurements, MAX_NUM_FITMEASUREMENTS);

    CurveFitSearch search = StartCurveFitSearch(k);
    BatchParameter descriptor;
    InitialiseBatchParameters(&descriptor);
    // The saved state is large; it lives for the run only.
    auto saved = std::make_unique<CalculationState>();
    int state = CF_STATE_START;
    run.lastcomplete = -1;
    lastFitRunTimes.calculation.clear();
    lastFitRunTimes.own.clear();
    lastFitRunTimes.calculation.reserve(At(cf.maxsteps));
    lastFitRunTimes.own.reserve(At(cf.maxsteps));
    // The best-set command, dimmed after its use on the last run's histories, serves this run's.
    WriteFitRunPanel(FitRunPanelWrite::BestSetUsable);

    for (int i = 0; i < cf.maxsteps && state != CF_STATE_STOP_STEP && state != CF_STATE_STOP_CHISQ &&
                    state != CF_STATE_STOP_ITERATIONS;
         ++i) {
        TrialClock clock;
        run.iteration = i;
        // Fills column i of the parameter histories and returns the state that tells
        // CF_AlgorithmChecks what kind of point it is, or a stop state. For i = 0 it writes
        // nothing: the start values are already there.
        state = NewCurveFittingParameterSet(cf, n, k, i, search.kind, search.simplex, state, search.shrinkcounter);
        if (state == CF_STATE_STOP_STEP || state == CF_STATE_STOP_CHISQ || state == CF_STATE_STOP_ITERATIONS) {
            // Trial i was not run, so the last one that was becomes the current one again.
            run.iteration = i - 1;
            WriteFitRunPanel(FitRunPanelWrite::Hide);
            clock.addToLast(lastFitRunTimes);
            return 0;
        }
        run.stepsize = MaxRelativeParameterChange(cf, i);
        for (int p = 0; p < n; ++p) {
            const double value = run.parameter[At(p)][At(i)];
            UseCodes(descriptor, cf.BP_constant[At(p)]);
            if (fitSetupServices.name != nullptr) fitSetupServices.name(cf.parametername[At(p)], descriptor, value, 1);
            ChangeBatchParameterValue(descriptor, value);
            Recalculate_Workfunctions();
            if (i >= 1) {
                const double change = std::fabs(value - run.parameter[At(p)][At(i - 1)]);
                if (change > run.stepsize) run.stepsize = change;
            }
        }
        run.ChiSqTotal[At(i)] = 0.0;
        double weights = 0.0;
        std::string unrated;  // the measurements of this trial without a chi-square
        for (int m = 0; m < measurements; ++m) {
            const CurveFitMeasurement& meas = cf.measurement[At(m)];
            WriteFitRunPanel(FitRunPanelWrite::Status, CurveFitStatusText(cf, i, m));
            if (meas.fixed == 1) {
                // Saved after the trial's fit parameters went in, so the restore brings back the
                // trial's own set without the fixed parameter.
                SaveCurrentCalculationState(saved.get());
                ApplyFixedParameter(meas);
            }
            WriteFitRunPanel(FitRunPanelWrite::Requests, {}, meas.type, meas.illumination);
            run.currentmeasurement = m;
            workpointFromPreviousBatch = 0;
            // Read before the calculation: afterwards a changed stop count shows a stop in a
            // pause, and an unchanged record pointer shows that no new record came.
            const SimulationRecord* before = pointer_naar_huidige;
            const int stopsBefore = pauseStops;
            const Clock::time_point calculationStart = Clock::now();
            calculate_withMeta(nullptr, curvefit);
            clock.calculation += Seconds(calculationStart, Clock::now());
            // Comes before the stop test below, so that a stopped run does not leave the fixed
            // parameter in the problem.
            if (meas.fixed == 1) RestoreCalculationState(saved.get());
            if (pauseStops != stopsBefore) {
                // Stopped in a pause: as a confirmed stop, this measurement not compared.
                ReportTrial(i, unrated);
                clock.finish(lastFitRunTimes);
                return -1;
            }
            // Only a record that this calculation appended, for this trial and measurement, counts.
            const SimulationRecord* rec = pointer_naar_huidige;
            if (rec == before || (rec != nullptr && (rec->fitstepnumber != i || rec->measurementindex != m)))
                rec = nullptr;
            std::string reason;
            const double chi = CompareCurves(meas, rec, reason);
            if (!reason.empty()) unrated += Printf("measurement %i: ", m + 1) + reason + "\n";
            run.ChiSq[At(m)][At(i)] = chi;
            // Example: chi-squares 0.4 and 0.2 with weights 1 and 3 add up to 1.0, which the
            // division by 4 below turns into 0.25.
            run.ChiSqTotal[At(i)] += meas.weight * chi;
            weights += meas.weight;
            if (ui::IsShiftDown() &&
                ui::ConfirmPopup("Stop batch assignment",
                                 "Are you sure you want to stop this curve fitting calculation?") == 1) {
                ReportTrial(i, unrated);
                clock.finish(lastFitRunTimes);
                return -1;
            }
        }
        ReportTrial(i, unrated);
        // Avoids a division by zero when the weights add up to 0.
        if (!(weights > 0.0)) weights = 1.0;
        run.ChiSqTotal[At(i)] /= weights;
        run.lastcomplete = i;
        // The start points have nothing to be judged against yet, so their states pass through
        // unchanged. With one independent parameter, trials 0 and 1 skip the checks and trial 2 is
        // the first one judged; with three, trials 0 to 2 skip them and trial 3 turns
        // SIMPLEX_READY into REFLECT.
        if (state != CF_STATE_NO_VALUES && state != CF_STATE_START && state != CF_STATE_STOP_STEP &&
            state != CF_STATE_STOP_CHISQ && state != CF_STATE_STOP_ITERATIONS && state != CF_STATE_INITIAL &&
            state != CF_STATE_LINE_STARTED)
            state = CF_AlgorithmChecks(cf, n, k, i, search.kind, search.simplex, state, search.reflectedtotal,
                                       search.reflectediteration, search.shrinkcounter);
        clock.finish(lastFitRunTimes);
    }
    WriteFitRunPanel(FitRunPanelWrite::Hide);
    return 0;
}
