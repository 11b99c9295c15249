// One calculation with the real solver: a radiative diode (p 1 um NA 1e16 cm^-3 / n 1 um ND 1e17
// cm^-3, K 1e-10 cm3/s, the left contact passing holes only and the right electrons only), whose
// quasi-Fermi levels stay flat: J = q K ni^2 W (exp(V/kT) - 1) - q G W under a uniform generation
// G = 1e20 cm^-3 s^-1 over W = 2 um (q G W = 3.204 mA/cm2). The I-V sweep of -0.2..0.7 V starts
// from the short-circuit state (0 V lies inside the range).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "characteristics/iv_sweep.h"
#include "control/calculate.h"
#include "control/requests.h"
#include "control/run_controls.h"
#include "model/calculation_variables.h"
#include "model/conversions.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_numericalpanel.h"
#include "model/model_table.h"
#include "model/run_hooks.h"
#include "solver/current_extraction.h"
#include "solver/outer_iteration.h"
#include "solver/poisson_iteration.h"
#include "solver/solve_hook.h"
#include "solver/solved_state.h"
#include "tests/control/calculation_fixture.h"
#include "tests/support/device_fixture.h"
#include "ui/headless.h"

namespace {

constexpr double qGW = 3.204;         // mA/cm2
constexpr double darkAt05 = 0.03747;  // the diode's dark current at 0.5 V, mA/cm2

// The real solver behind the solve hook, installed for its own lifetime: the hooks below change
// only what a steady-state solve does.
class RealSolverHook : public SolveHook {
public:
    RealSolverHook() { solveHook = this; }
    ~RealSolverHook() override { solveHook = nullptr; }
    RealSolverHook(const RealSolverHook&) = delete;
    RealSolverHook& operator=(const RealSolverHook&) = delete;

