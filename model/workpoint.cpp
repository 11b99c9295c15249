/*
 * Defines the three shared records, each starting from the struct's member defaults.
 */
#include "model/workpoint.h"

WorkPoint wp;
WorkPoint wp_vorig;
WorkPoint secondwp;
