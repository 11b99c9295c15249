// The result panels at a 1920x1080 desktop: graphs side by side as their panels place them, each
// readable (size, distinct tick labels, axis names), nothing clipped or covered; tick labels in
// the program's formats; check boxes, light curve colours.
#include <qcustomplot.h>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/panel_loading.h"
#include "model/directories.h"
#include "model/ids_acpanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/panels.h"
#include "qt_fixture.h"
#include "ui/files.h"
#include "ui/qt/graphview.h"

namespace {

// ---- tick labels in the program's formats ----

constexpr int GRAPH = 2;

// Control ids matter here: GRAPH is id 2, and the check box test looks up ids 3 and 4 directly.
// Toggle 3 has no "on" and "off" texts while toggle 4 has both; each starts at value 1, so toggle
// 4 is expected to show its "on" text.
const char* const kGraphResource = R"json({"panels": [
 {"resource": 1, "name": "FORMATPANEL", "title": "Formats",
  "controls": [
   {"id": 2, "kind": "graph", "label": "C-V", "xname": "V (Volt)", "yname": "C (F/cm2)"},
   {"id": 3, "kind": "toggle", "label": "Jsc extrapolated", "value": 1},
   {"id": 4, "kind": "toggle", "label": "scale", "on": "0 - 100 %", "off": "auto", "value": 1}
  ]}
]})json";

