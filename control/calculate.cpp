#include "control/calculate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ac/small_signal.h"
#include "characteristics/bias_steps.h"
#include "characteristics/bias_steps_panel.h"
#include "characteristics/cell_conversion_panel.h"
#include "characteristics/cf_sweep.h"
#include "characteristics/cv_sweep.h"
#include "characteristics/equilibrium.h"
#include "characteristics/iv_sweep.h"
#include "characteristics/qe_sweep.h"
#include "characteristics/shut_in_carriers.h"
#include "characteristics/starting_points.h"
#include "control/light_switch_on.h"
#include "control/metastable_pass.h"
#include "control/pause.h"
#include "control/requests.h"
#include "control/run_controls.h"
#include "control/starting_point.h"
#include "control/workpoint_panel.h"
#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/ids_qepanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/profile.h"
#include "model/run_flags.h"
#include "model/run_hooks.h"
#include "model/simulation_record.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "optics/absorption_models.h"
#include "optics/filters.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/ideal_current.h"
#include "optics/layer_alpha.h"
#include "optics/optical_capture.h"
#include "optics/spectrum.h"
#include "physics/bernoulli.h"
#include "results/generation_extraction.h"
#include "solver/continuity_iteration.h"
#include "solver/current_extraction.h"
#include "solver/mesh_refinement.h"
#include "solver/outer_iteration.h"
#include "solver/reference_densities.h"
#include "solver/solve_hook.h"
#include "solver/solved_state.h"
#include "solver/solver_state.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

double JShortCircuit = 0.0;
double JWorkingPoint = 0.0;
int workpointFromPreviousBatch = 0;
int RequestedSweepIncomplete = 0;
int ShortCircuitConvergenceFailure = 0;

namespace {

int runningCalculations = 0;

struct RunningCalculation {
    RunningCalculation() { ++runningCalculations; }
    ~RunningCalculation() { --runningCalculations; }
    RunningCalculation(const RunningCalculation&) = delete;
    RunningCalculation& operator=(const RunningCalculation&) = delete;
};


struct PanelControl {
    int* panel;
    int control;
};

// The buttons that open the I-V panel, from the other panels.
const PanelControl kOpenIVPanel[] = {{&ebpanelhandle, 44},   {&acpanelhandle, 17}, {&cvpanelhandle, 26},
                                     {&cfpanelhandle, 17},   {&qepanelhandle, 13}, {&generationpanelhandle, 30},
                                     {&actiepanelhandle, 62}};

// The buttons that open the small-signal, C-f and QE panels, from the other panels.
const PanelControl kOpenACPanel[] = {{&ebpanelhandle, 47},   {&ivpanelhandle, 59}, {&cvpanelhandle, 28},
                                     {&cfpanelhandle, 24},   {&qepanelhandle, 20}, {&generationpanelhandle, 42},
                                     {&actiepanelhandle, 63}};
const PanelControl kOpenCfPanel[] = {{&ebpanelhandle, 45},   {&acpanelhandle, 35}, {&ivpanelhandle, 54},
                                     {&cvpanelhandle, 27},   {&qepanelhandle, 14}, {&generationpanelhandle, 40},
                                     {&actiepanelhandle, 60}};
const PanelControl kOpenQEPanel[] = {{&ebpanelhandle, 31},   {&acpanelhandle, 33}, {&ivpanelhandle, 52},
                                     {&cvpanelhandle, 24},   {&cfpanelhandle, 15}, {&generationpanelhandle, 39},
                                     {&actiepanelhandle, 45}};

void Enable(const PanelControl& c) { ui::SetCtrlAttribute(*c.panel, c.control, ui::ATTR_DIMMED, 0); }

// A progress text: status "...calculating...", the text on both state lines, the panels redrawn.
void Progress(const std::string& text) {
    StatusMessage(STATUS_CALCULATING);
    if (SuppressDisplayUpdating == 0) WriteStateLines(text);
    ui::ProcessDrawEvents();
}

// A set-up step refused the problem (and said why): the run controls go to rest.
int Refused() {
    DimAndUndimButtonsAfterCalculationsAreDone();
    ui::ProcessDrawEvents();
    return -1;
}

// The total current density of a solved state.
double StateCurrent(CalculationVariables& cv) {
    if (solveHook != nullptr)
        solveHook->EvaluateSolvedState(cv);
    else
        extraheer_stroom(&cv, -2);
    return cv.J_median;
}

bool PauseSaysStop(int panel) {
    if (pausestatus == 0 || Pause(panel) == PAUSE_CONTINUE) return false;
    ++pauseStops;
    return true;
}

void ResetLegend(int panel, int control) {
    for (int i = 0; i < 2; ++i) ui::ReplaceListItem(panel, control, i, "", ui::Value(i));
}

// Shares the total density of each metastable transition in use between its two defects by the
// transition's starting share.
void SplitMetastableDensities(CalculationParameters& calc) {
    const int layers = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l)
        for (const MetaStableDefectParameters& m : calc.metadefect[static_cast<std::size_t>(l)]) {
            if (m.allowmeta == 0) continue;
            if (m.DonorDefect < 0 || m.DonorDefect >= MAX_NUM_DEFECTS || m.AcceptorDefect < 0 ||
                m.AcceptorDefect >= MAX_NUM_DEFECTS)
                continue;
            auto& levels = calc.srh[static_cast<std::size_t>(l)];
            for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
                CopyProfile(levels[static_cast<std::size_t>(m.DonorDefect)][static_cast<std::size_t>(k)].Nt,
                            m.NtProfile, 1.0 - m.initialacceptorconfiguration);
                CopyProfile(levels[static_cast<std::size_t>(m.AcceptorDefect)][static_cast<std::size_t>(k)].Nt,
                            m.NtProfile, m.initialacceptorconfiguration);
            }
        }
}

