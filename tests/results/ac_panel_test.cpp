// The AC panel redraw: what each quantity ring draws from the stored amplitudes and phases, and
// how it sets the axes, switches and legend texts of its column.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/program_fixture.h"
#include "model/calculation_variables.h"
#include "model/ids_acpanel.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "results/ac_panel.h"
#include "ui/ui.h"

namespace {

// Node count for these tests. The filling loops write the first N entries of each array, and SetUp
// gives the mesh the same count, so a redraw takes in just the filled nodes.
constexpr int N = 5;

// Puts amplitudes and phases straight into the global ACplots, redraws, and reads the result back
// from the panel. The handles lie in groups of four slots per graph: 0 to 3 in graph 3 (top left),
// 4 to 7 in graph 1 (bottom left), 8 to 11 in graph 4 (top right), 12 to 15 in graph 2 (bottom
// right).
class ACPanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Clears stored values and plot handles together, so a test that fills only some arrays
        // finds zeros in the others.
        ACplots = ACPlots{};
        // The mesh size is global and outlives the test; TearDown puts it back before the base
        // class tears down.
        savedN_ = currentCalcVars.mesh.N;
        currentCalcVars.mesh.N = N;
        for (int i = 0; i < N; ++i) ACplots.x_um[i] = 0.1 * i;
    }
    void TearDown() override {
        currentCalcVars.mesh.N = savedN_;
        ACplots = ACPlots{};
        ProgramTest::TearDown();
    }
    // Both rings are set before a single commit. The event names the left ring, yet one call
    // redraws both columns, and the tests below rely on that.
    void Redraw(int left, int right) {
        ui::SetCtrlVal(acpanelhandle, ACPANEL_LEFT_QUANTITY, left);
        ui::SetCtrlVal(acpanelhandle, ACPANEL_RIGHT_QUANTITY, right);
        EXPECT_EQ(0, RedrawACPanel(acpanelhandle, ACPANEL_LEFT_QUANTITY, ui::EVENT_COMMIT, nullptr, N, 0));
    }
    // The y values of the curve in slot `slot` of ACplots.plothandles.
    std::vector<double> Curve(int graph, int slot) {
        // The handle is looked up in the graph the caller names, so a curve drawn in the wrong
        // graph fails here. The empty vector returned then keeps the null pointer from being read.
        const ui::PlotInfo* p = ui::GetPlotInfo(acpanelhandle, graph, ACplots.plothandles[slot]);
        EXPECT_NE(nullptr, p) << "slot " << slot;
        return p == nullptr ? std::vector<double>{} : p->y;
    }
    ui::AxisInfo Y(int graph) {
        ui::AxisInfo info;
        ui::GetAxisInfo(acpanelhandle, graph, ui::YAXIS, info);
        return info;
    }
    std::string Text(int control) {
        std::string s;
        ui::GetCtrlVal(acpanelhandle, control, s);
        return s;
    }
    int savedN_ = 0;
};

// Gives all four current components the same amplitude and phase, so one expected value holds for
// each of the four curves in a graph.
void FillCurrents(double amplitude, double phase) {
    for (int i = 0; i < N; ++i) {
        for (NodeArray* a :
             {&ACplots.jn_amplitude, &ACplots.jp_amplitude, &ACplots.jdispl_amplitude, &ACplots.j_amplitude})
            (*a)[i] = amplitude;
        for (NodeArray* a : {&ACplots.jn_phase, &ACplots.jp_phase, &ACplots.jdispl_phase, &ACplots.j_phase})
            (*a)[i] = phase;
    }
}

