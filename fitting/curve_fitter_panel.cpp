// The curve fitter on the fitting set-up panel.
#include "fitting/curve_fitter_panel.h"

#include <string>

#include "fitting/curve_fitter.h"
#include "fitting/fixed_parameter_panel.h"
#include "graphs/scale_popup_panel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_curvefittingpanel.h"
#include "model/panels.h"
#include "ui/ui.h"

namespace {

// Joins the fitter's record to the controls of the fitting panel. Two tables, built at compile
// time from the first id of each block, turn a row and a column into a control id. Start-up sets
// the record to its defaults, shows them and makes the arrows that the fixed-parameter code uses
// later. After that, start values go from the panel into a new run and a measurement goes onto its
// row, where the display ends in ChangeFixedParameter, which works on `theCurveFitter` itself.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The ids of the rows follow one pattern in the resource: row r, column c of the fit parameters
// is 100 + 10 r + c, of the measurements 200 + 20 r + c.
template <std::size_t Rows, std::size_t Columns>
constexpr std::array<std::array<int, Columns>, Rows> RowTable(int first, int stride) {
    // An id is the first one plus stride times row plus column. With first 200 and stride 20, row
    // 2 and column 6 give 200 + 40 + 6 = 246.
    std::array<std::array<int, Columns>, Rows> t{};
    for (std::size_t r = 0; r < Rows; ++r)
        for (std::size_t c = 0; c < Columns; ++c) t[r][c] = first + stride * static_cast<int>(r) + static_cast<int>(c);
    return t;
}

static_assert(CURVEFITTINGPANEL_PAR8_ACTUAL == 100 + 10 * 8 + CFPAR_ACTUAL);
static_assert(CURVEFITTINGPANEL_MEAS8_WEIGHT == 200 + 20 * 8 + CFMEAS_WEIGHT);
static_assert(CURVEFITTINGPANEL_MEAS0_FIXED_SWITCH == 200 + CFMEAS_FIXED_SWITCH);

// The appearance the lin/log switches of the measurement rows receive at start-up.
constexpr int kLinLogStyle = 13;

}  // namespace

const std::array<std::array<int, CF_PARAMETER_COLUMNS>, MAX_NUM_FITPARAMETERS> CurveFitParameterControls =
    RowTable<MAX_NUM_FITPARAMETERS, CF_PARAMETER_COLUMNS>(CURVEFITTINGPANEL_PAR0_CODE1, 10);
const std::array<std::array<int, CF_MEASUREMENT_COLUMNS>, MAX_NUM_FITMEASUREMENTS> CurveFitMeasurementControls =
    RowTable<MAX_NUM_FITMEASUREMENTS, CF_MEASUREMENT_COLUMNS>(CURVEFITTINGPANEL_MEAS0_BUTTON, 20);
const std::array<int, 4> SimultaneousGroupsColor = {0x0000FF, 0xFF00FF, 0x00FFFF, 0xFF0000};
const std::array<int, 4> CurveFitGroupIndicators = {CURVEFITTINGPANEL_GROUP1, CURVEFITTINGPANEL_GROUP2,
                                                    CURVEFITTINGPANEL_GROUP3, CURVEFITTINGPANEL_GROUP4};
std::array<int, MAX_NUM_FITMEASUREMENTS> LeftArrows{};
std::array<int, MAX_NUM_FITMEASUREMENTS> RightArrows{};

void InitialiseCurveFitter() {
    const int panel = curvefittingpanelhandle;
    for (std::size_t g = 0; g < CurveFitGroupIndicators.size(); ++g)
        ui::SetCtrlAttribute(panel, CurveFitGroupIndicators[g], ui::ATTR_TEXT_BGCOLOR, SimultaneousGroupsColor[g]);
    measurement_graph_duplicated = 0;
    duplicatecontrol = -1;
    // The record takes its defaults before the lines below show them, so panel and record start
    // out equal.
    InitialiseCurveFitterRecord(theCurveFitter);
    ui::SetCtrlVal(panel, CURVEFITTINGPANEL_MAXSTEPS, theCurveFitter.maxsteps);
    ui::SetCtrlVal(panel, CURVEFITTINGPANEL_MAXSTEPSIZE, theCurveFitter.maxstepsize);
    ui::SetCtrlVal(panel, CURVEFITTINGPANEL_CHISQSTOP, theCurveFitter.chisqstop);
    ui::SetCtrlVal(panel, CURVEFITTINGPANEL_STEPSTOP, theCurveFitter.stepstop);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_FITRESULTS, ui::ATTR_DIMMED, 1);

    // The arrows stand 2 pixels left and right of the integer switch of row 0's fixed parameter.
    int left = 0, width = 0, arrowWidth = 0;
    const int fixedSwitch = CurveFitMeasurementControls[0][CFMEAS_FIXED_SWITCH];
    ui::GetCtrlAttributeInt(panel, fixedSwitch, ui::ATTR_LEFT, left);
    ui::GetCtrlAttributeInt(panel, fixedSwitch, ui::ATTR_WIDTH, width);
    ui::GetCtrlAttributeInt(panel, CURVEFITTINGPANEL_LEFT_ARROW, ui::ATTR_WIDTH, arrowWidth);
    // Row 0 sets the position for every row. With the switch at 300, 40 wide, and an arrow 12
    // wide, the arrows go to 300 - 2 - 12 = 286 and 300 + 40 + 2 = 342.
    const int leftOfArrow = left - 2 - arrowWidth, rightOfArrow = left + width + 2;
    for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r) {
        int top = 0;
        ui::GetCtrlAttributeInt(panel, CurveFitMeasurementControls[At(r)][CFMEAS_FIXED_VALUE], ui::ATTR_TOP, top);
        // Each call makes new controls and stores their ids over the previous ones, so the
        // start-up is meant for a single pass per panel.
        LeftArrows[At(r)] = ui::DuplicateCtrl(panel, CURVEFITTINGPANEL_LEFT_ARROW, panel, "", top, leftOfArrow);
        RightArrows[At(r)] = ui::DuplicateCtrl(panel, CURVEFITTINGPANEL_RIGHT_ARROW, panel, "", top, rightOfArrow);
        ui::SetCtrlAttribute(panel, CurveFitMeasurementControls[At(r)][CFMEAS_LINLOG], ui::ATTR_CTRL_STYLE,
                             kLinLogStyle);
    }
}

