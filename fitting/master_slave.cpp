// Groups of fit parameters that vary together, the values of their slaves, the writers of trial
// values into the run history and the best parameter set of a run.
#include "fitting/master_slave.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "control/batch_setter.h"
#include "fitting/search.h"
#include "model/batch_setup.h"
#include "model/curve_fitter.h"
#include "model/curve_math.h"

namespace {

// Converts an index for subscripting. A negative int would become a huge unsigned number, so
// callers test the sign beforehand.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The values of the steps of a batch row: its list, or its range spaced linearly or
// logarithmically.
std::vector<double> StepValues(const BatchParameter& row) {
    // A step count below 1 gives an empty table. A range gives exactly n values, while a list can
    // give fewer.
    const int n = row.numberofsteps;
    std::vector<double> table;
    if (n < 1) return table;
    if (row.fromlist != 0) {
        // A list with fewer values than steps gives a table shorter than numberofsteps. The size
        // test in AdaptSlaveParameterValueToMasterParameterValue then rejects it before it is read
        // past its end.
        const std::size_t m = std::min(At(n), row.valuelist.size());
        table.assign(row.valuelist.begin(), row.valuelist.begin() + static_cast<std::ptrdiff_t>(m));
        return table;
    }
    table.resize(At(n));
    for (int j = 0; j < n; ++j) {
        // With a single step t stays 0, which avoids a division by 0 and leaves just the start
        // value.
        const double t = n > 1 ? static_cast<double>(j) / (n - 1) : 0.0;
        // With start 1, stop 100 and 3 steps, t runs 0, 0.5, 1: the logarithmic row gives 1, 10,
        // 100 and the linear row 1, 50.5, 100.
        table[At(j)] = row.logarithmic != 0 ? row.startvalue * std::pow(row.stopvalue / row.startvalue, t)
                                            : row.startvalue + (row.stopvalue - row.startvalue) * t;
    }
    return table;
}

// Tells whether fit parameter p points at a batch row in use. It must hold before bp is indexed
// through batchindex.
bool ValidRow(const CurveFitter& cf, const BatchSetup& batch, int p) {
    if (p < 0 || p >= MAX_NUM_FITPARAMETERS) return false;
    const int b = cf.batchindex[At(p)];
    return b >= 0 && b < batch.nbp && b < MAX_NUM_BATCHPARAMETERS;
}

}  // namespace

