// Optical capture by a defect level through the whole chain of a calculation: the cross sections
// from their files, resampled on the wavelengths of the spectrum, the photon fluxes on the mesh,
// the equilibrium, the solve under light and the trap-occupation loop. One uniform layer, one
// single level and light below the band gap, which only the level absorbs, and so weakly that the
// flux is the same at every node: the occupation of the level must be the steady-state occupation
// of capture and emission with the optical emission rates sigma x photon flux added to the thermal
// ones. In the dark the optical rates are zero and the occupation is the thermal one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/recombination_data.h"
#include "model/workpoint.h"
#include "optics/filters.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "optics/optical_capture.h"
#include "optics/spectrum.h"
#include "solver/solved_state.h"
#include "solver/solver_state.h"
#include "tests/optics/optics_fixture.h"
#include "tests/support/defect_fixture.h"

using namespace devicetest;

namespace {

// The layer: 1 um, Eg 1.5 eV, lightly p-doped so that hole capture is as fast as the optical
// emission; Nc = Nv and v_th as below.
constexpr double kEg = 1.5;
constexpr double kNc = 1e25, kNv = 1e25;  // m^-3
constexpr double kVth = 1e5;              // m/s
constexpr double kNa = 2e18;              // m^-3
// The level: 0.4 eV above Ev, capture cross sections (m^2) and density (m^-3).
constexpr double kEt = 0.4;
constexpr double kSigmaN = 1e-20, kSigmaP = 1e-20;
constexpr double kNt = 1e18;
// Optical cross sections (m^2), flat over their tables: electrons over the whole spectrum,
// holes from 1050 nm on. Absorbed over the layer: sigma Nt d = 2e-8 of the flux at most.
constexpr double kOptN = 2e-20, kOptP = 1e-20;
constexpr double kHoleTableStart = 1050.0;
// The spectrum: three wavelengths below the gap (hc / 1.5 eV = 827 nm), 1e4 W/m2 each.

constexpr double kT = 0.0259;  // eV at 300 K, the system's thermal energy

struct Case {
    const char* name;
    int dark;
};

class DefectUnderLight : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        dir = opticstest::ScratchDirectory("veldo_optcapt");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        savedIPV = IPV_Mode;
        savedGeneration = Generation_Mode;
        savedWp = wp;
        savedRfront = Rfront;
    }
    void TearDown() override {
        IPV_Mode = savedIPV;
        Generation_Mode = savedGeneration;
        wp = savedWp;
        Rfront = savedRfront;
        parameterset1 = InputParameters{};
        std::filesystem::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::filesystem::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }

    std::filesystem::path dir;
    int savedIPV = 0, savedGeneration = 0;
    WorkPoint savedWp;
    double savedRfront = 0.0;
};

