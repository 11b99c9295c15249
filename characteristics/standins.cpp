#include "characteristics/standins.h"

void VisibilitySimulatedIVParameters(SimulationRecord* record) {
    // Stand-in until the I-V parameter display exists.
    (void)record;
}