// Shows the panel of kGraphResource anew for each test, so an axis format, map or range set in one
// test cannot reach the next. Tests change the graph through the ui:: calls and read the outcome
// from the plot widget itself, mostly through labels().
class QtResultGraph : public ::testing::Test {
protected:
    // A failed ASSERT here ends the set-up and GoogleTest then skips the test body, so the tests
    // use panel_ and plot_ without checking them again. The model is reset first, because the
    // panel is loaded into it.
    void SetUp() override {
        ui::ResetModel();
        panel_ = qttest::ShowResourcePanel(dir_, kGraphResource, qt_);
        ASSERT_GT(panel_, 0);
        plot_ = qobject_cast<ui::qt::GraphView*>(qt_->graphWidget(panel_, GRAPH));
        ASSERT_NE(plot_, nullptr);
    }
    // GoogleTest runs this even when SetUp failed, so it relies on none of the fixture's pointers.
    void TearDown() override {
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    // The labels of the ticks inside the axis range, with their tick values.
    void labels(QCPAxis* axis, std::vector<double>& ticks, std::vector<QString>& texts) {
        // QCustomPlot works out tick positions and label texts during a replot. Without this one,
        // the vectors read below could still belong to the axis settings before the last ui::
        // call.
        plot_->replot(QCustomPlot::rpImmediateRefresh);
        ticks.clear();
        texts.clear();
        const QVector<double> t = axis->tickVector();
        const QVector<QString> l = axis->tickVectorLabels();
        for (qsizetype i = 0; i < t.size() && i < l.size(); ++i)
            if (axis->range().contains(t[i])) {
                // Position and text are pushed as a pair, so ticks[i] and texts[i] stay the same
                // tick; the tests that read a label back as a number depend on it.
                ticks.push_back(t[i]);
                texts.push_back(l[i]);
            }
    }

    // Holds what ShowResourcePanel needs on disk for the resource; as a member it outlives
    // TearDown.
    qttest::TempDir dir_;
    ui::qt::QtBackend* qt_ = nullptr;
    ui::qt::GraphView* plot_ = nullptr;
    int panel_ = 0;
};

// The range 0.05 to 1.0 spans the decades 0.1 and 1, which with three decimals must read "0.100"
// and "1.000". A log axis that kept power-of-ten labels in spite of the decimal format would fail
// the pattern.
TEST_F(QtResultGraph, DecimalFormatHoldsOnALogAxis) {
    ASSERT_EQ(ui::SetAxisMap(panel_, GRAPH, ui::YAXIS, ui::MAP_LOG), ui::UI_OK);
    ASSERT_EQ(ui::SetAxisFormat(panel_, GRAPH, ui::YAXIS, ui::FORMAT_DECIMAL, 3), ui::UI_OK);
    // The lower end has to be above zero, since a log axis has no place for zero or negative
    // values.
    ASSERT_EQ(ui::SetAxisRange(panel_, GRAPH, ui::YAXIS, ui::MANUAL, 0.05, 1.0), ui::UI_OK);
    std::vector<double> ticks;
    std::vector<QString> texts;
    labels(plot_->yAxis, ticks, texts);
    ASSERT_FALSE(texts.empty());
    // Anchored at both ends, so "0.1", "1e-1" and "0.1000" are all rejected; only digits, a point
    // and exactly three decimals pass.
    const QRegularExpression threeDecimals(QStringLiteral("^\\d+\\.\\d{3}$"));
    for (const QString& t : texts) EXPECT_TRUE(threeDecimals.match(t).hasMatch()) << t.toStdString();
    const std::set<QString> shown(texts.begin(), texts.end());
    EXPECT_TRUE(shown.count(QStringLiteral("0.100"))) << QStringList(texts.begin(), texts.end()).join(' ').toStdString();
    EXPECT_TRUE(shown.count(QStringLiteral("1.000")));
}

// A title of several lines (a curve's provenance) is drawn whole above the graph: every line, in
// a title element as high as its lines.
TEST_F(QtResultGraph, ATitleOfSeveralLinesIsDrawnWhole) {
    ASSERT_EQ(ui::SetGraphTitle(panel_, GRAPH, "Single shot simulation # 1\nDefinition file: example.def"),
              ui::UI_OK);
    // The layout gives its elements their rectangles during the replot; outerRect() read before it
    // would not yet allow for the new title.
    plot_->replot(QCustomPlot::rpImmediateRefresh);
    QCPTextElement* title = nullptr;
    // The title has no accessor here, so it is taken as the first text element of the plot's
    // layout. Empty layout cells give null, which qobject_cast passes on as null, so the loop
    // simply goes on.
    for (int i = 0; i < plot_->plotLayout()->elementCount() && title == nullptr; ++i)
        title = qobject_cast<QCPTextElement*>(plot_->plotLayout()->elementAt(i));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Single shot simulation # 1\nDefinition file: example.def"));
    // Measured with the title's own font, so the limits below follow the font in use instead of
    // fixed pixel counts.
    const QFontMetrics metrics(title->font());
    EXPECT_GE(title->outerRect().height(), 2 * metrics.height());
    EXPECT_GE(title->outerRect().width(), metrics.horizontalAdvance(QStringLiteral("Definition file: example.def")));
    // Pixel rows count downwards, so a smaller bottom than the axis rectangle's top means the
    // title ends above the graph.
    EXPECT_LT(title->outerRect().bottom(), plot_->axisRect()->rect().top());
}

// A title wider than the graph (the grading panel's) is broken at blanks into lines that fit,
// every word kept.
TEST_F(QtResultGraph, ATitleWiderThanTheGraphIsWrappedToIt) {
    const std::string title =
        "Layer \"absorber\" : setting the property shallow acceptor density(y) as a function of composition y "
        "between the left and the right side of the layer";
    ASSERT_EQ(ui::SetGraphTitle(panel_, GRAPH, title), ui::UI_OK);
    plot_->replot(QCustomPlot::rpImmediateRefresh);
    QCPTextElement* element = nullptr;
    for (int i = 0; i < plot_->plotLayout()->elementCount() && element == nullptr; ++i)
        element = qobject_cast<QCPTextElement*>(plot_->plotLayout()->elementAt(i));
    ASSERT_NE(element, nullptr);
    const QFontMetrics metrics(element->font());
    // Precondition of the test: on one line the title must be wider than the plot, or the checks
    // below would pass without any wrapping.
    ASSERT_GT(metrics.horizontalAdvance(QString::fromStdString(title)), plot_->width());
    const QStringList lines = element->text().split(QLatin1Char('\n'));
    EXPECT_GE(lines.size(), 2);
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), plot_->width()) << line.toStdString();
    // Joining the lines with one blank must give the title back exactly. That holds only if each
    // break replaced a single blank, with no word split, dropped or repeated.
    EXPECT_EQ(lines.join(QLatin1Char(' ')), QString::fromStdString(title));
}