// Builds the spectrum, the optical data, the calculation set and the solver state with its dark
// generation. Returns 0, or -1 when a step refused the problem.
int SetUp(int metastablePass) {
    GenerationParameters& gp = generatieparameters;
    issueSmallSignalTunnellingWarning = 1;  // once in every calculation
    if (IPV_Mode == 1 && (wp.generationspecified != 0 || Generation_Mode != 0)) {
        // The trap loop takes the optical emission of the levels from the light that enters the cell:
        // with a given G(x) there is none, and the levels would be calculated in the dark.
        VELDOErrorMessage("Calculating the generation...",
                          "Optical capture by defect levels needs the generation computed from the illumination; "
                          "with a given generation profile G(x) nothing is calculated.");
        return -1;
    }
    // A calculation reads its G(x) file as the file is now.
    ForgetGenerationProfile(&gp);
    gp.spectrumcutoff = wp.spectrumcutoff;
    gp.shortlambda = wp.shortlambda;
    gp.longlambda = wp.longlambda;
    gp.transmissionND = std::pow(10.0, -wp.ND);
    gp.side = wp.illuminatedfrom == 1 ? 1 : -1;
    gp.nlambda = bepaal_spectrum(&wp, gp.lambda, gp.watt_lambda);
    if (gp.nlambda < 1) {
        VELDOErrorMessage("Calculating the spectrum...",
                          "The spectrum of the working point holds no wavelength: nothing is calculated.");
        return -1;
    }
    BerekenFilterSpectra(&gp, &parameterset1);
    ReadOpticalCaptureParameters(&parameterset1);
    if (parameterset1_to_3(&parameterset1, &parameterset3, wp.T, gp.lambda.data(), gp.nlambda) != 0) return -1;
    if (metastablePass == 1) SplitMetastableDensities(parameterset3);
    // A generation given as G(x) needs neither the absorption of the spectrum on the mesh nor its
    // fluxes: they are left unfilled (a step that wants the absorption asks for it), and the dark
    // start has no generation.
    const bool givenGeneration = wp.dark == 0 && wp.generationspecified != 0;
    if (CreateCalculationVariables(&currentCalcVars, &gp, &parameterset3, 1, metastablePass) != 0) return -1;
    if (givenGeneration)
        gp.alfaMesh.clear();
    else if (bepaal_alfa(&currentCalcVars, &gp) < 0)
        return -1;
    if (CreateCalculationVariables(&currentCalcVars, &gp, &parameterset3, 0, metastablePass) != 0) return -1;
    CalculateIncomingFluxes(&currentCalcVars, &gp, 0.0, 0);
    // The flux and generation blocks of an earlier calculation go: this one fills them only when
    // a step asks for them.
    gp.flux.clear();
    gp.generation.clear();
    if (givenGeneration)
        gp.G.fill(0.0);
    else
        CalculateGenerationOfLight(&currentCalcVars, &gp, Generation_Mode);
    currentCalcVars.gp = &gp;
    currentCalcVars.gpBias = &gp;
    return 0;
}

