// Bulk defects for the cells of the device fixture: a defect from a table of levels, in SI units.
#pragma once

#include <vector>

#include "model/defect.h"
#include "model/input_set.h"
#include "tests/support/device_fixture.h"

namespace devicetest {

// One level of a defect: kind, cross sections (m^2), energy (eV) in its reference, distribution.
struct LevelSpec {
  int kind = DEFLEVTYPE_0_MIN;
  double sigma_n = 1e-19;
  double sigma_p = 1e-19;
  double Et = 0.56;
  int reference = EREF_ABOVE_EV;
  int distribution = ENERGYDISTR_SINGLE;
  double Ekar = 0.1;
};

// A defect: its type, levels (1 to 4), total density (m^-3) and degeneracy switch.
struct DefectSpec {
  int type = DEFTYPE_ACCEPTOR;
  std::vector<LevelSpec> levels{LevelSpec{}};
  double Nt = 1e20;
  int degeneracyOne = 0;
};

// Appends `defect` to layer `layer` of the input set.
inline void AddDefect(InputParameters& input, int layer, const DefectSpec& defect)
{
  LayerParameters& l = input.cellParas.layer[layer];
  const int d = l.srhteller++;
  const int count = static_cast<int>(defect.levels.size());
  for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
    BulkRecombinationParameters& level = l.srh[d][k];
    InitialiseBulkRecombinationParameters(&level, layer, d);
    level.defecttype = defect.type;
    level.numberoflevels = count;
    level.levelnumber = k;
    calcset_test::Uniform(level.Nt, defect.Nt);
    level.Nt.thickness = l.material.d;
    if (k >= count) continue;
    const LevelSpec& s = defect.levels[k];
    level.aard = s.kind;
    level.sigma_n = s.sigma_n;
    level.sigma_p = s.sigma_p;
    EnergyDistribution& e = level.energydistribution;
    e.type = s.distribution;
    e.Et = s.Et;
    e.reference = s.reference;
    e.Ekar = s.Ekar;
    e.degeneracyOne = defect.degeneracyOne;
    DeterminePeakToTotal(&e);
  }
}

}  // namespace devicetest
