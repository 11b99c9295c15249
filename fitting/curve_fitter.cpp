// The curve fitter's record: defaults, the reset before a fit, copies, labels and the set-up check.
#include "fitting/curve_fitter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "model/input_set.h"
#include "model/result_list_element.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"

namespace {

// Converts without a check: a negative row would become a huge index, so rows must be tested or
// clamped first.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Highest step count the set-up check accepts; the histories hold one value per step for each
// parameter and measurement.
constexpr int kMaxStepsLimit = 10000;

std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// "fit parameter 2 (name)" for the messages; rows are counted from 1.
std::string ParameterText(const CurveFitter& cf, int p) {
    std::string text = "fit parameter " + std::to_string(p + 1);
    const std::string& name = cf.parametername[At(p)];
    // Keeps the name up to its first colon, so "abc: d" gives "abc"; without a colon, find returns
    // npos and substr takes the whole name.
    if (!name.empty()) text += " (" + name.substr(0, name.find(':')) + ")";
    return text;
}

}  // namespace

// Empties all rows, not just those in use. The value -1 marks a master or independent entry that
// refers to no row, and each row starts with its own number as batch index.
void InitialiseCurveFitParameters(CurveFitter& curvefit) {
    curvefit.nparameters = 0;
    curvefit.nindependent = 0;
    for (int i = 0; i < MAX_NUM_FITPARAMETERS; ++i) {
        const std::size_t r = At(i);
        curvefit.minimum[r] = 0.0;
        curvefit.maximum[r] = 0.0;
        curvefit.startvalue[r] = 0.0;
        curvefit.startisactual[r] = 0;
        curvefit.logarithmic[r] = 0;
        curvefit.BP_constant[r] = {-1, -1, -1, -1};
        curvefit.parametername[r].clear();
        curvefit.batchindex[r] = i;
        curvefit.simultaneous[r] = 0;
        curvefit.master[r] = -1;
        curvefit.independent[r] = -1;
        curvefit.valuetable[r].clear();
        // clear() alone keeps the capacity, so this asks for the table's memory to be given back
        // as well.
        curvefit.valuetable[r].shrink_to_fit();
    }
}

void InitialiseCurveFitMeasurements(CurveFitter& curvefit) {
    curvefit.nmeasurements = 0;
    for (CurveFitMeasurement& m : curvefit.measurement) {
        // The fixed name is moved out before the record is overwritten with defaults and put back
        // afterwards, so it outlives the reset.
        std::string name = std::move(m.fixedname);
        m = CurveFitMeasurement{};
        m.fixedname = std::move(name);
    }
}

void InitialiseCurveFitRunTime(CurveFitter& curvefit) {
    CurveFitRunState& r = curvefit.running;
    // Here -1 stands for no step yet; ResetCurveFitHistories sets 0 when a fit is prepared.
    r.iteration = -1;
    r.currentmeasurement = -1;
    r.stepsize = curvefit.maxstepsize;
    r.parameter.clear();
    r.ChiSq.clear();
    r.ChiSqTotal.clear();
    r.lastcomplete = -1;
}

void InitialiseCurveFitterRecord(CurveFitter& curvefit) {
    curvefit.maxsteps = 25;
    curvefit.maxstepsize = 0.1;
    curvefit.chisqstop = 1e-7;
    curvefit.stepstop = 1e-10;
    InitialiseCurveFitParameters(curvefit);
    InitialiseCurveFitMeasurements(curvefit);
    // Must follow the assignment of maxstepsize above, because the running step size is taken from
    // it.
    InitialiseCurveFitRunTime(curvefit);
}