void ResetCurveFitRunTime(CurveFitter& curvefit) {
    // Every row is read, in use or not, and the values come from the panel, not from the start
    // values in the record.
    std::array<double, MAX_NUM_FITPARAMETERS> start{};
    for (int p = 0; p < MAX_NUM_FITPARAMETERS; ++p)
        ui::GetCtrlVal(curvefittingpanelhandle, CurveFitParameterControls[At(p)][CFPAR_START], start[At(p)]);
    ResetCurveFitHistories(curvefit, start);
}

void AddEmptyCurvefitMeasurement(int row) {
    if (row < 0 || row >= MAX_NUM_FITMEASUREMENTS) return;
    const int panel = curvefittingpanelhandle;
    // This hides the button too, which is why it is shown again at the end. The arrows are not in
    // the table; HideFixedParameterArrows hides those.
    for (const int control : CurveFitMeasurementControls[At(row)])
        ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, 0);
    const int button = CurveFitMeasurementControls[At(row)][CFMEAS_BUTTON];
    ui::SetCtrlAttribute(panel, button, ui::ATTR_LABEL_TEXT, std::string("Add"));
    ui::SetCtrlAttribute(panel, button, ui::ATTR_VISIBLE, 1);
}

// `measurement` must already stand in `theCurveFitter` at `row`: the last step calls
// ChangeFixedParameter, which takes codes and values from that record and reads the switch from
// the panel. The switch is therefore set before that call.
void WriteCurvefitMeasurement(int row, const CurveFitMeasurement& measurement) {
    if (row < 0 || row >= MAX_NUM_FITMEASUREMENTS) return;
    const int panel = curvefittingpanelhandle;
    const auto& c = CurveFitMeasurementControls[At(row)];
    ui::SetCtrlAttribute(panel, c[CFMEAS_BUTTON], ui::ATTR_LABEL_TEXT, std::string("Remove"));
    std::string label;
    MeasurementTypeToLabel(measurement.type, label);
    ui::SetCtrlVal(panel, c[CFMEAS_FILE], measurement.file);
    ui::SetCtrlVal(panel, c[CFMEAS_TYPE], label);
    ui::SetCtrlVal(panel, c[CFMEAS_LIGHT], measurement.illumination);
    ui::SetCtrlVal(panel, c[CFMEAS_SHOW], measurement.show);
    ui::SetCtrlVal(panel, c[CFMEAS_FIXED], measurement.fixed);
    ui::SetCtrlVal(panel, c[CFMEAS_LINLOG], measurement.linlog);
    ui::SetCtrlVal(panel, c[CFMEAS_WEIGHT], measurement.weight);
    // Columns 7 to 14 are left out because they belong to the fixed parameter, and its switch and
    // type decide which of them appear.
    for (int col = CFMEAS_BUTTON; col <= CFMEAS_FIXED; ++col)
        ui::SetCtrlAttribute(panel, c[At(col)], ui::ATTR_VISIBLE, 1);
    ui::SetCtrlAttribute(panel, c[CFMEAS_LINLOG], ui::ATTR_VISIBLE, 1);
    ui::SetCtrlAttribute(panel, c[CFMEAS_WEIGHT], ui::ATTR_VISIBLE, 1);
    // The fixed-parameter controls follow the switch: rings, value and name from the record.
    ChangeFixedParameter(panel, c[CFMEAS_FIXED], ui::EVENT_COMMIT);
}
