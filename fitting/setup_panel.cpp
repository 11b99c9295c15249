// The curve-fitting set-up panel.
#include "fitting/setup_panel.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>

#include "datafiles/paths.h"
#include "fitting/curve_fitter.h"
#include "fitting/curve_fitter_panel.h"
#include "fitting/fixed_parameter_panel.h"
#include "fitting/master_slave_panel.h"
#include "fitting/measurements.h"
#include "fitting/measurements_panel.h"
#include "fitting/problem_values.h"
#include "fitting/settings_file.h"
#include "fitting/setup.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_curvefittingpanel.h"
#include "model/ids_curvefittingselectmeasurementtypepanel.h"
#include "model/input_set.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "solver/range_check_panel.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

// A negative index turns into a huge one in this cast, so a range check has to come before each
// use with an uncertain row.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

constexpr int kAny = 1000;

// Captions are compared through this, so that their case does not matter. The step through
// unsigned char is needed because std::tolower is undefined for negative char values.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void Visible(int control, int visible) {
    ui::SetCtrlAttribute(curvefittingpanelhandle, control, ui::ATTR_VISIBLE, visible);
}

std::string Caption(int control) {
    std::string caption;
    ui::GetCtrlAttributeString(curvefittingpanelhandle, control, ui::ATTR_LABEL_TEXT, caption);
    return caption;
}

// The row of a parameter or measurement column that holds `control`, or -1.
int ParameterRow(int control, int column) {
    // Searches all rows of the table, used or not, so a hit does not prove that the row holds a
    // fit parameter; the callbacks turn the -1 into their return value -2.
    for (int r = 0; r < MAX_NUM_FITPARAMETERS; ++r)
        if (CurveFitParameterControls[At(r)][At(column)] == control) return r;
    return -1;
}
int MeasurementRow(int control, int column) {
    for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r)
        if (CurveFitMeasurementControls[At(r)][At(column)] == control) return r;
    return -1;
}

// Does no range check: the row has to come from MeasurementRow or a bounded loop.
int MeasControl(int row, int column) { return CurveFitMeasurementControls[At(row)][At(column)]; }

// Calls a callback of this panel as if its control had been committed.
void Commit(int (*callback)(int, int, int, void*, int, int), int control) {
    // Runs the callback at once and drops its return value. The callbacks read their input from
    // the control, so the control has to be set before this call. The callback data is null, which
    // SelectCurveFitMeasurement would take as a request to ask for the type.
    callback(curvefittingpanelhandle, control, ui::EVENT_COMMIT, nullptr, 0, 0);
}

// Writes each switch and then runs its callback, which reads the switch back and works out the
// start value. A row can end with its switch off after a request for 1, because the callback
// clears it when the range check reports 1.
void SetActualSwitches(int value) {
    for (int r = 0; r < theCurveFitter.nparameters; ++r) {
        const int control = CurveFitParameterControls[At(r)][CFPAR_ACTUAL];
        ui::SetCtrlVal(curvefittingpanelhandle, control, value);
        Commit(StartCFParameterFromActualValue, control);
    }
}

// One press may arrive as several of these events. The work behind it sets fixed switch values, so
// running it again gives the same result.
bool ClickOrCommit(int event) {
    return event == ui::EVENT_COMMIT || event == ui::EVENT_LEFT_CLICK || event == ui::EVENT_LEFT_DOUBLE_CLICK;
}

// The type chosen in the measurement-type popup, or -1 when it was cancelled.
int AskMeasurementType(int present) {
    const int popup = curvefittingselectmeasurementtypepanelhandle;
    // A type outside 1 to 20 is not preset, and the popup then opens with what its control already
    // holds.
    if (present >= 1 && present <= 20) ui::SetCtrlVal(popup, CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_TYPE, present);
    ui::InstallPopup(popup);
    // Stays -1 unless Accept is pressed, so Cancel and a failed wait give the same answer.
    int chosen = -1;
    for (;;) {
        int p = 0, c = 0;
        if (ui::GetUserEvent(true, p, c) < 0) break;  // nobody can answer: cancelled
        // Events of other panels are dropped while the popup waits for its own two buttons.
        if (p != popup) continue;
        if (c == CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_ACCEPT) {
            ui::GetCtrlVal(popup, CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_TYPE, chosen);
            break;
        }
        if (c == CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_CANCEL) break;
    }
    // Every way out of the loop is a break, so the popup is taken down in each case, cancelled or
    // not.
    ui::RemovePopup(popup);
    return chosen;
}

}  // namespace

