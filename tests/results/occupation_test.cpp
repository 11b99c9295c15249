// Trap occupations: energy-point selection, curves and colours per display mode, legends, the
// extremes and suppressed drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/program_fixture.h"
#include "hand_state.h"
#include "model/defect.h"
#include "model/energy_distribution.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/plot_arrays.h"
#include "model/run_flags.h"
#include "results/extraction_panel.h"
#include "results/occupation_extraction.h"

using handstate::Build;
using handstate::HandState;

namespace {

// The tests build a one-layer state by hand with WithDefect, set the three options with
// SetOptions, run extraheer_veld and read back the curves, legends and stored arrays. Options have
// to be set before extraheer_veld, because changing only these controls changes what it draws.
// Selected turns the selection flags into a list of indices, so a failing comparison shows which
// energy points differ. The panels, EBplots, Genplots and SuppressDisplayUpdating are globals
// shared by the tests, which is why the fixture resets the flag and the occupation range around
// them.
std::vector<int> Selected(int n, bool all) {
    const auto flags = SelectedEnergyPoints(n, all);
    std::vector<int> points;
    for (int e = 0; e < MAX_NUM_ENERGYLEVELS; ++e)
        if (flags[e]) points.push_back(e);
    return points;
}

TEST(OccupationSelection, EnergyPointsOfADistribution) {
    // A plain step of two would end at 8 and lose the last point, so the set is mirrored about the
    // middle: 0, 2, 4 and then 9-4, 9-2, 9-0.
    EXPECT_EQ((std::vector<int>{0, 2, 4, 5, 7, 9}), Selected(10, false));
    // With 9 points the step of two lands on the last index, 8, by itself.
    EXPECT_EQ((std::vector<int>{0, 2, 4, 6, 8}), Selected(9, false));
    // Seven points are kept in full even without the request for all of them.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6}), Selected(7, false));
    EXPECT_EQ(10u, Selected(10, true).size());
    // A single point is both the first and the last, and must appear once.
    EXPECT_EQ((std::vector<int>{0}), Selected(1, false));
}

class Occupation : public programtest::ProgramTest {
protected:
    void SetUp() override {
        programtest::ProgramTest::SetUp();
        SuppressDisplayUpdating = 0;
        ResetOccupationRange();
    }
    // This runs even after a failed assertion, so a test that suppressed drawing cannot leave the
    // flag set for the next one.
    void TearDown() override {
        SuppressDisplayUpdating = 0;
        programtest::ProgramTest::TearDown();
    }
    // Writes all three controls on each call, so no test depends on a value left in the panel. In
    // modes 0 and 1, electrons = 0 draws 1 - f_t and electrons = 1 draws f_t.
    void SetOptions(int mode, int electrons, int all) {
        ui::SetCtrlVal(ebpanelhandle, EBPANEL_OCCUPATION_MODE, mode);
        ui::SetCtrlVal(ebpanelhandle, EBPANEL_OCCUPATION_ELECTRONS, electrons);
        ui::SetCtrlVal(ebpanelhandle, EBPANEL_ALL_ENERGY_POINTS, all);
    }
    std::vector<int> Plots(int panel, int graph) const { return ui::GetGraphPlots(panel, graph); }
    std::string Legend(int panel, int list, int index) const {
        std::string label;
        ui::GetLabelFromIndex(panel, list, index, label);
        return label;
    }
};

// One layer of 11 nodes with one defect of `levels` levels, `points` energy points each, and
// occupations f_t = 0.1 + 0.01 (node + 10 energy point + 100 level).
HandState WithDefect(int type, std::vector<int> kinds, int distribution, int points, std::vector<int> records = {}) {
    HandState s = Build({{1e-6, 11}});
    s.Finish();
    s.calc->srhteller[0] = 1;
    s.calc->defectdiscretisations = points;
    const int levels = static_cast<int>(kinds.size());
    for (int k = 0; k < levels; ++k) {
        BulkRecombinationParameters& level = s.calc->srh[0][0][k];
        level.defecttype = type;
        level.aard = kinds[k];
        level.numberoflevels = levels;
        level.energydistribution.type = distribution;
        // Without explicit records a single level gets one record whatever `points` says, and a
        // distribution gets `points`. A non-empty `records` needs one entry per kind, since it is
        // indexed by level unchecked.
        const int count = records.empty() ? (distribution == ENERGYDISTR_SINGLE ? 1 : points) : records[k];
        std::vector<RecData>& recs = s.cv->rdata[0][0][k];
        recs.resize(count);
        for (int e = 0; e < count; ++e) {
            s.calc->energyaxis[0][0][k].E[e] = 0.05 * e;
            recs[e].f_t.resize(11);
            recs[e].een_min_f_t.resize(11);
            for (int j = 0; j < 11; ++j) {
                // Each node, point and level gets its own value, so a swapped index shows up: node
                // 3, point 3, level 1 gives 0.1 + 0.001 * 133 = 0.233.
                recs[e].f_t[j] = 0.1 + 0.001 * (j + 10 * e + 100 * k);
                recs[e].een_min_f_t[j] = 1.0 - recs[e].f_t[j];
            }
        }
    }
    return s;
}

TEST_F(Occupation, SingleAcceptorGivesOneCurveOrTwoInTheChargeMode) {
    struct Case {
        int mode, electrons;
        std::vector<int> colours;
        double firstValue;  // node 0
    };
    // At node 0 f_t is 0.1, so the expected first value is 0.9 for 1 - f_t and 0.1 for f_t. The
    // last case asks for electrons and still expects 0.9 first, because the charge mode draws
    // every charge state whatever that option says.
    for (const Case& c : {Case{0, 0, {0x0000FF}, 0.9}, Case{0, 1, {0x0000FF}, 0.1}, Case{1, 0, {0x0000FF}, 0.9},
                          Case{2, 1, {0x00FF00, 0x0000FF}, 0.9}}) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // The cases share the same two graphs, so both are emptied to make the curve counts below
        // belong to this case alone.
        ui::DeleteGraphPlot(ebpanelhandle, EBPANEL_OCCUPATIONS, -1);
        ui::DeleteGraphPlot(generationpanelhandle, GENERATIONPANEL_OCCUPATIONS, -1);
        HandState s = WithDefect(DEFTYPE_ACCEPTOR, {DEFLEVTYPE_0_MIN}, ENERGYDISTR_SINGLE, 1);
        SetOptions(c.mode, c.electrons, 0);
        extraheer_veld(s.cv.get());
        const std::vector<int> plots = Plots(ebpanelhandle, EBPANEL_OCCUPATIONS);
        ASSERT_EQ(c.colours.size(), plots.size());
        EXPECT_EQ(plots.size(), Plots(generationpanelhandle, GENERATIONPANEL_OCCUPATIONS).size());  // empty tree: both
        for (std::size_t k = 0; k < plots.size(); ++k) {
            const ui::PlotInfo* p = ui::GetPlotInfo(ebpanelhandle, EBPANEL_OCCUPATIONS, plots[k]);
            EXPECT_EQ(c.colours[k], p->color);
            EXPECT_EQ(ui::FAT_LINE, p->plotStyle);
            EXPECT_EQ(11u, p->y.size());
        }
        const ui::PlotInfo* first = ui::GetPlotInfo(ebpanelhandle, EBPANEL_OCCUPATIONS, plots[0]);
        EXPECT_DOUBLE_EQ(c.firstValue, first->y[0]);
        if (c.mode == 2) {
            const ui::PlotInfo* second = ui::GetPlotInfo(ebpanelhandle, EBPANEL_OCCUPATIONS, plots[1]);
            EXPECT_DOUBLE_EQ(0.1, second->y[0]);  // f_t of the last level
            // The label changes colour inside the text: -1 in blue, the separator in black and 0
            // in green, matching the two curve colours.
            EXPECT_EQ("\033fg0000FF-1\033fg000000; \033fg00FF000", Legend(ebpanelhandle, EBPANEL_OCCUPATION_LEGEND, 0));
            EXPECT_EQ("Watch out! Neutral defects don't change charge and are not plotted",
                      Legend(generationpanelhandle, GENERATIONPANEL_OCCUPATION_LEGEND, 1));
        } else {
            EXPECT_EQ(c.mode == 0 ? "\033fg0000FFacceptor" : "\033fg0000FF0/-",
                      Legend(ebpanelhandle, EBPANEL_OCCUPATION_LEGEND, 0));
        }
        // The stored arrays do not depend on the options.
        EXPECT_DOUBLE_EQ(0.9, EBplots.ft_holes(0, 0, 0, 0, 0));
        EXPECT_DOUBLE_EQ(0.1, EBplots.ft_electrons(0, 0, 0, 0, 0));
        // A defect with one level fills two places of the level index: the place after the last
        // level holds that level's f_t, the second curve of the charge mode.
        EXPECT_DOUBLE_EQ(0.1, EBplots.ft_holes(0, 0, 0, 1, 0));
        EXPECT_EQ(s.cv->mesh.x_um[10], EBplots.ft_x(10, 0, 0, 0));
    }
}

