// The cell picture: layer rectangles in proportion to their thickness and coloured by doping, the
// contacts and the front and back labels on both pictures, and the electrical references with the
// sign factors they set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/program_fixture.h"
#include "graphs/cell_picture_panel.h"
#include "model/cell.h"
#include "model/ids_cellpanel.h"
#include "model/ids_generationpanel.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "ui/ui.h"

namespace {

using Kind = ui::PlotInfo::Kind;

// The edges the tests expect depend only on the ratios of d, and the colours only on which of Na
// and Nd is larger.
struct LayerSpec {
    double d, Na, Nd;
};

// Adds to the program fixture what the picture tests need: Cell builds the input, Calc_Graph or a
// control event draws it, and Plots and TextAt read the drawn objects back. The illuminated side
// is global state, so it is saved and restored around each test.
class CellPicture : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        RegisterCellPictureCallbacks();
        savedSide_ = wp.illuminatedfrom;
    }
    void TearDown() override {
        wp.illuminatedfrom = savedSide_;
        ProgramTest::TearDown();
    }
    static CellDefinition Cell(const std::vector<LayerSpec>& layers) {
        CellDefinition cell;
        cell.numberoflayers = static_cast<int>(layers.size());
        for (std::size_t i = 0; i < layers.size(); ++i) {
            cell.layer[i].material.d = layers[i].d;
            cell.layer[i].material.Na.pureA = layers[i].Na;
            cell.layer[i].material.Nd.pureA = layers[i].Nd;
        }
        return cell;
    }
    // Keeps the order in which GetGraphPlots lists the plots, which the layer test needs to match
    // rectangle i with layer i. The pointers refer to plots held by the ui, so read them before
    // the next draw or deletion.
    static std::vector<const ui::PlotInfo*> Plots(int panel, int graph, Kind kind) {
        std::vector<const ui::PlotInfo*> plots;
        for (int h : ui::GetGraphPlots(panel, graph)) {
            const ui::PlotInfo* p = ui::GetPlotInfo(panel, graph, h);
            if (p != nullptr && p->kind == kind) plots.push_back(p);
        }
        return plots;
    }
    static const ui::PlotInfo* TextAt(int panel, int graph, const std::string& text) {
        for (const ui::PlotInfo* p : Plots(panel, graph, Kind::Text))
            if (p->text == text) return p;
        return nullptr;
    }
    // The visibility of the two controls, not their values, decides whether a draw takes over the
    // references; the hidden case sets a differing control value and expects it to be ignored.
    static void ShowReferences(bool shown) {
        for (int c : {CELLPANEL_VOLTAGE_APPLIED_TO, CELLPANEL_REFERENCE_SYSTEM})
            ui::SetCtrlAttribute(cellpanelhandle, c, ui::ATTR_VISIBLE, shown ? 1 : 0);
    }
    int savedSide_ = 1;
};

