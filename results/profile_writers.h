// The profile result files of a solved state: the energy-band file with its script get, the
// small-signal file, the generation-recombination and occupation files and the absorption file.
#pragma once

#include <string>
#include <vector>

struct CalculationVariables;
struct RecordingResults;

// A script get code of the energy-band writer: 100 + 100 * quantity + 10 * abscissa + ordinate.
inline constexpr int EB_SCRIPTGET_BASE = 100;

// Where the energy-band writer's script get puts a vector: the script library registers the
// routine that resizes script vector `slot` to the values and gives it `title`. Without one the
// script get changes nothing.
using ScriptVectorPut = void (*)(int slot, const std::vector<double>& values, const std::string& title);
extern ScriptVectorPut ebScriptVectorPut;

// The energy-band profile of `state`: mode 0 the text window, 1 a file chosen in a dialog, 3 the
// caller's `file`, 2 the current step of `recording` (no text), a script get code (100 and above)
// two script vectors. A null state is reported. Returns 0 when done or cancelled, -1 when refused
// or when the text could not be written.
int eb_naar_file(int mode, int file, CalculationVariables* state, RecordingResults* recording);

// The small-signal profile of `state` from the small-signal arrays: modes 0, 1, 3 as above (refused
// without a simulation record or without a small-signal solve), 2 the current step of `recording`.
int ac_naar_file(int mode, int file, CalculationVariables* state, RecordingResults* recording);

// The occupation table of `state` into the open `file` (the text window with its handle); a file of
// 0 writes nothing. The occupations are computed from the state first.
void ft_naar_file(CalculationVariables* state, int file);

// Generation output types.
inline constexpr int GENERATION_OUTPUT_TWO_COLUMN = 4;
inline constexpr int GENERATION_OUTPUT_TABLE = 15;
// Profile kinds of the generation panel's save and show.
inline constexpr int PROFILE_GENERATION_RECOMBINATION = 0;
inline constexpr int PROFILE_OCCUPATION = 1;

// The generation-recombination or occupation text of the live state: mode 0, 1 or 3 (`file` in
// mode 3), generation output type 15 or 4 (other values: the unknown-type line), profile kind 0 or
// 1. Refused with a message before any calculation. Returns 0 when written or cancelled, -1 when
// refused or not written.
int WriteGenerationProfiles(int mode, int file, int outputType, int kind);

// Whether a calculation has been made since start-up (the live state holds a solved mesh).
bool CalculationMade();

// The absorption text of the layer named `layerName`: mode 0 or 1. Returns 1 when the dialog was
// cancelled, 0 when written, -1 when refused (reported).
int WriteAbsorptionData(int mode, const std::string& layerName);
