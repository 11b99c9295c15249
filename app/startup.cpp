// Start-up and shut-down of the global records.
#include "app/startup.h"

#include <string>

#include "app/action_list.h"
#include "app/action_panel.h"
#include "app/all_settings.h"
#include "app/file_check_panel.h"
#include "app/fit_setup_services.h"
#include "app/more_numerical_panel.h"
#include "app/numerical_panel.h"
#include "app/panel_loading.h"
#include "app/panel_sizes.h"
#include "app/result_buttons_panel.h"
#include "app/scale_settings.h"
#include "app/second_workpoint_file.h"
#include "batch/batch_panel.h"
#include "batch/batch_settings_panel.h"
#include "batch/graded_table.h"
#include "batch/labels.h"
#include "batch/recorder_panel.h"
#include "batch/recorder_settings_panel.h"
#include "batch/recording_files.h"
#include "batch/recording_store.h"
#include "characteristics/as_panel.h"
#include "characteristics/bias_steps_panel.h"
#include "characteristics/cf_sweep_panel.h"
#include "characteristics/curve_names.h"
#include "characteristics/cv_sweep_panel.h"
#include "characteristics/iv_modes_panel.h"
#include "characteristics/iv_sweep_panel.h"
#include "characteristics/nw_panel.h"
#include "characteristics/qe_modes_panel.h"
#include "characteristics/qe_sweep_panel.h"
#include "control/batch_loop.h"
#include "control/batch_setter.h"
#include "control/metastable_pass.h"
#include "control/metastable_update.h"
#include "control/pause.h"
#include "control/resistance_panel.h"
#include "control/simulate.h"
#include "datafiles/workpoint_files.h"
#include "editor/cell_inversion.h"
#include "editor/cell_panel.h"
#include "editor/contact_panel.h"
#include "editor/defect_panels.h"
#include "editor/flatband_contacts.h"
#include "editor/layer_panel.h"
#include "editor/level_insertion.h"
#include "editor/navigator_panel.h"
#include "editor/panel_copies.h"
#include "editor/split_panel.h"
#include "editor/cell_edit.h"
#include "fitting/curve_fitter_panel.h"
#include "fitting/master_slave_panel.h"
#include "fitting/measurements_panel.h"
#include "grading/grading_controls_panel.h"
#include "grading/grading_panel.h"
#include "grading/view_grading_panel.h"
#include "graphs/axes.h"
#include "graphs/cell_picture_panel.h"
#include "graphs/curve_identification_panel.h"
#include "graphs/curve_info_panel.h"
#include "graphs/eb_buttons_panel.h"
#include "graphs/eb_panel.h"
#include "graphs/generation_panel.h"
#include "graphs/legend_panel.h"
#include "graphs/linlog_panel.h"
#include "graphs/result_images_panel.h"
#include "graphs/scale_popup_panel.h"
#include "model/batch_setup.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/diagnostics.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/input_set.h"
#include "model/measurement.h"
#include "model/meta_mode.h"
#include "model/models.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "model/recombination_data.h"
#include "model/recorder.h"
#include "model/run_hooks.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "optics/graded_absorption_panel.h"
#include "optics/illumination_panel.h"
#include "optics/model_panel.h"
#include "optics/layer_alpha_panel.h"
#include "optics/model_table_panel.h"
#include "optics/reflection_panel.h"
#include "problemfiles/definition_file.h"
#include "problemfiles/definition_panel.h"
#include "problemfiles/material_file.h"
#include "problemfiles/material_panel.h"
#include "results/ac_panel.h"
#include "results/extraction_panel.h"
#include "results/profile_writers_panel.h"
#include "script/editor_tables.h"
#include "script/script_graph.h"
#include "script/script_panel.h"
#include "script/script_state.h"
#include "script/script_files.h"
#include "solver/backtracking_panel.h"
#include "solver/outer_iteration_panel.h"
#include "solver/solver_state.h"
#include "ui/ui.h"

