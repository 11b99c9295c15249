// The layout rules of the batch rows.
#include "batch/batch_layout.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "batch/availability.h"
#include "batch/batch_lists.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/error_log.h"

// Fits the batch rows to the cells in use and works out what the panel shows for them; this table
// ties each row and BatchColumn to its control id. LayOutBatchRow settles the codes from level 1
// down, as each ring depends on the codes above it, then fixes range, list and steps, writing
// corrections into the set-up as well as the view. Its offers come from the digests, which must be
// refreshed first, and its rings from the cell passed in. AddBatchRow and ChangeBatchRow only edit
// a row, so a layout has to follow them.
const int batchControls[MAX_NUM_BATCHPARAMETERS][BATCH_COLUMNS] = {
    {2, 3, 90, 99, 108, 4, 23, 24, 5, 119, 117, 68, 72, 81},
    {7, 15, 89, 98, 107, 25, 26, 27, 50, 120, 116, 67, 71, 80},
    {8, 16, 88, 97, 106, 28, 29, 30, 51, 121, 115, 66, 70, 79},
    {9, 17, 87, 96, 105, 31, 32, 33, 52, 122, 114, 65, 133, 78},
    {10, 18, 86, 95, 104, 34, 35, 36, 53, 123, 113, 64, 132, 77},
    {11, 19, 85, 94, 103, 37, 38, 39, 54, 124, 112, 63, 131, 76},
    {12, 20, 84, 93, 102, 40, 41, 42, 55, 125, 111, 62, 130, 75},
    {13, 21, 83, 92, 101, 43, 44, 45, 56, 126, 110, 61, 129, 74},
    {14, 22, 82, 91, 100, 46, 47, 49, 57, 127, 109, 60, 69, 73},
};

void GetBatchParasNumberAndType(int control, int* row, int* column) {
    int r = 0;
    int c = 0;
    // The outer loop stops once row or column is nonzero: control 26 gives row 1, column 6. A hit
    // at row 0, column 0 doesn't stop it, but that id occurs once, so the result stays 0, 0.
    for (int i = 0; i < MAX_NUM_BATCHPARAMETERS && r == 0 && c == 0; ++i) {
        for (int j = 0; j < BATCH_COLUMNS; ++j) {
            if (batchControls[i][j] == control) {
                r = i;
                c = j;
                break;
            }
        }
    }
    if (row != nullptr) *row = r;
    if (column != nullptr) *column = c;
}

// A code added here runs from 1 to 0 unless LayOutBatchRow also lists it among those that run
// upward.
bool IsSwitchParameter2(int bp2) {
    return bp2 == 300 || bp2 == 301 || (bp2 >= 400 && bp2 <= 403) || bp2 == 26 || bp2 == 107 || bp2 == 205;
}

bool IsSwitchParameter3(int bp3) { return bp3 == 22 || bp3 == 23 || bp3 == 31; }

// The level is needed because numbers recur: 29 names files at levels 2 and 3, but not at level 4.
bool IsFileParameter(int level, int code) {
    switch (level) {
        case 1: return code == 24;
        case 2:
            return code == 27 || code == 28 || code == 29 || code == 40 || code == 108 || code == 307 || code == 308;
        case 3: return code == 29 || code == 30;
        case 4: return code == 8;
        default: return false;
    }
}

