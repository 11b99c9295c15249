#include "model/recombination_data.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"

namespace {

// Copies the entries of the layer's nodes of one per-layer-node array.
void TakeOver(std::vector<double>& dst, const std::vector<double>& src)
{
  std::copy_n(src.begin(), std::min(dst.size(), src.size()), dst.begin());
}

int Layers(const CalculationParameters& calc) { return std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS); }

// Energy points of a level or interface defect: one for a single level, else the setting.
// A distributed level given one point is calculated as a single level at its energy.
int EnergyPoints(EnergyDistribution& e, int discretisations)
{
  if (e.type == ENERGYDISTR_SINGLE) return 1;
  const int points = std::clamp(discretisations, 1, MAX_NUM_ENERGYPOINTS);
  if (points == 1) {
    e.type = ENERGYDISTR_SINGLE;
    e.peaktototal = 1.0;
  }
  return points;
}

}  // namespace

void FreeRecdataStructures(CalculationVariables* cv)
{
  for (int i = 0; i < MAX_NUM_LAYERS; ++i)
    for (int j = 0; j < MAX_NUM_DEFECTS; ++j)
      for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
        std::vector<RecData>().swap(cv->rdata[i][j][k]);
        cv->nenergies[i][j][k] = 0;
      }
}

void FreeIFRecdataStructures(CalculationVariables* cv)
{
  for (int i = 0; i < MAX_NUM_INTERFACES; ++i)
    for (int j = 0; j < MAX_NUM_IFDEFECTS; ++j) {
      std::vector<IFRecData>().swap(cv->ifrdata[i][j]);
      cv->nIFenergies[i][j] = 0;
    }
}

void FreeMetaRecDataStructure(CalculationVariables* cv)
{
  if (cv->calcParas == nullptr) return;
  for (int i = 0; i < Layers(*cv->calcParas); ++i)
    for (int j = 0; j < MAX_NUM_METATRANSITIONS; ++j) cv->mrdata[i][j].reset();
}