namespace {

// A curve of the script graph by its plot handle, for the naming of curves.
bool ScriptPlotPoint(int plotHandle, int pointIndex, PlotListPoint& point) {
    // Items whose handle is zero or negative are passed over, so such a handle never finds a curve
    // even when plotHandle holds the same value. The first item with the handle ends the search.
    for (const ScriptPlotItem* item = theScript.plotlist; item != nullptr; item = item->next) {
        if (item->plot <= 0 || item->plot != plotHandle) continue;
        const bool inside = pointIndex >= 0 && pointIndex < item->n;
        // Reads one coordinate with two bounds: the item's own count n and the real length of the
        // vector. With n = 5, a vector of 3 values and pointIndex 4, the index is inside n but
        // past the vector, and 0.0 is given instead of reading beyond its end.
        const auto at = [&](const std::vector<double>& v) {
            return inside && static_cast<std::size_t>(pointIndex) < v.size() ? v[static_cast<std::size_t>(pointIndex)]
                                                                             : 0.0;
        };
        // An index outside the curve still counts as found: the coordinates become 0.0, but both
        // titles are filled and true is returned. A caller that needs a real point has to check
        // the index itself.
        point.x = at(item->x);
        point.y = at(item->y);
        point.xname = item->xtitle;
        point.yname = item->ytitle;
        return true;
    }
    // No item carries the handle; point is left as the caller passed it.
    return false;
}

// Second event datum of the illumination callback: its quiet mode 3.
constexpr int QUIET_START_UP = -3;

// Initialise assigns this table to kleur. An entry's position is its colour number, so reordering
// the rows recolours what is drawn by number. More entries than NUMBER_OF_PLOT_COLOURS do not
// compile, while fewer would silently leave zeros at the end.
constexpr std::array<int, NUMBER_OF_PLOT_COLOURS> kPlotColours = {
    MakeColour(255, 255, 255),  // white
    MakeColour(255, 0, 0),      // red
    MakeColour(0, 0, 255),      // blue
    MakeColour(0, 255, 0),      // green
    MakeColour(0, 255, 255),    // cyan
    MakeColour(255, 0, 255),    // magenta
    MakeColour(255, 255, 0),    // yellow
    MakeColour(128, 0, 0),      // dark red
    MakeColour(0, 0, 128),      // dark blue
    MakeColour(0, 128, 0),      // dark green
    MakeColour(0, 128, 128),    // dark cyan
    MakeColour(128, 0, 128),    // dark magenta
    MakeColour(128, 128, 0),    // dark yellow
    MakeColour(192, 192, 192),  // light grey
    MakeColour(128, 128, 128),  // dark grey
    MakeColour(0, 0, 0),        // black
};

// The name of a batch parameter in the setter's messages: its label without a value.
std::string BatchParameterLabel(const BatchParameter& row) {
    // The 0.0 only fills the value argument. The batch loop gets the same MakeBatchParasString
    // directly as its makeLabel hook, so the setter's messages and the step labels take their
    // wording from one place.
    std::string label;
    MakeBatchParasString(label, row, 0.0, zonnecel, 0);
    return label;
}

// Clear-all's step on the script: its plots go and its variables return to their defaults.
void ClearScriptResults() {
    // Initialise calls InitialiseScriptVariables on the same record, so after a clear-all the
    // variables stand as they do at start-up.
    ClearScriptGraph(&theScript);
    InitialiseScriptVariables(&theScript);
}

// The loaded measurements drawn again after a QE curve.
void RedrawMeasurements() { showAllMeasurements(&eerstemeting); }

// The grading panel of a request is the editor's active input panel while the request is open.
void OpenGradingRequest(const GradingInfo& r) {
    // Defect indices from 100 upwards all share the one panel index 100: 2 stays 2, while 100 and
    // 103 both give 100. Other quantities are identified by layer and quantity alone.
    if (r.quantity == QUANTITY_NT)
        AssignActiveNtPanel(r.layerIndex, r.defectIndex >= 100 ? 100 : r.defectIndex);
    else
        AssignActiveParameterPanel(r.layerIndex, r.quantity);
}
// Makes the same choice by quantity as the opening, so each kind of panel is released by its own
// routine. The Nt release takes no indices; the other needs the layer and quantity used at
// opening, so a request must keep these unchanged while it is open.
void CloseGradingRequest(const GradingInfo& r) {
    if (r.quantity == QUANTITY_NT)
        UnAssignActiveNtPanel();
    else
        UnAssignActiveParameterPanel(r.layerIndex, r.quantity);
}

// The solver states that Initialise sets up and whose recombination data Terminate frees. Both
// loop over this table, so a state added here gets both steps and one left out gets neither.
CalculationVariables* const kSolverStates[] = {&currentCalcVars, &evenwichtcv, &kortsluitcv, &werkpuntcv};

}  // namespace

