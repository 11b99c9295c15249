// Graphs at the desktop: plots drawn with their styles, a log axis, deletion, and cursor 1.
#include <qcustomplot.h>
#include <QImage>
#include <QtTest/QTest>
#include <cmath>
#include <set>
#include <vector>

#include "qt_fixture.h"
#include "ui/qt/graphview.h"

namespace {

// Drives a graph control through the ui calls and checks the result on the Qt side, both in the
// plot objects of the GraphView and in the pixels of a saved picture. The fixture loads a
// one-graph panel from JSON and prepares three data sets over the same x values, which the tests
// plot in different styles. A plot is known by the handle PlotXY returns, and plottableOf turns
// that handle into the curve now drawn for it. Mouse clicks go the other way, from widget to
// model, and the events they cause are collected in g_events.
constexpr int GRAPH = 2;
// Colours are 0xRRGGBB, so GREEN is (0, 160, 0), the value the pixel counts look for.
constexpr int RED = 0xFF0000, BLUE = 0x0000FF, GREEN = 0x00A000;

// The id 2 must match GRAPH, and the callback name must match the one registered in SetUp. The y
// axis starts out logarithmic, so a test that needs zero or negative y values has to switch it to
// linear first.
const char* const kResource = R"json({"panels": [
 {"resource": 1, "name": "GRAPHPANEL", "title": "Graph",
  "controls": [
   {"id": 2, "kind": "graph", "label": "J-V", "callback": "GraphRecord", "width": 500, "height": 360,
    "xname": "V (V)", "yname": "|J| (mA/cm2)", "ymap": "log"}
  ]}
]})json";

// The callback is a plain function without a fixture pointer, so the events are kept in a global
// that has to be cleared between uses.
std::vector<int> g_events;
int GraphRecord(int, int, int event, void*, int, int) {
    g_events.push_back(event);
    return 0;
}

// Pixels near a colour in an image.
int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Each channel may differ by at most 39. For pure red that admits (216, 39, 39) but
            // not a half-blended edge pixel such as (255, 128, 128), so thin antialiased lines
            // count for fewer pixels than they cover.
            if (std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40 &&
                std::abs(qBlue(p) - qBlue(colour)) < 40)
                ++n;
        }
    return n;
}

class QtGraph : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        g_events.clear();
        // The callback is registered before the resource that names it is loaded.
        ui::RegisterControlCallback("GraphRecord", &GraphRecord);
        // The call returns the panel and also sets qt_, which is null until then and is used by
        // the tests afterwards.
        panel_ = qttest::ShowResourcePanel(dir_, kResource, qt_);
        ASSERT_GT(panel_, 0);
        // 21 points at steps of 0.05 run from 0 to 1.0.
        for (int i = 0; i < 21; ++i) {
            const double v = 0.05 * i;
            x_.push_back(v);
            // At v = 0 the exponential part is zero and the added 1e-5 keeps the value positive,
            // as a log axis needs. At v = 1 the value is about 242.
            fat_.push_back(1e-6 * (std::exp(v / 0.0259 / 2) - 1) + 1e-5);  // a diode on a log axis
            dashed_.push_back(0.5 + 10 * v);
            // The values repeat 1, 10, 100, 1000, 10000. Their top of 1e4 and the 1e-5 of the
            // diode curve are the limits the autoscale check expects.
            scatter_.push_back(std::pow(10.0, i % 5));
        }
    }
    void TearDown() override {
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    QImage render() {
        const std::string png = dir_.file("graph.png");
        // EXPECT is used because this function returns a value, and the ASSERT macros work only in
        // functions returning void. The file is written anew on each call, so the picture shows
        // the graph as it is now.
        EXPECT_EQ(ui::SaveCtrlImage(panel_, GRAPH, png, ui::IMAGE_PNG), ui::UI_OK);
        QImage image(QString::fromStdString(png));
        EXPECT_FALSE(image.isNull());
        return image;
    }

    qttest::TempDir dir_;
    ui::qt::QtBackend* qt_ = nullptr;
    int panel_ = 0;
    std::vector<double> x_, fat_, dashed_, scatter_;
};

