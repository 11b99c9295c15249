/*
 * Holds the plotted occupation range, inverted (minimum above maximum) while empty.
 */
#include "graphs/occupation_range.h"

double ftPlotMin = 1e30;
double ftPlotMax = -1e30;
