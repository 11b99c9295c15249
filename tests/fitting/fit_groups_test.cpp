// Fit parameters that vary together: the groups found among the batch rows, the slave values that
// follow a master, the trial writers, and the best parameter set of a run written into the cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "fitting/curve_fitter.h"
#include "fitting/master_slave.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/curve_fitter.h"
#include "script/math_routines.h"

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Batch rows with the given simultaneous flags, each of 3 steps from 1 to 3, and fit parameters
// taken from the rows listed in `fitRows`, in order.
struct Grouping {
    BatchSetup batch;
    CurveFitter cf;
};

Grouping Make(const std::vector<int>& flags, const std::vector<int>& fitRows) {
    Grouping s;
    InitialiseBatch(&s.batch);
    s.batch.nbp = static_cast<int>(flags.size());
    for (std::size_t b = 0; b < flags.size(); ++b) {
        BatchParameter& row = s.batch.bp[b];
        row.simultaneous = flags[b];
        row.startvalue = 1.0;
        row.stopvalue = 3.0;
        row.numberofsteps = 3;
    }
    InitialiseCurveFitterRecord(s.cf);
    s.cf.nparameters = static_cast<int>(fitRows.size());
    for (std::size_t p = 0; p < fitRows.size(); ++p) s.cf.batchindex[p] = fitRows[p];
    return s;
}

