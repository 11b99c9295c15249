// Axis scaling and label formats shared by the result graphs.
#pragma once

// The smallest and the largest occupation value drawn on the two occupation graphs: 1e30 and
// -1e30 until one is drawn; they only widen until all results are cleared.
extern double f_tPlotMin;
extern double f_tPlotMax;

// Coordinate selectors of GetSmallestPositiveNumberOnPlot.
enum PlotDataSelector : int { PLOT_X_DATA = 1, PLOT_Y_DATA = 2 };

// Lets the graph's y axis scale itself only when a curve drawn on it is significant. `flag` is the
// caller's, 0 before the first curve of a graph: while it is 0 the values are examined and it
// becomes 1 when one of them exceeds 1e-15 in magnitude. Then the axis is set to autoscaling
// (flag 1) or to the fixed range -1e-15 to 1e-15 (flag 0). `threshold` is not used (callers pass
// 1e-15). Returns the status of the platform call.
int SetAutoYaxisScalingWithPrecaution(int panel, int graph, const double* values, int count, double threshold,
                                      int* flag);

// Label format (ui::FORMAT_DECIMAL or ui::FORMAT_SCIENTIFIC) and precision (0 to 8) of an axis
// showing data from `lower` to `upper` on the map `mapMode` (1 logarithmic, else linear).
void SetAxisFormat(double lower, double upper, int mapMode, int* format, int* precision);

// Applies SetAxisFormat to the y axes of the two occupation graphs (energy-band panel and
// generation panel), each with the map its own lin-log switch holds.
void SetftAxisFormat(double minimum, double maximum);

// The smallest positive x or y value over all curves of a graph into `result` (0 when there is
// none); returns 0, or -1 for another selector with `result` untouched.
int GetSmallestPositiveNumberOnPlot(int panel, int graph, int selector, double* result);
