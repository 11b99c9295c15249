/*
 * Sets the program's default settings and hands them to the settings in use. SetDefaultValues
 * fills DefaultParameters, then copies its N(W) part to NW and fills the two panel tables.
 * InitialiseConvergenceParameters later reads these globals to reset a problem and bring the
 * panels in line. The globals start at zero, so running it before SetDefaultValues would hand out
 * zeros instead of defaults.
 */
#include "model/defaults.h"

#include "model/generation_parameters.h"
#include "model/ids_morenumericalpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/ids_nwanalysispanel.h"
#include "model/panels.h"
#include "ui/ui.h"

DefaultParametersRecord DefaultParameters{};
NWAnalysisSettings NW{};
int NWLayerControls[7][5] = {};
int NWColorAttribute[5] = {};

namespace {

// ConvergenceParameters has no member initialisers, so a setting added to it needs a line here;
// otherwise its default is just the zero of the global record.
void SetConvergenceDefaults(ConvergenceParameters& c) {
    c.clamp_psi = 0.5;
    c.clamp_p = 0.5;
    c.clamp_n = 0.5;
    c.clamp_start = 10.0;
    c.maxiter = 1000;
    c.termination_psi = 0.001;
    c.termination_Fn = 0.001;
    c.termination_Fp = 0.001;
    c.termination_Ft = 1e-9;
    c.termination_J_abs = 1e-6;
    c.termination_J_rel = 1e-5;
    c.currentcheck_abs = 1e-15;
    c.currentcheck_rel = 1e-6;
    c.useinterfacecharge = 1;
    c.termination_Meta_full = 0.001;
    c.maxmetaiter_full = 250;
    c.usemetaclamping = 0;
    c.clamp_meta = 0.01;
    c.defectdiscretisations = 7;
    c.TunnelMassChoice = 0;
    c.widthtail = 7.0;
    c.widthgauss = 6.0;
    // Mode 2 leaves the choice to the four flags below, and these are all 0, so no tunnel path is
    // selected by default.
    c.allowedtunnelpaths = 2;
    c.TunnelBtoB_allowed = 0;
    c.Tunneliface_allowed = 0;
    c.Tunnelintraband_allowed = 0;
    c.Tunnelcontact_allowed = 0;
    c.maxiter_beforecoupling = 10;
    // These four copy the value maxiter has at this moment, 1000, so its assignment must come
    // first. A later change of maxiter does not reach them.
    c.maxiter_equilibrium = c.maxiter;
    c.maxiter_psi = c.maxiter;
    c.maxiter_n = c.maxiter;
    c.maxiter_p = c.maxiter;
    c.maxiter_Ft = 50;
    c.couplingscheme = 11;
    c.couplingscheme_used = 11;
    c.clampingmode = 1;
    c.clamp_rampsteps = 10;
    c.exceed_psi = 2;
    c.exceed_n = 2;
    c.exceed_p = 2;
    c.exceed_coupled = 2;
    c.sparsesolver_n = 1;
    c.sparsesolver_p = 1;
    c.damping_psi = 1.0;
    c.damping_n = 1.0;
    c.damping_p = 1.0;
    c.usebacktracking = 0;
    c.maxbacktracksteps = 20;
    c.backtrack_alpha = 1e-4;
    c.backtrack_minlambda = 0.001;
    c.backtrack_lowfactor = 0.2;
    c.backtrack_highfactor = 0.7;
    c.uv_alpha = 1.0;
    c.uv_beta = 1.0;
    c.uv_gamma = 1.0;
    // New-style offsets: both stay below gamma at any voltage. The traditional exp(+-V/kT) offsets
    // grow with the voltage on one side, and where the majority carrier of the grounded contact
    // sits at a level near 0 its variable (e^EF minus the offset) cancels: a thin p-i-n swept
    // 0.5 V into that polarity returns a photocurrent a factor 20 too small as if converged.
    c.uv_style = 1;
    c.changeofreferences = 1;
    c.flatbandwithdefectcharge = 1;
    c.commondensityscale = 0;
    c.allowpreviousworkpoint = 1;
    c.maxrecordvoltage = 2.0;
    c.minrecordvoltagestep = 0.02;
    c.tunnelenergylimit = 2.0;
    c.recalculate_mesh = 1;
    c.maxmeshchanges = 10;
    c.max_ratio = 1.6;
    c.min_ratio = 1.05;
    c.generation_limit = 1.0;
    c.recombination_limit = 0.001;
    c.meshatgenerationpoints = 1;
}

void SetNWDefaults(NWAnalysisSettings& nw) {
    nw.side = 0;
    // The layer index is 0-based, so 0 would mean the first layer; -1 is needed to say that no
    // junction has been chosen.
    nw.layer = -1;
    nw.points = 3;
    nw.order_middle = 2;
    nw.order_edge = 1;
    nw.defect = 0;
    nw.level = 0;
    nw.ehType = 1;
    nw.constant_epsilon = 10.0;
    // The profile spans the whole capacity, so each possible mesh node has a permittivity. The
    // fill of epsValue reads constant_epsilon, which therefore has to be set before it.
    nw.numEpsPoints = MAX_NUM_MESHPOINTS;
    nw.epsPosition.fill(0.0);
    nw.epsValue.fill(nw.constant_epsilon);
    nw.readFromFile = 0;
    nw.epsilonMode = 0;
    nw.smoothEpsilon = 0;
}

// Puts the QE probe light of `generatieparameters` (mode, incident power, number of photons) back
// to its defaults.
void ResetQEProbeLightToDefaults() {
    // Only the probe light is reset here; the default side, spectrum cut-off, wavelength limits
    // and transmission are not applied.
    generatieparameters.QEmode = DefaultParameters.QEmode;
    generatieparameters.incidentpower = DefaultParameters.incidentpower;
    generatieparameters.numberofphotons = DefaultParameters.numberofphotons;
}

}  // namespace

