// The QE sweep on a cell that collects every absorbed photon: the radiative-free p-n junction
// (p 1 um NA 1e16 cm^-3 / n 1 um ND 1e17 cm^-3, no defects, the left contact passing holes only and
// the right electrons only), both layers absorbing alpha = 1e7 exp(-(lambda - 400 nm) / 80 nm) /m,
// light entering through a right-contact filter of transmission 0.9, nothing reflected. Its QE is
// 90 (1 - exp(-2 um alpha)) %. Also: the two probe modes, the failures of the solve and what the
// sweep leaves of its lights.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "characteristics/qe_sweep.h"
#include "model/calculation_parameters.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "optics/filters.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "solver/current_balance.h"
#include "solver/current_extraction.h"
#include "solver/outer_iteration.h"
#include "solver/poisson_iteration.h"
#include "solver/solve_hook.h"
#include "solver/solved_state.h"
#include "tests/ac/ac_fixture.h"
#include "ui/headless.h"

namespace {

double Alpha(double lambda) { return 1e7 * std::exp(-(lambda - 400.0) / 80.0); }
double FullCollection(double lambda) { return 90.0 * (1.0 - std::exp(-Alpha(lambda) * 2e-6)); }

// The real solver, except that the n-th steady-state solve from now fails. Installed for its own
// lifetime.
class FailingSolve : public SolveHook {
public:
    explicit FailingSolve(int n) : failAt_(n) { solveHook = this; }
    ~FailingSolve() override { solveHook = nullptr; }
    FailingSolve(const FailingSolve&) = delete;
    FailingSolve& operator=(const FailingSolve&) = delete;
    int PotentialSolve(CalculationVariables& cv, int equilibrium, int* steps) override {
        solveHook = nullptr;
        const int r = dc_Gummel_iteration_psi(cv, equilibrium, steps);
        solveHook = this;
        return r;
    }
    int SteadyStateSolve(CalculationVariables& cv) override {
        if (++calls_ == failAt_) {
            cv.iter_all = -1;
            return -1;
        }
        solveHook = nullptr;
        const int r = dc_Gummel_iteration_all(cv);
        solveHook = this;
        return r;
    }
    void EvaluateSolvedState(CalculationVariables& cv) override {
        solveHook = nullptr;
        RefreshSolvedStateTerms(&cv);
        extraheer_stroom(&cv, -2);
        solveHook = this;
    }

private:
    int failAt_;
    int calls_ = 0;
};

class QESweep : public ::testing::Test {
protected:
    void SetUp() override {
        // One directory per test: ctest runs the tests of a fixture side by side.
        dir = std::filesystem::path(::testing::TempDir()) /
              (std::string("qe_sweep_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        const std::string file = (dir / "alpha.abs").string();
        {
            std::ofstream out(file);
            for (int l = 400; l <= 1000; l += 10) out << l << "\t" << Alpha(l) << "\n";
        }
        auto input =
            devicetest::FlatBandInput({devicetest::Doped(1e-6, 0.0, 1e22), devicetest::Doped(1e-6, 1e23, 0.0)}, 300.0,
                                      devicetest::ContactSpec{0, 0.0, 1e5}, devicetest::ContactSpec{0, 1e5, 0.0});
        for (int l = 0; l < 2; ++l) {
            LayerAbsorption& a = input->cellParas.layer[l].material.absorption;
            a.absorptionsourceA = 1;
            a.absorptionfileA = file;
        }
        ContactParameters& entry = input->cellParas.rightContact;
        entry.opticalFilter = 1;
        entry.wavelengthIndependent = 1;
        entry.transmission = 1;
        entry.filterValue = 0.9;
        input->cellParas.leftContact.opticalFilter = 0;
        saved = std::make_unique<InputParameters>(parameterset1);
        parameterset1 = *input;
        cell = std::make_unique<actest::SolvedCell>(std::move(input));
        ASSERT_TRUE(cell->ok);
        savedRfront = Rfront;
        Rfront = 0.0;
        IPV_Mode = 0;
        Generation_Mode = 0;
        ErrorMessageMode = 0;
        SuppressDisplayUpdating = 0;
        wp = WorkPoint{};
        wp.dark = 1;
        // The dark bias light of a calculation: two wavelengths without power.
        CalculationVariables& cv = cell->cv();
        GenerationParameters& bias = *cell->dev->gen;
        InitialiseGenerationParameters(&bias, nullptr);
        bias.side = 1;
        bias.nlambda = 2;
        bias.lambda = {200.0, 5000.0};
        bias.watt_lambda = {0.0, 0.0};
        bias.QEmode = 0;
        bias.incidentpower = 1.0;
        BerekenFilterSpectra(&bias, &parameterset1);
        ASSERT_EQ(1, bepaal_alfa(&cv, &bias));
        CalculateIncomingFluxes(&cv, &bias, PHOTON_CONVERSION, INCOMING_WORKING_POINT);
        cv.gp = cv.gpBias = &bias;
        CopyCalculationVariables(&werkpuntcv, &cv);
        extraheer_stroom(&cv, -2);
        Jwp = cv.J_median;
        pointer_naar_eerste = std::make_unique<SimulationRecord>();
        pointer_naar_huidige = pointer_naar_eerste.get();
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        IPV_Mode = 0;
        Generation_Mode = 0;
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        InitialiseCalculationVariables(&werkpuntcv);
        Rfront = savedRfront;
        if (saved) parameterset1 = *saved;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    MeasurementRequest Request(double start, double stop, int n) {
        MeasurementRequest r;
        r.enabled = 1;
        r.start = start;
        r.stop = stop;
        r.npoints = n;
        return r;
    }
    bool Said(const std::string& text) const {
        for (const std::string& s : ui::Headless()->transcript())
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    GenerationParameters* Bias() { return cell->dev->gen.get(); }
    const SimulationRecord& Record() const { return *pointer_naar_huidige; }

    std::filesystem::path dir;
    std::unique_ptr<InputParameters> saved;
    std::unique_ptr<actest::SolvedCell> cell;
    double savedRfront = 0.0;
    double Jwp = 0.0;
};

// Light from the right contact drives electrons out to the right: a negative photocurrent, sign +1.
TEST_F(QESweep, FullCollectionGivesTheAbsorbedFraction) {
    MeasurementRequest r = Request(400.0, 1000.0, 7);
    calcqe(&cell->cv(), r, 1, Jwp);
    EXPECT_EQ(0, QEConvergenceFailure);
    ASSERT_EQ(7, r.ndone);
    const SimulationRecord& rec = Record();
    ASSERT_EQ(7u, rec.qe.size());
    EXPECT_EQ(7, rec.requests[REQUEST_QE].ndone);
    for (int i = 0; i < 7; ++i) {
        const double lambda = 400.0 + 100.0 * i;
        EXPECT_EQ(lambda, rec.qe_as[i]);
        EXPECT_NEAR(1239.977 / lambda, rec.hv_as[i], 1e-12);
        EXPECT_NEAR(FullCollection(lambda), rec.qe[i], 0.005 * FullCollection(lambda)) << lambda;
    }
    // The lights of the sweep are gone; the state uses the bias light again.
    EXPECT_EQ(Bias(), cell->cv().gp);
    EXPECT_EQ(nullptr, cell->cv().gpProbe);
}

// On the adaptive mesh the sweep refines the mesh where the probe light falls off; after a
// refinement the combined light is the bias light's generation plus the probe's, and the QE stays
// the absorbed fraction.
TEST_F(QESweep, OnARefiningMeshTheQEStaysTheAbsorbedFraction) {
    CalculationVariables& cv = cell->cv();
    ConvergenceParameters& s = cv.calcParas->convParas;
    s.recalculate_mesh = 1;
    s.max_ratio = 1.6;
    s.min_ratio = 1.05;
    s.generation_limit = 1.0;
    const int before = cv.mesh.N;
    MeasurementRequest r = Request(400.0, 1000.0, 7);
    calcqe(&cv, r, 1, Jwp);
    ASSERT_EQ(7, r.ndone);
    EXPECT_GT(cv.mesh.N, before);
    for (int i = 0; i < 7; ++i) {
        const double lambda = 400.0 + 100.0 * i;
        EXPECT_NEAR(FullCollection(lambda), Record().qe[i], 0.005 * FullCollection(lambda)) << lambda;
    }
    EXPECT_EQ(Bias(), cv.gp);
    EXPECT_EQ(nullptr, cv.gpProbe);
}

// The QE is the current that the probe light adds: in a cell that collects every carrier,
// QE q Phi is the generation current of the probe's own G(x), as the optics lay it on the mesh.
TEST_F(QESweep, TheQETimesTheProbeFluxIsTheProbesGenerationCurrent) {
    MeasurementRequest r = Request(500.0, 800.0, 2);
    calcqe(&cell->cv(), r, 1, Jwp);
    ASSERT_EQ(2, r.ndone);
    CalculationVariables& cv = cell->cv();
    for (int i = 0; i < 2; ++i) {
        const double lambda = Record().qe_as[i];
        GenerationParameters probe;
        InitialiseGenerationParameters(&probe, Bias());
        probe.nlambda = 1;
        probe.lambda = {lambda};
        probe.watt_lambda = {Bias()->incidentpower};
        probe.incomingFlux_us = {0.0};
        ASSERT_EQ(1, bepaal_alfa(&cv, &probe));
        BerekenFilterSpectra(&probe, &parameterset1);
        CalculateIncomingFluxes(&cv, &probe, PHOTON_CONVERSION, INCOMING_QE_PROBE);
        CalculateFluxes(&cv, &probe, 0);
        CalculateGeneration(&cv, &probe);
        cv.gp = &probe;
        RefreshSolvedStateTerms(&cv);
        const CurrentBalance balance = BalanceCurrent(cv);
        cv.gp = Bias();
        RefreshSolvedStateTerms(&cv);
        FreeGenerationParameters(&probe);
        ASSERT_EQ(1, balance.applicable);
        // QE in %, the flux in photons / (m2 s), the current in mA/cm2 (1 A/m2 = 0.1 mA/cm2).
        const double phi = Bias()->incidentpower * PHOTON_CONVERSION * lambda;
        const double fromQE = Record().qe[i] / 100.0 * 1.602e-19 * phi * 0.1;
        EXPECT_NEAR(fromQE, std::fabs(balance.generation), 1e-5 * fromQE) << lambda;
    }
}

// A bias light given as a generation profile (1e20 cm^-3 s^-1 throughout): the probe's generation is
// added to it, and the QE of this linear cell stays the absorbed fraction.
TEST_F(QESweep, UnderAGivenGenerationProfileTheQEIsTheSame) {
    CalculationVariables& cv = cell->cv();
    GenerationParameters& bias = *Bias();
    Generation_Mode = 1;
    // A refined mesh would take its generation from a file or a model, of which there is none here.
    cv.calcParas->convParas.recalculate_mesh = 0;
    parameterset1.convParas.recalculate_mesh = 0;
    for (int l = 0; l < cv.calcParas->numberoflayers; ++l)
        for (int k = cv.mesh.firstPoint[l]; k <= cv.mesh.lastPoint[l]; ++k)
            bias.G[k] = 1e26 * schaal.length * schaal.length / (schaal.diffusion * schaal.density[l]);
    onder_belichting(&cv);
    ASSERT_EQ(0, CONVERGENTIEFALING);
    CopyCalculationVariables(&werkpuntcv, &cv);
    RedrawSolvedState(&cv, -2);
    ASSERT_GT(std::fabs(cv.J_median), 3.0);  // q G W = 3.204 mA/cm2 leaves the cell
    // The given profile is laid over the nodes of the live state, as in a calculation.
    CopyCalculationVariables(&currentCalcVars, &cv);
    MeasurementRequest r = Request(400.0, 1000.0, 4);
    calcqe(&currentCalcVars, r, 1, cv.J_median);
    InitialiseCalculationVariables(&currentCalcVars);
    ASSERT_EQ(4, r.ndone);
    for (int i = 0; i < 4; ++i) {
        const double lambda = 400.0 + 200.0 * i;
        EXPECT_NEAR(FullCollection(lambda), Record().qe[i], 0.005 * FullCollection(lambda)) << lambda;
    }
}

// A constant power P and a constant photon flux P 5.035e15 lambda give the same QE at lambda.
TEST_F(QESweep, BothProbeModesAgreeWhereTheyCarryTheSamePhotons) {
    MeasurementRequest r = Request(500.0, 700.0, 2);
    calcqe(&cell->cv(), r, 1, Jwp);
    ASSERT_EQ(2, r.ndone);
    const double power = Record().qe[0];
    Bias()->QEmode = 1;
    Bias()->numberofphotons = 1.0 * PHOTON_CONVERSION * 500.0;
    calcqe(&cell->cv(), r, 1, Jwp);
    ASSERT_EQ(2, r.ndone);
    EXPECT_NEAR(power, Record().qe[0], 1e-4 * power);
    EXPECT_NEAR(FullCollection(700.0), Record().qe[1], 0.005 * FullCollection(700.0));
}

TEST_F(QESweep, FailureAtTheFirstWavelengthStoresNothing) {
    const FailingSolve failing(1);
    MeasurementRequest r = Request(400.0, 600.0, 3);
    calcqe(&cell->cv(), r, 1, Jwp);
    EXPECT_EQ(1, QEConvergenceFailure);
    EXPECT_EQ(0, r.ndone);
    EXPECT_EQ(std::vector<double>(3, 0.0), Record().qe);
    EXPECT_EQ(0, Record().requests[REQUEST_QE].ndone);
    EXPECT_TRUE(Said("Convergence failure at lambda = 400.00 nm.\nNo QE calculation was done"));
    EXPECT_EQ(Bias(), cell->cv().gp);
    EXPECT_EQ(nullptr, cell->cv().gpProbe);
}

TEST_F(QESweep, FailureAtALaterWavelengthKeepsThePointsBeforeIt) {
    const FailingSolve failing(3);
    MeasurementRequest r = Request(400.0, 700.0, 4);
    calcqe(&cell->cv(), r, 1, Jwp);
    EXPECT_EQ(1, QEConvergenceFailure);
    EXPECT_EQ(2, r.ndone);
    const SimulationRecord& rec = Record();
    ASSERT_EQ(4u, rec.qe.size());
    EXPECT_NEAR(FullCollection(500.0), rec.qe[1], 0.005 * FullCollection(500.0));
    EXPECT_EQ(0.0, rec.qe[2]);
    EXPECT_EQ(0.0, rec.qe_as[3]);
    EXPECT_TRUE(Said("Convergence failure at lambda = 600.00 nm.\nQE calculation cut at lambda = 500.00 nm."));
    EXPECT_EQ(Bias(), cell->cv().gp);
}

TEST_F(QESweep, AFailedStateComputesNothing) {
    cell->cv().iter_all = -1;
    MeasurementRequest r = Request(400.0, 600.0, 3);
    calcqe(&cell->cv(), r, 1, Jwp);
    EXPECT_EQ(1, QEConvergenceFailure);
    EXPECT_EQ(0, r.ndone);
    EXPECT_EQ(std::vector<double>(3, 0.0), Record().qe);
    EXPECT_EQ(Bias(), cell->cv().gp);
}

// With optical capture by the levels the capture tables follow the grid of the light in use: the
// combined grid during the sweep, the bias grid again afterwards.
TEST_F(QESweep, CaptureTablesAreOnTheBiasGridAfterTheSweep) {
    GenerationParameters& bias = *Bias();
    bias.nlambda = 4;
    bias.lambda = {200.0, 500.0, 700.0, 5000.0};
    bias.watt_lambda.assign(4, 0.0);
    BerekenFilterSpectra(&bias, &parameterset1);
    LayerParameters& layer = parameterset1.cellParas.layer[0];
    layer.srhteller = 1;
    OpticalCaptureProperties& table = layer.srh[0][0].optCaptElectrons;
    table.wavelengths = {300.0, 900.0};
    table.sigmas = {1e-20, 1e-21};
    table.npoints = 2;
    table.enabled = 1;
    IPV_Mode = 1;
    cell->cv().iter_all = -1;  // no wavelength is solved: only the lights are laid out
    MeasurementRequest r = Request(400.0, 800.0, 3);
    calcqe(&cell->cv(), r, 1, Jwp);
    const OpticalCaptureProperties& after = cell->dev->calc->srh[0][0][0].optCaptElectrons;
    ASSERT_EQ(2, after.npoints);
    EXPECT_EQ(std::vector<double>({500.0, 700.0}), after.wavelengths);
    EXPECT_EQ(1, after.firstIndex);
    // In the calculation's unit of cross sections, interpolated logarithmically.
    const double sigma500 = std::exp(std::log(1e-20) + (std::log(1e-21) - std::log(1e-20)) / 3.0);
    EXPECT_NEAR(sigma500 / schaal.sigma[0], after.sigmas[0], 1e-9 * sigma500 / schaal.sigma[0]);
}

struct QERefusal {
    const char* name;
    double start, stop;
    int n, mode;
    double power, photons;
    const char* said;
};

class QERefused : public QESweep, public ::testing::WithParamInterface<QERefusal> {};

TEST_P(QERefused, BeforeAnyWavelength) {
    const QERefusal& c = GetParam();
    Bias()->QEmode = c.mode;
    Bias()->incidentpower = c.power;
    Bias()->numberofphotons = c.photons;
    MeasurementRequest r = Request(c.start, c.stop, c.n);
    calcqe(&cell->cv(), r, 1, Jwp);
    EXPECT_EQ(0, r.ndone);
    EXPECT_TRUE(Record().qe.empty());
    EXPECT_TRUE(Said(c.said)) << ::testing::PrintToString(ui::Headless()->transcript());
    EXPECT_EQ(Bias(), cell->cv().gp);
}

INSTANTIATE_TEST_SUITE_P(Table, QERefused,
                         ::testing::Values(QERefusal{"OnePoint", 400, 600, 1, 0, 1.0, 1e20, "not 1"},
                                           QERefusal{"TooMany", 400, 600, 2002, 0, 1.0, 1e20, "not 2002"},
                                           QERefusal{"ZeroWavelength", 0, 600, 3, 0, 1.0, 1e20, "wavelength 0.00 nm"},
                                           QERefusal{"NoPower", 400, 600, 3, 0, 0.0, 1e20, "probe power"},
                                           QERefusal{"NoPhotons", 400, 600, 3, 1, 1.0, -1.0, "probe photon flux"}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
