// The absorption of a layer graded between its two pure materials: the pure materials and the
// nine compositions between them, y = 0, 0.1, ..., 1.0, against the wavelength, and its text table.
#pragma once

#include <array>
#include <string>
#include <vector>

struct LayerParameters;

inline constexpr int GRADED_ABSORPTION_COMPOSITIONS = 11;
// Wavelengths of the text table.
inline constexpr int GRADED_ABSORPTION_TABLE_ROWS = 101;

// alpha[i] holds the absorption (1/cm, whatever the sources) at the n wavelengths of lambda for
// composition y = i * 0.1: pure A and pure B from their sources, the others interpolated between them. A
// model source replaces the wavelengths by its own grid; lambda then holds those. Returns 0, or -1
// after a source was reported unusable (alpha is then zero).
int GradedAbsorption(LayerParameters& layer, std::vector<double>& lambda,
                     std::array<std::vector<double>, GRADED_ABSORPTION_COMPOSITIONS>& alpha);

// The lines of the graded absorption table over the wavelengths lambdaMin to lambdaMax (101 rows):
// version, title, the definition file with its date, the column heads, the compositions and one
// row per wavelength. Empty after a source was reported unusable.
std::vector<std::string> GradedAbsorptionTableLines(LayerParameters& layer, double lambdaMin, double lambdaMax,
                                                    const std::string& definitionFile);