void SetDefaultValues() {
    DefaultParametersRecord& d = DefaultParameters;
    d.allAtDefaults = 1;
    d.nwAtDefaults = 1;
    d.convergenceAtDefaults = 1;

    d.side = 1;
    d.spectrumcutoff = 0;
    d.shortlambda = 200.0;
    d.longlambda = 2000.0;
    d.QEmode = 1;
    d.transmissionND = 1.0;
    d.incidentpower = 1.0;
    d.numberofphotons = 3e22;

    SetConvergenceDefaults(d.convergence);
    SetNWDefaults(d.nw);
    // NW is a separate copy, so later edits of the settings in use leave the defaults intact.
    NW = d.nw;

    // Most columns count down by one per row, but entries such as 24 in the first row and 17 in
    // the last break the pattern, so the ids are listed instead of computed.
    static constexpr int layerControls[7][5] = {{64, 39, 24, 45, 58}, {63, 38, 52, 44, 57}, {62, 37, 51, 43, 56},
                                                {61, 36, 50, 42, 55}, {60, 35, 49, 41, 54}, {59, 34, 48, 40, 53},
                                                {17, 33, 47, 18, 14}};
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) NWLayerControls[row][col] = layerControls[row][col];
    // Text colour (680) for the value and name columns, button colour (640) for the side buttons.
    static constexpr int colorAttribute[5] = {680, 640, 680, 640, 680};
    for (int col = 0; col < 5; ++col) NWColorAttribute[col] = colorAttribute[col];
}

// NW itself is not reset here: its present defect, level and carrier type are only written to the
// panel.
void InitialiseConvergenceParameters(ConvergenceParameters& target) {
    target = DefaultParameters.convergence;
    DefaultParameters.allAtDefaults = 1;
    DefaultParameters.convergenceAtDefaults = 1;

    ui::SetCtrlAttribute(numericalpanelhandle, NUMERICALPANEL_SET_TO_DEFAULTS, ui::ATTR_DIMMED, 1);
    ui::SetCtrlVal(morenumericalpanelhandle, MORENUMERICALPANEL_SAME_FOR_ALL, 1);

    // Covers only the left value, left-side button and layer name of the first row. The attribute
    // differs by control: column 1 is a button and takes 640, where columns 0 and 2 take 680.
    for (int col = 0; col < 3; ++col)
        ui::SetCtrlAttribute(NWanalysispanelhandle, NWLayerControls[0][col], NWColorAttribute[col], 0xFF0000);
    ui::SetCtrlVal(NWanalysispanelhandle, NWANALYSISPANEL_DEFECT, NW.defect);
    ui::SetCtrlVal(NWanalysispanelhandle, NWANALYSISPANEL_LEVEL, NW.level);
    ui::SetCtrlVal(NWanalysispanelhandle, NWANALYSISPANEL_EH_TYPE, NW.ehType);

    ResetQEProbeLightToDefaults();
}
