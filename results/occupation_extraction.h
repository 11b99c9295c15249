// Trap occupations of a solved state for the occupation graphs of the energy-band and generation
// panels.
#pragma once

#include <array>

#include "model/plot_arrays.h"

struct CalculationVariables;

// Occupation display mode (the ring of both panels).
enum OccupationMode : int { OCCUPATION_BY_DEFECT_TYPE = 0, OCCUPATION_BY_LEVEL_KIND = 1, OCCUPATION_CHARGE = 2 };

// What one extraction met: defect types, level kinds and charge states of every level of the
// state, a metastable transition in use (not in the charge mode) and a distributed defect with
// more than seven energy points.
struct OccupationSeen {
    std::array<bool, 7> defectType{};
    std::array<bool, 7> levelKind{};
    std::array<bool, 7> chargeState{};
    bool metastable = false;
    bool manyEnergyPoints = false;
};

// Stores the occupations of every bulk level and energy point (1 - f_t per level slot, f_t of the
// last level in the slot after it, f_t per level), the configuration fractions of the metastable
// transitions in use (not in mode 2) and the energy of every energy point into EBplots, and widens
// EBplots.ft_min and ft_max with every value stored. A level is read no further than the records
// it has.
OccupationSeen ComputeOccupations(const CalculationVariables& cv, int mode);

// The energy points that are drawn of a distribution of n points: all when `all` is set or n is
// at most 7, else 0, n - 1, n/2, n/2 - 1 (n even), n/4 and n - n/4 - 1.
std::array<bool, MAX_NUM_ENERGYLEVELS> SelectedEnergyPoints(int n, bool all);
