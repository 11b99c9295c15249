#include "fitting/standins.h"

void InitialiseCurveFitter() {
    // Stand-in until the curve fitter exists.
}
