/*
 * Changes graph control 10 of the fixture's panel and reads the result back from the model,
 * without looking at any drawing. Plots of every kind used here are known by integer handles,
 * which tie the tests together: deletion, cursors and panel copies must never leave a handle
 * pointing at the wrong plot. Axis settings are kept apart from the plots and are tested through
 * their own getters.
 */
#include <cmath>
#include "tests/ui/ui_test_util.h"

using namespace ui;

TEST_F(PanelTest, PlotHandlesAreNeverReused) {
    const double x[] = {1, 2, 3}, y[] = {4, 5, 6};
    int a = PlotXY(panel, 10, x, y, 3, THIN_LINE, POINT_EMPTY_SQUARE, LINE_SOLID, 0xFF0000);
    int b = PlotXY(panel, 10, x, y, 3, SCATTER, POINT_SOLID_CIRCLE, LINE_DASH, TRANSPARENT_COLOR);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    EXPECT_EQ(DeleteGraphPlot(panel, 10, a, false), UI_OK);
    EXPECT_EQ(DeleteGraphPlot(panel, 10, a), UI_ERR_BAD_PLOT);
    EXPECT_EQ(GetPlotInfo(panel, 10, a), nullptr);
    int c = PlotXY(panel, 10, x, y, 3, FAT_LINE, 0, 0, 0);
    // A handle of -1 deletes all plots of the graph, here b and c.
    DeleteGraphPlot(panel, 10, -1);
    EXPECT_TRUE(GetGraphPlots(panel, 10).empty());
    ResetModel();  // not even a fresh model hands out an old handle
    TempDir d2;
    int p = LoadPanel(0, d2.write("t.json", kTestResource), 7);
    int e = PlotXY(p, 10, x, y, 3, 0, 0, 0, 0);
    // c was the highest handle so far, so a larger one cannot equal a, b or c. The numbering
    // therefore has to survive ResetModel; otherwise code still holding an old handle could change
    // an unrelated new plot.
    EXPECT_GT(e, c);
    EXPECT_NE(e, NO_PLOT);
    // 0x2000000 lies beyond the 24 bits of an RGB colour and is refused.
    EXPECT_EQ(PlotXY(p, 10, x, y, 3, 0, 0, 0, 0x2000000), UI_ERR_BAD_VALUE);
    EXPECT_EQ(PlotXY(p, 2, x, y, 3, 0, 0, 0, 0), UI_ERR_BAD_CONTROL);
}

TEST_F(PanelTest, PlotsAreReadBack) {
    const double x[] = {1, 2, 3}, y[] = {4, 5, 6};
    int a = PlotXY(panel, 10, x, y, 3, CONNECTED_POINTS, POINT_SOLID_SQUARE, LINE_DASH, 0x00FF00);
    int r = PlotRectangle(panel, 10, 0, 0, 1, 1, 0x000000, 0xFFFF00);
    int t = PlotText(panel, 10, 0.5, 0.5, "p-layer", 0x0000FF, TRANSPARENT_COLOR);
    // Curves, rectangles and texts share one list, returned in the order they were added.
    EXPECT_EQ(GetGraphPlots(panel, 10), (std::vector<int>{a, r, t}));
    SetPlotVisible(panel, 10, a, false);
    SetPlotColor(panel, 10, a, 0x123456);
    const PlotInfo* info = GetPlotInfo(panel, 10, a);
    // GetPlotInfo returns nullptr for an unknown handle, so the test stops here rather than read
    // through it.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->y, (std::vector<double>{4, 5, 6}));
    EXPECT_FALSE(info->visible);
    EXPECT_EQ(info->color, 0x123456);
    EXPECT_EQ(info->lineStyle, LINE_DASH);
    EXPECT_EQ(GetPlotInfo(panel, 10, r)->kind, PlotInfo::Kind::Rect);
    EXPECT_EQ(GetPlotInfo(panel, 10, r)->fillColor, 0xFFFF00);
    EXPECT_EQ(GetPlotInfo(panel, 10, t)->text, "p-layer");
}

