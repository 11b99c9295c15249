// Curve lines thinned before they are stroked: the thinned polyline stays within its tolerance of
// every vertex it leaves out, and a graph drawn thinned looks like the same graph drawn with every
// vertex (the AC panel's curves, and a curve of sharp peaks and steps).
#include <qcustomplot.h>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "app/panel_loading.h"
#include "model/calculation_variables.h"
#include "model/directories.h"
#include "model/ids_acpanel.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "qt_fixture.h"
#include "results/ac_panel.h"
#include "ui/files.h"
#include "ui/qt/graphview.h"
#include "ui/qt/polyline.h"

namespace {

// ---- the thinned polyline's geometry ----

double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
    const double vx = b.x() - a.x(), vy = b.y() - a.y();
    const double len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? ((p.x() - a.x()) * vx + (p.y() - a.y()) * vy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x() - a.x() - t * vx, p.y() - a.y() - t * vy);
}

bool Finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

bool SamePoint(const QPointF& a, const QPointF& b) {
    return (a.x() == b.x() || (std::isnan(a.x()) && std::isnan(b.x()))) &&
           (a.y() == b.y() || (std::isnan(a.y()) && std::isnan(b.y())));
}

// Checks that `out` is a subsequence of `in` that keeps the ends of every run and every gap, and
// that each vertex of `in` left out lies within `limit` of the chord of `out` that replaces it.
// Returns the largest such distance, or infinity when the structure is wrong.
double WorstDeviation(const QVector<QPointF>& in, const QVector<QPointF>& out) {
    std::vector<qsizetype> at;  // the index in `in` of each vertex of `out`
    qsizetype k = 0;
    for (const QPointF& p : out) {
        while (k < in.size() && !SamePoint(in[k], p)) ++k;
        if (k == in.size()) return std::numeric_limits<double>::infinity();
        at.push_back(k++);
    }
    if (in.empty()) return out.empty() ? 0.0 : std::numeric_limits<double>::infinity();
    if (at.empty() || at.front() != 0 || at.back() != in.size() - 1) return std::numeric_limits<double>::infinity();
    double worst = 0.0;
    for (size_t m = 0; m + 1 < at.size(); ++m) {
        const QPointF a = in[at[m]], b = in[at[m + 1]];
        for (qsizetype i = at[m] + 1; i < at[m + 1]; ++i) {
            // Gaps and the vertices beside them are never left out.
            if (!Finite(in[i]) || !Finite(a) || !Finite(b)) return std::numeric_limits<double>::infinity();
            worst = std::max(worst, SegmentDistance(in[i], a, b));
        }
    }
    return worst;
}

struct PolylineCase {
    const char* name;
    QVector<QPointF> points;
    double tolerance;
    int mostKept;                   // an upper bound on the vertices kept
    std::vector<QPointF> mustKeep;  // vertices the picture cannot do without
};

