// The C-V sweep on solved cells against the electrostatics of a depletion layer: a Schottky diode
// against the exact first integral of Poisson's equation (Boltzmann electrons, flat quasi-Fermi
// level), the doping read back from the Mott-Schottky line and the apparent-doping profile, and a
// p/n junction analysed with the permittivity profile against the constant permittivity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include "ac/ac_state.h"
#include "ac/small_signal.h"
#include "characteristics/bias_steps.h"
#include "characteristics/cv_sweep.h"
#include "characteristics/equilibrium.h"
#include "characteristics/iv_sweep.h"
#include "characteristics/junction_search.h"
#include "grading/nw_epsilon.h"
#include "model/calculation_parameters.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/run_flags.h"
#include "model/run_hooks.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "solver/mesh_refinement.h"
#include "solver/outer_iteration.h"
#include "tests/ac/ac_fixture.h"
#include "tests/support/device_fixture.h"
#include "tests/support/poisson_reference.h"
#include "ui/analysis.h"

namespace {

using devicetest::Doped;
using devicetest::LayerSpec;

constexpr double kQ = 1.602e-19;
constexpr double kEps0 = 8.854e-12;

// The state a sweep is working on, for the checks made at its points.
CalculationVariables* live = nullptr;

// A cell solved in equilibrium, stepped to `start` and swept to `stop` in n points at 1 MHz; the
// record of the sweep, or null when a step failed.
struct SweptCell {
    std::unique_ptr<devicetest::Device> dev;
    std::unique_ptr<SimulationRecord> record;
    int result = -1;
};

// A uniform generation (cm^-3 s^-1) formed again on every mesh the refinement makes, in the unit of
// each layer.
double uniformGeneration = 0.0;
void FormUniformGeneration(CalculationVariables& cv, GenerationParameters& record) {
    for (int l = 0; l < cv.calcParas->numberoflayers; ++l)
        for (int k = cv.mesh.firstPoint[l]; k <= cv.mesh.lastPoint[l]; ++k)
            record.G[k] =
                uniformGeneration * 1e6 * schaal.length * schaal.length / (schaal.diffusion * schaal.density[l]);
}
struct UniformGenerationOnNewMeshes {
    explicit UniformGenerationOnNewMeshes(GenerationParameters* record) {
        SetSummedGeneration(record, FormUniformGeneration);
    }
    ~UniformGenerationOnNewMeshes() { SetSummedGeneration(nullptr, nullptr); }
};

// The sweep from equilibrium, in the dark or under a uniform generation (cm^-3 s^-1) switched on at
// 0 V.
SweptCell Sweep(std::unique_ptr<InputParameters> input, double start, double stop, int n, const NWAnalysisSettings& nw,
                int adaptiveMesh = 0, double generation = 0.0) {
    input->convParas.recalculate_mesh = adaptiveMesh;
    SweptCell s;
    s.dev = std::make_unique<devicetest::Device>(std::move(input));
    if (s.dev->Build() != 0) return s;
    CalculationVariables& cv = *s.dev->cv;
    equilibrium(cv);
    if (cv.iter_all < 0) return s;
    cv.gp = s.dev->gen.get();
    const UniformGenerationOnNewMeshes carried(generation > 0.0 ? cv.gp : nullptr);
    if (generation > 0.0) {
        uniformGeneration = generation;
        FormUniformGeneration(cv, *cv.gp);
        if (onder_belichting(&cv) != 0 || CONVERGENTIEFALING != 0) return s;
    }
    volgende_iv_punt(&cv, 0.0, start, std::max(2, static_cast<int>(std::ceil(std::fabs(start) / 0.1)) + 1));
    if (CONVERGENTIEFALING != 0) return s;
    wp.f = 1e6;
    wp.shuntconductance = 0;
    wp.seriesresistance = 0;
    zonnecel.signV = 1;
    zonnecel.signJ = 1;
    pausestatus = 0;
    SuppressDisplayUpdating = 1;
    NW = nw;
    // The effective permittivity seen from the junction, as evaluating the cell on its mesh gives it.
    SetNW_Epsilon_x(NW, cv);
    s.record = std::make_unique<SimulationRecord>();
    pointer_naar_huidige = s.record.get();
    actie = MeasurementRequests{};
    actie[REQUEST_CV] = MeasurementRequest{1, start, stop, n, 0};
    live = &cv;
    s.result = calccv(&cv, actie, START_AT_FIRST_VOLTAGE);
    live = nullptr;
    pointer_naar_huidige = nullptr;
    SuppressDisplayUpdating = 0;
    return s;
}

NWAnalysisSettings ConstantEpsilon(double eps) {
    NWAnalysisSettings nw = DefaultParameters.nw;
    nw.constant_epsilon = eps;
    nw.epsilonMode = 0;
    nw.points = 3;
    nw.order_middle = 2;
    nw.order_edge = 1;
    return nw;
}

// Least-squares line y = a + b x.
struct Line {
    double a = 0.0, b = 0.0;
};
Line FitLine(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i], sxx += x[i] * x[i], sxy += x[i] * y[i];
    Line l;
    l.b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    l.a = (sy - l.b * sx) / n;
    return l;
}

