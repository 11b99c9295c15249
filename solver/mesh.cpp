#include "solver/mesh.h"

#include <algorithm>

#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"

LayerNodes NodesOfLayer(const MeshData& mesh, int layer)
{
  if (layer < 0 || layer >= MAX_NUM_LAYERS || layer >= mesh.numberOfLayers) return {};
  const int first = mesh.firstPoint[layer];
  const int last = mesh.lastPoint[layer];
  const int n = std::min(mesh.N, MAX_NUM_MESHPOINTS);
  if (first < 0 || last < first || last >= n) return {};
  return {first, last - first + 1};
}

// Stand-in: equally spaced nodes per layer; replaced by the mesh construction.
void DefineVELDOMesh(CalculationVariables* cv)
{
  MeshData& mesh = cv->mesh;
  const CalculationParameters* calc = cv->calcParas;
  const int layers = calc == nullptr ? 0 : std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS);
  const double L = schaal.length;

  int next = 0;  // first free node
  double position = 0.0;
  for (int l = 0; l < layers; ++l) {
    const int capacity = MAX_NUM_MESHPOINTS - next;
    const int n = std::clamp(capacity / (layers - l), 2, STANDIN_POINTS_PER_LAYER);
    const double d = calc->d_scaled[l];
    mesh.firstPoint[l] = next;
    mesh.lastPoint[l] = next + n - 1;
    mesh.pointsInLayer[l] = n;
    for (int j = 0; j < n; ++j) mesh.x[next + j] = position + d * j / (n - 1);
    mesh.x[next + n - 1] = position + d;
    position += d;
    next += n;
  }
  mesh.N = layers > 0 ? next : 0;

  if (mesh.N > 0) {
    mesh.x[0] = 0.0;
    mesh.x_m[0] = 0.0;
    mesh.x_um[0] = 0.0;
  }
  for (int k = 1; k < mesh.N; ++k) {
    mesh.h[k - 1] = mesh.x[k] - mesh.x[k - 1];
    mesh.x_m[k] = L * mesh.x[k];
    mesh.x_um[k] = 1e6 * L * mesh.x[k];
  }
  cv->initialMesh = mesh;
  Full_x_Dependence(*cv);
}