// Prepares the run state and the shared data list record for a new fit. The histories are indexed
// by row and then by step: 3 parameters and 25 steps give 3 rows of 25 zeros, with the start
// values in column 0.
void ResetCurveFitHistories(CurveFitter& curvefit, const std::array<double, MAX_NUM_FITPARAMETERS>& start) {
    CurveFitRunState& r = curvefit.running;
    r.iteration = 0;
    r.currentmeasurement = -1;
    r.stepsize = curvefit.maxstepsize;
    r.lastcomplete = -1;
    // The counts are clamped to the array sizes, so a negative or oversized count cannot lead to
    // an index outside them.
    const int n = std::max(0, std::min(curvefit.nparameters, MAX_NUM_FITPARAMETERS));
    const int m = std::max(0, std::min(curvefit.nmeasurements, MAX_NUM_FITMEASUREMENTS));
    const std::size_t steps = At(std::max(0, curvefit.maxsteps));
    // Fresh vectors: the histories of the last fit are released whatever their sizes were.
    r.parameter = std::vector<std::vector<double>>(At(n), std::vector<double>(steps, 0.0));
    r.ChiSq = std::vector<std::vector<double>>(At(m), std::vector<double>(steps, 0.0));
    r.ChiSqTotal = std::vector<double>(steps, 0.0);
    // With no steps the rows are empty and have no column 0 to write to.
    if (steps > 0)
        for (int p = 0; p < n; ++p) r.parameter[At(p)][0] = start[At(p)];

    // The record is created on first use and reused by later fits, so its address stays the same
    // as long as nothing else replaces it.
    if (!pointer_naar_curvefit_datalist) pointer_naar_curvefit_datalist = std::make_unique<SimulationRecord>();
    SimulationRecord& rec = *pointer_naar_curvefit_datalist;
    // The general initialisation goes first, so that the fit's own fields set below are the ones
    // that stand.
    InitialiseDataListElement(&rec, 1, actie, wp);
    rec.deffilename = parameterset1.deffilename;
    rec.numberoffitparameters = n;
    rec.fitstepnumber = curvefit.maxsteps;
    rec.fittotalnumberofsteps = curvefit.maxsteps;
    for (int p = 0; p < n; ++p) {
        rec.fitparameterstrings[At(p)].clear();
        rec.fitparametervalues[At(p)] = 0.0;
    }
    rec.measurementindex = 0;
    rec.measurementkind = 0;
    rec.fixedparameter = 0;
    rec.fixedparameterline.clear();
}

// Copies a row's definition, but not its value table or the list of independent rows. The master
// is copied as a plain row number, so it still points to the same row number after a move. A row
// out of range on either side makes the call do nothing.
void CopyCurvefitParameter(CurveFitter& to, const CurveFitter& from, int torow, int fromrow) {
    if (torow < 0 || torow >= MAX_NUM_FITPARAMETERS || fromrow < 0 || fromrow >= MAX_NUM_FITPARAMETERS) return;
    const std::size_t t = At(torow), f = At(fromrow);
    to.minimum[t] = from.minimum[f];
    to.maximum[t] = from.maximum[f];
    to.startvalue[t] = from.startvalue[f];
    to.startisactual[t] = from.startisactual[f];
    to.logarithmic[t] = from.logarithmic[f];
    to.batchindex[t] = from.batchindex[f];
    to.simultaneous[t] = from.simultaneous[f];
    to.master[t] = from.master[f];
    to.BP_constant[t] = from.BP_constant[f];
    to.parametername[t] = from.parametername[f];
}

void CopyCurvefitMeasurement(CurveFitter& to, const CurveFitter& from, int torow, int fromrow) {
    if (torow < 0 || torow >= MAX_NUM_FITMEASUREMENTS || fromrow < 0 || fromrow >= MAX_NUM_FITMEASUREMENTS) return;
    if (&to == &from && torow == fromrow) return;
    // A copy of its own: vectors and strings are copied by value.
    to.measurement[At(torow)] = CurveFitMeasurement(from.measurement[At(fromrow)]);
}

void MeasurementTypeToLabel(int type, std::string& label) {
    static const char* const kLabels[10] = {"I(V)",  "C (V)",  "G (V)",  "M-S",   "C (f)",
                                            "G (f)", "G(f)/f", "Z-plot", "QE(l)", "QE(hv)"};
    if (type < 1 || type > 20) {
        label = "none";
        return;
    }
    // Two neighbouring types share a label: 7 and 8 both give index 3, "M-S", and 20 gives index
    // 9, the last entry.
    label = kLabels[(type - 1) / 2];
}