// Hides every row first and then shows just those in use, so nothing remains on screen from a
// longer earlier set-up. The parameter rows come first, then the measurement rows, and the groups
// of simultaneous parameters last, when the number of parameters is final.
void UpdateCurveFitting(BatchSetup& batch) {
    const int panel = curvefittingpanelhandle;
    CurveFitter& cf = theCurveFitter;
    ui::SetCtrlVal(panel, CURVEFITTINGPANEL_MAXSTEPS, cf.maxsteps);
    ui::SetCtrlVal(panel, CURVEFITTINGPANEL_MAXSTEPSIZE, cf.maxstepsize);
    ui::SetCtrlVal(panel, CURVEFITTINGPANEL_STEPSTOP, cf.stepstop);
    ui::SetCtrlVal(panel, CURVEFITTINGPANEL_CHISQSTOP, cf.chisqstop);
    for (const auto& row : CurveFitParameterControls)
        for (const int control : row) Visible(control, 0);
    Visible(CURVEFITTINGPANEL_NOTICE, 0);
    InitialiseCurveFitParameters(cf);

    const int rows = std::clamp(batch.nbp, 0, MAX_NUM_BATCHPARAMETERS);
    // Two counters run here: k over the batch rows and nparameters over the fit rows. With batch
    // rows 0 and 2 fittable and row 1 not, fit rows 0 and 1 get batchindex 0 and 2. Fittable rows
    // beyond the last fit row are left out.
    for (int k = 0; k < rows && cf.nparameters < MAX_NUM_FITPARAMETERS; ++k) {
        const BatchParameter& bp = batch.bp[At(k)];
        if (CanBeFitParameter(bp) == 0) continue;
        const int i = cf.nparameters;
        const auto& c = CurveFitParameterControls[At(i)];
        cf.batchindex[At(i)] = k;
        // This copy is what StartCFParameterFromActualValue hands to BP_To_Value to look up the
        // actual value, so it must be in place before the commit further down.
        cf.BP_constant[At(i)] = {bp.BP1, bp.BP2, bp.BP3, bp.BP4};
        // Levels 1 to 4 go to columns 0 to 3. A level without a label is blanked and stays hidden.
        for (int level = 1; level <= 4; ++level) {
            std::string label;
            const int has =
                fitSetupServices.batchRingLabel != nullptr ? fitSetupServices.batchRingLabel(k, level, label) : 0;
            ui::SetCtrlVal(panel, c[At(level - 1)], has != 0 ? label : std::string());
            Visible(c[At(level - 1)], has != 0 ? 1 : 0);
        }
        // Relies on the columns from CFPAR_MIN to CFPAR_ACTUAL being consecutive.
        for (int col = CFPAR_MIN; col <= CFPAR_ACTUAL; ++col) Visible(c[At(col)], 1);
        // The service's answer goes before the value in the batch record, which is used only when
        // no service is set.
        const int log =
            fitSetupServices.batchLogSwitch != nullptr ? fitSetupServices.batchLogSwitch(k) : bp.logarithmic;
        // The caption is more than text: the callbacks read the lin/log state back from it. It has
        // to be set before the start value is worked out, as do the two bounds.
        ui::SetCtrlAttribute(panel, c[CFPAR_LINLOG], ui::ATTR_LABEL_TEXT, std::string(log == 0 ? "Linear" : "Log."));
        cf.logarithmic[At(i)] = log;
        double lo = 0.0, hi = 0.0;
        FitParameterBounds(bp, lo, hi);
        ui::SetCtrlVal(panel, c[CFPAR_MIN], lo);
        ui::SetCtrlVal(panel, c[CFPAR_MAX], hi);
        cf.minimum[At(i)] = lo;
        cf.maximum[At(i)] = hi;
        ui::SetCtrlVal(panel, c[CFPAR_ACTUAL], cf.startisactual[At(i)]);
        // This row is not counted yet, so the callback's search does not find it and falls back on
        // index nparameters, which is this very row. Raising the count stays the last step of the
        // loop.
        Commit(StartCFParameterFromActualValue, c[CFPAR_ACTUAL]);
        // The callback puts the start value in the control, so it is read back from there into the
        // record.
        ui::GetCtrlVal(panel, c[CFPAR_START], cf.startvalue[At(i)]);
        cf.nparameters = i + 1;
    }
    if (cf.nparameters == 0) Visible(CURVEFITTINGPANEL_NOTICE, 1);

    for (const auto& row : CurveFitMeasurementControls)
        for (const int control : row) Visible(control, 0);
    // The arrows are kept in arrays of their own and are not reached by the loop over the
    // measurement controls.
    for (int r = 0; r < MAX_NUM_FITMEASUREMENTS; ++r) {
        ui::SetCtrlAttribute(panel, LeftArrows[At(r)], ui::ATTR_VISIBLE, 0);
        ui::SetCtrlAttribute(panel, RightArrows[At(r)], ui::ATTR_VISIBLE, 0);
    }
    const int shown = std::clamp(cf.nmeasurements, 0, MAX_NUM_FITMEASUREMENTS);
    for (int m = 0; m < shown; ++m) WriteCurvefitMeasurement(m, cf.measurement[At(m)]);
    // The row after the last measurement is the empty one for adding another; with all rows in use
    // there is none.
    if (shown < MAX_NUM_FITMEASUREMENTS) AddEmptyCurvefitMeasurement(shown);
    SetSimultaneousPropertiesOfCurvefitParameters(cf);
}

