#include "model/measurement.h"

// The head of the measurement list lives with the records, so that the analyses of the
// characteristics can walk the loaded curves.
Measurement eerstemeting;