// Stops at the first problem found and returns -1 with its message; a set-up that passes returns 0
// with an empty message.
int CheckCurveFitSetup(const CurveFitter& curvefit, std::string& message) {
    message.clear();
    if (curvefit.maxsteps < 1 || curvefit.maxsteps > kMaxStepsLimit) {
        message = "The maximum number of steps (" + std::to_string(curvefit.maxsteps) + ") must lie between 1 and " +
                  std::to_string(kMaxStepsLimit) + ".";
        return -1;
    }
    // Written as a negated condition so that a NaN, which fails every comparison, is rejected too.
    if (!(curvefit.maxstepsize > 0.0 && curvefit.maxstepsize <= 1.0)) {
        message = "The maximum step size (" + Number(curvefit.maxstepsize) +
                  ") must be above 0 and at most 1: it is a fraction of each parameter's range.";
        return -1;
    }
    const int n = std::min(curvefit.nparameters, MAX_NUM_FITPARAMETERS);
    for (int k = 0; k < std::min(curvefit.nindependent, MAX_NUM_FITPARAMETERS); ++k) {
        const int p = curvefit.independent[At(k)];
        // Entries that name no row in use, such as the initial -1, are skipped rather than
        // reported.
        if (p < 0 || p >= n) continue;
        const double lo = curvefit.minimum[At(p)], hi = curvefit.maximum[At(p)];
        if (!std::isfinite(lo) || !std::isfinite(hi)) {
            message = "The range of " + ParameterText(curvefit, p) + " (" + Number(lo) + " to " + Number(hi) +
                      ") must have finite bounds.";
            return -1;
        }
        // Equal bounds leave no range for a step to be a fraction of. Reversed bounds, such as 5
        // to 1, pass.
        if (lo == hi) {
            message = "The range of " + ParameterText(curvefit, p) + " (" + Number(lo) + " to " + Number(hi) +
                      ") must have two different bounds.";
            return -1;
        }
        // A logarithm needs both bounds above zero; a range of 0 to 10 is fine for a linear
        // parameter but refused here.
        if (curvefit.logarithmic[At(p)] != 0 && !(lo > 0.0 && hi > 0.0)) {
            message = "The range of " + ParameterText(curvefit, p) + " (" + Number(lo) + " to " + Number(hi) +
                      ") must have positive bounds when it is varied logarithmically.";
            return -1;
        }
    }
    for (int p = 0; p < n; ++p) {
        if (curvefit.simultaneous[At(p)] != 1) continue;
        const int m = curvefit.master[At(p)];
        // A row without a valid master has no partner to compare with and is passed over.
        if (m < 0 || m >= n) continue;
        const auto ns = curvefit.valuetable[At(p)].size(), nm = curvefit.valuetable[At(m)].size();
        // The two tables are stepped through in pairs, so 5 against 4 values fails, and so does 1
        // against 1, being fewer than 2.
        if (ns != nm || nm < 2) {
            message = ParameterText(curvefit, p) + " varies together with " + ParameterText(curvefit, m) +
                      ": both need the same number of steps, at least 2 (they have " + std::to_string(ns) + " and " +
                      std::to_string(nm) + ").";
            return -1;
        }
    }
    for (int m = 0; m < std::min(curvefit.nmeasurements, MAX_NUM_FITMEASUREMENTS); ++m) {
        const CurveFitMeasurement& meas = curvefit.measurement[At(m)];
        if (meas.type < 1 || meas.type > 20) {
            message = "Measurement " + std::to_string(m + 1) + " has no type that can be fitted (type code " +
                      std::to_string(meas.type) + ").";
            return -1;
        }
        // A point needs both coordinates, so the shorter vector counts: 10 x values with 8 y
        // values hold 8 points, and npoints of 10 is refused.
        const auto stored = std::min(meas.xdata.size(), meas.ydata.size());
        if (meas.npoints < 1 || stored < static_cast<std::size_t>(meas.npoints)) {
            message = "Measurement " + std::to_string(m + 1) + " has no measured points to fit.";
            return -1;
        }
    }
    return 0;
}
