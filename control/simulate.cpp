#include "control/simulate.h"

#include <array>
#include <memory>

#include "control/batch_loop.h"
#include "control/calculate.h"
#include "control/calculation_state.h"
#include "control/metastable_pass.h"
#include "control/requests.h"
#include "control/run_controls.h"
#include "model/batch_setup.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_aspanel.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/ids_curvefittingpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_recresultpanel.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/run_flags.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// The batch panel's controls of each row that the step check reads and marks: the simultaneous
// switch, the number of steps and the value-list description box.
constexpr std::array<int, MAX_NUM_BATCHPARAMETERS> SIMULTANEOUS_SWITCH{3, 15, 16, 17, 18, 19, 20, 21, 22};
constexpr std::array<int, MAX_NUM_BATCHPARAMETERS> NUMBER_OF_STEPS{24, 27, 30, 33, 36, 39, 42, 45, 49};
constexpr std::array<int, MAX_NUM_BATCHPARAMETERS> LIST_DESCRIPTION{81, 80, 79, 78, 77, 76, 75, 74, 73};

constexpr int BLACK = 0x000000;
constexpr int WHITE = 0xFFFFFF;
constexpr int RED = 0xFF0000;
constexpr int CYAN = 0x00FFFF;

void ShowRunInformation(const std::string& label) {
    for (const auto& [panel, control] :
         {std::pair{ebpanelhandle, EBPANEL_BATCH_STEP}, {acpanelhandle, ACPANEL_BATCH_STEP}}) {
        ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_TEXT, label);
        ui::ResetTextBox(panel, control, "");
        ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, 1);
    }
}

void HideRunInformation() {
    for (const auto& [panel, control] :
         {std::pair{ebpanelhandle, EBPANEL_BATCH_STEP}, {acpanelhandle, ACPANEL_BATCH_STEP}}) {
        ui::ResetTextBox(panel, control, "");
        ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, 0);
    }
}

// The row's step controls in their normal colours, or marked.
void MarkRow(int k, bool marked, bool switchToo) {
    const std::size_t r = static_cast<std::size_t>(k);
    const int text = marked ? RED : BLACK;
    const int background = marked ? CYAN : WHITE;
    ui::SetCtrlAttribute(batchpanelhandle, NUMBER_OF_STEPS[r], ui::ATTR_TEXT_COLOR, text);
    ui::SetCtrlAttribute(batchpanelhandle, NUMBER_OF_STEPS[r], ui::ATTR_TEXT_BGCOLOR, background);
    ui::SetCtrlAttribute(batchpanelhandle, NUMBER_OF_STEPS[r], ui::ATTR_TEXT_BOLD, marked ? 1 : 0);
    ui::SetCtrlAttribute(batchpanelhandle, LIST_DESCRIPTION[r], ui::ATTR_TEXT_COLOR, text);
    ui::SetCtrlAttribute(batchpanelhandle, LIST_DESCRIPTION[r], ui::ATTR_TEXT_BGCOLOR, background);
    if (switchToo) ui::SetCtrlAttribute(batchpanelhandle, SIMULTANEOUS_SWITCH[r], ui::ATTR_TEXT_COLOR, text);
}

// The step check of simultaneous rows: the steps shown on the batch panel of a simultaneous row
// and the row before it must agree. Returns false (after marking both rows and reporting them)
// when they do not.
bool SimultaneousStepsAgree(const BatchSetup& batch) {
    const int rows = std::min(batch.nbp, MAX_NUM_BATCHPARAMETERS);
    for (int k = 0; k < rows; ++k) MarkRow(k, false, true);
    for (int k = 1; k < rows; ++k) {
        if (batch.bp[static_cast<std::size_t>(k)].simultaneous == 0) continue;
        int before = 0;
        int steps = 0;
        ui::GetCtrlVal(batchpanelhandle, NUMBER_OF_STEPS[static_cast<std::size_t>(k - 1)], before);
        ui::GetCtrlVal(batchpanelhandle, NUMBER_OF_STEPS[static_cast<std::size_t>(k)], steps);
        if (before == steps) continue;
        MarkRow(k - 1, true, false);
        MarkRow(k, true, true);
        VELDOErrorMessage(
            "Error in the number of steps of simultaneous batch parameters",
            ui::Format("%s<This batch-assignment cannot be performed!\n\t\t\t\t\t\t           Batchparameter %i is "
                       "varied in %i steps, but batchparameter %i is varied in %i steps\n\t\t\t\t\t\t           The "
                       "number of steps should be equal in both, as they are varied simultaneously.\n\t\t\t\t\t\t  "
                       "         This should be corrected before a batch calculation can be performed",
                       k, before, k + 1, steps));
        return false;
    }
    return true;
}

