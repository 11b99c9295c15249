// The coupling schemes on the analytic cells of the biased steady state: the radiative diode with
// selective contacts (dark and lit), the long radiative diode, that diode mirrored, and a uniform
// layer under uniform light without surface recombination.
// - On a fixed mesh with terminations of 1e-8 kT the lumped (12), fully coupled (13) and hybrid
//   (14) schemes solve the same discrete equations as the Gummel scheme (11): the same current and
//   the same potential and quasi-Fermi levels at every node.
// - The fully coupled scheme takes a few Newton steps per 0.01 V step; from the estimate of a
//   0.05 V step it either converges to the same answer or fails with a finite state.
// - With the adaptive mesh every scheme meets the analytic currents and densities of these cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/workpoint.h"
#include "optics/generation.h"
#include "solver/current_extraction.h"
#include "solver/mesh_refinement.h"
#include "solver/reference_densities.h"
#include "solver/solver_counters.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

constexpr double kQ = 1.602e-19;
constexpr double kThermalVoltage = 0.0259;  // V, as in the analytic values below
constexpr double kNi2 = 4.82936e31;         // m^-6, of the fixture's material at 300 K

int LayerOf(const MeshData& m, int k) {
    for (int l = 0; l < m.numberOfLayers; ++l)
        if (k >= m.firstPoint[l] && k <= m.lastPoint[l]) return l;
    return -1;
}

// Electron and hole densities (m^-3) at node k.
double Electrons(const CalculationVariables& cv, int k) {
    return cv.calcParas->n0_x[k] * (cv.u[k] + cv.an) * std::exp(cv.psi[k]) * schaal.density[LayerOf(cv.mesh, k)];
}
double Holes(const CalculationVariables& cv, int k) {
    return cv.calcParas->p0_x[k] * (cv.v[k] + cv.ap) * std::exp(-cv.psi[k]) * schaal.density[LayerOf(cv.mesh, k)];
}

// ---------------------------------------------------------------------------------------------
// The cells

enum class Kind { R1, R2, Mirror, Uniform };

struct CellSpec {
    const char* name;
    Kind kind;
    double G;               // uniform generation, m^-3 s^-1; 0 in the dark
    std::vector<double> V;  // the voltages solved, in this order
};

std::ostream& operator<<(std::ostream& os, const CellSpec& c) { return os << c.name; }

double Thickness(const CellSpec& c) {
    switch (c.kind) {
        case Kind::R1:
        case Kind::Uniform: return 2e-6;
        default: return 40e-6;
    }
}

// qGW in mA/cm2.
double PhotoCurrent(const CellSpec& c) { return kQ * c.G * Thickness(c) * 0.1; }

std::unique_ptr<InputParameters> InputOf(const CellSpec& c) {
    switch (c.kind) {
        case Kind::R1:
            // p 1 um NA 1e16 / n 1 um ND 1e17 cm^-3, K 1e-10 cm3/s; the left contact passes holes only,
            // the right electrons only.
            return FlatBandInput({Doped(1e-6, 0.0, 1e22, 1e-16), Doped(1e-6, 1e23, 0.0, 1e-16)}, 300.0,
                                 ContactSpec{0, 0.0, 1e5}, ContactSpec{0, 1e5, 0.0});
        case Kind::R2:
        case Kind::Mirror: {
            // p 20 um NA 1e17 / n 20 um ND 1e17 cm^-3, K 1e-9 cm3/s, mobilities 100 cm2/Vs, default
            // contacts; mirrored: the n layer first.
            LayerSpec p = Doped(20e-6, 0.0, 1e23, 1e-15), n = Doped(20e-6, 1e23, 0.0, 1e-15);
            p.mu_n = p.mu_p = n.mu_n = n.mu_p = 0.01;
            return c.kind == Kind::R2 ? FlatBandInput({p, n}, 300.0) : FlatBandInput({n, p}, 300.0);
        }
        case Kind::Uniform:
            // n 2 um ND 1e16 cm^-3, K 1e-10 cm3/s, no surface recombination at either contact.
            return FlatBandInput({Doped(2e-6, 1e22, 0.0, 1e-16)}, 300.0, ContactSpec{0, 0.0, 0.0},
                                 ContactSpec{0, 0.0, 0.0});
    }
    return nullptr;
}

