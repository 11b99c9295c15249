/*
 * Answers the buttons of the action panel and the result panels: moving between panels, clearing
 * all results, saving or showing curves, printing, legends, the second work-point panel and
 * quitting. RegisterResultButtonCallbacks ties the functions to their names; after that the user
 * interface calls them with the pressed panel and control, and they pass the work on to writers
 * and graph routines elsewhere. The handlers share the list of simulation records, the chain of
 * measurements and the button numbers from NavigationButtonsOf. Clearing and quitting first ask
 * CalculationIsRunning, because events are still handled during a calculation. The four function
 * pointers at the top start as null and must be set before the features behind them can work.
 */
#include "app/result_buttons_panel.h"

#include <string>

#include "app/action_panel.h"
#include "characteristics/curve_names.h"
#include "control/calculate.h"
#include "fitting/measurements_panel.h"
#include "fitting/results_file.h"
#include "graphs/axes.h"
#include "graphs/eb_buttons_panel.h"
#include "graphs/generation_panel.h"
#include "graphs/legend_panel.h"
#include "results/generation_profiles.h"
#include "model/calculation_variables.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_infopanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_legendpanel.h"
#include "model/ids_qepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/light_settings.h"
#include "model/measurement.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/result_list_element.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "optics/illumination_panel.h"
#include "results/as_writer_panel.h"
#include "results/profile_writers.h"
#include "results/writers.h"
#include "ui/format.h"
#include "ui/offscreen.h"
#include "ui/ui.h"

// Null until a routine is assigned; wis_alles then skips the script results without a message.
void (*clearScriptResults)() = nullptr;
int (*recordingFileWriter)(int, int, int, RecordingResults*) = nullptr;
void (*forgetRecording)(RecordingResults*) = nullptr;
// Called with the mode (1 from the save button, otherwise 0) and a file argument; bewaar reports
// an error when it is still null.
int (*scriptResultsWriter)(int, int) = nullptr;

namespace {

// Controls of other panels named here.
constexpr int kDopingAbscissaSwitch = 33;  // C-V panel: N against W or against x
constexpr int kGenerationTotals = 26;      // generation-recombination panel
constexpr int kRecordSave = 21;            // recording-results panel

// Save and show controls of the panels whose writers take a mode from the pressed button.
struct ShowSave {
    // A pointer to the handle variable, not its value, so a table row can be built before the
    // panels are loaded and is compared with the handle of that moment.
    int* panel;
    int show;
    int save;
};

// The graphs whose plots clear-all deletes.
struct ClearedGraphs {
    int* panel;
    // Refers to the array behind the braces of a table row. That array lives as long as the row
    // only when the row is initialised directly with braces; a list assigned later would leave
    // this member dangling.
    std::initializer_list<int> graphs;
};

// Recording-results check boxes, in the order they are written, and the kind each selects.
struct RecordBox {
    int box;
    int kind;
};
// The row order decides the order of the writer calls, and the kind does not follow it: with boxes
// 15 and 14 checked, bewaar writes kind 0 and then kind 5.
constexpr RecordBox kRecordBoxes[] = {{15, 0}, {14, 5}, {12, 1}, {13, 7}, {11, 6}, {9, 2}, {7, 3}, {6, 4}};

// Control number 0 means that the panel has no such button, as in NavigationButtonsOf, so it is
// passed over here and callers need no test of their own.
void SetDimmed(int panel, int control, bool dimmed) {
    if (control > 0) ui::SetCtrlAttribute(panel, control, ui::ATTR_DIMMED, dimmed ? 1 : 0);
}

// Dims the buttons that lead from this panel to the result panels. A panel unknown to
// NavigationButtonsOf yields zeros only, and nothing happens.
void DimNavigation(int panel) {
    const NavigationButtons b = NavigationButtonsOf(panel);
    for (int c : {b.eb, b.gen, b.iv, b.cv, b.ac, b.cf, b.qe}) SetDimmed(panel, c, true);
}

// Shows `target` and hides the panel of the pressed button.
void Navigate(int from, int target) {
    // The target is shown before the old panel is hidden, so there is no moment with neither on
    // screen. When both are the same panel it must stay visible, hence the comparison.
    ui::DisplayPanel(target);
    if (from != target) ui::HidePanel(from);
}

// Waits for the user until `control` of `panel` is committed, or until no event can come.
void WaitFor(int panel, int control) {
    // A nested event loop: the calling callback does not return until the awaited control is
    // committed. Events from other controls are read and dropped by this loop. A negative result
    // ends the wait too, so callers cannot take the return as proof that the button was pressed.
    for (;;) {
        int p = 0, c = 0;
        if (ui::GetUserEvent(true, p, c) < 0) return;
        if (p == panel && c == control) return;
    }
}

void ForgetMeasuredPlots() {
    // The chain starts in the object eerstemeting itself, not in a pointer, so an empty chain is
    // recognised by a negative listindex; the same test stops the walk at an unused element
    // further on.
    for (Measurement* m = &eerstemeting; m != nullptr && m->listindex >= 0; m = m->next.get()) {
        switch (m->type) {
            case MEAS_QE:
                if (m->qemeasdata) m->qemeasdata->plothandle = MEAS_NOT_PLOTTED;
                break;
            case MEAS_IV:
                if (m->ivmeasdata) m->ivmeasdata->plothandle = MEAS_NOT_PLOTTED;
                break;
            case MEAS_CV:
                // C-V and C-f measurements hold several plot handles, one per graph element of the
                // array, so the whole array is reset; Q-E and I-V hold a single one.
                if (m->cvmeasdata) m->cvmeasdata->plothandle.fill(MEAS_NOT_PLOTTED);
                break;
            case MEAS_CF:
                if (m->cfmeasdata) m->cfmeasdata->plothandle.fill(MEAS_NOT_PLOTTED);
                break;
            default: break;
        }
        m->show = 0;
    }
}

}  // namespace

