// The iteration limit of the two coupled Newton iterations: what each failure mode returns and
// records, and the message it gives (its title, its lines and their number format).
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "characteristics/bias_steps.h"
#include "model/light_settings.h"
#include "solver/coupled_iteration.h"
#include "solver/mesh_refinement.h"
#include "solver/outer_iteration.h"
#include "tests/support/device_fixture.h"
#include "ui/format.h"
#include "ui/headless.h"

using namespace devicetest;

namespace {

struct ModeCase {
    const char* name;
    int mode;
    bool message;
    int result;  // 0: the state of the last step accepted (records the limit + 1), -1: failed
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c) { return os << c.name; }

// The junction in equilibrium with both coupled iterations limited to one step, ending by `mode`.
std::unique_ptr<Device> JunctionOfOneStep(int mode) {
    auto dev = JunctionInEquilibrium(1e-16);
    if (dev == nullptr) return nullptr;
    ConvergenceParameters& s = dev->calc->convParas;
    s.maxiter_psi = 0;
    s.maxiter_n = 0;
    s.exceed_psi = mode;
    s.exceed_n = mode;
    return dev;
}

class CoupledLimitMessage : public ::testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override {
        dev = JunctionOfOneStep(GetParam().mode);
        ASSERT_NE(dev, nullptr);
        ConvergenceParameters& s = dev->calc->convParas;
        s.recalculate_mesh = 0;
        // The other limits and modes play no part.
        s.maxiter_p = 1000;
        s.exceed_p = 3;
        // A bias estimate that the state does not satisfy yet: one step does not converge.
        volgende_schatting(dev->cv.get(), 0.3, 0.3);
        ui::Headless()->clearTranscript();
    }
    static std::string Number(double v) { return ui::Format("%f[e2p2w10]", v); }
    // The transcript: nothing, or exactly the one message expected when the mode gives one.
    static void ExpectSaid(const std::string& expected) {
        const auto& said = ui::Headless()->transcript();
        if (!GetParam().message) {
            EXPECT_TRUE(said.empty());
            return;
        }
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], expected);
    }
    std::unique_ptr<Device> dev;
};

TEST_P(CoupledLimitMessage, FullyCoupled) {
    const ModeCase& c = GetParam();
    CalculationVariables& cv = *dev->cv;
    int steps = 0;
    EXPECT_EQ(fully_coupled_iteration(cv, &steps), c.result);
    const int record = c.result == 0 ? 1 : -1;
    EXPECT_EQ(cv.iter_psi, record);
    EXPECT_EQ(cv.iter_u, record);
    EXPECT_EQ(cv.iter_v, record);
    EXPECT_GT(cv.max_dpsi, 1e-3);  // the step did not converge
    ExpectSaid(
        "Coupled solution did not converge: Max no of iterations exceeded during fully coupled "
        "calculation of variables psi, u and v\nIteration count: 0\nmaximum psi : " +
        Number(cv.max_dpsi) + "\nmaximum dEFn: " + Number(cv.max_dEFn) + "\nmaximum dEFp: " + Number(cv.max_dEFp) +
        "\nNumber of sparse elements: 0");
}

