// The current-density switch and the occupation options of the energy-band and
// generation-recombination panels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/program_fixture.h"
#include "../support/started_program.h"
#include "graphs/eb_buttons_panel.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "ui/ui.h"

namespace {

// Number of mesh nodes the tests work with. It sizes the hand-written arrays, is written to
// mesh.N, and is the length expected of each drawn curve that is compared point by point.
constexpr int N = 4;

// Puts a four-node mesh and hand-written currents into the global EBplots and currentCalcVars, so
// that what the switch draws can be checked against known numbers. These globals outlive a test,
// hence the saving in SetUp and the clearing in TearDown.
class CurrentSwitch : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        RegisterEBButtonCallbacks();
        // Both values are overwritten, the first just below and the second by the tests, so they
        // are kept for TearDown.
        savedN_ = currentCalcVars.mesh.N;
        savedTunnelling_ = currentCalcVars.tunneling_active;
        currentCalcVars.mesh.N = N;
        for (int i = 0; i < N; ++i) currentCalcVars.mesh.x_um[i] = 0.5 * i;
        // Jn negative everywhere, Jp positive, Jtot their sum: |Jtot| differs from |Jn| + |Jp|.
        const double jn[N] = {-2.0, -3.0, -4.0, -5.0}, jp[N] = {1.0, 1.0, 1.5, 2.0};
        // The tunnelling currents mix signs and include zeros, so a magnitude differs from its
        // stored value at some nodes but not at others.
        const double jnt[N] = {-0.1, 0.2, -0.3, 0.0}, jpt[N] = {0.05, -0.05, 0.0, 0.01};
        for (int i = 0; i < N; ++i) {
            EBplots.jn[i] = jn[i];
            EBplots.jp[i] = jp[i];
            EBplots.jtot[i] = jn[i] + jp[i];
            EBplots.jntunnel[i] = jnt[i];
            EBplots.jptunnel[i] = jpt[i];
        }
    }
    // Undoes the fixture's own changes before the base class tears down, the reverse of the order
    // in SetUp.
    void TearDown() override {
        for (NodeArray* a : {&EBplots.jn, &EBplots.jp, &EBplots.jtot, &EBplots.jntunnel, &EBplots.jptunnel})
            a->fill(0.0);
        currentCalcVars.mesh.N = savedN_;
        currentCalcVars.tunneling_active = savedTunnelling_;
        ProgramTest::TearDown();
    }
    // Writes the switch first and sends the commit event afterwards, so that a handler reading the
    // control finds the new value.
    static void Flip(int value) {
        ui::SetCtrlVal(ebpanelhandle, EBPANEL_ABSOLUTE_J, value);
        EXPECT_EQ(0, ui::DispatchControlEvent(ebpanelhandle, EBPANEL_ABSOLUTE_J, ui::EVENT_COMMIT));
    }
    // Returns a copy of the y values of one curve. A missing plot fails the test and gives an
    // empty vector, so callers assert the size before they index it. EXPECT is used because ASSERT
    // needs a function that returns void.
    static std::vector<double> Drawn(int handle) {
        const ui::PlotInfo* p = ui::GetPlotInfo(ebpanelhandle, EBPANEL_CURRENTS, handle);
        EXPECT_NE(nullptr, p);
        return p == nullptr ? std::vector<double>{} : p->y;
    }
    static bool Visible(int control) {
        int v = -1;
        ui::GetCtrlAttributeInt(ebpanelhandle, control, ui::ATTR_VISIBLE, v);
        return v != 0;
    }
    int savedN_ = 0;
    int savedTunnelling_ = 0;
};