// With no digits after the mantissa, ticks may stand only at whole mantissas. A tick at 2.5e-8
// would have to be labelled 2e-8 or 3e-8, the same as a neighbour, so the tick step must suit the
// format and not just the range.
TEST_F(QtResultGraph, ScientificWithoutDigitsGivesWholeMantissasThatDiffer) {
    std::vector<double> v, c;
    // 21 points: V runs from -1 to 1 in steps of 0.1 while the capacitance rises linearly from
    // 1e-8 to 5e-8.
    for (int i = 0; i <= 20; ++i) {
        v.push_back(-1.0 + 0.1 * i);
        c.push_back(1e-8 + 4e-8 * i / 20.0);  // a capacitance from 1e-8 to 5e-8 F/cm2
    }
    ASSERT_GT(ui::PlotXY(panel_, GRAPH, v.data(), c.data(), 21, ui::THIN_LINE, 0, ui::LINE_SOLID, 0x0000FF), 0);
    ASSERT_EQ(ui::SetAxisFormat(panel_, GRAPH, ui::YAXIS, ui::FORMAT_SCIENTIFIC, 0), ui::UI_OK);
    std::vector<double> ticks;
    std::vector<QString> texts;
    labels(plot_->yAxis, ticks, texts);
    ASSERT_GE(texts.size(), 3u);
    // One digit with an optional exponent: "3e-08" and "0" pass, "2.5e-08" and "12" do not.
    const QRegularExpression whole(QStringLiteral("^-?\\d(e[-+]\\d+)?$"));
    std::set<double> values;
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(whole.match(texts[i]).hasMatch()) << texts[i].toStdString();
        bool ok = false;
        values.insert(texts[i].toDouble(&ok));
        EXPECT_TRUE(ok);
        // The ticks are of the order of 1e-8, so 1e-12 allows only rounding noise; a label "2e-08"
        // on a tick at 1.5e-8 is off by 5e-9 and fails.
        EXPECT_NEAR(texts[i].toDouble(), ticks[i], 1e-12) << texts[i].toStdString();
    }
    // The set holds numbers, not texts, so two spellings of one value, such as "2e-8" and "2e-08",
    // would count as a duplicate too.
    EXPECT_EQ(values.size(), texts.size());
}

// Two plain decimals would turn every tick between -1e-15 and 1e-15 into "0.00". The test demands
// that the labels still differ and carry the tick's value, with or without that format.
TEST_F(QtResultGraph, ATinySymmetricRangeShowsThreeDistinctLabels) {
    ASSERT_EQ(ui::SetAxisRange(panel_, GRAPH, ui::YAXIS, ui::MANUAL, -1e-15, 1e-15), ui::UI_OK);
    // The order counts: the pass without a format must come first, because the format set in the
    // second pass stays on the axis.
    for (const bool formatted : {false, true}) {
        SCOPED_TRACE(formatted ? "decimal 2" : "no format");
        if (formatted) {
            ASSERT_EQ(ui::SetAxisFormat(panel_, GRAPH, ui::YAXIS, ui::FORMAT_DECIMAL, 2), ui::UI_OK);
        }
        std::vector<double> ticks;
        std::vector<QString> texts;
        labels(plot_->yAxis, ticks, texts);
        ASSERT_GE(texts.size(), 3u);
        const std::set<QString> distinct(texts.begin(), texts.end());
        EXPECT_EQ(distinct.size(), texts.size());
        // Zero may be written either way, as the decimal format gives it two decimals and the
        // unformatted axis need not. The tolerance of the loop below is a hundredth of the range's
        // end, so "0.00" passes for the tick at zero but not for one at 1e-15.
        EXPECT_TRUE(distinct.count(QStringLiteral("0")) || distinct.count(QStringLiteral("0.00")));
        // Each label reads back as its own tick.
        for (size_t i = 0; i < texts.size(); ++i) EXPECT_NEAR(texts[i].toDouble(), ticks[i], 1e-17);
    }
}