    int PotentialSolve(CalculationVariables& cv, int equilibrium, int* steps) override {
        solveHook = nullptr;
        const int r = dc_Gummel_iteration_psi(cv, equilibrium, steps);
        solveHook = this;
        return r;
    }
    int SteadyStateSolve(CalculationVariables& cv) override { return RealSteadyStateSolve(cv); }
    void EvaluateSolvedState(CalculationVariables& cv) override {
        solveHook = nullptr;
        RefreshSolvedStateTerms(&cv);
        extraheer_stroom(&cv, -2);
        solveHook = this;
    }

protected:
    int RealSteadyStateSolve(CalculationVariables& cv) {
        solveHook = nullptr;
        const int r = dc_Gummel_iteration_all(cv);
        solveHook = this;
        return r;
    }
    static int Fail(CalculationVariables& cv) {
        cv.iter_all = -1;
        return -1;
    }
};

// The real solver, except that the steady-state solve at one voltage fails as a solve that does not
// converge.
class RealSolverFailingAt : public RealSolverHook {
public:
    explicit RealSolverFailingAt(double V) : V_(V) {}
    int SteadyStateSolve(CalculationVariables& cv) override {
        return std::fabs(cv.Va - V_) < 1e-9 ? Fail(cv) : RealSteadyStateSolve(cv);
    }

private:
    double V_;
};

// The real solver, except that the Gummel iterations (scheme 11) stall from voltage V on, as they do
// near flat band under high injection: a solve there under that scheme fails. Counts the solves made
// under any other scheme.
class RealSolverWhoseGummelIterationsStallFrom : public RealSolverHook {
public:
    explicit RealSolverWhoseGummelIterationsStallFrom(double V) : V_(V) {}
    int SteadyStateSolve(CalculationVariables& cv) override {
        const int scheme = cv.calcParas->convParas.couplingscheme;
        if (scheme == 11 && cv.Va > V_ - 1e-9) return Fail(cv);
        if (scheme != 11) ++otherScheme;
        return RealSteadyStateSolve(cv);
    }
    int otherScheme = 0;

private:
    double V_;
};

// The real solver, except that a steady-state solve fails when the (uniform) generation has risen
// more than 30-fold since the last converged solve; from the dark it may rise to 1e17 m^-3 s^-1,
// 1e-9 of the fixture's light.
// The real solver, except that under light every solve of the schemes in `failing` fails (a cell
// whose Gummel iterations do not carry the light's switch-on); the solves of other schemes are
// counted.
class RealSolverFailingUnderLight : public RealSolverHook {
public:
    explicit RealSolverFailingUnderLight(std::vector<int> failing) : failing_(std::move(failing)) {}
    int SteadyStateSolve(CalculationVariables& cv) override {
        const int scheme = cv.calcParas->convParas.couplingscheme;
        const bool lit = cv.gp != nullptr && cv.gp->G[0] > 0.0;
        if (lit && std::find(failing_.begin(), failing_.end(), scheme) != failing_.end()) return Fail(cv);
        if (scheme != 11) ++otherScheme;
        return RealSteadyStateSolve(cv);
    }
    int otherScheme = 0;

private:
    std::vector<int> failing_;
};

// The real solver, except that every solve under the schemes in `failing` fails from voltage V on
// (a walk whose schemes stall there), or only under light when `litOnly`; the solves of every scheme
// that converge are counted.
class RealSolverWhoseSchemesFail : public RealSolverHook {
public:
    RealSolverWhoseSchemesFail(std::vector<int> failing, double V, bool litOnly)
        : failing_(std::move(failing)), V_(V), litOnly_(litOnly) {}
    int SteadyStateSolve(CalculationVariables& cv) override {
        const int scheme = cv.calcParas->convParas.couplingscheme;
        const bool lit = cv.gp != nullptr && cv.gp->G[0] > 0.0;
        const bool fails = std::find(failing_.begin(), failing_.end(), scheme) != failing_.end();
        if (fails && cv.Va > V_ - 1e-9 && (lit || !litOnly_)) return Fail(cv);
        const int r = RealSteadyStateSolve(cv);
        if (cv.iter_all != -1 && r != -1 && scheme >= 0 && scheme < 16) ++converged[static_cast<std::size_t>(scheme)];
        return r;
    }
    std::array<int, 16> converged{};

private:
    std::vector<int> failing_;
    double V_;
    bool litOnly_;
};

class RealSolverWithLightStepLimit : public RealSolverHook {
public:
    int SteadyStateSolve(CalculationVariables& cv) override {
        const double light = cv.gp == nullptr
                                 ? 0.0
                                 : cv.gp->G[0] * schaal.diffusion * schaal.density[0] / (schaal.length * schaal.length);
        if (light > (lastConverged > 0.0 ? 30.0 * lastConverged : 1e17)) {
            ++refused;
            return Fail(cv);
        }
        const int r = RealSteadyStateSolve(cv);
        if (cv.iter_all != -1 && r != -1) lastConverged = light;
        return r;
    }
    int refused = 0;

private:
    double lastConverged = 0.0;
};

class RealSolver : public controltest::ControlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ControlTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(controltest::LoadLitCellR1(2e16, qGW));
        SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 0);
        SetI(numericalpanelhandle, NUMERICALPANEL_PREVIOUS_WORKPOINT, 0);
        for (int c : {ACTIEPANEL_IV_ON, ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON})
            SetI(actiepanelhandle, c, 0);
    }
    void TearDown() override {
        controltest::ResetSolverStates();
        ControlTest::TearDown();
    }

    // The lit sweep of the diode: -0.2..0.7 V in 46 points of 20 mV.
    static void AskForTheLitSweepIn46Points() {
        Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.0);
        SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 1);
        Set(actiepanelhandle, ACTIEPANEL_IV_START, -0.2);
        Set(actiepanelhandle, ACTIEPANEL_IV_STOP, 0.7);
        Set(actiepanelhandle, ACTIEPANEL_IV_INCREMENT, 0.02);
        SetI(actiepanelhandle, ACTIEPANEL_IV_POINTS, 46);
    }

    // Every point of that sweep computed, none with a message, each holding continuity (what leaves by
    // the contacts is what is generated and not recombined), the open-circuit voltage the diode's
    // (Voc = kT/q ln(q G W / J0 + 1), J0 from its dark current at 0.5 V), and the scheme the chosen one
    // (Gummel's unless told) again.
    static void ExpectTheDiodesLitSweep(const SimulationRecord& r, int chosenScheme = 11) {
        ASSERT_EQ(46, r.requests[REQUEST_IV].ndone) << ::testing::PrintToString(ui::Headless()->transcript());
        EXPECT_EQ(0, RequestedSweepIncomplete);
        EXPECT_TRUE(ui::Headless()->transcript().empty()) << ::testing::PrintToString(ui::Headless()->transcript());
        ASSERT_EQ(46u, r.ivcurrent.size());
        for (int i = 0; i < 46; ++i) {
            SCOPED_TRACE(::testing::Message() << "V = " << r.iv_as[i]);
            ASSERT_GT(r.TotalGen[i], 0.0);
            EXPECT_NEAR(std::fabs(r.ivcurrent[i]), std::fabs(r.TotalRec[i] - r.TotalGen[i]), 0.01 * r.TotalGen[i]);
        }
        const double kTq = currentCalcVars.calcParas->kTq;
        const double J0 = darkAt05 / (std::exp(0.5 / kTq) - 1.0);
        EXPECT_NEAR(kTq * std::log(qGW / J0 + 1.0), r.ivparameters.Voc, 0.003);
        EXPECT_EQ(chosenScheme, parameterset1.convParas.couplingscheme);
        EXPECT_EQ(chosenScheme, currentCalcVars.calcParas->convParas.couplingscheme);
    }
};

