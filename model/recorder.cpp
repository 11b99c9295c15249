// The recorder records.
#include "model/recorder.h"

Recorder theRecorder;
RecordingResults resultsofrecording;

// Codes 10 to 26 give slots 0 to 16, 27 joins 26 in slot 16, 28 gives 17, 30 and 31 give 18 and
// 19; 69 goes through 24 to slot 14.
int BandSlotOfCode(int code) {
    if (code >= 10 && code <= 26) return code - 10;
    if (code == 27) return 16;
    if (code == 28) return 17;
    if (code == 69) return BandSlotOfCode(24);
    if (code == 30 || code == 31) return code - 12;
    return -1;
}

int assignRecordData(int count, const double* values, double factor, RecordData& slot) {
    // Both checks come before the first write, so a refused call leaves the slot unchanged.
    if (slot.assigned != 0) return -1;
    if (count < 0 || (count > 0 && values == nullptr)) return -1;
    slot.values.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) slot.values[static_cast<std::size_t>(i)] = values[i] * factor;
    slot.count = count;
    slot.assigned = 1;
    return count;
}
