// Y scaling that tolerates curves of zero, axis label formats and the smallest positive value of
// a graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/program_fixture.h"
#include "graphs/axes.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "results/extraction_panel.h"
#include "ui/ui.h"

namespace {

// Checks the helpers that choose number format, Y range and lower bound for the program's graphs.
// A table of ranges drives the format function directly, with the case names serving as test
// names, so they must be unique and contain only letters, digits and underscores. The other tests
// draw on real panels of the program fixture and read the axis state back through the ui.
struct FormatCase {
    const char* name;
    double lower, upper;
    int map;
    int format, precision;
};

class AxisFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AxisFormat, FormatAndPrecision) {
    const FormatCase& c = GetParam();
    // Starting at -1 makes an output that was not written fail the comparison.
    int format = -1, precision = -1;
    SetAxisFormat(c.lower, c.upper, c.map, &format, &precision);
    EXPECT_EQ(c.format, format);
    EXPECT_EQ(c.precision, precision);
}

constexpr int F = ui::FORMAT_DECIMAL;
constexpr int E = ui::FORMAT_SCIENTIFIC;
constexpr int LOG = ui::MAP_LOG;
constexpr int LIN = ui::MAP_LINEAR;

INSTANTIATE_TEST_SUITE_P(
    Table, AxisFormat,
    ::testing::Values(FormatCase{"log_0p05_50", 0.05, 50, LOG, F, 3}, FormatCase{"log_0p5_50", 0.5, 50, LOG, F, 2},
                      FormatCase{"log_0p005_50", 0.005, 50, LOG, E, 0},
                      FormatCase{"log_0p01_100", 0.01, 100, LOG, F, 3}, FormatCase{"lin_0_100", 0, 100, LIN, E, 0},
                      FormatCase{"lin_1_1p0005", 1, 1.0005, LIN, F, 4}, FormatCase{"lin_100_101", 100, 101, LIN, E, 3},
                      FormatCase{"lin_1_1", 1, 1, LIN, F, 8}, FormatCase{"lin_m200_200", -200, 200, LIN, E, 0},
                      FormatCase{"lin_m1000_50", -1000, 50, LIN, F, 2},
                      FormatCase{"untouched_range_log", 1e30, -1e30, LOG, E, 0},
                      FormatCase{"untouched_range_lin", 1e30, -1e30, LIN, E, 0},
                      FormatCase{"other_map_is_linear", 1, 1.0005, 7, F, 4}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

class GraphAxes : public programtest::ProgramTest {};

TEST_F(GraphAxes, ZeroCurvesGetTheFixedRangeAndOneSignificantCurveAutoscales) {
    const int panel = ebpanelhandle;
    const int graph = EBPANEL_CURRENTS;
    int scaling = -1;
    double lo = 0, hi = 0;
    const std::vector<double> zeros(5, 0.0), tiny{1e-15, -1e-15}, big{0.0, 2e-15};
    // The flag carries over from curve to curve of one graph. Once a curve exceeds the threshold
    // it stays 1, and a later zero curve no longer forces the fixed range.
    int flag = 0;
    SetAutoYaxisScalingWithPrecaution(panel, graph, zeros.data(), 5, 1e-15, &flag);
    SetAutoYaxisScalingWithPrecaution(panel, graph, tiny.data(), 2, 1.0, &flag);
    EXPECT_EQ(0, flag);
    ui::GetAxisRange(panel, graph, ui::YAXIS, scaling, lo, hi);
    EXPECT_EQ(ui::MANUAL, scaling);
    // The fixed range stays at 1e-15 either side of zero although the last call had a threshold of
    // 1.0.
    EXPECT_EQ(-1e-15, lo);
    EXPECT_EQ(1e-15, hi);
    SetAutoYaxisScalingWithPrecaution(panel, graph, big.data(), 2, 1e-15, &flag);
    EXPECT_EQ(1, flag);
    SetAutoYaxisScalingWithPrecaution(panel, graph, zeros.data(), 5, 1e-15, &flag);
    ui::GetAxisRange(panel, graph, ui::YAXIS, scaling, lo, hi);
    EXPECT_EQ(ui::AUTOSCALE, scaling);
}

TEST_F(GraphAxes, OccupationGraphsTakeTheFormatOfTheirOwnSwitch) {
    // The switches are set differently so that one pair of limits must give two formats; reading
    // the wrong switch would show.
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_OCCUPATION_LINLOG, 1);
    ui::SetCtrlVal(generationpanelhandle, GENERATIONPANEL_OCCUPATION_LINLOG, 0);
    SetftAxisFormat(0.005, 0.05);
    ui::AxisInfo eb, gen;
    ui::GetAxisInfo(ebpanelhandle, EBPANEL_OCCUPATIONS, ui::YAXIS, eb);
    ui::GetAxisInfo(generationpanelhandle, GENERATIONPANEL_OCCUPATIONS, ui::YAXIS, gen);
    EXPECT_EQ(ui::FORMAT_SCIENTIFIC, eb.format);  // log: 0.005 is below 0.01
    EXPECT_EQ(0, eb.precision);
    EXPECT_EQ(ui::FORMAT_DECIMAL, gen.format);  // linear: 0.05 lies between 0.01 and 100
    EXPECT_EQ(3, gen.precision);
}

TEST_F(GraphAxes, SmallestPositiveValueOverAllCurves) {
    const int panel = ebpanelhandle;
    const int graph = EBPANEL_DENSITIES;
    double result = -1.0;
    // A graph without curves is not an error: the call returns 0 and overwrites the preset -1 with
    // 0.
    EXPECT_EQ(0, GetSmallestPositiveNumberOnPlot(panel, graph, PLOT_Y_DATA, &result));
    EXPECT_EQ(0.0, result);
    // The values -5 and 0 are passed over, and the smallest positive one, 3e-3, lies in the second
    // curve, so stopping after the first would give 7.
    const double x1[] = {1, 2, 3}, y1[] = {-5, 0, 7};
    const double x2[] = {0.5, 4}, y2[] = {3e-3, 9};
    ui::PlotXY(panel, graph, x1, y1, 3, ui::FAT_LINE, 0, 0, 0);
    ui::PlotXY(panel, graph, x2, y2, 2, ui::FAT_LINE, 0, 0, 0);
    EXPECT_EQ(0, GetSmallestPositiveNumberOnPlot(panel, graph, PLOT_Y_DATA, &result));
    EXPECT_EQ(3e-3, result);
    EXPECT_EQ(0, GetSmallestPositiveNumberOnPlot(panel, graph, PLOT_X_DATA, &result));
    EXPECT_EQ(0.5, result);
    result = 42.0;
    // A selector that is neither X nor Y data returns -1 and leaves the result untouched.
    EXPECT_EQ(-1, GetSmallestPositiveNumberOnPlot(panel, graph, 0, &result));
    EXPECT_EQ(42.0, result);
}

}  // namespace