// Copies the record to the controls without running their callbacks, so showing one row cannot
// switch off the show flag of another.
void ShowReadCurvefitMeasurement(int row) {
    if (row < 0 || row >= MAX_NUM_FITMEASUREMENTS) return;
    const int panel = curvefittingpanelhandle;
    const CurveFitMeasurement& m = theCurveFitter.measurement[At(row)];
    std::string label;
    MeasurementTypeToLabel(m.type, label);
    ui::SetCtrlVal(panel, MeasControl(row, CFMEAS_TYPE), label);
    ui::SetCtrlVal(panel, MeasControl(row, CFMEAS_LIGHT), m.illumination);
    ui::SetCtrlVal(panel, MeasControl(row, CFMEAS_SHOW), m.show);
    ui::SetCtrlVal(panel, MeasControl(row, CFMEAS_FIXED), m.fixed);
    // Only the value 1 turns the switch on; any other value shows it as off.
    ui::SetCtrlVal(panel, MeasControl(row, CFMEAS_FIXED_SWITCH), m.fixedint == 1 ? 1 : 0);
    SetLeftRightArrows(row);
}

int SetupCurveFitting(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::HidePanel(actiepanelhandle);
    // The panel is filled while it is still hidden and displayed afterwards.
    UpdateCurveFitting(theBatch);
    ui::DisplayPanel(curvefittingpanelhandle);
    return 0;
}

int HideCurveFittingSetup(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    parameterset1_to_2(&zonnecel, &parameterset1);
    // The service is optional; the panels are swapped with or without it.
    if (fitSetupServices.actionButtons != nullptr) fitSetupServices.actionButtons();
    ui::HidePanel(curvefittingpanelhandle);
    ui::DisplayPanel(actiepanelhandle);
    return 0;
}