TEST_P(DefectUnderLight, OccupationIsThatOfCaptureAndThermalPlusOpticalEmission) {
    const Case& c = GetParam();
    LayerSpec layer;
    layer.d = 1e-6;
    layer.Eg = kEg;
    layer.chi = 4.0;
    layer.Nc = kNc;
    layer.Nv = kNv;
    layer.mu_n = layer.mu_p = 0.01;
    layer.Na = kNa;
    layer.vth_n = layer.vth_p = kVth;
    Device dev(FlatBandInput({layer}, 300.0));

    DefectSpec defect;
    defect.type = DEFTYPE_NEUTRAL;
    defect.levels = {LevelSpec{DEFLEVTYPE_NEUTRAL, kSigmaN, kSigmaP, kEt, EREF_ABOVE_EV}};
    defect.Nt = kNt;
    AddDefect(*dev.input, 0, defect);
    BulkRecombinationParameters& level = dev.input->cellParas.layer[0].srh[0][0];
    level.optCaptElectrons.enabled = 1;
    level.optCaptElectrons.filename = Write("electrons.opt", "wavelength(nm)\tsigma_n (m2)\n900 2e-20\n1300 2e-20\n");
    level.optCaptHoles.enabled = 1;
    level.optCaptHoles.filename = Write("holes.opt", "wavelength(nm)\tsigma_p (m2)\n1050 1e-20\n1300 1e-20\n");
    IPV_Mode = 1;
    Generation_Mode = 0;
    Rfront = 0.0;

    wp.dark = c.dark;
    wp.T = 300.0;
    wp.spectrumfromfile = 1;
    wp.spectrumfile = Write("light.spe", "1000 1e4\n1100 1e4\n1200 1e4\n");
    wp.spectrumcutoff = 0;
    wp.ND = 0.0;
    wp.illuminatedfrom = 0;
    wp.generationspecified = 0;
    parameterset1 = *dev.input;

    // The set-up of a calculation: spectrum, filters, optical capture tables, calculation set, state
    // with its band absorption, and the dark generation of the equilibrium.
    GenerationParameters& gp = *dev.gen;
    gp.spectrumcutoff = 0;
    gp.transmissionND = 1.0;
    gp.side = -1;
    gp.nlambda = bepaal_spectrum(&wp, gp.lambda, gp.watt_lambda);
    ASSERT_EQ(gp.nlambda, c.dark ? 2 : 3);
    BerekenFilterSpectra(&gp, &parameterset1);
    ReadOpticalCaptureParameters(&parameterset1);
    ASSERT_EQ(0, parameterset1_to_3(&parameterset1, dev.calc.get(), 300.0, gp.lambda.data(), gp.nlambda));
    CalculationVariables& cv = *dev.cv;
    ASSERT_EQ(0, CreateCalculationVariables(&cv, &gp, dev.calc.get(), 1, 0));
    ASSERT_GE(bepaal_alfa(&cv, &gp), 0);
    ASSERT_EQ(0, CreateCalculationVariables(&cv, &gp, dev.calc.get(), 0, 0));
    CalculateIncomingFluxes(&cv, &gp, 0.0, 0);
    CalculateFluxes(&cv, &gp, Generation_Mode);
    CalculateGeneration(&cv, &gp);
    cv.gp = &gp;
    cv.gpBias = &gp;

    equilibrium(cv);
    ASSERT_NE(-1, cv.iter_all);
    ASSERT_EQ(0, CONVERGENTIEFALING);

    // The light of the working point, and the state under it at 0 V.
    CalculateIncomingFluxes(&cv, &gp, PHOTON_CONVERSION, 0);
    CalculateFluxes(&cv, &gp, 0);
    CalculateGeneration(&cv, &gp);
    ASSERT_EQ(0, Full_x_Dependence(cv));
    ASSERT_EQ(0, onder_belichting(&cv));
    ASSERT_EQ(0, CONVERGENTIEFALING);
    ASSERT_NE(-1, cv.iter_all);
    RefreshSolvedStateTerms(&cv);

    // The optical emission rates (1/s) that the cross sections and the incident photon flux give.
    double gn = 0.0, gpOpt = 0.0;
    for (int w = 0; w < gp.nlambda; ++w) {
        for (int k = 0; k < cv.mesh.N; ++k) EXPECT_EQ(0.0, gp.alfa[k][w]) << "no band absorption below the gap";
        const double phi = gp.incomingFlux_us[w];
        if (c.dark) {
            EXPECT_EQ(0.0, phi);
            continue;
        }
        EXPECT_GT(phi, 1e22);  // photons / (m2 s)
        gn += kOptN * phi;
        if (gp.lambda[w] >= kHoleTableStart) gpOpt += kOptP * phi;
    }

    const RecData& r = cv.rdata[0][0][0][0];
    const int first = cv.mesh.firstPoint[0];
    const int count = cv.mesh.lastPoint[0] - first + 1;
    ASSERT_EQ(count, static_cast<int>(r.f_t.size()));
    const double cn = kSigmaN * kVth, cp = kSigmaP * kVth;  // m^3/s
    const double en = kNc * cn * std::exp(-(kEg - kEt) / kT), ep = kNv * cp * std::exp(-kEt / kT);
    double largestLightEffect = 0.0;
    for (int j = 0; j < count; ++j) {
        const int i = first + j;
        SCOPED_TRACE(::testing::Message() << "node " << i);
        const double unit = schaal.density[0];
        const double n = cv.calcParas->n0_x[i] * std::exp(cv.psi[i]) * (cv.u[i] + cv.an) * unit;
        const double p = cv.calcParas->p0_x[i] * std::exp(-cv.psi[i]) * (cv.v[i] + cv.ap) * unit;
        ASSERT_TRUE(std::isfinite(n) && std::isfinite(p));
        // The rates of the state, in 1/s.
        EXPECT_NEAR(gn, r.g_n_max[j] / schaal.time, 1e-6 * gn);
        EXPECT_NEAR(gpOpt, r.g_p_max[j] / schaal.time, 1e-6 * gpOpt);
        const double f = (cn * n + ep + gpOpt) / (cn * n + cp * p + en + ep + gn + gpOpt);
        EXPECT_NEAR(f, r.f_t[j], 1e-6);
        EXPECT_NEAR(1.0 - f, r.een_min_f_t[j], 1e-6);
        const double thermal = (cn * n + ep) / (cn * n + cp * p + en + ep);
        largestLightEffect = std::max(largestLightEffect, std::fabs(f - thermal));
    }
    if (!c.dark) {
        EXPECT_GT(largestLightEffect, 0.05);  // the optical emission moves the occupation
    }
}

INSTANTIATE_TEST_SUITE_P(Light, DefectUnderLight, ::testing::Values(Case{"Lit", 0}, Case{"Dark", 1}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