TEST_F(RealSolver, ShortCircuitAndWorkingPointFollowTheDiode) {
    Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.5);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
    const double ramped = JShortCircuit;
    EXPECT_NEAR(1.0, std::fabs(ramped) / qGW, 0.01);
    EXPECT_NEAR(1.0, std::fabs(JWorkingPoint - JShortCircuit) / darkAt05, 0.02);

    SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 1);
    JShortCircuit = 0.0;
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    EXPECT_NEAR(1.0, JShortCircuit / ramped, 0.005);
}

// The per-wavelength flux and generation blocks are filled only when a step asks for them: no
// calculation here does (a given G(x), the dark, the spectrum); a given G(x) needs no absorption on
// the mesh either, and each layer's nodes (of one composition) share one absorption row.
TEST_F(RealSolver, CalculationsLeaveTheSpectrumBlocksUnfilled) {
    Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.0);
    const GenerationParameters& gp = generatieparameters;
    struct Case {
        const char* name;
        int dark;
        int givenGeneration;
    };
    for (const Case c : {Case{"given G(x)", 0, 1}, Case{"dark", 1, 1}, Case{"spectrum", 0, 0}}) {
        SCOPED_TRACE(c.name);
        SetI(actiepanelhandle, ACTIEPANEL_DARK, c.dark);
        SetI(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, c.givenGeneration);
        ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
        const int N = currentCalcVars.mesh.N;
        ASSERT_GT(N, 0);
        ASSERT_GT(gp.nlambda, 1);
        EXPECT_TRUE(gp.flux.empty());
        EXPECT_TRUE(gp.generation.empty());
        EXPECT_LE(gp.alfaRows_us.size(), 2u);
        if (c.givenGeneration == 1 && c.dark == 0) {
            EXPECT_TRUE(gp.alfaMesh.empty());  // no rows laid out on this mesh
        } else {
            for (int k = 0; k < N; ++k) ASSERT_EQ(gp.alfa_us[static_cast<std::size_t>(k)].size(), std::size_t(gp.nlambda));
        }
        const double G = *std::max_element(gp.G.begin(), gp.G.begin() + N);
        if (c.dark == 1) {
            EXPECT_EQ(G, 0.0);
        } else {
            EXPECT_GT(G, 0.0);
        }
    }
}

// Each calculation reads its G(x) file as the file is then: a uniform profile of G gives q G W at
// short circuit, and after the file is rewritten with 2 G the next calculation gives twice that.
TEST_F(RealSolver, EachCalculationReadsItsGenerationFileAsItIsThen) {
    Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.0);
    SetI(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE, 1);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("veldo_real_solver_" + std::to_string(::getpid()) + ".gen"))
                                 .string();
    for (int times : {1, 2}) {
        SCOPED_TRACE(times);
        std::ofstream(path) << "0 " << times * 1e26 << "\n2 " << times * 1e26 << "\n";  // um, 1/(m3 s)
        wp.generationfile = path;
        JShortCircuit = 0.0;
        ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
        EXPECT_NEAR(std::fabs(JShortCircuit) / (times * qGW), 1.0, 0.01);
    }
    std::filesystem::remove(path);
}

TEST_F(RealSolver, IVCurveOfTheCalculation) {
    AskForTheLitSweepIn46Points();
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
    ASSERT_NE(nullptr, pointer_naar_huidige);
    const SimulationRecord& r = *pointer_naar_huidige;
    ASSERT_EQ(46, r.requests[REQUEST_IV].ndone);
    const IVParameterSet& p = r.ivparameters;
    EXPECT_NEAR(1.0, p.Jsc / qGW, 0.01);
    EXPECT_NEAR(0.6152, p.Voc, 0.003);
    EXPECT_NEAR(83.03, p.FF, 0.5);
    EXPECT_EQ(1, p.collectionefficiency);
    EXPECT_NEAR(99.83, p.eta, 0.5);
    // Continuity at every point: what leaves by the contacts is what is generated and not recombined.
    ASSERT_EQ(46u, r.ivcurrent.size());
    for (int i = 0; i < 46; ++i) {
        SCOPED_TRACE(::testing::Message() << "V = " << r.iv_as[i]);
        ASSERT_GT(r.TotalGen[i], 0.0);
        EXPECT_NEAR(std::fabs(r.ivcurrent[i]), std::fabs(r.TotalRec[i] - r.TotalGen[i]), 0.01 * r.TotalGen[i]);
    }
}