// The date line of a finished sweep.
std::string SimulationDoneLine() {
    const ui::DateTime t = ui::Now();
    return ui::Format("%s[w80]<simulation done on: %i-%i-%i at %i:%i:%i", t.day, t.month, t.year, t.hour, t.minute,
                      t.second);
}

// The I-V step of the sweep stage. Returns 0 to go on, -1 to end the calculation.
int IVStep(SimulationRecord* record) {
    CalculationVariables& cv = currentCalcVars;
    MeasurementRequest& request = actie[REQUEST_IV];
    const int code = CalculateStartingPoint(request.start, request.stop, &cv, &kortsluitcv, &werkpuntcv, "I(V)");
    FirstIVPointConvergenceFailure =
        code == START_AT_FIRST_VOLTAGE || code == START_FROM_SHORT_CIRCUIT || code == START_FROM_WORKING_POINT ? 0 : 1;
    if (FirstIVPointConvergenceFailure == 1) {
        RequestedSweepIncomplete = 1;
        return 0;
    }
    StatusMessage(STATUS_CALCULATING);
    if (calciv(&cv, actie, code) != 1) {
        if (SuppressDisplayUpdating == 0) {
            WriteStateLines(ui::Format("%s[w79q]<I(V) done; V = %f[p3] Volt", ShownVoltage(cv.Va, 3)));
            StatusMessage(STATUS_OK);
            ui::ProcessDrawEvents();
        }
        DimAndUndimButtonsAfterCalculationsAreDone();
        return -1;
    }
    StatusMessage(STATUS_OK);
    if (record != nullptr) record->requests[REQUEST_IV].ndone = request.ndone;
    if (IVConvergenceFailure == 1 || request.ndone == 0) RequestedSweepIncomplete = 1;
    if (cv.iter_all == -1 || IVConvergenceFailure == 1) {
        // A cut first branch is followed by the other one: the sweep stopped where it failed.
        const double stoppedAt = IVConvergenceFailure == 1 ? IVFailureVoltage : cv.Va;
        if (SuppressDisplayUpdating == 0)
            WriteStateLines(ui::Format("%s[w79q]<I(V) stopped at V = %f[p3] Volt", ShownVoltage(stoppedAt, 3)));
        ChangeTextBoxLine(ivpanelhandle, IVPANEL_REMARKS, 2, SimulationDoneLine());
        DimAndUndimButtonsAfterCalculationsAreDone();
        ui::ProcessDrawEvents();
    }
    ChangeTextBoxLine(ivpanelhandle, IVPANEL_REMARKS, 2, SimulationDoneLine());
    for (const PanelControl& c : kOpenIVPanel) Enable(c);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_CLEAR, ui::ATTR_DIMMED, 0);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_CLEAR_COMPANION, ui::ATTR_DIMMED, 0);
    return 0;
}

// The buttons that open the I-V, C-V and small-signal panels, after a C-V sweep that ran.
const PanelControl kOpenCVPanels[] = {
    {&ebpanelhandle, 44},         {&acpanelhandle, 17},         {&cvpanelhandle, 26},    {&cfpanelhandle, 17},
    {&qepanelhandle, 13},         {&generationpanelhandle, 30}, {&actiepanelhandle, 62}, {&ebpanelhandle, 46},
    {&acpanelhandle, 36},         {&ivpanelhandle, 55},         {&cfpanelhandle, 19},    {&qepanelhandle, 15},
    {&generationpanelhandle, 41}, {&actiepanelhandle, 61},      {&ebpanelhandle, 47},    {&ivpanelhandle, 59},
    {&cvpanelhandle, 28},         {&cfpanelhandle, 24},         {&qepanelhandle, 20},    {&generationpanelhandle, 42},
    {&actiepanelhandle, 63}};
constexpr int kCvRemarks = 10;
constexpr int kAcRemarks = 13;