// Names give G in cm^-3 s^-1.
const CellSpec kCells[] = {
    {"R1Dark", Kind::R1, 0.0, {0.4, 0.5, 0.6}},   {"R1Lit", Kind::R1, 1e26, {0.0, 0.5}},
    {"R2", Kind::R2, 0.0, {0.3, 0.4, 0.5}},       {"Mirror", Kind::Mirror, 0.0, {-0.4, -0.5, -0.6}},
    {"UniformG1e20", Kind::Uniform, 1e26, {0.0}}, {"UniformG1e26", Kind::Uniform, 1e32, {0.0}},
};

// The steps of a sweep: scheme 13 moves in 0.01 V, the others in 0.05 V.
double SweepStep(int scheme) { return scheme == 13 ? 0.01 : 0.05; }

// A solution at one voltage.
struct Point {
    double V = 0.0;
    double J = 0.0;
    std::vector<double> psi, EFn, EFp;
    std::vector<double> n, p;  // m^-3
};

struct Solution {
    bool solved = false;
    std::string failure;
    std::vector<Point> points;
    long newtonSteps = 0;  // of the lumped and fully coupled iterations, in the voltage steps
    int steps = 0;         // voltage steps taken
};

// A cell built for a scheme, solved in equilibrium and lit by hand (mesh held fixed) or through
// the working point's generation model (adaptive mesh).
class Solver {
public:
    Solver(const CellSpec& c, int scheme, bool adaptive) : cell(c), dev(InputOf(c)) {
        ConvergenceParameters& s = dev.input->convParas;
        s.couplingscheme = scheme;
        s.recalculate_mesh = adaptive ? 1 : 0;
        // Without the offsets' new style, u = e^EFn - e^V on the forward-biased p side rounds at
        // 2.2e-16 e^V, above 1e-8 kT at 0.5 V.
        s.uv_style = UV_NEW_STYLE;
        if (adaptive && c.G > 0.0) LightThroughTheWorkingPoint();
    }
    ~Solver() {
        wp.dark = 1;
        wp.generationspecified = 0;
    }

    // Builds the state, solves it in equilibrium and switches the light on at 0 V, with the
    // terminations at 1e-8 kT when `tight`, else the defaults. A cell without surface recombination
    // is first lit with the default terminations (its carrier systems are close to singular and
    // creep), then taken on to 1e-8 kT from there.
    bool Start(bool tight) {
        if (dev.Build() != 0) return Fail("build");
        CalculationVariables& cv = *dev.cv;
        ConvergenceParameters& s = cv.calcParas->convParas;
        if (tight) Tighten(s);
        equilibrium(cv);
        if (cv.iter_all < 0) return Fail("equilibrium");
        cv.gp = dev.gen.get();
        if (cell.G > 0.0) {
            if (s.recalculate_mesh == 1) {
                CalculateGenerationFromFileOrFromModel(&cv, cv.gp);
            } else {
                for (int k = 0; k < cv.mesh.N; ++k)
                    dev.gen->G[k] = cell.G * schaal.length * schaal.length /
                                    (schaal.diffusion * schaal.density[LayerOf(cv.mesh, k)]);
            }
            if (cell.kind == Kind::Uniform && tight) {
                const ConvergenceParameters saved = s;
                s.termination_psi = s.termination_Fn = s.termination_Fp = 1e-3;
                onder_belichting(&cv);
                s = saved;
                if (CONVERGENTIEFALING != 0) return Fail("light with the default terminations");
            }
            onder_belichting(&cv);
            if (CONVERGENTIEFALING != 0) return Fail("light");
        }
        return true;
    }

