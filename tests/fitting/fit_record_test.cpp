// The curve fitter's record: defaults, the reset of the run state, copies, labels and the check
// of a set-up before its first trial.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fitting/curve_fitter.h"
#include "model/curve_fitter.h"
#include "model/simulation_record.h"

namespace {

// Checks the curve fitter's record without any panel: what the initialiser restores, how the reset
// sizes and clears the histories, what a row copy takes along and which set-ups are refused. The
// order of calls is initialise, set the counts, then reset the histories, because the reset takes
// its sizes from the counts in force. Rows and trials are 0-based in the record but numbered from
// 1 in messages. The refusal cases all start from one valid set-up and spoil it in one respect, so
// that a refusal can be traced to that change.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The record is first filled with other values, so that the defaults found afterwards were written
// by the initialiser and not merely left over from construction.
TEST(FitRecord, StartUpDefaults) {
    CurveFitter cf;
    cf.nparameters = 4;
    cf.maxsteps = 3;
    cf.measurement[2].type = 5;
    cf.measurement[2].weight = 0.2;
    cf.measurement[2].fixedtype = 1;
    cf.measurement[2].fixedname = "thickness";
    cf.BP_constant[3] = {1, 53, -1, -1};
    cf.batchindex[3] = 0;
    cf.valuetable[3] = {1.0, 2.0};
    cf.running.iteration = 7;
    cf.running.ChiSqTotal.assign(7, 1.0);
    InitialiseCurveFitterRecord(cf);
    EXPECT_EQ(0, cf.nparameters);
    EXPECT_EQ(0, cf.nmeasurements);
    EXPECT_EQ(25, cf.maxsteps);
    EXPECT_EQ(0.1, cf.maxstepsize);
    EXPECT_EQ(1e-10, cf.stepstop);
    EXPECT_EQ(1e-7, cf.chisqstop);
    for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r) {
        EXPECT_EQ(-1, cf.measurement[At(r)].type);
        EXPECT_EQ(1.0, cf.measurement[At(r)].weight);
        EXPECT_EQ(2, cf.measurement[At(r)].fixedtype);
    }
    EXPECT_EQ("thickness", cf.measurement[2].fixedname);  // kept by the initialiser
    for (int r = 0; r < MAX_NUM_FITPARAMETERS; ++r) {
        EXPECT_EQ((std::array<int, 4>{-1, -1, -1, -1}), cf.BP_constant[At(r)]);
        // By default parameter r belongs to batch row r; the 0 put into entry 3 above must become
        // 3 again.
        EXPECT_EQ(r, cf.batchindex[At(r)]);
        EXPECT_EQ(-1, cf.master[At(r)]);
        EXPECT_EQ(-1, cf.independent[At(r)]);
        EXPECT_TRUE(cf.valuetable[At(r)].empty());
    }
    // The initialiser leaves -1, no trial at all, whereas the reset tested below leaves 0, ready
    // for the first trial.
    EXPECT_EQ(-1, cf.running.iteration);
    EXPECT_EQ(-1, cf.running.currentmeasurement);
    EXPECT_TRUE(cf.running.ChiSqTotal.empty());
}

