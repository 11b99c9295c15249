// Illumination callbacks of the action panel and of the second working-point panel that are not
// built yet. Each is a small stand-in with the final name and signature; the illumination-controls
// issue replaces it (and removes it here).
#pragma once

// The illumination/generation switch. Stand-in: the switch keeps what was written; it ends with
// SetGxMode on the panel, as the switch does.
int SpecifyIlluminationOrGeneration(int panel, int control, int event, void* callbackData, int eventData1,
                                    int eventData2);
// The generation source switch (file or model). Stand-in: the switch keeps what was written, and
// the ideal current of the panel's working point (wp or secondwp) is computed from the source the
// record names (CalculateIdealCurrentFromGenerationFileOrModel; not shown); a named generation file
// that does not exist is not read.
int SetGxMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The spectrum source switch (file or model). Stand-in: the switch keeps what was written.
int SetSpectrumMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The attenuation of a given generation. Stand-in: the control keeps what was written.
int UpdateAttenuation(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
