/*
 * Draws a cell as a bar of coloured layers between two contacts, with front and back labels and
 * the voltage and current references. Calc_Graph does the complete redraw on a 0 to 100 coordinate
 * system. For the cell panel's picture it also copies the two reference controls into the cell and
 * the working point before DrawReferences adds the signs. SetReferences therefore only has to call
 * it again after a control changes.
 */
#include "graphs/cell_picture_panel.h"

#include <algorithm>

#include "model/cell.h"
#include "model/ids_cellpanel.h"
#include "model/ids_generationpanel.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "ui/ui.h"

namespace {

constexpr int kBlack = 0x000000;
constexpr int kTransparent = ui::TRANSPARENT_COLOR;

void Text(int panel, int graph, double x, double y, const char* text) {
    ui::PlotText(panel, graph, x, y, text, kBlack, kTransparent);
}

// The vertical half-extent of a dot or an arrowhead is 1.8 times its horizontal one.
constexpr double kAspect = 1.8;

}  // namespace

void Calc_Graph(CellDefinition* cell, int panel, int graph) {
    ui::DeleteGraphPlot(panel, graph, -1, true);
    for (int axis : {ui::XAXIS, ui::YAXIS}) ui::SetAxisRange(panel, graph, axis, ui::MANUAL, 0.0, 100.0);
    const int layers = cell == nullptr ? 0 : std::clamp(cell->numberoflayers, 0, MAX_NUM_LAYERS);
    double total = 0.0;
    for (int i = 0; i < layers; ++i) total += cell->layer[static_cast<std::size_t>(i)].material.d;
    // A null cell counts as zero layers and leaves here, so the code below can use the pointer.
    // The negated comparison also catches a NaN total, and no division by a zero thickness takes
    // place.
    if (layers == 0 || !(total > 0.0)) {
        ui::ProcessDrawEvents();
        return;
    }
    double left = 25.0;
    for (int i = 0; i < layers; ++i) {
        const MaterialParameters& m = cell->layer[static_cast<std::size_t>(i)].material;
        // The stack fills x from 25 to 75 in proportion to thickness: layers of 1 and 4 units have
        // a total of 5 and cover 25 to 35 and 35 to 75.
        const double right = left + 50.0 * m.d / total;
        const double Na = m.Na.pureA, Nd = m.Nd.pureA;
        // The fill shows which of the two values is larger; the middle colour needs exact
        // equality, which includes both being zero.
        const int fill = Na < Nd ? 0x0000FF : Na == Nd ? 0x00FF00 : 0xFF0000;
        ui::PlotRectangle(panel, graph, left, 25.0, right, 75.0, kBlack, fill);
        left = right;
    }
    ui::PlotRectangle(panel, graph, 24.0, 20.0, 25.0, 80.0, kBlack, kBlack);
    Text(panel, graph, 15.0, 15.0, "left contact");
    PlotFrontBackText(wp.illuminatedfrom);
    ui::PlotRectangle(panel, graph, 75.0, 20.0, 76.0, 80.0, kBlack, kBlack);
    Text(panel, graph, 65.0, 15.0, "right contact");

    int visible = 0;
    ui::GetCtrlAttributeInt(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO, ui::ATTR_VISIBLE, visible);
    wp.allowreferencechange = visible != 0 ? 1 : 0;
    // Drawing a cell into another graph must not change its references, so the controls are copied
    // only for the cell panel's own picture.
    if (visible != 0 && panel == cellpanelhandle && graph == CELLPANEL_PICTURE) {
        int appliedTo = -1, referenceSystem = 1;
        ui::GetCtrlVal(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO, appliedTo);
        ui::GetCtrlVal(cellpanelhandle, CELLPANEL_REFERENCE_SYSTEM, referenceSystem);
        cell->voltageAppliedTo = appliedTo;
        cell->cellReferenceSystem = referenceSystem;
        // Called after both reference fields are set, because the cell is all it receives.
        SetSignsFromReferences(cell);
        wp.Vappliedto = appliedTo;
        wp.referencesystem = referenceSystem;
        DrawReferences(appliedTo, referenceSystem);
    }
    ui::ProcessDrawEvents();
}

// Side 1 puts "front" at the right contact, and other values put it at the left. Both pictures are
// labelled, whichever one is being redrawn.
void PlotFrontBackText(int side) {
    const char* leftText = side == 1 ? "back" : "front";
    const char* rightText = side == 1 ? "front" : "back";
    const int pictures[2][2] = {{cellpanelhandle, CELLPANEL_PICTURE}, {generationpanelhandle, GENERATIONPANEL_PICTURE}};
    for (const auto& p : pictures) {
        Text(p[0], p[1], 15.0, 8.0, leftText);
        Text(p[0], p[1], 65.0, 8.0, rightText);
    }
}

void DrawReferences(int appliedTo, int referenceSystem) {
    const int panel = cellpanelhandle, graph = CELLPANEL_PICTURE;
    auto line = [&](double x1, double y1, double x2, double y2) { ui::PlotLine(panel, graph, x1, y1, x2, y2, kBlack); };
    // -1 selects the left contact for the voltage, and other values select the right; the ground
    // is drawn at the opposite one.
    const bool left = appliedTo == -1;
    // The ground at the other contact.
    const double gx = left ? 85.0 : 8.0;
    line(left ? 76.0 : 24.0, 35.0, gx, 35.0);
    line(gx, 35.0, gx, 10.0);
    // Four bars, one unit apart and narrowing downwards, form the ground symbol.
    const double halfWidths[4] = {4.0, 2.8, 1.6, 0.4};
    for (int k = 0; k < 4; ++k) line(gx - halfWidths[k], 10.0 - k, gx + halfWidths[k], 10.0 - k);
    // The voltage terminal.
    const double tx = left ? 10.0 : 90.0;
    line(left ? 24.0 : 76.0, 35.0, tx, 35.0);
    ui::PlotOval(panel, graph, tx - 0.75, 35.0 - 0.75 * kAspect, tx + 0.75, 35.0 + 0.75 * kAspect, kBlack, kBlack);
    Text(panel, graph, left ? 7.0 : 92.0, 32.0, "V");
    // The current arrow: away from the cell for a generator, into it for a consumer.
    const bool generator = referenceSystem == 0;
    double tip, back;
    if (left) {
        // With the terminal on the left, a generator has its tip at 16 and the open end at 18, so
        // the arrow points away from the cell. A consumer swaps the two, and the right side
        // mirrors them at 84 and 82.
        tip = generator ? 16.0 : 18.0;
        back = generator ? 18.0 : 16.0;
    } else {
        tip = generator ? 84.0 : 82.0;
        back = generator ? 82.0 : 84.0;
    }
    const double half = 1.0 * kAspect;
    line(tip, 35.0, back, 35.0 + half);
    line(tip, 35.0, back, 35.0 - half);
    Text(panel, graph, left ? 17.0 : 83.0, 27.0, "J");
}

int SetReferences(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // A full redraw is needed because Calc_Graph both reads the changed controls and deletes the
    // old signs, which would otherwise stay under the new ones.
    Calc_Graph(&current_cell, cellpanelhandle, CELLPANEL_PICTURE);
    return 0;
}

void RegisterCellPictureCallbacks() { ui::RegisterControlCallback("SetReferences", SetReferences); }
