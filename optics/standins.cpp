#include "optics/standins.h"

#include "model/workpoint.h"

// Stand-ins until the illumination controls exist: the switch or value keeps what was written.
int SpecifyIlluminationOrGeneration(int, int, int, void*, int, int) { return 0; }
int SetGxMode(int, int, int, void*, int, int) { return 0; }
int SetSpectrumMode(int, int, int, void*, int, int) { return 0; }
int UpdateAttenuation(int, int, int, void*, int, int) { return 0; }

double CalculateIdealCurrentFromGenerationFileOrModel(int, WorkPoint* point) { return point->idealcurrent; }
