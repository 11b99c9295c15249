// The curve-fitting results graph: the choices of its two rings, the curves and legend of each
// view, the short axis titles, and on the panel the copy of a measurement graph in place of the
// results graph.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fitting/curve_fitter.h"
#include "fitting/results_graph.h"
#include "fitting/results_graph_panel.h"
#include "graphs/curve_identification_panel.h"
#include "graphs/scale_popup_panel.h"
#include "model/curve_fitter.h"
#include "model/ids_curvefitplotpanel.h"
#include "model/ids_ivpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "tests/support/program_fixture.h"
#include "ui/ui.h"

namespace {

// Builds synthetic fits whose histories follow simple formulas, so that each expected number can
// be worked out by hand. The plain tests pass such a record to the choice lists, the name
// shortener and the view builder; the builder returns titles, ranges and legend, and leaves its
// curves as a linked list in the record. The panel test loads a fit into the global fitter
// instead, and drives the rings through their callback. That fixture resets the globals it
// touched, so its state does not carry over.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// A fit of two parameters (the first logarithmic) and `m` measurements, trials 0 to `last` run.
CurveFitter Fit(int m, int last, const std::vector<int>& types = {}) {
    CurveFitter cf;
    InitialiseCurveFitterRecord(cf);
    cf.nparameters = cf.nindependent = 2;
    cf.nmeasurements = m;
    cf.maxsteps = 10;
    cf.logarithmic = {1, 0};
    cf.parametername[0] = "radiative recombination coefficient [cm3/s]:\t1e-10";
    cf.parametername[1] = "Rs [Ohm cm2]:\t1";
    // The loop below writes the histories by index and does not grow them, so the reset has to
    // come first. It also overwrites trial 0: the second parameter then begins at 0.0, not at the
    // start value 1.0 given here.
    ResetCurveFitHistories(cf, {1e-10, 1.0});
    for (int i = 0; i <= last; ++i) {
        cf.running.parameter[0][At(i)] = 1e-10 * (i + 1);
        cf.running.parameter[1][At(i)] = 0.5 * i;
        // Measurement k of trial i gets 0.1 / (i + 1) / (k + 1). Tests that compare exactly must
        // divide in this same order, or rounding could differ in the last bit.
        for (int k = 0; k < m; ++k) cf.running.ChiSq[At(k)][At(i)] = 0.1 / (i + 1) / (k + 1);
        cf.running.ChiSqTotal[At(i)] = 0.05 / (i + 1);
    }
    for (int k = 0; k < m; ++k) {
        // Measurements beyond the end of `types` get type 2, so an empty list makes them all type
        // 2.
        cf.measurement[At(k)].type = k < static_cast<int>(types.size()) ? types[At(k)] : 2;
        cf.measurement[At(k)].file = "/lab/run" + std::to_string(k) + ".iv";
    }
    // Both counters are equal, so the record holds no partial trial; the number of points per
    // curve is `last` + 1.
    cf.running.iteration = cf.running.lastcomplete = last;
    return cf;
}

std::vector<int> Values(const CurveFitChoices& c) {
    std::vector<int> v;
    for (const auto& e : c) v.push_back(e.second);
    return v;
}

// An ordinate value is 100 + parameter, 200 + measurement, 300 for the total or 400 for all
// chi-squares, counted from 0, while the labels count from 1. The parameter already on the
// abscissa is left out, a single measurement gets neither 300 nor 400, and a measurement abscissa
// such as 202 leaves the list empty.
TEST(FitResultsRings, OrdinateChoicesFollowTheAbscissa) {
    struct Case {
        int measurements, abscissa;
        std::vector<int> values;
    };
    for (const Case& c : {Case{1, 0, {100, 101, 200}}, Case{2, 0, {100, 101, 200, 201, 300, 400}},
                          Case{2, 100, {101, 200, 201, 300, 400}}, Case{1, 101, {100, 200}}, Case{2, 202, {}}}) {
        EXPECT_EQ(c.values, Values(CurveFitOrdinateChoices(Fit(c.measurements, 1), c.abscissa)))
            << c.measurements << " " << c.abscissa;
    }
    const auto two = CurveFitOrdinateChoices(Fit(2, 1), 0);
    EXPECT_EQ("parameter 1: radiative recombination coefficient [cm3/s]:\t1e-10", two[0].first);
    EXPECT_EQ("ChiSq of measurement 2: run1.iv", two[3].first);
    EXPECT_EQ("Total ChiSq of all measurements", two[4].first);
    EXPECT_EQ("All ChiSq (of individual measurements, and total)", two[5].first);
}

// On the abscissa the 200 range carries the measurement type, not its index. Types 2, 9, 2
// therefore give 202 and 209 only, each named after the first file of that type.
TEST(FitResultsRings, OneAbscissaEntryPerMeasurementType) {
    const auto c = CurveFitAbscissaChoices(Fit(3, 1, {2, 9, 2}));
    EXPECT_EQ((std::vector<int>{0, 100, 101, 202, 209}), Values(c));
    EXPECT_EQ("iteration index", c[0].first);
    EXPECT_EQ("All I(V) measurements (first: run0.iv)", c[3].first);
    EXPECT_EQ("All C (f) measurements (first: run1.iv)", c[4].first);
}

TEST(FitResultsNames, ShortNameIsTheTailBeforeTheColon) {
    const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    struct Case {
        std::string name, shortname;
    };
    // At most 29 characters remain: the 40-character name loses its first 11, the 44-character one
    // without a colon its first 15.
    for (const Case& c :
         {Case{"acceptor density [1/cm3]:\t1e16", "acceptor density [1/cm3]"}, Case{forty + ":\t2", forty.substr(11)},
          Case{forty + "EFGH", (forty + "EFGH").substr(15)}, Case{"", ""}}) {
        // Starts non-empty so that the empty name shows that the old text is overwritten.
        std::string s = "x";
        ShortBPName(s, c.name);
        EXPECT_EQ(c.shortname, s) << c.name;
        EXPECT_LE(s.size(), 29u);
    }
}

TEST(FitResultsView, CurvesOfEveryTrialAgainstTheIterationOrAParameter) {
    CurveFitter cf = Fit(1, 5);
    CurveFitView v = BuildCurveFitView(cf, CF_AXIS_ITERATION, CF_AXIS_PARAMETER + 0);
    ASSERT_TRUE(cf.plotlist);
    EXPECT_FALSE(cf.plotlist->next);
    EXPECT_EQ((std::vector<double>{0, 1, 2, 3, 4, 5}), cf.plotlist->xdata);
    EXPECT_EQ(6u, cf.plotlist->ydata.size());
    EXPECT_EQ(1, v.yMap);  // the parameter's own scale
    EXPECT_EQ(0, v.xMap);
    EXPECT_EQ("Curvefit parameter vs. iteration index", v.graphTitle);
    EXPECT_EQ("iteration index", v.xTitle);
    EXPECT_EQ("mbination coefficient [cm3/s]", v.yTitle);  // the last 29 characters of the name
    // A chi-square is always drawn on a logarithmic axis, against a linear parameter here.
    v = BuildCurveFitView(cf, CF_AXIS_PARAMETER + 1, CF_AXIS_MEASUREMENT + 0);
    EXPECT_EQ(1, v.yMap);
    // The axis scale follows the parameter's own logarithmic flag, which is 0 for the second
    // parameter.
    EXPECT_EQ(0, v.xMap);
    EXPECT_FALSE(v.xIsIteration);
    EXPECT_EQ((std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0, 2.5}), cf.plotlist->xdata);
    EXPECT_EQ(0.1, cf.plotlist->ydata[0]);
    EXPECT_EQ("run0.iv", v.yTitle);
    EXPECT_EQ("Chi-Square vs. curvefit parameter", v.graphTitle);
    // The range spans the second parameter's values, 0.5 * i for trials 0 to 5.
    EXPECT_EQ(0.0, v.xmin);
    EXPECT_EQ(2.5, v.xmax);
    EXPECT_TRUE(v.legend.empty());
}