// n 3 um, ND 1e16 cm^-3 under a contact of work function 4.85 eV (barrier 0.80 eV), flat-band back.
// The first micrometre, which the depletion layer sweeps, is given as five layers of one material,
// so that the mesh (at most 100 nodes a layer) resolves the moving edge of the depletion layer.
std::unique_ptr<InputParameters> SchottkyDiode() {
    const LayerSpec slice = Doped(0.2e-6, 1e22, 0.0);
    auto input = devicetest::FlatBandInput({slice, slice, slice, slice, slice, Doped(2e-6, 1e22, 0.0)}, 300.0);
    input->cellParas.leftContact.flatband = 0;
    input->cellParas.leftContact.Fi_m = 4.85;
    return input;
}

TEST(CVPhysics, SchottkyDiodeFollowsTheFirstIntegralOfPoisson) {
    SweptCell s = Sweep(SchottkyDiode(), 0.0, -3.0, 31, ConstantEpsilon(11.9));
    ASSERT_EQ(1, s.result);
    const SimulationRecord& r = *s.record;
    ASSERT_EQ(31u, r.cvcap.size());
    const double kT = s.dev->calc->kTq;
    const double ND = 1e22, eps = 11.9 * kEps0;            // SI
    const double Vbi = 0.80 - kT * std::log(2.8e25 / ND);  // V
    // The charge of the depletion layer as a function of the band bending psi = Vbi - V:
    // E^2 = 2 q ND / eps (psi - kT (1 - exp(-psi / kT))), C = dQ/dV = q ND (1 - exp(-psi/kT)) / E.
    const auto exactC = [&](double V) {
        const double psi = Vbi - V;
        const double E = std::sqrt(2.0 * kQ * ND / eps * (psi - kT * (1.0 - std::exp(-psi / kT))));
        return kQ * ND * (1.0 - std::exp(-psi / kT)) / E * 1e5;  // nF/cm2
    };
    std::vector<double> V, mott;
    for (std::size_t i = 0; i < r.cvcap.size(); ++i) {
        SCOPED_TRACE(r.cv_as[i]);
        EXPECT_NEAR(-0.1 * i, r.cv_as[i], 1e-12);
        const double C = exactC(r.cv_as[i]);
        EXPECT_NEAR(C, r.cvcap[i], 0.01 * C);
        // The width of a parallel-plate capacitor of the same permittivity, um.
        EXPECT_NEAR(eps / (C * 1e-5) * 1e6, r.cvW[i], 0.01 * eps / (C * 1e-5) * 1e6);
        // The apparent doping, ends included.
        EXPECT_NEAR(1e16, r.cvN[i], 0.02e16);
        EXPECT_TRUE(std::isfinite(r.cvcon[i]));
        V.push_back(r.cv_as[i]);
        mott.push_back(r.cvMott[i] * 1e10);  // m4/F2
    }
    // The straight line through 1/C^2: ND from its slope, zero at Vbi - kT/q.
    const Line l = FitLine(V, mott);
    const double N = -2.0 / (kQ * eps * l.b) * 1e-6;  // cm^-3
    EXPECT_NEAR(1e16, N, 0.01e16);
    EXPECT_NEAR(Vbi - kT, -l.a / l.b, 0.010);
}