std::vector<PolylineCase> PolylineCases() {
    std::vector<PolylineCase> cases;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        // A straight line of 1000 vertices: its two ends.
        PolylineCase c{"straight line", {}, 0.25, 2, {}};
        for (int i = 0; i < 1000; ++i) c.points.append(QPointF(10 + 0.3 * i, 200 - 0.1 * i));
        cases.push_back(c);
    }
    {
        // A circle of radius R: a chord of length L stays within t of its arc when L^2 / (8 R) <= t,
        // so about 2 pi R / sqrt(8 R t) pieces do; a greedy fit needs at most twice as many.
        const double r = 100.0, t = 0.25;
        const int most = static_cast<int>(2.0 * 2.0 * std::numbers::pi * r / std::sqrt(8.0 * r * t)) + 2;
        PolylineCase c{"circle", {}, t, most, {}};
        for (int i = 0; i <= 1000; ++i)
            c.points.append(QPointF(150 + r * std::cos(2 * std::numbers::pi * i / 1000),
                                    150 + r * std::sin(2 * std::numbers::pi * i / 1000)));
        cases.push_back(c);
    }
    {
        // A smooth curve over 300 pixel columns with a one-vertex spike, a narrow peak of three
        // vertices and a step: their tips and corners stay.
        PolylineCase c{"peaks and a step", {}, 0.25, 200, {}};
        for (int i = 0; i < 1000; ++i) {
            double y = 120 + 40 * std::sin(0.006 * i);
            if (i == 300) y -= 80;                                       // spike up (pixel rows grow downwards)
            if (i >= 599 && i <= 601) y += 60 - 20 * std::abs(i - 600);  // narrow peak down
            if (i >= 800) y -= 30;                                       // step
            c.points.append(QPointF(20 + 0.3 * i, y));
        }
        c.mustKeep = {c.points[300], c.points[600], c.points[799], c.points[800]};
        cases.push_back(c);
    }
    {
        // A curve that runs out and back along the same line: the turning point stays.
        PolylineCase c{"out and back", {}, 0.25, 3, {}};
        for (int i = 0; i <= 100; ++i) c.points.append(QPointF(i, 2.0 * i));
        for (int i = 99; i >= 0; --i) c.points.append(QPointF(i, 2.0 * i));
        c.mustKeep = {QPointF(100, 200)};
        cases.push_back(c);
    }
    {
        // Gaps (NaN) split a curve into runs; every gap and every run's ends stay.
        PolylineCase c{"gaps", {}, 0.25, 9, {}};
        for (int i = 0; i < 30; ++i) c.points.append(QPointF(i, i));
        c.points.append(QPointF(nan, nan));
        for (int i = 40; i < 70; ++i) c.points.append(QPointF(i, 5));
        c.points.append(QPointF(70, nan));
        c.points.append(QPointF(71, 7));
        for (int i = 80; i < 90; ++i) c.points.append(QPointF(i, 40));
        c.mustKeep = {QPointF(29, 29), QPointF(40, 5), QPointF(69, 5), QPointF(71, 7), QPointF(80, 40)};
        cases.push_back(c);
    }
    {
        // Noise of several pixels, three vertices to a pixel column: most vertices are needed.
        PolylineCase c{"noise", {}, 0.25, 1000, {}};
        unsigned s = 12345;
        for (int i = 0; i < 1000; ++i) {
            s = s * 1103515245u + 12345u;
            c.points.append(QPointF(0.33 * i, 100 + 8.0 * ((s >> 16) % 1000) / 1000.0));
        }
        cases.push_back(c);
    }
    {
        // Many vertices within a pixel of each other, then a jump.
        PolylineCase c{"cluster and jump", {}, 0.25, 6, {}};
        for (int i = 0; i < 200; ++i) c.points.append(QPointF(50 + 0.1 * std::sin(i), 50 + 0.1 * std::cos(i)));
        c.points.append(QPointF(250, 50));
        c.mustKeep = {QPointF(250, 50)};
        cases.push_back(c);
    }
    {
        // A wider tolerance on a sine: the bound still holds.
        PolylineCase c{"sine, one pixel", {}, 1.0, 100, {}};
        for (int i = 0; i < 1000; ++i) c.points.append(QPointF(0.3 * i, 100 + 60 * std::sin(0.02 * i)));
        cases.push_back(c);
    }
    cases.push_back(PolylineCase{"two vertices", {QPointF(1, 1), QPointF(5, 5)}, 0.25, 2, {}});
    cases.push_back(PolylineCase{"one vertex", {QPointF(1, 1)}, 0.25, 1, {}});
    cases.push_back(PolylineCase{"empty", {}, 0.25, 0, {}});
    return cases;
}

TEST(QtPolylineThinning, StaysWithinItsToleranceAndKeepsWhatThePictureNeeds) {
    QVector<QPointF> out;
    for (const PolylineCase& c : PolylineCases()) {
        SCOPED_TRACE(c.name);
        ui::qt::ThinPolyline(c.points, c.tolerance, out);
        // Within the tolerance, and 1.12 times it where the curve turns back.
        EXPECT_LE(WorstDeviation(c.points, out), 1.12 * c.tolerance);
        EXPECT_LE(out.size(), c.mostKept);
        for (const QPointF& p : c.mustKeep)
            EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&p](const QPointF& q) { return SamePoint(p, q); }))
                << "vertex (" << p.x() << ", " << p.y() << ") left out";
    }
}

TEST(QtPolylineThinning, AZeroToleranceLeavesOutOnlyVerticesOnTheLine) {
    QVector<QPointF> in, out;
    for (int i = 0; i < 50; ++i) in.append(QPointF(i, 3));  // exactly on one line
    in.append(QPointF(50, 4));
    ui::qt::ThinPolyline(in, 0.0, out);
    EXPECT_EQ(out.size(), 3);
    EXPECT_LE(WorstDeviation(in, out), 1e-12);
}

// ---- the pictures ----

