/*
 * Turns a batch set-up into a sequence of calculations by recursion: one level for the definition
 * files, one for each batch row, and the calculation itself below the last row. On the way down
 * each row writes its value into the problem. At the bottom the step counter rises, the progress
 * text is shown, and the calculation runs, with its sweeps requested before it and its results
 * stored after it in calculation mode 2. The set-up carries the counter, current values and labels
 * between the levels, and a negative result climbs through all of them and ends the batch.
 */
#include "control/batch_loop.h"

#include <cmath>
#include <cstdio>
#include <variant>

#include "control/batch_setter.h"
#include "control/calculate.h"
#include "control/metastable_pass.h"
#include "control/requests.h"
#include "control/workpoint_panel.h"
#include "editor/flatband_contacts.h"
#include "editor/cell_edit.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/error_log.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_batchdeffilepanel.h"
#include "model/ids_batchpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "ui/files.h"
#include "ui/ui.h"

BatchLoopHooks batchLoopHooks;

namespace {

// Text beyond 319 characters is cut. The arguments must match the format's specifiers, since they
// are passed on unconverted.
std::string Printf(const char* format, auto... args) {
    char buffer[320];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

double PanelDouble(int panel, int control) {
    double v = 0.0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

int PanelInt(int panel, int control) {
    int v = 0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

// Sets the value of step `s` of row `level` into the problem. False when the value was refused
// (the setter said why): the step is then not calculated, and the batch ends there, naming it.
bool SetRowValue(BatchSetup* setup, int level, int s) {
    BatchParameter& row = setup->bp[static_cast<std::size_t>(level)];
    const double value = GetParaValue(row, s);
    // The setter's result cannot show a refusal, because 0 also stands for an accepted value; a
    // change of this count does.
    const int refusedBefore = RefusedBatchValues();
    const int onlyWorkpoint = ChangeBatchParameterValue(row, value);
    if (RefusedBatchValues() != refusedBefore) {
        // The counter rises only in BatchStep, so one is added here to name the step that was
        // about to be made.
        VELDOErrorMessage("Batch error:", Printf("Step # %i of %i: the value %g of batch parameter %i was refused; "
                                                 "the batch stops before this step, which is not calculated.",
                                                 setup->stepnumber + 1, setup->totalsteps, value, level + 1));
        return false;
    }
    row.actualvalue = value;
    // The flag can only fall here: one value that changes more than the working point clears it,
    // and a later row that returns 1 does not bring it back.
    workpointFromPreviousBatch = workpointFromPreviousBatch != 0 && onlyWorkpoint != 0 ? 1 : 0;
    Recalculate_Workfunctions();
    row.actualindex = s;
    std::string& label = setup->bpstring[static_cast<std::size_t>(level)];
    if (batchLoopHooks.makeLabel != nullptr) batchLoopHooks.makeLabel(label, row, value, zonnecel, 1);
    return true;
}

void RunBoxes(const std::string& label, const std::string& text) {
    for (const auto& [panel, control] :
         {std::pair{ebpanelhandle, EBPANEL_BATCH_STEP}, {acpanelhandle, ACPANEL_BATCH_STEP}}) {
        ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_TEXT, label);
        ui::ResetTextBox(panel, control, text);
    }
}

// The progress text of the step, cut at its room.
std::string StepText(const BatchSetup& setup, bool varyDeffiles) {
    std::string text = Printf("Batch calculation step # %i of %i total steps\n", setup.stepnumber, setup.totalsteps);
    if (varyDeffiles)
        text += "Problem definition file # " + std::to_string(setup.deffileindex + 1) + ": \"" +
                parameterset1.deffilename + "\"\n";
    text += "batch parameter value(s):";
    for (int k = 0; k < setup.nbp && k < MAX_NUM_BATCHPARAMETERS; ++k) {
        const BatchParameter& row = setup.bp[static_cast<std::size_t>(k)];
        if (row.filenamevalues == 1) {
            // A row over files shows the file's name instead of its number; an index outside the
            // list gives an empty name.
            const std::size_t i = static_cast<std::size_t>(row.actualindex);
            const std::string name =
                row.actualindex >= 0 && i < row.valuelistChartype.size() ? row.valuelistChartype[i] : std::string();
            text += "\"" + name + "\"; ";
        } else {
            text += Printf("%9.2e; ", row.actualvalue);
        }
        // Stops adding rows once the room is used up; the cut itself follows the loop.
        if (text.size() > BATCH_STEPTEXT_LENGTH) break;
    }
    if (text.size() > BATCH_STEPTEXT_LENGTH) text.resize(BATCH_STEPTEXT_LENGTH);
    return text;
}

// One batch step: the label and the progress text, the recorder's sweeps, the calculation, the
// recording and the chance to stop.
int BatchStep(BatchSetup* setup) {
    ++setup->stepnumber;
    int vary = 0;
    ui::GetCtrlVal(batchpanelhandle, BATCHPANEL_VARY_DEFFILES, vary);
    // Built after the counter has risen, so the number in the text is that of the step now being
    // made.
    setup->steptext = StepText(*setup, vary != 0);
    RunBoxes(Printf("Batch calculation # %i: hold SHIFT pressed to stop", BatchSimulationNumber), setup->steptext);
    // Done at every step and after the rows are set, because the one-point sweeps read the voltage
    // and frequency controls, which a batch row may just have changed.
    if (Calculationmode == 2) SetRecordingSweeps(theRecorder);
    calculate_withMeta(setup, nullptr);
    if (Calculationmode == 2 && batchLoopHooks.saveRecord != nullptr)
        batchLoopHooks.saveRecord(&resultsofrecording, setup);
    // Asked after the step has been calculated and stored, so a stop keeps its result. Holding
    // SHIFT is not enough; the user must also confirm.
    if (ui::IsShiftDown() &&
        ui::ConfirmPopup("Stop batch assignment", "Are you sure you want to stop this batch assignment?") == 1) {
        VELDOErrorMessage("Batch stopped:", Printf("The batch was stopped by the user after step # %i of %i; the "
                                                   "steps after it are not calculated.",
                                                   setup->stepnumber, setup->totalsteps));
        return -1;
    }
    return 0;
}

// The definition-file level: each file of the list read as the problem, then the rows.
int DefinitionFileLevel(BatchSetup* setup) {
    // Stays -1 until the first file has been read and set up as the problem.
    setup->deffileindex = -1;
    int m = 0;
    ui::GetNumListItems(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, m);
    for (int k = 0; k < m; ++k) {
        // Another definition file means another cell, so its first step does not start from the
        // working point of the file before.
        workpointFromPreviousBatch = 0;
        ui::Value value;
        std::string path;
        if (ui::GetValueFromIndex(batchdeffilepanelhandle, BATCHDEFFILEPANEL_LIST, k, value) == 0)
            if (const std::string* s = std::get_if<std::string>(&value)) path = *s;
        if (batchLoopHooks.readDefinition == nullptr || batchLoopHooks.readDefinition(path, &parameterset1) != 1) {
            VELDOErrorMessage("Batch error:", "Unable to read " + path + ".");
            return -1;
        }
        // The cell is filled from the input set just read, and the panel is then prepared from
        // that cell, so this order matters.
        parameterset1_to_2(&zonnecel, &parameterset1);
        prepare_celldef_panel(&zonnecel);
        if (IPV_Mode == 1) {
            Generation_Mode = 0;
            secondGeneration_Mode = 0;
        }
        std::string drive, directory, name;
        ui::SplitPath(path, drive, directory, name);
        wp.deffilename = path;
        parameterset1.deffilepath = path;
        parameterset1.deffilename = name;
        ShowFile(actiepanelhandle, ACTIEPANEL_PROBLEM_FILE, name);
        Recalculate_Workfunctions();
        setup->deffileindex = k;
        // The file's index is handed down as the step index, so a simultaneous first row moves
        // along with the files: file 2 goes with its step 2.
        if (const int walk = ChangeBatchParameters(setup, 0, k); walk < 0) return walk;
    }
    return 0;
}

// A sweep with equal start and stop voltages, taken from the working-point control. The range
// callback is called once both ends are in place, so that it sees the final range.
void OnePointIV() {
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_ON, 1);
    const double v = PanelDouble(actiepanelhandle, ACTIEPANEL_VOLTAGE);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_START, v);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_STOP, v);
    if (batchLoopHooks.updateNumberOfPoints != nullptr)
        batchLoopHooks.updateNumberOfPoints(actiepanelhandle, ACTIEPANEL_IV_STOP, ui::EVENT_COMMIT, nullptr, 0, 0);
}

}  // namespace

