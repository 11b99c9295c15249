// The recorder: the result quantities a recording batch stores after every step, and the store
// of a recording.
#pragma once

#include <array>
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

// One recorded profile: its values, their count and whether this step has filled it.
struct RecordSlot {
    std::vector<double> values;
    int count = 0;
    int assigned = 0;
};

// Band-quantity codes 10 to 28, 30 and 31 of the energy-band profile; 26 and 27 share a slot.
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

// The values recorded at one batch step: the mesh of the state they belong to, the band and AC
// profiles and the interface values.
struct RecordedStep {
    MeshData mesh;
    std::array<RecordSlot, NUMBER_OF_BAND_SLOTS> band;
    std::array<RecordSlot, NUMBER_OF_AC_SLOTS> ac;
    std::array<std::array<double, MAX_NUM_INTERFACES>, NUMBER_OF_INTERFACE_CODES> interfaceValue{};
    std::array<std::array<std::array<double, MAX_NUM_IFDEFECTS>, MAX_NUM_INTERFACES>, 2> interfaceDefectValue{};
};

// Fills an unassigned slot with `count` values times `factor` and marks it assigned; returns
// count. A slot already assigned keeps its values: -1. A negative count or missing values with a
// positive count store nothing and return -1.
int assignRecordData(int count, const double* values, double factor, RecordSlot& slot);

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
