// The recorder records.
#include "model/recorder.h"

Recorder theRecorder;
RecordingResults resultsofrecording;
