#include "fitting/standins.h"

Measurement eerstemeting;

void InitialiseCurveFitter() {
    // Stand-in until the curve fitter exists.
}