// The file that keeps the action panel while a recording runs: in the program's directory, so
// that each copy of the program keeps its own.
std::string RecordingPanelState() { return ui::MakePathname(VELDO_DIRECTORY, "ActionPanelWhileRecording"); }

// The date line of a finished recording on the recorded-results and admittance panels.
void WriteRecordingDate() {
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    ui::GetSystemDate(month, day, year);
    ui::GetSystemTime(hours, minutes, seconds);
    const std::string line =
        ui::Format("%s[w80]<simulation done on: %i-%i-%i at %i:%i:%i", day, month, year, hours, minutes, seconds);
    ChangeTextBoxLine(recresultpanelhandle, RECRESULTPANEL_REMARKS, 2, line);
    ChangeTextBoxLine(ASpanelhandle, ASPANEL_REMARKS, 2, line);
}

// A batch with or without recording, from the check of the definition files to the closing
// restores. Returns -1 when the run was refused before it calculated anything or a step's value was
// refused, else 0.
int BatchRun(int eventData2, int code, bool dimmed) {
    const auto undim = [&] {
        if (dimmed) {
            SuppressDisplayUpdating = 0;
            DimScreenUpdatingPanels(code);
        }
    };
    int vary = 0;
    int files = 0;
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, vary);
    ui::GetNumListItems(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, files);
    if (vary != 0 && files < 2) {
        ui::MessagePopup("Warning",
                         "When varying definition files in the batch, at least two definition files should "
                         "be chosen!");
        undim();
        return -1;
    }
    const bool recording = Calculationmode == 2;
    if (recording) {
        if (eventData2 >= 0 && resultsofrecording.stepcount > 0 &&
            ui::ConfirmPopup("Reset old recording?",
                             "This will delete the previous recorded results.\nAre you sure you want to continue?") !=
                1) {
            undim();
            return -1;
        }
        int dark = 0;
        for (int k = 0; k < theRecorder.rpteller && k < MAX_NUM_RECORDERPARAMETERS; ++k)
            if (theRecorder.rp[static_cast<std::size_t>(k)].type == 0) {
                ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_DARK, dark);
                break;
            }
        if (dark == 1)
            VELDOErrorMessage("Recording Batch simulations: cell characteristics are asked, whilst illumination is off",
                              "The illumination will be switched on temporarilly during this whole batch calculation");
        ui::SavePanelState(actiepanelhandle, RecordingPanelState(), 0);
        if (dark == 1) ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_DARK, 0);
    }
    ++BatchSimulationNumber;
    // The saved state is large; it lives for the run only.
    auto saved = std::make_unique<CalculationState>();
    SaveCurrentCalculationState(saved.get());
    pausestatus = 0;

    bool accepted = SimultaneousStepsAgree(theBatch);
    theBatch.stepnumber = 0;
    if (vary != 0) {
        int deffiles = 0;
        ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_NUMBER_OF_DEFFILES, deffiles);
        theBatch.ndeffiles = deffiles;
        theBatch.totalsteps = TotalBatchSteps(theBatch, true, deffiles);
    } else {
        theBatch.totalsteps = TotalBatchSteps(theBatch, false, 0);
    }
    for (const auto& [panel, control] :
         {std::pair{ebpanelhandle, EBPANEL_BATCH_STEP}, {acpanelhandle, ACPANEL_BATCH_STEP}}) {
        ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_TEXT, "Batch simulation: hold SHIFT pressed to stop");
        ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, 1);
    }
    // A refused batch keeps the recording it would have replaced: nothing was calculated. Start-up
    // registers the recording's initialiser; a recording is not run without it.
    if (recording && accepted) {
        if (batchLoopHooks.initialiseRecording != nullptr) {
            batchLoopHooks.initialiseRecording(theBatch, theRecorder, &resultsofrecording);
        } else {
            VELDOErrorMessage("Calculation",
                              "Internal error: the recording was not set up at start-up; nothing was "
                              "calculated.");
            accepted = false;
        }
    }
    const int walk = accepted ? ChangeBatchParameters(&theBatch, vary != 0 ? -1 : 0, 0) : 0;

    HideRunInformation();
    RestoreCalculationState(saved.get());
    if (recording) {
        WriteRecordingDate();
        ui::RecallPanelState(actiepanelhandle, RecordingPanelState(), 0);
    }
    undim();
    DimAndUndimButtonsAfterCalculationsAreDone();
    // A batch ended early (a refused value, a definition file it could not read, the user) fails.
    return accepted && walk >= 0 ? 0 : -1;
}

