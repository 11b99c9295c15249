// The lin-log switches of the result graphs: each switch puts one axis of its graph on a linear
// (switch value other than 1) or a logarithmic (value 1) map.
#pragma once

// The map of the graph's y axis (x axis) from the switch, both controls of `panel`; the graph is
// redrawn at once. Range, scaling, label format and curves stay as they are.
void ScaleGraphY(int panel, int linlogSwitch, int graph);
void ScaleGraphX(int panel, int linlogSwitch, int graph);

// Control callbacks of the switches (commit only; all return 0).
int SchaalN(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalI(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int Schaalft(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalIV(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalIV_V(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalRecStroom(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalC_CV(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalV_CV(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalG_GV(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalV_GV(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalDop(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalCf(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalGf(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int OrdinaatGf(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ACTopLeftLinLog(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ACBottomLeftLinLog(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ACTopRightLinLog(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ACBottomRightLinLog(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalGR(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalQE(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SchaalViewGrading(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Makes the callbacks above known to the panel resource by their names.
void RegisterLinLogCallbacks();
