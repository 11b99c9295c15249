// Cost of biased steady states by coupling scheme: a dark and an illuminated J(V) sweep of 100
// points from -0.2 to 0.8 V, each point stepped from the one before with volgende_iv_punt, on
// meshes of 100, 300 and 1000 nodes (laid out directly, uniform within each layer). Prints points
// per second, outer iterations, coupled Newton steps and mesh changes per point beside the aims.
//
// Run by hand: build-release/bench/steady_state_bench [--scheme 11|12|13|14] [--adaptive]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "grading/mesh_properties.h"
#include "model/recombination_data.h"
#include "physics/bernoulli.h"
#include "solver/solver_counters.h"
#include "../tests/support/device_fixture.h"

using namespace devicetest;

namespace {

using Clock = std::chrono::steady_clock;

// Thickness is in metres and doping per cubic metre. All layers share the same K, and fields not
// set here keep the defaults of LayerSpec.
LayerSpec Layer(double d, double Eg, double chi, double Nd, double Na)
{
  LayerSpec s;
  s.d = d;
  s.Eg = Eg;
  s.chi = chi;
  s.Nd = Nd;
  s.Na = Na;
  s.K = 1e-16;
  return s;
}

// Window 50 nm, buffer 50 nm, absorber 2 um, flat-band contacts.
std::unique_ptr<Device> BenchCell(int scheme, int adaptive)
{
  auto input = FlatBandInput({Layer(50e-9, 3.3, 4.4, 1e24, 0.0), Layer(50e-9, 2.4, 4.2, 1e23, 0.0),
                              Layer(2e-6, 1.15, 4.5, 0.0, 1e22)},
                             300.0);
  // Both settings go in before the input is moved into the device and built.
  input->convParas.couplingscheme = scheme;
  input->convParas.recalculate_mesh = adaptive;
  auto dev = std::make_unique<Device>(std::move(input));
  if (dev->Build() != 0) return nullptr;
  return dev;
}

// Lays `N` nodes over the three layers in proportion 1 : 1 : 8, uniform within each layer.
void LayOut(CalculationVariables& cv, int N)
{
  MeshData& m = cv.mesh;
  // The absorber takes what the integer division leaves, so the counts add up to N: 100 nodes give
  // 10, 10 and 80.
  const int counts[3] = {N / 10, N / 10, N - 2 * (N / 10)};
  int next = 0;
  double x0 = 0.0;
  for (int l = 0; l < 3; ++l) {
    const double d = cv.calcParas->d_scaled[l];
    m.firstPoint[l] = next;
    m.lastPoint[l] = next + counts[l] - 1;
    m.pointsInLayer[l] = counts[l];
    // The last node is set to the layer's end directly, free of rounding in the division. The next
    // layer starts at that same position, so an interface is two nodes with equal x: for N = 100,
    // nodes 9 and 10.
    for (int j = 0; j < counts[l]; ++j) m.x[next + j] = j + 1 == counts[l] ? x0 + d : x0 + d * j / (counts[l] - 1);
    x0 += d;
    next += counts[l];
  }
  m.N = next;
  for (int k = 0; k < m.N; ++k) {
    m.x_m[k] = m.x[k] * schaal.length;
    m.x_um[k] = m.x_m[k] * 1e6;
    // h[k] is the interval to the right of node k, so the last node has none, and it is zero
    // between the two nodes of an interface.
    if (k + 1 < m.N) m.h[k] = m.x[k + 1] - m.x[k];
  }
  cv.initialMesh = m;
  // Properties and recombination records are per node, so they are formed only once the positions
  // and layer ranges are final.
  Full_x_Dependence(cv);
  CreateRecdataStructures(&cv, nullptr);
  CreateMetaRecDataStructure(&cv, nullptr);
}

// The ranges include both ends and do not overlap, so each of the two nodes at an interface finds
// its own layer. An index outside all ranges gives 0.
int LayerOf(const MeshData& m, int k)
{
  for (int l = 0; l < m.numberOfLayers; ++l)
    if (k >= m.firstPoint[l] && k <= m.lastPoint[l]) return l;
  return 0;
}

// Each run builds its own cell, so no state carries over from another mesh size or illumination.
// Equilibrium and the walk to the starting bias stay outside the timing.
void Run(int scheme, int adaptive, int N, bool lit)
{
  auto dev = BenchCell(scheme, adaptive);
  if (!dev) {
    std::printf("cell not built\n");
    return;
  }
  CalculationVariables& cv = *dev->cv;
  LayOut(cv, N);
  equilibrium(cv);
  cv.gp = dev->gen.get();
  if (lit) {
    // Generation decays from 2e27 at the front to about 7.4e26 at a depth of 1 um, then is scaled
    // with the density of the node's own layer. The two nodes of an interface can therefore hold
    // different scaled values.
    for (int k = 0; k < cv.mesh.N; ++k)
      dev->gen->G[k] = 2e27 * std::exp(-cv.mesh.x_m[k] / 1e-6) * schaal.length * schaal.length /
                       (schaal.diffusion * schaal.density[LayerOf(cv.mesh, k)]);
  }
  volgende_iv_punt(&cv, 0.0, -0.2, 21);
  // The counters run on across runs, so a copy is kept and only the differences are reported.
  const SolverCounters before = solverCounters;
  long outer = 0;
  int failed = 0;
  double firstFailure = 0.0;
  const auto start = Clock::now();
  const int points = 100;
  for (int p = 1; p <= points; ++p) {
    // Starts from the bias the cell holds now. The first timed point is -0.19 V and the hundredth
    // 0.8 V; -0.2 V itself was reached before the clock started.
    volgende_iv_punt(&cv, cv.Va, -0.2 + 1.0 * p / points, 1);
    // The increment runs only for a point that failed, and the comparison holds only for the first
    // of them, so later failures are counted without replacing the stored voltage.
    if (CONVERGENTIEFALING != 0 && failed++ == 0) firstFailure = cv.Va;
    outer += cv.iter_all > 0 ? cv.iter_all : 0;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (failed > 0) std::printf("first failure after %.2f V\n", firstFailure);
  // The node count is read after the sweep, so it can differ from N if the mesh changed, while the
  // aim is chosen by the requested N. The aim is only printed, not compared with the result.
  std::printf("%6d %5s %10.1f %8.2f %8.2f %8.2f %6d   aim %s\n", cv.mesh.N, lit ? "light" : "dark", points / seconds,
              static_cast<double>(outer) / points,
              static_cast<double>(solverCounters.newtonSteps - before.newtonSteps) / points,
              static_cast<double>(solverCounters.meshChanges - before.meshChanges) / points, failed,
              N <= 100 ? ">= 1000 points/s dark" : (N >= 1000 ? ">= 200 points/s dark" : "linear in N"));
}

}  // namespace

int main(int argc, char** argv)
{
  int scheme = 13;
  int adaptive = 0;
  for (int i = 1; i < argc; ++i) {
    // Takes the following argument as its value and skips it; as the last argument, --scheme has
    // no value and the default 13 stays.
    if (std::strcmp(argv[i], "--scheme") == 0 && i + 1 < argc) scheme = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--adaptive") == 0) adaptive = 1;
  }
  std::printf("scheme %d, %s mesh\n", scheme, adaptive ? "adaptive" : "fixed");
  std::printf("%6s %5s %10s %8s %8s %8s %6s\n", "nodes", "", "points/s", "outer", "Newton", "mesh", "failed");
  for (int N : {100, 300, 1000})
    for (bool lit : {false, true}) Run(scheme, adaptive, N, lit);
  return 0;
}
