// Cost of setting up a solver state: the mesh construction (with the material properties it
// evaluates), the material properties alone, the absorption of every node at every wavelength,
// the photon fluxes and the generation, with the shipped AM1.5G spectrum (2002 wavelengths), for
// 1 to 7 layers of 100 nodes and, above 700 nodes, a merged G(x) file. Prints a table of medians.
//
// Run by hand: build-release/bench/mesh_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/models.h"
#include "model/workpoint.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "optics/spectrum.h"
#include "solver/mesh.h"
#include "solver/solver_state.h"

namespace {

using bench::MedianMicroseconds;
using bench::SiliconLikeLayer;

// `layers` silicon-like layers of 1 um, alternately p and n doped.
void SetCell(InputParameters& input, int layers) {
    input.convParas = DefaultParameters.convergence;
    CellDefinition& cell = input.cellParas;
    InitialiseCellDefinition(&cell);
    cell.numberoflayers = layers;
    for (int l = 0; l < layers; ++l)
        SiliconLikeLayer(cell.layer[l], 1e-6, l % 2 == 0 ? 0.0 : 1e22, l % 2 == 0 ? 1e22 : 0.0);
    cell.leftContact.Fi_m = 5.0;
    cell.rightContact.Fi_m = 4.2;
}

}  // namespace

int main() {
    ErrorMessageMode = 1;  // no popups from a run by hand
    SetDefaultValues();
    InitialiseModelParameters();
    InitialiseLightSettings();
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "veldo_mesh_bench";
    std::filesystem::create_directories(scratch);

    auto calc = std::make_unique<CalculationParameters>();
    auto cv = std::make_unique<CalculationVariables>();
    auto gp = std::make_unique<GenerationParameters>();
    InitialiseGenerationParameters(gp.get(), nullptr);
    InitialiseCalculationVariables(cv.get());

    wp.dark = 0;
    wp.spectrumfromfile = 1;
    wp.spectrumfile = std::string(VELDO_BENCH_DATA_DIR) + "/spectrum/AM1_5G 1 sun.spe";
    const int nlambda = bepaal_spectrum(&wp, gp->lambda, gp->watt_lambda);
    if (nlambda < 1) {
        std::printf("the spectrum %s could not be read\n", wp.spectrumfile.c_str());
        return 1;
    }
    gp->nlambda = nlambda;

    std::printf("set-up of a solver state, %d wavelengths (median microseconds)\n", nlambda);
    std::printf("%6s %6s %12s %12s %12s %12s %12s\n", "nodes", "layers", "mesh", "properties", "absorption", "fluxes",
                "generation");
    for (int target = 100; target <= 1000; target += 100) {
        const int layers = std::min(target / 100, MAX_NUM_LAYERS);
        SetCell(parameterset1, layers);
        // Above 700 nodes the rest comes from a G(x) file merged into the mesh.
        const int extra = target - 100 * layers;
        wp.generationspecified = extra > 0 ? 1 : 0;
        wp.generationfromfile = 1;
        wp.attenuation = 100.0;
        parameterset1.convParas.meshatgenerationpoints = 1;
        if (extra > 0) {
            const std::filesystem::path file = scratch / "profile.gen";
            std::ofstream out(file);
            for (int i = 0; i < extra; ++i) out << 0.013 + 6.97 * (i + 0.5) / extra << " 1e21\n";
            wp.generationfile = file.string();
        }
        if (parameterset1_to_3(&parameterset1, calc.get(), 300.0, gp->lambda.data(), nlambda) != 0) {
            std::printf("the cell of %d layers could not be scaled\n", layers);
            return 1;
        }
        CreateCalculationVariables(cv.get(), gp.get(), calc.get(), 1, 1);
        cv->gp = gp.get();
        const int repeats = 21;
        const double tMesh = MedianMicroseconds([&] { DefineVELDOMesh(cv.get()); }, repeats);
        const double tProperties = MedianMicroseconds([&] { Full_x_Dependence(*cv); }, repeats);
        const double tAlpha = MedianMicroseconds([&] { bepaal_alfa(cv.get(), gp.get()); }, repeats);
        CalculateIncomingFluxes(cv.get(), gp.get(), PHOTON_CONVERSION, INCOMING_WORKING_POINT);
        const double tFluxes = MedianMicroseconds([&] { CalculateFluxes(cv.get(), gp.get(), 0); }, repeats);
        const double tGeneration = MedianMicroseconds([&] { CalculateGeneration(cv.get(), gp.get()); }, repeats);
        std::printf("%6d %6d %12.1f %12.1f %12.1f %12.1f %12.1f\n", cv->mesh.N, layers, tMesh, tProperties, tAlpha,
                    tFluxes, tGeneration);
    }
    std::printf("mesh: the construction including the material properties it evaluates at the end\n");
    std::filesystem::remove_all(scratch);
    return 0;
}