// Gives the control numbers of the navigation buttons in the order eb, gen, iv, cv, ac, cf, qe. A
// panel has 0 in its own place: the I-V panel, for instance, has 0 in the third. The numbers must
// agree with the user interface resource, and a panel not listed gets zeros throughout.
NavigationButtons NavigationButtonsOf(int panel) {
    if (panel == actiepanelhandle) return {59, 64, 62, 61, 63, 60, 45};
    if (panel == ebpanelhandle) return {0, 43, 44, 46, 47, 45, 31};
    if (panel == acpanelhandle) return {32, 34, 17, 36, 0, 35, 33};
    if (panel == ivpanelhandle) return {51, 53, 0, 55, 59, 54, 52};
    if (panel == cvpanelhandle) return {14, 25, 26, 0, 28, 27, 24};
    if (panel == cfpanelhandle) return {14, 16, 17, 19, 24, 0, 15};
    if (panel == qepanelhandle) return {10, 12, 13, 15, 20, 14, 0};
    if (panel == generationpanelhandle) return {34, 0, 30, 41, 42, 40, 39};
    return {0, 0, 0, 0, 0, 0, 0};
}

// Discards all simulation results and brings graphs, buttons and lists back to the state without
// results. The records go first, then whatever refers to them or to their plots.
int wis_alles(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // The calculation under way writes into the newest record of the list.
    if (CalculationIsRunning() != 0) {
        VELDOErrorMessage("Clear all", "The results cannot be cleared while a calculation is running");
        return 0;
    }
    while (pointer_naar_eerste) {
        // The rest of the list is detached before its head is destroyed. Otherwise replacing the
        // head would destroy the successors along with it, one nested destructor call per record,
        // which can exhaust the stack on a long list.
        std::unique_ptr<SimulationRecord> next = std::move(pointer_naar_eerste->next);
        FreeDataListElement(pointer_naar_eerste.get());
        pointer_naar_eerste = std::move(next);
    }
    // Reset together with the list, so that it cannot keep the address of a destroyed record.
    pointer_naar_huidige = nullptr;
    // The recording's steps point into the list cleared here. Start-up registers the routine that
    // forgets them (MissingStartupHooks); a build without the recorder holds no recording.
    if (forgetRecording != nullptr) forgetRecording(&resultsofrecording);

    // The colour index and the three simulation counters start again from zero, as for the first
    // simulation of a session.
    kleurindex = 0;
    SingleShotSimulationNumber = BatchSimulationNumber = CurveFitSimulationNumber = 0;

    if (clearScriptResults != nullptr) clearScriptResults();

    const ClearedGraphs cleared[] = {
        {&ebpanelhandle, {EBPANEL_BANDS, EBPANEL_CURRENTS, EBPANEL_DENSITIES, EBPANEL_OCCUPATIONS}},
        {&acpanelhandle, {ACPANEL_GRAPH_2, ACPANEL_GRAPH_1, ACPANEL_GRAPH_3, ACPANEL_GRAPH_4}},
        {&ivpanelhandle, {IVPANEL_GRAPH, IVPANEL_RECOMBINATION_GRAPH}},
        {&cvpanelhandle, {CVPANEL_MOTT_SCHOTTKY, CVPANEL_CAPACITANCE, CVPANEL_CONDUCTANCE, CVPANEL_DOPING}},
        {&cfpanelhandle, {CFPANEL_NYQUIST, CFPANEL_CAPACITANCE, CFPANEL_CONDUCTANCE, CFPANEL_CONDUCTANCE_OVER_OMEGA}},
        {&qepanelhandle, {QEPANEL_GRAPH}},
        {&generationpanelhandle, {GENERATIONPANEL_GENERATION, GENERATIONPANEL_OCCUPATIONS}},
        {&recresultpanelhandle, {5}},
        {&ASpanelhandle, {5}},
    };
    // Graphs that the loaded panels do not contain are skipped. Plot number -1 stands for all
    // plots of the graph, measured ones included, which is why ForgetMeasuredPlots has to follow.
    for (const ClearedGraphs& g : cleared)
        for (int graph : g.graphs)
            if (ui::ControlExists(*g.panel, graph)) ui::DeleteGraphPlot(*g.panel, graph, -1, true);
    if (ui::ControlExists(cvpanelhandle, kDopingAbscissaSwitch))
        ui::SetCtrlAttribute(cvpanelhandle, kDopingAbscissaSwitch, ui::ATTR_VISIBLE, 0);

    const int a = actiepanelhandle;
    // These buttons work on results, so they are dimmed until there are some again; setting the
    // problem and the single-shot calculation are enabled just below.
    for (int c : {ACTIEPANEL_CLEAR, ACTIEPANEL_CLEAR_COMPANION, ACTIEPANEL_RECORDRESULTS, ACTIEPANEL_FITRESULTS})
        SetDimmed(a, c, true);
    SetDimmed(a, ACTIEPANEL_SET_PROBLEM, false);
    SetDimmed(a, ACTIEPANEL_CALCULATE_SINGLE_SHOT, false);
    for (int p : {actiepanelhandle, ebpanelhandle, acpanelhandle, ivpanelhandle, qepanelhandle, generationpanelhandle})
        DimNavigation(p);
    SetDimmed(ebpanelhandle, EBPANEL_RECORDRESULTS, true);
    SetDimmed(acpanelhandle, ACPANEL_RECORDRESULTS, true);

    // The plots were deleted above, so the handles kept in the measurements no longer name
    // anything; a later redraw or delete through them would hit a wrong plot.
    ForgetMeasuredPlots();

    // An inverted range, minimum above maximum: the first value compared with it replaces both
    // ends. A value of 0.5 is below 1e30 and above -1e30, so both become 0.5.
    f_tPlotMin = 1e30;
    f_tPlotMax = -1e30;

    ui::ClearListCtrl(ivpanelhandle, IVPANEL_SIMULATED_CURVES);
    // Called by hand with a commit event once the list is empty, so that whatever depends on the
    // selection follows the empty list. The measured curves below are treated the same way.
    SelectSimulatedIVParameters(ivpanelhandle, IVPANEL_SIMULATED_CURVES, ui::EVENT_COMMIT, nullptr, 0, 0);
    ui::ClearListCtrl(ivpanelhandle, IVPANEL_MEASURED_CURVES);
    SelectMeasuredIVParameters(ivpanelhandle, IVPANEL_MEASURED_CURVES, ui::EVENT_COMMIT, nullptr, 0, 0);
    return 0;
}

