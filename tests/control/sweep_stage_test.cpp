// The C-f and QE steps of a calculation with the real solver, on the cell that collects every
// absorbed photon (p 1 um NA 1e16 cm^-3 / n 1 um ND 1e17 cm^-3, no recombination, the left contact
// passing holes only and the right electrons only; both layers absorb
// alpha = 1e7 exp(-(lambda - 400 nm) / 80 nm) /m; light through a right-contact filter of
// transmission 0.9, nothing reflected) under a spectrum of 10 W/m2 bands every 30 nm from 400 to
// 1000 nm. Its short-circuit current is q times the absorbed photons, and its QE, a linear device's,
// adds up over the bands to that current.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "characteristics/cf_sweep.h"
#include "characteristics/qe_sweep.h"
#include "control/calculate.h"
#include "model/conversions.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_numericalpanel.h"
#include "model/simulation_record.h"
#include "tests/control/calculation_fixture.h"
#include "tests/support/device_fixture.h"
#include "ui/headless.h"

namespace {

double Alpha(double lambda) { return 1e7 * std::exp(-(lambda - 400.0) / 80.0); }
double Absorbed(double lambda) { return 0.9 * (1.0 - std::exp(-Alpha(lambda) * 2e-6)); }

class SweepStage : public controltest::ControlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ControlTest::SetUp());
        // One directory per test: ctest runs the tests of a fixture side by side.
        dir = std::filesystem::path(::testing::TempDir()) /
              (std::string("sweep_stage_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        const std::string absorption = (dir / "alpha.abs").string();
        const std::string spectrum = (dir / "bands.spe").string();
        {
            std::ofstream a(absorption), s(spectrum);
            for (int l = 400; l <= 1000; l += 10) a << l << "\t" << Alpha(l) << "\n";
            for (int l = 400; l <= 1000; l += 30) s << l << "\t10\n";
        }
        auto input =
            devicetest::FlatBandInput({devicetest::Doped(1e-6, 0.0, 1e22), devicetest::Doped(1e-6, 1e23, 0.0)}, 300.0,
                                      devicetest::ContactSpec{0, 0.0, 1e5}, devicetest::ContactSpec{0, 1e5, 0.0});
        for (int l = 0; l < 2; ++l) {
            LayerAbsorption& a = input->cellParas.layer[l].material.absorption;
            a.absorptionsourceA = 1;
            a.absorptionfileA = absorption;
        }
        ContactParameters& entry = input->cellParas.rightContact;
        entry.opticalFilter = 1;
        entry.wavelengthIndependent = 1;
        entry.transmission = 1;
        entry.filterValue = 0.9;
        parameterset1_to_2(&zonnecel, input.get());
        parameterset1.convParas = input->convParas;
        ErrorMessageMode = 0;
        SuppressDisplayUpdating = 0;
        workpointFromPreviousBatch = 0;
        wp.spectrumfile = spectrum;
        SetI(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 0);
        SetI(actiepanelhandle, ACTIEPANEL_SPECTRUM_SOURCE, 1);
        SetI(actiepanelhandle, ACTIEPANEL_LIGHT_RAMP_STEPS, 5);
        SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 0);
        SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 0);
        SetI(numericalpanelhandle, NUMERICALPANEL_PREVIOUS_WORKPOINT, 0);
        for (int c : {ACTIEPANEL_IV_ON, ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON})
            SetI(actiepanelhandle, c, 0);
        Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.0);
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        controltest::ResetSolverStates();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        ControlTest::TearDown();
    }
    void RequestQE(int n) {
        SetI(actiepanelhandle, ACTIEPANEL_QE_ON, 1);
        Set(actiepanelhandle, ACTIEPANEL_QE_START, 400.0);
        Set(actiepanelhandle, ACTIEPANEL_QE_STOP, 1000.0);
        SetI(actiepanelhandle, ACTIEPANEL_QE_POINTS, n);
    }
    void RequestCf(int n) {
        SetI(actiepanelhandle, ACTIEPANEL_CF_ON, 1);
        Set(actiepanelhandle, ACTIEPANEL_CF_START, 1e3);
        Set(actiepanelhandle, ACTIEPANEL_CF_STOP, 1e5);
        SetI(actiepanelhandle, ACTIEPANEL_CF_POINTS, n);
    }
    static std::string Line() {
        std::string s;
        ui::GetCtrlVal(ebpanelhandle, EBPANEL_POINT_STATUS, s);
        return controltest::Trimmed(s);
    }
    std::vector<std::string> Popups() const { return ui::Headless()->transcript(); }

    std::filesystem::path dir;
};

