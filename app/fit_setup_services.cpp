// The services of the batch code and the panels above it for the curve-fitting set-up.
#include "app/fit_setup_services.h"

#include <string>

#include "app/action_panel.h"
#include "app/comment_header_panel.h"
#include "batch/availability.h"
#include "batch/batch_codes.h"
#include "batch/batch_layout.h"
#include "batch/batch_rings.h"
#include "batch/labels.h"
#include "control/simulate.h"
#include "fitting/curve_fitter_panel.h"
#include "fitting/run.h"
#include "fitting/setup.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/curve_fitter.h"
#include "model/panels.h"
#include "script/math_routines.h"
#include "ui/ui.h"

namespace {

// Indexed by level - 1: level 1 gives BATCHCOL_RING1 and level 4 gives BATCHCOL_RING4, and
// RingLabel turns away other levels before the lookup.
const int kRingColumns[4] = {BATCHCOL_RING1, BATCHCOL_RING2, BATCHCOL_RING3, BATCHCOL_RING4};

bool BatchRow(int row) { return row >= 0 && row < MAX_NUM_BATCHPARAMETERS; }

// Returns 0 with an empty label for a row or level out of range or for a ring without items. It
// returns 1 otherwise, also when the ring's value matches none of its items; the label is then
// still empty.
int RingLabel(int row, int level, std::string& label) {
    label.clear();
    if (!BatchRow(row) || level < 1 || level > 4) return 0;
    const int ring = batchControls[row][kRingColumns[level - 1]];
    int count = 0;
    ui::GetNumListItems(batchpanelhandle, ring, count);
    if (count <= 0) return 0;
    int value = 0, index = -1;
    ui::GetCtrlVal(batchpanelhandle, ring, value);
    if (ui::GetIndexFromValue(batchpanelhandle, ring, index, value) >= 0 && index >= 0)
        ui::GetLabelFromIndex(batchpanelhandle, ring, index, label);
    return 1;
}

// A row outside the batch table reads as 0, so the caller cannot tell it from a switch that stands
// at 0.
int LogSwitch(int row) {
    int value = 0;
    if (BatchRow(row)) ui::GetCtrlVal(batchpanelhandle, batchControls[row][BATCHCOL_LOG], value);
    return value;
}

// A row outside the batch table is ignored without a report.
void SetLogSwitch(int row, int value) {
    if (BatchRow(row)) ui::SetCtrlVal(batchpanelhandle, batchControls[row][BATCHCOL_LOG], value);
}

}  // namespace

void RegisterFitSetupServices() {
    fitSetupServices.keyword = [](int code, int level) { return BP_constantToBatchKeyWord(code, level); };
    fitSetupServices.code = [](const std::string& keyword, int level) {
        return BatchKeyWordToBP_constant(std::string_view(keyword), level);
    };
    fitSetupServices.available = CheckAvailability;
    fitSetupServices.defaultBP2 = SetDefaultBP2;
    fitSetupServices.defaultBP3 = SetDefaultBP3;
    fitSetupServices.defaultBP4 = SetDefaultBP4;
    // The lambda captures nothing and names zonnecel itself, so a name made later follows the
    // active cell as it is at that call.
    fitSetupServices.name = [](std::string& out, const BatchParameter& bp, double value, int withValue) {
        MakeBatchParasString(out, bp, value, zonnecel, withValue);
    };
    fitSetupServices.commentHeader = WriteCommentLinesInFile;
    fitSetupServices.batchRingLabel = RingLabel;
    fitSetupServices.batchLogSwitch = LogSwitch;
    fitSetupServices.setBatchLogSwitch = SetLogSwitch;
    fitSetupServices.actionButtons = DimUnDimActionButtons;
    fitRunServices.chiSquare = Chi_square;
    fitRunServices.chiSquareLog = Chi_square_log;
    // Both hooks work on the one global theCurveFitter, so a reset and the run after it concern
    // the same fitter.
    curveFitRunHooks.reset = [] { ResetCurveFitRunTime(theCurveFitter); };
    curveFitRunHooks.run = [] { return DoCurveFittingCalculations(&theCurveFitter); };
}