// The C-V step of the sweep stage. Returns 0 to go on, -1 to end the calculation.
int CVStep(SimulationRecord* record) {
    CalculationVariables& cv = currentCalcVars;
    MeasurementRequest& request = actie[REQUEST_CV];
    StatusMessage(STATUS_CALCULATING);
    const int code = CalculateStartingPoint(request.start, request.stop, &cv, &kortsluitcv, &werkpuntcv, "C(V)");
    FirstCVPointConvergenceFailure =
        code == START_AT_FIRST_VOLTAGE || code == START_FROM_SHORT_CIRCUIT || code == START_FROM_WORKING_POINT ? 0 : 1;
    if (FirstCVPointConvergenceFailure == 1) {
        RequestedSweepIncomplete = 1;
        return 0;
    }
    StatusMessage(STATUS_CALCULATING);
    issueMeshWarning = 1;
    if (calccv(&cv, actie, code) != 1) {
        if (SuppressDisplayUpdating == 0) {
            WriteStateLines(
                ui::Format("%s[w79q]<C(V) done; V = %f Volt; f = %f[w8p2e2] Hz", ShownVoltage(cv.Va, 6), wp.f));
            StatusMessage(STATUS_OK);
            ui::ProcessDrawEvents();
        }
        DimAndUndimButtonsAfterCalculationsAreDone();
        return -1;
    }
    StatusMessage(STATUS_OK);
    if (record != nullptr) record->requests[REQUEST_CV].ndone = request.ndone;
    if (CVConvergenceFailure == 1 || request.ndone == 0) RequestedSweepIncomplete = 1;
    if (cv.iter_all == -1 || CVConvergenceFailure == 1) {
        if (SuppressDisplayUpdating == 0)
            WriteStateLines(ui::Format("%s[w79q]<C(V) stopped at V = %f[p3] Volt", ShownVoltage(cv.Va, 3)));
        DimAndUndimButtonsAfterCalculationsAreDone();
        ui::ProcessDrawEvents();
    }
    ChangeTextBoxLine(cvpanelhandle, kCvRemarks, 2, SimulationDoneLine());
    ChangeTextBoxLine(acpanelhandle, kAcRemarks, 2, SimulationDoneLine());
    for (const PanelControl& c : kOpenCVPanels) Enable(c);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_CLEAR, ui::ATTR_DIMMED, 0);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_CLEAR_COMPANION, ui::ATTR_DIMMED, 0);
    return 0;
}

// The optics of the working point built again: spectrum, filters, optical capture data, the
// calculation set and the absorption on the live state's mesh. Returns 0, or -1 when a step
// refused (and said why).
int OpticalSetUp() {
    GenerationParameters& gp = generatieparameters;
    gp.nlambda = bepaal_spectrum(&wp, gp.lambda, gp.watt_lambda);
    if (gp.nlambda < 1) return -1;
    BerekenFilterSpectra(&gp, &parameterset1);
    ReadOpticalCaptureParameters(&parameterset1);
    if (parameterset1_to_3(&parameterset1, &parameterset3, wp.T, gp.lambda.data(), gp.nlambda) != 0) return -1;
    return bepaal_alfa(&currentCalcVars, &gp) < 0 ? -1 : 0;
}

// The generation of the live state under the set `gp`, from the light or from the given G(x).
// Returns 0, or -1 when the file or model of a given G(x) fails.
int GenerationRefresh(GenerationParameters* gp) {
    CalculationVariables& cv = currentCalcVars;
    if (wp.generationspecified != 0) return CalculateGenerationFromFileOrFromModel(&cv, gp) == 0 ? -1 : 0;
    if (bepaal_alfa(&cv, gp) < 0) return -1;
    CalculateIncomingFluxes(&cv, gp, PHOTON_FLUX_FACTOR, 0);
    CalculateGenerationOfLight(&cv, gp, 0);
    return 0;
}

bool PanelVisible(int panel) {
    ui::Value v;
    return ui::GetPanelAttribute(panel, ui::PATTR_VISIBLE, v) == ui::UI_OK && std::holds_alternative<int>(v) &&
           std::get<int>(v) != 0;
}

// Shows `show` in place of `hide` when `hide` is on the screen.
void ShowInPlaceOf(int show, int hide) {
    if (!PanelVisible(hide)) return;
    ui::DisplayPanel(show);
    ui::HidePanel(hide);
}

void EnableClearAll() {
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_CLEAR, ui::ATTR_DIMMED, 0);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_CLEAR_COMPANION, ui::ATTR_DIMMED, 0);
}