int show_action_panel(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // Besides changing panels, this return path enables a control of the action panel; that is why
    // the function is not made with the VELDO_NAVIGATION macro.
    SetDimmed(actiepanelhandle, ACTIEPANEL_AFTER_RESULTS, false);
    Navigate(panel, actiepanelhandle);
    return 0;
}

// Generates callbacks that differ only in their target. The target is a handle variable named
// inside the body, so it is read at each press and not when the callback is registered, when the
// panel might not yet be loaded.
#define VELDO_NAVIGATION(name, target)                                                                \
    int name(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) { \
        (void)control;                                                                                \
        (void)callbackData;                                                                           \
        (void)eventData1;                                                                             \
        (void)eventData2;                                                                             \
        if (event == ui::EVENT_COMMIT) Navigate(panel, target);                                       \
        return 0;                                                                                     \
    }

VELDO_NAVIGATION(show_eb_panel, ebpanelhandle)
VELDO_NAVIGATION(show_ac_panel, acpanelhandle)
VELDO_NAVIGATION(show_cf_panel, cfpanelhandle)
VELDO_NAVIGATION(show_cv_panel, cvpanelhandle)
VELDO_NAVIGATION(show_iv_panel, ivpanelhandle)
VELDO_NAVIGATION(show_qe_panel, qepanelhandle)