// p 0.5 um NA (1e17 cm^-3 unless given) / n 3 um ND 1e16 cm^-3 between flat-band contacts.
std::unique_ptr<InputParameters> PNJunction(double NA = 1e23) {
    return devicetest::FlatBandInput({Doped(0.5e-6, 0.0, NA), Doped(3e-6, 1e22, 0.0)}, 300.0);
}

// The capacitance of a p/n sweep from -3 to 0 V in 13 points at -3, -1 and 0 V, nF/cm2, within 1 %.
// The expected values come from the exact first integral of Poisson's equation across both sides
// (Boltzmann carriers of both kinds, flat quasi-Fermi levels), not from the depletion formula.
void ExpectJunctionCapacitance(const SimulationRecord& r, double at3, double at1, double at0) {
    ASSERT_EQ(13u, r.cvcap.size());
    const struct {
        std::size_t i;
        double V, C;
    } cases[] = {{0, -3.0, at3}, {8, -1.0, at1}, {12, 0.0, at0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.V);
        EXPECT_NEAR(c.V, r.cv_as[c.i], 1e-12);
        EXPECT_NEAR(c.C, r.cvcap[c.i], 0.01 * c.C);
    }
}

TEST(CVPhysics, PNJunctionAnalysedWithThePermittivityProfile) {
    SweptCell constant = Sweep(PNJunction(), -3.0, 0.0, 13, ConstantEpsilon(11.9));
    ASSERT_EQ(1, constant.result);
    const SimulationRecord& c = *constant.record;
    ASSERT_EQ(13u, c.cvN.size());
    ExpectJunctionCapacitance(c, 14.32, 20.98, 32.18);
    // The line through 1/C^2 gives the series doping NA ND / (NA + ND).
    std::vector<double> V, mott;
    for (std::size_t i = 0; i < c.cvMott.size(); ++i) V.push_back(c.cv_as[i]), mott.push_back(c.cvMott[i] * 1e10);
    const Line l = FitLine(V, mott);
    const double Neff = 1e17 * 1e16 / (1e17 + 1e16);
    EXPECT_NEAR(Neff, -2.0 / (kQ * 11.9 * kEps0 * l.b) * 1e-6, 0.01 * Neff);
    // It meets zero at Vbi - 2kT/q, the built-in voltage kT ln(NA ND / ni^2) less the majority
    // carriers' tails on both sides.
    const double kT = constant.dev->calc->kTq;
    const double ni2 = 2.8e19 * 1.04e19 * std::exp(-1.12 / kT);
    const double Vbi = kT * std::log(1e17 * 1e16 / ni2);
    EXPECT_NEAR(Vbi - 2.0 * kT, -l.a / l.b, 0.010);

    // The same points analysed again, with other settings, on the cell's state.
    const auto reanalyse = [&](const NWAnalysisSettings& nw) {
        const int n = static_cast<int>(c.cvcap.size());
        CVWorkArrays w(n, nw.constant_epsilon);
        for (int i = 0; i < n; ++i) {
            w.v_cell[i] = w.v_as[i] = c.cv_as[i];
            w.Capaciteit[i] = c.cvcap[i] * 1e-5;
            w.een_op_C2[i] = c.cvMott[i] * 1e10;
        }
        auto r = std::make_unique<SimulationRecord>();
        StoreCVResults(*r, w, n, *constant.dev->cv, nw);
        return r;
    };
    // The profile mode, junction at the first node of the n layer looking right: the same
    // permittivity everywhere, so the same W and N; the edge lies W beyond the junction.
    NWAnalysisSettings profile = ConstantEpsilon(11.9);
    profile.epsilonMode = 1;
    profile.layer = 1;
    profile.side = -1;
    profile.smoothEpsilon = 0;
    SetNW_Epsilon_x(profile, *constant.dev->cv);
    const auto r = reanalyse(profile);
    ASSERT_EQ(13u, r->cvN.size());
    EXPECT_NEAR(0.5, r->cvxref, 1e-9);
    for (std::size_t i = 0; i < r->cvN.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(c.cvW[i], r->cvW[i], 1e-9 * c.cvW[i]);
        EXPECT_NEAR(c.cvN[i], r->cvN[i], 1e-9 * std::fabs(c.cvN[i]));
        EXPECT_NEAR(0.5 + r->cvW[i], r->cvx[i], 1e-9);
    }

    // A constant permittivity of 10 instead of 11.9: W scales with eps, N with 1/eps.
    const auto ten = reanalyse(ConstantEpsilon(10.0));
    for (std::size_t i = 0; i < c.cvN.size(); ++i) {
        EXPECT_NEAR(c.cvW[i] * 10.0 / 11.9, ten->cvW[i], 1e-9 * c.cvW[i]);
        EXPECT_NEAR(c.cvN[i] * 11.9 / 10.0, ten->cvN[i], 1e-9 * std::fabs(c.cvN[i]));
    }
}

