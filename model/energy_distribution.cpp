/*
 * Derives the peak density from a distribution's type and Ekar and stores it in the same record,
 * so it must run again after either changes.
 */
#include "model/energy_distribution.h"

#include <cmath>
#include <numbers>

void DeterminePeakToTotal(EnergyDistribution* distribution) {
    switch (distribution->type) {
        case ENERGYDISTR_SINGLE: distribution->peaktototal = 1.0; break;
        case ENERGYDISTR_UNIFORM:
        case ENERGYDISTR_CBTAIL:
        case ENERGYDISTR_VBTAIL: distribution->peaktototal = 1.0 / distribution->Ekar; break;
        case ENERGYDISTR_GAUSS:
            // A Gaussian exp(-(E/Ekar)^2) has area Ekar*sqrt(pi); Ekar 0.1 gives about 5.64.
            distribution->peaktototal = (1.0 / std::sqrt(std::numbers::pi)) / distribution->Ekar;
            break;
        default: break;  // unknown type: unchanged
    }
}