// The C-f step of the sweep stage. Returns 0 to go on, -1 to end the calculation.
int CfStep(SimulationRecord* record) {
    CalculationVariables& cv = currentCalcVars;
    MeasurementRequest& request = actie[REQUEST_CF];
    if (PauseSaysStop(acpanelhandle)) return -1;
    CopyCalculationVariables(&cv, &werkpuntcv);
    if (Full_x_Dependence(cv) != 0 || GenerationRefresh(cv.gp) != 0) return Refused();
    RedrawSolvedState(&cv, 0);
    for (const PanelControl& c : {kOpenACPanel[0], kOpenACPanel[1], kOpenACPanel[6]}) Enable(c);
    ShowInPlaceOf(acpanelhandle, ebpanelhandle);
    ShowInPlaceOf(acpanelhandle, actiepanelhandle);
    StatusMessage(STATUS_CALCULATING);
    issueMeshWarning = 1;
    const int result = calccf(&cv, actie);
    if (result == PAUSE_QUIT) return -1;
    if (result == 0 && request.ndone > 0) {
        // Stopped at a pause inside the sweep: the points are discarded and the calculation ends,
        // as a stop at any other pause ends it.
        if (record != nullptr) record->requests[REQUEST_CF].ndone = 0;
        RequestedSweepIncomplete = 1;
        DimAndUndimButtonsAfterCalculationsAreDone();
        ui::ProcessDrawEvents();
        return -1;
    }
    StatusMessage(STATUS_OK);
    if (record != nullptr) record->requests[REQUEST_CF].ndone = request.ndone;
    if (request.ndone < request.npoints) RequestedSweepIncomplete = 1;
    if (SuppressDisplayUpdating == 0) {
        if (request.ndone == 0)
            WriteStateLines("C(f) not calculated");
        else
            WriteStateLines(ui::Format("%s[w79q]<C(f) done; Vdc = %f Volt; f = %f[w8p2e2] Hz", ShownVoltage(wp.V, 6),
                                       request.stop));
    }
    ChangeTextBoxLine(cfpanelhandle, CFPANEL_REMARKS, 2, SimulationDoneLine());
    ChangeTextBoxLine(acpanelhandle, ACPANEL_REMARKS, 2, SimulationDoneLine());
    for (const PanelControl& c : kOpenCfPanel) Enable(c);
    for (const PanelControl& c : kOpenACPanel) Enable(c);
    EnableClearAll();
    return 0;
}

// The short circuit under the full, unfiltered light of a dark working point, which tells the sign
// of the photocurrent; the working point is dark again afterwards. Returns the sign (+1 for a
// negative short-circuit current), or 0 when the calculation ends.
int ProbeShortCircuitSign() {
    CalculationVariables& cv = currentCalcVars;
    GenerationParameters& gp = generatieparameters;
    wp.dark = 0;
    JShortCircuit = 0.0;
    gp.spectrumcutoff = 0;
    gp.transmissionND = 1.0;
    if (OpticalSetUp() != 0) return 0;
    CopyCalculationVariables(&cv, &evenwichtcv);
    CalculateIncomingFluxes(&cv, cv.gp, PHOTON_FLUX_FACTOR, 0);
    CalculateGenerationOfLight(&cv, cv.gp, 0);
    ExtractGeneration(&cv, cv.gp, 1.0);
    Progress("calculating short circuit ...");
    ForgetRefusedState();
    issueMeshWarning = 1;
    if (Full_x_Dependence(cv) != 0) return 0;
    int adaptive = 0;
    ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, adaptive);
    if (adaptive == 0) {
        int steps = 0;
        ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_LIGHT_RAMP_STEPS, steps);
        RampUpTheLight(&cv, steps);
    } else {
        onder_belichting(&cv);
    }
    if (CONVERGENTIEFALING == 1) {
        ShortCircuitConvergenceFailure = 1;
        JShortCircuit = 0.0;
    } else {
        ShortCircuitConvergenceFailure = 0;
        JShortCircuit = StateCurrent(cv);
        CopyCalculationVariables(&kortsluitcv, &cv);
    }
    if (CheckConvergenceFailure("short circuit", 0, 0.0, 0.0, &cv) == 0 || CONVERGENTIEFALING == 1) return 0;
    const int sign = JShortCircuit < 0.0 ? 1 : -1;
    wp.dark = 1;
    JShortCircuit = 0.0;
    gp.spectrumcutoff = wp.spectrumcutoff;
    gp.transmissionND = std::pow(10.0, -wp.ND);
    if (OpticalSetUp() != 0) return 0;
    return sign;
}

