// Stand-in: profiles linear in position between their edge values; replaced by the material
// grading on the mesh.
#include "grading/mesh_properties.h"

#include <algorithm>
#include <cmath>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/recombination_data.h"

namespace {

// Relative position of node k within its layer (0 at the first node, 1 at the last).
double RelativePosition(const MeshData& mesh, const LayerNodes& nodes, int k)
{
  const double x0 = mesh.x_um[nodes.first];
  const double x1 = mesh.x_um[nodes.first + nodes.count - 1];
  if (!(x1 > x0)) return 0.0;
  return (mesh.x_um[k] - x0) / (x1 - x0);
}

double ValueAt(const Profile& p, double r) { return p.left + (p.right - p.left) * r; }

}  // namespace

void Full_x_Dependence(CalculationVariables& cv)
{
  CalculationParameters* calc = cv.calcParas;
  if (calc == nullptr) return;
  MeshData& mesh = cv.mesh;
  const double t = calc->kTq / 0.0259;
  const double s = std::sqrt(t);
  const double kT = calc->kT;
  const int layers = std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS);
  for (int l = 0; l < layers; ++l) {
    const LayerNodes nodes = NodesOfLayer(mesh, l);
    const double N = schaal.density[l];
    const double L2 = schaal.length * schaal.length;
    const double D = schaal.diffusion;
    double NCmax = 0.0, NVmax = 0.0, chimax = 0.0, chiEgmax = 0.0;
    for (int k = nodes.first; k < nodes.first + nodes.count; ++k) {
      const double r = RelativePosition(mesh, nodes, k);
      mesh.y[k] = ValueAt(calc->CompositionProfile[l], r);
      const double chi = ValueAt(calc->ChiProfile[l], r);
      const double Eg = ValueAt(calc->EgProfile[l], r);
      calc->Chi_x[k] = chi;
      calc->Eg_x[k] = Eg;
      calc->Eps_x[k] = ValueAt(calc->EpsProfile[l], r);
      calc->NC_x[k] = ValueAt(calc->NCProfile[l], r) * t * s / N;
      calc->NV_x[k] = ValueAt(calc->NVProfile[l], r) * t * s / N;
      calc->vthn_x[k] = ValueAt(calc->vthnProfile[l], r) * s / schaal.velocity;
      calc->vthp_x[k] = ValueAt(calc->vthpProfile[l], r) * s / schaal.velocity;
      calc->Dn_x[k] = ValueAt(calc->munProfile[l], r) * s * calc->kTq / D;
      calc->Dp_x[k] = ValueAt(calc->mupProfile[l], r) * s * calc->kTq / D;
      calc->Massn_x[k] = ValueAt(calc->MassnProfile[l], r);
      calc->Massp_x[k] = ValueAt(calc->MasspProfile[l], r);
      calc->Radrec_x[k] = ValueAt(calc->RadrecProfile[l], r) * N * L2 / D;
      calc->Augn_x[k] = ValueAt(calc->AugnProfile[l], r) * N * N * L2 / D;
      calc->Augp_x[k] = ValueAt(calc->AugpProfile[l], r) * N * N * L2 / D;
      calc->ND_x[k] = ValueAt(calc->NDProfile[l], r) / N;
      calc->NA_x[k] = ValueAt(calc->NAProfile[l], r) / N;
      NCmax = std::max(NCmax, calc->NC_x[k]);
      NVmax = std::max(NVmax, calc->NV_x[k]);
      chimax = std::max(chimax, chi);
      chiEgmax = std::max(chiEgmax, chi + Eg);
    }
    for (int k = nodes.first; k < nodes.first + nodes.count; ++k) {
      const double chi = calc->Chi_x[k];
      const double Eg = calc->Eg_x[k];
      calc->Ndop_x[k] = calc->ND_x[k] - calc->NA_x[k];
      calc->n0_x[k] = calc->NC_x[k] * std::exp((chi - calc->Fi_m_left) / kT);
      calc->p0_x[k] = calc->NV_x[k] * std::exp((calc->Fi_m_left - chi - Eg) / kT);
      calc->Ecshift_x[k] = std::log(calc->NC_x[k] / NCmax) + (chi - chimax) / kT;
      calc->Evshift_x[k] = (chi + Eg - chiEgmax) / kT - std::log(calc->NV_x[k] / NVmax);
    }
  }
}

void Full_Nt_x_Dependence(CalculationVariables& cv, BulkRecombinationParameters& level, RecData& rec, double factor)
{
  const LayerNodes nodes = NodesOfLayer(cv.mesh, level.layernumber);
  const double ptt = level.energydistribution.peaktototal;
  for (int k = nodes.first; k < nodes.first + nodes.count; ++k)
    rec.Ntx[k] = factor * ValueAt(level.Nt, RelativePosition(cv.mesh, nodes, k)) * ptt;
}

void Full_MetaNt_x_Dependence(CalculationVariables& cv, MetaStableDefectParameters& meta, MetaRecData& mrec)
{
  const LayerNodes nodes = NodesOfLayer(cv.mesh, meta.layernumber);
  for (int k = nodes.first; k < nodes.first + nodes.count; ++k)
    mrec.NtTotal[k] = ValueAt(meta.NtProfile, RelativePosition(cv.mesh, nodes, k));
}
