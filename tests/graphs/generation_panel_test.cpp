// The generation-recombination panel: its tree of layers, defects and levels, the tidying of the
// tree's marks, the text box, which curves the boxes and switches draw, and the picture switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/program_fixture.h"
#include "graphs/generation_panel.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defect.h"
#include "model/ids_generationpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "model/workpoint.h"
#include "results/generation_profiles.h"
#include "tests/results/hand_state.h"
#include "ui/ui.h"

namespace {

constexpr int kTree = GENERATIONPANEL_DEFECT_TREE;

// Base for the tests of the tree and of the drawn curves. An item's index is its row in the tree,
// while its value follows from layer, defect and level: with all three counted from zero, a layer
// is 36 * layer, its defect adds 5 * defect + 1, and a level adds another level + 1. That leaves
// room for seven defects of four levels in each layer.
class GenerationPanel : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        RegisterGenerationPanelCallbacks();
        // The whole cell is copied, so Committed may overwrite names, defects and levels freely.
        // The work point and IPV_Mode are globals that tests change too.
        savedCell_ = parameterset1.cellParas;
        savedWp_ = wp;
        savedIPV_ = IPV_Mode;
    }
    void TearDown() override {
        parameterset1.cellParas = savedCell_;
        wp = savedWp_;
        IPV_Mode = savedIPV_;
        ProgramTest::TearDown();
    }
    // The committed cell: layers with the given numbers of defects, each of `levels` levels.
    static void Committed(const std::vector<std::string>& names, const std::vector<std::vector<int>>& levels) {
        // Writes straight into the global parameter set that the tree is filled from. names and
        // levels must have the same length, since both are indexed by the layer number.
        CellDefinition& cell = parameterset1.cellParas;
        cell.numberoflayers = static_cast<int>(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            LayerParameters& l = cell.layer[i];
            l.name = names[i];
            // Only this many defects are written. Entries beyond the count keep what they held, so
            // the count decides which ones matter.
            l.srhteller = static_cast<int>(levels[i].size());
            for (std::size_t d = 0; d < levels[i].size(); ++d) {
                // The number of levels and the defect type are kept in the first level of a
                // defect, srh[d][0], whereas the charge type aard is set for each level.
                l.srh[d][0].numberoflevels = levels[i][d];
                // The seventh defect (d = 6) gets another type, so that a test can recognise it by
                // its label, \"defect 7 [custom multilevel]\".
                l.srh[d][0].defecttype = d == 6 ? DEFTYPE_CUSTOMMULTILEVEL : DEFTYPE_NEUTRAL;
                for (int m = 0; m < levels[i][d]; ++m) l.srh[d][m].aard = DEFLEVTYPE_NEUTRAL;
            }
        }
    }
    static std::string Label(int index) {
        std::string label;
        ui::GetLabelFromIndex(generationpanelhandle, kTree, index, label);
        return label;
    }
    static int ValueAt(int index) {
        int value = -1;
        ui::GetTreeItemValue(generationpanelhandle, kTree, index, value);
        return value;
    }
    // Returns 1 for a ticked item, 0 for an unticked one, and -1 if the query writes nothing.
    static int Checked(int index) {
        int checked = -1;
        ui::IsListItemChecked(generationpanelhandle, kTree, index, checked);
        return checked;
    }
    // Finds the row that now holds a value. Rows shift with the number of defects and levels above
    // them while values do not, so tests name items by value and convert just before use.
    static int Index(int value) {
        int index = -1;
        ui::GetTreeItemFromValue(generationpanelhandle, kTree, value, false, index);
        return index;
    }
    CellDefinition savedCell_;
    WorkPoint savedWp_;
    int savedIPV_ = 0;
};