TEST(FitRecord, ResetSizesTheHistoriesByTheCountsInForce) {
    struct Case {
        int n, m, steps;
    };
    // An empty fit, an ordinary one, the smallest with a single step and one with nine rows of
    // each kind.
    const Case cases[] = {{0, 0, 25}, {2, 3, 10}, {1, 1, 1}, {9, 9, 40}};
    // One record serves all cases, so histories also have to shrink, from 10 entries to 1 between
    // the second and the third case, and no old number may survive.
    CurveFitter cf;
    InitialiseCurveFitterRecord(cf);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.m << " " << c.steps);
        cf.nparameters = c.n;
        cf.nmeasurements = c.m;
        cf.maxsteps = c.steps;
        cf.maxstepsize = 0.3;
        std::array<double, MAX_NUM_FITPARAMETERS> start{};
        // Nine start values are offered whatever the count; only the first c.n may be taken.
        // Parameter index 1 starts at 2.5.
        for (int p = 0; p < 9; ++p) start[At(p)] = 1.5 + p;
        ResetCurveFitHistories(cf, start);
        EXPECT_EQ(0, cf.running.iteration);
        EXPECT_EQ(-1, cf.running.currentmeasurement);
        // No trial is complete yet, even though iteration already stands at 0. The results
        // writer's tests rely on this difference.
        EXPECT_EQ(-1, cf.running.lastcomplete);
        // The running step size starts at the maximum, here 0.3 rather than the default 0.1, so a
        // fixed number would be noticed.
        EXPECT_EQ(0.3, cf.running.stepsize);
        ASSERT_EQ(At(c.n), cf.running.parameter.size());
        ASSERT_EQ(At(c.m), cf.running.ChiSq.size());
        EXPECT_EQ(std::vector<double>(At(c.steps), 0.0), cf.running.ChiSqTotal);
        for (int p = 0; p < c.n; ++p) {
            ASSERT_EQ(At(c.steps), cf.running.parameter[At(p)].size());
            EXPECT_EQ(1.5 + p, cf.running.parameter[At(p)][0]);
            // The entries after the start value are cleared. With one step there are none and the
            // loop does not run.
            for (int i = 1; i < c.steps; ++i) EXPECT_EQ(0.0, cf.running.parameter[At(p)][At(i)]);
        }
        for (const auto& h : cf.running.ChiSq) EXPECT_EQ(std::vector<double>(At(c.steps), 0.0), h);
        // The fitter's own simulation record is made once and describes the fit.
        ASSERT_NE(nullptr, pointer_naar_curvefit_datalist);
        EXPECT_EQ(1, pointer_naar_curvefit_datalist->simulationnumber);
        // The record is kept, but its counts follow the latest reset: 2 parameters and 10 steps
        // after the second case, 1 and 1 after the third.
        EXPECT_EQ(c.n, pointer_naar_curvefit_datalist->numberoffitparameters);
        EXPECT_EQ(c.steps, pointer_naar_curvefit_datalist->fitstepnumber);
        EXPECT_EQ(c.steps, pointer_naar_curvefit_datalist->fittotalnumberofsteps);
        EXPECT_EQ(0, pointer_naar_curvefit_datalist->fixedparameter);
    }
}

// Neighbouring codes can share a label, as 1 and 2 do. Codes below 1 and the code 21 just past the
// last label give "none" instead of an index outside the table.
TEST(FitRecord, MeasurementTypeLabels) {
    const std::pair<int, const char*> cases[] = {
        {1, "I(V)"},    {2, "I(V)"},   {3, "C (V)"},   {6, "G (V)"},   {7, "M-S"},
        {10, "C (f)"},  {11, "G (f)"}, {14, "G(f)/f"}, {15, "Z-plot"}, {17, "QE(l)"},
        {20, "QE(hv)"}, {21, "none"},  {-5, "none"},   {0, "none"},    {-1, "none"},
    };
    for (const auto& [type, label] : cases) {
        // Starts non-empty so that the "none" cases must really overwrite the text.
        std::string text = "x";
        MeasurementTypeToLabel(type, text);
        EXPECT_EQ(label, text) << type;
    }
}

