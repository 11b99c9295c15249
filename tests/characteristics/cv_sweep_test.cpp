// The C-V sweep's control on the fake diode (voltage orders of the start codes, failures, limits,
// pauses, the merge into the I-V curve) and its arithmetic: the admittance with the external
// circuit, the merge of two voltage lists, the local fit and the N(W) tail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "characteristics/cv_sweep.h"
#include "model/defaults.h"
#include "model/panels.h"
#include "model/run_hooks.h"
#include "solver/solved_state.h"
#include "sweep_fixture.h"

using sweeptest::ExpectVoltages;

namespace {

constexpr double kEps0 = 8.854e-12;

class CVSweep : public sweeptest::SweepTest {
protected:
    void SetUp() override {
        sweeptest::SweepTest::SetUp();
        // A state in true equilibrium, so that the small-signal solve at every point has a real
        // steady state to work on; the fake diode then gives the currents of the points.
        installed.reset();
        equilibrium(cv());
        ASSERT_GE(cv().iter_all, 0);
        cv().Va = 0.0;
        CopyCalculationVariables(&kortsluitcv, &cv());
        installed = std::make_unique<fakesolver::FakeDiodeSolver::Installed>(fake);
        savedNW = NW;
        savedHooks = runHooks;
        wp.f = 1e6;
    }
    void TearDown() override {
        NW = savedNW;
        runHooks = savedHooks;
        sweeptest::SweepTest::TearDown();
    }
    void RequestCV(double start, double stop, int n) {
        actie = MeasurementRequests{};
        actie[REQUEST_CV].enabled = 1;
        actie[REQUEST_CV].start = start;
        actie[REQUEST_CV].stop = stop;
        actie[REQUEST_CV].npoints = n;
    }
    NWAnalysisSettings savedNW{};
    RunHooks savedHooks;
};

// The voltages at which the sweep solved, the stored order and the failures, per start code.
TEST_F(CVSweep, PointOrdersOfTheStartCodes) {
    struct Case {
        const char* name;
        double start, stop;
        int n, code;
        double workingPoint;
        double failAt;  // NaN: no failure
        std::vector<double> solved;
        std::vector<double> stored;
        int done;
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"short circuit",
         -0.5,
         0.5,
         5,
         START_FROM_SHORT_CIRCUIT,
         0.0,
         none,
         {0.25, 0.5, -0.25, -0.5},
         {-0.5, -0.25, 0.0, 0.25, 0.5},
         5},
        {"working point",
         0.0,
         0.5,
         5,
         START_FROM_WORKING_POINT,
         0.25,
         none,
         {0.375, 0.5, 0.125, 0.0},
         {0.0, 0.125, 0.25, 0.375, 0.5},
         5},
        {"first voltage, cut at point 3",
         0.0,
         0.5,
         6,
         START_AT_FIRST_VOLTAGE,
         0.0,
         0.3,
         sweeptest::Joined({{0.1, 0.2}, sweeptest::FailingStep(0.2, 0.3)}),
         {0.0, 0.1, 0.2},
         3},
        {"downward",
         0.4,
         0.0,
         5,
         START_AT_FIRST_VOLTAGE,
         0.0,
         none,
         {0.3, 0.2, 0.1, 0.0},
         {0.4, 0.3, 0.2, 0.1, 0.0},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.log.clear();
        fake.failures.clear();
        pointer_naar_eerste = std::make_unique<SimulationRecord>();
        pointer_naar_huidige = pointer_naar_eerste.get();
        ui::Headless()->clearTranscript();
        if (!std::isnan(c.failAt)) fake.FailAtVoltage(c.failAt);
        WorkingPointAt(c.workingPoint);
        LiveAt(c.code == START_AT_FIRST_VOLTAGE ? c.start : 0.0);
        RequestCV(c.start, c.stop, c.n);
        ASSERT_EQ(1, calccv(&cv(), actie, c.code));
        ExpectVoltages(c.solved, SolvedVoltages());
        EXPECT_EQ(c.done, actie[REQUEST_CV].ndone);
        ExpectVoltages(c.stored, Record().cv_as);
        EXPECT_EQ(c.done, Record().requests[REQUEST_CV].npoints);
        // Without an I-V sweep the record's I-V curve is made of the same points, ascending.
        std::vector<double> ascending = c.stored;
        std::sort(ascending.begin(), ascending.end());
        ExpectVoltages(ascending, Record().iv_as);
        EXPECT_EQ(c.done, Record().requests[REQUEST_IV].ndone);
        for (double C : Record().cvcap) EXPECT_TRUE(std::isfinite(C));
        if (std::isnan(c.failAt)) {
            EXPECT_EQ(0, CVConvergenceFailure);
            EXPECT_TRUE(Popups().empty());
        } else {
            EXPECT_EQ(1, CVConvergenceFailure);
            ASSERT_EQ(1u, Popups().size());
            EXPECT_EQ(
                "While calculating C(V)...: Convergence failure at V = 0.300000 Volt\nC(V) calculation cut at V = "
                "0.200000 Volt",
                Popups()[0]);
        }
    }
}

TEST_F(CVSweep, FailureMessageShowsTheDisplayedSign) {
    zonnecel.signV = -1;
    fake.FailAtVoltage(0.3);
    LiveAt(0.0);
    RequestCV(0.0, 0.5, 6);
    ASSERT_EQ(1, calccv(&cv(), actie, START_AT_FIRST_VOLTAGE));
    ASSERT_EQ(1u, Popups().size());
    EXPECT_NE(std::string::npos, Popups()[0].find("at V = -0.300000 Volt\nC(V) calculation cut at V = -0.200000"));
    // The record holds the displayed voltages.
    ExpectVoltages({0.0, -0.1, -0.2}, Record().cv_as);
}

TEST_F(CVSweep, FailedFirstPointStoresNoPoint) {
    LiveAt(0.0);
    CONVERGENTIEFALING = 1;
    RequestCV(0.0, 0.5, 2001);  // the largest count is accepted
    ASSERT_EQ(1, calccv(&cv(), actie, START_AT_FIRST_VOLTAGE));
    EXPECT_EQ(0, actie[REQUEST_CV].ndone);
    EXPECT_EQ(1, CVConvergenceFailure);
    EXPECT_TRUE(Record().cv_as.empty());
    EXPECT_TRUE(Record().cvN.empty());
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ("While calculating C(V)...: Convergence failure at V = 0.000000 Volt\nNo C(V) point was calculated",
              Popups()[0]);
}

TEST_F(CVSweep, CountsAndFrequenciesOutsideTheLimitsAreRefusedBeforeAnything) {
    struct Case {
        int n;
        double f;
        const char* text;
    };
    const Case cases[] = {
        {2002, 1e6, "more than MAX_NUM_CALCULATION_STEPS = 2001 C(V) points"},
        {1, 1e6, "fewer than 2 C(V) points"},
        {0, 1e6, "fewer than 2 C(V) points"},
        {11, 0.0, "frequency"},
        {11, -5.0, "frequency"},
        {11, std::numeric_limits<double>::infinity(), "frequency"},
        {11, std::numeric_limits<double>::quiet_NaN(), "frequency"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        ui::Headless()->clearTranscript();
        fake.log.clear();
        CVConvergenceFailure = 1;
        FirstCVPointConvergenceFailure = 1;
        wp.f = c.f;
        LiveAt(0.0);
        RequestCV(0.0, 0.5, c.n);
        actie[REQUEST_CV].ndone = 7;
        EXPECT_EQ(0, calccv(&cv(), actie, START_AT_FIRST_VOLTAGE));
        EXPECT_EQ(1, CVConvergenceFailure);
        EXPECT_EQ(7, actie[REQUEST_CV].ndone);
        EXPECT_TRUE(fake.log.empty());
        EXPECT_TRUE(Record().cv_as.empty());
        ASSERT_EQ(1u, Popups().size());
        EXPECT_NE(std::string::npos, Popups()[0].find(c.text)) << Popups()[0];
    }
}

TEST_F(CVSweep, PauseStopLeavesTheRecordAndQuitIsPassedOn) {
    pausestatus = 1;
    for (const int answer : {PAUSE_STOP, PAUSE_QUIT}) {
        runHooks.pause = answer == PAUSE_STOP ? +[](int) { return PAUSE_STOP; } : +[](int) { return PAUSE_QUIT; };
        LiveAt(0.0);
        RequestCV(0.0, 0.5, 6);
        EXPECT_EQ(answer, calccv(&cv(), actie, START_AT_FIRST_VOLTAGE));
        EXPECT_EQ(0, actie[REQUEST_CV].ndone);
        EXPECT_TRUE(Record().cv_as.empty());
        EXPECT_TRUE(Record().iv_as.empty());
    }
}

// The C-V points join an I-V curve of the record; a voltage of both is kept once, as the I-V point.
TEST_F(CVSweep, PointsJoinTheRecordsIVCurve) {
    SimulationRecord& r = *pointer_naar_huidige;
    for (int i = 0; i <= 10; ++i) {
        r.iv_as.push_back(-0.2 + 0.1 * i);
        r.ivcurrent.push_back(1000.0 + i);  // marks the I-V points
    }
    for (auto* a : {&r.rec_v_as, &r.ivleftcontact, &r.ivrightcontact, &r.ivbulk, &r.ivifr, &r.recSRH, &r.recRadiative,
                    &r.recAuger, &r.TotalRec, &r.TotalGen})
        a->assign(11, 0.0);
    r.rec_v_as = r.iv_as;
    r.requests[REQUEST_IV].ndone = 11;
    r.requests[REQUEST_IV].npoints = 11;
    LiveAt(0.0);
    RequestCV(0.0, 0.5, 3);
    ASSERT_EQ(1, calccv(&cv(), actie, START_AT_FIRST_VOLTAGE));
    // -0.2 .. 0.8 in steps of 0.1, with 0.25 V from the C-V sweep; 0 and 0.5 V stay I-V points.
    ASSERT_EQ(12u, r.iv_as.size());
    EXPECT_EQ(12, r.requests[REQUEST_IV].npoints);
    EXPECT_EQ(12, r.requests[REQUEST_IV].ndone);
    int fromCV = 0;
    for (std::size_t k = 0; k < r.iv_as.size(); ++k) {
        if (k > 0) {
            EXPECT_LT(r.iv_as[k - 1], r.iv_as[k]);
        }
        if (r.ivcurrent[k] < 900.0) {
            ++fromCV;
            EXPECT_NEAR(0.25, r.iv_as[k], 1e-12);
            // The point's own current, which the C-V file prints beside it.
            EXPECT_NEAR(fake.J0 * (std::exp(0.25 / (1.5 * 0.0259)) - 1) - 30.0, r.ivcurrent[k], 1e-9);
        }
    }
    EXPECT_EQ(1, fromCV);
    ExpectVoltages({0.0, 0.25, 0.5}, r.cv_as);
}

// A point whose current misses the balance of its own terms is solved once more with finer
// sub-iteration tolerances before it is refused, as in the I-V sweep: stored when that solve agrees
// with its balance, refused with the convergence message, which says why, when the state stays
// off. The stored point is the state's own: the capacitance and current of the sweep without the
// fault to the precision at which the plain iteration stops (levels to 1e-3 kT, so charges that go
// as e^(F/kT) to about 1e-3 of themselves). The real solver on the fixture's p-n cell in the dark; the redraw puts the
// current at 0.32 V one percent off, on the first solve only or on every one.
TEST_F(CVSweep, PointMissingItsBalanceIsSolvedMoreFinelyBeforeItIsRefused) {
    installed.reset();
    const auto sweep = [this] {
        ui::Headless()->clearTranscript();
        equilibrium(cv());
        volgende_iv_punt(&cv(), 0.0, 0.3, 4);
        RequestCV(0.3, 0.34, 3);
        return calccv(&cv(), actie, START_AT_FIRST_VOLTAGE);
    };
    ASSERT_EQ(1, sweep());
    ASSERT_EQ(3, actie[REQUEST_CV].ndone);
    ASSERT_EQ(0, CVConvergenceFailure);
    const double plainC = Record().cvcap[1];
    const double plainJ = Record().ivcurrent[1];
    ASSERT_GT(plainC, 0.0);

    static int redrawsAt032 = 0;
    static int offRedraws = 0;
    struct Case {
        const char* name;
        int offRedraws;  // how many redraws at 0.32 V put the current off
        int done;
    };
    for (const Case c : {Case{"FirstSolveOff", 1, 3}, Case{"StaysOff", 1000, 1}}) {
        SCOPED_TRACE(c.name);
        redrawsAt032 = 0;
        offRedraws = c.offRedraws;
        runHooks.redraw = [](CalculationVariables* state, int) {
            RefreshSolvedStateTerms(state);
            ExtractSolvedStateCurrents(state, -2);
            if (std::fabs(state->Va - 0.32) < 1e-9 && redrawsAt032++ < offRedraws) state->J_median *= 1.01;
        };
        ASSERT_EQ(1, sweep());
        runHooks.redraw = savedHooks.redraw;
        EXPECT_EQ(2, redrawsAt032);  // the first solve and the finer one
        ASSERT_EQ(c.done, actie[REQUEST_CV].ndone);
        if (c.done == 3) {
            EXPECT_EQ(0, CVConvergenceFailure);
            EXPECT_TRUE(Popups().empty());
            EXPECT_NEAR(0.32, Record().cv_as[1], 1e-12);
            EXPECT_NEAR(plainC, Record().cvcap[1], 1e-3 * plainC);
            EXPECT_NEAR(plainJ, Record().ivcurrent[1], 1e-4 * std::fabs(plainJ));
        } else {
            EXPECT_EQ(1, CVConvergenceFailure);
            ASSERT_EQ(1u, Popups().size());
            // The message says why the state was refused: its current and its balance, one percent apart.
            const std::string message = Popups()[0];
            const std::string cut =
                "While calculating C(V)...: Convergence failure at V = 0.320000 Volt\nC(V) calculation cut at V = "
                "0.300000 Volt\nThe last state found, at V = 0.320000 Volt, was refused: its current, ";
            ASSERT_EQ(cut, message.substr(0, cut.size())) << message;
            double current = 0.0, balance = 0.0;
            ASSERT_EQ(2, std::sscanf(message.c_str() + cut.size(),
                                     "%lf mA/cm2, disagrees with the balance of its own terms, %lf mA/cm2", &current,
                                     &balance))
                << message;
            EXPECT_NEAR(1.01, current / balance, 2e-3) << message;
            ExpectVoltages({0.3}, Record().cv_as);
        }
    }
}

TEST(CVAdmittanceTest, ShuntThenSeriesCorrection) {
    WorkPoint w;
    w.shuntconductance = 1;
    w.Gsh = 1.0;
    w.seriesresistance = 1;
    w.Rs = 0.25;
    // Uncorrected 1 + 2j S/m2; 1/(0.25 + 1/(2 + 2j)) = 1.6 + 0.8j.
    const CVAdmittance y = AdmittanceFromMedians(0.0259, 0.0518, 1.0, 0.0259, 1e6, w);
    EXPECT_NEAR(1.6, y.Yre, 1e-12);
    EXPECT_NEAR(0.8, y.Yim, 1e-12);
    EXPECT_NEAR(8e-7, y.C, 1e-18);
    EXPECT_NEAR(1.5625e12, y.oneOverC2, 1e-3);
    // Display units: nF/cm2, S/cm2, (cm2/nF)^2.
    EXPECT_NEAR(0.08, y.C * 1e5, 1e-12);
    EXPECT_NEAR(1.6e-4, y.Yre * 1e-4, 1e-16);
    EXPECT_NEAR(156.25, y.oneOverC2 / 1e10, 1e-9);

    // Switches other than 1 are off; Rs 0 changes nothing; Y = 0 with Rs stays 0.
    WorkPoint off;
    off.shuntconductance = 2;
    off.seriesresistance = -1;
    off.Gsh = 5.0;
    off.Rs = 5.0;
    const CVAdmittance plain = AdmittanceFromMedians(0.0259, 0.0518, 1.0, 0.0259, 1e6, off);
    EXPECT_DOUBLE_EQ(1.0, plain.Yre);
    EXPECT_DOUBLE_EQ(2.0, plain.Yim);
    WorkPoint rs0;
    rs0.seriesresistance = 1;
    rs0.Rs = 0.0;
    const CVAdmittance same = AdmittanceFromMedians(0.0259, 0.0518, 1.0, 0.0259, 1e6, rs0);
    EXPECT_NEAR(1.0, same.Yre, 1e-12);
    EXPECT_NEAR(2.0, same.Yim, 1e-12);
    rs0.Rs = 3.0;
    const CVAdmittance zero = AdmittanceFromMedians(0.0, 0.0, 1.0, 0.0259, 1e6, rs0);
    EXPECT_EQ(0.0, zero.Yre);
    EXPECT_EQ(0.0, zero.Yim);
    EXPECT_EQ(0.0, zero.C);
    EXPECT_EQ(0.0, zero.oneOverC2);
}

TEST(CVMergeTest, CasesOfTwoVoltageLists) {
    struct Case {
        const char* name;
        std::vector<double> iv, cv;
        std::vector<int> source;  // of the merged points, in order
        std::vector<int> index;
    };
    const std::vector<Case> cases = {
        {"no I-V points: the C-V points in their order", {}, {0.2, 0.4, 0.0}, {2, 2, 2}, {0, 1, 2}},
        {"interleaved", {0.0, 0.1, 0.2}, {0.05, 0.15}, {1, 2, 1, 2, 1}, {0, 0, 1, 1, 2}},
        {"equal voltage kept once, as the I-V point", {0.0, 0.5}, {0.5}, {1, 1}, {0, 1}},
        {"C-V point just below an I-V point replaces it", {0.0, 0.5}, {0.5 - 0.5e-5}, {1, 2}, {0, 0}},
        {"2e-5 V apart both stay", {0.0, 0.5}, {0.5 - 2e-5}, {1, 2, 1}, {0, 0, 1}},
        // The rest of a list, after the other is used up, passes the same test.
        {"rest of the C-V list", {0.0, 0.5}, {0.5, 0.6}, {1, 1, 2}, {0, 1, 1}},
        {"rest of the I-V list", {0.5, 0.5 + 0.5e-5, 0.7}, {0.1}, {2, 1, 1}, {0, 0, 2}},
        {"unsorted lists", {0.2, 0.0, 0.1}, {0.15, -0.1}, {2, 1, 1, 2, 1}, {1, 1, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int total = static_cast<int>(c.iv.size() + c.cv.size());
        std::vector<int> index(total, -1), source(total, -1);
        const int count = merge_IV_and_CV(static_cast<int>(c.iv.size()), c.iv.empty() ? nullptr : c.iv.data(),
                                          static_cast<int>(c.cv.size()), c.cv.data(), index.data(), source.data());
        ASSERT_EQ(static_cast<int>(c.source.size()), count);
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(c.source[k], source[k]) << k;
            EXPECT_EQ(c.index[k], index[k]) << k;
        }
    }
}

NWAnalysisSettings Settings(int points, int middle, int edge) {
    NWAnalysisSettings s{};
    s.points = points;
    s.order_middle = middle;
    s.order_edge = edge;
    s.constant_epsilon = 10.0;
    s.epsilonMode = 0;
    s.side = -1;
    return s;
}

TEST(CVLocalFitTest, WindowsOrdersAndClamps) {
    // y = x^2 on unevenly spaced voltages: a parabola is exact, a line through three points gives
    // the chord slope of its window.
    const std::vector<double> x = {0.0, 0.1, 0.3, 0.6, 1.0, 1.5, 2.1};
    std::vector<double> y;
    for (double v : x) y.push_back(v * v);
    const int n = static_cast<int>(x.size());
    std::vector<double> s(n);

    // points 3, middle order 2, edge order 1: the ends from the line through their three points.
    ASSERT_EQ(1, afgeleide(x.data(), y.data(), n, Settings(3, 2, 1), s.data()));
    const auto lineSlope = [&](std::vector<int> w) {
        double mx = 0, my = 0;
        for (int j : w) mx += x[j], my += y[j];
        mx /= w.size(), my /= w.size();
        double sxy = 0, sxx = 0;
        for (int j : w) sxy += (x[j] - mx) * (y[j] - my), sxx += (x[j] - mx) * (x[j] - mx);
        return sxy / sxx;
    };
    EXPECT_NEAR(lineSlope({0, 1, 2}), s[0], 1e-9);
    for (int i = 1; i < n - 1; ++i) EXPECT_NEAR(2 * x[i], s[i], 1e-9) << i;
    EXPECT_NEAR(lineSlope({4, 5, 6}), s[n - 1], 1e-9);

    // points 5: two points at each end from the first and last five.
    ASSERT_EQ(1, afgeleide(x.data(), y.data(), n, Settings(5, 2, 1), s.data()));
    EXPECT_NEAR(lineSlope({0, 1, 2, 3, 4}), s[0], 1e-9);
    EXPECT_NEAR(lineSlope({0, 1, 2, 3, 4}), s[1], 1e-9);
    for (int i = 2; i < n - 2; ++i) EXPECT_NEAR(2 * x[i], s[i], 1e-9) << i;
    EXPECT_NEAR(lineSlope({2, 3, 4, 5, 6}), s[n - 2], 1e-9);

    // points 0 acts as 2 (orders 1): slopes of neighbouring chords; points 7 as 5; order 3 as 2.
    ASSERT_EQ(1, afgeleide(x.data(), y.data(), n, Settings(0, 3, 3), s.data()));
    EXPECT_EQ(2, LocalFitPoints(Settings(0, 3, 3)));
    EXPECT_NEAR(x[0] + x[1], s[0], 1e-9);
    EXPECT_NEAR(x[2] + x[3], s[3], 1e-9);
    EXPECT_EQ(5, LocalFitPoints(Settings(7, 3, 3)));
    ASSERT_EQ(1, afgeleide(x.data(), y.data(), n, Settings(7, 3, 3), s.data()));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(2 * x[i], s[i], 1e-9) << i;  // order 2 is exact everywhere

    // Exactly linear data: one slope everywhere.
    std::vector<double> lin;
    for (double v : x) lin.push_back(-1.41e7 * v + 3e7);
    ASSERT_EQ(1, afgeleide(x.data(), lin.data(), n, Settings(3, 2, 1), s.data()));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(-1.41e7, s[i], 1e-3) << i;

    // n not above the window: nothing computed.
    s.assign(n, 42.0);
    EXPECT_EQ(0, afgeleide(x.data(), y.data(), 3, Settings(3, 2, 1), s.data()));
    EXPECT_EQ(42.0, s[0]);

    // Equal voltages: no slope, and no value that is not finite.
    const std::vector<double> flat(5, 0.3), fy = {1, 2, 3, 4, 5};
    ASSERT_EQ(1, afgeleide(flat.data(), fy.data(), 5, Settings(3, 2, 1), s.data()));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(0.0, s[i]);
}

class CVTail : public sweeptest::SweepTest {};

TEST_F(CVTail, UnitsWidthAndApparentDopingInConstantMode) {
    const int n = 5;
    CVWorkArrays w(n, 10.0);
    // 1/C^2 linear in V with slope -1.41e7 m4/(F2 V), around C = 1e-3 F/m2 at V = 0.
    for (int i = 0; i < n; ++i) {
        w.v_cell[i] = w.v_as[i] = -0.2 + 0.1 * i;
        w.een_op_C2[i] = 1e6 - 1.41e7 * w.v_cell[i];
        w.Capaciteit[i] = 1.0 / std::sqrt(w.een_op_C2[i]);
        w.Geleidbaarheid[i] = 1.0;
    }
    SimulationRecord r;
    ASSERT_EQ(1, StoreCVResults(r, w, n, cv(), Settings(3, 2, 1)));
    ASSERT_EQ(static_cast<std::size_t>(n), r.cvN.size());
    EXPECT_NEAR(100.0, r.cvcap[2], 1e-9);   // nF/cm2
    EXPECT_NEAR(1e-4, r.cvMott[2], 1e-16);  // (cm2/nF)^2
    EXPECT_NEAR(1e-4, r.cvcon[2], 1e-16);   // S/cm2
    EXPECT_NEAR(0.08854, r.cvW[2], 1e-5);   // um at eps 10
    for (int i = 0; i < n; ++i) {
        // N = -2 / (q eps0 eps slope), the same at every point of a straight line.
        EXPECT_NEAR(-1.41e7, r.cvslopeMottSchottky[i], 1e-2);
        EXPECT_NEAR(2.0 / (1.602e-19 * kEps0 * 10.0 * 1.41e7) * 1e-6, r.cvN[i], 1e10);
        EXPECT_NEAR(1.000e16, r.cvN[i], 0.002e16);
        EXPECT_DOUBLE_EQ(r.cvW[i], r.cvx[i]);
        EXPECT_EQ(10.0, r.cveps_eff_W[i]);
        EXPECT_EQ(10.0, r.cveps_eff_N[i]);
    }
    EXPECT_EQ(0.0, r.cvxref);
    EXPECT_EQ(n, r.requests[REQUEST_CV].npoints);
    EXPECT_EQ(n, r.requests[REQUEST_CV].ndone);
    EXPECT_EQ(static_cast<std::size_t>(cv().mesh.N), r.cvepsilon.size());
    EXPECT_EQ(cv().mesh.N, r.mesh.N);
}

TEST_F(CVTail, TooFewPointsOrZeroCapacitanceStoreZeros) {
    CVWorkArrays w(3, 10.0);
    for (int i = 0; i < 3; ++i) w.v_cell[i] = w.v_as[i] = 0.1 * i, w.Capaciteit[i] = 1e-3, w.een_op_C2[i] = 1e6;
    SimulationRecord r;
    EXPECT_EQ(0, StoreCVResults(r, w, 3, cv(), Settings(3, 2, 1)));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0.0, r.cvW[i]);
        EXPECT_EQ(0.0, r.cvN[i]);
        EXPECT_EQ(0.0, r.cvx[i]);
        EXPECT_EQ(0.0, r.cvslopeMottSchottky[i]);
        EXPECT_EQ(10.0, r.cveps_eff_W[i]);
        EXPECT_EQ(10.0, r.cveps_eff_N[i]);
        EXPECT_NEAR(100.0, r.cvcap[i], 1e-9);
    }
    // A capacitance of 0 stores 0 for 1/C^2, W and N.
    CVWorkArrays z(5, 10.0);
    for (int i = 0; i < 5; ++i) z.v_cell[i] = z.v_as[i] = 0.1 * i, z.Capaciteit[i] = 0.0, z.een_op_C2[i] = 0.0;
    SimulationRecord rz;
    EXPECT_EQ(1, StoreCVResults(rz, z, 5, cv(), Settings(3, 2, 1)));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(0.0, rz.cvMott[i]);
        EXPECT_EQ(0.0, rz.cvW[i]);
        EXPECT_EQ(0.0, rz.cvN[i]);
    }
}

TEST_F(CVTail, JunctionLayerOutsideTheMeshFallsBackToTheConstantPermittivity) {
    CVWorkArrays w(5, 11.9);
    for (int i = 0; i < 5; ++i) {
        w.v_cell[i] = w.v_as[i] = -0.4 + 0.1 * i;
        w.een_op_C2[i] = 1e6 - 1.41e7 * w.v_cell[i];
        w.Capaciteit[i] = 1.0 / std::sqrt(w.een_op_C2[i]);
    }
    NWAnalysisSettings s = Settings(3, 2, 1);
    s.constant_epsilon = 11.9;
    s.epsilonMode = 1;
    s.layer = 5;
    SimulationRecord r;
    ASSERT_EQ(1, StoreCVResults(r, w, 5, cv(), s));
    EXPECT_EQ(0.0, r.cvxref);
    ASSERT_EQ(1u, Popups().size());
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(kEps0 * 11.9 / (w.Capaciteit[i] * 1e-5) * 1e6, r.cvW[i], 1e-9);
        EXPECT_EQ(11.9, r.cveps_eff_N[i]);
        EXPECT_TRUE(std::isfinite(r.cvN[i]));
    }
}

}  // namespace