TEST_F(GenerationPanel, TheTreeListsLayersDefectsAndTickedLevels) {
    // One defect with one level makes five items: three layers, the defect and its level.
    Committed({"absorber", "buffer", "window"}, {{1}, {}, {}});
    EXPECT_EQ(0, FillDefectTree());
    int count = 0;
    ui::GetNumListItems(generationpanelhandle, kTree, count);
    ASSERT_EQ(5, count);
    // Only the level is ticked. The values jump from 2 to 36 because each layer reserves 36 of
    // them, whether used or not.
    const struct {
        const char* label;
        int value;
        int checked;
    } items[] = {{"absorber", 0, 0},
                 {"defect 1 [neutral]", 1, 0},
                 {"level 1 [neutral]", 2, 1},
                 {"buffer", 36, 0},
                 {"window", 72, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i].label, Label(i));
        EXPECT_EQ(items[i].value, ValueAt(i));
        EXPECT_EQ(items[i].checked, Checked(i));
    }
    int parent = -2;
    // Row 2 is the level and row 1 its defect, so the nesting is layer, defect, level.
    ui::GetTreeItemParent(generationpanelhandle, kTree, 2, parent);
    EXPECT_EQ(1, parent);
}

TEST_F(GenerationPanel, ValuesLeaveRoomForEveryDefectAndLevelAndReopeningTicksAgain) {
    // Fills the third layer to the limits of the numbering: seven defects, the last with four
    // levels.
    Committed({"a", "b", "c"}, {{}, {}, {1, 1, 1, 2, 1, 1, 4}});
    FillDefectTree();
    // Layer 3 starts at 72, its fourth defect is 72 + 5 * 3 + 1 = 88, and that defect's second
    // level is 88 + 2 = 90. The rows follow directly on each other, so the level stands two rows
    // below its defect.
    EXPECT_EQ(Index(88) + 2, Index(90));  // layer 3, defect 4, level 2
    int parent = -1;
    ui::GetTreeItemParent(generationpanelhandle, kTree, Index(90), parent);
    EXPECT_EQ(Index(88), parent);
    ui::GetTreeItemParent(generationpanelhandle, kTree, Index(88), parent);
    EXPECT_EQ(Index(72), parent);
    EXPECT_EQ("defect 7 [custom multilevel]", Label(Index(72 + 5 * 6 + 1)));
    // Value 107 is the fourth level of the seventh defect, the last one before 108, where a fourth
    // layer would begin.
    EXPECT_GE(Index(72 + 5 * 6 + 5), 0);
    // A mark changed by hand does not survive refilling: FillDefectTree builds the tree anew with
    // its levels ticked.
    ui::CheckListItem(generationpanelhandle, kTree, Index(90), 0);
    FillDefectTree();
    EXPECT_EQ(1, Checked(Index(90)));
}

// A hand state of two layers with a one-level defect in the first, live for the panel.
class GenerationPanelDrawn : public GenerationPanel {
protected:
    // Describes the same defect twice: in the hand state, which supplies the numbers for the
    // curves, and in the committed cell, which supplies the tree. The two must agree, so that the
    // ticked level of value 2 corresponds to rdata[0][0][0].
    void SetUp() override {
        GenerationPanel::SetUp();
        s_ = handstate::Build({{1e-6, 4}, {1e-6, 3}});
        s_.Finish();
        BulkRecombinationParameters& level = s_.calc->srh[0][0][0];
        s_.calc->srhteller[0] = 1;
        level.numberoflevels = 1;
        level.optCaptElectrons.enabled = 1;
        level.optCaptHoles.enabled = 1;
        RecData r;
        r.f_t.assign(4, 0.5);
        r.een_min_f_t.assign(4, 0.5);
        r.g_n_max.assign(4, 1.0);
        r.g_p_max.assign(4, 1.0);
        for (int i = 0; i < 4; ++i) {
            r.Ntx[i] = 1.0;
            r.en[i] = r.ep[i] = 1.0;
        }
        // These point into the calculation's own level and are not copies, so s_.calc has to live
        // as long as the record is used.
        r.optCaptElectrons = &level.optCaptElectrons;
        r.optCaptHoles = &level.optCaptHoles;
        // push_back stores a copy, so the record has to be complete before this line.
        s_.cv->rdata[0][0][0].push_back(r);
        Committed({"absorber", "window"}, {{1}, {}});
        // Comes after Committed because the tree is read from the committed cell. It also leaves
        // the level ticked for the first Draw.
        FillDefectTree();
        savedN_ = currentCalcVars.mesh.N;
    }
    void TearDown() override {
        s_.cv->rdata[0][0][0].clear();
        GenerationPanel::TearDown();
    }
    // Draws from the hand state. Tests set controls and marks first and then call this, because
    // Set only writes a value and sends no event.
    void Draw() { Calc_Generation(s_.cv.get(), 0, nullptr, 15); }
    static void Set(int control, int value) { ui::SetCtrlVal(generationpanelhandle, control, value); }
    // Handles of the curves now on the graph, so its size tells how many the last Draw left there.
    static std::vector<int> Plots() { return ui::GetGraphPlots(generationpanelhandle, GENERATIONPANEL_GENERATION); }
    static std::vector<std::string> Text() {
        std::vector<std::string> lines;
        int count = 0;
        ui::GetNumTextBoxLines(generationpanelhandle, GENERATIONPANEL_TEXT, count);
        for (int i = 0; i < count; ++i) {
            std::string line;
            ui::GetTextBoxLine(generationpanelhandle, GENERATIONPANEL_TEXT, i, line);
            lines.push_back(line);
        }
        return lines;
    }
    handstate::HandState s_;
    int savedN_ = 0;
};