// The QE step of the sweep stage. Returns 0 to go on, -1 to end the calculation.
int QEStep(SimulationRecord* record) {
    CalculationVariables& cv = currentCalcVars;
    MeasurementRequest& request = actie[REQUEST_QE];
    if (PauseSaysStop(ebpanelhandle)) return -1;
    int sign = JShortCircuit < 0.0 ? 1 : -1;
    if (wp.dark != 0) {
        sign = ProbeShortCircuitSign();
        if (sign == 0) return Refused();
    }
    CopyCalculationVariables(&cv, &werkpuntcv);
    if (Full_x_Dependence(cv) != 0 || GenerationRefresh(cv.gp) != 0) return Refused();
    if (cv.gpBias != nullptr && cv.gpBias != cv.gp) GenerationRefresh(cv.gpBias);
    onder_belichting(&cv);
    RedrawSolvedState(&cv, 0);
    ShowInPlaceOf(ebpanelhandle, acpanelhandle);
    ShowInPlaceOf(ebpanelhandle, actiepanelhandle);
    Progress("calculating quantum efficiency ...");
    issueMeshWarning = 1;
    calcqe(&cv, request, sign, JWorkingPoint);
    StatusMessage(STATUS_OK);
    if (record != nullptr) record->requests[REQUEST_QE].ndone = request.ndone;
    if (request.ndone < request.npoints) RequestedSweepIncomplete = 1;
    if (cv.iter_all == -1) {
        VELDOErrorMessage("Calculating quantum efficiency...", "Convergence failure");
        if (SuppressDisplayUpdating == 0) WriteStateLines("convergence failure");
        DimAndUndimButtonsAfterCalculationsAreDone();
        ui::ProcessDrawEvents();
    } else {
        if (SuppressDisplayUpdating == 0)
            WriteStateLines(ui::Format("%s[w79q]<quantum efficiency done; V = %f Volt", ShownVoltage(wp.V, 6)));
        ChangeTextBoxLine(qepanelhandle, QEPANEL_REMARKS, 2, SimulationDoneLine());
    }
    for (const PanelControl& c : kOpenQEPanel) Enable(c);
    EnableClearAll();
    return 0;
}

// The sweep stage: the new record, the requested sweeps in the order I-V, C-V, C-f, QE, and the
// end of the calculation.
int SweepStage(const BatchSetup* batchSetup, const CurveFitter* curveFitter, int metastablePass) {
    // The ideal light current of a given generation, which the record's header and the collection
    // efficiency read: integrated afresh from the profile the calculation used, whatever the
    // panel's display held when the working point was read.
    if (wp.dark == 0 && wp.generationspecified == 1)
        CalculateIdealCurrentFromGenerationFileOrModel(actiepanelhandle, &wp);
    const bool requested =
        std::any_of(actie.begin(), actie.end(), [](const MeasurementRequest& r) { return r.enabled != 0; });
    if (requested) {
        IlluminationMessage(0, wp.dark);
        SimulationRecord* record = AppendSimulationRecord(batchSetup, curveFitter);
        if (actie[REQUEST_IV].enabled != 0 && IVStep(record) != 0) return -1;
        if (actie[REQUEST_CV].enabled != 0 && CVStep(record) != 0) return -1;
        if (actie[REQUEST_CF].enabled != 0 && CfStep(record) != 0) return -1;
        if (actie[REQUEST_QE].enabled != 0 && QEStep(record) != 0) return -1;
    }
    DimAndUndimButtonsAfterCalculationsAreDone();
    ui::ProcessDrawEvents();
    int previous = 0;
    if (metastablePass == 0) ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_PREVIOUS_WORKPOINT, previous);
    workpointFromPreviousBatch = previous;
    return 0;
}

}  // namespace

int CalculationIsRunning() { return runningCalculations > 0 ? 1 : 0; }

