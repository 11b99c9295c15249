// The recorder: the result quantities a recording batch stores after every step, and the store
// of a recording.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/batch_setup.h"
#include "model/capacities.h"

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

// The values recorded at one batch step. Stand-in: the recorded quantities come with the
// recording store; until then a step holds nothing.
struct RecordedStep {};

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