// The p/n junction loaded without Mott-Schottky settings and analysed with the permittivity
// profile: the search of the cell puts the space-charge layer at the left side of the n layer, where
// electrons are the majority; W and N equal those of the constant permittivity of the material, the
// junction lies at 0.5 um and the edge W beyond it.
TEST(CVPhysics, PNJunctionFoundByTheSearchAndAnalysedWithTheProfile) {
    auto input = PNJunction();
    NWAnalysisSettings profile = ConstantEpsilon(11.9);
    profile.epsilonMode = 1;
    profile.constant_epsilon = 10.0;  // the profile mode does not use it
    SearchJunctionAndSCLSide(input->cellParas, profile);
    EXPECT_EQ(1, profile.layer);
    EXPECT_EQ(-1, profile.side);
    EXPECT_EQ(-1, profile.ehType);
    EXPECT_EQ(10.0, profile.constant_epsilon);
    SweptCell s = Sweep(std::move(input), -3.0, 0.0, 13, profile);
    SweptCell c = Sweep(PNJunction(), -3.0, 0.0, 13, ConstantEpsilon(11.9));
    ASSERT_EQ(1, s.result);
    ASSERT_EQ(1, c.result);
    const SimulationRecord& r = *s.record;
    ASSERT_EQ(13u, r.cvN.size());
    ASSERT_EQ(13u, c.record->cvN.size());
    EXPECT_NEAR(0.5, r.cvxref, 1e-12);
    for (std::size_t i = 0; i < r.cvN.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(c.record->cvW[i], r.cvW[i], 1e-9 * c.record->cvW[i]);
        EXPECT_NEAR(c.record->cvN[i], r.cvN[i], 1e-9 * std::fabs(c.record->cvN[i]));
        EXPECT_NEAR(0.5 + r.cvW[i], r.cvx[i], 1e-9);
    }
}

