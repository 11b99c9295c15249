// Batch parameters that address a number of a graded layer property: the display name of the
// level-4 choice under the property's grading law, and the profile field a batch value sets.
#pragma once

#include <string>
#include <vector>

#include "model/profile.h"

struct CellDefinition;
struct LayerParameters;

// Level-1 codes that are not layers but still have a level-4 name.
enum BatchObjectCode : int {
    BP1_TEMPERATURE = 10,
    BP1_VOLTAGE = 17,
    BP1_ILLUMINATION = 20,
};

// Level-4 codes of a graded property.
enum BatchProfileCode : int {
    BP4_PURE_A = 1,
    BP4_PURE_B = 2,
    BP4_PROFILE_PAR3 = 3,
    BP4_PROFILE_PAR4 = 4,
    BP4_LEFT_SIDE = 5,
    BP4_RIGHT_SIDE = 6,
    BP4_PROFILE_PAR5 = 7,
    BP4_GRADING_FILE = 8,
    BP4_INITIAL_WORKPOINT = 11,
    BP4_BOTH_MATERIALS = 12,
};

// The profile of a layer that a level-2 code selects (thermal velocities, mobilities, ND, NA,
// absorption grading, composition, radiative and Auger coefficients, masses, band gap, electron
// affinity, permittivity, NC, NV), or null for any other code.
Profile* LayerProfileOfBatchCode(LayerParameters& layer, int level2);
const Profile* LayerProfileOfBatchCode(const LayerParameters& layer, int level2);

// The name of the level-4 choice of a batch parameter with the codes level1, level2 and level4,
// under the grading law the property has in `cell`. Object codes 0 to 6 are layers; 10, 17 and 20
// (temperature, voltage, illumination) are named "initial workpoint" for level 4 = 11 and empty
// otherwise; any other object code leaves `name` unchanged.
void MakeBatchParaString4(std::string& name, int level1, int level2, int level4, const CellDefinition& cell);

// Writes a batch value into the field of the profile that the level-4 code chooses. Under the
// file law (and for level 4 = 8, which switches the law to 12) the value is an index into
// `fileNames`; the chosen name becomes the grading file and the file is read afresh. An index
// outside the list is refused with a message and changes nothing. Returns 0, or -1 when refused.
int SetBatchParaInProfile(Profile& profile, double value, int level4, const std::vector<std::string>& fileNames);

struct BatchParameter;

// The same for a batch row: its codes, and its file-name list for the file-valued choices.
void MakeBatchParaString4(std::string& name, const BatchParameter& row, const CellDefinition& cell);
int SetBatchParaInProfile(Profile& profile, double value, const BatchParameter& row);