// Connects the calculation, batch and file-check code to the panels and readers by filling tables
// of function pointers. Initialise calls it before InitialisePanels, and MissingStartupHooks later
// tests part of what is set here; a hook without a test there can stay empty unnoticed.
void RegisterRunHooks() {
    runHooks.pause = Pause;
    runHooks.redraw = update_eb_panel;
    runHooks.meshSettings = PanelMeshSettings;
    runHooks.gradingControls = ShowGradingControls;
    // Open and close are set as a pair: a panel made active by the first stays the editor's active
    // input panel until the second releases it.
    gradingPanelHooks.open = OpenGradingRequest;
    gradingPanelHooks.close = CloseGradingRequest;
    runHooks.plotCurrents = PlotCurrentDensities;
    runHooks.solvedStateControls = EnableSolvedStateControls;
    runHooks.bandDiagram = ShowBandDiagram;
    runHooks.densities = ShowDensities;
    runHooks.smallSignal = RedrawSmallSignal;
    runHooks.sweepPoint = ShowIVPointStatus;
    runHooks.pointRetry = ShowPointRetry;
    runHooks.minorityLabels = LabelMinorityCurrentSwitches;
    runHooks.ivResults = ShowIVResults;
    runHooks.cvPoint = ShowCVPointStatus;
    runHooks.removeIVCurve = RemoveIVCurve;
    runHooks.cvResults = ShowCVResults;
    RegisterCfDisplay();
    RegisterQEDisplay(RedrawMeasurements);
    // This is the address of a whole table of routines, not one function, so the table has to live
    // as long as the program runs.
    metastableRoutines = &kMetastableUpdateRoutines;
    batchSetterServices.readMaterial = ReadMaterialFromFile;
    // The status passes through unchanged: -1 or -3 when nothing was read, and 0 when files of the
    // problem are missing afterwards. Zero therefore does not mean plain success here.
    batchSetterServices.loadSecondWorkpoint = SetWP2FromFile;
    batchSetterServices.label = BatchParameterLabel;
    // A batch loads each file as the problem: a file without layers is refused.
    batchLoopHooks.readDefinition = [](const std::string& path, InputParameters* input) {
        // The hook passes only a path and a record; the lambda adds the third argument, true,
        // which asks for the refusal.
        return lees_structuurfile(path, input, true);
    };
    batchLoopHooks.makeLabel = MakeBatchParasString;
    batchLoopHooks.initialiseRecording = InitialiseRecordResults;
    batchLoopHooks.saveRecord = saveCalculationRecord;
    batchLoopHooks.updateNumberOfPoints = UpdateNumberOfPoints;
    RegisterFitSetupServices();
    // Passes the mode alone, whereas the editor's checkFiles hook set in Initialise also hands
    // over the cell to be checked.
    illuminationFileCheck = [](int mode) { return CanAllFilesBeFound(mode); };
    fileCheckHooks.lightSection = DimCutoffWavelength;
}