TEST_P(CoupledLimitMessage, Lumped) {
    const ModeCase& c = GetParam();
    CalculationVariables& cv = *dev->cv;
    int steps = -1;
    EXPECT_EQ(dc_Gummel_iteration_uv(cv, &steps), c.result);
    const int record = c.result == 0 ? 1 : -1;
    EXPECT_EQ(cv.iter_u, record);
    EXPECT_EQ(cv.iter_v, record);
    EXPECT_EQ(steps, 2);  // one trial count per carrier update
    ExpectSaid(
        "Carrier densities did not converge: Max no of iterations exceeded during "
        "Gummel-calculation of variables u and v (lumped)\nIteration count: 0\nmaximum dEFn: " +
        Number(cv.max_dEFn) + "\nmaximum dEFp: " + Number(cv.max_dEFp) + "\nNumber of sparse elements: 0");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CoupledLimitMessage,
    ::testing::Values(ModeCase{"FailWithMessage", 1, true, -1}, ModeCase{"FailSilently", 2, false, -1},
                      ModeCase{"AcceptWithMessage", 3, true, 0}, ModeCase{"AcceptSilently", 4, false, 0},
                      ModeCase{"ModeZeroFails", 0, false, -1}, ModeCase{"ModeFiveFails", 5, false, -1}),
    [](const ::testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

// After a step that has not converged the fully coupled iteration refines the mesh (only with the
// adaptive mesh on) and runs the trap loop, also after the last step allowed; a state that
// converges in step 0 gets neither.
class AfterTheStep : public ::testing::Test {
protected:
    void SetUp() override {
        dev = JunctionOfOneStep(4);
        ASSERT_NE(dev, nullptr);
        IPV_Mode = 1;  // the trap loop then counts its passes, also without a defect level
        Generation_Mode = 0;
        dev->cv->iter_Ft = -5;
    }
    void TearDown() override { IPV_Mode = 0; }
    // One step from a 0.3 V estimate with the adaptive mesh on or off.
    void OneStep(int adaptive) {
        dev->calc->convParas.recalculate_mesh = adaptive;
        volgende_schatting(dev->cv.get(), 0.3, 0.3);
        int steps = 0;
        ASSERT_EQ(fully_coupled_iteration(*dev->cv, &steps), 0);
        ASSERT_EQ(dev->cv->iter_psi, 1);  // the limit passed, accepted
    }
    std::unique_ptr<Device> dev;
};

TEST_F(AfterTheStep, FixedMeshKeepsItsNodesAndTheTrapLoopRuns) {
    const MeshData before = dev->cv->mesh;
    OneStep(0);
    EXPECT_EQ(dev->cv->iter_Ft, 1);
    EXPECT_EQ(dev->cv->mesh.N, before.N);
    EXPECT_EQ(dev->cv->mesh.x, before.x);
    // What a refinement of this state would do is what the adaptive iteration does below.
    ASSERT_EQ(RecalculateIntervals(*dev->cv), 1);
}

TEST_F(AfterTheStep, AdaptiveMeshIsRefinedOnceAfterTheLastStep) {
    IPV_Mode = 0;  // the twin's equilibrium as the fixture's
    auto twin = JunctionInEquilibrium(1e-16);
    ASSERT_NE(twin, nullptr);
    IPV_Mode = 1;
    twin->calc->convParas = dev->calc->convParas;
    twin->calc->convParas.recalculate_mesh = 0;
    volgende_schatting(twin->cv.get(), 0.3, 0.3);
    int steps = 0;
    fully_coupled_iteration(*twin->cv, &steps);
    ASSERT_EQ(RecalculateIntervals(*twin->cv), 1);

    OneStep(1);
    EXPECT_EQ(dev->cv->iter_Ft, 1);
    ASSERT_EQ(dev->cv->mesh.N, twin->cv->mesh.N);
    EXPECT_EQ(dev->cv->mesh.x, twin->cv->mesh.x);
    EXPECT_EQ(dev->cv->psi, twin->cv->psi);
}

// A refinement refused for the node limit (a maximum ratio just above 1 asks for five nodes in
// nearly every interval) leaves the mesh as it is, clears the mesh warning, and the iteration goes
// on; the outer iteration treats a refusal alike.
TEST_F(AfterTheStep, RefusedRefinementKeepsTheMeshAndClearsTheWarning) {
    CalculationVariables& cv = *dev->cv;
    cv.calcParas->convParas.max_ratio = 1.0001;
    const MeshData before = cv.mesh;
    issueMeshWarning = 1;
    OneStep(1);
    EXPECT_EQ(issueMeshWarning, 0);
    EXPECT_EQ(cv.mesh.N, before.N);
    EXPECT_EQ(cv.mesh.x, before.x);

    issueMeshWarning = 1;
    ConvergenceParameters& s = cv.calcParas->convParas;
    s.couplingscheme = 11;
    s.maxiter = 3;
    dc_Gummel_iteration_all(cv);
    EXPECT_EQ(issueMeshWarning, 0);
    EXPECT_EQ(cv.mesh.N, before.N);
}

TEST_F(AfterTheStep, SolvedStateGetsNoRefinementAndNoTrapLoop) {
    CalculationVariables& cv = *dev->cv;
    cv.calcParas->convParas.recalculate_mesh = 1;
    const MeshData before = cv.mesh;
    int steps = 0;
    ASSERT_EQ(fully_coupled_iteration(cv, &steps), 0);
    EXPECT_EQ(cv.iter_psi, 0);
    EXPECT_EQ(cv.iter_Ft, -5);
    EXPECT_EQ(cv.mesh.N, before.N);
}

// The number fields of the messages: exponent notation, two decimals, two exponent digits,
// right-aligned in ten characters.
TEST(CoupledLimitNumbers, ExponentFieldOfTen) {
    EXPECT_EQ(ui::Format("%f[e2p2w10]", 0.5), "  5.00e-01");
    EXPECT_EQ(ui::Format("%f[e2p2w10]", -1250.0), " -1.25e+03");
}

}  // namespace