TEST_F(CellPicture, LayersSpanTheirShareOfTheStackInTheColourOfTheirDoping) {
    struct Case {
        std::vector<LayerSpec> layers;
        std::vector<double> edges;
        std::vector<int> colours;
    };
    // The stack is drawn from x = 25 to 75. In the first case 1, 2, 1 add up to 4, so one unit of
    // thickness takes 50 / 4 = 12.5 and the edges are 25, 37.5, 62.5, 75. More Na gives red, more
    // Nd blue, and equal amounts, as with 5 and 5, green.
    const Case cases[] = {
        {{{1, 1e16, 0}, {2, 0, 1e17}, {1, 5, 5}}, {25, 37.5, 62.5, 75}, {0xFF0000, 0x0000FF, 0x00FF00}},
        {{{2.5, 1e16, 0}, {0.05, 0, 1e17}, {0.2, 0, 1e18}},
         {25, 25 + 50 * 2.5 / 2.75, 25 + 50 * 2.55 / 2.75, 75},
         {0xFF0000, 0x0000FF, 0x0000FF}},
    };
    ShowReferences(false);
    for (const Case& c : cases) {
        CellDefinition cell = Cell(c.layers);
        Calc_Graph(&cell, cellpanelhandle, CELLPANEL_PICTURE);
        std::vector<const ui::PlotInfo*> rects = Plots(cellpanelhandle, CELLPANEL_PICTURE, Kind::Rect);
        // Fatal, because the loop below indexes rects[i]. Nothing is deleted between the cases, so
        // five rectangles in the second one also show that a draw replaces the previous picture;
        // leftovers would make ten.
        ASSERT_EQ(c.layers.size() + 2, rects.size());  // the layers and the two contacts
        for (std::size_t i = 0; i < c.layers.size(); ++i) {
            EXPECT_NEAR(c.edges[i], rects[i]->x[0], 1e-12);
            EXPECT_NEAR(c.edges[i + 1], rects[i]->x[1], 1e-12);
            EXPECT_EQ(25.0, rects[i]->y[0]);
            EXPECT_EQ(75.0, rects[i]->y[1]);
            EXPECT_EQ(c.colours[i], rects[i]->fillColor);
            EXPECT_EQ(0, rects[i]->color);
        }
        EXPECT_NE(nullptr, TextAt(cellpanelhandle, CELLPANEL_PICTURE, "left contact"));
        EXPECT_NE(nullptr, TextAt(cellpanelhandle, CELLPANEL_PICTURE, "right contact"));
    }
    // The shipped example's edges to four decimals.
    EXPECT_NEAR(70.4545, 25 + 50 * 2.5 / 2.75, 5e-5);
    EXPECT_NEAR(71.3636, 25 + 50 * 2.55 / 2.75, 5e-5);
}

// Both inputs have a total thickness of zero, for which a layer's share would be 0/0. The graph
// must then hold nothing at all, contacts and labels included.
TEST_F(CellPicture, NoLayersOrNoThicknessGiveAnEmptyPicture) {
    for (const std::vector<LayerSpec>& layers : {std::vector<LayerSpec>{}, std::vector<LayerSpec>{{0, 1, 0}}}) {
        CellDefinition cell = Cell(layers);
        Calc_Graph(&cell, generationpanelhandle, GENERATIONPANEL_PICTURE);
        EXPECT_TRUE(ui::GetGraphPlots(generationpanelhandle, GENERATIONPANEL_PICTURE).empty());
    }
}

// With illuminatedfrom at 1 the back label stands at x = 15 and the front label at 65; 0 swaps
// them.
TEST_F(CellPicture, FrontAndBackFollowTheLightOnBothPictures) {
    CellDefinition cell = Cell({{1, 1, 0}});
    for (int side : {1, 0}) {
        wp.illuminatedfrom = side;
        // The next line draws just the generation picture, yet the labels are expected on both
        // panels. Clearing the cell panel's picture first proves that this one call redraws it,
        // since no old label can be found.
        ui::DeleteGraphPlot(cellpanelhandle, CELLPANEL_PICTURE, -1);
        Calc_Graph(&cell, generationpanelhandle, GENERATIONPANEL_PICTURE);
        for (auto [panel, graph] : {std::pair{cellpanelhandle, CELLPANEL_PICTURE},
                                    std::pair{generationpanelhandle, GENERATIONPANEL_PICTURE}}) {
            const ui::PlotInfo* back = TextAt(panel, graph, "back");
            const ui::PlotInfo* front = TextAt(panel, graph, "front");
            ASSERT_NE(nullptr, back);
            ASSERT_NE(nullptr, front);
            EXPECT_EQ(side == 1 ? 15.0 : 65.0, back->x[0]);
            EXPECT_EQ(side == 1 ? 65.0 : 15.0, front->x[0]);
            EXPECT_EQ(8.0, back->y[0]);
            EXPECT_EQ(ui::TRANSPARENT_COLOR, front->fillColor);
        }
    }
}