TEST_F(ACPanel, RealAndImaginaryPartsFollowFromAmplitudeAndPhase) {
    struct Case {
        double amplitude, phase, real, imaginary;
    };
    // Real part is amplitude times cosine, imaginary part amplitude times sine: 2 at 60 degrees
    // gives 2 * 0.5 = 1 and 2 * 0.8660254 = 1.7320508. With zero amplitude both parts must be zero
    // whatever the phase.
    const Case cases[] = {
        {2.0, 60.0, 1.0000000, 1.7320508},
        {1.0, 90.0, 0.0, 1.0},
        {0.0, 37.0, 0.0, 0.0},
        {0.0, -150.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        FillCurrents(c.amplitude, c.phase);
        Redraw(1, 1);
        for (int k = 0; k < 4; ++k) {
            for (double v : Curve(ACPANEL_GRAPH_3, k)) EXPECT_NEAR(c.real, v, 5e-8);
            // Slot 4 + k is the imaginary part of the component whose real part is in slot k.
            for (double v : Curve(ACPANEL_GRAPH_1, 4 + k)) EXPECT_NEAR(c.imaginary, v, 5e-8);
            for (double v : Curve(ACPANEL_GRAPH_4, 8 + k)) EXPECT_NEAR(c.real, v, 5e-8);
        }
    }
    // Amplitude 1 at 90 degrees: the real part is zero to rounding.
    FillCurrents(1.0, 90.0);
    Redraw(1, 0);
    // The cosine of pi/2 in double precision is about 6e-17, well inside this bound. A pi cut to
    // 3.14159265 would leave about 1.8e-9, which the 5e-8 tolerance above would let through.
    for (double v : Curve(ACPANEL_GRAPH_3, 0)) EXPECT_LE(std::fabs(v), 1e-15);
}

TEST_F(ACPanel, ChargeMagnitudesOnLogarithmicAxesSpanTheDrawnValues) {
    for (int i = 0; i < N; ++i) {
        ACplots.n_amplitude[i] = 3.0;
        // At -120 degrees both parts are negative: 3 * cos = -1.5 and 3 * sin = -2.598. Mode 5
        // must therefore draw their absolute values to have anything to show on a logarithmic
        // axis.
        ACplots.n_phase[i] = -120.0;
        ACplots.p_amplitude[i] = 3e9 + i;
        ACplots.rho_defect_amplitude[i] = 7e13;
        ACplots.rho_total_amplitude[i] = 1e11;
    }
    Redraw(5, 5);
    EXPECT_NEAR(1.5, Curve(ACPANEL_GRAPH_3, 0)[2], 1e-12);
    EXPECT_NEAR(2.5980762, Curve(ACPANEL_GRAPH_1, 4)[2], 5e-8);
    EXPECT_NEAR(1.5, Curve(ACPANEL_GRAPH_4, 8)[2], 1e-12);
    // Lifts n above p, so that the smallest drawn amplitude becomes p at node 0, 3e9, and the
    // largest the defect charge, 7e13. With the earlier n of 3 the range would have started at 3.
    for (int i = 0; i < N; ++i) ACplots.n_amplitude[i] = 5e9;
    Redraw(5, 4);
    // Mode 4 on the right: amplitudes from 3e9 to 7e13, exactly the manual range.
    const ui::AxisInfo top = Y(ACPANEL_GRAPH_4);
    EXPECT_EQ(ui::MANUAL, top.scaling);
    EXPECT_EQ(3e9, top.min);
    EXPECT_EQ(7e13, top.max);
    EXPECT_EQ(ui::MAP_LOG, top.map);
    EXPECT_EQ(ui::FORMAT_SCIENTIFIC, top.format);
    EXPECT_EQ(-1, top.precision);
    int on = -1;
    ui::GetCtrlVal(acpanelhandle, ACPANEL_TOP_RIGHT_LINLOG, on);
    EXPECT_EQ(1, on);
    // Its phases on a linear axis from -180 to 180 with one decimal, switch hidden.
    const ui::AxisInfo phase = Y(ACPANEL_GRAPH_2);
    EXPECT_EQ(ui::MAP_LINEAR, phase.map);
    EXPECT_EQ(ui::MANUAL, phase.scaling);
    EXPECT_EQ(-180.0, phase.min);
    EXPECT_EQ(180.0, phase.max);
    EXPECT_EQ(ui::FORMAT_DECIMAL, phase.format);
    EXPECT_EQ(1, phase.precision);
    // Starts at -1, which is neither hidden nor shown, so a read that leaves it untouched fails
    // the check.
    int visible = -1;
    ui::GetCtrlAttributeInt(acpanelhandle, ACPANEL_BOTTOM_RIGHT_LINLOG, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(0, visible);
    // Mode 5 on the left: both graphs logarithmic, the bottom switch shown and set.
    EXPECT_EQ(ui::MAP_LOG, Y(ACPANEL_GRAPH_1).map);
    ui::GetCtrlAttributeInt(acpanelhandle, ACPANEL_BOTTOM_LEFT_LINLOG, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(1, visible);
    ui::GetCtrlVal(acpanelhandle, ACPANEL_BOTTOM_LEFT_LINLOG, on);
    EXPECT_EQ(1, on);

    // A zero amplitude cannot bound a logarithmic axis: the automatic scaling stays.
    ACplots.p_amplitude[0] = 0.0;
    // One zero among the twenty drawn amplitudes is enough. This graph had a manual range after
    // the previous redraw, so the redraw must also bring it back to automatic scaling.
    Redraw(5, 4);
    EXPECT_EQ(ui::AUTOSCALE, Y(ACPANEL_GRAPH_4).scaling);
}

// Mode 2 (amplitude and phase) is on the left and mode 3 (real and imaginary part) on the right.
// Potentials have no total, so the fourth slot of each graph's group stays 0 and its legend text
// is emptied.
TEST_F(ACPanel, PotentialsDrawThreeCurvesAndEmptyTheTotalLabel) {
    FillCurrents(1.0, 10.0);
    Redraw(2, 3);
    for (int slot : {3, 7, 11, 15}) EXPECT_EQ(0, ACplots.plothandles[slot]) << slot;
    for (int graph : {ACPANEL_GRAPH_1, ACPANEL_GRAPH_2, ACPANEL_GRAPH_3, ACPANEL_GRAPH_4})
        EXPECT_EQ(3u, ui::GetGraphPlots(acpanelhandle, graph).size());
    EXPECT_EQ("", Text(ACPANEL_LEFT_TOTAL));
    EXPECT_EQ("", Text(ACPANEL_RIGHT_TOTAL));
    EXPECT_EQ("Psi", Text(ACPANEL_LEFT_THIRD));
    EXPECT_EQ("EFn", Text(ACPANEL_RIGHT_ELECTRONS));
    EXPECT_EQ("Psi, Fn and Fp (amplitude)", ui::GetGraphTitle(acpanelhandle, ACPANEL_GRAPH_3));
    EXPECT_EQ("Psi, Fn and Fp (phase)", ui::GetGraphTitle(acpanelhandle, ACPANEL_GRAPH_1));
    EXPECT_EQ("Psi, Fn and Fp (imag. part)", ui::GetGraphTitle(acpanelhandle, ACPANEL_GRAPH_2));
    EXPECT_EQ("units kT/q", Y(ACPANEL_GRAPH_2).name);

    // Going back to currents on the left must restore the texts and the fourth curve that the
    // potentials removed. Only slots 0 to 7 are checked, as the right column still shows
    // potentials.
    Redraw(0, 3);
    EXPECT_EQ("total", Text(ACPANEL_LEFT_TOTAL));
    EXPECT_EQ("displacement", Text(ACPANEL_LEFT_THIRD));
    EXPECT_EQ(4u, ui::GetGraphPlots(acpanelhandle, ACPANEL_GRAPH_3).size());
    for (int slot = 0; slot < 8; ++slot) EXPECT_GT(ACplots.plothandles[slot], 0) << slot;
    EXPECT_EQ("Current density (amplitude)", ui::GetGraphTitle(acpanelhandle, ACPANEL_GRAPH_3));
    EXPECT_EQ("Current density (phase)", ui::GetGraphTitle(acpanelhandle, ACPANEL_GRAPH_1));
    EXPECT_EQ("mA/cm2", Y(ACPANEL_GRAPH_3).name);
    EXPECT_EQ("degrees", Y(ACPANEL_GRAPH_1).name);
}

// Covers modes 1, 4 and 5 in both columns; titles of modes 0, 2 and 3 are checked in the
// potentials test. No array is filled, so titles and axis names must not depend on the data.
TEST_F(ACPanel, TitlesAndAxisNamesOfEveryMode) {
    struct Case {
        int mode;
        const char *top, *topName, *bottom, *bottomName;
    };
    const Case cases[] = {
        {1, "Current density (real part)", "mA/cm2", "Current density (imag.part)", "mA/cm2"},
        {4, "Charge density (amplitude)", "1/cm3", "Charge density (phase)", "degrees"},
        {5, "|Charge density (real part)|", "1/cm3", "|Charge density (imaginary part)|", "1/cm3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Redraw(c.mode, c.mode);
        for (int graph : {ACPANEL_GRAPH_3, ACPANEL_GRAPH_4}) {
            EXPECT_EQ(c.top, ui::GetGraphTitle(acpanelhandle, graph));
            EXPECT_EQ(c.topName, Y(graph).name);
        }
        for (int graph : {ACPANEL_GRAPH_1, ACPANEL_GRAPH_2}) {
            EXPECT_EQ(c.bottom, ui::GetGraphTitle(acpanelhandle, graph));
            EXPECT_EQ(c.bottomName, Y(graph).name);
        }
    }
}

TEST_F(ACPanel, OtherEventsPanelsAndRingValuesDrawNothing) {
    FillCurrents(1.0, 0.0);
    Redraw(0, 0);
    const int before = ACplots.plothandles[0];
    EXPECT_EQ(0, RedrawACPanel(acpanelhandle, ACPANEL_LEFT_QUANTITY, ui::EVENT_VAL_CHANGED, nullptr, 0, 0));
    // Control and event are the right ones here; only the panel differs, so the callback has to
    // compare the panel too.
    EXPECT_EQ(0, RedrawACPanel(ebpanelhandle, ACPANEL_LEFT_QUANTITY, ui::EVENT_COMMIT, nullptr, 0, 0));
    EXPECT_EQ(before, ACplots.plothandles[0]);
    EXPECT_EQ(4u, ui::GetGraphPlots(acpanelhandle, ACPANEL_GRAPH_3).size());

    // A ring value outside 0 to 5: that column is empty and its slots 0.
    ui::SetCtrlVal(acpanelhandle, ACPANEL_LEFT_QUANTITY, 7);
    int read = 0;
    ui::GetCtrlVal(acpanelhandle, ACPANEL_LEFT_QUANTITY, read);
    // The ring may not take a value outside its list. The checks apply only when 7 reads back,
    // since otherwise the callback would see an ordinary mode.
    if (read == 7) {
        EXPECT_EQ(0, RedrawACPanel(acpanelhandle, ACPANEL_LEFT_QUANTITY, ui::EVENT_COMMIT, nullptr, 0, 0));
        for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(0, ACplots.plothandles[slot]);
        EXPECT_TRUE(ui::GetGraphPlots(acpanelhandle, ACPANEL_GRAPH_3).empty());
        // The right ring is still at 0, so an invalid left value must not cost the right column
        // its four curves.
        EXPECT_EQ(4u, ui::GetGraphPlots(acpanelhandle, ACPANEL_GRAPH_4).size());
    }
}

TEST_F(ACPanel, TheRingsRedrawThroughTheResource) {
    // The callback has to be registered before the event is dispatched. The other tests call
    // RedrawACPanel directly and would not notice a missing registration.
    RegisterACPanelCallbacks();
    FillCurrents(2.0, 60.0);
    ui::SetCtrlVal(acpanelhandle, ACPANEL_RIGHT_QUANTITY, 1);
    EXPECT_EQ(0, ui::DispatchControlEvent(acpanelhandle, ACPANEL_RIGHT_QUANTITY, ui::EVENT_COMMIT));
    EXPECT_NEAR(1.0, Curve(ACPANEL_GRAPH_4, 8)[0], 1e-12);
}

}  // namespace