TEST_F(QtGraph, StylesAndLogAxisRenderToPng) {
    const int n = static_cast<int>(x_.size());
    const int fat =
        ui::PlotXY(panel_, GRAPH, x_.data(), fat_.data(), n, ui::FAT_LINE, ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, RED);
    const int dashed = ui::PlotXY(panel_, GRAPH, x_.data(), dashed_.data(), n, ui::THIN_LINE, ui::POINT_EMPTY_SQUARE,
                                  ui::LINE_DASH, BLUE);
    const int points = ui::PlotXY(panel_, GRAPH, x_.data(), scatter_.data(), n, ui::SCATTER, ui::POINT_SOLID_CIRCLE,
                                  ui::LINE_SOLID, GREEN);
    ASSERT_GT(fat, 0);
    ASSERT_GT(dashed, 0);
    ASSERT_GT(points, 0);

    auto* plot = qobject_cast<ui::qt::GraphView*>(qt_->graphWidget(panel_, GRAPH));
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->plotCount(), 3);
    // No call in this test sets the axis map; the log scale comes from the resource alone.
    EXPECT_EQ(plot->yAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_EQ(plot->xAxis->scaleType(), QCPAxis::stLinear);
    EXPECT_EQ(plot->yAxis->label(), QStringLiteral("|J| (mA/cm2)"));
    // Autoscaled over all plots.
    EXPECT_LE(plot->yAxis->range().lower, 1e-5);
    EXPECT_GE(plot->yAxis->range().upper, 1e4);

    auto* fatCurve = qobject_cast<QCPCurve*>(plot->plottableOf(fat));
    auto* dashCurve = qobject_cast<QCPCurve*>(plot->plottableOf(dashed));
    auto* pointCurve = qobject_cast<QCPCurve*>(plot->plottableOf(points));
    // qobject_cast gives null both for a missing plot and for one of another type, so this one
    // check covers both before the pointers are used.
    ASSERT_TRUE(fatCurve && dashCurve && pointCurve);
    EXPECT_GE(fatCurve->pen().widthF(), 2.0);
    EXPECT_EQ(dashCurve->pen().style(), Qt::DashLine);
    // A scatter plot is also a curve, drawn with symbols and without a connecting line.
    EXPECT_EQ(pointCurve->lineStyle(), QCPCurve::lsNone);
    EXPECT_EQ(pointCurve->scatterStyle().shape(), QCPScatterStyle::ssDisc);

    QImage image = render();
    EXPECT_GT(CountColour(image, qRgb(255, 0, 0)), 100);  // the fat red line
    EXPECT_GT(CountColour(image, qRgb(0, 0, 255)), 20);   // the dashed blue line
    EXPECT_GT(CountColour(image, qRgb(0, 160, 0)), 20);   // the green points

    // Deleting a plot removes it from the picture.
    ASSERT_EQ(ui::DeleteGraphPlot(panel_, GRAPH, fat, true), ui::UI_OK);
    // Look curves up by handle again after a deletion: fatCurve no longer belongs to the plot, and
    // curves that came after a deleted one can be built anew.
    EXPECT_EQ(plot->plotCount(), 2);
    EXPECT_EQ(plot->plottableOf(fat), nullptr);
    image = render();
    // The count was above 100 before; a few stray reddish pixels are tolerated, a remaining line
    // is not.
    EXPECT_LT(CountColour(image, qRgb(255, 0, 0)), 5);
    EXPECT_GT(CountColour(image, qRgb(0, 0, 255)), 20);

    // The handle -1 stands for all plots, so the count falls from 2 to 0.
    ASSERT_EQ(ui::DeleteGraphPlot(panel_, GRAPH, -1, true), ui::UI_OK);
    EXPECT_EQ(plot->plotCount(), 0);
}