TEST_F(PanelTest, AxesAcceptLogWithBadLimitsAndTinyRanges) {
    int scaling = -1;
    double lo = 0, hi = 0;
    EXPECT_EQ(SetAxisMap(panel, 10, XAXIS, MAP_LOG), UI_OK);
    // Neither limit has a logarithm, yet the call succeeds on a logarithmic axis: the range is not
    // checked against the map.
    EXPECT_EQ(SetAxisRange(panel, 10, XAXIS, MANUAL, -5.0, 0.0), UI_OK);
    EXPECT_EQ(SetAxisRange(panel, 10, YAXIS, MANUAL, -1e-15, 1e-15), UI_OK);
    GetAxisRange(panel, 10, YAXIS, scaling, lo, hi);
    EXPECT_EQ(scaling, MANUAL);
    // A span of only 2e-15 must come back exactly, neither rounded nor widened.
    EXPECT_EQ(lo, -1e-15);
    EXPECT_EQ(hi, 1e-15);
    EXPECT_EQ(SetAxisRange(panel, 10, YAXIS, MANUAL, 3.0, 3.0), UI_OK);
    EXPECT_EQ(SetAxisRange(panel, 10, YAXIS, MANUAL, 2.0, 1.0), UI_OK);  // put in order
    GetAxisRange(panel, 10, YAXIS, scaling, lo, hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 2.0);
    // An infinite limit is refused, unlike equal or reversed ones. The limits 1 and 2 stay in
    // force, as the check after autoscaling shows: a stored 0.0 would appear there.
    EXPECT_EQ(SetAxisRange(panel, 10, YAXIS, MANUAL, 0.0, HUGE_VAL), UI_ERR_BAD_VALUE);
    // The two zeros are ignored in this mode.
    EXPECT_EQ(SetAxisRange(panel, 10, YAXIS, AUTOSCALE, 0, 0), UI_OK);
    GetAxisRange(panel, 10, YAXIS, scaling, lo, hi);
    EXPECT_EQ(scaling, AUTOSCALE);
    EXPECT_EQ(lo, 1.0);  // autoscale keeps the last manual limits
    SetAxisName(panel, 10, Y2AXIS, "C (F/cm\xB2)");
    SetAxisFormat(panel, 10, Y2AXIS, FORMAT_ENGINEERING, 1);
    AxisInfo info;
    GetAxisInfo(panel, 10, Y2AXIS, info);
    EXPECT_EQ(info.name, "C (F/cm\xB2)");
    EXPECT_EQ(info.format, FORMAT_ENGINEERING);
    EXPECT_EQ(SetAxisMap(panel, 10, 3, MAP_LOG), UI_ERR_BAD_VALUE);
    SetGraphTitle(panel, 10, "J-V");
    EXPECT_EQ(GetGraphTitle(panel, 10), "J-V");
}

TEST_F(PanelTest, CursorFollowsPlotAndPoint) {
    const double x[] = {1, 2, 3}, y[] = {4, 5, 6};
    int a = PlotXY(panel, 10, x, y, 3, 0, 0, 0, 0);
    int plot = 0, point = 0;
    GetGraphCursorIndex(panel, 10, 1, plot, point);
    EXPECT_EQ(plot, NO_PLOT);
    EXPECT_EQ(SetGraphCursorIndex(panel, 10, 1, a, 2), UI_OK);
    // Point indices start at 0, so three points allow 0 to 2.
    EXPECT_EQ(SetGraphCursorIndex(panel, 10, 1, a, 3), UI_ERR_BAD_INDEX);
    EXPECT_EQ(SetGraphCursorIndex(panel, 10, 1, a + 1000, 0), UI_ERR_BAD_PLOT);
    // Both refused calls must leave the cursor where the last accepted one put it, on point 2 of
    // plot a.
    GetGraphCursorIndex(panel, 10, 1, plot, point);
    EXPECT_EQ(plot, a);
    EXPECT_EQ(point, 2);
    DeleteGraphPlot(panel, 10, a);
    GetGraphCursorIndex(panel, 10, 1, plot, point);
    EXPECT_EQ(plot, NO_PLOT);  // the cursor does not keep a deleted plot
}

TEST_F(PanelTest, DuplicatedGraphGetsItsOwnPlotHandles) {
    const double x[] = {1}, y[] = {2};
    int a = PlotXY(panel, 10, x, y, 1, 0, 0, 0, 0);
    // The copy takes over the plots but numbers them anew.
    int copy = DuplicatePanel(panel);
    auto plots = GetGraphPlots(copy, 10);
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_NE(plots[0], a);
    // A handle is looked up only within the given panel and control, so the copy's handle finds
    // nothing in the original.
    EXPECT_EQ(GetPlotInfo(panel, 10, plots[0]), nullptr);
}
