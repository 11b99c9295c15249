// The curve-fitting run with the real solver: the radiative diode (p 1 um NA 1e16 cm^-3 / n 1 um
// ND 1e17 cm^-3, K 1e-10 cm3/s, the left contact passing holes only and the right electrons only)
// under a uniform generation of 1e21 cm^-3 s^-1, whose I-V curve follows the ideal diode with a
// photocurrent of q G W = 32.04 mA/cm2 over W = 2 um. A curve calculated at Rs = 1 Ohm cm2 is
// saved as an I-V file and loaded as the measurement; a fit of Rs alone from 0.7 Ohm cm2 finds
// the resistance the curve was made with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "control/calculate.h"
#include "fitting/curve_fitter.h"
#include "fitting/master_slave.h"
#include "fitting/measurements.h"
#include "fitting/run.h"
#include "fitting/search.h"
#include "model/calculation_variables.h"
#include "model/conversions.h"
#include "model/curve_fitter.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_numericalpanel.h"
#include "model/model_table.h"
#include "results/writers.h"
#include "script/math_routines.h"
#include "tests/control/calculation_fixture.h"
#include "tests/support/device_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"

namespace {

constexpr double kQGW = 32.04;       // mA/cm2: 1.602e-19 C x 1e21 cm^-3 s^-1 x 2e-4 cm
constexpr double kJ0 = 1.54733e-10;  // mA/cm2: q K ni^2 W of the cell
constexpr double kVt = 0.0259;       // V

class FitWithRealSolver : public controltest::ControlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ControlTest::SetUp());
        // 1e21 cm^-3 s^-1 over the cell's 2 um.
        ASSERT_NO_FATAL_FAILURE(controltest::LoadLitCellR1(2e17, kQGW));
        SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 0);
        SetI(numericalpanelhandle, NUMERICALPANEL_PREVIOUS_WORKPOINT, 0);
        for (int c : {ACTIEPANEL_IV_ON, ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON})
            SetI(actiepanelhandle, c, 0);
        Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.0);
        SetI(actiepanelhandle, ACTIEPANEL_RS_ON, 1);
        fitRunServices.chiSquare = Chi_square;
        fitRunServices.chiSquareLog = Chi_square_log;
        dir = std::filesystem::temp_directory_path() / ("veldo_fitreal_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        fitRunServices = FitRunServices{};
        controltest::ResetSolverStates();
        std::filesystem::remove_all(dir);
        ControlTest::TearDown();
    }
    // The I-V sweep from `start` to `stop` (V at the junction) in `n` points, begun at the short
    // circuit (the working point).
    static void Sweep(double start, double stop, int n) {
        SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 1);
        Set(actiepanelhandle, ACTIEPANEL_IV_START, start);
        Set(actiepanelhandle, ACTIEPANEL_IV_STOP, stop);
        Set(actiepanelhandle, ACTIEPANEL_IV_INCREMENT, (stop - start) / (n - 1));
        SetI(actiepanelhandle, ACTIEPANEL_IV_POINTS, n);
    }
    std::filesystem::path dir;
};

TEST_F(FitWithRealSolver, LineSearchOnSeriesResistanceFindsTheMeasuredOne) {
    // The "measured" curve: the real solver at Rs = 1 Ohm cm2, 0 to 0.7 V in 8 points, written as
    // an I-V file.
    Set(actiepanelhandle, ACTIEPANEL_RS, 1.0);
    Sweep(0.0, 0.7, 8);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(ui::Headless()->transcript());
    ASSERT_NE(nullptr, pointer_naar_huidige);
    ASSERT_EQ(8, pointer_naar_huidige->requests[REQUEST_IV].ndone);
    const std::string path = (dir / "measured.iv").string();
    const int h = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE);
    ASSERT_GE(h, 2);
    ASSERT_EQ(0, iv_naar_file(WRITER_CALLER_FILE, h));
    ui::CloseFile(h);
    pointer_naar_eerste.reset();
    pointer_naar_huidige = nullptr;

    // The fit: Rs alone (linear, 0 to 4 Ohm cm2) from 0.7 against that file as measurement 0.
    CurveFitter& cf = theCurveFitter;
    InitialiseCurveFitterRecord(cf);
    cf.nparameters = cf.nindependent = 1;
    cf.independent[0] = 0;
    cf.BP_constant[0] = {19, -1, -1, -1};
    cf.minimum = {0.0};
    cf.maximum = {4.0};
    cf.logarithmic = {0};
    cf.nmeasurements = 1;
    cf.maxsteps = 60;
    Measurement loaded;
    ASSERT_EQ(1, ConstructMeasurementListItem(path, &loaded, 100 + 100 * 2 + 0, MEAS_IV));
    CurveFitMeasurement& meas = cf.measurement[0];
    ASSERT_EQ(8, meas.npoints);
    meas.type = 2;
    meas.illumination = 1;
    meas.file = path;
    meas.weight = 1.0;
    // The measured curve is the diode's: the junction at V - Rs J carries J0 (e^(Vj/kT) - 1) - q G W.
    for (int i = 0; i < meas.npoints; ++i) {
        const double J = meas.ydata[static_cast<std::size_t>(i)];
        const double Vj = meas.xdata[static_cast<std::size_t>(i)] - 1e-3 * J * 1.0;
        EXPECT_NEAR(kJ0 * std::expm1(Vj / kVt) - kQGW, J, 0.02 * kQGW) << meas.xdata[static_cast<std::size_t>(i)];
    }
    ResetCurveFitHistories(cf, {0.7});
    // The simulated curves reach beyond the measured one on both sides for every Rs of the range,
    // so that no measured point drops out of the range the chi-square compares; their points
    // include the measured curve's junction voltages.
    Sweep(-0.1, 0.75, 18);

    ASSERT_EQ(0, DoCurveFittingCalculations(&cf)) << ::testing::PrintToString(ui::Headless()->transcript());
    const CurveFitRunState& run = cf.running;
    EXPECT_EQ(run.iteration, run.lastcomplete);
    // Stopped by the chi-square criterion within 15 trials (0 to 14).
    EXPECT_LE(run.iteration, 14);
    EXPECT_LE(run.ChiSqTotal[static_cast<std::size_t>(run.iteration)], cf.chisqstop);
    const int best = BestCurveFitIteration(cf);
    EXPECT_NEAR(1.0, run.parameter[0][static_cast<std::size_t>(best)], 0.01);
    for (int i = 0; i <= run.iteration; ++i)
        EXPECT_LT(run.ChiSqTotal[static_cast<std::size_t>(i)], CF_CHISQ_NOT_COMPUTED) << i;
}

}  // namespace
