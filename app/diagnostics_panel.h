// The numerical diagnostics popup.
#pragma once

// Commit: shows the diagnostic switches on the diagnostics panel as a modal popup and, when it is
// closed (control 2), reads them back. There is no cancel. Returns 0.
int CDiagnostics(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
