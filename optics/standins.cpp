#include "optics/standins.h"

#include "model/panels.h"
#include "model/workpoint.h"
#include "optics/ideal_current.h"
#include "ui/files.h"

// Stand-ins until the illumination controls exist: the switch or value keeps what was written.
int SpecifyIlluminationOrGeneration(int panel, int, int event, void* callbackData, int, int) {
    // The switch ends by bringing the generation source up to date.
    return SetGxMode(panel, 0, event, callbackData, 0, 0);
}

int SetGxMode(int panel, int, int, void*, int, int) {
    WorkPoint* point = panel == actiepanelhandle ? &wp : panel == secondwppanelhandle ? &secondwp : nullptr;
    if (point == nullptr) return 0;
    // The switch's file check would fall back to the model before a missing file is read; without
    // that check the ideal current of a missing file is left as it is.
    if (point->generationfromfile == 1 && !ui::FileExists(point->generationfile)) return 0;
    CalculateIdealCurrentFromGenerationFileOrModel(panel, point);
    return 0;
}

int SetSpectrumMode(int, int, int, void*, int, int) { return 0; }
int UpdateAttenuation(int, int, int, void*, int, int) { return 0; }
