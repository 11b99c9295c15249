// A lit calculation of a cell whose middle layer (no recombination, 0.5 um) lies between two layers
// whose valence bands are 1.5 eV below its own: the holes the light generates there can leave only
// by emission over those steps, which at the valence band's effective density of states carries some
// 1e-20 of their generation. No steady state exists within the model's statistics: the calculation
// is refused before any solve under light, with the reason in the log, instead of after every retry.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "control/calculate.h"
#include "control/run_controls.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_numericalpanel.h"
#include "model/run_hooks.h"
#include "tests/control/calculation_fixture.h"
#include "tests/support/device_fixture.h"
#include "ui/headless.h"

namespace {

int retries = 0;
void CountRetry(const std::string&) { ++retries; }

class ShutInLight : public controltest::ControlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ControlTest::SetUp());
        // Middle: chi 4.0 eV, Eg 1.0 eV; sides: conduction band 0.2 eV lower, valence band 1.5 eV lower.
        const devicetest::LayerSpec side = devicetest::Banded(0.2e-6, 2.3, 4.2);
        auto input = devicetest::FlatBandInput({side, devicetest::Banded(0.5e-6, 1.0, 4.0), side}, 300.0);
        parameterset1_to_2(&zonnecel, input.get());
        parameterset1.convParas = input->convParas;
        ErrorMessageMode = 0;
        SuppressDisplayUpdating = 0;
        workpointFromPreviousBatch = 0;
        // The constant generation model: 2e16 photons per cm2 and s over the 0.9 um.
        ActualModelParameters[ModelNumberToActualParametersIndex(21)].values[0] = 2e16;
        for (auto [control, value] :
             {std::pair{ACTIEPANEL_DARK, 0}, std::pair{ACTIEPANEL_GENERATION_MODE, 1},
              std::pair{ACTIEPANEL_GENERATION_SOURCE, 0}, std::pair{ACTIEPANEL_LIGHT_RAMP_STEPS, 5},
              std::pair{ACTIEPANEL_PAUSE, 0}, std::pair{ACTIEPANEL_IV_ON, 0}, std::pair{ACTIEPANEL_CV_ON, 0},
              std::pair{ACTIEPANEL_CF_ON, 0}, std::pair{ACTIEPANEL_QE_ON, 0}})
            ASSERT_GE(ui::SetCtrlVal(actiepanelhandle, control, value), 0) << control;
        wp.generationfromfile = 0;
        ASSERT_GE(ui::SetCtrlVal(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 1), 0);
        ASSERT_GE(ui::SetCtrlVal(numericalpanelhandle, NUMERICALPANEL_PREVIOUS_WORKPOINT, 0), 0);
        ASSERT_GE(ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.0), 0);
        ui::Headless()->clearTranscript();
        retries = 0;
        runHooks.pointRetry = CountRetry;
    }
    void TearDown() override {
        runHooks.pointRetry = nullptr;
        controltest::ResetSolverStates();
        ControlTest::TearDown();
    }
};

TEST_F(ShutInLight, IsRefusedBeforeTheLightIsSwitchedOnAndSaysWhy) {
    EXPECT_EQ(calculate(nullptr, nullptr, 0), -1);
    EXPECT_EQ(CONVERGENTIEFALING, 1);
    EXPECT_EQ(retries, 0);
    std::string said;
    for (const std::string& line : ui::Headless()->transcript()) said += line + "\n";
    EXPECT_NE(said.find("The holes that the light generates in"), std::string::npos) << said;
    EXPECT_NE(said.find("valence band steps 1.50 eV and 1.50 eV"), std::string::npos) << said;
    EXPECT_NE(said.find("no steady state under this light"), std::string::npos) << said;
}

}  // namespace
