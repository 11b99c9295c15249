// The generation and recombination profiles of a solved state: the optical generation G(x), the
// total, SRH, radiative and Auger recombination rates and, per bulk defect level, its thermal and
// optical emission and capture of electrons and holes. One routine hands them to the
// generation-recombination panel, to an open text file or to the recorder.
//
// Units: positions in um, rates in cm^-3 s^-1.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "model/capacities.h"

struct CalculationVariables;
struct RecordingResults;

// The eight quantities of one defect level, in the order of the Genplots tables.
enum LevelQuantity : int {
    LEVEL_IPV_GN = 0,  // optical emission of electrons from the level to the conduction band
    LEVEL_NET_GN,      // IPV Gn + Gnth - Rnth
    LEVEL_IPV_GP,      // optical emission of holes from the level to the valence band
    LEVEL_NET_GP,      // IPV Gp + Gpth - Rpth
    LEVEL_GNTH,        // thermal emission of electrons
    LEVEL_RNTH,        // capture of conduction-band electrons
    LEVEL_GPTH,        // thermal emission of holes
    LEVEL_RPTH,        // capture of valence-band holes
    NUMBER_OF_LEVEL_QUANTITIES
};

// Work tables of the level quantities: [quantity][level of the defect][node of the layer]. They
// live in static storage and are filled by ComputeLevelRates; nothing is allocated per level.
using LevelWorkTable = std::array<std::array<double, MAX_NUM_MESHPOINTS>, MAX_NUM_LEVELS>;
extern std::array<LevelWorkTable, NUMBER_OF_LEVEL_QUANTITIES> levelRates;

// The optical generation of the state at its N nodes in cm^-3 s^-1. When some value reaches
// 1e-20 every smaller value is raised to 1e-20 (a profile that can be drawn on a logarithmic axis);
// a profile everywhere below 1e-20 (the dark) is left as it is. Empty without generation records.
std::vector<double> FlooredGeneration(CalculationVariables& cv);

// Whether a floored profile is present (some value at least 1e-20).
bool GenerationPresent(const std::vector<double>& G);

// The four recombination profiles of the state into Genplots.U_tot, U_SRH, U_rad and U_A.
void ComputeRecombinationProfiles(const CalculationVariables& cv);

// The layer's node positions into Genplots.x_layer; returns the number of nodes of the layer.
int StoreLayerPositions(const CalculationVariables& cv, int layer);

// The eight quantities of level `level` of defect `defect` of layer `layer`, summed over its
// energy points, into levelRates[*][level] and Genplots' level tables. Returns the number of
// nodes of the layer (0 for a level the state does not hold).
int ComputeLevelRates(const CalculationVariables& cv, int layer, int defect, int level);

// Draws the panel (output 0) through the routine the panel library registers here; without one,
// output 0 draws nothing.
extern void (*generationPanelDraw)(CalculationVariables* state);

// The profiles of `state` for one consumer: output 0 the generation-recombination panel, a
// positive output the open text file (1: the text window) with the plain G(x) profile (kind 4) or
// the full table (any other kind), a negative output the current step of `recording`.
void Calc_Generation(CalculationVariables* state, int output, RecordingResults* recording, int kind);

// The text of the file output through `line` (a whole line) and `text` (text without a line end).
void GenerationText(CalculationVariables& cv, int kind, const std::function<void(const std::string&)>& line,
                    const std::function<void(const std::string&)>& text);

// The recorder's writer of the generation-recombination and occupation profiles: Calc_Generation
// in recorder mode. Returns 0.
int RecordGenerationProfiles(CalculationVariables* state, RecordingResults* results);