// Pixel comparison of two pictures of one graph: a pixel differs when a colour channel differs by
// more than 96 of 255 (edge shading moved by less than 0.4 of a pixel stays under that); a pixel
// is inked when it is not near white.
struct Comparison {
    int inked = 0;      // inked pixels of the reference picture
    int differing = 0;  // pixels that differ
};

bool Inked(QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}) < 160; }

Comparison Compare(const QImage& reference, const QImage& thinned, const QRect& area) {
    Comparison c;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb a = reference.pixel(x, y), b = thinned.pixel(x, y);
            if (Inked(a)) ++c.inked;
            if (std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 96)
                ++c.differing;
        }
    return c;
}

// The graph drawn with every vertex and drawn thinned, as the screen shows it; `area` is its plot
// area inside the axes (where the curves are); `stroked` gets the vertices each drawing stroked.
void DrawBoth(ui::qt::GraphView* view, QImage& reference, QImage& thinned, QRect& area, long long stroked[2]) {
    view->setCurveThinning(false);
    long long before = view->verticesStroked();
    view->replot(QCustomPlot::rpImmediateRefresh);
    stroked[0] = view->verticesStroked() - before;
    reference = view->grab().toImage();
    view->setCurveThinning(true);
    before = view->verticesStroked();
    view->replot(QCustomPlot::rpImmediateRefresh);
    stroked[1] = view->verticesStroked() - before;
    thinned = view->grab().toImage();
    area = view->axisRect()->rect().adjusted(1, 1, -1, -1);  // the axis lines themselves aside
}

class QtCurveThinning : public ::testing::Test {
protected:
    void TearDown() override {
        qttest::InstallHeadless();
        ui::ResetModel();
    }
};

// The AC panel's four graphs with the curves of the redraw bench (four curves of 1000 points, the
// fourth dashed and light): the thinned picture differs from the full one in at most 2 % of the
// inked pixels (a tenth of that is seen), and the dashed curve and its outline stroke a small part
// of their vertices.
TEST_F(QtCurveThinning, TheACPanelLooksTheSame) {
    ui::ResetModel();
    ui::qt::QtBackend& qt = qttest::InstallQt();
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(ui::GetProjectDir());
    InitialisePanels();
    ASSERT_GT(acpanelhandle, 0);
    ui::DisplayPanel(acpanelhandle);
    constexpr int kPoints = 1000;
    currentCalcVars.mesh.N = kPoints;
    for (int i = 0; i < kPoints; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ACplots.x_um[k] = 1e-3 * i;
        int q = 0;
        for (NodeArray* a :
             {&ACplots.jn_amplitude, &ACplots.jp_amplitude, &ACplots.jdispl_amplitude, &ACplots.j_amplitude,
              &ACplots.n_amplitude, &ACplots.p_amplitude, &ACplots.rho_defect_amplitude, &ACplots.rho_total_amplitude})
            (*a)[k] = 1e10 * (2.0 + std::sin(0.01 * i + 0.5 * q++));
        for (NodeArray* a : {&ACplots.jn_phase, &ACplots.jp_phase, &ACplots.jdispl_phase, &ACplots.j_phase,
                             &ACplots.n_phase, &ACplots.p_phase, &ACplots.rho_defect_phase, &ACplots.rho_total_phase})
            (*a)[k] = 170.0 * std::cos(0.003 * i + 0.3 * q++);
    }
    for (const auto& [left, right] : {std::pair{0, 1}, std::pair{4, 5}}) {
        ui::SetCtrlVal(acpanelhandle, ACPANEL_LEFT_QUANTITY, left);
        ui::SetCtrlVal(acpanelhandle, ACPANEL_RIGHT_QUANTITY, right);
        RedrawACPanel(acpanelhandle, ACPANEL_LEFT_QUANTITY, ui::EVENT_COMMIT, nullptr, kPoints, 0);
        for (int g : {ACPANEL_GRAPH_1, ACPANEL_GRAPH_2, ACPANEL_GRAPH_3, ACPANEL_GRAPH_4}) {
            SCOPED_TRACE("modes " + std::to_string(left) + ", " + std::to_string(right) + ", graph " +
                         std::to_string(g));
            auto* view = qobject_cast<ui::qt::GraphView*>(qt.graphWidget(acpanelhandle, g));
            ASSERT_NE(view, nullptr);
            ASSERT_GE(view->plotCount(), 4);
            QImage reference, thinned;
            QRect area;
            long long stroked[2];
            DrawBoth(view, reference, thinned, area, stroked);
            // Four curves of 1000 vertices and the outline under the light one; thinned, the
            // dashed curve and its outline need a small part of theirs.
            EXPECT_GE(stroked[0], 5000);
            EXPECT_LE(stroked[1], 3000 + 2 * 200);
            const Comparison c = Compare(reference, thinned, area);
            EXPECT_GT(c.inked, 4 * area.width());  // four fat curves across the graph
            EXPECT_LE(c.differing, c.inked / 50) << "of " << c.inked << " inked pixels";
        }
    }
}

