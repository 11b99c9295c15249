// The layout of the batch rows: which controls of each row are shown, dimmed and set to what,
// and the rules that go with it (switch rows, file-name rows, rows that step together, rows that
// no longer fit the cells in use). Computed from the batch set-up and the cells alone; the batch
// panel only copies the result into its controls.
#pragma once

#include <array>
#include <string>

#include "batch/batch_rings.h"
#include "model/capacities.h"

struct BatchSetup;
struct BatchParameter;
struct CellDefinition;

// Columns of a row's controls (the batch panel's control table).
enum BatchColumn : int {
    BATCHCOL_BUTTON = 0,
    BATCHCOL_SIMULTANEOUS = 1,
    BATCHCOL_RING1 = 2,
    BATCHCOL_RING2 = 3,
    BATCHCOL_RING3 = 4,
    BATCHCOL_START = 5,
    BATCHCOL_STOP = 6,
    BATCHCOL_STEPS = 7,
    BATCHCOL_LOG = 8,
    BATCHCOL_RANGE = 9,
    BATCHCOL_RING4 = 10,
    BATCHCOL_LISTSWITCH = 11,
    BATCHCOL_LISTBUTTON = 12,
    BATCHCOL_DESCRIPTION = 13,
};
inline constexpr int BATCH_COLUMNS = 14;

// The control ids of every row and column.
extern const int batchControls[MAX_NUM_BATCHPARAMETERS][BATCH_COLUMNS];

// The row and column of a control in batchControls (first match, row by row); a control not in
// the table gives row 0 and column 0. Either output may be null.
void GetBatchParasNumberAndType(int control, int* row, int* column);

// What one ring of a row shows.
struct RingView {
    bool shown = false;
    RingEntries entries;
    int value = -1;  // the code the ring shows
};

// What one row of the batch panel shows.
struct BatchRowView {
    bool buttonShown = false;
    bool used = false;  // the button reads "Remove" (true) or "Add"
    bool simultaneousShown = false;
    bool simultaneousDimmed = false;
    int simultaneous = 0;
    std::array<RingView, 4> rings;
    bool rangeShown = false;  // start, stop, steps, logarithmic and range controls
    bool rangeDimmed = false;
    bool stepsDimmed = false;
    bool scientific = false;  // start and stop in scientific notation
    double start = 0.0;
    double stop = 1.0;
    int steps = 2;
    int logarithmic = 0;
    bool listSwitchShown = false;
    bool listSwitchDimmed = false;
    int listSwitch = 0;
    bool listShown = false;  // list button and description box
    std::string description;
    bool switchRow = false;
    bool fileRow = false;
};

// Lays out row `row`: settles its codes against the rings, gives switch rows their range and
// file-name rows their list, forces the steps of simultaneous rows. A row whose stored code is
// offered but not listed by its ring is reported and removed (RemoveBatchParameter); the result
// is then -1, else 0. `vary` is the definition-file switch, `deffiles` the definition-file count.
int LayOutBatchRow(BatchSetup& batch, int row, const CellDefinition& cell, bool vary, int deffiles, BatchRowView& view);
// Lays out rows 0 to 8 in order, a row again as long as its layout removes it.
void LayOutBatch(BatchSetup& batch, const CellDefinition& cell, bool vary, int deffiles,
                 std::array<BatchRowView, MAX_NUM_BATCHPARAMETERS>& views);

// Removes a row that no longer fits: the rows below move up one place and the last used row is
// reset.
void RemoveBatchRow(BatchSetup& batch, int row);
// Adds a row at the end: defaults, layer 1 thickness when a first layer is offered, else the
// temperature. Returns its index, or -1 when all rows are in use.
int AddBatchRow(BatchSetup& batch);

// A user's change of column `column` of row `row` to `value`: stores it, settles lower codes,
// gives switch parameters their range, marks file-name rows. Returns 1 when the row takes its
// values from a list afterwards (its list is then to be taken over from the list panel), else 0.
int ChangeBatchRow(BatchParameter& row, int column, double value);

// True when level-2 `bp2` / level-3 `bp3` codes are switch parameters; their fixed range.
bool IsSwitchParameter2(int bp2);
bool IsSwitchParameter3(int bp3);
// True when a level's code names files.
bool IsFileParameter(int level, int code);