// Takes the start value from the batch constants when the switch is on, and otherwise from the
// middle of the range now on the panel. The result is checked against that range and then passed
// to PossiblyAdaptSlavesToMasterInGUI for parameters tied to this one.
int StartCFParameterFromActualValue(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != curvefittingpanelhandle) return 0;
    CurveFitter& cf = theCurveFitter;
    // The default is the row just after the counted ones, which is the row UpdateCurveFitting is
    // filling when it calls this. With all rows counted the default is out of range, and an
    // unknown control gives -2.
    int r = cf.nparameters;
    for (int i = 0; i < cf.nparameters; ++i)
        if (CurveFitParameterControls[At(i)][CFPAR_ACTUAL] == control) {
            r = i;
            break;
        }
    if (r < 0 || r >= MAX_NUM_FITPARAMETERS) return -2;
    const auto& c = CurveFitParameterControls[At(r)];
    int actual = 0;
    ui::GetCtrlVal(panel, c[CFPAR_ACTUAL], actual);
    cf.startisactual[At(r)] = actual;
    double lo = 0.0, hi = 0.0;
    ui::GetCtrlVal(panel, c[CFPAR_MIN], lo);
    ui::GetCtrlVal(panel, c[CFPAR_MAX], hi);
    double start = 0.0;
    if (actual != 0)
        start = BP_To_Value(cf.BP_constant[At(r)]);
    else
        start = MiddleOfRange(lo, hi, Lower(Caption(c[CFPAR_LINLOG])).rfind("lin", 0) != 0);
    ui::SetCtrlVal(panel, c[CFPAR_START], start);
    // A result of 1 from the range check means the start value can no longer be shown as the
    // actual one, so the switch goes off.
    if (CheckRangeWithWarningColor(panel, c[CFPAR_START], lo, hi, 1) == 1) ui::SetCtrlVal(panel, c[CFPAR_ACTUAL], 0);
    PossiblyAdaptSlavesToMasterInGUI(r);
    return 0;
}

int IsStartValueInRange(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int r = ParameterRow(control, CFPAR_START);
    if (r < 0) return -2;
    const auto& c = CurveFitParameterControls[At(r)];
    double lo = 0.0, hi = 0.0;
    ui::GetCtrlVal(panel, c[CFPAR_MIN], lo);
    ui::GetCtrlVal(panel, c[CFPAR_MAX], hi);
    // A start value entered by hand is no longer the actual value, so the switch goes off whether
    // or not the number lies within the range.
    ui::SetCtrlVal(panel, c[CFPAR_ACTUAL], 0);
    CheckRangeWithWarningColor(panel, c[CFPAR_START], lo, hi, 1);
    PossiblyAdaptSlavesToMasterInGUI(r);
    return 0;
}

// The caption holds the current state and is turned over: "Log." becomes "Linear" with flag 0, and
// "Linear" becomes "Log." with flag 1.
int LinLogToggleCurvefitParameter(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int r = ParameterRow(control, CFPAR_LINLOG);
    if (r < 0) return -2;
    CurveFitter& cf = theCurveFitter;
    const bool wasLog = Lower(Caption(control)).find("log") != std::string::npos;
    const int flag = wasLog ? 0 : 1;
    ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_TEXT, std::string(wasLog ? "Linear" : "Log."));
    const int k = cf.batchindex[At(r)];
    // The flag also goes back to the batch row this parameter came from. UpdateCurveFitting takes
    // the variation from the batch at each rebuild, so a change kept only in the fitter would be
    // lost when the panel is next opened.
    if (k >= 0 && k < MAX_NUM_BATCHPARAMETERS) {
        theBatch.bp[At(k)].logarithmic = flag;
        if (fitSetupServices.setBatchLogSwitch != nullptr) fitSetupServices.setBatchLogSwitch(k, flag);
    }
    cf.logarithmic[At(r)] = flag;
    // With 1 the row is a slave and is brought in line with its own master; with 2 it is a master
    // and its slaves follow it. Other values mean there is no tie to keep.
    if (cf.simultaneous[At(r)] == 1)
        AdaptSlaveValuesToMasterValuesInGUI(r, cf.master[At(r)]);
    else if (cf.simultaneous[At(r)] == 2)
        PossiblyAdaptSlavesToMasterInGUI(r);
    return 0;
}

int SetNoneActual(int, int, int event, void*, int, int) {
    if (ClickOrCommit(event)) SetActualSwitches(0);
    return 0;
}