TEST_F(CellPicture, VisibleReferencesSetTheSignsAndDrawTheGroundOpposite) {
    ShowReferences(true);
    // The event passes no cell, so the callback has to work on the global current_cell; a local
    // one would not show the result.
    current_cell = Cell({{1, 1, 0}});
    ui::SetCtrlVal(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO, 1);
    ui::SetCtrlVal(cellpanelhandle, CELLPANEL_REFERENCE_SYSTEM, 0);
    // One commit must pick up both controls: their values are set beforehand, and the event names
    // just the reference system.
    EXPECT_EQ(0, ui::DispatchControlEvent(cellpanelhandle, CELLPANEL_REFERENCE_SYSTEM, ui::EVENT_COMMIT));
    EXPECT_EQ(-1, current_cell.signV);
    EXPECT_EQ(1, current_cell.signJ);
    EXPECT_EQ(1, current_cell.voltageAppliedTo);
    EXPECT_EQ(0, current_cell.cellReferenceSystem);
    EXPECT_EQ(1, wp.allowreferencechange);
    EXPECT_EQ(1, wp.Vappliedto);
    EXPECT_EQ(0, wp.referencesystem);
    const std::vector<const ui::PlotInfo*> lines = Plots(cellpanelhandle, CELLPANEL_PICTURE, Kind::Line);
    // The ground wire runs down at x = 8 on the left; the arrow tip at (84, 35) points away.
    bool ground = false, tip = false;
    for (const ui::PlotInfo* l : lines) {
        if (l->x[0] == 8.0 && l->x[1] == 8.0 && l->y[1] == 10.0) ground = true;
        // The stroke runs from the tip 2 back in x and 1.8 up in y. Only the 36.8 is compared with
        // a tolerance for rounding.
        if (l->x[0] == 84.0 && l->y[0] == 35.0 && l->x[1] == 82.0 && std::abs(l->y[1] - 36.8) < 1e-12) tip = true;
    }
    EXPECT_TRUE(ground);
    EXPECT_TRUE(tip);
    const ui::PlotInfo* v = TextAt(cellpanelhandle, CELLPANEL_PICTURE, "V");
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(92.0, v->x[0]);
    EXPECT_EQ(1u, Plots(cellpanelhandle, CELLPANEL_PICTURE, Kind::Oval).size());
}

TEST_F(CellPicture, HiddenReferencesLeaveTheCellAlone) {
    ShowReferences(false);
    CellDefinition cell = Cell({{1, 1, 0}});
    cell.voltageAppliedTo = 1;
    cell.cellReferenceSystem = 0;
    // 7 and 9 are no possible sign factors, so any rewrite of the signs by the draw would show.
    cell.signV = 7;
    cell.signJ = 9;
    wp.allowreferencechange = 1;
    // Differs from the cell's own 1, so copying the hidden control into the cell would fail the
    // check below.
    ui::SetCtrlVal(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO, -1);
    Calc_Graph(&cell, cellpanelhandle, CELLPANEL_PICTURE);
    EXPECT_EQ(0, wp.allowreferencechange);
    EXPECT_EQ(1, cell.voltageAppliedTo);
    EXPECT_EQ(0, cell.cellReferenceSystem);
    EXPECT_EQ(7, cell.signV);
    EXPECT_EQ(9, cell.signJ);
    EXPECT_TRUE(Plots(cellpanelhandle, CELLPANEL_PICTURE, Kind::Line).empty());
    EXPECT_EQ(nullptr, TextAt(cellpanelhandle, CELLPANEL_PICTURE, "V"));
}

// The fixed axes from 0 to 100 are what let the other tests state positions such as 25 and 75 as
// plain numbers.
TEST_F(CellPicture, PictureGraphsAreLargeEnoughAndRunFromZeroToHundred) {
    CellDefinition cell = Cell({{1, 1, 0}});
    for (auto [panel, graph] :
         {std::pair{cellpanelhandle, CELLPANEL_PICTURE}, std::pair{generationpanelhandle, GENERATIONPANEL_PICTURE}}) {
        Calc_Graph(&cell, panel, graph);
        int w = 0, h = 0;
        ui::GetCtrlAttributeInt(panel, graph, ui::ATTR_WIDTH, w);
        ui::GetCtrlAttributeInt(panel, graph, ui::ATTR_HEIGHT, h);
        EXPECT_GE(w, 300);
        EXPECT_GE(h, 200);
        for (int axis : {ui::XAXIS, ui::YAXIS}) {
            ui::AxisInfo info;
            ui::GetAxisInfo(panel, graph, axis, info);
            EXPECT_EQ(0.0, info.min);
            EXPECT_EQ(100.0, info.max);
            EXPECT_EQ("", info.name);
        }
    }
}

}  // namespace