TEST_F(Occupation, DistributionDrawsItsSelectedPointsThickAtTheEnds) {
    HandState s = WithDefect(DEFTYPE_DONOR, {DEFLEVTYPE_PLUS_0}, ENERGYDISTR_GAUSS, 10);
    SetOptions(0, 0, 0);
    extraheer_veld(s.cv.get());
    std::vector<int> thick, thin;
    for (int e = 0; e < 10; ++e) {
        const ui::PlotInfo* p = ui::GetPlotInfo(ebpanelhandle, EBPANEL_OCCUPATIONS, EBplots.ft_plothandles[0][0][0][e]);
        // Points that were not selected have no plot behind their handle. Skipping them means the
        // two lists together also prove that 1, 3, 6 and 8 are not drawn.
        if (p == nullptr) continue;
        (p->plotStyle == ui::FAT_LINE ? thick : thin).push_back(e);
    }
    EXPECT_EQ((std::vector<int>{0, 9}), thick);
    EXPECT_EQ((std::vector<int>{2, 4, 5, 7}), thin);
    // Starts at 0 so that a read that sets nothing fails the check.
    int visible = 0;
    ui::GetCtrlAttributeInt(ebpanelhandle, EBPANEL_ALL_ENERGY_POINTS, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(1, visible);
    // Point 9 lies at 0.05 * 9 on the energy axis set by WithDefect.
    EXPECT_DOUBLE_EQ(0.45, EBplots.ft_Et[0][0][0][9]);
}

TEST_F(Occupation, LevelsAreReadNoFurtherThanTheirRecords) {
    // The second level of the defect has fewer records than the first level's distribution.
    HandState s =
        WithDefect(DEFTYPE_AMPHOTERIC, {DEFLEVTYPE_0_MIN, DEFLEVTYPE_PLUS_0}, ENERGYDISTR_UNIFORM, 10, {10, 4});
    SetOptions(2, 0, 1);
    extraheer_veld(s.cv.get());
    EXPECT_DOUBLE_EQ(1.0 - (0.1 + 0.001 * (3 + 30 + 100)), EBplots.ft_holes(3, 0, 0, 1, 3));
    // Level 1 has records 0 to 3 only, so from point 4 on the stored value must be zero and not
    // something read past the end.
    EXPECT_EQ(0.0, EBplots.ft_holes(3, 0, 0, 1, 4));
    EXPECT_EQ(0.0, EBplots.ft_electrons(3, 0, 0, 1, 9));
    // Place 2, after the last level, holds f_t of level 1 itself, 0.233, where place 1 above holds
    // its complement, 0.767.
    EXPECT_DOUBLE_EQ(0.1 + 0.001 * (3 + 30 + 100), EBplots.ft_holes(3, 0, 0, 2, 3));
    // 10 + 4 + 4 curves in the charge mode with every energy point drawn.
    EXPECT_EQ(18u, Plots(ebpanelhandle, EBPANEL_OCCUPATIONS).size());
}

TEST_F(Occupation, SuppressedDrawingStillFillsArraysLegendsAndExtremes) {
    HandState s = WithDefect(DEFTYPE_ACCEPTOR, {DEFLEVTYPE_0_MIN}, ENERGYDISTR_SINGLE, 1);
    // Recognisable handles that no drawing produced: finding them unchanged afterwards shows that
    // a suppressed run leaves the handles alone.
    EBplots.ft_plothandles[0][0][0][0] = 55;
    Genplots.ft_plothandles[0][0][0][0] = 66;
    SetOptions(0, 1, 0);
    SuppressDisplayUpdating = 1;
    extraheer_veld(s.cv.get());
    EXPECT_TRUE(Plots(ebpanelhandle, EBPANEL_OCCUPATIONS).empty());
    EXPECT_EQ(55, EBplots.ft_plothandles[0][0][0][0]);
    EXPECT_EQ(66, Genplots.ft_plothandles[0][0][0][0]);
    EXPECT_DOUBLE_EQ(0.1, EBplots.ft_electrons(0, 0, 0, 0, 0));
    // The extremes cover both carriers although only electrons are selected: f_t runs from 0.1 to
    // 0.11 over the nodes and 1 - f_t from 0.89 to 0.9.
    EXPECT_DOUBLE_EQ(0.1, EBplots.ft_min);
    EXPECT_DOUBLE_EQ(0.9, EBplots.ft_max);
    EXPECT_EQ("\033fg0000FFacceptor", Legend(generationpanelhandle, GENERATIONPANEL_OCCUPATION_LEGEND, 0));
    EXPECT_EQ("Occupation probability of deep defects for electrons\n [VELDO 2.8 and earlier]", [] {
        std::string t;
        ui::GetCtrlAttributeString(ebpanelhandle, EBPANEL_OCCUPATIONS, ui::ATTR_LABEL_TEXT, t);
        return t;
    }());
}

TEST_F(Occupation, UnmarkedLevelStaysOffTheGenerationPanel) {
    HandState s = WithDefect(DEFTYPE_ACCEPTOR, {DEFLEVTYPE_0_MIN}, ENERGYDISTR_SINGLE, 1);
    // With an empty tree the level would be drawn on both panels, so the tree needs a layer and a
    // level before the check mark can matter.
    const int layer =
        ui::InsertTreeItem(generationpanelhandle, GENERATIONPANEL_DEFECT_TREE, ui::TREE_TOP, -1, "layer 0", 0);
    const int level =
        ui::InsertTreeItem(generationpanelhandle, GENERATIONPANEL_DEFECT_TREE, ui::TREE_CHILD, layer, "level 0", 2);
    ui::CheckListItem(generationpanelhandle, GENERATIONPANEL_DEFECT_TREE, level, 0);
    SetOptions(0, 0, 0);
    extraheer_veld(s.cv.get());
    EXPECT_EQ(1u, Plots(ebpanelhandle, EBPANEL_OCCUPATIONS).size());
    EXPECT_TRUE(Plots(generationpanelhandle, GENERATIONPANEL_OCCUPATIONS).empty());
    // The same state is extracted again with only the mark changed, which ties the missing curve
    // to the mark and not to the data.
    ui::CheckListItem(generationpanelhandle, GENERATIONPANEL_DEFECT_TREE, level, 1);
    extraheer_veld(s.cv.get());
    EXPECT_EQ(1u, Plots(generationpanelhandle, GENERATIONPANEL_OCCUPATIONS).size());
}

}  // namespace