TEST_F(QtGraph, UnsuitableRangesStillDraw) {
    auto* plot = qobject_cast<ui::qt::GraphView*>(qt_->graphWidget(panel_, GRAPH));
    ASSERT_NE(plot, nullptr);
    // A log axis asked for limits below zero, an empty range, a tiny symmetric range.
    ASSERT_EQ(ui::SetAxisRange(panel_, GRAPH, ui::YAXIS, ui::MANUAL, -1.0, 100.0), ui::UI_OK);
    // The logarithm has no value at or below zero, so the lower limit of -1 must be replaced by
    // something positive while the upper one stays 100.
    EXPECT_GT(plot->yAxis->range().lower, 0.0);
    EXPECT_DOUBLE_EQ(plot->yAxis->range().upper, 100.0);
    ASSERT_EQ(ui::SetAxisRange(panel_, GRAPH, ui::XAXIS, ui::MANUAL, 3.0, 3.0), ui::UI_OK);
    // Only a range of some width is required here; how far 3 to 3 is widened is left open.
    EXPECT_LT(plot->xAxis->range().lower, plot->xAxis->range().upper);
    ASSERT_EQ(ui::SetAxisRange(panel_, GRAPH, ui::XAXIS, ui::MANUAL, -1e-15, 1e-15), ui::UI_OK);
    // This range is just 2e-15 wide but valid, so it must come through unchanged and not be taken
    // for an empty one.
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, -1e-15);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, 1e-15);
    ASSERT_EQ(ui::SetAxisMap(panel_, GRAPH, ui::YAXIS, ui::MAP_LINEAR), ui::UI_OK);
    EXPECT_EQ(plot->yAxis->scaleType(), QCPAxis::stLinear);
    const double nan = std::nan("");
    const double xs[] = {0.0, 1.0, 2.0}, ys[] = {1.0, nan, 3.0};
    // A NaN in the middle of the data must not make the plot fail: a positive handle comes back
    // and the picture still renders.
    EXPECT_GT(ui::PlotXY(panel_, GRAPH, xs, ys, 3, ui::THIN_LINE, 0, ui::LINE_SOLID, RED), 0);
    EXPECT_FALSE(render().isNull());
}