TEST(FitResultsView, AllChiSquaresInTheirOwnColoursWithALegend) {
    CurveFitter cf = Fit(3, 2);
    const CurveFitView v = BuildCurveFitView(cf, CF_AXIS_ITERATION, CF_AXIS_ALL_CHISQ);
    // The total comes first with index 0 and colour 1; measurement k, counted from 0, has index k
    // + 1 and colour k + 2.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), v.colours);
    std::vector<int> indices;
    for (const CurveFitPlotItem* item = cf.plotlist.get(); item != nullptr; item = item->next.get()) {
        indices.push_back(item->index);
        EXPECT_EQ(3, item->npoints);
        EXPECT_EQ((std::vector<double>{0, 1, 2}), item->xdata);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), indices);
    EXPECT_EQ(0.1 / 3 / 3, cf.plotlist->next->next->next->ydata[2]);  // measurement 3, trial 3
    ASSERT_EQ(4u, v.legend.size());
    EXPECT_EQ(ColourEscape(kleur[1]) + "weighted <ChiSq.> of all meas.", v.legend[0].text);
    EXPECT_EQ(ColourEscape(kleur[4]) + "run2.iv", v.legend[3].text);
    EXPECT_EQ(4, v.legend[3].colour);
    // The colour is written as six hexadecimal digits, with the leading zeros kept.
    EXPECT_EQ(std::string("\x1b") + "fg00FF80", ColourEscape(0x00FF80));
    EXPECT_EQ("Chi-Square vs. iteration index", v.graphTitle);
    // With one measurement there is no legend.
    CurveFitter one = Fit(1, 2);
    EXPECT_TRUE(BuildCurveFitView(one, CF_AXIS_ITERATION, CF_AXIS_ALL_CHISQ).legend.empty());
}

