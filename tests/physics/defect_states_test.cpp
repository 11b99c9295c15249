// Bulk defects in solved states: Fermi-Dirac occupations of an amphoteric defect in equilibrium,
// the neutral density of a layer with a deep acceptor, distributed levels against the single
// level, and hostile defects that must leave every term finite.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "editor/flatband_contacts.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/contact.h"
#include "model/defaults.h"
#include "model/mesh.h"
#include "model/recombination_data.h"
#include "physics/bulk_terms.h"
#include "physics/defect_terms.h"
#include "solver/mesh_refinement.h"
#include "solver/term_updates.h"
#include "tests/support/defect_fixture.h"

using namespace devicetest;

namespace {

// Cell A's material (300 K: ni 6.94936e9 cm^-3), 2 um, doping in m^-3.
LayerSpec Layer(double Nd, double Na, double Eg = 1.12) {
    LayerSpec s;
    s.d = 2e-6;
    s.Eg = Eg;
    s.Nd = Nd;
    s.Na = Na;
    return s;
}

// The charge-state fractions of every defect, energy point and node of layer 0 add up to 1.
void ExpectFractionsSumToOne(const CalculationVariables& cv) {
    for (int d = 0; d < cv.calcParas->srhteller[0]; ++d) {
        const auto& levels = cv.rdata[0][d];
        const int N = levels[0][0].numberoflevels;
        for (std::size_t e = 0; e < levels[0].size(); ++e)
            for (std::size_t j = 0; j < levels[0][e].f_t.size(); ++j) {
                double sum = levels[N - 1][e].f_t[j];
                for (int k = 0; k < N; ++k) sum += levels[k][e].een_min_f_t[j];
                EXPECT_NEAR(sum, 1.0, 1e-14) << "defect " << d << " point " << e << " node " << j;
            }
    }
}

// Solves the equilibrium of `device` and evaluates the terms of the solved state.
void SolveEquilibrium(Device& device) {
    equilibrium(*device.cv);
    ASSERT_GE(device.cv->iter_all, 0);
    ASSERT_EQ(UpdateAllRecombination(*device.cv, 0), 1);
    ExpectFractionsSumToOne(*device.cv);
}

// The N + 1 charge-state fractions of defect d of layer 0 at layer node j, energy point 0.
std::vector<double> Fractions(const CalculationVariables& cv, int d, int j) {
    const auto& levels = cv.rdata[0][d];
    const int N = levels[0][0].numberoflevels;
    std::vector<double> f;
    for (int k = 0; k < N; ++k) f.push_back(levels[k][0].een_min_f_t[j]);
    f.push_back(levels[N - 1][0].f_t[j]);
    return f;
}

double Electrons(const CalculationVariables& cv, int i) {
    return cv.calcParas->n0_x[i] * cv.exp_psi[i] * (cv.u[i] + cv.an);
}

// ---------------------------------------------------------------------------------------------

struct AmphotericCase {
    const char* name;
    double Nd, Na;
    int degeneracyOne;
    double EF;    // eV above EV, from the doping
    double f[3];  // f(+), f(0), f(-)
};

class AmphotericEquilibrium : public ::testing::TestWithParam<AmphotericCase> {};

TEST_P(AmphotericEquilibrium, OccupationsAreFermiDirac) {
    const AmphotericCase& c = GetParam();
    const LayerSpec layer = Layer(c.Nd, c.Na);
    Device device(FlatBandInput({layer}, 300.0));
    DefectSpec d;
    d.type = DEFTYPE_AMPHOTERIC;
    d.levels = {LevelSpec{DEFLEVTYPE_PLUS_0, 1e-19, 1e-19, 0.4}, LevelSpec{DEFLEVTYPE_0_MIN, 1e-19, 1e-19, 0.7}};
    d.Nt = 1e14;
    d.degeneracyOne = c.degeneracyOne;
    AddDefect(*device.input, 0, d);
    ASSERT_EQ(device.Build(300.0), 0);
    SolveEquilibrium(device);
    const CalculationVariables& cv = *device.cv;
    const CalculationParameters& calc = *cv.calcParas;
    const LayerNodes nodes = NodesOfLayer(cv.mesh, 0);

    const double g[2] = {c.degeneracyOne ? 1.0 : 2.0, c.degeneracyOne ? 1.0 : 0.5};
    const double E[2] = {0.4, 0.7};
    for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        const std::vector<double> f = Fractions(cv, 0, i - nodes.first);
        EXPECT_NEAR(f[0] + f[1] + f[2], 1.0, 1e-14);
        const double EF = calc.Eg_x[i] + calc.kT * std::log(Electrons(cv, i) / calc.NC_x[i]);
        for (int k = 0; k < 2; ++k) {
            const double ratio = g[k] * std::exp((EF - E[k]) / calc.kT);
            EXPECT_NEAR(f[k + 1] / f[k], ratio, 1e-10 * ratio);
        }
    }
    const int mid = nodes.first + nodes.count / 2;
    const double EF = calc.Eg_x[mid] + calc.kT * std::log(Electrons(cv, mid) / calc.NC_x[mid]);
    EXPECT_NEAR(EF, c.EF, 1e-5);
    const std::vector<double> f = Fractions(cv, 0, mid - nodes.first);
    for (int s = 0; s < 3; ++s) EXPECT_NEAR(f[s], c.f[s], 1e-6 * c.f[s]) << "state " << s;
}