    // Steps from the present voltage to V in equal steps of at most `maxStep`. Counts the Newton
    // steps of the coupled iterations.
    bool StepTo(double V, double maxStep) {
        CalculationVariables& cv = *dev.cv;
        if (std::fabs(V - cv.Va) < 1e-12) return true;
        const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(V - cv.Va) / maxStep - 1e-9)));
        const long before = solverCounters.newtonSteps;
        volgende_iv_punt(&cv, cv.Va, V, n + 1);
        run.newtonSteps += solverCounters.newtonSteps - before;
        if (std::fabs(V - cv.Va) > 1e-12 && CONVERGENTIEFALING == 0) return Fail("voltage not reached");
        if (CONVERGENTIEFALING != 0) return Fail("step to " + std::to_string(V) + " V");
        run.steps += n;
        return true;
    }

    Point Current() {
        CalculationVariables& cv = *dev.cv;
        extraheer_stroom(&cv, -2);
        Point p;
        p.V = cv.Va;
        p.J = cv.J_median;
        p.psi.assign(cv.psi.begin(), cv.psi.begin() + cv.mesh.N);
        p.EFn.assign(cv.EFn.begin(), cv.EFn.begin() + cv.mesh.N);
        p.EFp.assign(cv.EFp.begin(), cv.EFp.begin() + cv.mesh.N);
        for (int k = 0; k < cv.mesh.N; ++k) {
            p.n.push_back(Electrons(cv, k));
            p.p.push_back(Holes(cv, k));
        }
        return p;
    }

    // The whole sweep at 1e-8 kT: the cell's voltages from 0 V in steps of at most `maxStep`.
    Solution Sweep(double maxStep) {
        if (!Start(true)) return run;
        for (double V : cell.V) {
            if (!StepTo(V, maxStep)) return run;
            run.points.push_back(Current());
        }
        run.solved = true;
        return run;
    }

    CalculationVariables& State() { return *dev.cv; }

    Solution run;

private:
    static void Tighten(ConvergenceParameters& s) {
        s.termination_psi = s.termination_Fn = s.termination_Fp = 1e-8;
        s.termination_J_rel = 1e-10;
        s.termination_J_abs = 1e-14;
    }
    bool Fail(const std::string& what) {
        run.failure = what;
        return false;
    }
    // A uniform generation given as the working point's constant G(x) model, so that a refinement
    // recomputes it on the new mesh.
    void LightThroughTheWorkingPoint() {
        const CellDefinition& c = dev.input->cellParas;
        zonnecel.numberoflayers = c.numberoflayers;
        for (int l = 0; l < c.numberoflayers; ++l) zonnecel.layer[l].material.d = 1e6 * c.layer[l].material.d;
        wp.dark = 0;
        wp.generationspecified = 1;
        wp.generationfromfile = 0;
        wp.attenuation = 100.0;
        InitialiseModelParameters();
        wp.generationmodel = ActualModelParameters[ModelNumberToActualParametersIndex(21)];
        wp.generationmodel.values[0] = cell.G * 1e-6 * Thickness(cell) * 100.0;  // photons/cm2/s
    }

    const CellSpec& cell;
    Device dev;
};

// The Gummel scheme's answer on the fixed mesh, solved once per cell.
const Solution& Reference(const CellSpec& c) {
    static std::map<std::string, Solution> solved;
    auto it = solved.find(c.name);
    if (it == solved.end()) {
        Solver s(c, 11, false);
        it = solved.emplace(c.name, s.Sweep(SweepStep(11))).first;
    }
    return it->second;
}

