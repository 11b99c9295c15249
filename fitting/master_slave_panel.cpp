// Groups of simultaneous fit parameters on the fitting set-up panel; the best-set command.
#include "fitting/master_slave_panel.h"

#include <algorithm>
#include <cstddef>

#include "fitting/curve_fitter_panel.h"
#include "fitting/master_slave.h"
#include "fitting/results_graph_panel.h"
#include "fitting/setup_panel.h"
#include "model/batch_setup.h"
#include "model/curve_fitter.h"
#include "model/ids_curvefittingpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "solver/range_check_panel.h"
#include "ui/ui.h"

namespace {

// Index conversion for the control tables; the row or group must already be known to be
// non-negative.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;

void Mode(int panel, int control, int mode) { ui::SetCtrlAttribute(panel, control, ui::ATTR_CTRL_MODE, mode); }

}  // namespace

// Runs the analysis on theBatch first, because the display reads the groups and masters it stores.
// Without fit parameters it returns before the panel is touched.
void SetSimultaneousPropertiesOfCurvefitParameters(CurveFitter& curvefit) {
    if (curvefit.nparameters < 1) return;
    const int groups = SetSimultaneousPropertiesOfCurvefitParameters(curvefit, theBatch);
    ShowSimultaneousCurvefitParameters(curvefit, groups);
}

// Works in two passes: the first puts every row in use back to its plain look, the second adds
// group colours, list marks and slave settings. Without the reset, a row that has left its group
// would keep its old colour and locked start value.
void ShowSimultaneousCurvefitParameters(const CurveFitter& curvefit, int groups) {
    const int panel = curvefittingpanelhandle;
    const int n = std::min(curvefit.nparameters, MAX_NUM_FITPARAMETERS);
    for (int r = 0; r < n; ++r) {
        const auto& c = CurveFitParameterControls[At(r)];
        // Relies on the column constants being consecutive from 0 up to CFPAR_MAX.
        for (int col = 0; col <= CFPAR_MAX; ++col) ui::SetCtrlAttribute(panel, c[At(col)], ui::ATTR_TEXT_COLOR, kBlack);
        Mode(panel, c[CFPAR_MIN], ui::CTRL_INDICATOR);
        Mode(panel, c[CFPAR_MAX], ui::CTRL_INDICATOR);
        Mode(panel, c[CFPAR_START], ui::CTRL_HOT);
        ui::SetCtrlAttribute(panel, c[CFPAR_START], ui::ATTR_TEXT_COLOR, kBlack);
        ui::SetCtrlAttribute(panel, c[CFPAR_START], ui::ATTR_TEXT_BGCOLOR, VERY_LT_GRAY);
        Mode(panel, c[CFPAR_LINLOG], ui::CTRL_INDICATOR);
        ui::SetCtrlAttribute(panel, c[CFPAR_LINLOG], ui::ATTR_LABEL_COLOR, kBlack);
        ui::SetCtrlAttribute(panel, c[CFPAR_LINLOG], ui::ATTR_TEXT_BGCOLOR, kWhite);
        Mode(panel, c[CFPAR_ACTUAL], ui::CTRL_HOT);
        ui::SetCtrlAttribute(panel, c[CFPAR_ACTUAL], ui::ATTR_TEXT_BGCOLOR, VERY_LT_GRAY);
    }
    ui::SetCtrlAttribute(panel, CURVEFITTINGPANEL_GROUP_LEGEND, ui::ATTR_VISIBLE, groups > 0 ? 1 : 0);
    // There are four indicators and four colours. With 2 groups, indicators 0 and 1 are shown and
    // 2 and 3 hidden; a fifth group would get neither colour nor indicator.
    for (int g = 0; g < 4; ++g)
        ui::SetCtrlAttribute(panel, CurveFitGroupIndicators[At(g)], ui::ATTR_VISIBLE, g < groups ? 1 : 0);
    for (int r = 0; r < n; ++r) {
        const auto& c = CurveFitParameterControls[At(r)];
        const int group = CurveFitGroupOf(curvefit, r);
        if (group >= 0 && group < 4) {
            const int colour = SimultaneousGroupsColor[At(group)];
            // The linear/logarithmic switch is left out of the text colouring, as its label
            // carries the group colour instead.
            for (int col = 0; col <= CFPAR_START; ++col)
                if (col != CFPAR_LINLOG) ui::SetCtrlAttribute(panel, c[At(col)], ui::ATTR_TEXT_COLOR, colour);
            ui::SetCtrlAttribute(panel, c[CFPAR_LINLOG], ui::ATTR_LABEL_COLOR, colour);
        }
        // A row that takes its steps from a value list gets an operable linear/logarithmic switch.
        // For a row with a range it stays the indicator set in the first pass.
        const int b = curvefit.batchindex[At(r)];
        if (b >= 0 && b < MAX_NUM_BATCHPARAMETERS && theBatch.bp[At(b)].fromlist != 0) {
            Mode(panel, c[CFPAR_LINLOG], ui::CTRL_HOT);
            ui::SetCtrlAttribute(panel, c[CFPAR_LINLOG], ui::ATTR_TEXT_BGCOLOR, LT_LT_GRAY);
        }
        // A slave's start value and its switch become indicators, since both are copied from the
        // master.
        if (curvefit.simultaneous[At(r)] == 1 && curvefit.master[At(r)] >= 0) {
            Mode(panel, c[CFPAR_START], ui::CTRL_INDICATOR);
            ui::SetCtrlAttribute(panel, c[CFPAR_START], ui::ATTR_TEXT_BGCOLOR, kWhite);
            Mode(panel, c[CFPAR_ACTUAL], ui::CTRL_INDICATOR);
            ui::SetCtrlAttribute(panel, c[CFPAR_ACTUAL], ui::ATTR_TEXT_BGCOLOR, kWhite);
            // Reads the master's controls, so the master's row must already show its values when
            // this runs.
            AdaptSlaveValuesToMasterValuesInGUI(r, curvefit.master[At(r)]);
        }
    }
}