TEST_F(RealSolver, SweepCutAboveTheShortCircuitKeepsJscAndTheReverseBranch) {
    // The upward branch fails at 0.4 V; the branch from the short circuit down to -0.2 V follows.
    Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.0);
    SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 1);
    Set(actiepanelhandle, ACTIEPANEL_IV_START, -0.2);
    Set(actiepanelhandle, ACTIEPANEL_IV_STOP, 0.7);
    Set(actiepanelhandle, ACTIEPANEL_IV_INCREMENT, 0.1);
    SetI(actiepanelhandle, ACTIEPANEL_IV_POINTS, 10);
    const RealSolverFailingAt failing(0.4);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
    const SimulationRecord& r = *pointer_naar_huidige;
    ASSERT_EQ(6, r.requests[REQUEST_IV].ndone);  // -0.2 ... 0.3 V
    EXPECT_EQ(1, IVConvergenceFailure);
    EXPECT_EQ(1, RequestedSweepIncomplete);
    const std::vector<std::string> popups = ui::Headless()->transcript();
    ASSERT_EQ(1u, popups.size());
    EXPECT_NE(std::string::npos, popups[0].find("Convergence failure at V = 0.400000 Volt.\nI(V) calculation cut at "
                                                "V = 0.300000 Volt.\nThe I(V) calculation goes on with the other "
                                                "branch, from V = 0.000000 Volt."))
        << popups[0];
    // The photocurrent at 0 V and below: q G W, while the dark current is negligible.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(::testing::Message() << "V = " << r.iv_as[i]);
        EXPECT_NEAR(-0.2 + 0.1 * i, r.iv_as[i], 1e-9);
        EXPECT_NEAR(1.0, std::fabs(r.ivcurrent[i]) / qGW, 0.01);
    }
    EXPECT_EQ(1, r.ivparameters.Jscvalid);
    EXPECT_NEAR(1.0, r.ivparameters.Jsc / qGW, 0.01);
    // Continuity at every kept point, on both branches.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(::testing::Message() << "V = " << r.iv_as[i]);
        EXPECT_NEAR(std::fabs(r.ivcurrent[i]), std::fabs(r.TotalRec[i] - r.TotalGen[i]), 0.01 * r.TotalGen[i]);
    }
}

// Where the Gummel iterations stall (here from 0.45 V on), the sweep goes on with Gummel
// iterations before the coupling instead of being cut: every point of -0.2..0.7 V is computed, each
// holds continuity, the open-circuit voltage is the diode's, and the scheme is Gummel's again.
TEST_F(RealSolver, SweepWhereTheGummelIterationsStallGoesOnWithTheCoupledIteration) {
    AskForTheLitSweepIn46Points();
    ASSERT_EQ(11, parameterset1.convParas.couplingscheme);
    RealSolverWhoseGummelIterationsStallFrom stalling(0.45);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
    EXPECT_GT(stalling.otherScheme, 0);
    ExpectTheDiodesLitSweep(*pointer_naar_huidige);
}

// Where the Gummel iterations do not carry the light's switch-on at all, the light is switched on
// once more from the equilibrium with the fully coupled iteration, and the sweep goes on with it:
// the short circuit is the photocurrent q G W, every point of -0.2..0.7 V is computed and holds
// continuity, the open-circuit voltage is the diode's, and the scheme is Gummel's again at the end.
// Where the coupled iteration fails too, the calculation fails as before, with no point stored.
TEST_F(RealSolver, LightThatTheGummelIterationsDoNotSwitchOnIsSwitchedOnCoupled) {
    AskForTheLitSweepIn46Points();
    ASSERT_EQ(11, parameterset1.convParas.couplingscheme);
    {
        RealSolverFailingUnderLight gummelFails({11, 14});
        ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
        EXPECT_GT(gummelFails.otherScheme, 0);
        EXPECT_NEAR(1.0, std::fabs(JShortCircuit) / qGW, 0.01);
        ExpectTheDiodesLitSweep(*pointer_naar_huidige);
    }
    {
        RealSolverFailingUnderLight everySchemeFails({11, 13, 14});
        JShortCircuit = 1.0;
        EXPECT_EQ(-1, calculate(nullptr, nullptr, 0));
        EXPECT_EQ(0.0, JShortCircuit);
        EXPECT_EQ(1, CONVERGENTIEFALING);
        EXPECT_EQ(11, parameterset1.convParas.couplingscheme);
        EXPECT_EQ(11, currentCalcVars.calcParas->convParas.couplingscheme);
    }
}