int SetSimultaneousPropertiesOfCurvefitParameters(CurveFitter& curvefit, const BatchSetup& batch) {
    const int n = std::min(curvefit.nparameters, MAX_NUM_FITPARAMETERS);
    if (n < 1) return 0;
    const int nb = std::min(batch.nbp, MAX_NUM_BATCHPARAMETERS);

    // The lowest fit parameter of every batch row.
    std::vector<int> fitrow(At(std::max(nb, 0)), -1);
    // Runs downwards so that the lowest parameter writes last and wins when several point at the
    // same batch row.
    for (int p = n - 1; p >= 0; --p) {
        const int b = curvefit.batchindex[At(p)];
        if (b >= 0 && b < nb) fitrow[At(b)] = p;
    }
    // Leaders, followers and rows alone; the leader of every row.
    std::vector<int> leader(At(std::max(nb, 0)), -1);
    // Row 0 has no row before it, so it is no follower even when it is marked simultaneous.
    auto follower = [&batch](int b) { return b > 0 && batch.bp[At(b)].simultaneous == 1; };
    for (int b = 0; b < nb; ++b) {
        if (follower(b)) {
            // Walks up over the followers to the row that starts the chain. It stops at row 0 at
            // the latest, because row 0 does not count as a follower.
            int l = b - 1;
            while (l >= 0 && follower(l)) --l;
            const bool leads = l >= 0 && (batch.bp[At(l)].simultaneous == 1 || (l + 1 < nb && follower(l + 1)));
            leader[At(b)] = leads ? l : -1;
        } else {
            // A row that is no follower leads when it is marked itself, which matters for row 0,
            // or when the next row follows it. Otherwise it stands alone and keeps -1.
            const bool leads = batch.bp[At(b)].simultaneous == 1 || (b + 1 < nb && follower(b + 1));
            leader[At(b)] = leads ? b : -1;
        }
    }
    // Group key of every fit parameter: its leader, when that row is a fit parameter itself.
    std::vector<int> key(At(n), -1);
    // The key stays -1 for a parameter without a valid batch row, for a row that stands alone, and
    // for a follower whose leading row is not being fitted.
    for (int p = 0; p < n; ++p) {
        const int b = curvefit.batchindex[At(p)];
        if (b < 0 || b >= nb) continue;
        const int l = leader[At(b)];
        if (l >= 0 && fitrow[At(l)] >= 0) key[At(p)] = l;
    }
    // Runs of consecutive parameters with one key form the groups.
    for (int p = 0; p < MAX_NUM_FITPARAMETERS; ++p) {
        // Clears the whole arrays, not just the first n entries, so that nothing of an earlier
        // analysis with more parameters survives.
        curvefit.simultaneous[At(p)] = 0;
        curvefit.master[At(p)] = -1;
        curvefit.independent[At(p)] = -1;
    }
    int groups = 0;
    if (n > 1) {
        int p = 0;
        while (p < n) {
            // Keys 3, 3, -1, 5 give one group of parameters 0 and 1. Parameter 2 has no key and
            // parameter 3 is a run of one, so both stay ungrouped.
            int end = p + 1;
            if (key[At(p)] >= 0)
                while (end < n && key[At(end)] == key[At(p)]) ++end;
            if (end - p > 1) {
                const int m = fitrow[At(key[At(p)])];
                for (int q = p; q < end; ++q) {
                    curvefit.simultaneous[At(q)] = q == p ? 2 : 1;
                    curvefit.master[At(q)] = m;
                }
                ++groups;
            }
            p = end;
        }
    }
    // Packs the parameters to be searched without gaps: simultaneous values 2, 1, 0 give
    // independent = 0, 2 and nindependent = 2.
    int k = 0;
    for (int p = 0; p < n; ++p)
        if (curvefit.simultaneous[At(p)] != 1) curvefit.independent[At(k++)] = p;
    curvefit.nindependent = k;
    // Value tables of the members of a group.
    for (int p = 0; p < MAX_NUM_FITPARAMETERS; ++p) {
        // Tables of all parameters are emptied first; members of a group get theirs anew from the
        // batch row. This needs `simultaneous` to be final.
        curvefit.valuetable[At(p)].clear();
        if (p < n && curvefit.simultaneous[At(p)] != 0 && ValidRow(curvefit, batch, p))
            curvefit.valuetable[At(p)] = StepValues(batch.bp[At(curvefit.batchindex[At(p)])]);
    }
    return groups;
}

// Counts the masters from parameter 0 up to p, so a slave gets the number of the nearest master at
// or before it. This works because the members of a group are consecutive.
int CurveFitGroupOf(const CurveFitter& curvefit, int p) {
    if (p < 0 || p >= curvefit.nparameters || curvefit.simultaneous[At(p)] == 0) return -1;
    int group = -1;
    for (int q = 0; q <= p; ++q)
        if (curvefit.simultaneous[At(q)] == 2) ++group;
    return group;
}

double AdaptSlaveParameterValueToMasterParameterValue(const CurveFitter& curvefit, const BatchSetup& batch, int slave,
                                                      int master, double value) {
    if (!ValidRow(curvefit, batch, slave) || !ValidRow(curvefit, batch, master)) return 0.0;
    const BatchParameter& ms = batch.bp[At(curvefit.batchindex[At(master)])];
    const BatchParameter& ss = batch.bp[At(curvefit.batchindex[At(slave)])];
    // The tables are paired step by step, so both need the same length, and an interpolation needs
    // at least two points.
    const int nm = ms.numberofsteps;
    if (nm != ss.numberofsteps || nm < 2) return 0.0;
    const std::vector<double>& mt = curvefit.valuetable[At(master)];
    const std::vector<double>& st = curvefit.valuetable[At(slave)];
    // A value list shorter than its steps leaves no table to interpolate in.
    if (static_cast<int>(mt.size()) < nm || static_cast<int>(st.size()) < nm) return 0.0;
    // The slave's scale comes first in the function names, as its table does in the arguments:
    // linlog is a linear slave on a logarithmic master. With master table 1, 2, 3 and slave table
    // 10, 20, 30, both linear, master value 2.5 gives 25.
    const bool mlog = ms.logarithmic != 0, slog = ss.logarithmic != 0;
    if (!mlog && !slog) return MathInterpolate(st.data(), value, mt.data(), nm);
    if (mlog && !slog) return MathInterpolate_linlog(st.data(), value, mt.data(), nm);
    if (!mlog && slog) return MathInterpolate_loglin(st.data(), value, mt.data(), nm);
    return MathInterpolate_loglog(st.data(), value, mt.data(), nm);
}