namespace {

// Asks every digest, so a code that one definition file lacks is not offered. The BP_ANY defaults
// let the upper levels be tested before the lower ones are settled.
bool Offered(int bp1, int bp2 = BP_ANY, int bp3 = BP_ANY, int bp4 = BP_ANY) {
    return CheckAvailability(1, bp1, bp2, bp3, bp4) == 1;
}

// The code a freshly filled ring shows when set to `code`: the code when listed, else its first
// entry.
int Show(const RingEntries& entries, int code) {
    // Negative entries don't count as a match, so a code of -1 ends at the first entry.
    for (const RingEntry& e : entries)
        if (e.value >= 0 && e.value == code) return code;
    return entries.empty() ? -1 : entries.front().value;
}

// Skips negative entries; without a usable one the caller's code is kept.
int FirstValue(const RingEntries& entries, int fallback) {
    for (const RingEntry& e : entries)
        if (e.value >= 0) return e.value;
    return fallback;
}

// Switch parameters run over two linear steps; these from 0 to 1, the others from 1 to 0.
void SetSwitchRange(BatchParameter& bp, bool upward) {
    bp.startvalue = upward ? 0.0 : 1.0;
    bp.stopvalue = upward ? 1.0 : 0.0;
    // The steps must be linear, since one end is 0 and has no logarithm.
    bp.numberofsteps = 2;
    bp.logarithmic = 0;
}

int Incompatible(BatchSetup& batch, int row, int level, int asked, int shown) {
    VELDOErrorMessage("Batch row does not fit the definition: ring " + std::to_string(level),
                      "value in batch set-up not compatible with actual definition file(s) or action settings\n"
                      "asked: value " +
                          std::to_string(asked) + " of label " + std::to_string(level) + " of batch parameter " +
                          std::to_string(row) + "; available: value = " + std::to_string(shown) +
                          "\nBatch parameter line removed");
    // After this the row's place holds the next row or defaults, so callers return at once and
    // don't use their reference to it again.
    RemoveBatchRow(batch, row);
    return -1;
}

// Forces the step count of a simultaneous row from the row it steps with.
void ForceSimultaneousSteps(BatchSetup& batch, int row, int deffiles, BatchRowView& v) {
    BatchParameter& bp = batch.bp[static_cast<std::size_t>(row)];
    // Climbs past list rows while the row below each is simultaneous, to find the row that sets
    // the step count. With row 0 a range of 5 steps, row 1 a simultaneous list and row 2
    // simultaneous, row 2 passes row 1 and takes 5 from row 0.
    int m = row - 1;
    while (m >= 0 && batch.bp[static_cast<std::size_t>(m + 1)].simultaneous == 1 &&
           batch.bp[static_cast<std::size_t>(m)].fromlist == 1)
        --m;
    if (m >= 0) {
        const BatchParameter& master = batch.bp[static_cast<std::size_t>(m)];
        // The chain is headed by a list row that is not simultaneous itself, so no count is
        // forced.
        if (master.fromlist == 1 || batch.bp[static_cast<std::size_t>(m + 1)].simultaneous != 1) return;
        v.stepsDimmed = true;
        const int n = master.numberofsteps;
        bp.numberofsteps = n;
        // A list of numbers is cut or filled up to n with its last value: 1, 2, 3 becomes 1, 2, 3,
        // 3, 3 for n = 5. Lists of file names keep their length.
        if (bp.fromlist == 1 && bp.filenamevalues == 0 && n >= 1) {
            bp.nvalues = n;
            if (bp.nparameters != n) v.description = "simultaneous button has forced #steps to " + std::to_string(n);
            const double fill = bp.valuelist.empty() ? bp.startvalue : bp.valuelist.back();
            bp.valuelist.resize(static_cast<std::size_t>(n), fill);
            bp.nparameters = n;
        }
    } else if (batch.bp[0].simultaneous == 1) {
        // No row above sets the count, so the chain steps with the definition files when row 0 is
        // simultaneous.
        v.stepsDimmed = true;
        bp.numberofsteps = deffiles;
    }
}

}  // namespace