TEST(FitGroups, FoundAmongTheBatchRows) {
    struct Case {
        const char* what;
        std::vector<int> flags, fitRows;
        std::vector<int> simultaneous, master, independent;
        int groups;
    };
    const Case cases[] = {
        {"leader, follower, alone", {0, 1, 0}, {0, 1, 2}, {2, 1, 0}, {0, 0, -1}, {0, 2}, 1},
        {"leader with two followers, one alone", {0, 1, 1, 0}, {0, 1, 2, 3}, {2, 1, 1, 0}, {0, 0, 0, -1}, {0, 3}, 1},
        {"row 0 simultaneous without followers", {1, 0}, {0, 1}, {0, 0}, {-1, -1}, {0, 1}, 0},
        {"one parameter", {0, 1}, {0}, {0}, {-1}, {0}, 0},
        {"two groups", {0, 1, 0, 1}, {0, 1, 2, 3}, {2, 1, 2, 1}, {0, 0, 2, 2}, {0, 2}, 2},
        // The leader is not a fit parameter: its followers are searched on their own.
        {"leader not fitted", {0, 1, 1}, {1, 2}, {0, 0}, {-1, -1}, {0, 1}, 0},
        {"follower not fitted", {0, 1, 1}, {0, 2}, {2, 1}, {0, 0}, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grouping s = Make(c.flags, c.fitRows);
        EXPECT_EQ(c.groups, SetSimultaneousPropertiesOfCurvefitParameters(s.cf, s.batch));
        const int n = s.cf.nparameters;
        for (int p = 0; p < n; ++p) {
            EXPECT_EQ(c.simultaneous[At(p)], s.cf.simultaneous[At(p)]) << p;
            EXPECT_EQ(c.master[At(p)], s.cf.master[At(p)]) << p;
            EXPECT_EQ(s.cf.simultaneous[At(p)] != 0 ? 3u : 0u, s.cf.valuetable[At(p)].size()) << p;
        }
        ASSERT_EQ(static_cast<int>(c.independent.size()), s.cf.nindependent);
        for (std::size_t k = 0; k < c.independent.size(); ++k) EXPECT_EQ(c.independent[k], s.cf.independent[k]);
        for (int k = s.cf.nindependent; k < MAX_NUM_FITPARAMETERS; ++k) EXPECT_EQ(-1, s.cf.independent[At(k)]);
    }
    Grouping none = Make({0, 1}, {});
    none.cf.simultaneous[0] = 2;
    EXPECT_EQ(0, SetSimultaneousPropertiesOfCurvefitParameters(none.cf, none.batch));
    EXPECT_EQ(2, none.cf.simultaneous[0]);  // nothing to analyse, nothing changed
}

TEST(FitGroups, SlaveFollowsItsMasterOnTheScalesOfBoth) {
    // Master linear from 1 to 3, slave logarithmic from 1e15 to 1e17, both in 3 steps.
    Grouping s = Make({0, 1}, {0, 1});
    s.batch.bp[1].startvalue = 1e15;
    s.batch.bp[1].stopvalue = 1e17;
    s.batch.bp[1].logarithmic = 1;
    SetSimultaneousPropertiesOfCurvefitParameters(s.cf, s.batch);
    ASSERT_EQ((std::vector<double>{1e15, 1e16, 1e17}), s.cf.valuetable[1]);
    struct Case {
        double master, slave;
    };
    const Case cases[] = {
        {1.5, std::pow(10.0, 15.5)}, {2.0, 1e16}, {2.5, std::pow(10.0, 16.5)}, {3.5, 1e17}, {0.0, 1e15}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.slave, AdaptSlaveParameterValueToMasterParameterValue(s.cf, s.batch, 1, 0, c.master),
                    1e-9 * c.slave)
            << c.master;
    EXPECT_NEAR(3.16227766e15, AdaptSlaveParameterValueToMasterParameterValue(s.cf, s.batch, 1, 0, 1.5), 1e7);
    // A master varied logarithmically and a slave linearly: the master's logarithm is interpolated.
    Grouping t = Make({0, 1}, {0, 1});
    t.batch.bp[0].startvalue = 1.0;
    t.batch.bp[0].stopvalue = 100.0;
    t.batch.bp[0].logarithmic = 1;
    SetSimultaneousPropertiesOfCurvefitParameters(t.cf, t.batch);
    EXPECT_NEAR(1.5, AdaptSlaveParameterValueToMasterParameterValue(t.cf, t.batch, 1, 0, std::sqrt(10.0)), 1e-12);
    // Different step counts or a single step give 0.
    s.batch.bp[1].numberofsteps = 4;
    EXPECT_EQ(0.0, AdaptSlaveParameterValueToMasterParameterValue(s.cf, s.batch, 1, 0, 1.5));
    s.batch.bp[0].numberofsteps = s.batch.bp[1].numberofsteps = 1;
    EXPECT_EQ(0.0, AdaptSlaveParameterValueToMasterParameterValue(s.cf, s.batch, 1, 0, 1.5));
}

TEST(FitGroups, TrialWritersMoveTheSlavesWithTheirMaster) {
    Grouping s = Make({0, 1, 0}, {0, 1, 2});
    s.batch.bp[1].startvalue = 10.0;
    s.batch.bp[1].stopvalue = 30.0;
    theBatch = s.batch;
    CurveFitter& cf = s.cf;
    SetSimultaneousPropertiesOfCurvefitParameters(cf, s.batch);
    cf.minimum = {1.0, 10.0, 0.0};
    cf.maximum = {3.0, 30.0, 1.0};
    cf.maxsteps = 5;
    ResetCurveFitHistories(cf, {1.5, 15.0, 0.5});
    IncrementIndependentParameterWithItsSlaves(cf, 0, 0, 0.5, 1);  // half the range: 2.5
    IncrementIndependentParameterWithItsSlaves(cf, 1, 0, 0.5, 1);  // a slave: nothing
    IncrementIndependentParameterWithItsSlaves(cf, 2, 0, 0.0, 1);
    EXPECT_NEAR(2.5, cf.running.parameter[0][1], 1e-12);
    EXPECT_NEAR(25.0, cf.running.parameter[1][1], 1e-12);
    EXPECT_EQ(0.5, cf.running.parameter[2][1]);
    ReplaceCFRunningParameterAndAllItsSlaves(cf, 0, 2, 4.0);  // beyond the table: its last entries
    ReplaceCFRunningParameterAndAllItsSlaves(cf, 1, 2, 99.0);
    ReplaceCFRunningParameterAndAllItsSlaves(cf, 2, 2, 0.25);
    EXPECT_EQ(3.0, cf.running.parameter[0][2]);
    EXPECT_EQ(30.0, cf.running.parameter[1][2]);
    EXPECT_EQ(0.25, cf.running.parameter[2][2]);
    theBatch = BatchSetup{};
}

// Two thickness parameters of layers 1 and 2, with the given totals of complete trials.
CurveFitter ThicknessRun(const std::vector<double>& totals, int lastComplete) {
    CurveFitter cf;
    InitialiseCurveFitterRecord(cf);
    cf.nparameters = 2;
    cf.BP_constant[0] = {1, 53, -1, -1};
    cf.BP_constant[1] = {2, 53, -1, -1};
    cf.maxsteps = static_cast<int>(totals.size());
    ResetCurveFitHistories(cf, {});
    for (std::size_t i = 0; i < totals.size(); ++i) {
        cf.running.parameter[0][i] = 0.1 * static_cast<double>(i + 1);
        cf.running.parameter[1][i] = 1.0 + static_cast<double>(i);
        cf.running.ChiSqTotal[i] = totals[i];
    }
    cf.running.iteration = static_cast<int>(totals.size()) - 1;
    cf.running.lastcomplete = lastComplete;
    return cf;
}

TEST(BestSet, LowestCompleteTotalWritten) {
    struct Case {
        std::vector<double> totals;
        int lastComplete, best;
    };
    const Case cases[] = {
        {{0.4, 0.2, 0.3, 0.2}, 3, 1},  // the earliest of equal totals
        {{0.4, 0.3, 0.1}, 2, 2},       // the trial that met the stop criterion counts
        {{2e99, 3e99}, 1, 1},          // none below 1e99: the last one
        {{0.4, 0.2, 0.3}, 0, 0},       // only complete trials count
        {{0.4}, -1, -1},               // none complete: nothing written
    };
    for (const Case& c : cases) {
        zonnecel.layer[1].material.d = 7.0;
        zonnecel.layer[2].material.d = 7.0;
        const CurveFitter cf = ThicknessRun(c.totals, c.lastComplete);
        EXPECT_EQ(c.best, WriteBestParameterSet(cf));
        if (c.best >= 0) {
            EXPECT_DOUBLE_EQ(0.1 * (c.best + 1), zonnecel.layer[1].material.d);
            EXPECT_DOUBLE_EQ(1.0 + c.best, zonnecel.layer[2].material.d);
        } else {
            EXPECT_EQ(7.0, zonnecel.layer[1].material.d);
        }
    }
}

// The diode of the search test: J in mA/cm^2, Rs in Ohm cm^2.
struct Curve {
    std::vector<double> v, j;
};
Curve Diode(double K1, double Rs, double photocurrent) {
    const double J0 = 0.5 * 1.54733e-10 * (1.0 + K1 / 1e-10);
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k < 46; ++k) {
        const double V = -0.2 + k * 0.9 / 45.0;
        const double J = J0 * (std::exp(V / 0.0259) - 1.0) - photocurrent;
        points.emplace_back(V + J * 1e-3 * Rs, J);
    }
    std::sort(points.begin(), points.end());
    Curve c;
    for (const auto& [v, j] : points) {
        c.v.push_back(v);
        c.j.push_back(j);
    }
    return c;
}
double Chi(const Curve& m, const Curve& s) {
    return Chi_square(m.v.data(), m.j.data(), 46, s.v.data(), s.j.data(), 46);
}