// The file that keeps the action panel while a fit runs.
std::string FittingPanelState() { return ui::MakePathname(VELDO_DIRECTORY, "ActionPanelWhileCurveFitting"); }

// A fit from the reset of its run to the restores. Returns the fit's outcome.
int CurveFitRun() {
    curveFitRunHooks.reset();
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_FITRESULTS, ui::ATTR_DIMMED, 0);
    ++CurveFitSimulationNumber;
    ui::SavePanelState(actiepanelhandle, FittingPanelState(), 0);
    // The saved state is large; it lives for the run only.
    auto saved = std::make_unique<CalculationState>();
    SaveCurrentCalculationState(saved.get());
    const int result = curveFitRunHooks.run();
    HideRunInformation();
    int keep = 0;
    ui::GetCtrlVal(curvefittingpanelhandle, CURVEFITTINGPANEL_KEEP_LAST_STATE, keep);
    if (keep == 0) RestoreCalculationState(saved.get());
    ui::RecallPanelState(actiepanelhandle, FittingPanelState(), 0);
    // The kept state's series resistance lives in the working point (Ohm m2): the recalled panel
    // shows it rather than the one from before the fit.
    if (keep != 0) ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_RS, wp.Rs * 1e4);
    DimAndUndimButtonsAfterCalculationsAreDone();
    return result;
}

}  // namespace

CurveFitRunHooks curveFitRunHooks;
int lastSimulateResult = 0;

int Simulate(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
    (void)callbackData;
    (void)eventData1;
    if (event != ui::EVENT_COMMIT || panel != actiepanelhandle) return 0;
    // A commit that arrives while a calculation waits in a pause starts nothing.
    if (CalculationIsRunning() != 0) return 0;
    if (eventData2 >= 0) SuppressDisplayUpdating = 0;
    int code = 0;
    switch (control) {
        case ACTIEPANEL_CALCULATE_SINGLE_SHOT: Calculationmode = 0; break;
        case ACTIEPANEL_CALCULATE_BATCH:
            Calculationmode = 1;
            code = 6;
            break;
        case ACTIEPANEL_CALCULATE_RECORDING:
            Calculationmode = 2;
            code = 7;
            break;
        case ACTIEPANEL_CALCULATE_CURVEFIT:
            Calculationmode = 3;
            code = 8;
            break;
        default: Calculationmode = -1; return 0;
    }
    if (Calculationmode == 3 && curveFitRunHooks.reset != nullptr && curveFitRunHooks.run != nullptr) {
        // The batch panel's display suppression holds for a fit as for a batch: its trials are
        // not drawn one by one.
        const bool suppressed = BatchDisplayMode == 1;
        if (suppressed) {
            SuppressDisplayUpdating = 1;
            DimScreenUpdatingPanels(code);
        }
        workpointFromPreviousBatch = 0;
        lastSimulateResult = CurveFitRun() < 0 ? -1 : 0;
        if (suppressed) {
            SuppressDisplayUpdating = 0;
            DimScreenUpdatingPanels(code);
        }
        return 0;
    }
    if (Calculationmode == 3) {
        // Start-up registers the curve fitter; a program without it is a fault of its build.
        workpointFromPreviousBatch = 0;
        lastSimulateResult = -1;
        VELDOErrorMessage("Calculation",
                          "Internal error: the curve fitter was not registered at start-up; nothing "
                          "was calculated.");
        DimAndUndimButtonsAfterCalculationsAreDone();
        return 0;
    }
    bool dimmed = false;
    if (code != 0 && BatchDisplayMode == 1) {
        SuppressDisplayUpdating = 1;
        DimScreenUpdatingPanels(code);
        dimmed = true;
    }
    workpointFromPreviousBatch = 0;
    if (Calculationmode != 0) {
        // A step that fails does not fail the batch; a refused batch or a refused step value does.
        lastSimulateResult = BatchRun(eventData2, code, dimmed);
        return 0;
    }
    ++SingleShotSimulationNumber;
    if (SuppressDisplayUpdating == 0)
        ShowRunInformation(ui::Format("%s[qw*]<Single shot simulation number %i", 119, SingleShotSimulationNumber));
    const int result = calculate_withMeta(nullptr, nullptr);
    lastSimulateResult = result < 0 || RequestedSweepIncomplete != 0 ? -1 : 0;
    HideRunInformation();
    DimAndUndimButtonsAfterCalculationsAreDone();
    // A run that did not come to its end (a cell that cannot be calculated, a stop) does not
    // leave "OK" behind.
    if (result < 0 && SuppressDisplayUpdating == 0) StatusMessage(STATUS_STOPPED);
    return 0;
}

void RegisterRunCallbacks() { ui::RegisterControlCallback("Simulate", Simulate); }