int SetAllActual(int, int, int event, void*, int, int) {
    if (ClickOrCommit(event)) SetActualSwitches(1);
    return 0;
}

int CurveFitNumerical(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT || panel != curvefittingpanelhandle) return 0;
    CurveFitter& cf = theCurveFitter;
    // The two limits that size a run are held to their ranges on the panel itself.
    switch (control) {
        case CURVEFITTINGPANEL_MAXSTEPS:
            // The check comes before the read, so that the fitter gets the value as held to its
            // range and not the one typed.
            CheckRangeWithWarningColor(panel, control, 1.0, CF_MAX_STEPS, 1);
            ui::GetCtrlVal(panel, control, cf.maxsteps);
            break;
        case CURVEFITTINGPANEL_MAXSTEPSIZE: {
            double v = 0.0;
            ui::GetCtrlVal(panel, control, v);
            // Written as a negation so that a NaN is caught too. Both 0 and -2 end up as 1e-6.
            if (!(v > 0.0)) {
                // (0, 1] is open at 0: a step size of 0 or below takes the smallest one shown.
                ui::SetCtrlVal(panel, control, 1e-6);
                ui::SetCtrlAttribute(panel, control, ui::ATTR_TEXT_BGCOLOR, WARNING_COLOR);
            } else {
                // The value is above 0 here, so only the upper end of the range can still be
                // exceeded.
                CheckRangeWithWarningColor(panel, control, 0.0, 1.0, 1);
            }
            ui::GetCtrlVal(panel, control, cf.maxstepsize);
            break;
        }
        // The two stop criteria are stored as entered, without a range check.
        case CURVEFITTINGPANEL_STEPSTOP: ui::GetCtrlVal(panel, control, cf.stepstop); break;
        case CURVEFITTINGPANEL_CHISQSTOP: ui::GetCtrlVal(panel, control, cf.chisqstop); break;
        default: break;
    }
    return 0;
}

// One button per row serves both ways: a caption that starts with "add" appends a measurement, and
// any other caption removes the row.
int AddCurveFitMeasurement(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int r = MeasurementRow(control, CFMEAS_BUTTON);
    if (r < 0) return -2;
    CurveFitter& cf = theCurveFitter;
    std::string caption;
    ui::GetCtrlAttributeString(panel, control, ui::ATTR_LABEL_TEXT, caption);
    if (Lower(caption).rfind("add", 0) == 0) {
        if (cf.nmeasurements >= MAX_NUM_FITMEASUREMENTS) return -5;
        // With two measurements the add button is on row 2: the count becomes 3, row 2 is written
        // as a measurement and the empty row moves to row 3.
        ++cf.nmeasurements;
        WriteCurvefitMeasurement(r, cf.measurement[At(r)]);
        if (cf.nmeasurements < MAX_NUM_FITMEASUREMENTS) AddEmptyCurvefitMeasurement(cf.nmeasurements);
        return 0;
    }
    // Closes the gap by moving each later measurement up one row. With four measurements and row 1
    // removed, row 1 takes row 2 and row 2 takes row 3; the count then drops to 3, row 3 becomes
    // the empty one and the rows below it are hidden. Removing the last measurement needs no move.
    for (int j = r; j <= cf.nmeasurements - 2; ++j) {
        CopyCurvefitMeasurement(cf, cf, j, j + 1);
        WriteCurvefitMeasurement(j, cf.measurement[At(j)]);
    }
    cf.nmeasurements = std::max(cf.nmeasurements - 1, 0);
    if (cf.nmeasurements < MAX_NUM_FITMEASUREMENTS) {
        AddEmptyCurvefitMeasurement(cf.nmeasurements);
        for (int j = cf.nmeasurements + 1; j < MAX_NUM_FITMEASUREMENTS; ++j) {
            for (const int c : CurveFitMeasurementControls[At(j)]) Visible(c, 0);
            Visible(LeftArrows[At(j)], 0);
            Visible(RightArrows[At(j)], 0);
        }
    }
    return 0;
}