TEST(BestSet, AStopDuringATrialLeavesItOut) {
    // Two measurements, the illuminated and the dark curve, weights 0.01 and 1. Trial 0 ran
    // completely; the user stopped trial 1 after its first measurement, whose weighted chi-square
    // alone is far below trial 0's complete total.
    const double weights[2] = {0.01, 1.0};
    const double light[2] = {32.04, 0.0};
    const double trials[2][2] = {{1.3e-10, 0.7}, {1.3e-10 * std::pow(100.0, 0.1), 0.7}};
    CurveFitter cf;
    InitialiseCurveFitterRecord(cf);
    cf.nparameters = 2;
    cf.nmeasurements = 2;
    cf.BP_constant[0] = {1, 0, 0, -1};  // stands in for K1: a capture cross section
    cf.BP_constant[1] = {19, -1, -1, -1};
    cf.maxsteps = 5;
    ResetCurveFitHistories(cf, {trials[0][0], trials[0][1]});
    cf.running.parameter[0][1] = trials[1][0];
    cf.running.parameter[1][1] = trials[1][1];
    double totals[2] = {0.0, 0.0}, complete1 = 0.0;
    for (int i = 0; i < 2; ++i)
        for (int m = 0; m < 2; ++m) {
            const double chi = Chi(Diode(1e-10, 1.0, light[m]), Diode(trials[i][0], trials[i][1], light[m]));
            if (i == 0 || m == 0) totals[i] += weights[m] * chi;
            if (i == 1) complete1 += weights[m] * chi;
        }
    totals[0] /= weights[0] + weights[1];
    complete1 /= weights[0] + weights[1];
    cf.running.ChiSqTotal[0] = totals[0];
    cf.running.ChiSqTotal[1] = totals[1];  // partial, not divided
    cf.running.iteration = 1;
    cf.running.lastcomplete = 0;
    EXPECT_NEAR(2.1927e-4, totals[1], 1e-8);  // the illuminated curve alone, weighted
    ASSERT_LT(totals[1], totals[0]);
    ASSERT_GT(complete1, totals[0]);
    zonnecel.layer[1].srh[0][0].sigma_n = 0.0;
    EXPECT_EQ(0, WriteBestParameterSet(cf));
    EXPECT_EQ(1.3e-10, zonnecel.layer[1].srh[0][0].sigma_n);
}

}  // namespace
