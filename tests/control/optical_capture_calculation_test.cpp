// A whole calculation of a cell whose defect level captures light (cross sections from the model):
// equilibrium, short circuit, working point and a short I-V sweep under a spectrum from a file, on
// the fixed mesh (short circuit through the light ramp) and on the adaptive mesh, and in the dark.
// Every state is finite, under light the level has optical emission rates, in the dark none.
// With a given generation profile the optical capture cannot be calculated: refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include <unistd.h>

#include "control/calculate.h"
#include "model/calculation_variables.h"
#include "model/conversions.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_numericalpanel.h"
#include "model/light_settings.h"
#include "model/recombination_data.h"
#include "tests/characteristics/sweep_fixture.h"
#include "tests/control/calculation_fixture.h"
#include "tests/support/defect_fixture.h"
#include "ui/headless.h"

namespace {

struct Case {
    const char* name;
    int dark;
    int adaptiveMesh;
};

class OpticalCaptureCell : public controltest::ControlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ControlTest::SetUp());
        // One directory per process: the cases run side by side as separate processes.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("veldo_optcapt_calculation_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        savedIPV = IPV_Mode;
        savedGeneration = Generation_Mode;

        // The p-n junction with a midgap acceptor level in the p layer that captures light.
        auto input = devicetest::FlatBandInput({sweeptest::Silicon(0.0, 1e22), sweeptest::Silicon(1e23, 0.0)}, 300.0);
        devicetest::DefectSpec defect;
        defect.levels = {devicetest::LevelSpec{DEFLEVTYPE_0_MIN, 1e-19, 1e-19, 0.56, EREF_ABOVE_EV}};
        defect.Nt = 1e20;
        devicetest::AddDefect(*input, 0, defect);
        for (OpticalCaptureProperties* o : {&input->cellParas.layer[0].srh[0][0].optCaptElectrons,
                                            &input->cellParas.layer[0].srh[0][0].optCaptHoles}) {
            o->enabled = 1;
            o->fromModel = 1;
        }
        parameterset1_to_2(&zonnecel, input.get());
        parameterset1.convParas = input->convParas;
        IPV_Mode = 1;
        Generation_Mode = 0;
        ErrorMessageMode = 0;
        SuppressDisplayUpdating = 0;
        workpointFromPreviousBatch = 0;

        // A spectrum of seven wavelengths, above and below the gap, 200 W/m2 each.
        const std::filesystem::path spectrum = dir / "light.spe";
        std::ofstream(spectrum) << "400 200\n600 200\n800 200\n1000 200\n1200 200\n1400 200\n1600 200\n";
        wp.spectrumfile = spectrum.string();
        SetI(actiepanelhandle, ACTIEPANEL_DARK, 0);
        SetI(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 0);
        SetI(actiepanelhandle, ACTIEPANEL_SPECTRUM_SOURCE, 1);
        SetI(actiepanelhandle, ACTIEPANEL_CUTOFF, 0);
        Set(actiepanelhandle, ACTIEPANEL_ND, 0.0);
        SetI(actiepanelhandle, ACTIEPANEL_LIGHT_RAMP_STEPS, 5);
        SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 0);
        SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 0);
        SetI(numericalpanelhandle, NUMERICALPANEL_PREVIOUS_WORKPOINT, 0);
        for (int c : {ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON}) SetI(actiepanelhandle, c, 0);
        Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.3);
        SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 1);
        Set(actiepanelhandle, ACTIEPANEL_IV_START, 0.0);
        Set(actiepanelhandle, ACTIEPANEL_IV_STOP, 0.4);
        Set(actiepanelhandle, ACTIEPANEL_IV_INCREMENT, 0.2);
        SetI(actiepanelhandle, ACTIEPANEL_IV_POINTS, 3);
    }
    void TearDown() override {
        IPV_Mode = savedIPV;
        Generation_Mode = savedGeneration;
        controltest::ResetSolverStates();
        std::filesystem::remove_all(dir);
        ControlTest::TearDown();
    }

    std::filesystem::path dir;
    int savedIPV = 0, savedGeneration = 0;
};

class OpticalCaptureCalculation : public OpticalCaptureCell, public ::testing::WithParamInterface<Case> {};