// The real solver, except that under light every solve fails while the outer loop's potential
// update is not damped (a cell whose outer loop swings between two states under light); the refused
// solves are counted per scheme, and the damped solves in the dark and under light.
class RealSolverSwingingUnderLightUntilDamped : public RealSolverHook {
public:
    int SteadyStateSolve(CalculationVariables& cv) override {
        const int scheme = std::clamp(cv.calcParas->convParas.couplingscheme, 0, 15);
        const bool lit = cv.gp != nullptr && cv.gp->G[0] > 0.0;
        if (lit && !OuterPotentialDamped()) {
            ++refused[static_cast<std::size_t>(scheme)];
            return Fail(cv);
        }
        if (OuterPotentialDamped()) ++(lit ? dampedLit : dampedDark);
        return RealSteadyStateSolve(cv);
    }
    std::array<int, 16> refused{};
    int dampedLit = 0, dampedDark = 0;
};

// A light that the chosen scheme does not switch on is switched on once more under the chosen
// scheme, from the equilibrium, with the outer loop's potential update damped, and the calculation
// goes on so: after the chosen scheme has failed and before the other family is tried (its solves
// converge without the damping as before, and the plain other family costs as much where it fails),
// never in the dark before, and the damping ends with the calculation. The short circuit is the
// photocurrent q G W, every point of -0.2..0.7 V holds continuity, the open-circuit voltage is the
// diode's, and the chosen scheme is back at the end.
TEST_F(RealSolver, LightThatNoSchemeSwitchesOnIsSwitchedOnWithTheDampedPotential) {
    for (const int chosen : {11, 13}) {
        SCOPED_TRACE(::testing::Message() << "scheme " << chosen);
        AskForTheLitSweepIn46Points();
        const CouplingSchemeFor scheme(parameterset1.convParas, chosen);
        RealSolverSwingingUnderLightUntilDamped swinging;
        ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
        EXPECT_FALSE(OuterPotentialDamped());
        EXPECT_GT(swinging.refused[static_cast<std::size_t>(chosen)], 0);
        // Under 13 the coupled solve's own fallbacks run Gummel iterations: only under 11 is the
        // other family's scheme never run.
        if (chosen == 11) {
            EXPECT_EQ(0, swinging.refused[13]);
        }
        EXPECT_GT(swinging.dampedLit, 0);
        EXPECT_EQ(0, swinging.dampedDark);
        EXPECT_NEAR(1.0, std::fabs(JShortCircuit) / qGW, 0.01);
        EXPECT_NEAR(1.0, pointer_naar_huidige->ivparameters.Jsc / qGW, 0.01);
        ExpectTheDiodesLitSweep(*pointer_naar_huidige, chosen);
    }
}

// Where the chosen scheme fails with every retry it has, the walk or the light's switch-on goes on
// under the other scheme family from the last state kept (under the Gummel scheme, after Gummel
// iterations before the coupling, the fully coupled iteration; under the fully coupled scheme the
// Gummel iterations, then Gummel iterations before the coupling; a light that does not switch on
// under the one is switched on under the other), and the chosen scheme is back at the end: the short
// circuit is the photocurrent q G W, every point of -0.2..0.7 V is computed and holds continuity, and
// the open-circuit voltage is the diode's.
struct FallbackCase {
    const char* name;
    int chosen;
    std::vector<int> failing;  // the schemes that fail
    double from;               // V, from which they fail
    bool litOnly;              // and only under light
    int carrying;              // the scheme that carries the failed part
};

std::ostream& operator<<(std::ostream& os, const FallbackCase& c) { return os << c.name; }

