// Shared set-up of the optics tests on the mesh: a solver state with a hand-made mesh (uniform
// steps per layer, interfaces on double nodes), a calculation set, the scale factors and a
// generation record; helpers to turn scaled fluxes and generation back into SI units.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/layer.h"
#include "model/light_settings.h"
#include "model/models.h"
#include "optics/absorption_models.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace opticstest {

inline std::size_t At(int k) { return static_cast<std::size_t>(k); }

// A scratch directory of its own for the running test (tests may run side by side).
inline std::filesystem::path ScratchDirectory(const std::string& prefix) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "_" + info->test_suite_name() + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return std::filesystem::path(::testing::TempDir()) / name;
}

// Units of the hand-made scale: length = the cell's thickness, density units per layer.
inline constexpr double TEST_DIFFUSION = 2.5e-3;  // m2/s
inline constexpr double TEST_DENSITY[] = {1e22, 3e23, 5e21, 1e24, 1e20, 1e21, 1e22};

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        ErrorMessageMode = 0;
        SetDefaultValues();
        InitialiseModelParameters();
        InitialiseLightSettings();
        savedSchaal = schaal;
        savedCell = parameterset1.cellParas;
        calc = std::make_unique<CalculationParameters>();
        cv = std::make_unique<CalculationVariables>();
        gp = std::make_unique<GenerationParameters>();
        InitialiseGenerationParameters(gp.get(), nullptr);
        cv->calcParas = calc.get();
        cv->gp = gp.get();
    }
    void TearDown() override {
        schaal = savedSchaal;
        parameterset1.cellParas = savedCell;
        InitialiseLightSettings();
        currentCalcVars.mesh = MeshData{};
        ui::ResetModel();
    }

    // Layers of the given thicknesses (m) with the given numbers of nodes, uniform steps; the
    // scale's length is the total thickness.
    void BuildMesh(const std::vector<double>& thickness, const std::vector<int>& nodes) {
        double L = 0.0;
        for (double d : thickness) L += d;
        schaal.length = L;
        schaal.diffusion = TEST_DIFFUSION;
        schaal.velocity = TEST_DIFFUSION / L;
        for (std::size_t l = 0; l < thickness.size(); ++l) {
            schaal.density[l] = TEST_DENSITY[l];
            schaal.sigma[l] = 1.0 / (TEST_DENSITY[l] * L);
        }
        MeshData& m = cv->mesh;
        m = MeshData{};
        m.numberOfLayers = static_cast<int>(thickness.size());
        calc->numberoflayers = m.numberOfLayers;
        int next = 0;
        double x0 = 0.0;
        for (std::size_t l = 0; l < thickness.size(); ++l) {
            const int n = nodes[l];
            m.firstPoint[l] = next;
            m.lastPoint[l] = next + n - 1;
            m.pointsInLayer[l] = n;
            for (int j = 0; j < n; ++j)
                m.x_m[At(next + j)] = j == n - 1 ? x0 + thickness[l] : x0 + thickness[l] * j / (n - 1);
            x0 += thickness[l];
            next += n;
        }
        m.N = next;
        for (int k = 0; k < m.N; ++k) {
            m.x[At(k)] = m.x_m[At(k)] / L;
            m.x_um[At(k)] = 1e6 * m.x_m[At(k)];
        }
        for (int k = 0; k + 1 < m.N; ++k) m.h[At(k)] = m.x[At(k + 1)] - m.x[At(k)];
    }

    int LayerOf(int k) const {
        for (int l = 0; l < cv->mesh.numberOfLayers; ++l)
            if (k >= cv->mesh.firstPoint[At(l)] && k <= cv->mesh.lastPoint[At(l)]) return l;
        return -1;
    }

    // A grid of the given wavelengths and band powers.
    void SetGrid(const std::vector<double>& lambda, const std::vector<double>& watt) {
        gp->nlambda = static_cast<int>(lambda.size());
        gp->lambda = lambda;
        gp->watt_lambda = watt;
    }

    // Absorption (1/m) at every node and wavelength, given per wavelength.
    void SetAlfa(const std::vector<double>& alfaPerWavelength) {
        for (int k = 0; k < cv->mesh.N; ++k) {
            gp->alfa_us[At(k)] = alfaPerWavelength;
            gp->alfa[At(k)] = alfaPerWavelength;
            for (double& a : gp->alfa[At(k)]) a *= schaal.length;
        }
    }

    // SI values of scaled fluxes and generation at node k.
    double FluxSI(int a, int k) const {
        const double v = gp->flux[At(a) * At(cv->mesh.N) + At(k)];
        return v * schaal.diffusion * schaal.density[At(LayerOf(k))] / schaal.length;
    }
    double GSI(int k) const {
        return gp->G[At(k)] * schaal.diffusion * schaal.density[At(LayerOf(k))] / (schaal.length * schaal.length);
    }
    // Trapezoid integral of G over the mesh, 1/(m2 s).
    double GenerationSum() const {
        double sum = 0.0;
        for (int k = 0; k + 1 < cv->mesh.N; ++k)
            sum += 0.5 * (GSI(k) + GSI(k + 1)) * (cv->mesh.x_m[At(k + 1)] - cv->mesh.x_m[At(k)]);
        return sum;
    }

    std::vector<std::string> popups() const { return ui::Headless()->transcript(); }

    std::unique_ptr<CalculationParameters> calc;
    std::unique_ptr<CalculationVariables> cv;
    std::unique_ptr<GenerationParameters> gp;
    ScaleFactors savedSchaal;
    CellDefinition savedCell;
};

}  // namespace opticstest