TEST_F(CurrentSwitch, OnDrawsMagnitudesAndOffRestoresTheStoredValuesExactly) {
    currentCalcVars.tunneling_active = 1;
    Flip(1);
    // Five curves: electron, hole and total current, plus the two tunnelling currents that are
    // drawn only while tunnelling is active.
    ASSERT_EQ(5u, ui::GetGraphPlots(ebpanelhandle, EBPANEL_CURRENTS).size());
    EXPECT_TRUE(Visible(EBPANEL_JN_TUNNEL_LABEL));
    EXPECT_TRUE(Visible(EBPANEL_JP_TUNNEL_LABEL));
    // Zero has to be accepted as well as positive values, because jntunnel is 0 at node 3 and
    // jptunnel is 0 at node 2.
    for (int h : ui::GetGraphPlots(ebpanelhandle, EBPANEL_CURRENTS))
        for (double v : Drawn(h)) EXPECT_GE(v, 0.0);
    const std::vector<double> total = Drawn(EBplots.jtot_plothandle);
    ASSERT_EQ(static_cast<std::size_t>(N), total.size());
    // The magnitude is taken after adding. At node 0 that is |-2 + 1| = 1, whereas adding the
    // magnitudes would give 3.
    for (int i = 0; i < N; ++i) EXPECT_EQ(std::fabs(EBplots.jn[i] + EBplots.jp[i]), total[i]) << i;
    // The pointer can be used without a null check because the size assertion on the same handle
    // has already shown that the plot exists.
    EXPECT_EQ(0x00FF00, ui::GetPlotInfo(ebpanelhandle, EBPANEL_CURRENTS, EBplots.jtot_plothandle)->color);
    // The total must be the last plot in the graph's list, behind both tunnelling curves.
    EXPECT_EQ(EBplots.jtot_plothandle, ui::GetGraphPlots(ebpanelhandle, EBPANEL_CURRENTS).back());

    // Goes off and on several times, since one round would not show a change that builds up with
    // repeated switching.
    for (int round = 0; round < 3; ++round) {
        Flip(0);
        // Built anew after each Flip(0), because the handles are copied and must name the curves
        // of the latest drawing. The stored arrays are held by reference.
        const struct {
            int handle;
            const NodeArray& stored;
        } curves[] = {{EBplots.jn_plothandle, EBplots.jn},
                      {EBplots.jp_plothandle, EBplots.jp},
                      {EBplots.jntunnel_plothandle, EBplots.jntunnel},
                      {EBplots.jptunnel_plothandle, EBplots.jptunnel},
                      {EBplots.jtot_plothandle, EBplots.jtot}};
        for (const auto& c : curves) {
            const std::vector<double> y = Drawn(c.handle);
            ASSERT_EQ(static_cast<std::size_t>(N), y.size());
            // Exact comparison: switching off must bring back the stored numbers themselves, sign
            // included, not values close to them.
            for (int i = 0; i < N; ++i) EXPECT_EQ(c.stored[i], y[i]);
        }
        // Leaves the switch on, so that the next round again starts with a real change from on to
        // off.
        Flip(1);
    }
}

// A cell shown with the opposite current sign: on and off, the switch draws the curves in the display
// sign, as the graph was first drawn.
TEST_F(CurrentSwitch, TheDisplaySignIsKeptBothWays) {
    currentCalcVars.tunneling_active = 1;
    const double savedSign = zonnecel.signJ;
    zonnecel.signJ = -1.0;
    Flip(1);
    std::vector<double> jn = Drawn(EBplots.jn_plothandle);
    ASSERT_EQ(static_cast<std::size_t>(N), jn.size());
    // The display sign is applied after the magnitude: Jn = -2 gives |Jn| = 2 and is drawn as -2.
    for (int i = 0; i < N; ++i) EXPECT_EQ(-std::fabs(EBplots.jn[i]), jn[i]) << i;
    Flip(0);
    jn = Drawn(EBplots.jn_plothandle);
    ASSERT_EQ(static_cast<std::size_t>(N), jn.size());
    // With the switch off only the sign is applied, so the same Jn = -2 is now drawn as +2.
    for (int i = 0; i < N; ++i) EXPECT_EQ(-EBplots.jn[i], jn[i]) << i;
    // Put back here because the fixture saves only the mesh size and the tunnelling flag.
    zonnecel.signJ = savedSign;
}

TEST_F(CurrentSwitch, WithoutTunnellingThreeCurvesAndTheCompanionsHidden) {
    currentCalcVars.tunneling_active = 0;
    // Shows one label beforehand, so that finding it hidden afterwards is the work of the redraw
    // and not its earlier state.
    ui::SetCtrlAttribute(ebpanelhandle, EBPANEL_JN_TUNNEL_LABEL, ui::ATTR_VISIBLE, 1);
    Flip(1);
    const std::vector<int> plots = ui::GetGraphPlots(ebpanelhandle, EBPANEL_CURRENTS);
    // Comparing whole vectors fixes the number of curves, their handles and their order at once.
    EXPECT_EQ((std::vector<int>{EBplots.jn_plothandle, EBplots.jp_plothandle, EBplots.jtot_plothandle}), plots);
    EXPECT_FALSE(Visible(EBPANEL_JN_TUNNEL_LABEL));
    EXPECT_FALSE(Visible(EBPANEL_JP_TUNNEL_LABEL));
}

