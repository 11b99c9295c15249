// The C-f sweep on a solved n+/p junction without traps (its capacitance is the charge that the
// bias moves through the contacts, at every frequency far below the dielectric relaxation of the
// p layer), and the sweep's grid, circuit corrections, units, pauses and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/cf_sweep.h"
#include "characteristics/cv_sweep.h"
#include "characteristics/iv_sweep.h"
#include "model/cell.h"
#include "model/run_flags.h"
#include "model/run_hooks.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "tests/ac/ac_fixture.h"
#include "tests/support/defect_fixture.h"
#include "ui/headless.h"

namespace {

using devicetest::LayerSpec;

// n+ 0.05 um (Nd 1e19 cm^-3) on p 2 um (Na 1e16 cm^-3): eps 10, Eg 1.2 eV, Nc = Nv = 1e19 cm^-3,
// mobilities 100 cm2/Vs, thermal velocities 1e7 cm/s, flat-band contacts, 300 K.
LayerSpec TrapCellLayer(double d, double Nd, double Na) {
    LayerSpec s;
    s.d = d;
    s.Eg = 1.2;
    s.eps = 10.0;
    s.Nc = s.Nv = 1e25;
    s.mu_n = s.mu_p = 0.01;
    s.vth_n = s.vth_p = 1e5;
    s.Nd = Nd;
    s.Na = Na;
    return s;
}

std::unique_ptr<InputParameters> TrapCell() {
    return devicetest::FlatBandInput({TrapCellLayer(0.05e-6, 1e25, 0.0), TrapCellLayer(2e-6, 0.0, 1e22)}, 300.0);
}

// The cell with a hole trap in the p layer: an acceptor "0/-" at EV + Et, 2e15 cm^-3, both cross
// sections 1e-15 cm2. The traps that answer the signal lie within a few kT/qE (about 10 nm) of
// the place where the level crosses the Fermi level, 0.15 to 0.2 um from the junction; the p
// layer is built of slices there so that the mesh (densest at layer edges) resolves that band.
std::unique_ptr<InputParameters> TrapCellWithTrap(double Et) {
    const double slices[] = {0.1e-6, 0.1e-6, 0.1e-6, 0.1e-6, 0.1e-6, 1.5e-6};
    std::vector<LayerSpec> layers = {TrapCellLayer(0.05e-6, 1e25, 0.0)};
    for (double d : slices) layers.push_back(TrapCellLayer(d, 0.0, 1e22));
    auto input = devicetest::FlatBandInput(layers, 300.0);
    devicetest::DefectSpec trap;
    trap.Nt = 2e21;
    trap.levels[0].Et = Et;
    trap.levels[0].sigma_n = trap.levels[0].sigma_p = 1e-19;
    for (int l = 1; l < input->cellParas.numberoflayers; ++l) devicetest::AddDefect(*input, l, trap);
    return input;
}

// The frequency (Hz) of the peak of G/omega: the parabola in log f through the three largest
// points of a logarithmic grid.
double PeakOfGOverOmega(const SimulationRecord& r, int n) {
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) y[i] = r.cfcon[i] / (2.0 * actest::kPi * r.cf_as[i]);
    int k = 1;
    for (int i = 1; i < n - 1; ++i)
        if (y[i] > y[k]) k = i;
    const double a = y[k - 1], b = y[k], c = y[k + 1];
    const double step = std::log10(r.cf_as[k + 1] / r.cf_as[k]);
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return r.cf_as[k] * std::pow(10.0, shift * step);
}

int answers = 0;      // pauses answered so far
int continueFor = 0;  // pauses answered with continue before the final answer
int finalAnswer = PAUSE_STOP;
int ScriptedPause(int) { return ++answers <= continueFor ? PAUSE_CONTINUE : finalAnswer; }