class OtherSchemeFamily : public RealSolver, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(OtherSchemeFamily, CarriesWhatTheChosenSchemeCannot) {
    const FallbackCase& c = GetParam();
    AskForTheLitSweepIn46Points();
    const CouplingSchemeFor chosen(parameterset1.convParas, c.chosen);
    RealSolverWhoseSchemesFail failing(c.failing, c.from, c.litOnly);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
    EXPECT_GT(failing.converged[static_cast<std::size_t>(c.carrying)], 0);
    EXPECT_NEAR(1.0, std::fabs(JShortCircuit) / qGW, 0.01);
    EXPECT_NEAR(1.0, pointer_naar_huidige->ivparameters.Jsc / qGW, 0.01);
    ExpectTheDiodesLitSweep(*pointer_naar_huidige, c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OtherSchemeFamily,
    ::testing::Values(FallbackCase{"GummelAndGummelBeforeCouplingStall", 11, {11, 14}, 0.45, false, 13},
                      FallbackCase{"CoupledStalls", 13, {13, 14}, 0.45, false, 11},
                      FallbackCase{"CoupledDoesNotSwitchOnTheLight", 13, {13, 14}, -1e9, true, 11}),
    [](const ::testing::TestParamInfo<FallbackCase>& i) { return std::string(i.param.name); });

// The real solver, except that every solve under a scheme fails within a window of voltages (a
// scheme that stalls there); the refused and the converged solves are counted per scheme.
struct FailingWindow {
    int scheme;
    double from, to;  // V
};

class RealSolverFailingInWindows : public RealSolverHook {
public:
    explicit RealSolverFailingInWindows(std::vector<FailingWindow> windows) : windows_(std::move(windows)) {}
    int SteadyStateSolve(CalculationVariables& cv) override {
        const int scheme = cv.calcParas->convParas.couplingscheme;
        const auto at = static_cast<std::size_t>(std::clamp(scheme, 0, 15));
        for (const FailingWindow& w : windows_) {
            if (w.scheme == scheme && cv.Va > w.from - 1e-9 && cv.Va < w.to - 1e-9) {
                ++refused[at];
                return Fail(cv);
            }
        }
        const int r = RealSteadyStateSolve(cv);
        if (cv.iter_all != -1 && r != -1) ++converged[at];
        return r;
    }
    std::array<int, 16> refused{};
    std::array<int, 16> converged{};

private:
    std::vector<FailingWindow> windows_;
};

// Once only a scheme of the other family carried a walk of the sweep, the next walks start under
// it: a chosen scheme that stalls at every point from some voltage on is refused at one walk's
// tries, not at every point's (the 13 points past 0.45 V would cost at least 65 refused solves
// otherwise). Where the remembered scheme fails in turn, the chosen one carries the walk and the
// walks after it start under the chosen scheme again (the remembered one is refused at one walk's
// tries, its first try and its two other starting estimates, not at each of the 8 points past
// 0.55 V). The sweep is the diode's throughout: every point holds continuity, Jsc is q G W, Voc the
// diode law's.
struct MemoryCase {
    const char* name;
    int chosen;
    std::vector<FailingWindow> windows;
    int carrying;                               // the scheme that carries the walks past 0.45 V
    std::vector<std::pair<int, int>> refusals;  // each failing scheme's refused solves: one walk's tries
};

std::ostream& operator<<(std::ostream& os, const MemoryCase& c) { return os << c.name; }

class SchemeOfTheLastWalk : public RealSolver, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(SchemeOfTheLastWalk, StartsTheNextWalks) {
    const MemoryCase& c = GetParam();
    AskForTheLitSweepIn46Points();
    const CouplingSchemeFor chosen(parameterset1.convParas, c.chosen);
    RealSolverFailingInWindows failing(c.windows);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
    EXPECT_GE(failing.converged[static_cast<std::size_t>(c.carrying)], 3);
    for (const auto& [scheme, most] : c.refusals) {
        SCOPED_TRACE(scheme);
        const int refused = failing.refused[static_cast<std::size_t>(scheme)];
        EXPECT_GT(refused, 0);
        EXPECT_LE(refused, most);
    }
    EXPECT_NEAR(1.0, std::fabs(JShortCircuit) / qGW, 0.01);
    EXPECT_NEAR(1.0, pointer_naar_huidige->ivparameters.Jsc / qGW, 0.01);
    ExpectTheDiodesLitSweep(*pointer_naar_huidige, c.chosen);
}

// Under the Gummel scheme a try makes 5 solves (the step and its 4 halvings); under the fully
// coupled scheme each try may add its own retries (Gummel iterations before the coupling, and on
// the last one the coupled iteration after the Gummel iterations and with each carrier's own clamp).
INSTANTIATE_TEST_SUITE_P(
    Cases, SchemeOfTheLastWalk,
    ::testing::Values(
        MemoryCase{"GummelStalls", 11, {{11, 0.45, 1e9}}, 14, {{11, 5}}},
        MemoryCase{
            "GummelStallsThenTheOtherSchemeToo", 11, {{11, 0.45, 0.55}, {14, 0.55, 1e9}}, 11, {{11, 5}, {14, 15}}},
        MemoryCase{"CoupledStalls", 13, {{13, 0.45, 1e9}, {14, 0.45, 1e9}}, 11, {{13, 10}, {14, 10}}}),
    [](const ::testing::TestParamInfo<MemoryCase>& i) { return std::string(i.param.name); });

// The real solver, except that the schemes in `failing` fail from voltage V on, and that the scheme
// `ownWalk` converges near V only on a walk it made itself: a solve under it that starts from a state
// another scheme converged on less than 0.03 V away fails (as where the one scheme leaves a region
// that hardly any current reaches at a level out of the other's reach). Counts the solves of
// `ownWalk` that converge.
class RealSolverWhoseSchemeNeedsItsOwnWalk : public RealSolverHook {
public:
    RealSolverWhoseSchemeNeedsItsOwnWalk(std::vector<int> failing, int ownWalk, double V)
        : failing_(std::move(failing)), ownWalk_(ownWalk), V_(V) {}
    int SteadyStateSolve(CalculationVariables& cv) override {
        const int scheme = cv.calcParas->convParas.couplingscheme;
        const bool fails = std::find(failing_.begin(), failing_.end(), scheme) != failing_.end();
        if (fails && cv.Va > V_ - 1e-9) return Fail(cv);
        if (scheme == ownWalk_ && cv.Va > V_ - 0.1 && lastScheme_ != ownWalk_ && std::fabs(cv.Va - lastVa_) < 0.03)
            return Fail(cv);
        const int r = RealSteadyStateSolve(cv);
        if (cv.iter_all != -1 && r != -1) {
            lastScheme_ = scheme;
            lastVa_ = cv.Va;
            if (scheme == ownWalk_) ++ownWalkConverged;
        }
        return r;
    }
    int ownWalkConverged = 0;

private:
    std::vector<int> failing_;
    int ownWalk_;
    double V_;
    int lastScheme_ = -1;
    double lastVa_ = 0.0;
};

// Where the walk from the last point fails under every scheme, also under the other family from the
// state the chosen scheme left, the point is walked to once more from the branch's start under the
// other family and the branch goes on under it: the short circuit is the photocurrent q G W, every
// point of -0.2..0.7 V is computed and holds continuity, the open-circuit voltage is the diode's, and
// the chosen scheme is back at the end. With the walk from the last point alone the sweep is cut at
// 0.46 V. Where the walk from the start under the first scheme of the other family fails as well,
// the second one walks it (the "Second" cases; cut at 0.46 V with the first alone).
struct OwnWalkCase {
    const char* name;
    int chosen;
    std::vector<int> failing;  // the schemes that fail from 0.45 V on
    int ownWalk;               // the scheme that converges there only on a walk of its own
};

std::ostream& operator<<(std::ostream& os, const OwnWalkCase& c) { return os << c.name; }

class BranchWalkedAnew : public RealSolver, public ::testing::WithParamInterface<OwnWalkCase> {};

TEST_P(BranchWalkedAnew, UnderTheOtherFamilyFromTheBranchStart) {
    const OwnWalkCase& c = GetParam();
    AskForTheLitSweepIn46Points();
    const CouplingSchemeFor chosen(parameterset1.convParas, c.chosen);
    RealSolverWhoseSchemeNeedsItsOwnWalk hook(c.failing, c.ownWalk, 0.45);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
    EXPECT_GT(hook.ownWalkConverged, 0);
    EXPECT_NEAR(1.0, std::fabs(JShortCircuit) / qGW, 0.01);
    EXPECT_NEAR(1.0, pointer_naar_huidige->ivparameters.Jsc / qGW, 0.01);
    ExpectTheDiodesLitSweep(*pointer_naar_huidige, c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Cases, BranchWalkedAnew,
                         ::testing::Values(OwnWalkCase{"ChosenCoupled", 13, {13, 14}, 11},
                                           OwnWalkCase{"ChosenGummel", 11, {11, 13}, 14},
                                           OwnWalkCase{"ChosenCoupledSecond", 13, {13, 11}, 14},
                                           OwnWalkCase{"ChosenGummelSecond", 11, {11, 14}, 13}),
                         [](const ::testing::TestParamInfo<OwnWalkCase>& i) { return std::string(i.param.name); });

// Where every scheme fails, the walk is cut as before, with the message, under either chosen scheme,
// and the chosen scheme is back; where every scheme fails under light, the calculation fails.
TEST_F(RealSolver, WhereEverySchemeFailsTheSweepIsCutWithTheMessage) {
    for (const int scheme : {11, 13}) {
        SCOPED_TRACE(scheme);
        AskForTheLitSweepIn46Points();
        const CouplingSchemeFor chosen(parameterset1.convParas, scheme);
        {
            ui::Headless()->clearTranscript();
            RealSolverWhoseSchemesFail failing({11, 13, 14}, 0.45, false);
            ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
            const SimulationRecord& r = *pointer_naar_huidige;
            EXPECT_EQ(33, r.requests[REQUEST_IV].ndone);  // -0.2 ... 0.44 V
            EXPECT_EQ(1, IVConvergenceFailure);
            EXPECT_EQ(1, RequestedSweepIncomplete);
            const std::vector<std::string> popups = ui::Headless()->transcript();
            ASSERT_EQ(1u, popups.size());
            EXPECT_NE(std::string::npos,
                      popups[0].find("Convergence failure at V = 0.460000 Volt.\nI(V) calculation cut at "
                                     "V = 0.440000 Volt.\nThe I(V) calculation goes on with the other "
                                     "branch, from V = 0.000000 Volt."))
                << popups[0];
            EXPECT_EQ(scheme, parameterset1.convParas.couplingscheme);
            EXPECT_EQ(scheme, currentCalcVars.calcParas->convParas.couplingscheme);
        }
        {
            RealSolverWhoseSchemesFail failing({11, 13, 14}, -1e9, true);
            JShortCircuit = 1.0;
            EXPECT_EQ(-1, calculate(nullptr, nullptr, 0));
            EXPECT_EQ(0.0, JShortCircuit);
            EXPECT_EQ(1, CONVERGENTIEFALING);
            EXPECT_EQ(scheme, parameterset1.convParas.couplingscheme);
            EXPECT_EQ(scheme, currentCalcVars.calcParas->convParas.couplingscheme);
        }
    }
}

// A lit short circuit whose current disagrees with the balance of its own terms is refused after
// every light retry, and the calculation fails with the message that says why: the first line as
// for a short circuit that does not converge, then the refused state's current and its balance, one
// percent apart (the redraw puts the lit state's current at 0 V one percent off, as a state on a
// wrong branch would carry it); the balance is the diode's photocurrent q G W. No message of an
// earlier refusal is left for the next calculation's failure.
TEST_F(RealSolver, ShortCircuitRefusedForItsBalanceSaysWhy) {
    Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.0);
    const auto savedRedraw = runHooks.redraw;
    runHooks.redraw = [](CalculationVariables* state, int) {
        RefreshSolvedStateTerms(state);
        ExtractSolvedStateCurrents(state, -2);
        const bool lit = state->gp != nullptr && state->gp->G[0] > 0.0;
        if (lit && std::fabs(state->Va) < 1e-9) state->J_median *= 1.01;
    };
    ui::Headless()->clearTranscript();
    const int result = calculate(nullptr, nullptr, 0);
    runHooks.redraw = savedRedraw;
    EXPECT_EQ(-1, result);
    EXPECT_EQ(0.0, JShortCircuit);
    const std::vector<std::string> popups = ui::Headless()->transcript();
    ASSERT_EQ(1u, popups.size()) << ::testing::PrintToString(popups);
    const std::string first =
        "Calculating short circuit...: Convergence failure calculating for V = 0.000 Volt\nThe last state found, "
        "at V = 0.000 Volt, was refused: its current, ";
    ASSERT_EQ(first, popups[0].substr(0, first.size())) << popups[0];
    double current = 0.0, balance = 0.0;
    ASSERT_EQ(2, std::sscanf(popups[0].c_str() + first.size(),
                             "%lf mA/cm2, disagrees with the balance of its own terms, %lf mA/cm2", &current, &balance))
        << popups[0];
    EXPECT_NEAR(1.0, std::fabs(balance) / qGW, 0.01);
    EXPECT_NEAR(1.01, current / balance, 2e-3) << popups[0];
    EXPECT_NE(std::string::npos, popups[0].find(" mA/cm2, also when solved more finely.")) << popups[0];

    // The next calculation's failure (a short circuit that does not converge) tells no refusal.
    ui::Headless()->clearTranscript();
    {
        RealSolverFailingUnderLight everySchemeFails({11, 13, 14});
        EXPECT_EQ(-1, calculate(nullptr, nullptr, 0));
    }
    ASSERT_EQ(1u, ui::Headless()->transcript().size());
    EXPECT_EQ("Calculating short circuit...: Convergence failure calculating for V = 0.000 Volt",
              ui::Headless()->transcript()[0]);
}

}  // namespace

namespace {

// A short circuit that does not converge when the light comes at once, or in the ramp's steps of
// 2.5 decades, is reached in smaller steps of the light, on the fixed mesh and on the adaptive one
// (where the whole light is tried first, then the ramp on the equilibrium's mesh): the photocurrent
// of the cell is q G W.
class LightInSmallerSteps : public RealSolver, public ::testing::WithParamInterface<int> {};

TEST_P(LightInSmallerSteps, ShortCircuitIsReached) {
    SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, GetParam());
    Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.0);
    RealSolverWithLightStepLimit limited;
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
    EXPECT_GT(limited.refused, 0);
    EXPECT_NEAR(1.0, std::fabs(JShortCircuit) / qGW, 0.01);
    // The mesh setting is the user's again.
    int adaptive = -1;
    ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, adaptive);
    EXPECT_EQ(GetParam(), adaptive);
    EXPECT_EQ(parameterset1.convParas.recalculate_mesh, kortsluitcv.calcParas->convParas.recalculate_mesh);
}

INSTANTIATE_TEST_SUITE_P(Mesh, LightInSmallerSteps, ::testing::Values(0, 1));

}  // namespace