// Brings the program to its first usable state in a fixed order: callbacks and hooks, panels,
// empty recorder and batch, script and fitter, model records, the cell and its panel, colours and
// counters, and a quiet pass of the illumination callback. The last step reports hooks that are
// still empty.
void Initialise() {
    // The program's text output goes to the platform's text window through WriteTextWindow; the
    // standard streams stay those of the process.

    FormEngineVersionTexts();

    // The registrations from here on come before InitialisePanels, so the hooks they set are
    // already in place while the panels are set up. A new panel's registration belongs in this
    // block.
    RegisterErrorReportingCallbacks();
    RegisterNumericalPanelCallbacks();
    RegisterMoreNumericalPanelCallbacks();
    RegisterSplitPanelCallbacks();
    RegisterCellPanelCallbacks();
    RegisterLayerPanelCallbacks();
    // The cell is passed on, so the editor can have the files of the cell it is working on
    // checked.
    editorPanelHooks.checkFiles = [](int mode, CellDefinition* cell) { return CanAllFilesBeFound(mode, cell); };
    editorPanelHooks.sideIllumination = SideIllumination;
    editorPanelHooks.checkContact = CheckContactsWithActualLayerParameters;
    RegisterNavigatorCallbacks();
    RegisterCellInversionCallbacks();
    RegisterLevelInsertionCallbacks();
    RegisterDefectPanelCallbacks();
    RegisterActionPanelCallbacks();
    RegisterFileCheckCallbacks();
    RegisterPanelSizeCallbacks();
    RegisterResistanceCallbacks();
    RegisterDefinitionFileCallbacks();
    RegisterMaterialFileCallbacks();
    RegisterScriptCallbacks();
    RegisterBacktrackingCallbacks();
    RegisterReflectionPanelCallbacks();
    RegisterContactPanelCallbacks();
    RegisterIlluminationCallbacks();
    RegisterModelPanelCallbacks();
    RegisterIVParameterDisplayCallbacks();
    RegisterCVPanelCallbacks();
    // The IV and QE mode panels and the QE display in RegisterRunHooks all receive this same
    // redraw function, so the loaded measurements are drawn again in one way.
    RegisterIVModeCallbacks(RedrawMeasurements);
    RegisterQEModeCallbacks(RedrawMeasurements);
    RegisterNWPanelCallbacks();
    RegisterASPanelCallbacks();
    RegisterViewGradingCallbacks();
    RegisterGradingPanelCallbacks();
    RegisterGradedAbsorptionCallbacks();
    RegisterProfileWriterCallbacks();
    RegisterACPanelCallbacks();
    RegisterCellPictureCallbacks();
    RegisterGenerationPanelCallbacks();
    RegisterMeasurementCallbacks();
    RegisterCurveFitterCallbacks();
    RegisterLinLogCallbacks();
    RegisterRunCallbacks();
    RegisterScaleSettingsCallbacks();
    RegisterSecondWorkpointFileCallbacks();
    RegisterActionListCallbacks();
    RegisterBatchPanelCallbacks();
    RegisterRecorderSettingsCallbacks();
    RegisterRecorderPanelCallbacks();
    RegisterBatchSettingsCallbacks();
    RegisterAllSettingsCallbacks();
    RegisterGradedTable();
    RegisterScalePopupCallbacks();
    RegisterEBButtonCallbacks();
    RegisterResultImageCallbacks();
    RegisterResultButtonCallbacks();
    RegisterCurveInfoCallbacks();
    RegisterLegendCallbacks();
    // Lets the naming of curves look up a script plot by handle without walking theScript's list
    // itself.
    scriptPlotLookup = ScriptPlotPoint;
    clearScriptResults = ClearScriptResults;
    recordingFileWriter = record_naar_file;
    forgetRecording = ForgetRecording;
    RegisterRunHooks();
    InitialisePanels();
    // The range starts inverted, with the minimum far above the maximum, so the first value
    // compared with both limits replaces both: 0.5 is below 1e30 and above -1e30. Starting at 0
    // would keep 0 in the range even if no value came near it.
    f_tPlotMin = 1e30;
    f_tPlotMax = -1e30;

    // No recorder rows, no recording, no batch.
    theRecorder.rpteller = 0;
    // The count and the list of steps are emptied together, so that the count does not refer to
    // steps that are gone.
    resultsofrecording.stepcount = 0;
    resultsofrecording.steps.clear();
    InitialiseBatch(&theBatch);

    // What the script and curve-fitter initialisers report goes to a freshly emptied log only.
    ErrorMessageMode = 2;
    // These modes are cleared before the script and fitter initialisers run, so those start with
    // no quit request and no display mode left set.
    QuitScriptMode = 0;
    ScriptDisplayMode = 0;
    BatchDisplayMode = 0;
    SuppressDisplayUpdating = 0;
    // This call and the two after it must stay between the setting of ErrorMessageMode to 2 and
    // ResetErrorReporting. Moved below the reset, their messages would appear as popups during
    // start-up.
    InitialiseScriptVariables(&theScript);
    InitialiseScriptEditor();
    InitialiseCurveFitter();

    // From here on errors show as popups; a later logged message starts the log anew.
    ResetErrorReporting();

    InitialiseDiagnostics();
    InitialiseModelParameters();
    // The model rings of the action panel (124 spectrum, 125 generation) and of the second
    // working-point panel (35, 36).
    FillStartUpModelRings();
    // The working point and parameterset1 are set first because InitialiseCalculationParameters is
    // given both to build parameterset3. Called earlier, it would be handed records that are not
    // initialised yet.
    InitialiseWorkPoint(&wp);
    InitialiseWorkPoint(&secondwp);
    InitialiseInputParameters(&parameterset1);
    InitialiseCalculationParameters(&parameterset3, &parameterset1, &wp);
    InitialiseGenerationParameters(&generatieparameters, nullptr);
    InitialiseGenerationParameters(&secondgeneratieparameters, nullptr);
    // Every state is initialised before currentCalcVars is created from the generation and
    // calculation parameters set above. The order matters: initialising that state afterwards
    // would act on what the creation has just built.
    for (CalculationVariables* state : kSolverStates) InitialiseCalculationVariables(state);
    CreateCalculationVariables(&currentCalcVars, &generatieparameters, &parameterset3, 1, 1);

    // The cell gets its defaults before the definition panel is prepared from it; the other way
    // round, the panel would be prepared from a cell without them.
    InitialiseParameterset2(&zonnecel);
    prepare_celldef_panel(&zonnecel);

    // eerstemeting is the record from which RedrawMeasurements starts. An index of -1 is no
    // position in a list counted from zero or one, so it starts without a place there.
    eerstemeting.listindex = -1;
    ResetOccupationRange();

    // Anything that reads kleur in the steps above does not see this palette yet, so drawing with
    // plot colours has to wait until after this line.
    kleur = kPlotColours;
    WARNING_COLOR = MakeColour(255, 192, 255);
    VERY_LT_GRAY = MakeColour(240, 240, 240);
    LT_LT_GRAY = MakeColour(210, 210, 210);

    kleurindex = 0;
    gradingcolorindex = 0;
    SingleShotSimulationNumber = 0;
    BatchSimulationNumber = 0;
    CurveFitSimulationNumber = 0;

    StatusMessage(STATUS_SET_PROBLEM);

    // Calls the illumination callback directly, as if its control had been committed; the last
    // argument selects the quiet mode. It comes after RegisterRunHooks, which sets the file check
    // for illumination, and after the working points and generation records have their defaults.
    DimCutoffWavelength(actiepanelhandle, ACTIEPANEL_DARK, ui::EVENT_COMMIT, nullptr, 0, QUIET_START_UP);

    // The mode also serves as the visibility value in the next call: 0 hides the metastable
    // control, so the panel and the mode agree from the start.
    META_Mode = 0;
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_METASTABLE, ui::ATTR_VISIBLE, META_Mode);

    VisibilitySimulatedIVParameters(nullptr);

    // Whatever the quiet check of the files found: the user sees the problem first.
    AllFilesFound = 1;
    MIS_mode = 0;

    // All empty hooks go into one message, each name on its own line, and start-up then carries
    // on. The test has to come after every registration, or hooks that are merely set later would
    // be reported.
    if (const std::vector<std::string> missing = MissingStartupHooks(); !missing.empty()) {
        std::string names;
        for (const std::string& m : missing) names += "\n" + m;
        VELDOErrorMessage("Start-up", "Internal error: not registered at start-up:" + names);
    }
}