// A precision of -1 leaves the number of digits to the axis. A label has enough of them when it
// lies within a tenth of the tick distance from its tick, so neighbouring labels cannot be
// confused.
TEST_F(QtResultGraph, PrecisionAsNeededReadsBackAsTheTicks) {
    struct Case {
        int format;
        int map;
        double lo, hi;
    };
    // The last case is a small span on a large offset: for ticks 0.001 apart near 1000, a label
    // "1000.00" on the tick 1000.001 is off by 0.001, ten times the tolerance, so three decimals
    // are needed.
    for (const Case c : {Case{ui::FORMAT_DECIMAL, ui::MAP_LINEAR, -0.37, 2.9}, Case{ui::FORMAT_SCIENTIFIC, ui::MAP_LINEAR,
                                                                                  1.2e-9, 1.31e-9},
                         Case{ui::FORMAT_SCIENTIFIC, ui::MAP_LOG, 3e-12, 4e-3}, Case{ui::FORMAT_DECIMAL, ui::MAP_LINEAR,
                                                                                  1000.0, 1000.004}}) {
        SCOPED_TRACE(std::to_string(c.lo) + " to " + std::to_string(c.hi));
        // All cases share one axis, so map, format and range are each set again; otherwise the log
        // map of the third case would carry over into the linear fourth.
        ASSERT_EQ(ui::SetAxisMap(panel_, GRAPH, ui::XAXIS, c.map), ui::UI_OK);
        ASSERT_EQ(ui::SetAxisFormat(panel_, GRAPH, ui::XAXIS, c.format, -1), ui::UI_OK);
        ASSERT_EQ(ui::SetAxisRange(panel_, GRAPH, ui::XAXIS, ui::MANUAL, c.lo, c.hi), ui::UI_OK);
        std::vector<double> ticks;
        std::vector<QString> texts;
        labels(plot_->xAxis, ticks, texts);
        ASSERT_GE(texts.size(), 2u);
        for (size_t i = 0; i < ticks.size(); ++i) {
            // Distance to the next tick, or to the previous one for the last tick. At least two
            // ticks are asserted above, so i - 1 is a valid index there.
            const double gap = i + 1 < ticks.size() ? ticks[i + 1] - ticks[i] : ticks[i] - ticks[i - 1];
            bool ok = false;
            const double back = texts[i].toDouble(&ok);
            EXPECT_TRUE(ok) << texts[i].toStdString();
            EXPECT_LE(std::fabs(back - ticks[i]), std::fabs(gap) / 10.0) << texts[i].toStdString();
        }
    }
}

TEST_F(QtResultGraph, CheckBoxesShowTheirLabelAndStateTextsOnlyWhenGiven) {
    auto* plain = qobject_cast<QCheckBox*>(qt_->controlWidget(panel_, 3));
    auto* twoWay = qobject_cast<QCheckBox*>(qt_->controlWidget(panel_, 4));
    ASSERT_TRUE(plain && twoWay);
    // Compared for equality, so a state text added to a toggle that has none in the resource would
    // fail.
    EXPECT_EQ(plain->text(), QStringLiteral("Jsc extrapolated"));
    // Only containment is checked, since the box may show its label beside the state text.
    EXPECT_TRUE(twoWay->text().contains(QStringLiteral("0 - 100 %"))) << twoWay->text().toStdString();
}

TEST_F(QtResultGraph, LightColoursGetAnOutlineAndTransparentOnesDrawNothing) {
    const double x[] = {0, 1, 2, 3}, y[] = {1, 3, 2, 4};
    // Colours are 0xRRGGBB: 0xFFFF00 is the yellow (255, 255, 0) expected of the pen below. The
    // returned numbers are handles, which plottableOf() turns into the drawn curve.
    const int yellow = ui::PlotXY(panel_, GRAPH, x, y, 4, ui::FAT_LINE, 0, ui::LINE_SOLID, 0xFFFF00);
    const int blue = ui::PlotXY(panel_, GRAPH, x, y, 4, ui::THIN_LINE, 0, ui::LINE_SOLID, 0x0000FF);
    const int none = ui::PlotXY(panel_, GRAPH, x, y, 4, ui::THIN_LINE, 0, ui::LINE_SOLID, ui::TRANSPARENT_COLOR);
    ASSERT_TRUE(yellow > 0 && blue > 0 && none > 0);
    // plotCount() counts the curves the caller plotted, while plottableCount() also includes the
    // outline drawn for the yellow one. The transparent curve counts in both, as it exists with a
    // pen of alpha 0.
    EXPECT_EQ(plot_->plotCount(), 3);
    EXPECT_EQ(plot_->plottableCount(), 4);  // one outline, under the yellow curve only
    auto* curve = qobject_cast<QCPCurve*>(plot_->plottableOf(yellow));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->pen().color(), QColor(255, 255, 0));  // the colour as given
    EXPECT_GE(curve->pen().widthF(), 2.0);
    EXPECT_LE(curve->pen().widthF(), 3.0);
    EXPECT_EQ(qobject_cast<QCPCurve*>(plot_->plottableOf(blue))->pen().widthF(), 1.0);
    EXPECT_EQ(qobject_cast<QCPCurve*>(plot_->plottableOf(none))->pen().color().alpha(), 0);
    // The outline is darker and lies under the curve.
    QCPCurve* outline = nullptr;
    // No handle leads to the outline, so it is found by elimination: the one plottable that is
    // none of the three plotted curves.
    for (int i = 0; i < plot_->plottableCount(); ++i)
        if (plot_->plottable(i) != curve && plot_->plottable(i) != plot_->plottableOf(blue) &&
            plot_->plottable(i) != plot_->plottableOf(none))
            outline = qobject_cast<QCPCurve*>(plot_->plottable(i));
    ASSERT_NE(outline, nullptr);
    // Pure yellow has a lightness of exactly 0.5, so anything below that is darker than the curve.
    EXPECT_LT(outline->pen().color().lightnessF(), 0.5);
    // QCustomPlot draws layers in rising index order, so the lower index puts the outline
    // underneath.
    EXPECT_LT(outline->layer()->index(), curve->layer()->index());
}