int SelectCurveFitMeasurement(int panel, int control, int event, void* callbackData, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int r = MeasurementRow(control, CFMEAS_SELECT);
    if (r < 0) return -2;
    CurveFitMeasurement& m = theCurveFitter.measurement[At(r)];
    // Only whether the callback data is null matters here; its contents are not read.
    const bool asked = callbackData == nullptr;
    int type = m.type;
    if (asked) {
        type = AskMeasurementType(m.type);
        if (type < 0) return -3;
    }
    std::string path;
    // The last argument joins type and row in one number: type 3 in row 2 gives 402. The record is
    // changed only after a file has been chosen, so a cancelled choice leaves the old file and
    // type together.
    if (KiesCurveFitMeting(CurveFitMeasurementTypeToSimulationMeasurementType(type), path, 100 * (type + 1) + r) != 1)
        return 0;
    ui::SetCtrlVal(panel, MeasControl(r, CFMEAS_FILE), path);
    m.file = path;
    m.type = type;
    std::string label;
    MeasurementTypeToLabel(type, label);
    ui::SetCtrlVal(panel, MeasControl(r, CFMEAS_TYPE), label);
    // Even types are the illuminated ones: type 4 sets the light to 1 and type 5 sets it to 0.
    m.illumination = type % 2 == 0 ? 1 : 0;
    ui::SetCtrlVal(panel, MeasControl(r, CFMEAS_LIGHT), m.illumination);
    // A type chosen in the popup starts with show and fixed off. When the caller supplied callback
    // data, both keep their values.
    if (asked) {
        ui::SetCtrlVal(panel, MeasControl(r, CFMEAS_SHOW), 0);
        ui::SetCtrlVal(panel, MeasControl(r, CFMEAS_FIXED), 0);
        m.fixed = 0;
        m.show = 0;
        Commit(ChangeFixedParameter, MeasControl(r, CFMEAS_FIXED));
    }
    // Has to follow the storing of the new type, because the callback compares types to find the
    // other measurements of the same characteristic.
    Commit(ShowCurveFitMeasurement, MeasControl(r, CFMEAS_SHOW));
    return 0;
}

int CurveFitIllumination(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int r = MeasurementRow(control, CFMEAS_LIGHT);
    if (r < 0) return -2;
    CurveFitMeasurement& m = theCurveFitter.measurement[At(r)];
    ui::GetCtrlVal(panel, control, m.illumination);
    // The type itself carries the light state, so a change of the light changes the type and with
    // it the label.
    m.type = CurveFitTypeWithIllumination(m.type, m.illumination);
    std::string label;
    MeasurementTypeToLabel(m.type, label);
    ui::SetCtrlVal(panel, MeasControl(r, CFMEAS_TYPE), label);
    return 0;
}

int ShowCurveFitMeasurement(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int r = MeasurementRow(control, CFMEAS_SHOW);
    if (r < 0) return -2;
    CurveFitter& cf = theCurveFitter;
    CurveFitMeasurement& m = cf.measurement[At(r)];
    ui::GetCtrlVal(panel, control, m.show);
    // At most one measurement per simulated characteristic stays shown. Switching this one on
    // clears the flag and the control of every other counted row whose type maps to the same
    // characteristic; rows of other characteristics are left alone.
    if (m.show == 1) {
        const int characteristic = CurveFitMeasurementTypeToSimulationMeasurementType(m.type);
        for (int j = 0; j < std::min(cf.nmeasurements, MAX_NUM_FITMEASUREMENTS); ++j) {
            if (j == r) continue;
            CurveFitMeasurement& other = cf.measurement[At(j)];
            if (CurveFitMeasurementTypeToSimulationMeasurementType(other.type) != characteristic) continue;
            other.show = 0;
            ui::SetCtrlVal(panel, MeasControl(j, CFMEAS_SHOW), 0);
            showAllMeasurements(&eerstemeting);
        }
    }
    // Also reached when the switch goes off, so that the display follows in both directions.
    showAllMeasurements(&eerstemeting);
    return 0;
}

int MeasurementLinLog(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int r = MeasurementRow(control, CFMEAS_LINLOG);
    if (r < 0) return -2;
    ui::GetCtrlVal(panel, control, theCurveFitter.measurement[At(r)].linlog);
    return 0;
}