int show_gen_panel(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int target = generationpanelhandle;
    // The panel is prepared before it appears: the switch is set, the defect tree filled and the
    // generation calculated, and only then is the tree's redraw called, since it works on what the
    // earlier steps left.
    ui::SetCtrlVal(target, kGenerationTotals, 1);
    FillDefectTree();
    Calc_Generation(&currentCalcVars, 0, nullptr, 15);
    Redraw_ft(target, GENERATIONPANEL_DEFECT_TREE, ui::EVENT_COMMIT, nullptr, 0, 0);
    if (panel != target) ui::HidePanel(panel);
    ui::DisplayPanel(target);
    return 0;
}

int stoppen(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // While a calculation waits in a pause, this button is the pause's answer and the pause quits.
    if (CalculationIsRunning() != 0) return 0;
    const std::string title = ui::Format("%s<Quit %s", VELDO_PRODUCT_TEXT);
    const std::string question = ui::Format("%s<Do you really want to quit %s ?", VELDO_PRODUCT_TEXT);
    // Only the answer 1 quits; any other result of the question leaves the program running.
    if (ui::ConfirmPopup(title, question) == 1) ui::QuitUserInterface(0);
    return 0;
}

int ActionPanelCallback(int, int event, void*, int, int) {
    // Closing the main window ends the program, as a window's close box does; not while a
    // calculation runs, whose pause waits in the event loop (as for the quit button).
    if (event == ui::EVENT_CLOSE && CalculationIsRunning() == 0) ui::QuitUserInterface(0);
    return 0;
}

