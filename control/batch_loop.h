// The batch loop: the value of a batch row at a step, and the recursive walk over the definition
// files and the batch rows that makes one calculation per combination.
#pragma once

#include <string>

struct BatchParameter;
struct BatchSetup;
struct CellDefinition;
struct InputParameters;
struct Recorder;
struct RecordingResults;

// What the loop needs of the definition-file reader, the row labels and the recording store. They
// stand above the calculation control; the program registers them at start-up
// (RegisterBatchLoopHooks). Without a reader no definition file can be read (the batch stops at
// the first); without a label routine the labels stay empty; without a store nothing is recorded.
struct BatchLoopHooks {
    // Reads a definition file into the input set; 1 when read whole.
    int (*readDefinition)(const std::string& path, InputParameters* input) = nullptr;
    // The row's label with its value (or file name) into `out`.
    void (*makeLabel)(std::string& out, const BatchParameter& row, double value, const CellDefinition& cell,
                      int withValue) = nullptr;
    // Prepares a new recording for the batch's steps; returns the number of steps.
    int (*initialiseRecording)(BatchSetup batch, Recorder recorder, RecordingResults* results) = nullptr;
    // Stores the step just calculated in the recording.
    int (*saveRecord)(RecordingResults* results, const BatchSetup* batch) = nullptr;
    // The action panel's range callback: keeps the number of points of the sweep whose stop control
    // was just set consistent with its range and step.
    int (*updateNumberOfPoints)(int panel, int control, int event, void* callbackData, int eventData1,
                                int eventData2) = nullptr;
};
extern BatchLoopHooks batchLoopHooks;

// Longest progress text of a step (bytes); a longer text is cut there.
inline constexpr std::size_t BATCH_STEPTEXT_LENGTH = 259;

// The value of `row` at step index `i`: the start value for an index outside the row's steps or a
// row of fewer than two steps; the index itself for a row over file names; the list entry for a
// list row; otherwise the linear or logarithmic division of the range (the start value for a
// logarithmic range that does not lie above 0). Changes nothing.
double GetParaValue(const BatchParameter& row, int i);

// The batch loop. `level` -1: the definition-file level (every file of the batch's definition-file
// list read as the problem in turn); 0 to nbp - 1: the row `level`; nbp or more: one batch step.
// `index` is the step index of the level above (the definition file's index at level 0). Returns
// 0 when every step below was made, -1 when the user stopped the batch or a definition file could
// not be read (each with a message), -2 when a row's value was refused (the batch ends before that step, with a message
// naming it).
int ChangeBatchParameters(BatchSetup* setup, int level, int index);

// The sweep requests that a recording step sets on the action panel, from the recorder rows.
void SetRecordingSweeps(const Recorder& recorder);

// The number of calculations of the batch `setup`: the number of definition files (`deffiles`,
// when definition files are varied; else 1) times the steps of every row that is not simultaneous.
int TotalBatchSteps(const BatchSetup& setup, bool varyDeffiles, int deffiles);
