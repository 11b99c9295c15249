/*
 * Holds the three shared cell records and the operations that set up, copy, empty and sign a cell.
 * The signs signV and signJ are derived from two reference settings and stored in the cell, so
 * whoever changes a reference must call SetSignsFromReferences afterwards. Copying carries the
 * stored signs along without deriving them again. Initialising for display resets the records
 * first and then adjusts the cell panel, while the records-only variant touches no panel.
 */
#include "model/cell.h"

#include <cmath>

#include "model/panels.h"
#include "ui/ui.h"

CellDefinition zonnecel;
CellDefinition current_cell;
CellDefinition cell_for_batch;

namespace {

// Hides a control of a panel; a panel or control that does not exist (yet) is left alone.
void HideControl(int panel, int control) {
    // The panel test comes first, so the control is looked up only on a panel that exists.
    if (ui::PanelExists(panel) && ui::ControlExists(panel, control))
        ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, 0);
}

}  // namespace

int SignVFromReferences(int voltageAppliedTo, int /*cellReferenceSystem*/) { return voltageAppliedTo == -1 ? 1 : -1; }

// For the right contact (+1) and the generator convention (0), signV is -1 and signJ is therefore
// +1.
int SignJFromReferences(int voltageAppliedTo, int cellReferenceSystem) {
    const int signV = SignVFromReferences(voltageAppliedTo, cellReferenceSystem);
    return cellReferenceSystem == 1 ? signV : -signV;
}

void SetSignsFromReferences(CellDefinition* cell) {
    cell->signV = SignVFromReferences(cell->voltageAppliedTo, cell->cellReferenceSystem);
    cell->signJ = SignJFromReferences(cell->voltageAppliedTo, cell->cellReferenceSystem);
}

double ShownVoltage(double V, int decimals) {
    const double shown = V * zonnecel.signV;
    // With 3 decimals the limit is 0.0005, so -0.0004 gives 0.0 and -0.0006 is returned unchanged.
    return std::fabs(shown) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : shown;
}

void InitialiseCellDefinition(CellDefinition* cell) {
    InitialiseCellRecords(cell);
    // The cell panel's information on graded parameters waits for a calculation.
    for (int control : {22, 23, 24}) HideControl(cellpanelhandle, control);
    if (ui::PanelExists(cellpanelhandle) && ui::ControlExists(cellpanelhandle, 10))
        ui::ResetTextBox(cellpanelhandle, 10, "Info on graded parameters only available after a calculation");
}

void InitialiseCellRecords(CellDefinition* cell) {
    // These four values belong together: the left contact with the consumer convention gives +1
    // for both signs. Changing a default reference means changing the signs too.
    cell->voltageAppliedTo = -1;
    cell->cellReferenceSystem = 1;
    cell->signV = 1;
    cell->signJ = 1;
    InitialiseContactParameters(&cell->leftContact, -1);
    InitialiseContactParameters(&cell->rightContact, +1);
    // The count is zero, yet every layer and interface slot gets its defaults, so a layer added
    // later does not start from old values.
    cell->numberoflayers = 0;
    for (int i = 0; i < MAX_NUM_LAYERS; ++i) InitialiseLayerParameters(&cell->layer[static_cast<std::size_t>(i)], i, 1);
    for (int i = 0; i < MAX_NUM_INTERFACES; ++i)
        InitialiseInterfaceParameters(&cell->interface[static_cast<std::size_t>(i)], i);
}

void FreeCellDefinition(CellDefinition* cell) {
    // Goes through all slots, not just the first numberoflayers, so tables left in unused layers
    // are released as well.
    for (LayerParameters& layer : cell->layer) {
        for (auto& row : layer.srh) {
            for (BulkRecombinationParameters& level : row) {
                AllocateOpticalCaptureProperties(&level.optCaptElectrons, 0);
                AllocateOpticalCaptureProperties(&level.optCaptHoles, 0);
                if (!level.Nt.xlist.empty() || !level.Nt.ylist.empty() || level.Nt.nf != 0) {
                    // Swapping with an empty temporary gives the memory back, whereas clear()
                    // would keep the capacity.
                    std::vector<double>().swap(level.Nt.xlist);
                    std::vector<double>().swap(level.Nt.ylist);
                    level.Nt.nf = 0;
                }
            }
        }
    }
    // The layer panel's controls of the metastable transitions.
    for (int control : {28, 30, 32, 33, 63}) HideControl(layerdefpanelhandle, control);
}

void CopyCellParameters(CellDefinition* dst, const CellDefinition* src) {
    if (dst == src) return;
    dst->numberoflayers = src->numberoflayers;
    dst->voltageAppliedTo = src->voltageAppliedTo;
    dst->cellReferenceSystem = src->cellReferenceSystem;
    dst->signV = src->signV;
    dst->signJ = src->signJ;
    dst->leftContact = src->leftContact;
    dst->rightContact = src->rightContact;
    dst->interface = src->interface;

    // All slots are copied, including those beyond numberoflayers. The fields are listed one by
    // one, so a field added to LayerParameters is lost in copies until it is added here.
    for (std::size_t i = 0; i < dst->layer.size(); ++i) {
        LayerParameters& d = dst->layer[i];
        const LayerParameters& s = src->layer[i];
        d.name = s.name;
        d.layernumber = s.layernumber;
        d.material = s.material;
        d.srhteller = s.srhteller;
        d.composition = s.composition;
        d.gradingOfProperty = s.gradingOfProperty;
        d.gradingOverPosition = s.gradingOverPosition;
        d.compositionMode = s.compositionMode;
        d.insulator = s.insulator;
        d.functionalLayer = s.functionalLayer;
        for (std::size_t k = 0; k < d.srh.size(); ++k)
            for (std::size_t j = 0; j < d.srh[k].size(); ++j)
                CopyBulkRecombinationParameters(&d.srh[k][j], &s.srh[k][j]);
        d.metadefect = s.metadefect;
        // newLayer is not copied: the destination keeps its own.
    }
}