int LayOutBatchRow(BatchSetup& batch, int row, const CellDefinition& cell, bool vary, int deffiles, BatchRowView& v) {
    // Starts from defaults, so that an early return leaves nothing shown from an earlier layout.
    v = BatchRowView{};
    if (row < 0 || row >= MAX_NUM_BATCHPARAMETERS) return 0;
    if (row >= batch.nbp) {
        // Only the first free row shows its button, as "Add".
        v.buttonShown = row == batch.nbp;
        return 0;
    }
    BatchParameter& bp = batch.bp[static_cast<std::size_t>(row)];
    v.buttonShown = true;
    v.used = true;

    // The first row has no row above it and can step only with the definition files.
    if (row == 0 && !vary)
        bp.simultaneous = 0;
    else
        v.simultaneousShown = true;
    v.simultaneous = bp.simultaneous;

    // The object.
    RingView& r1 = v.rings[0];
    r1.shown = true;
    r1.entries = Ring1Entries(cell);
    // A code no longer offered is replaced by the first ring entry; one that is offered but
    // missing from the ring is kept, and so fails the comparison below and removes the row.
    if (!Offered(bp.BP1)) bp.BP1 = FirstValue(r1.entries, bp.BP1);
    r1.value = Show(r1.entries, bp.BP1);
    if (r1.value != bp.BP1) return Incompatible(batch, row, 1, bp.BP1, r1.value);
    bool fileRow = false;
    // Handled here because the test on the deepest level further down leaves level 1 out.
    if (bp.BP1 == 24) fileRow = true;
    // Follows the lowest level that has a ring; its code decides whether this is a switch row.
    int deepestLevel = 1;
    int deepestCode = bp.BP1;

    // The parameter and its sub-parameter.
    RingView& r2 = v.rings[1];
    Ring2Entries(cell, bp.BP1, r2.entries);
    if (r2.entries.empty()) {
        bp.BP2 = -1;
        bp.BP3 = -1;
    } else {
        r2.shown = true;
        if (!Offered(bp.BP1, bp.BP2)) bp.BP2 = FirstValue(r2.entries, bp.BP2);
        r2.value = Show(r2.entries, bp.BP2);
        if (r2.value != bp.BP2) return Incompatible(batch, row, 2, bp.BP2, r2.value);
        deepestLevel = 2;
        deepestCode = bp.BP2;
        if (IsSwitchParameter2(bp.BP2)) SetSwitchRange(bp, bp.BP2 == 26 || bp.BP2 == 107 || bp.BP2 == 205);
        // These two make a file row even when a deeper ring follows; other level-2 file codes
        // count only as the deepest choice.
        if (bp.BP2 == 307 || bp.BP2 == 308) fileRow = true;

        RingView& r3 = v.rings[2];
        Ring3Entries(cell, bp.BP1, bp.BP2, r3.entries);
        if (r3.entries.empty()) {
            bp.BP3 = -1;
        } else {
            r3.shown = true;
            if (!Offered(bp.BP1, bp.BP2, bp.BP3)) bp.BP3 = FirstValue(r3.entries, bp.BP3);
            r3.value = Show(r3.entries, bp.BP3);
            if (r3.value != bp.BP3) return Incompatible(batch, row, 3, bp.BP3, r3.value);
            deepestLevel = 3;
            deepestCode = bp.BP3;
            if (IsSwitchParameter3(bp.BP3)) SetSwitchRange(bp, true);
        }
    }

    // The sub-sub-parameter.
    RingView& r4 = v.rings[3];
    // Filled last because it depends on all three codes above, also when the levels 2 and 3 were
    // just set to -1.
    Ring4Entries(cell, bp.BP1, bp.BP2, bp.BP3, r4.entries);
    if (r4.entries.empty()) {
        bp.BP4 = -1;
    } else {
        r4.shown = true;
        if (!Offered(bp.BP1, bp.BP2, bp.BP3, bp.BP4)) bp.BP4 = FirstValue(r4.entries, bp.BP4);
        r4.value = Show(r4.entries, bp.BP4);
        if (r4.value != bp.BP4) return Incompatible(batch, row, 4, bp.BP4, r4.value);
        deepestLevel = 4;
        deepestCode = bp.BP4;
    }

    if (deepestLevel > 1 && IsFileParameter(deepestLevel, deepestCode)) fileRow = true;
    // File names can't form a range, so the list is forced.
    if (fileRow) {
        bp.fromlist = 1;
        bp.filenamevalues = 1;
    }
    const bool switchRow = (deepestLevel == 2 && IsSwitchParameter2(deepestCode)) ||
                           (deepestLevel == 3 && IsSwitchParameter3(deepestCode));
    v.switchRow = switchRow;
    v.fileRow = fileRow;

    const double a = std::fabs(bp.startvalue);
    const double b = std::fabs(bp.stopvalue);
    // One end is enough: a range from 0 to 1 is shown in scientific notation because 0 is below
    // 0.1.
    v.scientific = a < 0.1 || b < 0.1 || a >= 10000.0 || b >= 10000.0;
    v.start = bp.startvalue;
    v.stop = bp.stopvalue;
    v.logarithmic = bp.logarithmic;
    v.listSwitchShown = true;
    v.listSwitch = bp.fromlist;
    // Tested before the file row, so a row that is both loses its list.
    if (switchRow) {
        v.rangeDimmed = true;
        v.listSwitchDimmed = true;
        v.listSwitch = 0;
    } else if (fileRow) {
        v.listSwitchDimmed = true;
    }
    // Written back before the choice between list and range controls, which relies on it.
    bp.fromlist = v.listSwitch;

    if (bp.fromlist == 1) {
        v.listShown = true;
        v.description = ListDescriptionOf(bp);
    } else {
        v.rangeShown = true;
    }

    // Runs after the description is set, which it may replace, and before the steps are copied,
    // which it may change.
    if (bp.simultaneous == 1) ForceSimultaneousSteps(batch, row, deffiles, v);
    v.steps = bp.numberofsteps;

    // Cleared in the view too, which took its copy of the flag earlier.
    if (switchRow) {
        bp.simultaneous = 0;
        v.simultaneous = 0;
        v.simultaneousDimmed = true;
    }
    return 0;
}