// The largest optical emission rate of the level in a state; every stored quantity of the level
// and every variable of the state finite, the occupations within [0, 1].
double LargestOpticalRate(const CalculationVariables& cv, const char* state) {
    SCOPED_TRACE(state);
    for (int k = 0; k < cv.mesh.N; ++k) {
        EXPECT_TRUE(std::isfinite(cv.psi[k]) && std::isfinite(cv.u[k]) && std::isfinite(cv.v[k])) << k;
    }
    const RecData& r = cv.rdata[0][0][0].at(0);
    double largest = 0.0;
    EXPECT_EQ(r.f_t.size(), r.g_n_max.size());
    for (std::size_t j = 0; j < r.f_t.size(); ++j) {
        EXPECT_TRUE(r.f_t[j] >= 0.0 && r.f_t[j] <= 1.0) << j << ": " << r.f_t[j];
        EXPECT_TRUE(std::isfinite(r.g_n_max[j]) && r.g_n_max[j] >= 0.0) << j;
        EXPECT_TRUE(std::isfinite(r.g_p_max[j]) && r.g_p_max[j] >= 0.0) << j;
        largest = std::max({largest, r.g_n_max[j], r.g_p_max[j]});
    }
    return largest;
}

TEST_P(OpticalCaptureCalculation, RunsThroughEveryStage) {
    const Case& c = GetParam();
    SetI(actiepanelhandle, ACTIEPANEL_DARK, c.dark);
    SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, c.adaptiveMesh);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
    EXPECT_EQ(0, CONVERGENTIEFALING);
    EXPECT_TRUE(std::isfinite(JShortCircuit));
    EXPECT_TRUE(std::isfinite(JWorkingPoint));

    ASSERT_NE(nullptr, pointer_naar_huidige);
    const SimulationRecord& record = *pointer_naar_huidige;
    ASSERT_EQ(3, record.requests[REQUEST_IV].ndone);
    for (double j : record.ivcurrent) EXPECT_TRUE(std::isfinite(j));

    EXPECT_EQ(0.0, LargestOpticalRate(evenwichtcv, "equilibrium"));
    const double shortCircuit = LargestOpticalRate(kortsluitcv, "short circuit");
    const double workingPoint = LargestOpticalRate(werkpuntcv, "working point");
    if (c.dark) {
        EXPECT_EQ(0.0, shortCircuit);
        EXPECT_EQ(0.0, workingPoint);
        EXPECT_EQ(0.0, JShortCircuit);
    } else {
        EXPECT_GT(shortCircuit, 0.0);
        EXPECT_GT(workingPoint, 0.0);
        EXPECT_GT(std::fabs(JShortCircuit), 1.0);  // mA/cm2 from the band absorption
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpticalCaptureCalculation,
                         ::testing::Values(Case{"LitFixedMesh", 0, 0}, Case{"LitAdaptiveMesh", 0, 1},
                                           Case{"Dark", 1, 0}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The trap loop takes the optical emission of the levels from the light entering the cell, which
// a given generation profile does not describe.
TEST_F(OpticalCaptureCell, WithAGivenGenerationProfileIsRefused) {
    SetI(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 1);
    ui::Headless()->clearTranscript();
    currentCalcVars.iter_all = 7;
    EXPECT_EQ(-1, calculate(nullptr, nullptr, 0));
    ASSERT_EQ(1u, ui::Headless()->transcript().size()) << ::testing::PrintToString(ui::Headless()->transcript());
    EXPECT_EQ(ui::Headless()->transcript()[0],
              "Calculating the generation...: Optical capture by defect levels needs the generation computed from "
              "the illumination; with a given generation profile G(x) nothing is calculated.");
    EXPECT_EQ(7, currentCalcVars.iter_all);  // nothing was solved
    EXPECT_EQ(nullptr, pointer_naar_huidige);
}

// On the fixed mesh the short circuit is reached by raising the light in steps. The trap loop takes
// the fluxes, the optical emission of the levels and the generation from the light that enters the
// cell, so that is the light raised, and the profile follows it.
TEST_F(OpticalCaptureCell, LightRampRaisesTheLightEnteringTheCell) {
    controltest::NotingFake fake;
    const fakesolver::FakeDiodeSolver::Installed installed(fake);
    SetI(actiepanelhandle, ACTIEPANEL_LIGHT_RAMP_STEPS, 3);
    SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 0);
    Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.0);
    std::vector<double> incoming, generation, flux;
    fake.onSolve = [&] {
        const GenerationParameters& gp = generatieparameters;
        incoming.push_back(std::accumulate(gp.incomingFlux_us.begin(), gp.incomingFlux_us.end(), 0.0));
        generation.push_back(gp.G[5]);                                                  // a node of the p layer
        flux.push_back(gp.flux[static_cast<std::size_t>(currentCalcVars.mesh.N) + 5]);  // 600 nm there
    };
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
    ASSERT_EQ(3u, incoming.size());
    ASSERT_GT(generation[2], 0.0);
    for (int k = 0; k < 3; ++k) {
        const double f = std::pow(10.0, -10.0 + 5.0 * k);
        EXPECT_NEAR(f, incoming[k] / incoming[2], 1e-12 * f) << k;
        EXPECT_NEAR(f, flux[k] / flux[2], 1e-9 * f) << k;
        EXPECT_NEAR(f, generation[k] / generation[2], 1e-9 * f) << k;
    }
}

}  // namespace
