// Illumination callbacks of the action panel and of the second working-point panel that are not
// built yet. Each is a small stand-in with the final name and signature; the illumination-controls
// issue replaces it (and removes it here).
#pragma once

// The illumination/generation switch. Stand-in: the switch keeps what was written.
int SpecifyIlluminationOrGeneration(int panel, int control, int event, void* callbackData, int eventData1,
                                    int eventData2);
// The generation source switch (file or model). Stand-in: the switch keeps what was written.
int SetGxMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The spectrum source switch (file or model). Stand-in: the switch keeps what was written.
int SetSpectrumMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The attenuation of a given generation. Stand-in: the control keeps what was written.
int UpdateAttenuation(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

struct WorkPoint;
// The ideal photocurrent of a working point's generation profile, shown on `panel`. Stand-in:
// nothing is integrated or shown; returns the working point's stored value.
double CalculateIdealCurrentFromGenerationFileOrModel(int panel, WorkPoint* point);
