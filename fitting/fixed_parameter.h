// The fixed parameter of a fitted measurement without its panel: which entries its four choice
// rings offer for the present cell, the type of its value and the file kind of a file-name
// value, the settling of its codes to what the cell offers, its display name and the report of a
// stored code that a ring does not offer. The panel side is in fixed_parameter_panel.h.
#pragma once

#include <array>
#include <string>
#include <vector>

struct CellDefinition;
struct CurveFitMeasurement;

// One ring entry: the text shown and the code it stands for.
struct FixedRingEntry {
    std::string label;
    int value = -1;
};
using FixedRingEntries = std::vector<FixedRingEntry>;

// The value of the two separator entries of ring 1; it is no code.
inline constexpr int FIXED_RING_SEPARATOR = 2000;
// The platform's separator line of a ring.
inline constexpr const char* FIXED_RING_SEPARATOR_LABEL = "\x1bm-";

// Ring 1: the contacts, the available layers of `cell` by name and number, the working point and
// the illumination.
FixedRingEntries FixedParameterRing1(const CellDefinition& cell);
// Ring 2 for the object `c1`; `generationMode` 0 when the generation is computed from the light.
FixedRingEntries FixedParameterRing2(const CellDefinition& cell, int c1, int generationMode);
// Ring 3 for the parameter `c2` (the spectrum cut-off and the monochromator only).
FixedRingEntries FixedParameterRing3(int c2);
// Ring 4 for (c1, c2, c3): the grading parameters of a layer property, labelled by its grading
// law, and the two working points of the temperature, voltage and illumination.
FixedRingEntries FixedParameterRing4(const CellDefinition& cell, int c1, int c2, int c3);

// The type of the value the codes call for: 1 integer, 2 double, 3 file name.
int FixedParameterTypeOfCodes(int c1, int c2, int c3);
// The file kind of a file-name fixed parameter (grading, filter, spectrum or generation file);
// any other pair leaves `kind` as it is.
void DetermineFixedParameterFileType(int& kind, int c1, int c2);
// The file pattern of a file kind of DetermineFixedParameterFileType ("*.grd", ...); empty for
// any other kind.
std::string FixedParameterFilePattern(int kind);

// Settles `codes` from level `startLevel` (1 to 4) down to level 4 to what the present problem
// offers: an unavailable or negative object becomes the temperature, a lower level its default
// (a contact's default S_n becomes the work function, which ring 2 offers). Earlier levels stay.
void SettleFixedParameterCodes(std::array<int, 4>& codes, int startLevel);

// The display name of the fixed parameter of `m` with the codes and type it holds and the value
// given: for type 1 `intValue`, type 2 `doubleValue`, type 3 `file` (no value at all, neither
// colon nor tab, when `file` is empty).
std::string FixedParameterName(const CurveFitMeasurement& m, int intValue, double doubleValue, const std::string& file);

// The report of a stored code that its ring does not offer, for measurement `row` (from 0).
std::string FixedParameterIncompatibilityText(int row, const std::array<int, 4>& codes);
inline constexpr const char* FIXED_PARAMETER_ERROR_TITLE =
    "Error whilst setting a fixed parameter for a measurement";