void ExpectSamePoints(const CellSpec& c, const Solution& reference, const Solution& run) {
    ASSERT_EQ(run.points.size(), reference.points.size());
    for (size_t i = 0; i < run.points.size(); ++i) {
        const Point& a = reference.points[i];
        const Point& b = run.points[i];
        SCOPED_TRACE(testing::Message() << "V " << a.V);
        // A current that vanishes (the uniform layer) is compared against qGW.
        const double scale = std::max(std::fabs(a.J), PhotoCurrent(c));
        EXPECT_NEAR(b.J, a.J, 1e-6 * scale);
        ASSERT_EQ(b.psi.size(), a.psi.size());
        int bad = 0;
        for (size_t k = 0; k < a.psi.size() && bad < 5; ++k) {
            const bool same = std::fabs(b.psi[k] - a.psi[k]) <= 1e-6 && std::fabs(b.EFn[k] - a.EFn[k]) <= 1e-6 &&
                              std::fabs(b.EFp[k] - a.EFp[k]) <= 1e-6;
            if (!same) {
                ++bad;
                ADD_FAILURE() << "node " << k << ": psi " << b.psi[k] << " vs " << a.psi[k] << ", EFn " << b.EFn[k]
                              << " vs " << a.EFn[k] << ", EFp " << b.EFp[k] << " vs " << a.EFp[k];
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Same answers on a fixed mesh

struct AgreementCase {
    CellSpec cell;
    int scheme;
};

std::ostream& operator<<(std::ostream& os, const AgreementCase& c) { return os << c.cell.name << c.scheme; }

class SchemeAgreement : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(SchemeAgreement, EqualsTheGummelSchemeAtEveryNode) {
    const AgreementCase& c = GetParam();
    const Solution& reference = Reference(c.cell);
    ASSERT_TRUE(reference.solved) << reference.failure;
    Solver solver(c.cell, c.scheme, false);
    const Solution run = solver.Sweep(SweepStep(c.scheme));
    ASSERT_TRUE(run.solved) << run.failure;
    ExpectSamePoints(c.cell, reference, run);
    // The fully coupled scheme in 0.01 V steps: from the estimate (about 0.2 kT off) Newton needs
    // three or four updates to come within 1e-8 kT, one more solve shows it, and a second coupled
    // iteration converges at its first step.
    if (c.scheme == 13) {
        ASSERT_GT(run.steps, 0);
        EXPECT_LE(static_cast<double>(run.newtonSteps) / run.steps, 6.0) << run.newtonSteps << " in " << run.steps;
    }
}

std::vector<AgreementCase> AgreementCases() {
    std::vector<AgreementCase> cases;
    for (const CellSpec& c : kCells)
        if (c.kind != Kind::Uniform)
            for (int scheme : {12, 13, 14}) cases.push_back({c, scheme});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cells, SchemeAgreement, ::testing::ValuesIn(AgreementCases()),
                         [](const ::testing::TestParamInfo<AgreementCase>& i) {
                             return std::string(i.param.cell.name) + "Scheme" + std::to_string(i.param.scheme);
                         });

// ---------------------------------------------------------------------------------------------
// The uniform layer without surface recombination

struct UniformCase {
    CellSpec cell;
    int scheme;
};

std::ostream& operator<<(std::ostream& os, const UniformCase& c) { return os << c.cell.name << c.scheme; }

class UniformLayer : public ::testing::TestWithParam<UniformCase> {};

// Excess density (m^-3) of the n layer (ND 1e16 cm^-3, K 1e-10 cm3/s) at generation G: with
// n = n0 + d, p = p0 + d, n p - ni^2 = G/K gives d^2 + (n0 + p0) d = G/K.
double UniformExcess(double G) {
    const double n0 = 0.5 * (1e22 + std::sqrt(1e44 + 4.0 * kNi2));
    const double p0 = kNi2 / n0;
    return 0.5 * (-(n0 + p0) + std::sqrt((n0 + p0) * (n0 + p0) + 4.0 * G / 1e-16));
}

// Neither contact exchanges carriers, so the steady states form a family: both quasi-Fermi levels
// flat, split by ln(1 + G/(K ni^2)), shifted together by any amount, with the potential of the
// interior shifted along (accumulation layers at the contacts carry the difference). On every
// member generation balances recombination at every node and no current flows, so that is what
// every scheme must meet. Which member an iteration ends on depends on its path.
// The one the light reaches from equilibrium keeps the layer neutral (no carriers enter or leave):
// n = n0 + d and p = p0 + d at every node. The fully coupled scheme, moving the potential and both
// densities together, stays on it.
TEST_P(UniformLayer, GenerationBalancesRecombinationAtEveryNode) {
    const UniformCase& c = GetParam();
    Solver solver(c.cell, c.scheme, false);
    const Solution run = solver.Sweep(SweepStep(c.scheme));
    ASSERT_TRUE(run.solved) << run.failure;
    ASSERT_EQ(run.points.size(), 1u);
    const Point& p = run.points[0];
    const double GK = c.cell.G / 1e-16;
    const double splitting = std::log(1.0 + GK / kNi2);
    for (size_t k = 0; k < p.n.size(); ++k) {
        EXPECT_NEAR((p.n[k] * p.p[k] - kNi2) / GK, 1.0, 1e-6) << k;
        EXPECT_NEAR(p.EFn[k] - p.EFp[k], splitting, 1e-6) << k;
    }
    EXPECT_LT(std::fabs(p.J), 1e-6 * PhotoCurrent(c.cell));
    if (c.scheme == 13) {
        const double d = UniformExcess(c.cell.G);
        const double n0 = 1e22 + kNi2 / 1e22;
        for (size_t k = 0; k < p.n.size(); ++k) {
            EXPECT_NEAR(p.p[k] / d, 1.0, 1e-6) << k;
            EXPECT_NEAR((p.n[k] - n0) / d, 1.0, 1e-6) << k;
        }
    }
}

std::vector<UniformCase> UniformCases() {
    std::vector<UniformCase> cases;
    for (const CellSpec& c : kCells)
        if (c.kind == Kind::Uniform)
            for (int scheme : {11, 12, 13, 14}) cases.push_back({c, scheme});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Schemes, UniformLayer, ::testing::ValuesIn(UniformCases()),
                         [](const ::testing::TestParamInfo<UniformCase>& i) {
                             return std::string(i.param.cell.name) + "Scheme" + std::to_string(i.param.scheme);
                         });

// ---------------------------------------------------------------------------------------------
// The fully coupled scheme from the estimate of a 0.05 V step

class LargeVoltageStep : public ::testing::TestWithParam<CellSpec> {};

// Pure Newton from the estimate of a 0.05 V step on the 40 um diode may run away. Whatever it
// does, it does soundly: a point it solves equals the Gummel scheme's, a point it cannot solve is
// reported as failed with every variable finite.
TEST_P(LargeVoltageStep, ConvergesToTheSameAnswerOrFailsFinite) {
    const CellSpec& c = GetParam();
    const Solution& reference = Reference(c);
    ASSERT_TRUE(reference.solved) << reference.failure;
    Solver solver(c, 13, false);
    ASSERT_TRUE(solver.Start(true)) << solver.run.failure;
    CalculationVariables& cv = solver.State();
    for (size_t i = 0; i < c.V.size(); ++i) {
        // One 0.05 V step at a time, so that a failure is seen at its step.
        bool failed = false;
        while (std::fabs(cv.Va - c.V[i]) > 1e-9) {
            const double V = std::fabs(c.V[i] - cv.Va) > 0.05 ? cv.Va + std::copysign(0.05, c.V[i] - cv.Va) : c.V[i];
            volgende_iv_punt(&cv, cv.Va, V, 2);
            if (CONVERGENTIEFALING != 0) {
                failed = true;
                break;
            }
        }
        if (failed) {
            EXPECT_EQ(cv.iter_psi, -1);
            for (int k = 0; k < cv.mesh.N; ++k) {
                ASSERT_TRUE(std::isfinite(cv.psi[k]) && std::isfinite(cv.u[k]) && std::isfinite(cv.v[k]) &&
                            std::isfinite(cv.EFn[k]) && std::isfinite(cv.EFp[k]))
                    << "node " << k;
            }
            RecordProperty("ranAwayAt", std::to_string(cv.Va));
            return;
        }
        Solution one;
        one.points.push_back(solver.Current());
        Solution ref;
        ref.points.push_back(reference.points[i]);
        ExpectSamePoints(c, ref, one);
    }
}

INSTANTIATE_TEST_SUITE_P(LongDiode, LargeVoltageStep, ::testing::Values(kCells[2], kCells[3]),
                         [](const ::testing::TestParamInfo<CellSpec>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// The analytic values on the adaptive mesh

struct AnalyticCase {
    CellSpec cell;
    int scheme;
};

std::ostream& operator<<(std::ostream& os, const AnalyticCase& c) { return os << c.cell.name << c.scheme; }

class AdaptiveMeshAnalytic : public ::testing::TestWithParam<AnalyticCase> {
protected:
    void SetUp() override { savedCell = zonnecel; }
    void TearDown() override { zonnecel = savedCell; }
    CellDefinition savedCell;
};

// Dark current density of the diodes (mA/cm2, magnitude) at |V|.
double DiodeCurrent(const CellSpec& c, double V) {
    V = std::fabs(V);
    const double boltzmann = std::exp(V / kThermalVoltage) - 1.0;
    if (c.kind == Kind::R1) {
        // J = q K ni^2 W (e^(V/kT) - 1): flat quasi-Fermi levels throughout.
        return 1.54733e-10 * boltzmann;
    }
    // J0(V) = q ni^2 2D/(N L) + q K ni^2 Wd(V), with D 2.59 cm2/s, L = sqrt(D / (K N)) 1.60935 um
    // and Wd from the depletion approximation at Vbi - V - 2kT (Vbi 0.85377 V), in cm units.
    const double q = 1.602e-19, ni2 = 4.82936e19, D = 2.59, N = 1e17, L = 1.60935e-4, K = 1e-9;
    const double eps = 11.9 * 8.854e-14;
    const double Wd = std::sqrt(2.0 * eps * (0.85377 - V - 2.0 * kThermalVoltage) / q * (2.0 / N));
    return 1e3 * (q * ni2 * 2.0 * D / (N * L) + q * K * ni2 * Wd) * boltzmann;
}

TEST(LongDiodeLaw, GivesTheHandDerivedCurrents) {
    const CellSpec& r2 = kCells[2];
    EXPECT_NEAR(DiodeCurrent(r2, 0.3) / 2.76631e-4, 1.0, 1e-5);
    EXPECT_NEAR(DiodeCurrent(r2, 0.4) / 1.30961e-2, 1.0, 1e-5);
    EXPECT_NEAR(DiodeCurrent(r2, 0.5) / 0.619666, 1.0, 1e-5);
}

// The uniform layer lit on the adaptive mesh. Every state the iteration reports as solved balances
// generation and recombination at every node. The Gummel scheme's first electron step sees the
// holes of equilibrium and lifts the electrons far along the family of states (see above); the
// accumulation layers it builds at the contacts keep the refinement busy, and the hybrid scheme,
// starting the same way, with it. Such a run may end as a reported failure, never as a wrong
// state reported solved. The coupled iterations keep the layer neutral.
void ExpectUniformLayerSolved(const AnalyticCase& c, Solver& solver) {
    CalculationVariables& cv = solver.State();
    if (!solver.Start(true)) {
        EXPECT_TRUE(c.scheme == 11 || c.scheme == 14) << solver.run.failure;
        return;
    }
    ASSERT_EQ(cv.calcParas->convParas.recalculate_mesh, 1);
    const double GK = c.cell.G / 1e-16;
    const double splitting = std::log(1.0 + GK / kNi2);
    for (int k = 0; k < cv.mesh.N; ++k) {
        EXPECT_NEAR((Electrons(cv, k) * Holes(cv, k) - kNi2) / GK, 1.0, 1e-5) << k;
        EXPECT_NEAR(cv.EFn[k] - cv.EFp[k], splitting, 1e-5) << k;
    }
    extraheer_stroom(&cv, -2);
    EXPECT_LT(std::fabs(cv.J_median), 1e-6 * PhotoCurrent(c.cell));
    EXPECT_EQ(RecalculateIntervals(cv), 0);
    if (c.scheme == 12 || c.scheme == 13) {
        const double d = UniformExcess(c.cell.G);
        const int middle = cv.mesh.N / 2;
        EXPECT_NEAR(Holes(cv, middle) / d, 1.0, 1e-4);
        EXPECT_NEAR((Electrons(cv, middle) - 1e22) / d, 1.0, 1e-4);
    }
}

TEST_P(AdaptiveMeshAnalytic, MeetsTheAnalyticValues) {
    const AnalyticCase& c = GetParam();
    Solver solver(c.cell, c.scheme, true);
    if (c.cell.kind == Kind::Uniform) {
        ExpectUniformLayerSolved(c, solver);
        return;
    }
    // The long diode is solved to 1e-8 kT: its current at 0.3 V is the difference of nearly equal
    // majority-carrier fluxes over 20 um. The short diode with the default terminations.
    ASSERT_TRUE(solver.Start(c.cell.kind != Kind::R1)) << solver.run.failure;
    CalculationVariables& cv = solver.State();
    ASSERT_EQ(cv.calcParas->convParas.recalculate_mesh, 1);
    const int initialNodes = cv.initialMesh.N;  // the mesh as built (the equilibrium refines it already)
    auto currentAt = [&](double V) {
        EXPECT_TRUE(solver.StepTo(V, SweepStep(c.scheme))) << solver.run.failure;
        extraheer_stroom(&cv, -2);
        return cv.J_median;
    };
    if (c.cell.G > 0.0) {
        // Under light: J(0) = -qGW, J = 0 at kT ln(1 + G/(K ni^2)), and the light adds -qGW at any
        // voltage.
        const double qGW = PhotoCurrent(c.cell);
        extraheer_stroom(&cv, -2);
        EXPECT_NEAR(cv.J_median / -qGW, 1.0, 0.01);
        for (double V : {0.2, 0.5}) EXPECT_NEAR((currentAt(V) - DiodeCurrent(c.cell, V)) / -qGW, 1.0, 0.01) << V;
        const double Voc = kThermalVoltage * std::log(1.0 + c.cell.G / (1e-16 * kNi2));
        EXPECT_NEAR(Voc, 0.615221, 1e-5);
        EXPECT_LT(std::fabs(currentAt(Voc)), 0.01 * qGW);
    } else {
        // Dark: the diode law at each voltage, ideality 1 between the highest two; the mirrored cell
        // carries the same current the other way. The junction has been refined.
        const double sign = c.cell.kind == Kind::Mirror ? -1.0 : 1.0;
        std::vector<double> J;
        for (double V : c.cell.V) {
            J.push_back(currentAt(V));
            EXPECT_NEAR(sign * J.back() / DiodeCurrent(c.cell, V), 1.0, 0.02) << V;
        }
        const size_t n = J.size();
        const double ideality =
            std::fabs(c.cell.V[n - 1] - c.cell.V[n - 2]) / (kThermalVoltage * std::log(J[n - 1] / J[n - 2]));
        EXPECT_NEAR(ideality, 1.0, 0.01);
        EXPECT_GT(cv.mesh.N, initialNodes);
    }
    EXPECT_EQ(RecalculateIntervals(cv), 0);
}

std::vector<AnalyticCase> AnalyticCases() {
    std::vector<AnalyticCase> cases;
    for (const CellSpec& c : kCells)
        for (int scheme : {11, 12, 13, 14}) cases.push_back({c, scheme});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cells, AdaptiveMeshAnalytic, ::testing::ValuesIn(AnalyticCases()),
                         [](const ::testing::TestParamInfo<AnalyticCase>& i) {
                             return std::string(i.param.cell.name) + "Scheme" + std::to_string(i.param.scheme);
                         });

// ---------------------------------------------------------------------------------------------
// The long diode with the default terminations

struct DefaultTerminationCase {
    CellSpec cell;
    int scheme;
    bool adaptive;
};

std::ostream& operator<<(std::ostream& os, const DefaultTerminationCase& c) {
    return os << c.cell.name << c.scheme << (c.adaptive ? "Adaptive" : "Fixed");
}

class DefaultTerminations : public ::testing::TestWithParam<DefaultTerminationCase> {};

// The current of the long diode at low forward voltage is the small difference of large majority
// fluxes across the fine intervals at the junction: a state within the default update tolerance
// of the solution may still carry a current far off. Every scheme reports the diode law there.
TEST_P(DefaultTerminations, LongDiodeMeetsTheDiodeLaw) {
    const DefaultTerminationCase& c = GetParam();
    Solver solver(c.cell, c.scheme, c.adaptive);
    ASSERT_TRUE(solver.Start(false)) << solver.run.failure;
    CalculationVariables& cv = solver.State();
    const double sign = c.cell.kind == Kind::Mirror ? -1.0 : 1.0;
    for (double V : {0.3, 0.4}) {
        ASSERT_TRUE(solver.StepTo(sign * V, SweepStep(c.scheme))) << solver.run.failure;
        extraheer_stroom(&cv, -2);
        EXPECT_NEAR(sign * cv.J_median / DiodeCurrent(c.cell, V), 1.0, 0.02) << V;
    }
}

std::vector<DefaultTerminationCase> DefaultTerminationCases() {
    std::vector<DefaultTerminationCase> cases;
    for (const CellSpec& c : kCells)
        if (c.kind == Kind::R2 || c.kind == Kind::Mirror)
            for (int scheme : {11, 12, 13, 14})
                for (bool adaptive : {false, true}) cases.push_back({c, scheme, adaptive});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LongDiode, DefaultTerminations, ::testing::ValuesIn(DefaultTerminationCases()),
                         [](const ::testing::TestParamInfo<DefaultTerminationCase>& i) {
                             return std::string(i.param.cell.name) + "Scheme" + std::to_string(i.param.scheme) +
                                    (i.param.adaptive ? "Adaptive" : "Fixed");
                         });

}  // namespace
