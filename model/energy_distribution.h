// The energy distribution of a bulk defect level or an interface defect.
#pragma once

// Distribution types (`type`).
enum EnergyDistributionType {
    ENERGYDISTR_SINGLE = 0,
    ENERGYDISTR_UNIFORM = 1,
    ENERGYDISTR_GAUSS = 2,
    ENERGYDISTR_CBTAIL = 3,
    ENERGYDISTR_VBTAIL = 4,
};
constexpr int NENERGYDISTRTYPE = 5;

struct EnergyDistribution {
    int type = 0;              // 0 single, 1 uniform, 2 gauss, 3 CB tail, 4 VB tail
    double Ekar = 0.0;         // characteristic energy (width of a distribution), eV
    double Ecor = 0.0;         // correlation energy of a bulk level, eV
    double Et = 0.0;           // level energy, eV
    int reference = 0;         // energy reference code
    double peaktototal = 1.0;  // density per eV at the peak of a distribution of unit total density, 1/eV
    int useEcor = 0;           // bulk level: 1 when the correlation energy is used
    int degeneracyOne = 0;     // bulk level: 1 when the degeneracy factors are taken equal to one
};

// Stores the peak-to-total ratio of the distribution's type and width into the record.
void DeterminePeakToTotal(EnergyDistribution* distribution);
