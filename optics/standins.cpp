#include "optics/standins.h"

namespace {

int StandIn(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}

}  // namespace

// Stand-ins until the illumination controls exist.
int SpecifyIlluminationOrGeneration(int panel, int control, int event, void* callbackData, int eventData1,
                                    int eventData2) {
    return StandIn(panel, control, event, callbackData, eventData1, eventData2);
}
int SetGxMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    return StandIn(panel, control, event, callbackData, eventData1, eventData2);
}
int SetSpectrumMode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    return StandIn(panel, control, event, callbackData, eventData1, eventData2);
}
int UpdateAttenuation(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    return StandIn(panel, control, event, callbackData, eventData1, eventData2);
}