int SaveCurveFittingSettingsToPath(const std::string& path) {
    ui::AtomicFile file;
    // Each step runs only if those before it succeeded, and success returns from inside the block.
    // Every failure, from opening to committing, therefore arrives at the same Abandon and message
    // below.
    if (file.Open(path) == 0) {
        if (fitSetupServices.commentHeader != nullptr &&
            fitSetupServices.commentHeader(file.handle(), "Curve Fitting Settings file") != 0)
            file.MarkFailed("comment header");
        if (!file.failed()) file.Write(CurveFittingSettingsText(theCurveFitter));
        if (!file.failed() && file.Commit() == 0) return 0;
    }
    file.Abandon();
    VELDOErrorMessage("Error whilst saving curve fitting settings", "Unable to write file " + path);
    return -1;
}

int SaveCurveFittingSettings(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::FileDialog dialog;
    dialog.directory = VELDO_BDF_DIRECTORY;
    dialog.defaultSpec = "*.scf";
    dialog.typeList = "*.scf";
    dialog.title = "Select a file to save the VELDO curve fitting settings";
    dialog.mode = ui::FILE_SAVE;
    dialog.allowMakeDirectory = true;
    std::string path;
    const int chosen = ui::FileSelectPopup(dialog, path);
    // Both an existing and a new file name are accepted for saving; any other outcome of the
    // dialog returns -1.
    if (chosen != ui::FILE_EXISTING && chosen != ui::FILE_NEW) return -1;
    // The result is not passed on: a failed write has already been reported by message, and the
    // callback still returns 0.
    SaveCurveFittingSettingsToPath(path);
    return 0;
}

int LoadCurveFittingSettings(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::FileDialog dialog;
    dialog.directory = VELDO_BDF_DIRECTORY;
    dialog.defaultSpec = "*.scf";
    dialog.typeList = "*.scf";
    dialog.title = "Select a file with VELDO curve fitting settings";
    dialog.mode = ui::FILE_LOAD;
    dialog.allowMakeDirectory = true;
    std::string path;
    // Only an existing file will do here, unlike in the save dialog.
    if (ui::FileSelectPopup(dialog, path) != ui::FILE_EXISTING) return -1;
    SetCurveFittingFromFile(path);
    return 0;
}

// Each callback is registered under its function's own name, so renaming a function leaves the
// string to be kept in step by hand. The controls for fixed parameters are registered by their own
// panel's function.
void RegisterCurveFitSetupCallbacks() {
    ui::RegisterControlCallback("SetupCurveFitting", SetupCurveFitting);
    ui::RegisterControlCallback("HideCurveFittingSetup", HideCurveFittingSetup);
    ui::RegisterControlCallback("StartCFParameterFromActualValue", StartCFParameterFromActualValue);
    ui::RegisterControlCallback("IsStartValueInRange", IsStartValueInRange);
    ui::RegisterControlCallback("LinLogToggleCurvefitParameter", LinLogToggleCurvefitParameter);
    ui::RegisterControlCallback("SetNoneActual", SetNoneActual);
    ui::RegisterControlCallback("SetAllActual", SetAllActual);
    ui::RegisterControlCallback("CurveFitNumerical", CurveFitNumerical);
    ui::RegisterControlCallback("AddCurveFitMeasurement", AddCurveFitMeasurement);
    ui::RegisterControlCallback("SelectCurveFitMeasurement", SelectCurveFitMeasurement);
    ui::RegisterControlCallback("CurveFitIllumination", CurveFitIllumination);
    ui::RegisterControlCallback("ShowCurveFitMeasurement", ShowCurveFitMeasurement);
    ui::RegisterControlCallback("MeasurementLinLog", MeasurementLinLog);
    ui::RegisterControlCallback("SaveCurveFittingSettings", SaveCurveFittingSettings);
    ui::RegisterControlCallback("LoadCurveFittingSettings", LoadCurveFittingSettings);
    RegisterFixedParameterCallbacks();
}
