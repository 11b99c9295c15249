// The recorded-results panel: a finished recording plotted one recorded quantity at a time and
// saved as recording files.
#pragma once

struct RecordingResults;

int show_recresult_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int resultpropertyHasChanged(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Fills the property list and the type switches from the recording and shows its first row.
// Returns -1 (after a message) when no recording is held, else 0.
int PrepareRecresultpanel();
// Draws the curves of the selected row over the selected abscissa; the curves are also kept in the
// simulation records of the steps for the curve identification. Returns 0.
int plotRecords(RecordingResults* results);

// The message of the panel asked for a recording that is not there.
inline constexpr const char* NO_RECORDING_TITLE = "Recorded results";
inline constexpr const char* NO_RECORDING_TEXT = "No recording made yet";

// The switches of the record types set afresh when a new recording starts: the panel then shows
// the recording only after it has been prepared again.
void ResetRecresultpanel();
// Whether the recording files of record type `type` are wanted: the panel's switch once the panel
// has been prepared for the recording, otherwise whether the recording holds that type.
int RecordingTypeSwitch(int type);
