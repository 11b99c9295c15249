// The rows of the batch panel: each row's controls set from the layout of batch_layout.h, and the
// rings of the rows filled with the parameters the cells in use offer.
#include "batch/batch_rows_panel.h"

#include <cstddef>
#include <string>

#include "batch/batch_layout.h"
#include "batch/batch_rings.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/ids_batchfiletablepanel.h"
#include "model/ids_batchpanel.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

void Visible(int control, bool visible) {
    ui::SetCtrlAttribute(batchpanelhandle, control, ui::ATTR_VISIBLE, visible ? 1 : 0);
}
void Dimmed(int control, bool dimmed) {
    ui::SetCtrlAttribute(batchpanelhandle, control, ui::ATTR_DIMMED, dimmed ? 1 : 0);
}

// Clearing first means that empty `entries` leave an empty ring instead of the choices of the
// previous layout.
void FillRing(int control, const RingEntries& entries) {
    ui::ClearListCtrl(batchpanelhandle, control);
    for (const RingEntry& e : entries) ui::InsertListItem(batchpanelhandle, control, -1, e.label, e.value);
}

int DefinitionFileCount() {
    int n = 0;
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, n);
    return n;
}

bool VaryingDefinitionFiles() {
    int on = 0;
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, on);
    return on != 0;
}

// This is the blank state ApplyRowView builds on, and it is also used alone for a line that no
// longer holds a row.
void HideRow(int row) {
    for (int c = 0; c < BATCH_COLUMNS; ++c) Visible(batchControls[row][c], false);
}

// Copies the layout of one row into its controls.
void ApplyRowView(int row, const BatchRowView& v) {
    const int* id = batchControls[row];
    // Everything is hidden first, so the early returns below need no clean-up: without a button
    // the line stays blank, and an unused row shows only its "Add" button.
    HideRow(row);
    if (!v.buttonShown) return;
    Visible(id[BATCHCOL_BUTTON], true);
    ui::SetCtrlAttribute(batchpanelhandle, id[BATCHCOL_BUTTON], ui::ATTR_LABEL_TEXT,
                         std::string(v.used ? "Remove" : "Add"));
    if (!v.used) return;

    // The note belongs to the panel, not to the row, so a row only ever switches it on.
    // UpdateBatch switches it off before it lays out the rows.
    if (v.simultaneousShown) {
        Visible(id[BATCHCOL_SIMULTANEOUS], true);
        Visible(BATCHPANEL_SIMULTANEOUS_NOTE, true);
    }
    ui::SetCtrlVal(batchpanelhandle, id[BATCHCOL_SIMULTANEOUS], v.simultaneous);
    Dimmed(id[BATCHCOL_SIMULTANEOUS], v.simultaneousDimmed);

    const int ringColumns[4] = {BATCHCOL_RING1, BATCHCOL_RING2, BATCHCOL_RING3, BATCHCOL_RING4};
    for (int k = 0; k < 4; ++k) {
        const RingView& r = v.rings[static_cast<std::size_t>(k)];
        const int control = id[ringColumns[k]];
        // The ring is filled even when it stays hidden, so it holds no entries of an earlier
        // layout. The value is set only after the filling, since clearing the ring removes the
        // entry it would select.
        FillRing(control, r.entries);
        if (!r.shown) continue;
        ui::SetCtrlVal(batchpanelhandle, control, r.value);
        Visible(control, true);
    }

    const int format = v.scientific ? ui::FORMAT_SCIENTIFIC : ui::FORMAT_DECIMAL;
    for (int c : {BATCHCOL_START, BATCHCOL_STOP})
        ui::SetCtrlAttribute(batchpanelhandle, id[c], ui::ATTR_FORMAT, format);
    // The list table has one format for its column while the rows may differ, so the used row
    // applied last decides it.
    ui::SetTableColumnFormat(batchfiletablepanelhandle, BATCHFILETABLEPANEL_TABLE, 1, format, 8);
    ui::SetCtrlVal(batchpanelhandle, id[BATCHCOL_START], v.start);
    ui::SetCtrlVal(batchpanelhandle, id[BATCHCOL_STOP], v.stop);
    ui::SetCtrlVal(batchpanelhandle, id[BATCHCOL_STEPS], v.steps);
    ui::SetCtrlVal(batchpanelhandle, id[BATCHCOL_LOG], v.logarithmic);
    for (int c : {BATCHCOL_START, BATCHCOL_STOP, BATCHCOL_LOG, BATCHCOL_RANGE}) {
        Visible(id[c], v.rangeShown);
        Dimmed(id[c], v.rangeDimmed);
    }
    Visible(id[BATCHCOL_STEPS], v.rangeShown);
    // The steps control can be dimmed on its own while start and stop stay active, hence the
    // second condition.
    Dimmed(id[BATCHCOL_STEPS], v.rangeDimmed || v.stepsDimmed);

    ui::SetCtrlVal(batchpanelhandle, id[BATCHCOL_LISTSWITCH], v.listSwitch);
    Visible(id[BATCHCOL_LISTSWITCH], v.listSwitchShown);
    Dimmed(id[BATCHCOL_LISTSWITCH], v.listSwitchDimmed);
    Visible(id[BATCHCOL_LISTBUTTON], v.listShown);
    Visible(id[BATCHCOL_DESCRIPTION], v.listShown);
    if (v.listShown) ui::SetCtrlVal(batchpanelhandle, id[BATCHCOL_DESCRIPTION], v.description);
}

}  // namespace