// Jsc of an I-V sweep is q times the photons absorbed from the spectrum, and so is the sum of the
// QE over the bands; under the bias light the QE is that of the dark cell.
TEST_F(SweepStage, QEAddsUpToTheShortCircuitCurrentUnderAnyBiasLight) {
    double expected = 0.0;  // mA/cm2
    for (int l = 400; l <= 1000; l += 30) expected += 1.602e-20 * Absorbed(l) * 5.035e15 * l * 10.0;
    SetI(actiepanelhandle, ACTIEPANEL_DARK, 0);
    SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 1);
    Set(actiepanelhandle, ACTIEPANEL_IV_START, -0.1);
    Set(actiepanelhandle, ACTIEPANEL_IV_STOP, 0.1);
    Set(actiepanelhandle, ACTIEPANEL_IV_INCREMENT, 0.1);
    SetI(actiepanelhandle, ACTIEPANEL_IV_POINTS, 3);
    RequestQE(21);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(Popups());
    const SimulationRecord& lit = *pointer_naar_huidige;
    EXPECT_NEAR(expected, lit.ivparameters.Jsc, 0.005 * expected);
    ASSERT_EQ(21, lit.requests[REQUEST_QE].ndone);
    double fromQE = 0.0;
    for (int i = 0; i < 21; ++i) fromQE += 1.602e-20 * 0.01 * lit.qe[i] * 5.035e15 * lit.qe_as[i] * 10.0;
    EXPECT_NEAR(lit.ivparameters.Jsc, fromQE, 0.005 * lit.ivparameters.Jsc);
    EXPECT_EQ("quantum efficiency done; V = 0.000000 Volt", Line());
    const std::vector<double> litQE = lit.qe;

    // The dark cell: the sign of its photocurrent from a short circuit under the light, which
    // leaves no short-circuit current behind.
    SetI(actiepanelhandle, ACTIEPANEL_DARK, 1);
    SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 0);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(Popups());
    EXPECT_EQ(0.0, JShortCircuit);
    EXPECT_EQ(1, wp.dark);
    const SimulationRecord& dark = *pointer_naar_huidige;
    ASSERT_EQ(21, dark.requests[REQUEST_QE].ndone);
    for (int i = 0; i < 21; ++i) EXPECT_NEAR(litQE[i], dark.qe[i], 0.005 * litQE[i]) << dark.qe_as[i];
}

// A stop at a pause inside the C-f sweep ends the calculation as a stop at any other pause does:
// no C-f curve, and the QE sweep after it does not run.
TEST_F(SweepStage, StopInsideTheCfSweepEndsTheCalculation) {
    SetI(actiepanelhandle, ACTIEPANEL_DARK, 1);
    RequestCf(4);
    RequestQE(3);
    SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 1);
    for (int i = 0; i < 2; ++i) {  // before the sweep and before its second point; the third stops
        ui::HeadlessBackend::UserAction a;
        a.panel = acpanelhandle;
        a.control = ACPANEL_CONTINUE;
        ui::Headless()->pushUserAction(a);
    }
    EXPECT_EQ(-1, calculate(nullptr, nullptr, 0));
    const SimulationRecord& r = *pointer_naar_huidige;
    EXPECT_EQ(0, r.requests[REQUEST_CF].ndone);
    EXPECT_TRUE(r.cf_as.empty());
    EXPECT_TRUE(r.qe.empty());
    EXPECT_EQ(0, r.requests[REQUEST_QE].ndone);
}

TEST_F(SweepStage, CfCurveOfTheWorkingPointThenTheQE) {
    SetI(actiepanelhandle, ACTIEPANEL_DARK, 1);
    RequestCf(3);
    RequestQE(2);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(Popups());
    const SimulationRecord& r = *pointer_naar_huidige;
    EXPECT_EQ(3, r.requests[REQUEST_CF].ndone);
    ASSERT_EQ(3u, r.cfcap.size());
    EXPECT_GT(r.cfcap[0], 0.0);
    EXPECT_EQ(2, r.requests[REQUEST_QE].ndone);
    EXPECT_EQ(0, RequestedSweepIncomplete);
}

}  // namespace
