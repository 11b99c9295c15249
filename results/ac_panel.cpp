#include "results/ac_panel.h"

int RedrawACPanel(int /*panel*/, int /*control*/, int /*event*/, void* /*callbackData*/, int /*eventData1*/,
                  int /*eventData2*/) {
    return 0;
}