// A Schottky diode on a doping step: n 3 um ND 1e15 cm^-3 on n 3 um ND 1e16 under a barrier of
// 0.80 eV, swept from 0 towards reverse bias, the junction at the left side of the first layer
// (x = 0) with the permittivity profile. The apparent doping reads 1e15 while the depletion edge
// lies in the first layer (up to -3.6 V, W 0.82 to 2.32 um) and rises through the step as the edge
// approaches it, reaching the 1e16 of the second layer from -11.3 V on (W 3.11 um), where the
// quasi-Fermi level of the electrons spans some 440 kT across the depletion layer.
TEST(CVPhysics, DopingStepReadFromTheSchottkyContact) {
    auto input = devicetest::FlatBandInput({Doped(3e-6, 1e21, 0.0), Doped(3e-6, 1e22, 0.0)}, 300.0);
    input->cellParas.leftContact.flatband = 0;
    input->cellParas.leftContact.Fi_m = 4.85;
    NWAnalysisSettings nw = ConstantEpsilon(10.0);
    nw.epsilonMode = 1;
    nw.layer = 0;
    nw.side = -1;
    SweptCell s = Sweep(std::move(input), 0.0, -12.0, 121, nw);
    ASSERT_EQ(1, s.result);
    const SimulationRecord& r = *s.record;
    ASSERT_EQ(121u, r.cvN.size());
    EXPECT_EQ(0.0, r.cvxref);
    // C at 0 V from the first integral of Poisson's equation.
    EXPECT_NEAR(12.88, r.cvcap[0], 0.01 * 12.88);
    for (std::size_t i = 0; i < r.cvN.size(); ++i) {
        SCOPED_TRACE(r.cv_as[i]);
        EXPECT_NEAR(-0.1 * i, r.cv_as[i], 1e-9);
        EXPECT_EQ(r.cvW[i], r.cvx[i]);
        EXPECT_NEAR(11.9, r.cveps_eff_W[i], 1e-9);
        if (r.cv_as[i] >= -3.6 + 1e-9) {
            EXPECT_NEAR(1e15, r.cvN[i], 0.02e15);
        } else {
            // Through the step: each value at least the one 0.5 V before it.
            EXPECT_GE(r.cvN[i], r.cvN[i - 5]);
        }
        if (r.cv_as[i] <= -11.3 + 1e-9) {
            EXPECT_NEAR(1e16, r.cvN[i], 0.02e16);
            EXPECT_GT(r.cvW[i], 3.10);
        }
    }
    EXPECT_NEAR(0.82, r.cvW[0], 0.01);
    EXPECT_NEAR(2.32, r.cvW[36], 0.02);
}

// A heavily doped p side: its holes spill into the n layer, so the capacitance lies above the
// depletion formula's (14.78, 21.28, 31.28 nF/cm2) by up to 5 %, and the Mott-Schottky line meets
// zero well below the built-in voltage less 2kT/q.
TEST(CVPhysics, HeavilyDopedPSideSpillsHolesIntoTheJunction) {
    SweptCell s = Sweep(PNJunction(1e25), -3.0, 0.0, 13, ConstantEpsilon(11.9));
    ASSERT_EQ(1, s.result);
    const SimulationRecord& r = *s.record;
    ExpectJunctionCapacitance(r, 14.86, 21.64, 32.91);
    std::vector<double> V, mott;
    for (std::size_t i = 0; i < r.cvMott.size(); ++i) V.push_back(r.cv_as[i]), mott.push_back(r.cvMott[i] * 1e10);
    const Line l = FitLine(V, mott);
    EXPECT_NEAR(0.775, -l.a / l.b, 0.010);
}

// Each point's capacitance against a fresh small-signal solve of that point's state, while the
// adaptive mesh changes the number of nodes during the sweep.
std::vector<double> freshC;
std::vector<int> nodes;

TEST(CVPhysics, EveryPointMatchesItsStateWhileTheMeshChanges) {
    freshC.clear();
    nodes.clear();
    const RunHooks saved = runHooks;
    runHooks.cvPoint = [](int, double, double, double) {
        ASSERT_EQ(0, calculate_small_signal_ac(*live, 0));
        double im = 0.0;
        ui::Median(del_j_tot_im.data(), live->mesh.N, im);
        freshC.push_back(im / (amplitude * live->calcParas->kTq) / omega_us * 1e5);
        nodes.push_back(live->mesh.N);
    };
    // The plain Schottky diode, one layer, on the mesh the refinement makes of it, from -3 V up.
    auto input = devicetest::FlatBandInput({Doped(3e-6, 1e22, 0.0)}, 300.0);
    input->cellParas.leftContact.flatband = 0;
    input->cellParas.leftContact.Fi_m = 4.85;
    SweptCell s = Sweep(std::move(input), -3.0, 0.0, 31, ConstantEpsilon(11.9), 1);
    runHooks = saved;
    ASSERT_EQ(1, s.result);
    const SimulationRecord& r = *s.record;
    ASSERT_EQ(31u, r.cvcap.size());
    ASSERT_EQ(31u, freshC.size());
    // The refinement thins the mesh as the depletion layer shrinks towards 0 V.
    EXPECT_GT(nodes.front(), *std::min_element(nodes.begin(), nodes.end()))
        << "the mesh did not shrink: the case is not shown";
    for (std::size_t i = 0; i < r.cvcap.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(freshC[i], r.cvcap[i], 1e-9 * std::fabs(freshC[i]));
        for (const std::vector<double>* a :
             {&r.cvcap, &r.cvcon, &r.cvMott, &r.cvW, &r.cvN, &r.cvx, &r.cveps_eff_W, &r.cveps_eff_N,
              &r.cvslopeMottSchottky, &r.iv_as, &r.ivcurrent, &r.ivbulk, &r.TotalRec})
            EXPECT_TRUE(std::isfinite((*a)[i]));
    }
}

