/*
 * Defines the list head, whose `next` chain owns the further measurements.
 */
#include "model/measurement.h"

Measurement eerstemeting;
