/*
 * Defines the band-to-band step as a no-op that leaves the passed state unchanged.
 */
#include "solver/tunnelling_standins.h"

void BandToBandTunneling(CalculationVariables&) {}