TEST_F(CurrentSwitch, NegligibleCurrentsFixTheAxisAroundZero) {
    currentCalcVars.tunneling_active = 1;
    for (int i = 0; i < N; ++i) {
        // Gives -1.5e-16, -0.5e-16, 0.5e-16 and 1.5e-16. Together with Jp = -1e-16 and a zero
        // total, the three main currents stay well inside ±1e-15.
        EBplots.jn[i] = 1e-16 * (i - 1.5);
        EBplots.jp[i] = -1e-16;
        EBplots.jtot[i] = 0.0;
        EBplots.jntunnel[i] = 5.0;  // the tunnelling curves have no say
    }
    Flip(1);
    int scaling = -1;
    double min = 0, max = 0;
    ui::GetAxisRange(ebpanelhandle, EBPANEL_CURRENTS, ui::YAXIS, scaling, min, max);
    EXPECT_EQ(ui::MANUAL, scaling);
    EXPECT_EQ(-1e-15, min);
    EXPECT_EQ(1e-15, max);
}

TEST_F(CurrentSwitch, OtherEventsChangeNothing) {
    Flip(1);
    const std::vector<int> before = ui::GetGraphPlots(ebpanelhandle, EBPANEL_CURRENTS);
    // Calls the handler directly with an event other than commit. It must return 0 and leave the
    // list of plot handles as it was.
    EXPECT_EQ(0, AbsoluteJx(ebpanelhandle, EBPANEL_ABSOLUTE_J, ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    EXPECT_EQ(before, ui::GetGraphPlots(ebpanelhandle, EBPANEL_CURRENTS));
}

// Registers no callbacks of its own, unlike CurrentSwitch. The events sent below rely on what
// StartedProgram has set up.
class OccupationOptions : public programtest::StartedProgram {};

TEST_F(OccupationOptions, AreMirroredPairwiseBetweenThePanels) {
    // Control identifiers of one option on the two panels, with the value sent from the
    // generation-recombination side.
    struct Pair {
        int eb, generation, value;
    };
    const Pair pairs[] = {{EBPANEL_OCCUPATION_ELECTRONS, GENERATIONPANEL_OCCUPATION_ELECTRONS, 1},
                          {EBPANEL_OCCUPATION_MODE, GENERATIONPANEL_OCCUPATION_MODE, 1},
                          {EBPANEL_ALL_ENERGY_POINTS, GENERATIONPANEL_ALL_ENERGY_POINTS, 1}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.eb);
        // From the generation-recombination panel to the energy-band panel, through the resource.
        ui::SetCtrlVal(ebpanelhandle, p.eb, 0);
        ui::SetCtrlVal(generationpanelhandle, p.generation, p.value);
        EXPECT_EQ(0, ui::DispatchControlEvent(generationpanelhandle, p.generation, ui::EVENT_COMMIT));
        // Starts at -1, which is neither setting, so a read that writes nothing cannot pass for a
        // mirrored value.
        int mirrored = -1;
        ui::GetCtrlVal(ebpanelhandle, p.eb, mirrored);
        EXPECT_EQ(p.value, mirrored);
        // And back.
        ui::SetCtrlVal(ebpanelhandle, p.eb, 0);
        // The other panel still holds 1 from the first half, so reading 0 there shows that this
        // commit carried the value across.
        EXPECT_EQ(0, ui::DispatchControlEvent(ebpanelhandle, p.eb, ui::EVENT_COMMIT));
        ui::GetCtrlVal(generationpanelhandle, p.generation, mirrored);
        EXPECT_EQ(0, mirrored);
    }
}

TEST_F(OccupationOptions, TheTreeAndTheColourRingOnlyRedraw) {
    // The two boxes are made unequal on purpose. If either commit below mirrored the option, they
    // would end up the same.
    ui::SetCtrlVal(ebpanelhandle, EBPANEL_OCCUPATION_ELECTRONS, 1);
    ui::SetCtrlVal(generationpanelhandle, GENERATIONPANEL_OCCUPATION_ELECTRONS, 0);
    EXPECT_EQ(0, ui::DispatchControlEvent(generationpanelhandle, GENERATIONPANEL_DEFECT_TREE, ui::EVENT_COMMIT));
    EXPECT_EQ(0, ui::DispatchControlEvent(ebpanelhandle, EBPANEL_TRAP_COLOURING, ui::EVENT_COMMIT));
    int eb = -1, generation = -1;
    ui::GetCtrlVal(ebpanelhandle, EBPANEL_OCCUPATION_ELECTRONS, eb);
    ui::GetCtrlVal(generationpanelhandle, GENERATIONPANEL_OCCUPATION_ELECTRONS, generation);
    EXPECT_EQ(1, eb);
    EXPECT_EQ(0, generation);
    std::string line;
    // Lines count from zero, so this is the third line of the remarks, where the text about the
    // finished simulation has to stand after the redraw.
    ui::GetTextBoxLine(ebpanelhandle, EBPANEL_REMARKS, 2, line);
    EXPECT_NE(std::string::npos, line.find("simulation done on:")) << line;
}

}  // namespace
