/*
 * Checks how CalculateStartingPoint picks the known solution from which a sweep sets out: the
 * short circuit, the working point or the live state. Known puts these states in place and Run
 * makes the call, which may turn start and stop around and may walk in small solves to the first
 * voltage. The tests read the result from the return code, the changed range, the voltages the
 * fake solver saw and the texts on the panels. A return of 0 means that no sweep follows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characteristics/iv_sweep.h"
#include "control/starting_point.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ebpanel.h"
#include "solver/solver_state.h"
#include "tests/control/calculation_fixture.h"

namespace {

using controltest::CalculationTest;

// Voltages are internal; the working point W and the live state S as each case says.
class StartingPoint : public CalculationTest {
protected:
    // The working point's voltage is written after the copy, so it is W whatever the copy brought.
    // The logs are emptied last, so that what they hold later comes from Run alone.
    void Known(double W, double S) {
        wp.V = W;
        wp.numberofpoints = 5;
        CopyCalculationVariables(&werkpuntcv, &kortsluitcv);
        werkpuntcv.Va = W;
        currentCalcVars.Va = S;
        currentCalcVars.iter_all = 3;
        CONVERGENTIEFALING = 0;
        fake.log.clear();
        fake.lines.clear();
        ui::Headless()->clearTranscript();
    }
    int Run(double& start, double& stop) {
        return CalculateStartingPoint(start, stop, &currentCalcVars, &kortsluitcv, &werkpuntcv, "I(V)");
    }
};

// Inputs first, then what is expected. The range is passed by reference, so newStart and newStop
// are what the sweep will really use.
struct Case {
    const char* name;
    double start, stop, W, S;
    int result;
    double newStart, newStop;
    std::vector<double> walk;  // solves of the walk
    double liveAfter;          // voltage of the live state afterwards
};

class StartingPointCases : public StartingPoint, public ::testing::WithParamInterface<Case> {};

TEST_P(StartingPointCases, ChooseOrderAndWalk) {
    const Case c = GetParam();
    Known(c.W, c.S);
    double start = c.start, stop = c.stop;
    ASSERT_EQ(c.result, Run(start, stop)) << ::testing::PrintToString(Popups());
    EXPECT_NEAR(c.newStart, start, 1e-12);
    EXPECT_NEAR(c.newStop, stop, 1e-12);
    const std::vector<double> V = SolvedVoltages();
    ASSERT_EQ(c.walk.size(), V.size()) << ::testing::PrintToString(V);
    for (std::size_t i = 0; i < V.size(); ++i) EXPECT_NEAR(c.walk[i], V[i], 1e-12) << i;
    EXPECT_NEAR(c.liveAfter, currentCalcVars.Va, 1e-12);
    EXPECT_TRUE(Popups().empty());
}

// In LiveStateNearestTheStop, 0.95 is 0.05 from the stop while 0.3 is 0.2 from the start, so the
// range is turned and walked in four steps of 0.0125. In OnePointTieGoesToZero, 0.25 is equally
// far from 0 and 0.5: zero wins, with steps of 0.0625. The names become test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartingPointCases,
    ::testing::Values(
        Case{"StopAtZeroTurnsTheRequestAround", 0.8, 0.0, 0.4, 0.3, START_AT_FIRST_VOLTAGE, 0.0, 0.8, {}, 0.0},
        Case{"ZeroInsideStartsFromTheShortCircuit", 0.8, -0.5, 0.4, 0.3, START_FROM_SHORT_CIRCUIT, -0.5, 0.8, {}, 0.0},
        Case{"WorkingPointInside", 0.2, 0.6, 0.4, 0.4, START_FROM_WORKING_POINT, 0.2, 0.6, {}, 0.4},
        Case{"LiveStateNearestTheStop",
             0.5,
             0.9,
             0.3,
             0.95,
             START_AT_FIRST_VOLTAGE,
             0.9,
             0.5,
             {0.9375, 0.925, 0.9125, 0.9},
             0.9},
        Case{"OnePointTieGoesToZero",
             0.25,
             0.25,
             0.5,
             0.9,
             START_AT_FIRST_VOLTAGE,
             0.25,
             0.25,
             {0.0625, 0.125, 0.1875, 0.25},
             0.25},
        Case{"WorkingPointAtZeroIsNeverChosen",
             0.3,
             0.6,
             0.0,
             0.9,
             START_AT_FIRST_VOLTAGE,
             0.3,
             0.6,
             {0.075, 0.15, 0.225, 0.3},
             0.3}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(StartingPoint, TextsShowTheDisplaySignButTheLastNamesTheKnownVoltage) {
    // With this sign an internal -0.2 V is displayed as 0.200 V. The final status line shows the
    // internal -0.200 instead, and names the known voltage, not the start at -0.6.
    zonnecel.signV = -1;
    Known(-0.2, -0.2);
    double start = -0.6, stop = -0.9;
    ASSERT_EQ(START_AT_FIRST_VOLTAGE, Run(start, stop));
    EXPECT_NEAR(-0.6, start, 1e-12);
    EXPECT_NEAR(-0.9, stop, 1e-12);
    ASSERT_FALSE(fake.lines.empty());
    EXPECT_EQ("I(V): from actual 0.200 V to 0.600 V (5 steps)", fake.lines[0]);
    EXPECT_EQ("starting point I(V) -0.200 Volt", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
    EXPECT_EQ("starting point I(V) -0.200 Volt", StateLine(acpanelhandle, ACPANEL_POINT_STATUS));
}

TEST_F(StartingPoint, FailedWalkSkipsTheSweep) {
    Known(0.3, 0.95);
    // The walk from 0.95 to 0.9 solves 0.9375 first and fails at its second voltage, 0.925.
    fake.FailAtVoltage(0.925);
    double start = 0.5, stop = 0.9;
    ASSERT_EQ(0, Run(start, stop));
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ(
        "Calculating first point of I(V) from working point: from V = 0.950 Volt to V = 0.900 V: convergence "
        "failure at V = 0.925 Volt",
        Popups()[0]);
    EXPECT_EQ("no I(V): convergence failure at start voltage", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
    EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT));
}

TEST_F(StartingPoint, LiveStateFailedInsideItsIterationsIsNoStart) {
    Known(0.3, 0.9);
    // The iteration count of 3 set by Known stays, so only this flag tells that the live state is
    // no solution to start from.
    CONVERGENTIEFALING = 1;  // the live state's last solve failed, its count kept
    double start = 0.5, stop = 0.9;
    ASSERT_EQ(0, Run(start, stop));
    EXPECT_TRUE(SolvedVoltages().empty());
    ASSERT_EQ(1u, Popups().size());
    // rfind with position 0 can match only at the very beginning, so a result of 0 means that the
    // text starts with this phrase.
    EXPECT_EQ(0u, Popups()[0].rfind("Calculating first point of I(V) from working point: ", 0));
    EXPECT_EQ("no I(V): convergence failure at start voltage", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
}

TEST_F(StartingPoint, StopInThePauseAfterTheWalk) {
    Known(0.3, 0.95);
    pausestatus = 1;
    Answer(actiepanelhandle, ACTIEPANEL_AFTER_SET_PROBLEM);
    // Both are passed by reference, so the second Run takes what the first left in them. The two
    // stops differ in their result: 0 drops the sweep, while quitting gives 2.
    double start = 0.5, stop = 0.9;
    EXPECT_EQ(0, Run(start, stop));
    EXPECT_TRUE(Popups().empty());
    Answer(actiepanelhandle, ACTIEPANEL_QUIT);
    EXPECT_EQ(2, Run(start, stop));
    pausestatus = 0;
}

}  // namespace