TEST(FitResultsView, PlotListIsReplacedAndFreed) {
    CurveFitter cf = Fit(2, 1);
    BuildCurveFitView(cf, CF_AXIS_ITERATION, CF_AXIS_ALL_CHISQ);
    // A weak pointer does not keep the item alive, so its expiry proves that the second build
    // released the whole old chain.
    std::weak_ptr<CurveFitPlotItem> second = cf.plotlist->next;
    BuildCurveFitView(cf, CF_AXIS_ITERATION, CF_AXIS_TOTAL);
    EXPECT_TRUE(second.expired());
    ClearCurveFitPlotList(cf.plotlist);
    EXPECT_FALSE(cf.plotlist);
    CurveFitPlotItem item;
    item.title = "old";
    // Returns the number of points and clears what a reused item held before.
    EXPECT_EQ(4, InitialisePlotList(4, 2, &item));
    EXPECT_EQ((std::vector<double>(4, 0.0)), item.xdata);
    EXPECT_EQ("", item.title);
    EXPECT_EQ(2, item.index);
}

class FitResultsPanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterCurveFitResultsCallbacks();
        theCurveFitter = Fit(3, 4);
    }
    void TearDown() override {
        // Reset before the base teardown, so that a later test finds neither this fit nor a graph
        // copy marked as present.
        theCurveFitter = CurveFitter{};
        measurement_graph_duplicated = 0;
        programtest::ProgramTest::TearDown();
    }
    static int Attr(int control, int attr) {
        // Stays -1 if the attribute is not delivered, which matches neither 0 nor 1 in the checks.
        int v = -1;
        ui::GetCtrlAttributeInt(curvefitplotpanelhandle, control, attr, v);
        return v;
    }
    static void Choose(int ring, int value) {
        // The value has to be in the ring before the callback runs, as the callback is only told
        // which ring changed.
        ui::SetCtrlVal(curvefitplotpanelhandle, ring, value);
        RefreshCurveFitGraph(curvefitplotpanelhandle, ring, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
};

TEST_F(FitResultsPanel, MeasurementGraphCopyReplacesTheResultsGraphUntilTheNextView) {
    const int p = curvefitplotpanelhandle;
    show_curvefitting_panel(actiepanelhandle, 52, ui::EVENT_COMMIT, nullptr, 0, 0);
    Choose(CURVEFITPLOTPANEL_ORDINATE, CF_AXIS_ALL_CHISQ);
    const std::vector<int> plots = ui::GetGraphPlots(p, CURVEFITPLOTPANEL_GRAPH);
    ASSERT_EQ(4u, plots.size());
    EXPECT_EQ(1, Attr(CURVEFITPLOTPANEL_LEGEND, ui::ATTR_VISIBLE));
    int entries = 0;
    ui::GetNumListItems(p, CURVEFITPLOTPANEL_LEGEND, entries);
    EXPECT_EQ(4, entries);
    // The curves are found for the curve information by their handles.
    PlotListPoint point;
    ASSERT_NE(nullptr, curveFitPlotLookup);
    ASSERT_TRUE(curveFitPlotLookup(plots[1], 3, point));
    EXPECT_EQ(3.0, point.x);
    // Plot 1 is the first measurement, after the total; point 3 is trial index 3, hence 0.1 / 4 /
    // 1.
    EXPECT_EQ(0.1 / 4, point.y);
    EXPECT_EQ("run0.iv", point.yname);

    // Selects type 2, not the third measurement; all measurements of this fit have that type, so
    // the I-V panel's graph is the one copied.
    Choose(CURVEFITPLOTPANEL_ABSCISSA, CF_AXIS_MEASUREMENT + 2);
    EXPECT_EQ(1, measurement_graph_duplicated);
    EXPECT_EQ(ivpanelhandle, originalpanelh);
    EXPECT_EQ(IVPANEL_GRAPH, originalcontrol);
    EXPECT_EQ(0, Attr(CURVEFITPLOTPANEL_ORDINATE, ui::ATTR_VISIBLE));
    EXPECT_EQ(0, Attr(CURVEFITPLOTPANEL_GRAPH, ui::ATTR_VISIBLE));
    // Kept in a local so that the same control can be checked for removal after the next view.
    const int copy = duplicatecontrol;
    EXPECT_TRUE(ui::ControlExists(p, copy));
    EXPECT_EQ(Attr(CURVEFITPLOTPANEL_GRAPH, ui::ATTR_WIDTH), Attr(copy, ui::ATTR_WIDTH));

    Choose(CURVEFITPLOTPANEL_ABSCISSA, CF_AXIS_ITERATION);
    EXPECT_EQ(0, measurement_graph_duplicated);
    EXPECT_FALSE(ui::ControlExists(p, copy));
    EXPECT_EQ(1, Attr(CURVEFITPLOTPANEL_GRAPH, ui::ATTR_VISIBLE));
    EXPECT_EQ(1, Attr(CURVEFITPLOTPANEL_ORDINATE, ui::ATTR_VISIBLE));
}

}  // namespace
