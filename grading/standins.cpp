#include "grading/standins.h"

int ShowGradingData(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    // Stand-in until the view-grading panel exists.
    (void)panel;
    (void)control;
    (void)event;
    (void)callbackData;
    (void)eventData1;
    (void)eventData2;
    return 0;
}