// ---- the program's result panels ----

struct Placement {
    // Names the screenshot files and marks failures in the test output.
    const char* name;
    // Points at the program's global handle, which is read when the panel's turn comes and must
    // have been set by InitialisePanels() by then.
    int* panel;
    // The graphs whose size, tick labels and axis names are checked; only these get an entry in
    // the map of rectangles that leftOf and above use.
    std::vector<int> graphs;
};

// Curves in every graph of a panel: positive values (log axes), a few hundred points.
void FillGraphs(int panel) {
    // x runs from 0.01 to 2.01, starting above zero for log axes. y1 stays between 0.5 and 2.5,
    // and y2 rises from about 0.2 to 4.24.
    std::vector<double> x, y1, y2;
    for (int i = 0; i <= 200; ++i) {
        x.push_back(0.01 + 2.0 * i / 200);
        y1.push_back(1.5 + std::sin(3.0 * x.back()));
        y2.push_back(0.2 + x.back() * x.back());
    }
    for (int control : ui::PanelControls(panel)) {
        if (ui::GetControlKind(panel, control) != ui::ControlKind::Graph) continue;
        // The I-V graph already holds the diode curve, and its axis ranges are checked against
        // that data alone; x values up to 2.01 would spoil the comparison.
        if (panel == ivpanelhandle && control == IVPANEL_GRAPH) continue;
        ui::PlotXY(panel, control, x.data(), y1.data(), 201, ui::FAT_LINE, 0, ui::LINE_SOLID, 0x0000FF);
        ui::PlotXY(panel, control, x.data(), y2.data(), 201, ui::THIN_LINE, 0, ui::LINE_SOLID, 0xFF0000);
    }
}

// Brings widgets with different parents into one coordinate system, so their rectangles can be
// compared. The widget must lie inside the given window, as mapTo() requires.
QRect InWindow(QWidget* w, QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

// The widgets a user reads or operates, without the parts inside them.
std::vector<QWidget*> LeafControls(QWidget* window) {
    std::vector<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        // Lists and tables count through QAbstractScrollArea, but a plain QScrollArea is left out:
        // it is a container, and its rectangle would overlap every control within it.
        const bool leaf = qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) ||
                          qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w) ||
                          qobject_cast<QCustomPlot*>(w) ||
                          (qobject_cast<QAbstractScrollArea*>(w) && !qobject_cast<QScrollArea*>(w));
        if (!leaf) continue;
        bool inner = false;  // part of another control (a combo box's editor, a list's viewport)
        // Looks at each ancestor up to the window. A QScrollArea on the way does not make a widget
        // an inner part, or everything in the panel's scrolling contents would be dropped.
        for (QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget())
            if (qobject_cast<QComboBox*>(p) ||
                (qobject_cast<QAbstractScrollArea*>(p) && !qobject_cast<QScrollArea*>(p)))
                inner = true;
        if (!inner) out.push_back(w);
    }
    return out;
}

