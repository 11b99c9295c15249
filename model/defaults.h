// Numerical settings of a problem and the program's defaults.
//
// `ConvergenceParameters` is the stored form of every numerical setting of a problem (the
// "convergence" section of a definition file). `DefaultParameters` holds the defaults of these
// settings, of the QE probe light and of the N(W) analysis, with three flags that record whether
// the settings in use still equal the defaults. `NW` holds the N(W) analysis settings in use.
#pragma once

#include <array>

#include "model/capacities.h"

struct ConvergenceParameters {
    double clamp_psi;        // clamp of the potential update, kT
    double clamp_p;          // clamp of the hole-variable update, kT
    double clamp_n;          // clamp of the electron-variable update, kT
    double clamp_start;      // start of the clamp ramp, kT
    int maxiter;             // iteration limit of the outer iteration
    double termination_psi;  // convergence of the potential update, kT
    double termination_Fn;
    double termination_Fp;
    double termination_Ft;     // trap-occupation iteration
    double termination_J_abs;  // change of the current density between outer iterations
    double termination_J_rel;
    double currentcheck_abs;  // tolerance of the current-constancy check
    double currentcheck_rel;
    int useinterfacecharge;        // interface-node terms of residues and Jacobians
    double termination_Meta_full;  // metastable update loop, relative
    int maxmetaiter_full;
    int usemetaclamping;
    double clamp_meta;
    int defectdiscretisations;  // single levels of a distributed defect
    int TunnelMassChoice;
    double widthtail;        // width of a band-tail distribution, characteristic energies
    double widthgauss;       // width of a Gaussian distribution, characteristic energies
    int allowedtunnelpaths;  // 0 all, 1 none, 2 individually selected
    int TunnelBtoB_allowed;
    int Tunneliface_allowed;
    int Tunnelintraband_allowed;
    int Tunnelcontact_allowed;
    int maxiter_beforecoupling;  // scheme 14: outer iterations under scheme 11
    int maxiter_equilibrium;
    int maxiter_psi;
    int maxiter_n;
    int maxiter_p;
    int maxiter_Ft;
    int couplingscheme;       // 11, 12, 13 or 14
    int couplingscheme_used;  // scheme of the current outer iteration (solver writes it)
    int clampingmode;         // 0 ... 4
    int clamp_rampsteps;
    int exceed_psi;  // reaction to an exceeded iteration limit, 0 ... 4
    int exceed_n;
    int exceed_p;
    int exceed_coupled;
    int sparsesolver_n;
    int sparsesolver_p;
    double damping_psi;
    double damping_n;
    double damping_p;
    int usebacktracking;
    int maxbacktracksteps;
    double backtrack_alpha;
    double backtrack_minlambda;
    double backtrack_lowfactor;
    double backtrack_highfactor;
    double uv_alpha;
    double uv_beta;
    double uv_gamma;
    int uv_style;                  // 0 traditional, 1 new style, 2 ad-hoc style
    int changeofreferences;        // "Allow change of Voltage or Current references"
    int flatbandwithdefectcharge;  // "Include charge in defects in the calculation of the flatband condition"
    int commondensityscale;
    int allowpreviousworkpoint;   // a batch step may start from the previous working point
    double maxrecordvoltage;      // V
    double minrecordvoltagestep;  // V
    double tunnelenergylimit;     // kT
    int recalculate_mesh;         // 0 fixed mesh, 1 adaptive mesh
    int maxmeshchanges;
    double max_ratio;
    double min_ratio;
    double generation_limit;     // microA/cm2
    double recombination_limit;  // microA/cm2
    int meshatgenerationpoints;

    // Exact comparison of every member (a real differs when its value differs).
    bool operator==(const ConvergenceParameters&) const = default;
};

struct NWAnalysisSettings {
    int side;    // -1 left, +1 right, other: not specified
    int layer;   // 0-based layer of the junction, -1 none
    int points;  // points of the local fit, 3 or 5
    int order_middle;
    int order_edge;
    int defect;
    int level;
    int ehType;  // -1 electrons, +1 holes
    double constant_epsilon;
    int numEpsPoints;
    std::array<double, MAX_NUM_MESHPOINTS> epsPosition;  // permittivity profile, one point per mesh node
    std::array<double, MAX_NUM_MESHPOINTS> epsValue;
    int readFromFile;
    int epsilonMode;  // 0 constant permittivity, 1 from the junction's layer and side
    int smoothEpsilon;
};

struct DefaultParametersRecord {
    ConvergenceParameters convergence;
    int side;  // +1: light enters at the right contact
    int spectrumcutoff;
    double shortlambda;  // nm
    double longlambda;   // nm
    int QEmode;          // 1 constant number of photons, 0 constant incident power
    double transmissionND;
    double incidentpower;    // W/m2
    double numberofphotons;  // 1/(m2 s)
    NWAnalysisSettings nw;
    int allAtDefaults;
    int nwAtDefaults;
    int convergenceAtDefaults;
};

extern DefaultParametersRecord DefaultParameters;
extern NWAnalysisSettings NW;

// Control ids of the N(W) analysis panel's layer table, one row per layer slot, columns: left
// value, left-side button, layer name, right-side button, right value; and the colour attribute
// to set per column.
extern int NWLayerControls[7][5];
extern int NWColorAttribute[5];

// Fills `DefaultParameters`, `NW`, `NWLayerControls` and `NWColorAttribute`. Called once at
// start-up before anything else; uses no panel.
void SetDefaultValues();

// Gives `target` the default settings, marks the settings as at their defaults, brings the
// numerical and N(W) panels in line and resets the QE probe light of `generatieparameters`.
void InitialiseConvergenceParameters(ConvergenceParameters& target);
