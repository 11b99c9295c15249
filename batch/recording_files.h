// Reading a recording back (one accessor for every caller), the texts of recorder rows, and the
// recording files: one tab-separated table per record type.
#pragma once

#include <string>
#include <vector>

#include "model/recorder.h"

// A view of a recorded profile: the values stay in the step, nothing is copied.
struct RecordView {
    const double* data = nullptr;
    int count = 0;
    int assigned = 0;
};

// The value of a scalar row (record types 0, 5 and 6) in `step`, -2.0 for a property without a
// stored value. For every other type the result is -1.0 and `slot` (which must not be null then)
// shows the row's profile in `step`; a row without a slot, or with a code outside the store's
// ranges, gives an unassigned view.
double getRecordData(RecorderParameter def, const RecordedStep& step, RecordView* slot);

// The display text of row `index` of `recorder` into its `text`, and with `axistext` not null the
// 29-character axis text (name and unit). Layer and interface names come from the active cell.
// Returns 1, or -1 when the type, property or layer code has no text (nothing is written then).
int MakeRecordText(Recorder& recorder, int index, std::string* axistext);

// Writes the recording's table of record type `type`: mode 0 the text window, 1 a file chosen in a
// dialog, 3 into the caller's open `file`. Without a recording a message says so. Returns 0 when
// written or cancelled, -1 otherwise.
int record_naar_file(int mode, int file, int type, RecordingResults* results);
// The block of batch values of every recorded step ("bp 1:" ...), written before every table.
void WriteParameterBlok(int file, const RecordingResults* results);

// The simulation record of each step of the recording (null for a step without one): records are
// matched to steps by their step number, so a step whose calculation made no record cannot shift
// the later ones. Steps after the last one with a record are left out.
std::vector<const SimulationRecord*> RecordsOfRecordedSteps(const RecordingResults& results);

// The order in which the record types are written one after another.
inline constexpr int RECORDING_TYPE_ORDER[NUMBER_OF_RECORD_TYPES] = {0, 5, 1, 7, 6, 2, 3, 4};
// Whether a table of `type` is wanted: the recorded-results panel answers by its switch of the
// type through `recordingTypeTicked` when it has set it; otherwise every type that a row of the
// recording has.
extern int (*recordingTypeTicked)(int type);
bool RecordingWritesType(const RecordingResults& results, int type);

// The message of a writer asked for a recording that is not there.
inline constexpr const char* RECORDING_FILES_TITLE = "Results of the recording not saved or shown";