// Cell J: p+ 0.2 um (Na 1e19 cm^-3) on n 3 um (Nd 1e16), flat-band contacts, dark, 1 MHz, on the
// program's default (adaptive) mesh. Every capacitance of the C-V sweeps from 0 to -0.2 V in steps
// of 20 mV and from -0.6 to -3 V in steps of 0.4 V lies within 0.1 % of q dN/dV of the program's own
// DC states at V +- 2 mV on the mesh of the point, and within 0.15 % of the Poisson reference with
// Boltzmann carriers on a grid of 0.25 nm. It was 0.5 to 0.67 % high from -0.01 to -0.10 V, where
// steps of 60 to 80 nm (about two Debye lengths) lay beyond the edge of the depletion layer: the
// potential is flat there to a fraction of kT, while the space charge still falls from the doping
// to nothing; the refinement now also follows the space charge where it exceeds a tenth of the
// doping.
std::vector<poissonref::Layer> CellJLayers(double dp) { return {{dp, -1e25}, {3e-6, 1e22}}; }

std::unique_ptr<InputParameters> CellJ(double dp) {
    return devicetest::FlatBandInput({Doped(dp, 0.0, 1e25), Doped(3e-6, 1e22, 0.0)}, 300.0);
}

// q dN/dV (nF/cm2) of each point of a sweep, from its state stepped to V +- 2 mV on its own mesh.
std::vector<double> chargeDerivative;

void ChargeDerivativeAtThePoint(int, double, double, double V) {
    CalculationVariables& cv = *live;
    int& adaptive = cv.calcParas->convParas.recalculate_mesh;
    const int kept = adaptive;
    adaptive = 0;
    auto saved = std::make_unique<NodeVariables>();
    SaveNodeVariables(cv, *saved);
    const double dV = 0.002;
    volgende_iv_punt(&cv, V, V + dV, 2);
    const double N1 = CONVERGENTIEFALING == 0 ? actest::FreeCarriers(cv).N : std::nan("");
    volgende_iv_punt(&cv, V + dV, V - dV, 2);
    const double N2 = CONVERGENTIEFALING == 0 ? actest::FreeCarriers(cv).N : std::nan("");
    RestoreNodeVariables(*saved, cv);
    adaptive = kept;
    chargeDerivative.push_back(1e5 * kQ * (N1 - N2) / (2.0 * dV));
}