void LayOutBatch(BatchSetup& batch, const CellDefinition& cell, bool vary, int deffiles,
                 std::array<BatchRowView, MAX_NUM_BATCHPARAMETERS>& views) {
    // Goes from top to bottom, because a row may take its steps from rows above. After a removal
    // the same index holds the row that moved up.
    for (int row = 0; row < MAX_NUM_BATCHPARAMETERS; ++row) {
        // Each removal shortens the batch by one row, so this ends.
        while (LayOutBatchRow(batch, row, cell, vary, deffiles, views[static_cast<std::size_t>(row)]) == -1) {}
    }
}

void RemoveBatchRow(BatchSetup& batch, int row) {
    if (row < 0 || row >= batch.nbp) return;
    // Copies upward in rising order, so each row is read before it is overwritten. With 4 rows,
    // removing row 1 moves 2 to 1 and 3 to 2, then resets row 3.
    for (int i = row; i + 1 < batch.nbp; ++i)
        copyBatchParameters(&batch.bp[static_cast<std::size_t>(i)], &batch.bp[static_cast<std::size_t>(i + 1)]);
    InitialiseBatchParameters(&batch.bp[static_cast<std::size_t>(batch.nbp - 1)]);
    --batch.nbp;
}

int AddBatchRow(BatchSetup& batch) {
    if (batch.nbp < 0 || batch.nbp >= MAX_NUM_BATCHPARAMETERS) return -1;
    const int row = batch.nbp++;
    BatchParameter& bp = batch.bp[static_cast<std::size_t>(row)];
    InitialiseBatchParameters(&bp);
    // Only the object is tested here; whether 53 is offered is settled by the next layout.
    if (Offered(0)) {
        bp.BP1 = 0;
        bp.BP2 = 53;
    } else {
        bp.BP1 = 10;
    }
    return row;
}

int ChangeBatchRow(BatchParameter& bp, int column, double value) {
    // Converting NaN, an infinity or a number beyond the int range is undefined, so these become
    // -1. Others are cut towards zero: 2.9 gives 2.
    const int code = std::isfinite(value) && std::fabs(value) < 1e9 ? static_cast<int>(value) : -1;
    bool fileRow = false;
    switch (column) {
        case BATCHCOL_SIMULTANEOUS: bp.simultaneous = code != 0 ? 1 : 0; break;
        case BATCHCOL_RING1:
            SettleBatchCodes(bp, 1, code);
            fileRow = bp.BP1 == 24;
            break;
        case BATCHCOL_RING2:
            SettleBatchCodes(bp, 2, code);
            // The layout turns this to 0 to 1 for codes 26, 107 and 205.
            if (IsSwitchParameter2(bp.BP2)) SetSwitchRange(bp, false);
            fileRow = IsFileParameter(2, bp.BP2);
            break;
        case BATCHCOL_RING3:
            SettleBatchCodes(bp, 3, code);
            if (IsSwitchParameter3(bp.BP3)) SetSwitchRange(bp, true);
            fileRow = IsFileParameter(3, bp.BP3);
            break;
        case BATCHCOL_START: bp.startvalue = value; break;
        case BATCHCOL_STOP: bp.stopvalue = value; break;
        case BATCHCOL_STEPS: bp.numberofsteps = code; break;
        case BATCHCOL_LOG: bp.logarithmic = code != 0 ? 1 : 0; break;
        case BATCHCOL_RING4:
            SettleBatchCodes(bp, 4, code);
            fileRow = bp.BP4 == 8;
            break;
        case BATCHCOL_LISTSWITCH: bp.fromlist = code != 0 ? 1 : 0; break;
        default: break;
    }
    if (fileRow) {
        bp.fromlist = 1;
        bp.filenamevalues = 1;
    } else {
        // Reached by a change in other columns too, such as the start value; for a file row the
        // next layout sets the mark again. The list switch keeps its state.
        bp.filenamevalues = 0;
    }
    return bp.fromlist;
}