// Tests the listed pointers and returns the names of the empty ones in the order below; an empty
// result means that each listed hook is set. It changes nothing, so it can be called again at any
// time after start-up.
std::vector<std::string> MissingStartupHooks() {
    std::vector<std::string> missing;
    const auto need = [&](bool registered, const char* what) {
        if (!registered) missing.emplace_back(what);
    };
    // One name covers both pointers: the run is reported when either its reset or its run routine
    // is empty.
    need(curveFitRunHooks.reset != nullptr && curveFitRunHooks.run != nullptr, "the curve fitter's run");
    need(batchLoopHooks.readDefinition != nullptr, "the batch's definition-file reader");
    need(batchLoopHooks.makeLabel != nullptr, "the batch's step labels");
    need(batchLoopHooks.initialiseRecording != nullptr, "the recording's initialiser");
    need(batchLoopHooks.saveRecord != nullptr, "the recording's store");
    need(batchLoopHooks.updateNumberOfPoints != nullptr, "the sweeps' point counts");
    need(metastableRoutines != nullptr, "the update of metastable defects");
    need(clearScriptResults != nullptr, "the clearing of script results");
    // Initialise assigns clearScriptResults itself but not this writer, so the test shows whether
    // one of the registration calls has set it.
    need(scriptResultsWriter != nullptr, "the writer of script results");
    need(recordingFileWriter != nullptr, "the writer of recorded results");
    need(forgetRecording != nullptr, "the forgetting of the recording");
    return missing;
}

// Releases what the global records hold, starting with the generation records and ending with the
// recombination data of the solver states. The error log is closed first, and the records must not
// be used for calculations afterwards.
void Terminate() {
    CloseErrorLog();

    FreeGenerationParameters(&generatieparameters);
    FreeGenerationParameters(&secondgeneratieparameters);

    // A current state without calculation parameters is passed over, so the free routine is not
    // handed a null pointer.
    if (currentCalcVars.calcParas != nullptr) FreeCalculationParameters(currentCalcVars.calcParas);

    // The first kind of recombination data is freed for all the states before the second kind is
    // begun.
    for (CalculationVariables* state : kSolverStates) FreeRecdataStructures(state);
    for (CalculationVariables* state : kSolverStates) FreeIFRecdataStructures(state);
}