TEST(CVPhysics, CellJFollowsItsDCChargeAndThePoissonReference) {
    const RunHooks savedHooks = runHooks;
    runHooks.cvPoint = ChargeDerivativeAtThePoint;
    chargeDerivative.clear();
    std::vector<double> V, C;
    for (const auto& [start, stop, n] : {std::tuple{0.0, -0.2, 11}, std::tuple{-0.6, -3.0, 7}}) {
        SweptCell s = Sweep(CellJ(0.2e-6), start, stop, n, ConstantEpsilon(11.9), 1);
        ASSERT_EQ(1, s.result);
        ASSERT_EQ(static_cast<std::size_t>(n), s.record->cvcap.size());
        for (int i = 0; i < n; ++i) V.push_back(s.record->cv_as[i]), C.push_back(s.record->cvcap[i]);
    }
    runHooks = savedHooks;
    ASSERT_EQ(V.size(), chargeDerivative.size());
    for (std::size_t i = 0; i < V.size(); ++i) {
        SCOPED_TRACE(V[i]);
        const double qdN = chargeDerivative[i];
        const double ref = poissonref::Capacitance(CellJLayers(0.2e-6), {}, V[i]);
        EXPECT_NEAR(qdN, C[i], 0.001 * qdN);
        EXPECT_NEAR(ref, C[i], 0.0015 * ref);
        std::printf("%8.3f  C %9.4f  qdN/dV %9.4f (%+.3f %%)  reference %9.4f (%+.3f %%)\n", V[i], C[i], qdN,
                    100.0 * (C[i] / qdN - 1.0), ref, 100.0 * (C[i] / ref - 1.0));
    }
}

// Cell J under a uniform generation of 1e21 cm^-3 s^-1 (about the photocurrent of one sun) near
// 0 V, where the dark sweep needed the refinement by the space charge: the light leaves only some
// 1e12 cm^-3 of excess holes in the n layer, so the capacitance is the dark one, within 0.1 % of
// q dN/dV of the lit states and within 0.15 % of the dark Poisson reference: the lit states keep a
// mesh that follows the space charge at the edge of the depletion layer as the dark ones do.
TEST(CVPhysics, CellJUnderLightKeepsTheRefinedDepletionEdge) {
    const RunHooks savedHooks = runHooks;
    runHooks.cvPoint = ChargeDerivativeAtThePoint;
    chargeDerivative.clear();
    SweptCell s = Sweep(CellJ(0.2e-6), -0.02, -0.1, 3, ConstantEpsilon(11.9), 1, 1e21);
    runHooks = savedHooks;
    ASSERT_EQ(1, s.result);
    const SimulationRecord& r = *s.record;
    ASSERT_EQ(3u, r.cvcap.size());
    ASSERT_EQ(3u, chargeDerivative.size());
    for (std::size_t i = 0; i < r.cvcap.size(); ++i) {
        SCOPED_TRACE(r.cv_as[i]);
        const double qdN = chargeDerivative[i];
        const double ref = poissonref::Capacitance(CellJLayers(0.2e-6), {}, r.cv_as[i]);
        EXPECT_NEAR(qdN, r.cvcap[i], 0.001 * qdN);
        EXPECT_NEAR(ref, r.cvcap[i], 0.0015 * ref);
        std::printf("%8.3f  C %9.4f  qdN/dV %9.4f (%+.3f %%)  reference %9.4f (%+.3f %%)\n", r.cv_as[i], r.cvcap[i],
                    qdN, 100.0 * (r.cvcap[i] / qdN - 1.0), ref, 100.0 * (r.cvcap[i] / ref - 1.0));
    }
}

// A p-n junction without defects (p 0.5 um NA 1e17 cm^-3 / n 3 um ND 1e16) on the default adaptive
// mesh, swept from -3 to 0 V: C within 0.1 % of the Poisson reference at -3, -1 and 0 V. The gap of
// 0.7 % seen before came from the mesh beyond the edge of the depletion layer, where the potential
// is already flat to a fraction of kT while the electrons still make up a share of the doping.
TEST(CVPhysics, DefectFreeJunctionWithinATenthOfAPercentOfPoisson) {
    SweptCell s = Sweep(PNJunction(), -3.0, 0.0, 4, ConstantEpsilon(11.9), 1);
    ASSERT_EQ(1, s.result);
    const SimulationRecord& r = *s.record;
    ASSERT_EQ(4u, r.cvcap.size());
    const std::vector<poissonref::Layer> layers = {{0.5e-6, -1e23}, {3e-6, 1e22}};
    for (const std::size_t i : {0u, 2u, 3u}) {
        SCOPED_TRACE(r.cv_as[i]);
        const double ref = poissonref::Capacitance(layers, {}, r.cv_as[i]);
        EXPECT_NEAR(ref, r.cvcap[i], 0.001 * ref);
    }
}

}  // namespace
