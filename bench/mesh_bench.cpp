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

namespace {

using Clock = std::chrono::steady_clock;

void Uniform(Profile& p, double v)
{
  p.law = LAW_UNIFORM;
  p.dependence = DEPENDENCE_COMPOSITION;
  p.pureA = p.pureB = p.left = p.right = v;
}

// `layers` silicon-like layers of 1 um, alternately p and n doped.
void SetCell(InputParameters& input, int layers)
{
  input.convParas = DefaultParameters.convergence;
  CellDefinition& cell = input.cellParas;
  InitialiseCellDefinition(&cell);
  cell.numberoflayers = layers;
  for (int l = 0; l < layers; ++l) {
    MaterialParameters& m = cell.layer[l].material;
    cell.layer[l].newLayer = 0;
    m.d = 1e-6;
    Uniform(m.Eg, 1.12);
    Uniform(m.chi, 4.05);
    Uniform(m.eps, 11.9);
    Uniform(m.Nc, 2.8e25);
    Uniform(m.Nv, 1.04e25);
    Uniform(m.mu_n, 0.1);
    Uniform(m.mu_p, 0.04);
    Uniform(m.v_th_n, 1e5);
    Uniform(m.v_th_p, 1e5);
    Uniform(m.Nd, l % 2 == 0 ? 0.0 : 1e22);
    Uniform(m.Na, l % 2 == 0 ? 1e22 : 0.0);
    for (int q = 0; q < NUMBER_OF_MATERIAL_PROFILES; ++q) MaterialProfile(m, q)->thickness = m.d;
    cell.layer[l].composition.thickness = m.d;
  }
  cell.leftContact.Fi_m = 5.0;
  cell.rightContact.Fi_m = 4.2;
}

template <typename F>
double MedianMicroseconds(F&& run, int repeats)
{
  std::vector<double> t;
  for (int r = 0; r < repeats; ++r) {
    const auto start = Clock::now();
    run();
    t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::nth_element(t.begin(), t.begin() + repeats / 2, t.end());
  return t[repeats / 2];
}

}  // namespace

int main()
{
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
