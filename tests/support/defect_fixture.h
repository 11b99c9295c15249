// Bulk defects for the cells of the device fixture: a defect from a table of levels, in SI units.
#pragma once

#include <vector>

#include "model/defect.h"
#include "model/input_set.h"
#include "model/interface.h"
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
    std::vector<LevelSpec> levels = std::vector<LevelSpec>(1);  // one level of the defaults
    double Nt = 1e20;
    int degeneracyOne = 0;
};

// Appends `defect` to layer `layer` of the input set.
inline void AddDefect(InputParameters& input, int layer, const DefectSpec& defect) {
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

// An interface defect: type, the four cross sections (m^2), density (m^-2, per eV when
// distributed), energy (eV) in its reference, distribution, tunnelling to the trap and the
// relative masses at the trap.
struct InterfaceDefectSpec {
    int type = DEFTYPE_NEUTRAL;
    double sigma_nleft = 1e-19;
    double sigma_nright = 1e-19;
    double sigma_pleft = 1e-19;
    double sigma_pright = 1e-19;
    double N = 1e14;
    int distribution = ENERGYDISTR_SINGLE;
    double Et = 0.0;
    int reference = EREF_ABOVE_EI_LEFT;
    double Ekar = 0.1;
    int tunnelling = 0;
    double me = 1.0;
    double mh = 1.0;
};

// A charged interface level of type `type` (density m^-2, energy eV above Ei of the left layer)
// capturing from both sides with four different cross sections, so that no two rates coincide.
inline InterfaceDefectSpec UnevenCaptureLevel(int type, double N, double Et) {
    InterfaceDefectSpec d;
    d.type = type;
    d.sigma_nleft = 1e-19;
    d.sigma_nright = 3e-19;
    d.sigma_pleft = 2e-19;
    d.sigma_pright = 5e-20;
    d.N = N;
    d.Et = Et;
    d.reference = EREF_ABOVE_EI_LEFT;
    return d;
}

// Appends `defect` to interface `iface` (between layers iface and iface + 1) of the input set.
inline void AddInterfaceDefect(InputParameters& input, int iface, const InterfaceDefectSpec& defect) {
    InterfaceParameters& face = input.cellParas.interface[iface];
    const int d = face.numberofIFdefects++;
    InterfaceRecombinationParameters& p = face.IFdefect[d];
    InitialiseInterfaceRecombinationParameters(&p, iface, d);
    p.defecttype = defect.type;
    p.sigma_nleft = defect.sigma_nleft;
    p.sigma_nright = defect.sigma_nright;
    p.sigma_pleft = defect.sigma_pleft;
    p.sigma_pright = defect.sigma_pright;
    p.N = defect.N;
    p.tunnelingToTrap = defect.tunnelling;
    p.me = defect.me;
    p.mh = defect.mh;
    EnergyDistribution& e = p.energydistribution;
    e.type = defect.distribution;
    e.Et = defect.Et;
    e.reference = defect.reference;
    e.Ekar = defect.Ekar;
    DeterminePeakToTotal(&e);
    p.Ntotal = p.N / e.peaktototal;
}

}  // namespace devicetest
