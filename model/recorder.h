// The recorder: the result quantities a recording batch stores after every step, and the store
// of a recording.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/batch_setup.h"
#include "model/capacities.h"
#include "model/mesh.h"

struct SimulationRecord;

// Record types (codes 0 to 7).
inline constexpr int NUMBER_OF_RECORD_TYPES = 8;

// One quantity to record; a code that does not apply to the row's type and property holds -1.
struct RecorderParameter {
    int type = -1;      // record type, 0 to 7
    int property = -1;  // the property within its type
    int layer = -1;     // layer, AC part or interface, as the type says
    int defect = -1;    // defect, or one of the two metastable defects of a layer
    int level = -1;     // level of the defect, or the transition kind of a metastable defect
};

struct Recorder {
    int rpteller = 0;  // rows of rp in use, 0 to MAX_NUM_RECORDERPARAMETERS
    std::string text;  // text of the row described last (scratch of the recorder list)
    std::array<RecorderParameter, MAX_NUM_RECORDERPARAMETERS> rp;
    std::array<std::int16_t, NUMBER_OF_RECORD_TYPES> typeflag{};  // 1: some row has that type
};

// One recorded profile: its values, their count and whether this step has filled it. `count` and
// `values` are only meaningful while `assigned` is 1.
struct RecordData {
    std::vector<double> values;
    int count = 0;
    int assigned = 0;
};

// Band-quantity codes 10 to 28, 30 and 31 of the energy-band profile; 26 and 27 share a slot, and
// the total recombination rate (69) shares the slot of the recombination rate (24).
inline constexpr int NUMBER_OF_BAND_SLOTS = 20;
// The slot of a band-quantity code, -1 for a code without one.
int BandSlotOfCode(int code);

// The AC profiles, each a real-part slot followed by an imaginary-part slot.
enum ACRecordQuantity : int {
    AC_RECORD_JN = 0,
    AC_RECORD_JP,
    AC_RECORD_JDISPL,
    AC_RECORD_JTOT,
    AC_RECORD_PSI,
    AC_RECORD_FN,
    AC_RECORD_FP,
    AC_RECORD_N,
    AC_RECORD_P,
    AC_RECORD_RHO_DEFECT,
    AC_RECORD_RHO_TOTAL,
    NUMBER_OF_AC_RECORD_QUANTITIES
};
inline constexpr int NUMBER_OF_AC_SLOTS = 2 * NUMBER_OF_AC_RECORD_QUANTITIES;

// Interface property codes 110 to 119 (one value per interface) and 120, 121 (one per interface
// and interface defect).
inline constexpr int FIRST_INTERFACE_CODE = 110;
inline constexpr int NUMBER_OF_INTERFACE_CODES = 10;

// Scalars: the six cell characteristics (codes 1 to 6) and the general properties 90 to 100 and 102.
inline constexpr int NUMBER_OF_CELL_CHARACTERISTICS = 6;
inline constexpr int NUMBER_OF_GENERAL_VALUES = 12;
// Cell-definition profiles 130 to 144, the three recombination coefficients 146 to 148.
inline constexpr int NUMBER_OF_MATERIAL_SLOTS = 15;
inline constexpr int NUMBER_OF_RECOMBINATION_COEFFICIENTS = 3;
// Metastable transition kinds (level codes 20 to 24) and per-level rates (codes 61 to 68).
inline constexpr int NUMBER_OF_TRANSITION_KINDS = 5;
inline constexpr int NUMBER_OF_LEVEL_RATES = 8;
// Profiles of the generation writer that are not per level: 60, 70, 71, 72.
inline constexpr int NUMBER_OF_GENERATION_SLOTS = 4;

template <typename T, std::size_t A, std::size_t B>
using Array2 = std::array<std::array<T, B>, A>;
template <typename T, std::size_t A, std::size_t B, std::size_t C>
using Array3 = std::array<Array2<T, B, C>, A>;
template <typename T, std::size_t A, std::size_t B, std::size_t C, std::size_t D>
using Array4 = std::array<Array3<T, B, C, D>, A>;

// The values recorded at one batch step: the mesh of the state whose profiles were stored last,
// the scalars and one slot per recordable profile. Every index a recorder row can name has a
// fixed place, so a code read from a file can be range-checked before it is used.
struct RecordedStep {
    static constexpr std::size_t L_ = MAX_NUM_LAYERS;
    static constexpr std::size_t D_ = MAX_NUM_DEFECTS;
    static constexpr std::size_t V_ = MAX_NUM_LEVELS;
    static constexpr std::size_t M_ = MAX_NUM_METATRANSITIONS;

    MeshData mesh;
    std::array<double, NUMBER_OF_CELL_CHARACTERISTICS> cellchar{};
    std::array<double, NUMBER_OF_GENERAL_VALUES> general{};
    std::array<RecordData, NUMBER_OF_BAND_SLOTS> bandprofile;
    Array2<double, NUMBER_OF_INTERFACE_CODES, MAX_NUM_INTERFACES> ifvalue{};
    Array3<double, 2, MAX_NUM_INTERFACES, MAX_NUM_IFDEFECTS> ifoccupation{};
    std::array<RecordData, NUMBER_OF_MATERIAL_SLOTS> materialprofile;
    Array2<RecordData, L_, D_> defectdensity;
    std::array<RecordData, D_> defectdensityall;
    std::array<RecordData, NUMBER_OF_RECOMBINATION_COEFFICIENTS> recombcoef;
    Array3<RecordData, L_, D_, V_> defectenergy;
    Array2<RecordData, D_, V_> defectenergyall;
    Array3<RecordData, L_, M_, NUMBER_OF_TRANSITION_KINDS> activationenergy;
    Array2<RecordData, L_, M_> metadensity;
    Array2<RecordData, M_, NUMBER_OF_TRANSITION_KINDS> activationenergyall;
    std::array<RecordData, M_> metadensityall;
    Array4<RecordData, 2, L_, D_, V_> occupation;
    Array3<RecordData, 2, L_, M_> metaoccupation;
    std::array<RecordData, NUMBER_OF_GENERATION_SLOTS> cellgeneration;
    Array4<RecordData, NUMBER_OF_LEVEL_RATES, L_, D_, V_> levelrate;
    std::array<RecordData, NUMBER_OF_AC_SLOTS> acprofile;
};

// Fills an unassigned slot with `count` values times `factor` and marks it assigned; returns
// count. A slot already assigned keeps its values: -1. A negative count or missing values with a
// positive count store nothing and return -1.
int assignRecordData(int count, const double* values, double factor, RecordData& slot);

// The recording of the last recording batch.
struct RecordingResults {
    Recorder recorddef;                       // copy of the recorder when the recording started
    BatchSetup batchdef;                      // copy of the batch set-up when the recording started
    int stepcount = 0;                        // recorded batch steps; 0 while no recording is held
    std::vector<RecordedStep> steps;          // stepcount steps
    int currentstep = 0;                      // index of the step being stored
    SimulationRecord* firstrecord = nullptr;  // record of the first step; owned by the result list
};

extern Recorder theRecorder;
extern RecordingResults resultsofrecording;