TEST_F(GenerationPanelDrawn, TheTextBoxNamesFileVoltageAndPower) {
    wp.deffilename = "example.def";
    wp.spectrumfilename = "AM1_5G.spe";
    zonnecel.signV = 1;
    struct Case {
        double P;
        const char* line;
    };
    // The notation changes between the last two powers: 0.001 is still written with an exponent,
    // while 0.0011 gets three decimals and so reads 0.001.
    for (const Case& c :
         {Case{1000.0, "at 1000.000 W/m2 incoming power"}, Case{0.001, "at 1.00e-03 W/m2 incoming power"},
          Case{0.0011, "at 0.001 W/m2 incoming power"}}) {
        wp.P_incident = c.P;
        Draw();
        const std::vector<std::string> text = Text();
        // The count stays at seven on each pass, so every Draw refills the box instead of adding
        // to it.
        ASSERT_EQ(7u, text.size());
        EXPECT_EQ("Generation profile G(x)", text[0]);
        EXPECT_EQ("Problem definition file:", text[1]);
        EXPECT_EQ("   example.def", text[2]);
        EXPECT_EQ("Actual voltage: 0.000000 V", text[3]);
        EXPECT_EQ("Illumination: spectrum:", text[4]);
        EXPECT_EQ("   AM1_5G.spe", text[5]);
        EXPECT_EQ(c.line, text[6]);
    }
}

TEST_F(GenerationPanelDrawn, DarkGenerationIsNotDrawnLightIsFloored) {
    Set(GENERATIONPANEL_TOTALS, 1);
    // Switches the other curves off, so that whatever appears on the graph is the total
    // generation.
    for (int c : {GENERATIONPANEL_ELECTRONS, GENERATIONPANEL_HOLES, GENERATIONPANEL_U_TOTAL}) Set(c, 0);
    Draw();
    EXPECT_TRUE(Plots().empty());
    // Light at a single node is enough to have the whole curve drawn. The last node has no
    // generation and appears at the floor of 1e-20.
    s_.gp->G[0] = 1.0;
    Draw();
    ASSERT_EQ(1u, Plots().size());
    const ui::PlotInfo* g = ui::GetPlotInfo(generationpanelhandle, GENERATIONPANEL_GENERATION, Genplots.Geh_plothandle);
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(0x00FF00, g->color);
    EXPECT_EQ(1e-20, g->y[3]);
}