double GetParaValue(const BatchParameter& row, int i) {
    const int n = row.numberofsteps;
    // This test comes before the one for file rows, so a file row of a single step returns its
    // start value as the file number.
    if (i >= n || i < 0 || n < 2) return row.startvalue;
    if (row.filenamevalues == 1) return i;
    if (row.fromlist == 1)
        return static_cast<std::size_t>(i) < row.valuelist.size() ? row.valuelist[static_cast<std::size_t>(i)]
                                                                  : row.startvalue;
    // Weights both ends by their distance: from 1 to 3 in 5 steps, index 1 gives (1 * 3 + 3 * 1) /
    // 4 = 1.5.
    if (row.logarithmic == 0) return (row.startvalue * (n - 1 - i) + row.stopvalue * i) / (n - 1);
    if (row.startvalue <= 0.0 || row.stopvalue <= 0.0) return row.startvalue;
    // Equal factors between the steps: from 1e14 to 1e18 in 5 steps, index 1 gives 1e14 *
    // 10000^(1/4) = 1e15.
    return row.startvalue * std::pow(row.stopvalue / row.startvalue, static_cast<double>(i) / (n - 1));
}

// The deepest row changes fastest: rows of 3 and 2 steps give the index pairs 0,0 then 0,1 then
// 1,0 and so on, 6 calculations in all.
int ChangeBatchParameters(BatchSetup* setup, int level, int index) {
    if (level < 0) return DefinitionFileLevel(setup);
    if (level >= setup->nbp || level >= MAX_NUM_BATCHPARAMETERS) return BatchStep(setup);
    const BatchParameter& row = setup->bp[static_cast<std::size_t>(level)];
    // A simultaneous row has no loop of its own; it follows the index of the level above and adds
    // no calculations. Once that index passes its own number of steps, GetParaValue gives its
    // start value.
    if (row.simultaneous == 1) {
        if (!SetRowValue(setup, level, index)) return -2;
        const int walk = ChangeBatchParameters(setup, level + 1, index);
        return walk < 0 ? walk : 0;
    }
    // A row with zero steps skips every level below it and still returns 0.
    for (int j = 0; j < row.numberofsteps; ++j) {
        if (!SetRowValue(setup, level, j)) return -2;
        if (const int walk = ChangeBatchParameters(setup, level + 1, j); walk < 0) return walk;
    }
    return 0;
}

