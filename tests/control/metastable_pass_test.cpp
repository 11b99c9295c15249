/*
 * These tests check the control flow of the metastable pass: when its update loop stops, which
 * updates are damped, at which voltages it solves, and what it refuses. The physics is left out.
 * The fixture points the global routine table at fakes that count their calls and return scripted
 * deviations, while the solver fake of the base fixture notes each solve. Tests therefore compare
 * counts, voltages and messages. The later fixtures add a transition to the cell and go through
 * the full calculation entry, where a refusal must leave the cell as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/metastable_pass.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/layer.h"
#include "model/meta_mode.h"
#include "tests/control/calculation_fixture.h"

namespace {

using controltest::CalculationTest;

// The update loop's four routines replaced by fakes: scripted deviations, the damping flag of each
// update noted.
class MetastableTest : public CalculationTest {
protected:
    // The assertion wrapper fails the test if the base set-up fails, before the fakes are
    // installed on a half-made state.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CalculationTest::SetUp());
        routines.switchDefectsToMetaDependence = [this](CalculationVariables&) { ++switches; };
        routines.getOldLevelOccupations = [this](CalculationVariables&, MetastableWork& w) {
            w.oldOccupations[0][0].assign(4, 1.0);
            ++keeps;
        };
        routines.updateMetaRatios = [this](CalculationVariables&, MetastableWork&, int damped) {
            dampedFlags.push_back(damped);
        };
        routines.deviation = [this](CalculationVariables&, const MeshData&, const MetastableWork&) {
            // The index is the call count before the increment, held at the last entry, so the
            // final deviation repeats for as long as the loop asks. With {0.5, 0.01} the third
            // call gives min(2, 1) = 1, hence 0.01. The counter itself is not held and tells how
            // many deviations were asked for. The list must not be empty, or size() - 1 wraps
            // round.
            const std::size_t i = std::min(deviationsUsed++, deviations.size() - 1);
            return deviations[i];
        };
        metastableRoutines = &routines;
    }
    void TearDown() override {
        // The global points into this fixture object and would dangle once the test ends.
        metastableRoutines = nullptr;
        CalculationTest::TearDown();
    }
    // Writes into the parameters the loop reads, so call it before the loop. The tolerance is
    // fixed at 1e-3, and the scripted deviations of the tests are chosen around that value.
    void Settings(int maxIterations, int clamping) {
        ConvergenceParameters& s = currentCalcVars.calcParas->convParas;
        s.termination_Meta_full = 1e-3;
        s.maxmetaiter_full = maxIterations;
        s.usemetaclamping = clamping;
    }
    // Iterations are counted by updates, not by deviations: an iteration whose solve fails has
    // made its update but never asks for its deviation.
    int Iterations() const { return static_cast<int>(dampedFlags.size()); }

    MetastableRoutines routines;
    std::vector<double> deviations{0.5};
    std::size_t deviationsUsed = 0;
    std::vector<int> dampedFlags;
    int switches = 0, keeps = 0;
};

// One scripted run of the loop with the outcome expected from it.
struct LoopCase {
    const char* name;
    std::vector<double> deviations;
    int maxIterations, clamping;
    std::vector<int> damped;  // the flag of each iteration's update
    const char* warning;      // expected warning text, or empty
};

class UpdateLoop : public MetastableTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(UpdateLoop, IteratesUntilTheTolerance) {
    const LoopCase c = GetParam();
    Settings(c.maxIterations, c.clamping);
    deviations = c.deviations;
    MetastableUpdateLoop(&currentCalcVars, 0.0, 5);
    EXPECT_EQ(c.damped, dampedFlags);
    EXPECT_EQ(1, switches);
    EXPECT_EQ(Iterations(), keeps);
    // The count matches because the target is 0 V, where the walk to the voltage adds no solves of
    // its own.
    EXPECT_EQ(static_cast<std::size_t>(Iterations()), SolvedVoltages().size());  // one solve at V each
    if (std::string(c.warning).empty())
        EXPECT_TRUE(Popups().empty()) << ::testing::PrintToString(Popups());
    else
        EXPECT_EQ((std::vector<std::string>{std::string("Warning: ") + c.warning}), Popups());
}

// In the first case 0.0005 is the first deviation below 1e-3, so three updates run. With clamping
// on, a damped update that meets the tolerance is not enough: one undamped update must follow,
// giving {1, 0}. With no iteration allowed, the reported error is the starting value, 1.1 times
// the tolerance. A last deviation equal to the tolerance gives no warning, although the loop would
// have gone on had the limit allowed it.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateLoop,
    ::testing::Values(LoopCase{"ConvergesInThree", {0.5, 0.01, 0.0005}, 250, 0, {0, 0, 0}, ""},
                      LoopCase{"DampedThenOneUndamped", {0.0005, 0.0004}, 250, 1, {1, 0}, ""},
                      LoopCase{"NoIterationAllowed",
                               {0.5},
                               0,
                               0,
                               {},
                               "No convergence in update metastable defects\nRemaining error:    1.1000e-03"},
                      LoopCase{"LimitReached",
                               {0.5, 0.25},
                               2,
                               0,
                               {0, 0},
                               "No convergence in update metastable defects\nRemaining error:    2.5000e-01"},
                      LoopCase{"LastDeviationAtTheTolerance", {1e-3}, 1, 0, {0}, ""}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// Five points from 0 to 0.4 V make steps of 0.4 / 4 = 0.1 V. The starting point is not solved, so
// the walk takes four solves, and the two scripted deviations add two more at 0.4 V: six in all.
TEST_F(MetastableTest, LoopSolvesAtTheSecondWorkingPointVoltage) {
    Settings(250, 0);
    deviations = {0.5, 0.0};
    MetastableUpdateLoop(&currentCalcVars, 0.4, 5);
    const std::vector<double> V = SolvedVoltages();
    ASSERT_EQ(6u, V.size()) << ::testing::PrintToString(V);
    EXPECT_NEAR(0.1, V[0], 1e-12);  // the walk from 0 V in 5 points
    EXPECT_NEAR(0.4, V[3], 1e-12);
    EXPECT_NEAR(0.4, V[4], 1e-12);  // one solve per iteration
    EXPECT_NEAR(0.4, V[5], 1e-12);
}

TEST_F(MetastableTest, PassMakesNoRecordAndKeepsTheColour) {
    Lit(0.6);
    // The sweep is requested to show that the pass leaves it out: the six solves counted below
    // have no room for it, and no record is made.
    RequestIV(0.0, 0.1, 0.05);
    SetI(secondwppanelhandle, SECONDWPPANEL_DARK, 0);
    Set(secondwppanelhandle, SECONDWPPANEL_VOLTAGE, 0.0);
    SetI(secondwppanelhandle, SECONDWPPANEL_NUMBER_OF_POINTS, 5);
    deviations = {0.0};
    kleurindex = 4;
    workpointFromPreviousBatch = 1;
    // The last argument, 1, selects the metastable pass instead of the normal calculation.
    ASSERT_EQ(0, calculate(nullptr, nullptr, 1)) << ::testing::PrintToString(Popups());
    EXPECT_EQ(nullptr, pointer_naar_eerste);
    EXPECT_EQ(4, kleurindex);
    EXPECT_EQ(0, workpointFromPreviousBatch);
    const std::vector<double> V = SolvedVoltages();
    ASSERT_EQ(6u, V.size());  // five ramp steps, one solve of the loop at 0 V
    EXPECT_EQ(0.0, V[5]);
    EXPECT_EQ("updating metastable defects V = 0.000 Volt", fake.lines[5]);
    EXPECT_EQ("updating metastable defects: short circuit ...", fake.lines[0]);
}

// The cell with a transition in use, and a mark in a defect density the pass could write.
class MetastableCell : public MetastableTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MetastableTest::SetUp());
        MetaStableDefectParameters& m = zonnecel.layer[0].metadefect[0];
        m.allowmeta = 1;
        m.DonorDefect = 0;
        m.AcceptorDefect = 1;
        // Recognisable values that are only stored, never computed, so they can be compared
        // exactly afterwards.
        zonnecel.layer[0].srh[0][0].Nt.pureA = 12345.0;
        zonnecel.layer[0].srh[1][2].Nt.pureA = 23456.0;
        // Makes sure the cell counts as having a transition in use. Otherwise the tests below
        // would take the path of a normal calculation and prove nothing about the pass.
        ASSERT_EQ(1, CheckMETAMode(&zonnecel));
        SetI(secondwppanelhandle, SECONDWPPANEL_DARK, 1);
        Set(secondwppanelhandle, SECONDWPPANEL_VOLTAGE, 0.0);
        SetI(secondwppanelhandle, SECONDWPPANEL_NUMBER_OF_POINTS, 5);
        deviations = {0.0};
    }
    void ExpectCellKept() const {
        EXPECT_EQ(1, zonnecel.layer[0].metadefect[0].allowmeta);
        EXPECT_EQ(12345.0, zonnecel.layer[0].srh[0][0].Nt.pureA);
        EXPECT_EQ(23456.0, zonnecel.layer[0].srh[1][2].Nt.pureA);
    }
};

// The cell's transition links defects the layer does not have: refused before the pass.
TEST_F(MetastableCell, FailedPassMakesNoNormalCalculation) {
    Lit(0.0);
    ASSERT_EQ(-1, calculate_withMeta(nullptr, nullptr));
    // A normal calculation moves the colour index on to 1, as the test of a cell without
    // transition shows, so 0 means that none followed.
    EXPECT_EQ(0, kleurindex);
    ExpectCellKept();
}

TEST_F(MetastableCell, RefusedWhileTheUpdateIsNotAvailable) {
    // Undoes the installation done in the set-up, so the pass finds no routines to call.
    metastableRoutines = nullptr;
    Lit(0.0);
    ASSERT_EQ(-1, calculate_withMeta(nullptr, nullptr));
    EXPECT_TRUE(fake.log.empty());
    ASSERT_EQ(1u, Popups().size());
    // The button must be usable again after a refusal, or the user could not start another
    // calculation.
    EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT));
    ExpectCellKept();
}

TEST_F(MetastableTest, CellWithoutTransitionGetsTheNormalCalculationAlone) {
    Lit(0.0);
    workpointFromPreviousBatch = 0;
    ASSERT_EQ(0, calculate_withMeta(nullptr, nullptr));
    EXPECT_EQ(0, switches);
    EXPECT_EQ(1, kleurindex);
}

TEST_F(MetastableTest, DeviationAtTheToleranceKeepsIterating) {
    Settings(250, 0);
    // Equality does not count as converged: the loop goes past both values of 1e-3 and stops only
    // at 0.0, in the third iteration.
    deviations = {1e-3, 1e-3, 0.0};
    MetastableUpdateLoop(&currentCalcVars, 0.0, 5);
    EXPECT_EQ(3, Iterations());
    EXPECT_TRUE(Popups().empty()) << ::testing::PrintToString(Popups());
}

// A solve of the loop that fails ends the loop there, with no update from the failed state and no
// warning of its own: the working point's tail reports the failure.
TEST_F(MetastableTest, FailedSolveStopsTheLoop) {
    Settings(250, 0);
    deviations = {0.5};
    // Calls are counted from 0, so calls 0 and 1 serve the first two iterations. Every retry has
    // to fail as well, since one that succeeded would let the loop go on.
    fake.FailAtCall(2);  // the solve of the third iteration (the walk to 0 V solves nothing)
    fake.FailAtCall(3);  // and its retry with Gummel iterations before the coupling
    // and its retry under the fully coupled scheme: the coupled solve, Gummel iterations before the
    // coupling, Gummel iterations to their end, the coupled iteration on each carrier's own clamp
    for (int call = 4; call <= 7; ++call) fake.FailAtCall(call);
    MetastableUpdateLoop(&currentCalcVars, 0.0, 5);
    // The update comes before the solve within an iteration, so the third update has run, while
    // only two deviations were asked for.
    EXPECT_EQ(3, Iterations());
    EXPECT_EQ(2u, deviationsUsed);
    EXPECT_EQ(1, CONVERGENTIEFALING);
    EXPECT_TRUE(Popups().empty()) << ::testing::PrintToString(Popups());
}

// A layer with an acceptor "0/-" (defect 1) and a donor "+/0" (defect 2) linked by transition -/+.
class HostileTransition : public MetastableTest {
protected:
    // Builds a valid transition that each hostile case then spoils. Indices are stored from 0 but
    // messages count from 1: AcceptorDefect 0 is reported as defect 1. Every level slot is filled,
    // not just the one in use, so a case can raise the number of levels without setting up the
    // rest.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MetastableTest::SetUp());
        LayerParameters& layer = zonnecel.layer[0];
        layer.srhteller = 2;
        for (int d = 0; d < 2; ++d)
            for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
                BulkRecombinationParameters& level = layer.srh[d][k];
                InitialiseBulkRecombinationParameters(&level, 0, d);
                level.defecttype = d == 0 ? DEFTYPE_ACCEPTOR : DEFTYPE_DONOR;
                level.aard = d == 0 ? DEFLEVTYPE_0_MIN : DEFLEVTYPE_PLUS_0;
                level.numberoflevels = 1;
            }
        MetaStableDefectParameters& m = layer.metadefect[0];
        m.allowmeta = 1;
        m.donorchargestate = 4;
        m.AcceptorDefect = 0;
        m.DonorDefect = 1;
        SetI(secondwppanelhandle, SECONDWPPANEL_DARK, 1);
        Set(secondwppanelhandle, SECONDWPPANEL_VOLTAGE, 0.0);
        SetI(secondwppanelhandle, SECONDWPPANEL_NUMBER_OF_POINTS, 5);
        Dark(0.0);
    }
};

// The counterpart of the refusals: the unspoilt transition passes, so each refusal below is due to
// what its case changed.
TEST_F(HostileTransition, ValidTransitionIsCalculated) {
    deviations = {0.0};
    EXPECT_EQ(0, calculate_withMeta(nullptr, nullptr)) << ::testing::PrintToString(Popups());
    EXPECT_EQ(1, switches);
}

struct HostileCase {
    const char* name;
    std::function<void(LayerParameters&)> spoil;
    const char* message;
};

class HostileTransitions : public HostileTransition {
public:
    // Each case changes the valid layer and gives the message expected. Numbers in the messages
    // are the stored index plus one: DonorDefect 5 appears as (6), and the untouched second
    // transition appears as (0), so its acceptor index is -1. Charge state 4 links the donor level
    // +/0 and state 5 needs 2+/+, which the single-level donor lacks.
    static std::vector<HostileCase> Cases() {
        return {
            {"ChargeStateOne", [](LayerParameters& l) { l.metadefect[0].donorchargestate = 1; },
             "Metastable transition 1 of layer 1: the donor charge state 1 lies outside 2 to 6"},
            {"ChargeStateSeven", [](LayerParameters& l) { l.metadefect[0].donorchargestate = 7; },
             "Metastable transition 1 of layer 1: the donor charge state 7 lies outside 2 to 6"},
            {"DonorBeyondTheDefects", [](LayerParameters& l) { l.metadefect[0].DonorDefect = 5; },
             "Metastable transition 1 of layer 1: the donor configuration names no defect of the layer (6)"},
            {"OneDefectForBoth", [](LayerParameters& l) { l.metadefect[0].DonorDefect = 0; },
             "Metastable transition 1 of layer 1: both configurations are defect 1"},
            {"NoLevelOfTheKind", [](LayerParameters& l) { l.metadefect[0].donorchargestate = 5; },
             "Metastable transition 1 of layer 1: defect 2 has no level of kind 2+/+"},
            {"GaussianDefect", [](LayerParameters& l) { l.srh[1][0].energydistribution.type = ENERGYDISTR_GAUSS; },
             "Metastable transition 1 of layer 1: defect 2 is not a single-energy defect"},
            {"GaussianLinkedLevel",
             [](LayerParameters& l) {
                 for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
                     l.srh[1][k].defecttype = DEFTYPE_DOUBLEDONOR;
                     l.srh[1][k].numberoflevels = 2;
                 }
                 // Only the first level needs a new kind, as the set-up already gave the second
                 // one +/0. Charge state 4 still links that second level, so the Gaussian
                 // distribution is put there and reported as level 2.
                 l.srh[1][0].aard = DEFLEVTYPE_2PLUS_PLUS;
                 l.srh[1][1].energydistribution.type = ENERGYDISTR_GAUSS;
             },
             "Metastable transition 1 of layer 1: level 2 (+/0) of defect 2 is not a single-energy level"},
            {"EnabledWithoutAPair", [](LayerParameters& l) { l.metadefect[1].allowmeta = 1; },
             "Metastable transition 2 of layer 1: the acceptor configuration names no defect of the layer (0)"},
        };
    }
};

TEST_F(HostileTransitions, AreRefusedBeforeAnySolve) {
    for (const HostileCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto cell = std::make_unique<CellDefinition>(zonnecel);
        c.spoil(zonnecel.layer[0]);
        // A second copy, taken after spoiling: a refusal must leave the wrong values as they are
        // too, for example DonorDefect 5, and not repair them.
        const auto spoilt = std::make_unique<CellDefinition>(zonnecel);
        // Messages and solver log are emptied so that each case is judged by its own. The switch
        // counter is not reset, as it has to stay 0 through all cases.
        ui::Headless()->clearTranscript();
        fake.log.clear();
        EXPECT_EQ(-1, calculate_withMeta(nullptr, nullptr));
        EXPECT_EQ((std::vector<std::string>{std::string("Calculating metastable defects...: ") + c.message}), Popups());
        EXPECT_TRUE(fake.log.empty());
        EXPECT_EQ(0, switches);
        EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT));
        EXPECT_EQ(spoilt->layer[0].metadefect[0].DonorDefect, zonnecel.layer[0].metadefect[0].DonorDefect);
        EXPECT_EQ(spoilt->layer[0].srh[1][0].Nt.pureA, zonnecel.layer[0].srh[1][0].Nt.pureA);
        // Without this the next case would start from a layer already spoilt and could be refused
        // for the wrong reason. The checks above are EXPECT, not ASSERT, so the cell is restored
        // even when one of them fails.
        zonnecel = *cell;
    }
}

}  // namespace