class CfSweep : public ::testing::Test {
protected:
    void SetUp() override {
        cell = std::make_unique<actest::SolvedCell>(TrapCell());
        ASSERT_TRUE(cell->ok);
        ErrorMessageMode = 0;
        wp = WorkPoint{};
        wp.dark = 1;
        pausestatus = 0;
        SuppressDisplayUpdating = 0;
        kl = 12345;
        pointer_naar_eerste = std::make_unique<SimulationRecord>();
        pointer_naar_huidige = pointer_naar_eerste.get();
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        runHooks.pause = nullptr;
        pausestatus = 0;
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
    }
    MeasurementRequests Request(double start, double stop, int n) {
        MeasurementRequests r{};
        r[REQUEST_CF].enabled = 1;
        r[REQUEST_CF].start = start;
        r[REQUEST_CF].stop = stop;
        r[REQUEST_CF].npoints = n;
        return r;
    }
    std::vector<std::string> Popups() const { return ui::Headless()->transcript(); }
    bool Said(const std::string& text) const {
        for (const std::string& s : Popups())
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    const SimulationRecord& Record() const { return *pointer_naar_huidige; }

    std::unique_ptr<actest::SolvedCell> cell;
};

// Below the dielectric relaxation of the p layer (3e10 Hz) and with its series resistance far
// below 1/(omega C) (omega R C < 0.02 at 1e8 Hz), a cell without traps has one capacitance at all
// frequencies: the holes that a change of bias moves through the p contact, q dP/dV.
TEST_F(CfSweep, WithoutTrapsTheCapacitanceIsFlatAndIsTheChargeMovedByTheBias) {
    const actest::Derivatives dc = actest::CentralDifferences(*cell, 0.0, 5e-4);
    ASSERT_TRUE(dc.ok);
    MeasurementRequests r = Request(1e2, 1e8, 61);
    ASSERT_EQ(1, calccf(&cell->cv(), r));
    EXPECT_EQ(0, CfConvergenceFailure);
    ASSERT_EQ(61, r[REQUEST_CF].ndone);
    const SimulationRecord& rec = Record();
    ASSERT_EQ(61u, rec.cfcap.size());
    const double C0 = rec.cfcap[0];
    EXPECT_NEAR(std::fabs(dc.qdP), C0, 0.005 * std::fabs(dc.qdP));
    for (int i = 0; i < 61; ++i) {
        EXPECT_NEAR(C0, rec.cfcap[i], 1e-3 * C0) << rec.cf_as[i];
        // The impedance of the point is 1/(G + j omega C) in Ohm cm2.
        const double w = 2.0 * actest::kPi * rec.cf_as[i];
        const double G = std::max(rec.cfcon[i], 0.0), C = 1e-9 * rec.cfcap[i];
        const double d = G * G + w * w * C * C;
        EXPECT_NEAR(-w * C / d, rec.cfZim[i], 1e-3 * w * C / d);
        EXPECT_NEAR(std::hypot(rec.cfZre[i], rec.cfZim[i]), rec.cfZmagn[i], 1e-9 * rec.cfZmagn[i]);
        // A capacitor behind the small resistance of the neutral p layer (omega R C < 0.05); at
        // equilibrium the conductance is zero within the solve's precision (G < 2e-3 omega C).
        EXPECT_GE(rec.cfZphase[i], -90.1);
        EXPECT_LT(rec.cfZphase[i], -87.0);
    }
    EXPECT_EQ(12345, rec.cfcolour);
    // One decade in ten points: the grid is logarithmic from start to stop.
    EXPECT_NEAR(1e2, rec.cf_as[0], 1e-9);
    EXPECT_NEAR(1e3, rec.cf_as[10], 1e-9);
    EXPECT_NEAR(1e8, rec.cf_as[60], 1e-3);
}

// The C-f sweep and the C-V sweep take one small-signal solve of one state: at the C-V sweep's
// frequency the two capacitances of the 0 V state are the same.
TEST_F(CfSweep, WithoutTrapsTheCapacitanceIsTheCVSweepsAtZeroVolt) {
    MeasurementRequests r = Request(1e4, 1e6, 3);
    ASSERT_EQ(1, calccf(&cell->cv(), r));
    const double Cf = Record().cfcap[2];
    wp.f = 1e6;
    wp.shuntconductance = 0;
    wp.seriesresistance = 0;
    zonnecel.signV = 1;
    zonnecel.signJ = 1;
    MeasurementRequests cv{};
    cv[REQUEST_CV] = MeasurementRequest{1, 0.0, -0.1, 2, 0};
    ASSERT_EQ(1, calccv(&cell->cv(), cv, START_AT_FIRST_VOLTAGE));
    ASSERT_EQ(2, cv[REQUEST_CV].ndone);
    EXPECT_EQ(0.0, Record().cv_as[0]);
    EXPECT_NEAR(Cf, Record().cvcap[0], 1e-4 * Cf);
}

TEST_F(CfSweep, EqualEndsGiveEqualPointsAndADescendingRequestADescendingGrid) {
    MeasurementRequests equal = Request(1e4, 1e4, 2);
    ASSERT_EQ(1, calccf(&cell->cv(), equal));
    const std::vector<double> C = Record().cfcap;
    ASSERT_EQ(2u, C.size());
    EXPECT_EQ(1e4, Record().cf_as[0]);
    EXPECT_EQ(1e4, Record().cf_as[1]);
    EXPECT_EQ(C[0], C[1]);

    MeasurementRequests down = Request(1e6, 1e3, 4);
    ASSERT_EQ(1, calccf(&cell->cv(), down));
    const std::vector<double>& f = Record().cf_as;
    ASSERT_EQ(4u, f.size());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(std::pow(10.0, 6 - i), f[i], 1e-9 * f[i]);
}

TEST_F(CfSweep, AStateThatDidNotConvergeGivesNoCurveAndSaysSo) {
    cell->cv().iter_all = -1;
    MeasurementRequests r = Request(1e2, 1e6, 5);
    EXPECT_EQ(0, calccf(&cell->cv(), r));
    EXPECT_EQ(1, CfConvergenceFailure);
    EXPECT_EQ(0, r[REQUEST_CF].ndone);
    EXPECT_TRUE(Record().cf_as.empty());
    EXPECT_TRUE(Said("The working point did not converge: no C(f) curve was calculated."));
}

// A small-signal solve that fails after the first point (at 1e308 Hz the angular frequency
// overflows): the points before it stay, the rest of the record is zero, the message names the
// frequency, and the calculation goes on (1).
TEST_F(CfSweep, AFailedSolveAfterTheFirstPointKeepsThePointsBeforeIt) {
    MeasurementRequests r = Request(1e4, 1e308, 2);
    EXPECT_EQ(1, calccf(&cell->cv(), r));
    EXPECT_EQ(1, CfConvergenceFailure);
    EXPECT_EQ(1, r[REQUEST_CF].ndone);
    const SimulationRecord& rec = Record();
    ASSERT_EQ(2u, rec.cfcap.size());
    EXPECT_GT(rec.cfcap[0], 0.0);
    EXPECT_EQ(0.0, rec.cfcap[1]);
    EXPECT_EQ(0.0, rec.cfZmagn[1]);
    EXPECT_TRUE(Said("Small-signal solve failed at f = ")) << ::testing::PrintToString(Popups());
}

// One hole trap at EV + 0.30 eV: emission to the valence band e_p = sigma vth NV exp(-0.30/kT) =
// 9.323e5 /s. Traps around the crossing of the level with the Fermi level respond at the rate
// e_p (1 + p/p1) with the weight f (1 - f), which puts the peak of G/omega at 0.990 x 2 e_p / 2 pi
// = 2.94e5 Hz. A level 0.05 eV deeper moves the peak down by exp(0.05 / 0.0259) = 6.893.
TEST(CfTrap, TheConductancePeakSitsAtTheEmissionRateOfTheTrap) {
    const int n = 61;  // 1e2 .. 1e8 Hz, ten points a decade
    double peaks[2] = {0.0, 0.0};
    const double levels[2] = {0.30, 0.35};
    for (int t = 0; t < 2; ++t) {
        actest::SolvedCell cell(TrapCellWithTrap(levels[t]));
        ASSERT_TRUE(cell.ok);
        ErrorMessageMode = 0;
        wp = WorkPoint{};
        pausestatus = 0;
        pointer_naar_eerste = std::make_unique<SimulationRecord>();
        pointer_naar_huidige = pointer_naar_eerste.get();
        MeasurementRequests r{};
        r[REQUEST_CF].start = 1e2;
        r[REQUEST_CF].stop = 1e8;
        r[REQUEST_CF].npoints = n;
        EXPECT_EQ(1, calccf(&cell.cv(), r));
        ASSERT_EQ(n, r[REQUEST_CF].ndone);
        const SimulationRecord& rec = *pointer_naar_huidige;
        EXPECT_GT(rec.cfcap[0], rec.cfcap[n - 1]);  // the trap stops following the signal
        peaks[t] = PeakOfGOverOmega(rec, n);
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
    }
    EXPECT_NEAR(2.94e5, peaks[0], 0.1 * 2.94e5);
    EXPECT_NEAR(6.893, peaks[0] / peaks[1], 0.03 * 6.893);
}

struct Refusal {
    const char* name;
    double start, stop;
    int n;
    const char* said;
};

class CfRefusal : public CfSweep, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CfRefusal, IsReportedBeforeAnyPoint) {
    const Refusal& c = GetParam();
    MeasurementRequests r = Request(c.start, c.stop, c.n);
    EXPECT_EQ(0, calccf(&cell->cv(), r));
    EXPECT_EQ(0, r[REQUEST_CF].ndone);
    EXPECT_TRUE(Record().cf_as.empty());
    EXPECT_TRUE(Said(c.said)) << ::testing::PrintToString(Popups());
}

