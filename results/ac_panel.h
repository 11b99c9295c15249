// The AC panel: its redraw from ACplots.
#pragma once

// Commit callback of the AC panel's quantity rings: redraws the four graphs from ACplots.
//
// Temporary stand-in until the AC panel redraw is built: draws nothing and returns 0.
int RedrawACPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
