// The range of the occupation values shown on the result graphs.
#pragma once

// Lowest and highest occupation f_t plotted so far; 1e30 and -1e30 while nothing is plotted.
extern double ftPlotMin;
extern double ftPlotMax;