// Takes the panels one at a time through the same steps: fill the graphs, display, save an image,
// check the window, then each graph, the arrangement, and finally every pair of controls.
// SCOPED_TRACE names the panel in any failure.
TEST(QtResultPanels, GraphsSideBySideReadableAndNothingCovered) {
    ui::ResetModel();
    ui::qt::QtBackend& qt = qttest::InstallQt();
    // Must come before the next line, which passes on the project directory set here; the panels
    // are initialised only after both.
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(ui::GetProjectDir());
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect avail = screen->availableGeometry();

    // The I-V graph holds a diode: J = 1e-7 (exp(V / (1.5 kT/q)) - 1) - 30 mA/cm2 from -0.1 to 0.8 V.
    std::vector<double> v, j;
    // 37 points 0.025 V apart, so the last one lies at -0.1 + 0.025 * 36 = 0.8 V.
    for (int i = 0; i < 37; ++i) {
        v.push_back(-0.1 + 0.025 * i);
        j.push_back(1e-7 * (std::exp(v.back() / (1.5 * 0.0259)) - 1.0) - 30.0);
    }
    ASSERT_GT(ui::PlotXY(ivpanelhandle, IVPANEL_GRAPH, v.data(), j.data(), 37, ui::FAT_LINE, 0, ui::LINE_SOLID, 0xFF),
              0);

    const std::filesystem::path shots = std::filesystem::path(VELDO_TEST_BIN_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(shots);
    const std::vector<Placement> panels = {
        {"energy-bands", &ebpanelhandle, {EBPANEL_BANDS, EBPANEL_DENSITIES, EBPANEL_CURRENTS, EBPANEL_OCCUPATIONS}},
        {"ac", &acpanelhandle, {ACPANEL_GRAPH_1, ACPANEL_GRAPH_2, ACPANEL_GRAPH_3, ACPANEL_GRAPH_4}},
        {"iv", &ivpanelhandle, {IVPANEL_GRAPH, IVPANEL_RECOMBINATION_GRAPH}},
        {"cv", &cvpanelhandle, {CVPANEL_CAPACITANCE, CVPANEL_CONDUCTANCE, CVPANEL_MOTT_SCHOTTKY, CVPANEL_DOPING}},
        {"cf", &cfpanelhandle, {CFPANEL_CAPACITANCE, CFPANEL_CONDUCTANCE, CFPANEL_NYQUIST}},
        {"qe", &qepanelhandle, {QEPANEL_GRAPH}},
        {"generation", &generationpanelhandle, {GENERATIONPANEL_GENERATION, GENERATIONPANEL_OCCUPATIONS}},
    };
    for (const Placement& p : panels) {
        SCOPED_TRACE(p.name);
        const int panel = *p.panel;
        FillGraphs(panel);
        ASSERT_EQ(ui::DisplayPanel(panel), ui::UI_OK);
        QWidget* window = qt.panelWidget(panel);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(ui::SavePanelImage(panel, (shots / (std::string(p.name) + ".png")).string(), ui::IMAGE_PNG),
                  ui::UI_OK);
        // At a real X server the window is mapped and drawn by the server: the screenshot is what
        // the server shows, grabbed from the screen.
        if (QGuiApplication::platformName() == "xcb") {
            // Mapping a window at an X server is asynchronous; a grab before the window is exposed
            // could catch whatever stood there before.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000));
            const QPixmap shown = window->screen()->grabWindow(window->winId());
            EXPECT_EQ(shown.size(), window->size());
            EXPECT_TRUE(shown.save(QString::fromStdString((shots / (std::string(p.name) + "-x11.png")).string())));
        }

        // The window fits the screen and needs no scrollbar.
        EXPECT_LE(window->width(), avail.width());
        EXPECT_LE(window->height(), avail.height());
        auto* scroll = window->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // A scrollbar's maximum of 0 means there is nothing to scroll: the contents fit the
        // viewport in that direction.
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);

        // Every graph is large enough, and its tick labels differ pairwise.
        std::map<int, QRect> at;
        for (int g : p.graphs) {
            auto* graph = qobject_cast<QCustomPlot*>(qt.graphWidget(panel, g));
            ASSERT_NE(graph, nullptr) << "graph " << g;
            EXPECT_TRUE(graph->isVisible()) << "graph " << g;
            EXPECT_GE(graph->width(), 360) << "graph " << g;
            EXPECT_GE(graph->height(), 240) << "graph " << g;
            // Kept in window coordinates for the arrangement checks further down, which compare
            // graphs by their edges.
            at[g] = InWindow(graph, window);
            graph->replot(QCustomPlot::rpImmediateRefresh);
            for (QCPAxis* axis : {graph->xAxis, graph->yAxis}) {
                std::vector<QString> shown;
                const QVector<double> ticks = axis->tickVector();
                const QVector<QString> texts = axis->tickVectorLabels();
                for (qsizetype i = 0; i < ticks.size() && i < texts.size(); ++i)
                    if (axis->range().contains(ticks[i])) shown.push_back(texts[i]);
                // Equal texts collapse in the set, so a smaller size than that of the list shows
                // that two ticks carry the same label.
                const std::set<QString> distinct(shown.begin(), shown.end());
                EXPECT_EQ(distinct.size(), shown.size()) << "graph " << g;
                EXPECT_FALSE(axis->label().isEmpty()) << "graph " << g;
            }
        }
        // QRect::right() is the last pixel inside, so graphs that touch still pass: one covering
        // columns 0 to 359 is left of one that starts at 360. bottom() works the same way for
        // above.
        auto leftOf = [&at](int a, int b) { return at[a].right() < at[b].left(); };
        auto above = [&at](int a, int b) { return at[a].bottom() < at[b].top(); };
        if (panel == ebpanelhandle) {
            EXPECT_TRUE(leftOf(EBPANEL_BANDS, EBPANEL_DENSITIES));
            EXPECT_TRUE(above(EBPANEL_BANDS, EBPANEL_CURRENTS));
            EXPECT_TRUE(leftOf(EBPANEL_CURRENTS, EBPANEL_OCCUPATIONS));
            EXPECT_TRUE(above(EBPANEL_DENSITIES, EBPANEL_OCCUPATIONS));
        } else if (panel == acpanelhandle) {
            // The numbers do not follow reading order on this panel: graphs 3 and 4 form the upper
            // row, 1 and 2 the lower.
            EXPECT_TRUE(above(ACPANEL_GRAPH_3, ACPANEL_GRAPH_1));
            EXPECT_TRUE(leftOf(ACPANEL_GRAPH_3, ACPANEL_GRAPH_4));
            EXPECT_TRUE(above(ACPANEL_GRAPH_4, ACPANEL_GRAPH_2));
            EXPECT_TRUE(leftOf(ACPANEL_GRAPH_1, ACPANEL_GRAPH_2));
        } else if (panel == cvpanelhandle) {
            EXPECT_TRUE(leftOf(CVPANEL_CAPACITANCE, CVPANEL_CONDUCTANCE));
            EXPECT_TRUE(above(CVPANEL_CAPACITANCE, CVPANEL_MOTT_SCHOTTKY));
            EXPECT_TRUE(leftOf(CVPANEL_MOTT_SCHOTTKY, CVPANEL_DOPING));
        } else if (panel == cfpanelhandle) {
            EXPECT_TRUE(leftOf(CFPANEL_CAPACITANCE, CFPANEL_CONDUCTANCE));
            EXPECT_TRUE(above(CFPANEL_CAPACITANCE, CFPANEL_NYQUIST));
        } else if (panel == ivpanelhandle) {
            EXPECT_TRUE(leftOf(IVPANEL_GRAPH, IVPANEL_RECOMBINATION_GRAPH));
            EXPECT_GT(at[IVPANEL_GRAPH].width(), at[IVPANEL_RECOMBINATION_GRAPH].width());
            // The diode fills the graph: each axis within 5 % of its span of the data.
            auto* graph = qt.graphWidget(panel, IVPANEL_GRAPH);
            // The voltage span is 0.9 V, so each end may be off by 0.045 V; the lower end must lie
            // between -0.145 and -0.055.
            EXPECT_NEAR(graph->xAxis->range().lower, -0.1, 0.05 * 0.9);
            EXPECT_NEAR(graph->xAxis->range().upper, 0.8, 0.05 * 0.9);
            const double top = 1e-7 * (std::exp(0.8 / (1.5 * 0.0259)) - 1.0) - 30.0;  // 57.7
            // Close to -30, as the exponential is negligible at -0.1 V. The span to the top is
            // then about 87.7, which allows each end of the y axis about 4.4.
            const double bottom = 1e-7 * (std::exp(-0.1 / (1.5 * 0.0259)) - 1.0) - 30.0;
            EXPECT_NEAR(graph->yAxis->range().lower, bottom, 0.05 * (top - bottom));
            EXPECT_NEAR(graph->yAxis->range().upper, top, 0.05 * (top - bottom));
        } else if (panel == generationpanelhandle) {
            EXPECT_TRUE(leftOf(GENERATIONPANEL_GENERATION, GENERATIONPANEL_OCCUPATIONS));
        }

        // Every visible control lies inside the window, and none covers another.
        const std::vector<QWidget*> leaves = LeafControls(window);
        // The visible part of the scrolling contents. Controls inside the scroll area are held to
        // this rectangle, the others to the whole window.
        const QRect inside = InWindow(scroll->viewport(), window);
        for (size_t a = 0; a < leaves.size(); ++a) {
            const QRect ra = InWindow(leaves[a], window);
            // The closing buttons stay in view under the scrolling contents, within the window.
            EXPECT_TRUE((scroll->isAncestorOf(leaves[a]) ? inside : window->rect()).contains(ra))
                << leaves[a]->metaObject()->className() << " "
                                             << leaves[a]->objectName().toStdString();
            // Starting at a + 1 compares each pair once and never a widget with itself.
            for (size_t b = a + 1; b < leaves.size(); ++b) {
                const QRect rb = InWindow(leaves[b], window);
                EXPECT_FALSE(ra.intersects(rb))
                    << leaves[a]->metaObject()->className() << " and " << leaves[b]->metaObject()->className();
            }
        }
        ui::HidePanel(panel);
    }
    qttest::InstallHeadless();
    ui::ResetModel();
}

}  // namespace

