// The axis-range popup: the small scale buttons beside the result graphs open it for one graph,
// and it sets manual or automatic scaling and the range of that graph's x and y axes.
#pragma once

// 1 while the curve-fitting results panel shows a copy of the fitted measurement's graph instead
// of its own results graph; `duplicatecontrol` is then the copy's control on that panel.
extern int measurement_graph_duplicated;
extern int duplicatecontrol;

// Runs the popup for `graph` of `panel`, asked for by the scale button `control`, to its end and
// writes the chosen modes and ranges to the graph (and, from a position-scale button, to the x
// axes of the panel's other profile graphs).
void Scale(int panel, int control, int graph);

// The popup's mode switches: dim the range fields of an axis in automatic mode (commit only).
int xScalingMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int yScalingMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The popup's panel callback: the Enter key acts as its OK button.
int ScalePanelOK(int panel, int event, void* callbackData, int eventData1, int eventData2);

// The scale buttons (commit only; all return 0).
int ScaleIV(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleRecombination(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleCV(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleGV(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleMott(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleNW(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleCf(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleGf(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleGf_w(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleNyquist(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleQE(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleEB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleNx(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleJx(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleEBdistance(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleGeneration(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleGendistance(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleAC_TopLeft(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleAC_BottomLeft(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleAC_TopRight(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleAC_BottomRight(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleACdistance(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleRecord(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleAS(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleViewGrading(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleScript(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ScaleCurveFit(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The lin-log switches of the recording, admittance-spectroscopy, script and curve-fitting graphs.
int SchaalRecordX(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalRecordY(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalASX(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalASY(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalScriptX(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalScriptY(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalCurveFitX(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalCurveFitY(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Makes the callbacks above known to the panel resource by their names.
void RegisterScalePopupCallbacks();
