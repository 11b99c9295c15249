/*
 * Chooses y-axis ranges and label formats for result graphs and searches drawn curves for their
 * smallest positive value. SetAxisFormat only computes a format and a precision; SetftAxisFormat
 * applies them to the two occupation graphs. The curve-significance flag belongs to the caller and
 * must be kept from one curve of a graph to the next.
 */
#include "graphs/axes.h"

#include <cmath>

#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

constexpr double kNoise = 1e-15;
constexpr int kMaxPrecision = 8;

}  // namespace

double f_tPlotMin = 1e30;
double f_tPlotMax = -1e30;

int SetAutoYaxisScalingWithPrecaution(int panel, int graph, const double* values, int count, double threshold,
                                      int* flag) {
    (void)threshold;
    // Once set, the flag skips the scan, so an all-zero curve drawn after a significant one cannot
    // shrink the axis to the noise range.
    if (*flag == 0)
        for (int i = 0; i < count; ++i)
            if (std::fabs(values[i]) > kNoise) {
                *flag = 1;
                break;
            }
    if (*flag == 1) return ui::SetAxisRange(panel, graph, ui::YAXIS, ui::AUTOSCALE, -1.0, 1.0);
    return ui::SetAxisRange(panel, graph, ui::YAXIS, ui::MANUAL, -kNoise, kNoise);
}

void SetAxisFormat(double lower, double upper, int mapMode, int* format, int* precision) {
    bool floating;
    if (mapMode == ui::MAP_LOG) {
        floating = lower >= 0.01 && lower <= 100.0 && upper >= 0.01 && upper <= 100.0;
        *precision = floating ? (lower < 0.1 ? 3 : 2) : 0;
    } else {
        floating = upper > 0.01 && upper < 100.0;
        *precision = floating ? (upper < 0.1 ? 3 : 2) : 0;
    }
    *format = floating ? ui::FORMAT_DECIMAL : ui::FORMAT_SCIENTIFIC;
    const double measure = floating ? std::fabs(upper - lower) : std::fabs(2.0 * (upper - lower) / (upper + lower));
    // Adds digits when the labels could not tell the limits apart. A linear axis from 1.000 to
    // 1.002 starts with precision 2; the span 0.002 is below 0.01, so the precision becomes 3.
    // Equal nonzero limits give a span of 0 and precision 8. The finite test skips the relative
    // span when the limits add up to zero.
    if (std::isfinite(measure) && std::pow(10.0, -*precision) > measure)
        *precision = measure <= 1e-8 ? kMaxPrecision : static_cast<int>(std::ceil(-std::log10(measure)));
    if (*precision > kMaxPrecision) *precision = kMaxPrecision;
}

void SetftAxisFormat(double minimum, double maximum) {
    const int graphs[][3] = {{ebpanelhandle, EBPANEL_OCCUPATION_LINLOG, EBPANEL_OCCUPATIONS},
                             {generationpanelhandle, GENERATIONPANEL_OCCUPATION_LINLOG, GENERATIONPANEL_OCCUPATIONS}};
    for (const auto& g : graphs) {
        int map = 0;
        ui::GetCtrlVal(g[0], g[1], map);
        int format = 0, precision = 0;
        SetAxisFormat(minimum, maximum, map == 1 ? ui::MAP_LOG : ui::MAP_LINEAR, &format, &precision);
        ui::SetAxisFormat(g[0], g[2], ui::YAXIS, format, precision);
    }
}

int GetSmallestPositiveNumberOnPlot(int panel, int graph, int selector, double* result) {
    if (selector != PLOT_X_DATA && selector != PLOT_Y_DATA) return -1;
    // Zero doubles as "none found yet", which works because only positive values are accepted.
    double smallest = 0.0;
    for (int plot : ui::GetGraphPlots(panel, graph)) {
        const ui::PlotInfo* info = ui::GetPlotInfo(panel, graph, plot);
        if (info == nullptr || plot <= 0) break;
        for (double v : selector == PLOT_X_DATA ? info->x : info->y)
            if (v > 0.0 && (smallest == 0.0 || v < smallest)) smallest = v;
    }
    *result = smallest;
    return 0;
}