INSTANTIATE_TEST_SUITE_P(Table, CfRefusal,
                         ::testing::Values(Refusal{"OnePoint", 1e2, 1e6, 1, "not 1"},
                                           Refusal{"TooMany", 1e2, 1e6, 2002, "not 2002"},
                                           Refusal{"ZeroStart", 0.0, 1e6, 5, "0.00e+00 Hz"},
                                           Refusal{"NegativeStop", 1e2, -1e3, 5, "-1.00e+03 Hz"},
                                           Refusal{"NotANumber", 1e2, std::nan(""), 5, "not a positive number"}),
                         [](const auto& i) { return std::string(i.param.name); });

struct PauseCase {
    const char* name;
    int continues;  // continue answers before the final one
    int answer;     // the final answer
    int result;     // of the sweep
    int pauses;     // pauses met
    int done;       // points done
};

class CfPause : public CfSweep, public ::testing::WithParamInterface<PauseCase> {};

// One pause before every point but the first; stop or quit ends the sweep without a curve.
TEST_P(CfPause, EndsOrGoesOnAsAnswered) {
    const PauseCase& c = GetParam();
    answers = 0;
    continueFor = c.continues;
    finalAnswer = c.answer;
    runHooks.pause = ScriptedPause;
    pausestatus = 1;
    MeasurementRequests r = Request(1e3, 1e5, 5);
    EXPECT_EQ(c.result, calccf(&cell->cv(), r));
    EXPECT_EQ(c.pauses, answers);
    EXPECT_EQ(c.done, r[REQUEST_CF].ndone);
    EXPECT_EQ(c.result == 1, !Record().cfcap.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CfPause,
                         ::testing::Values(PauseCase{"AllContinued", 99, PAUSE_STOP, 1, 4, 5},
                                           PauseCase{"StopBeforePointOne", 0, PAUSE_STOP, 0, 1, 1},
                                           PauseCase{"StopBeforePointThree", 2, PAUSE_STOP, 0, 3, 3},
                                           PauseCase{"QuitBeforePointTwo", 1, PAUSE_QUIT, 2, 2, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

// The circuit: the shunt in parallel with the cell, the series resistance in series with both.
TEST(CfCircuit, ShuntFirstThenSeriesResistance) {
    WorkPoint p;
    p.shuntconductance = 1;
    p.Gsh = 2.0;
    p.seriesresistance = 1;
    p.Rs = 0.25;
    double G = 3.0, B = 4.0;
    CorrectAdmittance(p, G, B);
    const std::complex<double> Y = 1.0 / (0.25 + 1.0 / std::complex<double>(5.0, 4.0));
    EXPECT_NEAR(Y.real(), G, 1e-14);
    EXPECT_NEAR(Y.imag(), B, 1e-14);
    p.seriesresistance = 0;
    p.shuntconductance = 0;
    G = 3.0;
    B = 4.0;
    CorrectAdmittance(p, G, B);
    EXPECT_EQ(3.0, G);
    EXPECT_EQ(4.0, B);
}

TEST(CfImpedancePoint, IsTheInverseAdmittanceAndZeroWithoutOne) {
    double re = -1.0, im = -1.0;
    CfImpedance(0.0, 0.0, 1e3, re, im);
    EXPECT_EQ(0.0, re);
    EXPECT_EQ(0.0, im);
    CfImpedance(3.0, 4e-3, 1e3, re, im);  // Y = 3 + 4j S/m2
    EXPECT_NEAR(3.0 / 25.0, re, 1e-15);
    EXPECT_NEAR(-4.0 / 25.0, im, 1e-15);
    CfImpedance(0.0, 2e-3, 1e3, re, im);  // a capacitor alone
    EXPECT_EQ(0.0, re);
    EXPECT_NEAR(-0.5, im, 1e-15);
}

// Units of the record; the conductance floor leaves the impedance of the unbounded value; a point
// without admittance has no impedance.
TEST(CfScaling, UnitsFloorAndAnEmptyPoint) {
    CfWorkArrays w(3);
    // A conductance of 1e-10 S/m2 (1e-14 S/cm2) with 1e-3 F/m2; a negative one; nothing at all.
    w.Geleidbaarheid = {1e-10, -5.0, 0.0};
    w.Capaciteit = {1e-3, 2e-3, 0.0};
    w.ohm_re = {1.0, -0.5, 0.0};
    w.ohm_im = {-1.0, 0.0, 0.0};
    ScaleCfPoints(w, 3);
    EXPECT_DOUBLE_EQ(100.0, w.Capaciteit[0]);
    EXPECT_EQ(1e-12, w.Geleidbaarheid[0]);
    EXPECT_EQ(1e-12, w.Geleidbaarheid[1]);
    EXPECT_EQ(1e-12, w.Geleidbaarheid[2]);
    EXPECT_DOUBLE_EQ(1e4, w.ohm_re[0]);
    EXPECT_DOUBLE_EQ(-1e4, w.ohm_im[0]);
    EXPECT_NEAR(-45.0, w.ohm_phase[0], 1e-12);
    EXPECT_NEAR(std::sqrt(2.0) * 1e4, w.ohm_ampl[0], 1e-9);
    EXPECT_NEAR(180.0, std::fabs(w.ohm_phase[1]), 1e-12);
    EXPECT_EQ(0.0, w.ohm_ampl[2]);
    EXPECT_EQ(0.0, w.ohm_phase[2]);
}

}  // namespace
