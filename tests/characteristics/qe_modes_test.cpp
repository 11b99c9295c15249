// The QE panel's display modes: ordinate quantities, abscissae, absolute values and the y range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characteristics/qe_modes_panel.h"
#include "model/ids_qepanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "tests/characteristics/display_fixture.h"

namespace {

// Checks what the QE panel draws for the settings of its controls. The helpers append simulation
// records with a small QE curve, set the quantity, abscissa and absolute controls, and call the
// panel's callback directly; the tests then read back the curves, axis names, y range, list
// entries and plot handles. Setting a control does not redraw by itself, so the settings have to
// come before the callback. The expected numbers are worked out by hand from a QE given in per
// cent.
constexpr int kColour = 0x123456;

class QEModes : public displaytest::DisplayTest {
protected:
    // ndone equals npoints, so the record stands for a completed sweep. Tests keep the returned
    // reference while they append further records, so Append must leave the earlier records where
    // they are.
    static SimulationRecord& QECurve(const std::vector<double>& lambda, const std::vector<double>& hv,
                                     const std::vector<double>& qe) {
        SimulationRecord& r = Append(REQUEST_QE);
        r.requests[REQUEST_QE].npoints = static_cast<int>(qe.size());
        r.requests[REQUEST_QE].ndone = static_cast<int>(qe.size());
        r.qe_as = lambda;
        r.hv_as = hv;
        r.qe = qe;
        r.qecolour = kColour;
        return r;
    }
    // hv = 1239.84 / lambda.
    static SimulationRecord& ThreePoints() { return QECurve({413.3, 619.9, 826.6}, {3.0, 2.0, 1.5}, {50, 80, 40}); }
    // ASSERT_GE returns from this helper only: after a failed set the failure is recorded, but the
    // calling test goes on.
    static void Set(int control, int value) { ASSERT_GE(ui::SetCtrlVal(qepanelhandle, control, value), 0); }
    // The redraw depends on all three controls, so they are set before the one callback; fired is
    // the control that the callback is told has been operated.
    static void Show(int mode, int abscissa = 1, int absolute = 0, int fired = QEPANEL_QUANTITY) {
        Set(QEPANEL_QUANTITY, mode);
        Set(QEPANEL_PLOT_ABSCISSA, abscissa);
        Set(QEPANEL_ABSOLUTE, absolute);
        ToggleQEmode(qepanelhandle, fired, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    // These are pointers to plots, not copies, so the derivative test fetches them again after a
    // change of abscissa redraws the panel.
    static std::vector<const ui::PlotInfo*> Drawn() { return Curves(qepanelhandle, QEPANEL_GRAPH); }
    // The limits are compared for manual scaling only; with any other scaling min and max are
    // ignored, and callers pass zeros for them.
    static void ExpectRange(int scaling, double min, double max) {
        int s = -1;
        double lo = 0.0, hi = 0.0;
        ui::GetAxisRange(qepanelhandle, QEPANEL_GRAPH, ui::YAXIS, s, lo, hi);
        EXPECT_EQ(scaling, s);
        if (scaling == ui::MANUAL) {
            EXPECT_EQ(min, lo);
            EXPECT_EQ(max, hi);
        }
    }
    // Looks from the end of the list because the derivative is its last entry, whose label and
    // value change with the abscissa. An entry inserted at index 0 does not disturb this.
    static std::string LastEntry(int& value) {
        int count = 0;
        ui::GetNumListItems(qepanelhandle, QEPANEL_QUANTITY, count);
        std::string label;
        ui::GetLabelFromIndex(qepanelhandle, QEPANEL_QUANTITY, count - 1, label);
        ui::Value v;
        ui::GetValueFromIndex(qepanelhandle, QEPANEL_QUANTITY, count - 1, v);
        value = std::get<int>(v);
        return label;
    }
};

// One quantity and what the panel must show for it on the ThreePoints curve. The field top counts
// only for manual scaling, and offText is read only where switchShown is 1.
struct ModeCase {
    const char* name;
    int mode;
    std::vector<double> expected;
    const char* title;
    int scaling;  // with the fast-scale switch off
    double top;
    int switchShown;
    const char* offText;
};

class QEOrdinate : public QEModes, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(QEOrdinate, FollowsTheQuantity) {
    const ModeCase c = GetParam();
    SimulationRecord& r = ThreePoints();
    // Values outside the shipped entries act as the QE in per cent.
    if (c.mode == 4 || c.mode == 12) ui::InsertListItem(qepanelhandle, QEPANEL_QUANTITY, 0, "other", c.mode);
    // The switch has to be off before the redraw, since it overrides the fixed range that the
    // table expects for the plain quantities.
    Set(QEPANEL_FAST_SCALE, 0);
    Show(c.mode);
    const auto drawn = Drawn();
    ASSERT_EQ(1u, drawn.size());
    ASSERT_EQ(3u, drawn[0]->y.size());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.expected[i], drawn[0]->y[i], 1e-5) << i;
    EXPECT_EQ((std::vector<double>{413.3, 619.9, 826.6}), drawn[0]->x);
    EXPECT_EQ(kColour, drawn[0]->color);
    EXPECT_EQ(ui::FAT_LINE, drawn[0]->plotStyle);
    // The record must hold the handle of the plot just drawn, not one from an earlier drawing.
    EXPECT_EQ(drawn[0]->handle, r.qeplothandle);
    EXPECT_EQ(c.title, AxisName(qepanelhandle, QEPANEL_GRAPH, ui::YAXIS));
    EXPECT_EQ("wavelength (nm)", AxisName(qepanelhandle, QEPANEL_GRAPH, ui::XAXIS));
    ExpectRange(c.scaling, 0.0, c.top);
    EXPECT_EQ(c.switchShown, Attribute(qepanelhandle, QEPANEL_FAST_SCALE, ui::ATTR_VISIBLE));
    // Only the plain QE, in per cent or as a fraction, offers the switch; the off text names the
    // fixed range that applies without it.
    if (c.switchShown == 1) {
        ui::Value off;
        ui::GetCtrlAttribute(qepanelhandle, QEPANEL_FAST_SCALE, ui::ATTR_OFF_TEXT, off);
        EXPECT_EQ(std::string(c.offText), std::get<std::string>(off));
        // With the switch on both plain quantities scale themselves.
        Set(QEPANEL_FAST_SCALE, 1);
        Show(c.mode);
        ExpectRange(ui::AUTOSCALE, 0.0, 0.0);
    }
}

// Every quantity except the per cent ones starts from QE / 100. For the point 50 % at 3.0 eV:
// squared 0.25, times hv 1.5, that product squared 2.25, over hv 0.1667. The normalised curve
// divides by the largest QE, 50 / 80 = 0.625, and so has a fixed top of 1 without needing the
// switch.
INSTANTIATE_TEST_SUITE_P(
    Cases, QEOrdinate,
    ::testing::Values(
        ModeCase{"Percent", 0, {50, 80, 40}, "QE (%)", ui::MANUAL, 100.0, 1, "0 - 100 %"},
        ModeCase{"Four", 4, {50, 80, 40}, "QE (%)", ui::MANUAL, 100.0, 1, "0 - 100 %"},
        ModeCase{"Twelve", 12, {50, 80, 40}, "QE (%)", ui::MANUAL, 100.0, 1, "0 - 100 %"},
        ModeCase{"Squared", 1, {0.25, 0.64, 0.16}, "QE\xB2 (-)", ui::AUTOSCALE, 0, 0, ""},
        ModeCase{"EnergyTimesQE", 2, {1.5, 1.6, 0.6}, "hv x QE (eV)", ui::AUTOSCALE, 0, 0, ""},
        ModeCase{"SquaredProduct", 3, {2.25, 2.56, 0.36}, "(hv x QE)\xB2 (eV\xB2)", ui::AUTOSCALE, 0, 0, ""},
        ModeCase{"Fraction", 5, {0.5, 0.8, 0.4}, "QE (-)", ui::MANUAL, 1.0, 1, "0 - 1"},
        ModeCase{"Normalised", 6, {0.625, 1.0, 0.5}, "normalised QE (-)", ui::MANUAL, 1.0, 0, ""},
        ModeCase{"SpectralResponse", 9, {0.5 / 3.0, 0.4, 0.4 / 1.5}, "QE/hv = SR (A/W)", ui::AUTOSCALE, 0, 0, ""}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// The derivative is the slope of the parabola through three neighbouring points: for QE 50, 80, 40
// % at 400, 600, 800 nm, QE = 80 - 0.025 (x - 600) - 0.000875 (x - 600)^2 %.
TEST_F(QEModes, DerivativeFollowsTheAbscissa) {
    SimulationRecord& r = QECurve({400, 600, 800}, {3.0996, 2.0664, 1.5498}, {50, 80, 40});
    Show(7);
    auto drawn = Drawn();
    ASSERT_EQ(1u, drawn.size());
    // In per cent per nm the parabola's slope is -0.025 - 0.00175 (x - 600): 0.325 at 400 nm,
    // -0.025 at 600 nm and -0.375 at 800 nm. The factor 0.01 turns these into slopes of the QE
    // fraction.
    const double expected[] = {0.00325, -0.00025, -0.00375};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], drawn[0]->y[i], 1e-12) << i;
    EXPECT_EQ("dQE/dlambda (1/nm)", AxisName(qepanelhandle, QEPANEL_GRAPH, ui::YAXIS));
    int value = 0;
    EXPECT_EQ("derivative dQE / dlambda (1/nm)", LastEntry(value));
    EXPECT_EQ(7, value);

    // Photon energy: the last entry and the selected value follow, the points are marked.
    Set(QEPANEL_PLOT_ABSCISSA, 0);
    // Only the abscissa was set here and the quantity control still holds 7, so the callback
    // itself has to exchange the list entry and move the selection to 8.
    ToggleQEmode(qepanelhandle, QEPANEL_PLOT_ABSCISSA, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ("derivative dQE / dhv (1/eV)", LastEntry(value));
    EXPECT_EQ(8, value);
    int selected = 0;
    ui::GetCtrlVal(qepanelhandle, QEPANEL_QUANTITY, selected);
    EXPECT_EQ(8, selected);
    EXPECT_EQ("dQE/dhv (1/eV)", AxisName(qepanelhandle, QEPANEL_GRAPH, ui::YAXIS));
    EXPECT_EQ("photon energy (eV)", AxisName(qepanelhandle, QEPANEL_GRAPH, ui::XAXIS));
    drawn = Drawn();
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(r.hv_as, drawn[0]->x);
    EXPECT_EQ(ui::CONNECTED_POINTS, drawn[0]->plotStyle);
    EXPECT_EQ(ui::POINT_EMPTY_SQUARE, drawn[0]->pointStyle);
    // The middle slope over photon energy: the chord slope of the outer points is exact for the
    // middle point of a parabola only on a uniform grid, so compare with the three-point formula.
    const double x0 = 3.0996, x1 = 2.0664, x2 = 1.5498;
    // The energies descend in unequal steps of -1.0332 and -0.5166 eV. The chord slopes -29.04 and
    // 77.43 % per eV count 1/3 and 2/3, the nearer neighbour more, which gives 41.94 % per eV, or
    // 0.4194 per eV after the factor 0.01.
    const double slope = -50 * (x2 - x1) / ((x2 - x0) * (x1 - x0)) + 80 * (x2 + x0 - 2 * x1) / ((x1 - x0) * (x2 - x1)) +
                         40 * (x1 - x0) / ((x2 - x1) * (x2 - x0));
    EXPECT_NEAR(0.01 * slope, drawn[0]->y[1], 1e-12);

    Set(QEPANEL_PLOT_ABSCISSA, 1);
    // Going back must restore label, value and selection, so the exchange works in both
    // directions.
    ToggleQEmode(qepanelhandle, QEPANEL_PLOT_ABSCISSA, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ("derivative dQE / dlambda (1/nm)", LastEntry(value));
    EXPECT_EQ(7, value);
    ui::GetCtrlVal(qepanelhandle, QEPANEL_QUANTITY, selected);
    EXPECT_EQ(7, selected);
}

TEST_F(QEModes, TwoPointsGiveTheChordSlopeAndMagnitudesAreTitled) {
    QECurve({400, 600}, {3.0996, 2.0664}, {50, 80});
    QECurve({400, 600, 800}, {3.0996, 2.0664, 1.5498}, {50, 80, 40});
    Show(7, 1, 1);
    const auto drawn = Drawn();
    ASSERT_EQ(2u, drawn.size());
    // Two points allow no parabola, so both get the chord slope: (80 - 50) / 200 nm = 0.15 % per
    // nm, or 0.0015 per nm.
    EXPECT_NEAR(0.0015, drawn[0]->y[0], 1e-12);
    EXPECT_NEAR(0.0015, drawn[0]->y[1], 1e-12);
    for (double v : drawn[1]->y) EXPECT_GE(v, 0.0);
    // The slope at 800 nm is -0.00375, so this value shows that the magnitude is taken after
    // differentiating.
    EXPECT_NEAR(0.00375, drawn[1]->y[2], 1e-12);
    EXPECT_EQ("|dQE/dlambda| (1/nm)", AxisName(qepanelhandle, QEPANEL_GRAPH, ui::YAXIS));
}

TEST_F(QEModes, RecordsWithoutACurveArePassedOverAndRedrawsDoNotDuplicate) {
    SimulationRecord& cut = Append(REQUEST_QE);
    cut.requests[REQUEST_QE].npoints = 3;
    // A stale handle on a record that has no QE values: the redraw must reset it to NO_PLOT.
    cut.qeplothandle = 4321;
    SimulationRecord& r = ThreePoints();
    // No positive QE: drawn as zeros, never divided by its largest value.
    SimulationRecord& dark = QECurve({400, 600}, {3.0996, 2.0664}, {0.0, -1.0});
    Show(6);
    // The second redraw must replace the first one's curves; if it added to them, four plots would
    // be found instead of two.
    Show(6);
    const auto drawn = Drawn();
    ASSERT_EQ(2u, drawn.size());
    EXPECT_EQ(ui::NO_PLOT, cut.qeplothandle);
    EXPECT_EQ(drawn[0]->handle, r.qeplothandle);
    EXPECT_EQ(drawn[1]->handle, dark.qeplothandle);
    EXPECT_EQ((std::vector<double>{0.0, 0.0}), drawn[1]->y);
    // Other events change nothing.
    Set(QEPANEL_QUANTITY, 1);
    // The control already holds quantity 1, but without a commit event the axis title and the plot
    // handle must stay those of the normalised curve.
    ToggleQEmode(qepanelhandle, QEPANEL_QUANTITY, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_EQ("normalised QE (-)", AxisName(qepanelhandle, QEPANEL_GRAPH, ui::YAXIS));
    EXPECT_EQ(drawn[0]->handle, r.qeplothandle);
}

TEST_F(QEModes, TheFastScaleSwitchSetsTheRangeOfThePlainQuantities) {
    struct Case {
        int mode, on, scaling;
        double top;
    } cases[] = {
        {5, 0, ui::MANUAL, 1.0}, {0, 0, ui::MANUAL, 100.0}, {0, 1, ui::AUTOSCALE, 0.0}, {5, 1, ui::AUTOSCALE, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.on);
        Set(QEPANEL_QUANTITY, c.mode);
        Set(QEPANEL_FAST_SCALE, c.on);
        // A range that none of the cases expects, so that a callback that does nothing can be told
        // from one that sets the range.
        ui::SetAxisRange(qepanelhandle, QEPANEL_GRAPH, ui::YAXIS, ui::MANUAL, -7.0, 7.0);
        fastScaleQE(qepanelhandle, QEPANEL_FAST_SCALE, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
        ExpectRange(ui::MANUAL, -7.0, 7.0);
        // No record is appended in this test: the range follows from the selected quantity and the
        // switch alone, without a curve to scale to.
        fastScaleQE(qepanelhandle, QEPANEL_FAST_SCALE, ui::EVENT_COMMIT, nullptr, 0, 0);
        ExpectRange(c.scaling, 0.0, c.top);
    }
}

}  // namespace
