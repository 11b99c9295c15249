// The recorder panel, where the recorder list is composed.
#pragma once

struct RecorderParameter;

// Recorder panel callbacks.
int ShowRecord(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int UpdateRecordRings(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int AddReplaceRecord(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int RemoveRecord(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ReturnFromRecordPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Empties ring `ring` of `panel` and fills it for the codes of `item` from the active cell,
// updating the code of `item` that the ring decides. Returns the number of entries, -1 when the
// ring cannot be filled for these codes.
int PopulateRecordRing(RecorderParameter* item, int ring, int panel);
// The recorder panel's list rebuilt from `theRecorder`, its rings set to the last row.
void RebuildRecordList();

// Registers the callbacks and hooks of the recorder panel and of the recorded-results panel.
void RegisterRecorderPanelCallbacks();
