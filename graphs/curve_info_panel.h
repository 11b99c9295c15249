// The curve-information window: the toggles that switch it on and off on every result panel, and
// the graph cursor that fills it with the graph's title, the curve's name and the point under the
// cursor.
#pragma once

// The curve-information toggle of a result panel; 0 for a panel without one.
int CurveInfoToggle(int panel);

// A result graph's cursor moved onto a point: while curve information is on, names the graph, the
// curve and the point in the window and shows it (commit only).
int UpdateMarker(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// A curve-information toggle: every toggle takes its value, red while on; off hides the window
// (commit only).
int SetCurveInfo(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Closing the window switches curve information off.
int CurveInfoPanelCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);

// Makes the callbacks above known to the panel resource by their names.
void RegisterCurveInfoCallbacks();