// Axes whose format the program has not set label their ticks from the range; a set format holds.
TEST_F(QtGraph, TickLabelsFollowTheRangeUnlessAFormatIsSet) {
    auto* plot = qobject_cast<ui::qt::GraphView*>(qt_->graphWidget(panel_, GRAPH));
    ASSERT_NE(plot, nullptr);
    // The y cases below include zero and a negative limit, which a log axis cannot show.
    ASSERT_EQ(ui::SetAxisMap(panel_, GRAPH, ui::YAXIS, ui::MAP_LINEAR), ui::UI_OK);
    struct Case {
        int axis;
        double lo, hi;
    };
    // With a fixed two digits the ticks in all three ranges would read 0.00 or -0.00, so the
    // labels can differ only if their format follows the range.
    for (const Case c : {Case{ui::XAXIS, 0.0, 0.002}, Case{ui::YAXIS, 0.0, 1e-8}, Case{ui::YAXIS, -3e-9, 2e-9}}) {
        ASSERT_EQ(ui::SetAxisRange(panel_, GRAPH, c.axis, ui::MANUAL, c.lo, c.hi), ui::UI_OK);
        // The picture itself is not used. The tick labels are worked out while drawing, so without
        // this call the labels read next would belong to an earlier range.
        render();
        QCPAxis* axis = c.axis == ui::XAXIS ? plot->xAxis : plot->yAxis;
        const QVector<QString> labels = axis->tickVectorLabels();
        ASSERT_GE(labels.size(), 3) << c.hi;
        // A set drops repeats, so its size equals the number of labels only when they all differ.
        const std::set<QString> distinct(labels.begin(), labels.end());
        EXPECT_EQ(distinct.size(), static_cast<size_t>(labels.size()))
            << c.hi << ": " << labels.join(' ').toStdString();
    }
    // Two digits after the point, as the program asked, on a range where they cannot tell the
    // ticks apart: at least two digits, and as many more as the ticks need to differ.
    ASSERT_EQ(ui::SetAxisFormat(panel_, GRAPH, ui::XAXIS, ui::FORMAT_DECIMAL, 2), ui::UI_OK);
    ASSERT_EQ(ui::SetAxisRange(panel_, GRAPH, ui::XAXIS, ui::MANUAL, 0.0, 0.002), ui::UI_OK);
    render();
    const QVector<QString> labels = plot->xAxis->tickVectorLabels();
    ASSERT_GE(labels.size(), 3);
    EXPECT_EQ(std::set<QString>(labels.begin(), labels.end()).size(), static_cast<size_t>(labels.size()))
        << labels.join(' ').toStdString();
    for (const QString& label : labels) {
        // The digits after the point are the length less the position of the point less one: for
        // 0.0005 that is 6 - 1 - 1 = 4.
        EXPECT_GE(label.size() - label.indexOf('.') - 1, 2) << label.toStdString();
    }
    // Where two digits suffice, two digits.
    ASSERT_EQ(ui::SetAxisRange(panel_, GRAPH, ui::XAXIS, ui::MANUAL, 0.0, 2.0), ui::UI_OK);
    render();
    for (const QString& label : plot->xAxis->tickVectorLabels()) {
        // On 0 to 2 the extra digits of the narrow range must be gone again: a label such as 0.50
        // gives 4 - 1 - 1 = 2.
        EXPECT_EQ(label.size() - label.indexOf('.') - 1, 2) << label.toStdString();
    }
}

TEST_F(QtGraph, CursorReportsThePlotAndPointUnderIt) {
    const int n = static_cast<int>(x_.size());
    const int first = ui::PlotXY(panel_, GRAPH, x_.data(), fat_.data(), n, ui::THIN_LINE, 0, ui::LINE_SOLID, RED);
    const int second = ui::PlotXY(panel_, GRAPH, x_.data(), scatter_.data(), n, ui::SCATTER, ui::POINT_SOLID_CIRCLE,
                                  ui::LINE_SOLID, GREEN);
    auto* plot = qobject_cast<ui::qt::GraphView*>(qt_->graphWidget(panel_, GRAPH));
    ASSERT_NE(plot, nullptr);
    // Pixel positions depend on the axis ranges and the size of the plot area, so the graph is
    // drawn once before they are asked for.
    plot->replot();

    struct Case {
        int plot, index;
    };
    // The chosen points lie far from the other curve. At index 7, x is 0.35 and the scatter value
    // is 100, while the first curve is below 0.001 there, so the nearest point is not in doubt.
    // Switching between the plots shows that the cursor changes curve as well as index.
    for (const Case c : {Case{second, 7}, Case{first, 20}, Case{second, 0}}) {
        QPointF at;
        ASSERT_TRUE(plot->pointPosition(c.plot, c.index, at));
        // Cleared for each click, so the comparison below sees the events of this click alone.
        g_events.clear();
        // The click lands one pixel off in both directions, so the cursor has to snap to the
        // nearest point rather than need an exact hit.
        QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, at.toPoint() + QPoint(1, 1));
        // The starting values match no case, since handles are positive and indexes start at 0, so
        // a call that leaves them untouched cannot pass.
        int p = 0, i = -1;
        ASSERT_EQ(ui::GetGraphCursorIndex(panel_, GRAPH, 1, p, i), ui::UI_OK);
        EXPECT_EQ(p, c.plot);
        EXPECT_EQ(i, c.index);
        // The click, then the commit of the cursor's new place.
        EXPECT_EQ(g_events, (std::vector<int>{ui::EVENT_LEFT_CLICK, ui::EVENT_COMMIT}));
    }
}