// Saves or shows the data of the panel whose button was pressed, with mode 1 for save and 0 for
// show. The panels of the table accept just their two listed controls. The panels handled after it
// compare with the save control alone, so any other control that reaches this callback counts as
// show.
int bewaar(int panel, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    constexpr int kFile = -1;
    const ShowSave modeButtons[] = {
        {&ivpanelhandle, 34, 58},
        {&cvpanelhandle, 16, 31},
        {&cfpanelhandle, 20, 22},
        {&qepanelhandle, 16, 19},
        {&acpanelhandle, ACPANEL_SHOW, ACPANEL_SAVE},
    };
    for (const ShowSave& s : modeButtons) {
        if (panel != *s.panel) continue;
        if (control != s.show && control != s.save) return 0;
        // On the I-V panel control 58 gives mode 1 and control 34 gives mode 0; other controls
        // have already returned.
        const int mode = control == s.save ? 1 : 0;
        if (panel == ivpanelhandle) iv_naar_file(mode, kFile);
        if (panel == cvpanelhandle) cv_naar_file(mode, kFile);
        if (panel == cfpanelhandle) cf_naar_file(mode, kFile);
        if (panel == qepanelhandle) qe_naar_file(mode, kFile);
        if (panel == acpanelhandle) ac_naar_file(mode, kFile, &currentCalcVars, nullptr);
        return 0;
    }
    if (panel == ebpanelhandle) {
        eb_naar_file(control == EBPANEL_SAVE ? 1 : 0, kFile, &currentCalcVars, nullptr);
    } else if (panel == ASpanelhandle) {
        AS_naar_file(control == 14 ? 1 : 0, kFile);
    } else if (panel == scriptplotpanelhandle) {
        if (scriptResultsWriter == nullptr)
            VELDOErrorMessage("Script results not saved or shown",
                              "Internal error: the writer of script results was not registered at start-up; "
                              "nothing was saved.");
        else
            scriptResultsWriter(control == 13 ? 1 : 0, kFile);
    } else if (panel == curvefitplotpanelhandle) {
        curvefittingresults_naar_file(control == 13 ? 1 : 0, kFile);
    } else if (panel == recresultpanelhandle) {
        const int mode = control == kRecordSave ? 1 : 0;
        for (const RecordBox& b : kRecordBoxes) {
            // Starts at 0, so a box missing from the panel counts as unchecked and its kind is not
            // written.
            int checked = 0;
            if (ui::ControlExists(panel, b.box)) ui::GetCtrlVal(panel, b.box, checked);
            if (checked == 0) continue;
            // Tested inside the loop, after the check for a ticked box: with nothing ticked there
            // is no message, and the return keeps it to one message however many boxes are ticked.
            if (recordingFileWriter == nullptr) {
                VELDOErrorMessage("Recorded results not saved or shown",
                                  "Internal error: the writer of recorded results was not registered at start-up; "
                                  "nothing was saved.");
                return 0;
            }
            recordingFileWriter(mode, kFile, b.kind, &resultsofrecording);
        }
    } else if (panel == actiepanelhandle) {
        // The action panel has no graph of its own to show; its button saves the I-V, C-V, C-f and
        // Q-E curves one after the other, always with mode 1.
        iv_naar_file(1, kFile);
        cv_naar_file(1, kFile);
        cf_naar_file(1, kFile);
        qe_naar_file(1, kFile);
    }
    return 0;
}

// Serves two events of the print button: a right click opens the legend of the panel's graph, a
// commit prints the panel into a PDF file chosen by the user.
int plotten(int panel, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) {
        // The legend of the panel's graph, for as long as the user keeps it open.
        if (FillLegendList(panel) < 0) return 0;
        ui::InstallPopup(legendpanelhandle);
        WaitFor(legendpanelhandle, LEGENDPANEL_CLOSE);
        ui::RemovePopup(legendpanelhandle);
        // Runs after the popup has closed, so that the graphs take over what the user changed in
        // the legend.
        RefreshGraphsFromLegend(panel);
        return 0;
    }
    if (event != ui::EVENT_COMMIT) return 0;
    ui::FileDialog dialog;
    dialog.defaultSpec = "*.pdf";
    dialog.typeList = "*.pdf";
    dialog.title = "Print the panel into a PDF file";
    dialog.mode = ui::FILE_SAVE;
    dialog.restrictExtension = true;
    std::string path;
    // A result below 1 means that no file was chosen; this return comes before any attribute of
    // the panel is touched.
    if (ui::FileSelectPopup(dialog, path) < 1) return 0;
    ui::Value background = 0;
    ui::GetPanelAttribute(panel, ui::PATTR_BACKCOLOR, background);
    // The panel is made white for the print. The old colour is read beforehand and put back right
    // after printing, ahead of the error messages, so a failed print restores it too.
    ui::SetPanelAttribute(panel, ui::PATTR_BACKCOLOR, 0xFFFFFF);
    ui::SetPrintAttribute(1302, 0);
    ui::SetPrintAttribute(1301, -1);
    const int printed = ui::PrintPanel(panel, path);
    ui::SetPanelAttribute(panel, ui::PATTR_BACKCOLOR, background);
    // Asked before the general negative test, so that a missing display gets its own explanation.
    if (printed == ui::UI_ERR_NO_PICTURE)
        VELDOErrorMessage("Print", "Without a display a panel cannot be printed.\nNothing was written: " + path);
    else if (printed < 0)
        VELDOErrorMessage("Print", "The panel could not be printed.\nNothing was written: " + path);
    return 0;
}