// A fat curve of 1000 points with a one-point spike, a narrow peak, a step and a stretch of fast
// oscillation, solid and dashed: the solid one is drawn as before, pixel for pixel; the dashed one
// differs in at most 2 % of its inked pixels, and its highest and lowest inked rows (the spike's
// and the dip's tips) stay within a pixel.
TEST_F(QtCurveThinning, PeaksAndStepsAreNeverLost) {
    const char* const resource = R"json({"panels": [
 {"resource": 1, "name": "PEAKS", "title": "Peaks",
  "controls": [{"id": 2, "kind": "graph", "label": "peaks", "width": 560, "height": 360,
                "xname": "x (um)", "yname": "y"}]}
]})json";
    qttest::TempDir dir;
    ui::qt::QtBackend* qt = nullptr;
    const int panel = qttest::ShowResourcePanel(dir, resource, qt);
    ASSERT_GT(panel, 0);
    auto* view = qobject_cast<ui::qt::GraphView*>(qt->graphWidget(panel, 2));
    ASSERT_NE(view, nullptr);
    constexpr int kPoints = 1000;
    std::vector<double> x(kPoints), y(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const auto k = static_cast<std::size_t>(i);
        x[k] = 1e-3 * i;
        y[k] = 1.0 + 0.2 * std::sin(0.005 * i);
        if (i == 200) y[k] = 3.0;                                         // one-point spike
        if (i >= 398 && i <= 402) y[k] = 0.2 + 0.15 * std::abs(i - 400);  // narrow dip
        if (i >= 500 && i < 700) y[k] += 0.8;                             // step up and down
        if (i >= 800 && i < 900) y[k] += 0.3 * std::sin(1.3 * i);         // oscillation, several per column
    }
    for (int style : {ui::LINE_SOLID, ui::LINE_DASH}) {
        SCOPED_TRACE(style == ui::LINE_SOLID ? "solid" : "dashed");
        ui::DeleteGraphPlot(panel, 2, -1, true);
        ASSERT_GT(ui::PlotXY(panel, 2, x.data(), y.data(), kPoints, ui::FAT_LINE, 0, style, 0x0000FF), 0);
        QImage reference, thinned;
        QRect area;
        long long stroked[2];
        DrawBoth(view, reference, thinned, area, stroked);
        EXPECT_EQ(stroked[0], kPoints);
        if (style == ui::LINE_SOLID) {
            EXPECT_EQ(stroked[1], kPoints);
        } else {
            EXPECT_LT(stroked[1], kPoints / 2);
        }
        const Comparison c = Compare(reference, thinned, area);
        EXPECT_GT(c.inked, area.width());
        // A solid curve on the screen is drawn with every vertex, as before; a dashed one differs
        // in a few edge pixels.
        if (style == ui::LINE_SOLID) {
            EXPECT_EQ(c.differing, 0);
        } else {
            EXPECT_LE(c.differing, c.inked / 50) << "of " << c.inked << " inked pixels";
        }
        // The spike's tip: the topmost inked row of the whole plot area is the same.
        auto topRow = [&area](const QImage& im) {
            for (int yy = area.top(); yy <= area.bottom(); ++yy)
                for (int xx = area.left(); xx <= area.right(); ++xx)
                    if (Inked(im.pixel(xx, yy))) return yy;
            return -1;
        };
        auto bottomRow = [&area](const QImage& im) {
            for (int yy = area.bottom(); yy >= area.top(); --yy)
                for (int xx = area.left(); xx <= area.right(); ++xx)
                    if (Inked(im.pixel(xx, yy))) return yy;
            return -1;
        };
        EXPECT_NE(topRow(reference), -1);
        EXPECT_LE(std::abs(topRow(reference) - topRow(thinned)), 1);
        EXPECT_LE(std::abs(bottomRow(reference) - bottomRow(thinned)), 1);
    }
}

}  // namespace