INSTANTIATE_TEST_SUITE_P(
    Layers, AmphotericEquilibrium,
    ::testing::Values(AmphotericCase{"NType", 1e22, 0.0, 0, 0.91442, {6.003869e-13, 5.074046e-4, 0.9994926}},
                      AmphotericCase{
                          "NTypeDegeneracyOne", 1e22, 0.0, 1, 0.91442, {6.005392e-13, 2.537667e-4, 0.9997462}},
                      AmphotericCase{"PType", 0.0, 1e22, 0, 0.17993, {0.9995920, 4.079768e-4, 3.881057e-13}}),
    [](const ::testing::TestParamInfo<AmphotericCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

// An n layer ND 1e16 cm^-3 with an acceptor of 5e15 cm^-3 at 0.4 eV below EC.
DefectSpec DeepAcceptor() {
    DefectSpec d;
    d.levels = {LevelSpec{DEFLEVTYPE_0_MIN, 1e-19, 1e-19, 0.4, EREF_BELOW_EC}};
    d.Nt = 5e21;
    return d;
}

// The neutral Fermi level (eV above EV) of that layer: n + Nt f - ND - p = 0, Fermi-Dirac f.
double NeutralFermiLevel() {
    const double kT = 0.0259, Eg = 1.12, NC = 2.8e19, NV = 1.04e19, ND = 1e16, Nt = 5e15, Et = Eg - 0.4;
    double lo = 0.0, hi = Eg;
    for (int i = 0; i < 200; ++i) {
        const double EF = 0.5 * (lo + hi);
        const double n = NC * std::exp((EF - Eg) / kT), p = NV * std::exp(-EF / kT);
        const double f = 1.0 / (1.0 + std::exp((Et - EF) / kT));
        (n + Nt * f - ND - p > 0.0 ? hi : lo) = EF;
    }
    return 0.5 * (lo + hi);
}

TEST(DeepAcceptorEquilibrium, NeutralDensityAndOccupationFollowFromNeutrality) {
    Device device(FlatBandInput({Layer(1e22, 0.0)}, 300.0));
    AddDefect(*device.input, 0, DeepAcceptor());
    ASSERT_EQ(device.Build(300.0), 0);
    SolveEquilibrium(device);
    const CalculationVariables& cv = *device.cv;
    const LayerNodes nodes = NodesOfLayer(cv.mesh, 0);
    const int mid = nodes.first + nodes.count / 2;
    const double n = Electrons(cv, mid) * schaal.density[0] * 1e-6;
    EXPECT_NEAR(n, 5.005482e15, 1e-6 * 5.005482e15);
    EXPECT_NEAR(cv.rdata[0][0][0][0].f_t[mid - nodes.first], 0.99890356, 1e-6);
}

TEST(DeepAcceptorEquilibrium, FlatBandContactsWithTheDefectChargeLeaveThePotentialFlat) {
    // The layer as the contact panel sees it, in display units (cm^-3, cm^2).
    LayerParameters display;
    MaterialParameters& m = display.material;
    calcset_test::Uniform(m.Eg, 1.12);
    calcset_test::Uniform(m.chi, 4.05);
    calcset_test::Uniform(m.Nc, 2.8e19);
    calcset_test::Uniform(m.Nv, 1.04e19);
    calcset_test::Uniform(m.Nd, 1e16);
    calcset_test::Uniform(m.Na, 0.0);
    display.srhteller = 1;
    for (int k = 0; k < MAX_NUM_LEVELS; ++k) InitialiseBulkRecombinationParameters(&display.srh[0][k], 0, 0);
    BulkRecombinationParameters& level = display.srh[0][0];
    level.defecttype = DEFTYPE_ACCEPTOR;
    level.aard = DEFLEVTYPE_0_MIN;
    level.sigma_n = level.sigma_p = 1e-15;
    level.energydistribution.Et = 0.4;
    level.energydistribution.reference = EREF_BELOW_EC;
    calcset_test::Uniform(level.Nt, 5e15);
    ConvergenceParameters settings = DefaultParameters.convergence;
    settings.flatbandwithdefectcharge = 1;
    ContactSpec contact[2];
    for (int side : {-1, 1}) {
        ContactParameters c;
        c.flatband = 1;
        ContactEnergiesAtTemperature(side, c, display, CONTACTPANEL_WORKFUNCTION, 300.0, settings);
        EXPECT_NEAR(c.Fi_m, 4.05 + (1.12 - NeutralFermiLevel()), 1e-6);
        contact[side < 0 ? 0 : 1].Fi_m = c.Fi_m;
    }
    EXPECT_NEAR(1.12 - NeutralFermiLevel(), 0.223502, 1e-6);

    Device device(MakeInput({Layer(1e22, 0.0)}, contact[0], contact[1]));
    AddDefect(*device.input, 0, DeepAcceptor());
    ASSERT_EQ(device.Build(300.0), 0);
    SolveEquilibrium(device);
    const CalculationVariables& cv = *device.cv;
    for (int i = 1; i < cv.mesh.N; ++i) EXPECT_NEAR(cv.psi[i], cv.psi[0], 1e-6) << "node " << i;
}

// ---------------------------------------------------------------------------------------------
// Uniform generation in a p layer NA 1e16 cm^-3 with blocking contacts (all S = 0) and a midgap
// acceptor of 1e14 cm^-3 (tau n = tau p = 1 us): R = G and neutrality with the trapped charge.

DefectSpec MidgapAcceptor(int distribution, double Ekar) {
    DefectSpec d;
    d.levels = {LevelSpec{DEFLEVTYPE_0_MIN, 1e-19, 1e-19, 0.0, EREF_ABOVE_EI, distribution, Ekar}};
    d.Nt = 1e20;
    return d;
}

// The uniform generation of the lit layer below, in the solver's unit, formed again on every mesh
// the refinement makes: the mesh changes under light (the space charge at the blocking contacts),
// and the generation the optics would form on the new mesh is that of no light.
double uniformGeneration = 0.0;
void FormUniformGeneration(CalculationVariables& cv, GenerationParameters& record) {
    for (int k = 0; k < cv.mesh.N; ++k) record.G[k] = uniformGeneration;
}
struct UniformGenerationOnNewMeshes {
    explicit UniformGenerationOnNewMeshes(GenerationParameters* record) {
        SetSummedGeneration(record, FormUniformGeneration);
    }
    ~UniformGenerationOnNewMeshes() { SetSummedGeneration(nullptr, nullptr); }
};

// The layer solved under uniform generation G (cm^-3 s^-1) with `defect`.
std::unique_ptr<Device> Illuminated(const DefectSpec& defect, double G) {
    const ContactSpec blocking{0.0, 0.0, 0.0};
    auto device = std::make_unique<Device>(FlatBandInput({Layer(0.0, 1e22)}, 300.0, blocking, blocking));
    ConvergenceParameters& settings = device->input->convParas;
    settings.termination_psi = settings.termination_Fn = settings.termination_Fp = 1e-8;
    AddDefect(*device->input, 0, defect);
    EXPECT_EQ(device->Build(300.0), 0);
    CalculationVariables& cv = *device->cv;
    equilibrium(cv);
    EXPECT_GE(cv.iter_all, 0);
    cv.gp = device->gen.get();
    const UniformGenerationOnNewMeshes carried(cv.gp);
    const double unit = schaal.length * schaal.length / (schaal.diffusion * schaal.density[0]);
    // The light is raised from 1e20 cm^-3 s^-1 in steps of two, each solve from the last state.
    for (double g = std::min(G, 1e20);; g = std::min(2.0 * g, G)) {
        uniformGeneration = g * 1e6 * unit;
        for (int k = 0; k < cv.mesh.N; ++k) device->gen->G[k] = uniformGeneration;
        EXPECT_EQ(onder_belichting(&cv), 0);
        EXPECT_EQ(CONVERGENTIEFALING, 0) << g;
        if (g >= G) break;
    }
    EXPECT_EQ(UpdateAllRecombination(cv, 0), 1);
    return device;
}

double Holes(const CalculationVariables& cv, int i) {
    return cv.calcParas->p0_x[i] * cv.exp_min_psi[i] * (cv.v[i] + cv.ap);
}

struct GenerationCase {
    const char* name;
    double G;
    double n, pExcess, f;  // cm^-3, cm^-3, occupation
    double shared;         // relative deviation the contact regions cause in the middle
};

class UniformGeneration : public ::testing::TestWithParam<GenerationCase> {};

TEST_P(UniformGeneration, RecombinationBalancesGenerationWithNeutrality) {
    const GenerationCase& c = GetParam();
    auto device = Illuminated(MidgapAcceptor(ENERGYDISTR_SINGLE, 0.1), c.G);
    const CalculationVariables& cv = *device->cv;
    ExpectFractionsSumToOne(cv);
    const double unit = schaal.density[0] * 1e-6;
    const LayerNodes nodes = NodesOfLayer(cv.mesh, 0);

    // Nothing leaves through the contacts: the recombination of the whole layer equals its
    // generation, box by box as the discretised equations count them.
    double recombined = 0.0, generated = 0.0;
    for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
        const double left = i > nodes.first ? cv.mesh.x[i] - cv.mesh.x[i - 1] : 0.0;
        const double right = i + 1 < nodes.first + nodes.count ? cv.mesh.x[i + 1] - cv.mesh.x[i] : 0.0;
        recombined += 0.5 * (left + right) * cv.dc_total.rec[i];
        generated += 0.5 * (left + right) * cv.gp->G[i];
    }
    EXPECT_NEAR(recombined / generated, 1.0, 1e-6);

    // Away from the contacts, whose potential stays at its dark value, the layer is neutral with
    // the trapped charge, and its densities are those of R = G with neutrality. The contact
    // regions (a few Debye lengths) recombine differently, and the layer's one electron
    // quasi-Fermi level shares that out: the middle deviates from the local solution by `shared`.
    for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
        if (cv.mesh.x_um[i] < 0.5 || cv.mesh.x_um[i] > 1.5) continue;
        SCOPED_TRACE("node " + std::to_string(i));
        const double n = Electrons(cv, i) * unit, p = Holes(cv, i) * unit;
        const double trapped = 1e14 * cv.rdata[0][0][0][0].f_t[i - nodes.first];
        EXPECT_NEAR(p - n - 1e16 - trapped, 0.0, 1e-7 * 1e16);
        EXPECT_NEAR(n, c.n, c.shared * c.n);
        EXPECT_NEAR(p - 1e16, c.pExcess, c.shared * c.pExcess);
        EXPECT_NEAR(cv.rdata[0][0][0][0].f_t[i - nodes.first], c.f, c.shared * c.f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, UniformGeneration,
    ::testing::Values(GenerationCase{"LowInjection", 1e20, 1.009999e14, 1.019899e14, 9.89972e-3, 1e-3},
                      GenerationCase{"HighInjection", 1e23, 1.951018e17, 2.051505e17 - 1e16, 0.487447, 1e-2}),
    [](const ::testing::TestParamInfo<GenerationCase>& info) { return std::string(info.param.name); });

// The level spread into a band of the same total density: the trapezoid over 7 points changes the
// electron density by the band's own small spread (1.000009 for the uniform band, 0.999969 for
// the Gaussian), well within 1e-3 of the single level's.
TEST(UniformGenerationWithBands, ElectronDensityAsWithTheSingleLevel) {
    const double G = 1e20;
    auto single = Illuminated(MidgapAcceptor(ENERGYDISTR_SINGLE, 0.1), G);
    const int mid = NodesOfLayer(single->cv->mesh, 0).first + NodesOfLayer(single->cv->mesh, 0).count / 2;
    const double n = Electrons(*single->cv, mid);
    struct Band {
        int type;
        double Ekar, ratio;
    };
    for (const Band b : {Band{ENERGYDISTR_UNIFORM, 0.2, 1.000009}, Band{ENERGYDISTR_GAUSS, 0.05, 0.999969}}) {
        SCOPED_TRACE(b.type);
        auto band = Illuminated(MidgapAcceptor(b.type, b.Ekar), G);
        ExpectFractionsSumToOne(*band->cv);
        const double ratio = Electrons(*band->cv, mid) / n;
        EXPECT_NEAR(ratio, 1.0, 1e-3);
        EXPECT_NEAR(ratio, b.ratio, 1e-5);
    }
}

// ---------------------------------------------------------------------------------------------
// Distributed levels at the densities of a p layer NA 1e16 cm^-3 under G = 1e20 cm^-3 s^-1.

// Sets layer 0 to n and p (cm^-3) with zero offsets.
void SetDensities(CalculationVariables& cv, double n, double p) {
    const CalculationParameters& calc = *cv.calcParas;
    cv.an = cv.ap = 0.0;
    const LayerNodes nodes = NodesOfLayer(cv.mesh, 0);
    for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
        cv.psi[i] = 0.0;
        cv.exp_psi[i] = cv.exp_min_psi[i] = 1.0;
        cv.u[i] = n * 1e6 / schaal.density[0] / calc.n0_x[i];
        cv.v[i] = p * 1e6 / schaal.density[0] / calc.p0_x[i];
    }
}

// The defect recombination rate at node i of a p layer holding `defect`, at the given densities.
double DefectRate(const DefectSpec& defect, int points, double n, double p) {
    Device device(MakeInput({Layer(0.0, 1e22)}));
    device.input->convParas.defectdiscretisations = points;
    AddDefect(*device.input, 0, defect);
    EXPECT_EQ(device.Build(300.0), 0);
    CalculationVariables& cv = *device.cv;
    SetDensities(cv, n, p);
    EXPECT_EQ(totale_rdcbijdrage_multilevel(cv), 1);
    return cv.dc_SRH.rec[NodesOfLayer(cv.mesh, 0).first + 10];
}

TEST(DistributedLevels, BandsAboutMidgapRecombineAsTheSingleLevel) {
    const double n = 1.009999e14, p = 1e16 + 1.019899e14;
    const double single = DefectRate(MidgapAcceptor(ENERGYDISTR_SINGLE, 0.1), 7, n, p);
    ASSERT_GT(single, 0.0);
    const double uniform = DefectRate(MidgapAcceptor(ENERGYDISTR_UNIFORM, 0.2), 7, n, p);
    EXPECT_NEAR(uniform / single, 1.0, 1e-3);
    // Far from both band edges the rate barely depends on the energy: the Gaussian's rate is the
    // single level's times the trapezoid sum of its weights, (1 + 2/e + 2/e^4 + 1/e^9) / sqrt(pi).
    const double gauss = DefectRate(MidgapAcceptor(ENERGYDISTR_GAUSS, 0.05), 7, n, p);
    const double weights = (1.0 + 2.0 * std::exp(-1.0) + 2.0 * std::exp(-4.0) + std::exp(-9.0)) / std::sqrt(M_PI);
    EXPECT_NEAR(gauss / single, weights, 1e-5);
}

TEST(DistributedLevels, OneEnergyPointIsTheSingleLevelAtItsEnergy) {
    const double n = 1.009999e14, p = 1e16 + 1.019899e14;
    const double single = DefectRate(MidgapAcceptor(ENERGYDISTR_SINGLE, 0.1), 1, n, p);
    for (const int type : {ENERGYDISTR_UNIFORM, ENERGYDISTR_GAUSS})
        EXPECT_DOUBLE_EQ(DefectRate(MidgapAcceptor(type, 0.2), 1, n, p), single) << type;
}

// ---------------------------------------------------------------------------------------------
// Hostile defects: terms finite, the solve converges or fails cleanly.

struct HostileCase {
    const char* name;
    DefectSpec defect;
    double T;
    double Eg;
};

std::vector<HostileCase> HostileCases() {
    DefectSpec noCapture;
    noCapture.type = DEFTYPE_AMPHOTERIC;
    noCapture.levels = {LevelSpec{DEFLEVTYPE_PLUS_0, 1e-19, 1e-19, 0.4}, LevelSpec{DEFLEVTYPE_0_MIN, 0.0, 0.0, 0.7}};
    DefectSpec coldDeep;  // electron emission underflows, no hole capture
    coldDeep.levels = {LevelSpec{DEFLEVTYPE_0_MIN, 1e-19, 0.0, 0.1}};
    DefectSpec mixed;  // distributed first level, single second level
    mixed.type = DEFTYPE_AMPHOTERIC;
    mixed.levels = {LevelSpec{DEFLEVTYPE_PLUS_0, 1e-19, 1e-19, 0.4, EREF_ABOVE_EV, ENERGYDISTR_GAUSS, 0.05},
                    LevelSpec{DEFLEVTYPE_0_MIN, 1e-19, 1e-19, 0.7}};
    return {{"ZeroCrossSections", noCapture, 300.0, 1.12},
            {"NoHoleCaptureWideGapCold", coldDeep, 50.0, 3.4},
            {"DistributedThenSingleLevel", mixed, 300.0, 1.12}};
}

class HostileDefects : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileDefects, TermsStayFiniteAndTheSolveNeverGivesNaN) {
    const HostileCase& c = GetParam();
    for (const auto& [Nd, Na] : {std::pair{1e22, 0.0}, std::pair{0.0, 1e22}}) {
        SCOPED_TRACE(Nd > 0 ? "n type" : "p type");
        Device device(FlatBandInput({Layer(Nd, Na, c.Eg)}, c.T));
        DefectSpec d = c.defect;
        d.Nt = 1e21;
        AddDefect(*device.input, 0, d);
        ASSERT_EQ(device.Build(c.T), 0);
        CalculationVariables& cv = *device.cv;
        const int levels = static_cast<int>(d.levels.size());
        for (int k = 1; k < levels; ++k) EXPECT_EQ(cv.rdata[0][0][k].size(), cv.rdata[0][0][0].size());
        if (c.T < 100.0) {  // the level neither emits electrons nor captures holes: it can only fill
            const RecData& r = cv.rdata[0][0][0][0];
            const int first = NodesOfLayer(cv.mesh, 0).first;
            ASSERT_EQ(r.en[first], 0.0);
            ASSERT_EQ(r.cp[first], 0.0);
        }

        equilibrium(cv);
        EXPECT_TRUE(cv.iter_all >= 0 || cv.iter_all == -1);
        for (int i = 0; i < cv.mesh.N; ++i) ASSERT_TRUE(std::isfinite(cv.psi[i])) << i;
        if (cv.iter_all < 0) continue;
        ASSERT_EQ(UpdateAllRecombination(cv, 0), 1);
        const LayerNodes nodes = NodesOfLayer(cv.mesh, 0);
        using Member = std::array<double, MAX_NUM_MESHPOINTS> DCTerms::*;
        for (Member m : {&DCTerms::rho, &DCTerms::drho_dpsi, &DCTerms::drho_du, &DCTerms::drho_dv, &DCTerms::rec,
                         &DCTerms::drec_dpsi, &DCTerms::drec_du, &DCTerms::drec_dv})
            for (int i = nodes.first; i < nodes.first + nodes.count; ++i) ASSERT_TRUE(std::isfinite((cv.dc_SRH.*m)[i]));
        ExpectFractionsSumToOne(cv);
    }
}

INSTANTIATE_TEST_SUITE_P(Defects, HostileDefects, ::testing::ValuesIn(HostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