TEST_F(QtGraph, CellPicturePrimitivesAndTitle) {
    // The shapes use coordinates from 0 to 10 on both axes, and 0 has no place on the log axis of
    // the resource.
    ui::SetAxisMap(panel_, GRAPH, ui::YAXIS, ui::MAP_LINEAR);
    ui::SetAxisRange(panel_, GRAPH, ui::XAXIS, ui::MANUAL, 0.0, 10.0);
    ui::SetAxisRange(panel_, GRAPH, ui::YAXIS, ui::MANUAL, 0.0, 10.0);
    // The outline is black and the fill coloured, so the pixel counts at the end measure the fill.
    EXPECT_GT(ui::PlotRectangle(panel_, GRAPH, 1, 1, 4, 9, 0x000000, RED), 0);
    EXPECT_GT(ui::PlotOval(panel_, GRAPH, 5, 5, 7, 7, 0x000000, BLUE), 0);
    EXPECT_GT(ui::PlotLine(panel_, GRAPH, 0, 0, 10, 10, GREEN), 0);
    // The micro sign is passed as the single byte B5, and the text item must hold it as the
    // Unicode character. The hex escape ends before the m, which is not a hex digit.
    EXPECT_GT(ui::PlotText(panel_, GRAPH, 6, 2, "CdS \xB5m", 0x000000, ui::TRANSPARENT_COLOR), 0);
    ui::SetGraphTitle(panel_, GRAPH, "cell");
    auto* plot = qobject_cast<ui::qt::GraphView*>(qt_->graphWidget(panel_, GRAPH));
    ASSERT_NE(plot, nullptr);
    // Rectangle, oval, line and text make four; the title set above is not among them.
    EXPECT_EQ(plot->primitiveCount(), 4);
    bool text = false;
    for (int i = 0; i < plot->itemCount(); ++i)
        if (auto* t = qobject_cast<QCPItemText*>(plot->item(i))) text = t->text() == QString::fromUtf8("CdS \u00b5m");
    EXPECT_TRUE(text);
    const QImage image = render();
    EXPECT_GT(CountColour(image, qRgb(255, 0, 0)), 500);  // the filled rectangle
    EXPECT_GT(CountColour(image, qRgb(0, 0, 255)), 100);  // the filled oval
}

