// The current-density graph of the energy-band panel.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/program_fixture.h"
#include "hand_state.h"
#include "model/cell.h"
#include "model/diagnostics.h"
#include "model/ids_ebpanel.h"
#include "model/plot_arrays.h"
#include "model/run_flags.h"
#include "results/extraction_panel.h"
#include "solver/current_extraction.h"

using handstate::Build;
using handstate::HandState;

namespace {

// Sets the display switch and current sign to known values, since both are globals that the tests
// change. Plots returns the curve handles in drawing order, with the last one on top.
class CurrentDisplay : public programtest::ProgramTest {
protected:
    void SetUp() override {
        programtest::ProgramTest::SetUp();
        SuppressDisplayUpdating = 0;
        zonnecel.signJ = 1;
    }
    void TearDown() override {
        zonnecel.signJ = 1;
        programtest::ProgramTest::TearDown();
    }
    std::vector<int> Plots() const { return ui::GetGraphPlots(ebpanelhandle, EBPANEL_CURRENTS); }
    bool Visible(int control) const {
        int v = 0;
        ui::GetCtrlAttributeInt(ebpanelhandle, control, ui::ATTR_VISIBLE, v);
        return v != 0;
    }
};

// A uniform layer with a linear potential: constant densities leave no diffusion current, so the
// electrons carry a pure drift current, which is positive at every node.
HandState Drift() {
    HandState s = Build({{1e-6, 21}});
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        s.cv->psi[i] = -1.0 * s.cv->mesh.x[i];
        s.SetElectrons(i, 1e20);
        s.SetHoles(i, 1e18);
    }
    s.Finish();
    return s;
}

TEST_F(CurrentDisplay, EquilibriumGetsTheFixedRangeAndThreeCurves) {
    HandState s = Build({{1e-6, 11}});
    // Equal constant u and v mean no driving force, so the currents vanish and the axis gets a
    // fixed range instead of scaling to zero curves.
    for (int i = 0; i < 11; ++i) s.cv->u[i] = s.cv->v[i] = 1.0;
    s.Finish();
    extraheer_stroom(s.cv.get(), 0);
    int scaling = -1;
    double lo = 0, hi = 0;
    ui::GetAxisRange(ebpanelhandle, EBPANEL_CURRENTS, ui::YAXIS, scaling, lo, hi);
    EXPECT_EQ(ui::MANUAL, scaling);
    EXPECT_EQ(-1e-15, lo);
    EXPECT_EQ(1e-15, hi);
    EXPECT_EQ(3u, Plots().size());
    EXPECT_FALSE(Visible(EBPANEL_JN_TUNNEL_LABEL));
    EXPECT_FALSE(Visible(EBPANEL_JP_TUNNEL_LABEL));
}

TEST_F(CurrentDisplay, DisplaySignAndMagnitudesOnlyInThePlot) {
    HandState s = Drift();
    s.cv->tunneling_active = 1;
    zonnecel.signJ = -1;
    // The magnitude is taken first and the display sign applied after it: j = 2 with signJ = -1 is
    // drawn at -2, while the other order would give +2. The arrays j_n and EBplots.jn keep the
    // plain value.
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_ABSOLUTE_J, 1);
    extraheer_stroom(s.cv.get(), 0);
    const std::vector<int> plots = Plots();
    // Jn, Jp and Jtot plus the two tunnel curves that tunneling_active adds.
    ASSERT_EQ(5u, plots.size());
    EXPECT_TRUE(Visible(EBPANEL_JN_TUNNEL_LABEL));
    const ui::PlotInfo* jn = ui::GetPlotInfo(ebpanelhandle, EBPANEL_CURRENTS, EBplots.jn_plothandle);
    ASSERT_NE(nullptr, jn);
    EXPECT_EQ(0x0000FF, jn->color);
    EXPECT_EQ(ui::FAT_LINE, jn->plotStyle);
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        EXPECT_GT(j_n[i], 0.0);
        EXPECT_EQ(j_n[i], EBplots.jn[i]);
        EXPECT_EQ(j_tot[i], EBplots.jtot[i]);
        EXPECT_EQ(-std::fabs(j_n[i]), jn->y[i]);
        EXPECT_EQ(s.cv->mesh.x_um[i], jn->x[i]);
    }
    EXPECT_EQ(EBplots.jtot_plothandle, plots.back());  // the total lies on top
    int scaling = -1;
    double lo = 0, hi = 0;
    ui::GetAxisRange(ebpanelhandle, EBPANEL_CURRENTS, ui::YAXIS, scaling, lo, hi);
    EXPECT_EQ(ui::AUTOSCALE, scaling);
}

TEST_F(CurrentDisplay, SuppressedDisplayComputesButDrawsNothing) {
    HandState s = Drift();
    // Marker values that a drawing pass would overwrite. If they survive, the plot data were left
    // alone, while j_n and J_converged show that the calculation still ran.
    EBplots.jn_plothandle = 77;
    EBplots.jn.fill(-5.0);
    SuppressDisplayUpdating = 1;
    extraheer_stroom(s.cv.get(), 0);
    SuppressDisplayUpdating = 0;
    EXPECT_TRUE(Plots().empty());
    EXPECT_EQ(77, EBplots.jn_plothandle);
    EXPECT_EQ(-5.0, EBplots.jn[0]);
    EXPECT_GT(j_n[0], 0.0);
    EXPECT_EQ(1, s.cv->J_converged);
}

}  // namespace