TEST(FitRecord, CopiesAreDeepAndASelfCopyChangesNothing) {
    CurveFitter a, b;
    CurveFitMeasurement& m = a.measurement[1];
    m.type = 4;
    m.file = "/data/cv.cv";
    m.npoints = 2;
    m.xdata = {0.1, 0.2};
    m.ydata = {1e-8, 2e-8};
    m.weight = 0.5;
    m.fixedname = "T";
    m.fixedfile = "x.spe";
    // The arguments run destination record, source record, destination row, source row: row 1 of a
    // goes to row 3 of b.
    CopyCurvefitMeasurement(b, a, 3, 1);
    // Changed after the copy. If both rows shared their points, b would now show 9.0 as well.
    a.measurement[1].xdata[0] = 9.0;
    EXPECT_EQ((std::vector<double>{0.1, 0.2}), b.measurement[3].xdata);
    EXPECT_EQ(4, b.measurement[3].type);
    EXPECT_EQ("T", b.measurement[3].fixedname);
    EXPECT_EQ("x.spe", b.measurement[3].fixedfile);
    // Copying a row does not count it; the caller has to keep nmeasurements up to date.
    EXPECT_EQ(0, b.nmeasurements);
    // Source and destination are the same object here, so a copy that cleared the destination
    // first would lose the points.
    CopyCurvefitMeasurement(a, a, 1, 1);
    EXPECT_EQ((std::vector<double>{9.0, 0.2}), a.measurement[1].xdata);
    EXPECT_EQ("/data/cv.cv", a.measurement[1].file);

    a.minimum[2] = 1.0;
    a.maximum[2] = 2.0;
    a.logarithmic[2] = 1;
    a.BP_constant[2] = {0, 13, -1, 1};
    a.parametername[2] = "ND";
    a.simultaneous[2] = 1;
    a.master[2] = 0;
    a.independent[2] = 5;
    a.valuetable[2] = {1.0};
    // Row 2 of a goes to row 0 of b.
    CopyCurvefitParameter(b, a, 0, 2);
    EXPECT_EQ(1.0, b.minimum[0]);
    EXPECT_EQ(2.0, b.maximum[0]);
    EXPECT_EQ((std::array<int, 4>{0, 13, -1, 1}), b.BP_constant[0]);
    EXPECT_EQ("ND", b.parametername[0]);
    EXPECT_EQ(1, b.simultaneous[0]);
    // The master's index is copied as it stands and not shifted along with the row, so a caller
    // that moves rows must mend it.
    EXPECT_EQ(0, b.master[0]);
    // The entry in the list of independent parameters and the value table stay behind: they are
    // not part of what a parameter copy carries.
    EXPECT_NE(5, b.independent[0]);
    EXPECT_TRUE(b.valuetable[0].empty());
}

// A valid fit of two stand-alone parameters and two measurements, histories made.
CurveFitter ValidSetup() {
    CurveFitter cf;
    InitialiseCurveFitterRecord(cf);
    cf.nparameters = 2;
    cf.nindependent = 2;
    cf.independent[0] = 0;
    cf.independent[1] = 1;
    // Parameter 0 is logarithmic and needs a lower bound above 0; parameter 1 is linear, so its
    // bound of 0.0 is valid.
    cf.minimum = {1e-11, 0.0};
    cf.maximum = {1e-9, 4.0};
    cf.logarithmic[0] = 1;
    // Only this parameter has a name. Messages quote it up to the colon, as "fit parameter 1
    // (K1)", and call the other one just "fit parameter 2".
    cf.parametername[0] = "K1:\t1.000e-10";
    cf.nmeasurements = 2;
    for (int m = 0; m < 2; ++m) {
        CurveFitMeasurement& meas = cf.measurement[static_cast<std::size_t>(m)];
        meas.type = m == 0 ? 2 : 9;
        meas.xdata = {0.0, 0.1, 0.2};
        meas.ydata = {-30.0, -29.0, -20.0};
        // Must match the lengths of xdata and ydata; one of the cases below raises it to 4 while 3
        // points are held.
        meas.npoints = 3;
    }
    // Comes last, once both counts are set, so that there are two parameter histories and two
    // chi-square histories.
    ResetCurveFitHistories(cf, {1.3e-10, 0.7});
    return cf;
}