// A redraw that clears a graph and plots its curves anew, with its axes, title and format set
// between the plots (as a result panel does at every point of a sweep), builds each curve once;
// a curve that changes is built again with the ones after it, in the model's order.
TEST_F(QtGraph, ARedrawBuildsEachCurveOnceAndKeepsTheModelsOrder) {
    auto* plot = qobject_cast<ui::qt::GraphView*>(qt_->graphWidget(panel_, GRAPH));
    ASSERT_NE(plot, nullptr);
    ui::SetAxisMap(panel_, GRAPH, ui::YAXIS, ui::MAP_LINEAR);
    const int n = static_cast<int>(x_.size());
    const int colours[4] = {RED, BLUE, GREEN, 0x000000};
    std::vector<std::vector<double>> ys(4);
    for (int k = 0; k < 4; ++k)
        for (double v : dashed_) ys[static_cast<size_t>(k)].push_back(v + 3.0 * k);  // four lines apart
    std::vector<int> handles;
    // The first round starts from an empty graph, the later ones with four curves to clear, so
    // both situations are covered.
    for (int round = 0; round < 3; ++round) {
        // The last argument is false here, unlike in the deletions that are checked at once, and
        // RefreshGraph closes the round.
        ui::DeleteGraphPlot(panel_, GRAPH, -1, false);
        // curvesBuilt is a running total, so the test compares differences; it is read after the
        // deletion so that only the plotting is counted.
        const long long before = plot->curvesBuilt();
        handles.clear();
        for (int k = 0; k < 4; ++k) {
            // The axis, title and format calls come between the plots on purpose of the count:
            // they must not cost a rebuild. Building all curves afresh after each plot would give
            // 1 + 2 + 3 + 4 = 10 instead of 4.
            ui::SetAxisRange(panel_, GRAPH, ui::YAXIS, ui::AUTOSCALE, 0.0, 0.0);
            ui::SetGraphTitle(panel_, GRAPH, "round " + std::to_string(round));
            handles.push_back(ui::PlotXY(panel_, GRAPH, x_.data(), ys[static_cast<size_t>(k)].data(), n, ui::FAT_LINE,
                                         ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, colours[k]));
            ui::SetAxisFormat(panel_, GRAPH, ui::YAXIS, ui::FORMAT_SCIENTIFIC, -1);
        }
        ui::RefreshGraph(panel_, GRAPH);
        EXPECT_EQ(plot->curvesBuilt() - before, 4) << "round " << round;
        // Fatal on failure, because the loop below uses the curves by index.
        ASSERT_EQ(plot->plotCount(), 4);
        for (int k = 0; k < 4; ++k) {
            // The curves in the model's order, each with its own colour.
            auto* curve = qobject_cast<QCPCurve*>(plot->plottable(k));
            ASSERT_NE(curve, nullptr);
            // The curve found by position must be the one found by handle, which ties the drawing
            // order to the order of the PlotXY calls.
            EXPECT_EQ(curve, plot->plottableOf(handles[static_cast<size_t>(k)]));
            // rgb() carries the alpha in its top byte, so opaque red is 0xFFFF0000; the mask
            // leaves 0xFF0000 to compare with.
            EXPECT_EQ(curve->pen().color().rgb() & 0xFFFFFF, static_cast<QRgb>(colours[k]));
        }
    }
    // The third curve turns grey and hides: it and the fourth are built again, order kept.
    long long before = plot->curvesBuilt();
    ASSERT_EQ(ui::SetPlotColor(panel_, GRAPH, handles[2], 0x808080), ui::UI_OK);
    // The changed curve is at index 2 of 4, so indexes 2 and 3 are built again and the count rises
    // by 2.
    EXPECT_EQ(plot->curvesBuilt() - before, 2);
    // The curve is fetched again by handle: the handle survives a rebuild, a curve pointer kept
    // from before would not.
    EXPECT_EQ(plot->plottable(2), plot->plottableOf(handles[2]));
    EXPECT_EQ(qobject_cast<QCPCurve*>(plot->plottable(2))->pen().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(plot->plottable(3), plot->plottableOf(handles[3]));
    before = plot->curvesBuilt();
    ASSERT_EQ(ui::SetPlotVisible(panel_, GRAPH, handles[3], false), ui::UI_OK);
    // The last curve has none after it, so hiding it rebuilds just that one.
    EXPECT_EQ(plot->curvesBuilt() - before, 1);
    // A hidden plot keeps its curve and its handle; only its visibility changes.
    EXPECT_FALSE(plot->plottableOf(handles[3])->visible());
    // The first curve deleted: the other three are built again, the picture has no red left.
    ASSERT_EQ(ui::DeleteGraphPlot(panel_, GRAPH, handles[0], true), ui::UI_OK);
    EXPECT_EQ(plot->plotCount(), 3);
    EXPECT_EQ(plot->plottableOf(handles[0]), nullptr);
    // With the first curve gone the others move up one place, so the second handle now stands at
    // index 0.
    EXPECT_EQ(plot->plottable(0), plot->plottableOf(handles[1]));
    const QImage image = render();
    EXPECT_LT(CountColour(image, qRgb(255, 0, 0)), 5);
    EXPECT_GT(CountColour(image, qRgb(0, 0, 255)), 50);
}

}  // namespace
