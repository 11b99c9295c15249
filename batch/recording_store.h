// The store of a recording batch: one recorded step per batch step, filled after each step's
// calculation with the scalars of the step's simulation record and the profiles that the result
// writers hand over in their recorder mode.
#pragma once

#include "model/batch_setup.h"
#include "model/recorder.h"

struct CalculationVariables;
struct SimulationRecord;

// The writers of the profiles that are not made here. Each is called in recorder mode on its state
// with the recording (and, for the cell definition, the step's simulation record); a writer that is
// not set stores nothing, so its slots stay unassigned.
struct RecordingWriters {
    int (*generation)(CalculationVariables* state, RecordingResults* results) = nullptr;
    int (*cellDefinition)(CalculationVariables* state, RecordingResults* results,
                          const SimulationRecord* record) = nullptr;
};
extern RecordingWriters recordingWriters;

// After a new recording is set up the recorded-results panel empties its property list through
// this routine; without one no panel changes.
extern void (*recordedResultsReset)();

// Discards the previous recording and sets up a new one for the batch's `totalsteps` steps: copies
// of the batch and the recorder, every step unstored (scalars not-a-number, slots unassigned) and
// no first record. Returns the number of steps.
int InitialiseRecordResults(BatchSetup batch, Recorder recorder, RecordingResults* results);

// Stores the step `batch.stepnumber` from the newest simulation record: the cell characteristics
// and general properties listed in the recorder, then the profiles of the listed record types. A
// record is taken only when it was made by this step of a recording batch; otherwise the step stays
// unstored. A cell characteristic that the record lacks is stored as not-a-number and the storing
// goes on. Returns 1 when the step was stored, -1 when there was no record for it, the step lies
// outside the recording, or a listed cell characteristic was missing.
int saveCalculationRecord(RecordingResults* results, const BatchSetup* batch);

// Releases one slot: no values, count 0, unassigned.
void resetRecordData(RecordData& slot);
// Every slot of the step released, its scalars not-a-number.
void resetRecordList(RecordedStep& step);
// Copies the five codes of a recorder row.
void copyRecord(const RecorderParameter* source, RecorderParameter* destination);
// Forgets the recording when the simulation records it points to are deleted: no steps, no first
// record, so nothing reads a record that is gone.
void ForgetRecording(RecordingResults* results);

// The scalars of a simulation record as the store keeps them (exposed for the writers' tests):
// the cell characteristic of property 1 to 6, and the general property 90 to 100 or 102.
// Not-a-number when the record does not give it.
double CellCharacteristicOf(const SimulationRecord& record, int property);
double GeneralPropertyOf(const SimulationRecord& record, int property);