double AdaptSlaveParameterValueToMasterParameterValue(int slave, int master, double value) {
    return AdaptSlaveParameterValueToMasterParameterValue(theCurveFitter, theBatch, slave, master, value);
}

void IncrementIndependentParameterWithItsSlaves(CurveFitter& curvefit, int p, int fromiteration, double increment,
                                                int toiteration) {
    if (curvefit.simultaneous[At(p)] == 1) return;
    auto& history = curvefit.running.parameter;
    // The increment is added on the normalised scale and the sum converted back, so the history
    // holds values in the parameter's own units.
    const double v = DeNormaliseCFParameter(
        curvefit, p, NormaliseCFParameter(curvefit, p, history[At(p)][At(fromiteration)]) + increment);
    history[At(p)][At(toiteration)] = v;
    if (curvefit.simultaneous[At(p)] != 2) return;
    // Slaves are derived from the new master value v, not moved by the increment themselves. Their
    // conversion uses the rows of theBatch and the tables filled by the last analysis.
    for (int j = 0; j < curvefit.nparameters; ++j)
        if (j != p && curvefit.master[At(j)] == p)
            history[At(j)][At(toiteration)] =
                AdaptSlaveParameterValueToMasterParameterValue(curvefit, theBatch, j, p, v);
}

void ReplaceCFRunningParameterAndAllItsSlaves(CurveFitter& curvefit, int p, int iteration, double value) {
    auto& history = curvefit.running.parameter;
    switch (curvefit.simultaneous[At(p)]) {
        case 1: return;
        case 2:
            // The master's own entry also passes through the table here, since master[p] is p for
            // a master.
            for (int j = 0; j < curvefit.nparameters; ++j)
                if (curvefit.master[At(j)] == p)
                    history[At(j)][At(iteration)] =
                        AdaptSlaveParameterValueToMasterParameterValue(curvefit, theBatch, j, p, value);
            return;
        default: history[At(p)][At(iteration)] = value; return;
    }
}

int BestCurveFitIteration(const CurveFitter& curvefit) {
    const CurveFitRunState& r = curvefit.running;
    // Limits the search to trials that were started, were completed and have a stored total,
    // whichever limit is lowest.
    int last = std::min(r.iteration, r.lastcomplete);
    last = std::min(last, static_cast<int>(r.ChiSqTotal.size()) - 1);
    if (last < 0) return -1;
    double lowest = 1e99;
    int best = -1;
    // The strict comparison keeps the earliest of equal totals. A NaN total fails it and is passed
    // over.
    for (int i = 0; i <= last; ++i)
        if (r.ChiSqTotal[At(i)] < lowest) {
            lowest = r.ChiSqTotal[At(i)];
            best = i;
        }
    return best >= 0 ? best : last;
}

int WriteBestParameterSet(const CurveFitter& curvefit) {
    const int best = BestCurveFitIteration(curvefit);
    if (best < 0) return -1;
    // A scratch row that carries the four codes of a parameter to the batch setter; the rows of
    // the batch itself are not used here.
    BatchParameter row;
    InitialiseBatchParameters(&row);
    const int n = std::min(curvefit.nparameters, static_cast<int>(curvefit.running.parameter.size()));
    for (int p = 0; p < n; ++p) {
        const auto& codes = curvefit.BP_constant[At(p)];
        row.BP1 = codes[0];
        row.BP2 = codes[1];
        row.BP3 = codes[2];
        row.BP4 = codes[3];
        // Slaves are written like any other parameter, with the value stored for them in the same
        // trial.
        ChangeBatchParameterValue(row, curvefit.running.parameter[At(p)][At(best)]);
    }
    return best;
}