void UpdateBatch(BatchSetup* batch, const CellDefinition* cell) {
    std::array<BatchRowView, MAX_NUM_BATCHPARAMETERS> views;
    LayOutBatch(*batch, *cell, VaryingDefinitionFiles(), DefinitionFileCount(), views);
    // This has to come before the rows, because one of them may show the note again.
    Visible(BATCHPANEL_SIMULTANEOUS_NOTE, false);
    for (int row = 0; row < MAX_NUM_BATCHPARAMETERS; ++row) ApplyRowView(row, views[static_cast<std::size_t>(row)]);
}

// A row number outside the panel answers 0, the same as a row that was laid out.
int UpdateBatchParameters(BatchSetup* batch, int row, const CellDefinition* cell) {
    if (row < 0 || row >= MAX_NUM_BATCHPARAMETERS) return 0;
    const int rows = batch->nbp;
    BatchRowView view;
    if (LayOutBatchRow(*batch, row, *cell, VaryingDefinitionFiles(), DefinitionFileCount(), view) == -1) {
        HideRow(rows - 1);
        return -1;
    }
    ApplyRowView(row, view);
    return 0;
}

// Only the line freed at the end is hidden. The rows that moved up keep their old controls on
// screen until they are laid out again.
int RemoveBatchParameter(BatchSetup* batch, int row) {
    const int rows = batch->nbp;
    if (row < 0 || row >= rows) return 0;
    RemoveBatchRow(*batch, row);
    HideRow(rows - 1);
    return 0;
}

// Only the batch data changes here; the controls wait for the next layout.
void RemoveBatchParas(BatchSetup* batch, int row) { RemoveBatchRow(*batch, row); }

void PopulateRing1(const CellDefinition* cell, int control) { FillRing(control, Ring1Entries(*cell)); }

// The control is refilled whatever the result, so an answer of 0, which comes with no entries,
// also empties the ring. Rings 3 and 4 work the same way.
int PopulateRing2(const CellDefinition* cell, int control, int bp1) {
    RingEntries e;
    const int result = Ring2Entries(*cell, bp1, e);
    FillRing(control, e);
    return result;
}

int PopulateRing3(const CellDefinition* cell, int control, int bp1, int bp2) {
    RingEntries e;
    const int result = Ring3Entries(*cell, bp1, bp2, e);
    FillRing(control, e);
    return result;
}

int PopulateRing4(const CellDefinition* cell, int control, int bp1, int bp2, int bp3) {
    RingEntries e;
    const int result = Ring4Entries(*cell, bp1, bp2, bp3, e);
    FillRing(control, e);
    return result;
}