TEST(FitSetupCheck, RefusesWhatWouldWriteNotANumberIntoTheCell) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(CurveFitter&);
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"equal bounds",
         [](CurveFitter& cf) { cf.minimum[1] = cf.maximum[1] = 2.0; },
         {"fit parameter 2", "two different bounds"}},
        {"log from 0",
         [](CurveFitter& cf) { cf.minimum[0] = 0.0; },
         {"fit parameter 1 (K1)", "positive bounds", "logarithmically"}},
        {"infinite bound", [](CurveFitter& cf) { cf.maximum[1] = HUGE_VAL; }, {"fit parameter 2", "finite"}},
        {"no steps", [](CurveFitter& cf) { cf.maxsteps = 0; }, {"maximum number of steps (0)", "1 and 10000"}},
        {"too many steps", [](CurveFitter& cf) { cf.maxsteps = 20000; }, {"(20000)", "1 and 10000"}},
        {"no step size", [](CurveFitter& cf) { cf.maxstepsize = 0.0; }, {"maximum step size (0)"}},
        {"step size above 1", [](CurveFitter& cf) { cf.maxstepsize = 1.5; }, {"maximum step size (1.5)"}},
        {"group of 3 and 4 steps",
         [](CurveFitter& cf) {
             // In a group the master carries 2 and its slave 1, and both name the master's row in
             // the master list, here row 0.
             cf.simultaneous[0] = 2;
             cf.simultaneous[1] = 1;
             cf.master = {0, 0, -1, -1, -1, -1, -1, -1, -1};
             // The slave is not searched for itself, so one independent parameter remains.
             cf.nindependent = 1;
             cf.independent[1] = -1;
             // Three values against four: a position in the master's table has no matching
             // position in the slave's.
             cf.valuetable[0] = {1e-11, 1e-10, 1e-9};
             cf.valuetable[1] = {0.0, 1.0, 2.0, 3.0};
         },
         {"fit parameter 2", "fit parameter 1", "same number of steps", "3", "4"}},
        {"group of 1 step",
         [](CurveFitter& cf) {
             cf.simultaneous[0] = 2;
             cf.simultaneous[1] = 1;
             cf.master = {0, 0, -1, -1, -1, -1, -1, -1, -1};
             cf.nindependent = 1;
             // The lengths agree this time, but a single value spans no range to move in.
             cf.valuetable[0] = {1e-10};
             cf.valuetable[1] = {1.0};
         },
         {"at least 2"}},
        {"measurement without type",
         [](CurveFitter& cf) { cf.measurement[1].type = -1; },
         {"Measurement 2", "type code -1"}},
        {"measurement of type 21", [](CurveFitter& cf) { cf.measurement[0].type = 21; }, {"Measurement 1", "21"}},
        {"measurement without points",
         [](CurveFitter& cf) { cf.measurement[1].npoints = 0; },
         {"Measurement 2", "no measured points"}},
        {"fewer points held than counted",
         [](CurveFitter& cf) { cf.measurement[0].npoints = 4; },
         {"Measurement 1", "no measured points"}},
    };
    std::string message;
    // The unchanged set-up must pass with an empty message; otherwise the refusals below would
    // prove nothing.
    CurveFitter good = ValidSetup();
    EXPECT_EQ(0, CheckCurveFitSetup(good, message)) << message;
    EXPECT_TRUE(message.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurveFitter cf = ValidSetup();
        c.change(cf);
        // Taken after the change and before the check, so the comparisons below show that a
        // refusal leaves the histories, the bounds and the step limit alone.
        const CurveFitter before = cf;
        EXPECT_EQ(-1, CheckCurveFitSetup(cf, message));
        // Looks for fragments and not the full sentence, so the wording around them may change as
        // long as the parameter or measurement and the reason are still named.
        for (const std::string& part : c.said) EXPECT_NE(std::string::npos, message.find(part)) << message;
        EXPECT_EQ(before.running.parameter, cf.running.parameter);
        EXPECT_EQ(before.running.ChiSqTotal, cf.running.ChiSqTotal);
        EXPECT_EQ(before.minimum, cf.minimum);
        EXPECT_EQ(before.maxsteps, cf.maxsteps);
    }
}

}  // namespace