void RampUpTheLight(CalculationVariables* cv, int steps) {
    if (steps < 2) {
        onder_belichting(cv);
        return;
    }
    GenerationParameters& gp = *cv->gp;
    const int N = std::clamp(cv->mesh.N, 0, MAX_NUM_MESHPOINTS);
    std::array<double, MAX_NUM_MESHPOINTS> full;
    std::copy_n(gp.G.begin(), N, full.begin());
    // With optical capture by defect levels the trap loop recomputes the fluxes, the optical emission
    // of the levels and the generation from the light that enters the cell: that light is raised.
    const bool trapLight = IPV_Mode == 1 && Generation_Mode == 0;
    const std::vector<double> incoming = trapLight ? gp.incomingFlux_us : std::vector<double>{};
    auto setLight = [&](double f) {
        if (trapLight) {
            for (std::size_t w = 0; w < incoming.size(); ++w) gp.incomingFlux_us[w] = f * incoming[w];
            CalculateFluxes(cv, &gp, 0);
            CalculateGeneration(cv, &gp);
        } else {
            for (int i = 0; i < N; ++i) gp.G[static_cast<std::size_t>(i)] = f * full[static_cast<std::size_t>(i)];
        }
    };
    // A step that fails goes back to the state of the last step and is made in halves of its
    // exponent, down to 1/16 of the step; the ramp is left when the smallest step fails.
    constexpr int halvingsAllowed = 4;
    const auto kept = std::make_unique<CalculationVariables>();
    // Each step starts from the last one's state, as a sweep's walks do: where the coupled iteration
    // failed a step that the Gummel iterations before the coupling carried, the next steps take those
    // first (each such failure costs the coupled iteration's whole limit of Newton steps).
    WalkMemory::GummelFirst memory;
    double done = -10.0;  // exponent of the light of the last solved step
    for (int k = 0; k < steps; ++k) {
        const double target = -10.0 + 10.0 * k / (steps - 1);
        double h = k == 0 ? 0.0 : target - done;
        int halvings = 0;
        for (;;) {
            const double e = k == 0 || std::fabs(target - done) <= h + 1e-12 ? target : done + h;
            if (halvings < halvingsAllowed) CopyCalculationVariables(kept.get(), cv);
            setLight(std::pow(10.0, e));
            SolveInSeries(cv, memory);
            if (CONVERGENTIEFALING == 0) {
                done = e;
                if (e == target) break;
                continue;
            }
            if (k == 0 || halvings == halvingsAllowed) return;
            CopyCalculationVariables(cv, kept.get());
            h *= 0.5;
            ++halvings;
        }
    }
}

