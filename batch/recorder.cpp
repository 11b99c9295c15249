// The recorder records.
#include "batch/recorder.h"

Recorder theRecorder;
RecordingResults resultsofrecording;