// Each result panel's print button tells the user that its right click opens the legend; no
// other control of those panels carries that hint.
TEST(QtResultPanels, ThePrintButtonHintsAtTheLegend) {
    ui::ResetModel();
    ui::qt::QtBackend& qt = qttest::InstallQt();
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(ui::GetProjectDir());
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());
    // The handles are taken by address and read inside the loop, after InitialisePanels() has run.
    for (int* handle : {&ebpanelhandle, &acpanelhandle, &ivpanelhandle, &cvpanelhandle, &cfpanelhandle, &qepanelhandle,
                        &generationpanelhandle}) {
        ASSERT_EQ(ui::DisplayPanel(*handle), ui::UI_OK);
        QWidget* window = qt.panelWidget(*handle);
        ASSERT_NE(window, nullptr);
        // "print" says that a right click gives the legend; the panels with a legend have a
        // button of its own for it.
        int printHints = 0, legendButtons = 0;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Only widgets with a tool tip matter; any that is not a push button fails the
            // assertion below, which is how a hint on another kind of control is noticed.
            if (w->toolTip().isEmpty()) continue;
            auto* button = qobject_cast<QPushButton*>(w);
            ASSERT_NE(button, nullptr) << w->toolTip().toStdString();
            // The '&' marks the keyboard shortcut in a button's text and is stripped before
            // comparing. text() returns a copy, so the button itself keeps its marker.
            if (button->text().remove('&') == QStringLiteral("legend")) {
                ++legendButtons;
                continue;
            }
            ++printHints;
            EXPECT_EQ(button->text().remove('&'), QStringLiteral("print"));
            EXPECT_EQ(button->toolTip(), QStringLiteral("right click: legend"));
        }
        // Exactly one hint per panel: a missing one gives 0, and a second button with a tool tip
        // other than "legend" gives 2.
        EXPECT_EQ(printHints, 1) << "panel " << *handle;
        // The generation panel is the only one of the seven expected to have no legend button with
        // a tool tip.
        EXPECT_EQ(legendButtons, *handle == generationpanelhandle ? 0 : 1) << "panel " << *handle;
        ui::HidePanel(*handle);
    }
    qttest::InstallHeadless();
    ui::ResetModel();
}