TEST_F(GenerationPanelDrawn, IpvOnlyWithoutOpticalCaptureDrawsNoElectronOrHoleCurve) {
    Set(GENERATIONPANEL_TOTALS, 0);
    Set(GENERATIONPANEL_U_TOTAL, 0);
    Set(GENERATIONPANEL_ELECTRONS, 1);
    Set(GENERATIONPANEL_HOLES, 1);
    Set(GENERATIONPANEL_GNTH, 1);
    Set(GENERATIONPANEL_IPV_ONLY, 1);
    // The level itself has optical capture enabled for both carriers, so it is this global mode
    // alone that keeps the two IPV curves away.
    IPV_Mode = 0;
    Draw();
    EXPECT_EQ(1u, Plots().size());  // Gnth only
    // Draw also rewrites the captions of the boxes to match the choice between IPV only and net
    // generation.
    std::string label;
    ui::GetCtrlAttributeString(generationpanelhandle, GENERATIONPANEL_ELECTRONS, ui::ATTR_LABEL_TEXT, label);
    EXPECT_EQ("gross generation\n of electrons\n (IPV only)", label);
    IPV_Mode = 1;
    Draw();
    EXPECT_EQ(3u, Plots().size());  // IPV Gn, Gnth, IPV Gp
    Set(GENERATIONPANEL_IPV_ONLY, 0);
    Draw();
    EXPECT_EQ(3u, Plots().size());  // net Gn, Gnth, net Gp
    ui::GetCtrlAttributeString(generationpanelhandle, GENERATIONPANEL_HOLES, ui::ATTR_LABEL_TEXT, label);
    EXPECT_EQ("net generation\n of holes\n (thermal+IPV)", label);
    // An unticked level draws nothing of its own.
    ui::CheckListItem(generationpanelhandle, kTree, Index(2), 0);
    // The box for Gnth is still on, yet its curve goes too: all three curves belong to ticked
    // levels.
    Draw();
    EXPECT_TRUE(Plots().empty());
}

TEST_F(GenerationPanelDrawn, ATickedLayerTicksItsLevelsAndIsUnticked) {
    // The level is unticked first, so its tick at the end can only have come from the layer above
    // it.
    ui::CheckListItem(generationpanelhandle, kTree, Index(2), 0);
    ui::CheckListItem(generationpanelhandle, kTree, Index(0), 1);
    ui::CheckListItem(generationpanelhandle, kTree, Index(36), 1);
    // Drawing tidies the marks: a tick on a layer with defects moves down to its levels, and the
    // layer itself ends up unticked.
    Draw();
    EXPECT_EQ(0, Checked(Index(0)));
    EXPECT_EQ(0, Checked(Index(1)));
    EXPECT_EQ(1, Checked(Index(2)));
    EXPECT_EQ(1, Checked(Index(36)));  // a layer without defects stays ticked
}

TEST_F(GenerationPanelDrawn, RecombinationBoxesDrawTheirCurvesInAbsoluteValueOnRequest) {
    // Negative at every node, so that the absolute value makes a visible difference.
    for (int i = 0; i < s_.cv->mesh.N; ++i) s_.cv->dc_SRH.rec[i] = -1.0;
    Set(GENERATIONPANEL_TOTALS, 0);
    Set(GENERATIONPANEL_ELECTRONS, 0);
    Set(GENERATIONPANEL_HOLES, 0);
    Set(GENERATIONPANEL_U_TOTAL, 0);
    Set(GENERATIONPANEL_U_SRH, 1);
    Set(GENERATIONPANEL_ABSOLUTE, 1);
    Draw();
    ASSERT_EQ(1u, Plots().size());
    const ui::PlotInfo* p =
        ui::GetPlotInfo(generationpanelhandle, GENERATIONPANEL_GENERATION, Genplots.U_SRH_plothandle);
    ASSERT_NE(nullptr, p);
    // The absolute value goes only into the drawn curve. The array in Genplots keeps its negative
    // sign.
    EXPECT_GT(p->y[0], 0.0);
    EXPECT_LT(Genplots.U_SRH[0], 0.0);
    EXPECT_EQ(0x808000, p->color);
}

TEST_F(GenerationPanelDrawn, ThePictureSwitchShowsPictureOrText) {
    // Tries both positions. Exactly one of picture and text may be visible, hence 1 - on for the
    // text.
    for (int on : {0, 1}) {
        Set(GENERATIONPANEL_PICTURE_SWITCH, on);
        EXPECT_EQ(0, ui::DispatchControlEvent(generationpanelhandle, GENERATIONPANEL_PICTURE_SWITCH, ui::EVENT_COMMIT));
        int picture = -1, text = -1;
        ui::GetCtrlAttributeInt(generationpanelhandle, GENERATIONPANEL_PICTURE, ui::ATTR_VISIBLE, picture);
        ui::GetCtrlAttributeInt(generationpanelhandle, GENERATIONPANEL_TEXT, ui::ATTR_VISIBLE, text);
        EXPECT_EQ(on, picture);
        EXPECT_EQ(1 - on, text);
    }
}

}  // namespace
