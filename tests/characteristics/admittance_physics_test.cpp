// Admittance spectroscopy of simulated C-f curves of an n+/p junction with one hole trap: the
// settings estimated from the calculation, the trap depth read from the peak of -w dC/dw at five
// temperatures, and the Arrhenius plot of the peak frequencies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "characteristics/admittance_spectroscopy.h"
#include "characteristics/cf_sweep.h"
#include "model/calculation_parameters.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "tests/ac/ac_fixture.h"
#include "tests/support/defect_fixture.h"

namespace {

using devicetest::LayerSpec;

// n+ 0.05 um (Nd 1e19 cm^-3) on p 2 um (Na 1e16 cm^-3): eps 10, Eg 1.2 eV, NC = NV = 1e19 cm^-3
// and thermal velocities 1e7 cm/s at 300 K, flat-band contacts.
LayerSpec Layer(double d, double Nd, double Na) {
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

// The cell at temperature T, with or without the acceptor "0/-" at EV + 0.30 eV (2e15 cm^-3, both
// cross sections 1e-15 cm2) in the p layer. The p layer is cut into slices so that the mesh
// resolves the band where the level crosses the Fermi level.
std::unique_ptr<InputParameters> Cell(double T, bool trap) {
    const double slices[] = {0.1e-6, 0.1e-6, 0.1e-6, 0.1e-6, 0.1e-6, 1.5e-6};
    std::vector<LayerSpec> layers = {Layer(0.05e-6, 1e25, 0.0)};
    for (double d : slices) layers.push_back(Layer(d, 0.0, 1e22));
    auto input = devicetest::FlatBandInput(layers, T);
    if (!trap) return input;
    devicetest::DefectSpec level;
    level.Nt = 2e21;
    level.levels[0].Et = 0.30;
    level.levels[0].sigma_n = level.levels[0].sigma_p = 1e-19;
    for (int l = 1; l < input->cellParas.numberoflayers; ++l) devicetest::AddDefect(*input, l, level);
    return input;
}

// One dark C-f sweep at 0 V, 1e2 .. 1e8 Hz at ten points a decade, at temperature T, with the
// estimates of the settings for the trap (junction at the left side of layer 1, holes) when it has
// one.
struct Sweep {
    bool ok = false;
    ASDefaults defaults;
    std::unique_ptr<SimulationRecord> record;
};

Sweep RunSweep(double T, bool trap) {
    Sweep s;
    devicetest::Device dev(Cell(T, trap));
    MIS_mode = 0;
    if (dev.Build(T) != 0) return s;
    ConvergenceParameters& c = dev.calc->convParas;
    c.termination_psi = c.termination_Fn = c.termination_Fp = 1e-9;
    c.uv_style = UV_NEW_STYLE;
    equilibrium(*dev.cv);
    if (dev.cv->iter_all < 0) return s;
    dev.cv->gp = dev.gen.get();

    NWAnalysisSettings nw{};
    nw.layer = 1;
    nw.side = -1;
    nw.defect = 0;
    nw.level = 0;
    nw.ehType = 1;
    if (trap && ASDefaultsFromCalculation(dev.calc.get(), dev.cv->mesh, schaal, nw, s.defaults) != 0) return s;

    ErrorMessageMode = 0;
    wp = WorkPoint{};
    wp.T = T;
    pausestatus = 0;
    pointer_naar_eerste = std::make_unique<SimulationRecord>();
    pointer_naar_huidige = pointer_naar_eerste.get();
    MeasurementRequests r{};
    r[REQUEST_CF].enabled = 1;
    r[REQUEST_CF].start = 1e2;
    r[REQUEST_CF].stop = 1e8;
    r[REQUEST_CF].npoints = 61;
    const int result = calccf(dev.cv.get(), r);
    pointer_naar_eerste->requests = r;
    pointer_naar_eerste->workpoint = wp;
    s.ok = result == 1 && r[REQUEST_CF].ndone == 61;
    return s;
}

// The analysis of the record as the panel does it, with the estimated settings; the record stays
// the only one of the result list until it is taken back.
void Analyse(Sweep& s) {
    NWAnalysisSettings saved = NW;
    NW.points = 3;
    NW.order_middle = 2;
    NW.order_edge = 1;
    NW.epsilonMode = 0;
    NW.constant_epsilon = 10.0;
    ASSettings settings;
    settings.nu0 = s.defaults.nu0At300;
    settings.Vbi = s.defaults.E;
    settings.formula = 3;
    Calculate_AS(settings);
    NW = saved;
    s.record = std::move(pointer_naar_eerste);
    pointer_naar_huidige = nullptr;
}

// The peak of -w dC/dw: the parabola in ln w through the largest point and its neighbours.
// The least-squares line y = slope x + intercept through the points.
std::pair<double, double> LeastSquaresLine(const std::vector<double>& X, const std::vector<double>& Y) {
    const double n = static_cast<double>(X.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < X.size(); ++i) sx += X[i], sy += Y[i], sxx += X[i] * X[i], sxy += X[i] * Y[i];
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return {slope, (sy - slope * sx) / n};
}

struct Peak {
    double lnw = 0.0;
    double height = 0.0;
};
Peak PeakOf(const SimulationRecord& r) {
    const int n = r.requests[REQUEST_CF].ndone;
    int k = 1;
    for (int i = 1; i < n - 1; ++i)
        if (r.AS_deriv[i] > r.AS_deriv[k]) k = i;
    const double a = r.AS_deriv[k - 1], b = r.AS_deriv[k], c = r.AS_deriv[k + 1];
    const double step = std::log(r.cf_as[k + 1] / r.cf_as[k]);
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return {std::log(2.0 * actest::kPi * r.cf_as[k]) + shift * step, b - 0.25 * (a - c) * shift};
}

// e_p = sigma vth NV (T/300)^2 exp(-0.30/kT); the trap-response model puts the peak of -w dC/dw at
// w = 0.913 x 2 e_p. With the estimated prefactor (1e11 /s at every temperature) the peak reads
// Et = kT ln(2 nu0 (T/300)^2 / w_peak) = 0.30 - kT ln 0.913 = 0.302 eV; the Arrhenius plot of
// ln(w_peak / T^2) against 1/kT has the slope -0.30 eV and the intercept ln(0.913 x 2 sigma vth NV /
// 300^2) = 14.52 (SI units).
TEST(AdmittancePhysics, TheTrapDepthAndItsArrheniusPlot) {
    const double temperatures[] = {250.0, 275.0, 300.0, 325.0, 350.0};
    std::vector<double> X, Y;
    for (double T : temperatures) {
        SCOPED_TRACE(T);
        Sweep s = RunSweep(T, true);
        ASSERT_TRUE(s.ok);
        // The estimates: nu0 brought to 300 K is the same at every temperature.
        EXPECT_NEAR(1e11, s.defaults.nu0At300, 1e-9 * 1e11);
        if (T == 300.0) {
            EXPECT_NEAR(1.2, s.defaults.E0, 1e-12);
            EXPECT_NEAR(1e-3, s.defaults.ratio, 1e-9);
            EXPECT_NEAR(0.59637, s.defaults.S, 5e-6);
            EXPECT_NEAR(1.02109, s.defaults.E, 5e-6);
        }
        Analyse(s);
        const SimulationRecord& r = *s.record;
        const Peak p = PeakOf(r);
        const double kT = 0.0259 * T / 300.0;
        const double Et = kT * std::log(2.0 * 1e11 * (T / 300.0) * (T / 300.0) / std::exp(p.lnw));
        EXPECT_NEAR(0.300, Et, 0.010);
        const double ep = 1e-19 * 1e5 * 1e25 * (T / 300.0) * (T / 300.0) * std::exp(-0.30 / kT);
        EXPECT_NEAR(std::log(0.913 * 2.0 * ep), p.lnw, std::log(1.5));
        X.push_back(1.0 / kT);
        Y.push_back(p.lnw - 2.0 * std::log(T));
    }
    const auto [slope, intercept] = LeastSquaresLine(X, Y);
    EXPECT_NEAR(-0.300, slope, 0.010);
    EXPECT_NEAR(std::log(0.913 * 2.0 * 1e-19 * 1e5 * 1e25 / 90000.0), intercept, 0.4);
}

// Without the level the capacitance does not fall with frequency: -w dC/dw stays below 1 % of the
// trapped cell's peak up to 1e7 Hz.
TEST(AdmittancePhysics, WithoutTheLevelThereIsNoPeak) {
    Sweep trapped = RunSweep(300.0, true);
    ASSERT_TRUE(trapped.ok);
    Analyse(trapped);
    const double peak = PeakOf(*trapped.record).height;
    ASSERT_GT(peak, 0.0);
    Sweep bare = RunSweep(300.0, false);
    ASSERT_TRUE(bare.ok);
    bare.defaults = trapped.defaults;
    Analyse(bare);
    const SimulationRecord& r = *bare.record;
    for (int i = 0; i < 61 && r.cf_as[i] <= 1e7 * (1.0 + 1e-9); ++i)
        EXPECT_LT(std::fabs(r.AS_deriv[i]), 0.01 * peak) << r.cf_as[i];
}

}  // namespace

namespace {

// The trap cell T40: p+ 0.2 um (Na 1e19 cm^-3) on n 3 um (Nd 1e16) of the silicon-like material of
// the fixture, flat-band contacts, an acceptor "0/-" of 1e15 cm^-3 at EC - 0.40 eV with both cross
// sections 1e-15 cm2 in the n layer. Split, the first 0.5 um of the n layer are five layers of
// 0.1 um, whose nodes resolve the band where the level crosses the Fermi level at any mesh.
std::unique_ptr<InputParameters> TrapCellT40(double T, bool split) {
    std::vector<devicetest::LayerSpec> layers = {devicetest::Doped(0.2e-6, 0.0, 1e25)};
    if (split)
        for (int k = 0; k < 5; ++k) layers.push_back(devicetest::Doped(0.1e-6, 1e22, 0.0));
    layers.push_back(devicetest::Doped(split ? 2.5e-6 : 3e-6, 1e22, 0.0));
    auto input = devicetest::FlatBandInput(layers, T);
    devicetest::DefectSpec trap;
    trap.Nt = 1e21;
    trap.levels[0].Et = 0.40;
    trap.levels[0].reference = EREF_BELOW_EC;
    trap.levels[0].sigma_n = trap.levels[0].sigma_p = 1e-19;
    for (int l = 1; l < input->cellParas.numberoflayers; ++l) devicetest::AddDefect(*input, l, trap);
    return input;
}

// e_n = sigma vth NC exp(-0.40 / kT), vth NC scaling as T^2 from 300 K (1/s).
double EmissionT40(double T) {
    const double kT = 0.0259 * T / 300.0;
    return 1e-19 * 1e5 * 2.8e25 * (T / 300.0) * (T / 300.0) * std::exp(-0.40 / kT);
}

// The peak of -dC/dln(w) of a dark C-f sweep at 0 V from the equilibrium of the cell on its
// default (adaptive) mesh, over two decades at ten points a decade around the frequency of the
// emission rate: the parabola in ln w through the largest central difference and its neighbours.
struct T40Peak {
    bool ok = false;
    double lnw = 0.0, height = 0.0;  // ln(1/s), nF/cm2
    int nodes = 0;
};

T40Peak PeakOfT40(double T, bool split) {
    T40Peak peak;
    devicetest::Device dev(TrapCellT40(T, split));
    MIS_mode = 0;
    if (dev.Build(T) != 0) return peak;
    equilibrium(*dev.cv);
    if (dev.cv->iter_all < 0) return peak;
    dev.cv->gp = dev.gen.get();
    peak.nodes = dev.cv->mesh.N;
    ErrorMessageMode = 0;
    wp = WorkPoint{};
    wp.T = T;
    pausestatus = 0;
    pointer_naar_eerste = std::make_unique<SimulationRecord>();
    pointer_naar_huidige = pointer_naar_eerste.get();
    const double fe = 0.913 * 2.0 * EmissionT40(T) / (2.0 * actest::kPi);
    MeasurementRequests r{};
    r[REQUEST_CF].enabled = 1;
    r[REQUEST_CF].start = fe / 10.0;
    r[REQUEST_CF].stop = fe * 10.0;
    r[REQUEST_CF].npoints = 21;
    const int result = calccf(dev.cv.get(), r);
    auto record = std::move(pointer_naar_eerste);
    pointer_naar_huidige = nullptr;
    if (result != 1 || r[REQUEST_CF].ndone != 21) return peak;
    const double step = std::log(record->cf_as[1] / record->cf_as[0]);
    std::vector<double> d(21, 0.0);
    for (int i = 1; i < 20; ++i) d[i] = -(record->cfcap[i + 1] - record->cfcap[i - 1]) / (2.0 * step);
    int k = 2;
    for (int i = 2; i < 19; ++i)
        if (d[i] > d[k]) k = i;
    const double a = d[k - 1], b = d[k], c = d[k + 1];
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    peak.lnw = std::log(2.0 * actest::kPi * record->cf_as[k]) + shift * step;
    peak.height = b - 0.25 * (a - c) * shift;
    peak.ok = true;
    return peak;
}

// The C-f sweep at 0 V in the dark starts from the equilibrium, refined as a biased state is: its
// peak of -dC/dln(w) lies within 3 % of the peak on the finely split mesh, at 0.913 x 2 e_n (the
// response of traps crossing the Fermi level in a bending band), and the Arrhenius plot of five
// temperatures gives the level and the cross section. On the start mesh of 200 nodes the peak at
// 250 K was 0.70 of the resolved one and the Arrhenius energy 0.437 eV.
TEST(AdmittancePhysics, TrapCellAtZeroVoltsOnTheRefinedEquilibrium) {
    std::vector<double> X, Y;
    for (double T : {250.0, 275.0, 300.0, 325.0, 350.0}) {
        SCOPED_TRACE(T);
        const T40Peak p = PeakOfT40(T, false);
        ASSERT_TRUE(p.ok);
        EXPECT_GT(p.nodes, 200) << "the equilibrium was not refined";
        EXPECT_NEAR(std::log(0.913 * 2.0 * EmissionT40(T)), p.lnw, std::log(1.1));
        if (T == 250.0 || T == 350.0) {
            const T40Peak fine = PeakOfT40(T, true);
            ASSERT_TRUE(fine.ok);
            EXPECT_NEAR(fine.height, p.height, 0.03 * fine.height);
            EXPECT_NEAR(fine.lnw, p.lnw, 0.03);
        }
        const double kT = 0.0259 * T / 300.0;
        X.push_back(1.0 / kT);
        Y.push_back(p.lnw - 2.0 * std::log(T));
    }
    const auto [slope, intercept] = LeastSquaresLine(X, Y);
    EXPECT_NEAR(-0.40, slope, 0.01);
    // ln w_peak / T^2 = ln(0.913 x 2 sigma vth NC / 300^2) - E / kT: the cross section within a
    // factor 1.3.
    const double sigma = std::exp(intercept) * 90000.0 / (0.913 * 2.0 * 1e5 * 2.8e25);
    EXPECT_GT(sigma, 1e-19 / 1.3);
    EXPECT_LT(sigma, 1e-19 * 1.3);
    std::printf("T40 Arrhenius: E = %.4f eV, sigma = %.3e m2\n", -slope, sigma);
}

}  // namespace
