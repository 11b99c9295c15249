// The recorder panel's load and save buttons of the recorder settings file.
#pragma once

// Load button (commit): a recorder settings file chosen in a dialog replaces the recorder. Result
// -1 when no file was chosen, else 0.
int LoadRecordSettings(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Save button (left click): the recorder, with the comment header, into a file chosen in a
// dialog. Result -1 when no file was chosen, else 0.
int SaveRecordSettings(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void RegisterRecorderSettingsCallbacks();
