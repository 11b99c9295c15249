// Energy grids of distributed defect levels: a band of levels is treated as a set of single
// levels at a small number of energy points.
#pragma once

#include <array>

#include "model/energy_distribution.h"

// Points of one energy grid.
constexpr int MAX_NUM_ENERGYPOINTS = 100;

// The energy grid of one defect level or interface defect. Points beyond the grid's count hold 0.
struct EnergyAxis {
    std::array<double, MAX_NUM_ENERGYPOINTS> E{};   // energy of each point, eV, in the level's reference
    std::array<double, MAX_NUM_ENERGYPOINTS> dE{};  // width of the interval each point stands for, eV
};

// The energy grid of `distribution` with `n` points (clamped to 0 .. 100). A single level has its
// n points at `Et` with width 0. A distributed type (uniform, Gaussian, conduction-band tail,
// valence-band tail) spans its band in n points with the same step; a distributed type given one
// point gets that point at `Et` with width 0, like a single level. An unknown type gives an
// all-zero grid.
EnergyAxis bereken_energie_as(EnergyDistribution distribution, int n, double widthtail, double widthgauss);