// The legend of a result panel's graph from a button of its own (as a right click on "print").
int ShowGraphLegend(int panel, int control, int event, void* data, int data1, int data2) {
    if (event != ui::EVENT_COMMIT) return 0;
    // Passes the commit on as a right click, so both ways to the legend share one piece of code.
    return plotten(panel, control, ui::EVENT_RIGHT_CLICK, data, data1, data2);
}

int GoToWP2Panel(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int wp2 = secondwppanelhandle;
    // The handlers of the panel's controls are called as if the user had pressed them, which
    // brings dimming and visibility in line with the current settings before the panel is shown.
    DimCutoffWavelength(wp2, SECONDWPPANEL_DARK, ui::EVENT_COMMIT, nullptr, 1, -1);
    SpecifyIlluminationOrGeneration(wp2, SECONDWPPANEL_GENERATION_MODE, ui::EVENT_COMMIT, nullptr, 0, 0);
    // Read after SpecifyIlluminationOrGeneration has run. Mode 1 refreshes the generation source,
    // mode 0 the spectrum source, and another value neither.
    if (secondGeneration_Mode == 1)
        SetGxMode(wp2, SECONDWPPANEL_GENERATION_SOURCE, ui::EVENT_COMMIT, nullptr, 0, 0);
    else if (secondGeneration_Mode == 0)
        SetSpectrumMode(wp2, SECONDWPPANEL_SPECTRUM_SOURCE, ui::EVENT_COMMIT, nullptr, 0, 0);
    // The action panel stays dimmed while the nested wait runs, so its settings cannot be changed
    // in the meantime. It is enabled again however WaitFor ends.
    ui::SetPanelAttribute(actiepanelhandle, ui::PATTR_DIMMED, 1);
    ui::DisplayPanel(wp2);
    WaitFor(wp2, SECONDWPPANEL_CLOSE);
    ui::HidePanel(wp2);
    ui::SetPanelAttribute(actiepanelhandle, ui::PATTR_DIMMED, 0);
    return 0;
}

int Informatie(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::InstallPopup(infopanelhandle);
    WaitFor(infopanelhandle, INFOPANEL_CLOSE);
    ui::RemovePopup(infopanelhandle);
    return 0;
}

void RegisterResultButtonCallbacks() {
    ui::RegisterPanelCallback("ActionPanelCallback", ActionPanelCallback);
// The registered string is made from the function's own name, so renaming a function also changes
// the name under which the user interface looks it up.
#define VELDO_REGISTER(name) ui::RegisterControlCallback(#name, name)
    VELDO_REGISTER(wis_alles);
    VELDO_REGISTER(show_action_panel);
    VELDO_REGISTER(show_eb_panel);
    VELDO_REGISTER(show_ac_panel);
    VELDO_REGISTER(show_cf_panel);
    VELDO_REGISTER(show_cv_panel);
    VELDO_REGISTER(show_iv_panel);
    VELDO_REGISTER(show_qe_panel);
    VELDO_REGISTER(show_gen_panel);
    VELDO_REGISTER(stoppen);
    VELDO_REGISTER(bewaar);
    VELDO_REGISTER(plotten);
    VELDO_REGISTER(ShowGraphLegend);
    VELDO_REGISTER(GoToWP2Panel);
    VELDO_REGISTER(Informatie);
#undef VELDO_REGISTER
}