int calculate(const BatchSetup* batchSetup, const CurveFitter* curveFitter, int metastablePass) {
    const RunningCalculation running;
    CalculationVariables& cv = currentCalcVars;
    LightRetries light;  // what the light switched on with, kept for the rest of the calculation
    if (metastablePass == 1) workpointFromPreviousBatch = 0;
    const bool continuing = workpointFromPreviousBatch != 0;
    if (continuing) {
        CopyCalculationVariables(&cv, &werkpuntcv);
    } else {
        WriteEgInAllAbsorptionModels(&zonnecel);
        parameterset2_to_1(zonnecel);
        ShowCellConversion(zonnecel);
    }
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT, ui::ATTR_DIMMED, 1);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_SET_PROBLEM, ui::ATTR_DIMMED, 1);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_AFTER_SET_PROBLEM, ui::ATTR_DIMMED, 0);
    ResetLegend(ebpanelhandle, EBPANEL_BAND_LEGEND);
    ResetLegend(ebpanelhandle, EBPANEL_OCCUPATION_LEGEND);
    ResetLegend(generationpanelhandle, GENERATIONPANEL_OCCUPATION_LEGEND);
    CONVERGENTIEFALING = 0;
    ForgetRefusedState();
    RequestedSweepIncomplete = 0;
    if (metastablePass == 1) {
        secondwp = ReadWorkPoint(WORKPOINT_SECOND_PANEL);
        wp = secondwp;
    } else {
        wp = ReadWorkPoint(WORKPOINT_ACTION_PANEL);
    }
    ReadMeasurementRequests(metastablePass == 1 ? CALCULATION_METASTABLE : CALCULATION_NORMAL);
    if (metastablePass == 0) {
        if (kleurindex == 15) kleurindex = 0;
        ++kleurindex;
        kl = kleur[static_cast<std::size_t>(kleurindex)];
    }
    FirstIVPointConvergenceFailure = 1;
    CVConvergenceFailure = 1;
    FirstCVPointConvergenceFailure = 1;

    if (!continuing) {
        if (SetUp(metastablePass) != 0) return Refused();
    }
    ui::DisplayPanel(ebpanelhandle);
    ui::HidePanel(actiepanelhandle);

    if (!continuing) {
        // Equilibrium.
        Progress("calculating equilibrium ...");
        equilibrium(cv);
        CopyCalculationVariables(&evenwichtcv, &cv);
        if (CheckConvergenceFailure("equilibrium", 1, 0.0, 0.0, &cv) == 0) return -1;

        if (LightGeneration() != 0) return Refused();
        EnableSolvedStateControls();

        // Short circuit.
        if (wp.dark != 0) {
            CopyCalculationVariables(&kortsluitcv, &evenwichtcv);
            if (Full_x_Dependence(cv) != 0) return Refused();
            JShortCircuit = 0.0;
        } else {
            if (PauseSaysStop(ebpanelhandle)) return -1;
            Progress(metastablePass == 1 ? "updating metastable defects: short circuit ..."
                                         : "calculating short circuit ...");
            CopyCalculationVariables(&cv, &evenwichtcv);
            if (Full_x_Dependence(cv) != 0) return Refused();
            // A region whose photo-generated carriers cannot leave it has no state to find: said at
            // once rather than after every retry of the light has failed.
            if (const ShutInCarriers shut = FindShutInCarriers(cv); shut.found) {
                VELDOErrorMessage("Calculating short circuit...", ShutInCarriersMessage(shut, zonnecel));
                CONVERGENTIEFALING = 1;
                JShortCircuit = 0.0;
                return Refused();
            }
            int adaptive = 0;
            ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, adaptive);
            int steps = 0;
            ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_LIGHT_RAMP_STEPS, steps);
            const auto switchOn = [&]() {
                if (adaptive != 0) {
                    onder_belichting(&cv);
                    if (CONVERGENTIEFALING == 1) SwitchOnTheLightInSteps(cv, steps, adaptive);
                } else {
                    RampUpTheLight(&cv, steps);
                }
                // The short circuit starts both branches of a lit sweep and gives Jsc: a state whose
                // current disagrees with the balance of its own terms (after finer solves) is no
                // short circuit, and the next retry is tried.
                if (CONVERGENTIEFALING == 0) {
                    RedrawSolvedState(&cv, 0);
                    RefuseAnInconsistentState(&cv);
                    if (CONVERGENTIEFALING == 1)
                        TellLightRetry("a state whose current disagrees with the balance of its own terms, refused");
                }
            };
            light.Begin(cv.calcParas->convParas);
            light.temperatureAllowed = metastablePass == 0;
            ForgetRefusedState();
            switchOn();
            light.BeginRetries();
            if (!RetryTheLight(cv, light, switchOn)) return Refused();
            if (CONVERGENTIEFALING == 1) {
                JShortCircuit = 0.0;
            } else {
                JShortCircuit = StateCurrent(cv);
                CopyCalculationVariables(&kortsluitcv, &cv);
            }
            if (CheckConvergenceFailure("short circuit", 0, 0.0, 0.0, &cv, light.why) == 0 || CONVERGENTIEFALING == 1)
                return -1;
        }
    }

    // Working point.
    if (wp.V == 0.0 && metastablePass == 0 && !continuing) {
        CopyCalculationVariables(&werkpuntcv, &kortsluitcv);
        if (Full_x_Dependence(cv) != 0) return Refused();
        JWorkingPoint = JShortCircuit;
    } else {
        if (PauseSaysStop(ebpanelhandle)) return -1;
        Progress(metastablePass == 1 ? ui::Format("updating metastable defects V = %f[p3] Volt", wp.V)
                                     : ui::Format("calculating working point V = %f[p3] Volt", ShownVoltage(wp.V, 3)));
        ForgetRefusedState();
        if (metastablePass == 1) {
            MetastableUpdateLoop(&cv, wp.V, wp.numberofpoints);
        } else if (continuing) {
            if (Full_x_Dependence(cv) != 0) return Refused();
            volgende_iv_punt(&cv, cv.Va, wp.V, 2);
        } else {
            CopyCalculationVariables(&cv, &kortsluitcv);
            if (Full_x_Dependence(cv) != 0) return Refused();
            volgende_iv_punt(&cv, 0.0, wp.V, wp.numberofpoints);
        }
        if (CONVERGENTIEFALING == 1) {
            JWorkingPoint = 0.0;
        } else {
            JWorkingPoint = StateCurrent(cv);
            CopyCalculationVariables(&werkpuntcv, &cv);
        }
        if (CheckConvergenceFailure("working point", wp.dark, cv.Va, wp.V, &cv) == 0 || CONVERGENTIEFALING == 1)
            return -1;
    }
    return SweepStage(batchSetup, curveFitter, metastablePass);
}