void SetRecordingSweeps(const Recorder& recorder) {
    // All sweeps go off first, so none left from an earlier step or from the user runs along.
    for (int c : {ACTIEPANEL_IV_ON, ACTIEPANEL_CV_ON, ACTIEPANEL_MIS_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON})
        ui::SetCtrlVal(actiepanelhandle, c, 0);
    bool iv = false;
    bool cf = false;
    // The first row that asks for a kind of sweep settles it, and the search ends once both kinds
    // are set.
    for (int k = 0; k < recorder.rpteller && k < MAX_NUM_RECORDERPARAMETERS && !(iv && cf); ++k) {
        const RecorderParameter& r = recorder.rp[static_cast<std::size_t>(k)];
        if (!iv && r.type == 0) {
            ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_ON, 1);
            ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_START, 0.0);
            ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_STOP,
                           PanelDouble(numericalpanelhandle, NUMERICALPANEL_RECORD_VMAX));
            const double dvmin = PanelDouble(numericalpanelhandle, NUMERICALPANEL_RECORD_DV_MIN);
            // The increment is only ever made finer; one already smaller than the recorder's
            // minimum step is kept.
            if (dvmin < PanelDouble(actiepanelhandle, ACTIEPANEL_IV_INCREMENT))
                ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_INCREMENT, dvmin);
            if (batchLoopHooks.updateNumberOfPoints != nullptr)
                batchLoopHooks.updateNumberOfPoints(actiepanelhandle, ACTIEPANEL_IV_STOP, ui::EVENT_COMMIT, nullptr, 0,
                                                    0);
            if (PanelInt(actiepanelhandle, ACTIEPANEL_DARK) == 0)
                ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_STOP_AFTER_VOC, 1);
            iv = true;
        }
        // Start and stop both take the panel's frequency, which makes a sweep of one point.
        if (!cf && (r.type == 4 || (r.type == 5 && (r.property == 91 || r.property == 92 || r.property == 93)))) {
            ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_CF_ON, 1);
            const double f = PanelDouble(actiepanelhandle, ACTIEPANEL_FREQUENCY);
            ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_CF_START, f);
            ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_CF_STOP, f);
            if (batchLoopHooks.updateNumberOfPoints != nullptr)
                batchLoopHooks.updateNumberOfPoints(actiepanelhandle, ACTIEPANEL_CF_STOP, ui::EVENT_COMMIT, nullptr, 0,
                                                    0);
            cf = true;
        }
        // Property 91 needs both kinds, so it gets an I-V point besides the C-f point set just
        // above.
        if (!iv && r.type == 5 && r.property == 91) {
            OnePointIV();
            iv = true;
        }
    }
    // When no row asks for a sweep, one I-V point at the panel's voltage is still requested.
    if (!iv && !cf) OnePointIV();
}

int TotalBatchSteps(const BatchSetup& setup, bool varyDeffiles, int deffiles) {
    long long total = varyDeffiles ? deffiles : 1;
    for (int k = 0; k < setup.nbp && k < MAX_NUM_BATCHPARAMETERS; ++k) {
        const BatchParameter& row = setup.bp[static_cast<std::size_t>(k)];
        if (row.simultaneous == 0) total *= row.numberofsteps;
        // Capping after each factor keeps the product in range: 1e9 times the largest int is about
        // 2.1e18, below the 9.2e18 of a long long, and the result fits an int.
        if (total > 1000000000LL) total = 1000000000LL;
    }
    return static_cast<int>(total);
}