// Converts what the panel shows, not what the fitter stores. The conversion goes through
// theCurveFitter and theBatch, whose value tables must be up to date.
void AdaptSlaveValuesToMasterValuesInGUI(int slave, int master) {
    if (slave < 0 || slave >= MAX_NUM_FITPARAMETERS || master < 0 || master >= MAX_NUM_FITPARAMETERS) return;
    const int panel = curvefittingpanelhandle;
    const auto& m = CurveFitParameterControls[At(master)];
    const auto& s = CurveFitParameterControls[At(slave)];
    double lo = 0.0, hi = 0.0, start = 0.0;
    int actual = 0;
    ui::GetCtrlVal(panel, m[CFPAR_MIN], lo);
    ui::GetCtrlVal(panel, m[CFPAR_MAX], hi);
    ui::GetCtrlVal(panel, m[CFPAR_START], start);
    ui::GetCtrlVal(panel, m[CFPAR_ACTUAL], actual);
    // The converted bounds are kept because the range check below needs them. If the tables cannot
    // be paired, the conversion gives 0.0 and the slave's row shows zeros.
    const double slaveLo = AdaptSlaveParameterValueToMasterParameterValue(slave, master, lo);
    const double slaveHi = AdaptSlaveParameterValueToMasterParameterValue(slave, master, hi);
    ui::SetCtrlVal(panel, s[CFPAR_MIN], slaveLo);
    ui::SetCtrlVal(panel, s[CFPAR_MAX], slaveHi);
    ui::SetCtrlVal(panel, s[CFPAR_START], AdaptSlaveParameterValueToMasterParameterValue(slave, master, start));
    ui::SetCtrlVal(panel, s[CFPAR_ACTUAL], actual);
    // Comes last, as it judges the start value just written into the control against the slave's
    // new bounds.
    CheckRangeWithWarningColor(panel, s[CFPAR_START], slaveLo, slaveHi, 0);
}

// To be called after a value in a master's row has changed. A slave or an ungrouped row is left
// alone, because simultaneous is 2 for masters alone.
void PossiblyAdaptSlavesToMasterInGUI(int row) {
    const CurveFitter& cf = theCurveFitter;
    if (row < 0 || row >= MAX_NUM_FITPARAMETERS || cf.simultaneous[At(row)] != 2) return;
    for (int j = 0; j < cf.nparameters; ++j)
        if (j != row && cf.master[At(j)] == row) AdaptSlaveValuesToMasterValuesInGUI(j, row);
}

int SaveBestParameterSetInCellDefinition(int panel, int control, int event, void*, int, int) {
    // Other events of the button pass without effect.
    if (event != ui::EVENT_COMMIT) return 0;
    // Dims the button before the write. Nothing in this callback enables it again.
    ui::SetCtrlAttribute(panel, control, ui::ATTR_DIMMED, 1);
    WriteBestParameterSet(theCurveFitter);
    return 0;
}

// Registers the best-set button under its callback name, then has the set-up and the results
// panels register theirs.
void RegisterCurveFitterCallbacks() {
    ui::RegisterControlCallback("SaveBestParameterSetInCellDefinition", SaveBestParameterSetInCellDefinition);
    RegisterCurveFitSetupCallbacks();
    RegisterCurveFitResultsCallbacks();
}
