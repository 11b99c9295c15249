// The range of the widths of band-tail and Gaussian distributions of defect levels.
#pragma once

#include <string>


// The range of the width of a band-tail or Gaussian distribution of defect levels, in
// characteristic energies: the numerical panel's, which every reader of the widths keeps (a
// negative width would make the energy grid run backwards).
inline constexpr double ENERGY_DISTRIBUTION_WIDTH_MIN = 0.0;
inline constexpr double ENERGY_DISTRIBUTION_WIDTH_MAX = 1e30;

// The warning that a width `value` of a "tail-like" or "gaussian" distribution (`kind`) beyond that
// range is taken as `bound`.
std::string EnergyDistributionWidthNote(const char* kind, double value, double bound);
