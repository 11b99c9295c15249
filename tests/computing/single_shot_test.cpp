// The computing libraries alone give the program's answer. A three-layer thin-film cell (p absorber
// with a midgap recombination level, n buffer, n+ window, fixed contact work functions, AM1.5G light
// from the window side) is built in code and calculated here through the stages of the program's
// single-shot calculation, with nothing but the libraries up to veldo_results: no panels, no
// script, no definition-file code, no calculation control. The same cell, written as a definition
// file, is run through the whole program (`veldo --headless cell.def run.script`), and the Voc and
// Jsc of both runs, and every point of both I-V curves, must agree to the digits the program's I-V
// file prints; once on a fixed mesh (short circuit through the light ramp) and once on the
// adaptive mesh. A difference means the computing libraries no longer hold the whole calculation:
// something the answer depends on has moved into, or is only set by, the code above them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "characteristics/iv_sweep.h"
#include "characteristics/starting_points.h"
#include "datafiles/workpoint_files.h"
#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/defaults.h"
#include "model/diagnostics.h"
#include "model/energy_distribution.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/models.h"
#include "model/profile.h"
#include "model/result_list_element.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "optics/absorption_models.h"
#include "optics/filters.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "optics/optical_capture.h"
#include "optics/spectrum.h"
#include "results/generation_extraction.h"
#include "solver/current_extraction.h"
#include "solver/solved_state.h"
#include "solver/solver_state.h"
#include "tests/support/program_run.h"
#include "tests/validation/cell_text.h"
#include "ui/format.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;
using junction::Number;

// ---- the cell ------------------------------------------------------------------------------

// One uniform layer in SI units. Every value has at most seven significant digits, so that the
// definition file's text (junction::Number) reads back as the same double.
struct LayerValues {
    const char* name;
    double d;           // m
    double eps;         // relative permittivity
    double chi, Eg;     // eV
    double Nc, Nv;      // m^-3
    double mu_n, mu_p;  // m^2/Vs
    double K_rad;       // m^3/s
    double auger;       // m^6/s, electrons and holes
    double Na, Nd;      // m^-3
    bool midgapLevel;   // the neutral recombination level below
};

// Absorber, buffer and window, from the back contact (left) to the front contact (right).
const LayerValues kLayers[] = {
    {"absorber", 2.0e-6, 13.0, 4.35, 1.15, 2.2e24, 1.8e25, 1.0e-2, 2.5e-3, 5.0e-17, 1.0e-42, 2.0e22, 0.0, true},
    {"buffer", 5.0e-8, 10.0, 4.25, 2.4, 2.2e24, 1.8e25, 5.0e-3, 1.0e-3, 0.0, 0.0, 0.0, 5.0e22, false},
    {"window", 2.0e-7, 9.0, 4.4, 3.3, 2.2e24, 1.8e25, 5.0e-3, 1.0e-3, 0.0, 0.0, 0.0, 1.0e24, false},
};
constexpr double kThermalVelocity = 1.0e5;  // m/s, both carriers, all layers

// The neutral level of the absorber: tau = 1 / (Nt sigma v_th) = 0.2 us.
constexpr double kLevelNt = 5.0e20;      // m^-3
constexpr double kLevelSigma = 1.0e-19;  // m^2, electrons and holes
constexpr double kLevelEt = 0.55;        // eV above Ev

// Contacts with a fixed work function (eV; a little beyond flat band, so both are ohmic) and
// surface recombination velocities (m/s).
struct ContactValues {
    double Fi_m, Sn, Sp;
};
constexpr ContactValues kBack{5.35, 1.0e5, 1.0e5};
constexpr ContactValues kFront{4.4, 1.0e5, 1.0e5};

// The mesh settings of the definition file besides the switch of the adaptive mesh, and the steps
// of the light ramp that leads to the short circuit on a fixed mesh.
constexpr int kMaxMeshChanges = 10;
constexpr double kMaxRatio = 1.6, kMinRatio = 1.05;
constexpr double kGenerationLimit = 1.0, kRecombinationLimit = 0.001;  // uA/cm2
constexpr int kLightRampSteps = 5;

// The I-V request: 11 points from -0.2 to 0.8 V, Voc inside.
constexpr double kSweepStart = -0.2, kSweepStop = 0.8;
constexpr int kSweepPoints = 11;

// The program's spectrum, under a name without blanks for the script.
constexpr const char* kSpectrum = "am15g.spe";

// ---- the definition file and the script ----------------------------------------------------

std::string LayerText(const LayerValues& l) {
    const std::string v = Number(kThermalVelocity);
    std::string t = std::string("layer\n\nname : ") + l.name + "\nd : " + Number(l.d) + " [m]\n";
    t += "v_th_n : " + v + " [m/s]\nv_th_p : " + v + " [m/s]\neps : " + Number(l.eps) + " [-]\n";
    t += "chi : " + Number(l.chi) + " [eV]\nEg : " + Number(l.Eg) + " [eV]\n";
    t += "Nc : " + Number(l.Nc) + " [/m^3]\nNv : " + Number(l.Nv) + " [/m^3]\n";
    t += "mu_n : " + Number(l.mu_n) + " [m^2/Vs]\nmu_p : " + Number(l.mu_p) + " [m^2/Vs]\n";
    t += "K_rad : " + Number(l.K_rad) + " [m^3/s]\n";
    t += "c_n_auger : " + Number(l.auger) + " [m^6/s]\nc_p_auger : " + Number(l.auger) + " [m^6/s]\n";
    t += "Na(uniform) : " + Number(l.Na) + " [/m^3]\nNd(uniform) : " + Number(l.Nd) + " [/m^3]\n\n";
    if (!l.midgapLevel) return t;
    t += "srhrecombination\n\ntype : neutral ( 1 level(s) )\nenergy distribution : single\n";
    t += "Reference for defect energy :  0 ; 0 = above EV\nNt(uniform) : " + Number(kLevelNt) + " [/m^3]\n";
    t += "leveltype : neutral\nsigma_n : " + Number(kLevelSigma) + " [m^2]\n";
    t += "sigma_p : " + Number(kLevelSigma) + " [m^2]\nEt : " + Number(kLevelEt) + " [eV]\n\n";
    return t;
}

std::string ContactText(const char* heading, const ContactValues& c) {
    return std::string(heading) + "\n\nflatband : 0\nFi_m : " + Number(c.Fi_m) + " [eV]\nSn : " + Number(c.Sn) +
           " [m/s]\nSp : " + Number(c.Sp) + " [m/s]\n\n";
}

// The cell as a definition file. The mesh settings are written out (the program otherwise takes
// them from the numerical panel's defaults); the other numerical settings keep their defaults.
std::string DefinitionText(int recalculateMesh) {
    std::string t = "> three-layer thin-film cell: the computing libraries against the program\n";
    t += "convergence\n\nrecalculate mesh : " + std::to_string(recalculateMesh) + "\n";
    t += "maximum mesh changes per iteration step : " + std::to_string(kMaxMeshChanges) + "\n";
    t += "maximum ratio between neighbouring points : " + Number(kMaxRatio) + "\n";
    t += "minimum ratio between neighbouring points : " + Number(kMinRatio) + "\n";
    t += "generation limit : " + Number(kGenerationLimit) + "\n";
    t += "recombination limit : " + Number(kRecombinationLimit) + "\n\n";
    t += ContactText("back contact", kBack);
    for (const LayerValues& l : kLayers) t += LayerText(l);
    t += ContactText("front contact", kFront);
    return t + "working point\n\nilluminated from : right\n";
}

// The script of the run: the working point and the I-V request on the action panel, light on,
// one single-shot calculation, the I-V file saved.
std::string ScriptText() {
    std::string t = "action workingpoint.temperature 300\naction workingpoint.voltage 0\n";
    t += "action workingpoint.numberofpoints " + std::to_string(kLightRampSteps) + "\n";
    t += "action intensity.ND 0\naction spectrumcutoff.off\naction spectrum_defined.fromfile\n";
    t += "action spectrumfile " + std::string(kSpectrum) + "\naction illumination.fromright\n";
    t += "action iv.startV " + Number(kSweepStart) + "\naction iv.stopV " + Number(kSweepStop) + "\n";
    t += "action iv.points " + std::to_string(kSweepPoints) + "\naction iv.checkaction 1\n";
    t += "action iv.continueafterVoc\naction cv.checkaction 0\naction cf.checkaction 0\naction qe.checkaction 0\n";
    return t + "action light\ncalculate\nsave result.iv run.iv\nset quitscript.quitveldo\n";
}

// ---- the cell in code, as the definition-file reader leaves it ------------------------------

// What the reader makes of a graded line with a single number: the property uniform at it.
void UniformLine(Profile& p, double v) {
    p.pureA = p.pureB = p.par3 = v;
    p.left = p.right = v;
    p.par4 = p.par5 = 1.0;
    p.law = LAW_UNIFORM;
    p.dependence = DEPENDENCE_UNIFORM;
    SetProfileScaleParameters(p);
}

// The reader's midgap level: the lines of the file in their order, then the end of the block.
void AddMidgapLevel(LayerParameters& layer) {
    auto& levels = layer.srh[static_cast<std::size_t>(layer.srhteller)];
    auto all = [&](auto set) {
        for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
            levels[static_cast<std::size_t>(k)].levelnumber = k;
            set(levels[static_cast<std::size_t>(k)]);
        }
    };
    all([](BulkRecombinationParameters& l) {
        l.defecttype = DEFTYPE_NEUTRAL;
        l.numberoflevels = 1;
        l.energydistribution.type = ENERGYDISTR_SINGLE;
        l.energydistribution.reference = EREF_ABOVE_EV;
    });
    Profile nt = levels[0].Nt;
    UniformLine(nt, kLevelNt);
    all([&](BulkRecombinationParameters& l) { l.Nt = nt; });
    levels[0].aard = DEFLEVTYPE_NEUTRAL;
    levels[0].sigma_n = kLevelSigma;
    levels[0].sigma_p = kLevelSigma;
    levels[0].energydistribution.Et = kLevelEt;
    DeterminePeakToTotal(&levels[0].energydistribution);
    CopyNtProfile_to_VELDO27Data(levels[0]);
    ++layer.srhteller;
}

void SetLayer(LayerParameters& layer, const LayerValues& l) {
    MaterialParameters& m = layer.material;
    layer.newLayer = 0;
    layer.composition.dependence = DEPENDENCE_POSITION;
    layer.name = l.name;
    m.d = l.d;
    UniformLine(m.v_th_n, kThermalVelocity);
    UniformLine(m.v_th_p, kThermalVelocity);
    UniformLine(m.eps, l.eps);
    UniformLine(m.chi, l.chi);
    UniformLine(m.Eg, l.Eg);
    m.absorption.absorptiongrading.pureA = 1239.977 / m.Eg.pureA;  // the cut-off wavelength of the gap
    m.absorption.absorptiongrading.pureB = 1239.977 / m.Eg.pureB;
    UniformLine(m.Nc, l.Nc);
    UniformLine(m.Nv, l.Nv);
    UniformLine(m.mu_n, l.mu_n);
    UniformLine(m.mu_p, l.mu_p);
    UniformLine(m.K_rad, l.K_rad);
    UniformLine(m.c_n_auger, l.auger);
    UniformLine(m.c_p_auger, l.auger);
    UniformLine(m.Na, l.Na);
    UniformLine(m.Nd, l.Nd);
    if (l.midgapLevel) AddMidgapLevel(layer);
}

void SetContact(ContactParameters& contact, const ContactValues& c) {
    contact.flatband = 0;
    contact.Fi_m = c.Fi_m;
    contact.Sn = c.Sn;
    contact.Sp = c.Sp;
}

// The input set (SI units) the reader gives for DefinitionText(), from the same fresh records.
InputParameters ReadCell(int recalculateMesh) {
    InputParameters input;
    ConvergenceParameters& c = input.convParas;
    c = DefaultParameters.convergence;
    c.recalculate_mesh = recalculateMesh;
    c.maxmeshchanges = kMaxMeshChanges;
    c.max_ratio = kMaxRatio;
    c.min_ratio = kMinRatio;
    c.generation_limit = kGenerationLimit;
    c.recombination_limit = kRecombinationLimit;
    CellDefinition& cell = input.cellParas;
    InitialiseCellRecords(&cell);
    SetContact(cell.leftContact, kBack);
    cell.numberoflayers = static_cast<int>(std::size(kLayers));
    for (int i = 0; i < cell.numberoflayers; ++i) SetLayer(cell.layer[static_cast<std::size_t>(i)], kLayers[i]);
    SetContact(cell.rightContact, kFront);
    // The reader's last steps: composition types (every layer pure material A) and the band gap
    // in every absorption model.
    for (int i = 0; i < cell.numberoflayers; ++i) {
        LayerParameters& layer = cell.layer[static_cast<std::size_t>(i)];
        layer.compositionMode = MATERIAL_PURE_A;
        layer.material.materialchoice = MATERIAL_PURE_A;
    }
    WriteEgInAllAbsorptionModels(&cell);
    return input;
}

// The computing part of the program's contact check at a fixed work function: the majority type
// of the adjacent layer (barrier and band bending, which it also sets, are shown only).
void CheckContactTypes(CellDefinition& cell) {
    auto type = [](const LayerParameters& l, bool left) {
        const Profile &Na = l.material.Na, &Nd = l.material.Nd;
        const double N = left ? Na.left - Nd.left : Na.right - Nd.right;
        return N > 0.0 ? 1 : N < 0.0 ? -1 : 0;
    };
    cell.leftContact.dopingType = type(cell.layer[0], true);
    cell.rightContact.dopingType = type(cell.layer[static_cast<std::size_t>(cell.numberoflayers - 1)], false);
}

// ---- the program's single-shot calculation, with the computing libraries -------------------

// The I-V curve and its parameters as the simulation record holds them.
struct Curve {
    std::vector<double> V, J;  // V, mA/cm2
    IVParameterSet parameters;
};

// The parameter: the adaptive mesh off (short circuit through the light ramp) or on (the
// program's default: short circuit in one solve, the mesh refined as the solves go).
class SingleShot : public programrun::ProgramDirectory, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        ProgramDirectory::TearDown();
    }

    // Runs `veldo --headless <arguments>` in the program directory, ended after two minutes.
    int RunWithDeadline(const std::string& arguments) {
        const fs::path err = dir_ / "stderr.txt";
        const std::string command = "cd '" + dir_.string() + "' && timeout -k 10 120 ./veldo --headless " + arguments +
                                    " >/dev/null 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        errors_ = programrun::ReadAll(err);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // The program's start-up, its computing part: defaults, model tables, an empty problem and the
    // solver states.
    static void StartUp() {
        ui::ResetModel();
        ErrorMessageMode = 0;  // messages go to the headless transcript
        SuppressDisplayUpdating = 0;
        SetDefaultValues();
        InitialiseDiagnostics();
        InitialiseLightSettings();
        InitialiseModelParameters();
        wp = WorkPoint{};
        InitialiseWorkPoint(&wp);
        InitialiseInputParameters(&parameterset1);
        InitialiseCalculationParameters(&parameterset3, &parameterset1, &wp);
        InitialiseGenerationParameters(&generatieparameters, nullptr);
        for (CalculationVariables* state : {&currentCalcVars, &evenwichtcv, &kortsluitcv, &werkpuntcv})
            InitialiseCalculationVariables(state);
        CreateCalculationVariables(&currentCalcVars, &generatieparameters, &parameterset3, 1, 1);
        InitialiseParameterset2(&zonnecel);
        pointer_naar_eerste.reset();
        pointer_naar_huidige = nullptr;
    }

    // Loading the definition file: the input set, the N(W) and QE settings the reader resets, the
    // side of the light, the contact check and the display-unit copy of the cell.
    static void Load(const InputParameters& read) {
        parameterset1.convParas = read.convParas;
        parameterset1.cellParas = read.cellParas;
        NW = DefaultParameters.nw;
        generatieparameters.QEmode = DefaultParameters.QEmode;
        generatieparameters.incidentpower = DefaultParameters.incidentpower;
        generatieparameters.numberofphotons = DefaultParameters.numberofphotons;
        wp.illuminatedfrom = 1;
        CheckContactTypes(parameterset1.cellParas);
        parameterset1_to_2(&zonnecel, &parameterset1);
    }

    // The working point the calculation reads from the action panel after the script's lines (the
    // values the script leaves alone are the panel's and InitialiseWorkPoint's defaults).
    WorkPoint ScriptWorkPoint() const {
        WorkPoint p;
        InitialiseWorkPoint(&p);
        p.T = 300.0;
        p.V = 0.0;
        p.numberofpoints = kLightRampSteps;
        p.ND = 0.0;
        p.dark = 0;
        p.illuminatedfrom = 1;
        p.spectrumcutoff = 0;
        p.generationspecified = 0;
        p.spectrumfromfile = 1;
        p.spectrumfile = (dir_ / "spectrum" / kSpectrum).string();
        p.spectrumfilename = kSpectrum;
        p.Vappliedto = -1;
        p.referencesystem = 1;
        return p;
    }

    // The stages of the program's single-shot calculation of an illuminated cell with one I-V
    // request, as its calculation control runs them: set-up of the spectrum, the optics, the
    // calculation set and the solver state; equilibrium; the generation under the working point's
    // light; the short circuit (on a fixed mesh with the light ramped up, on the adaptive mesh in one
    // solve); the working point at 0 V (the short-circuit state); the starting point of the sweep (0 V
    // lies inside the sweep: the short-circuit state); and the sweep itself, which stores the curve
    // and its parameters in the simulation record. After each solved stage the program redraws the
    // band diagram, which brings the terms and currents of the state up to date: RedrawSolvedState
    // does that part here (the rest of the redraw only draws).
    void Calculate(Curve& curve) {
        CalculationVariables& cv = currentCalcVars;
        GenerationParameters& gp = generatieparameters;

        // The script's calculate command checks the contacts, then the cell goes back to SI units.
        CheckContactTypes(zonnecel);
        WriteEgInAllAbsorptionModels(&zonnecel);
        parameterset2_to_1(zonnecel);
        CONVERGENTIEFALING = 0;
        wp = ScriptWorkPoint();
        zonnecel.signV = 1;  // voltage on the left contact, consumer signs
        zonnecel.signJ = 1;
        actie = {};
        actie[REQUEST_IV] = {1, kSweepStart, kSweepStop, kSweepPoints, 0};
        ++SingleShotSimulationNumber;

        // Set-up.
        gp.spectrumcutoff = wp.spectrumcutoff;
        gp.shortlambda = wp.shortlambda;
        gp.longlambda = wp.longlambda;
        gp.transmissionND = std::pow(10.0, -wp.ND);
        gp.side = wp.illuminatedfrom == 1 ? 1 : -1;
        gp.nlambda = bepaal_spectrum(&wp, gp.lambda, gp.watt_lambda);
        ASSERT_GT(gp.nlambda, 1) << wp.spectrumfile;
        BerekenFilterSpectra(&gp, &parameterset1);
        ReadOpticalCaptureParameters(&parameterset1);
        ASSERT_EQ(0, parameterset1_to_3(&parameterset1, &parameterset3, wp.T, gp.lambda.data(), gp.nlambda));
        ASSERT_EQ(0, CreateCalculationVariables(&cv, &gp, &parameterset3, 1, 0));
        ASSERT_GE(bepaal_alfa(&cv, &gp), 0);
        ASSERT_EQ(0, CreateCalculationVariables(&cv, &gp, &parameterset3, 0, 0));
        CalculateIncomingFluxes(&cv, &gp, 0.0, 0);
        CalculateFluxes(&cv, &gp, Generation_Mode);
        CalculateGeneration(&cv, &gp);
        cv.gp = &gp;
        cv.gpBias = &gp;

        // Equilibrium.
        equilibrium(cv);
        CopyCalculationVariables(&evenwichtcv, &cv);
        ASSERT_FALSE(cv.iter_all == -1 || CONVERGENTIEFALING == 1) << "equilibrium";
        RedrawSolvedState(&cv, 0);

        // The generation under the light of the working point.
        CalculateIncomingFluxes(&cv, &gp, PHOTON_CONVERSION, 0);
        CalculateFluxes(&cv, &gp, 0);
        CalculateGeneration(&cv, &gp);
        ExtractGeneration(&cv, &gp, 1.0);

        // Short circuit, from equilibrium: on a fixed mesh the light is raised in decades from 1e-10 of
        // its value.
        CopyCalculationVariables(&cv, &evenwichtcv);
        ASSERT_EQ(0, Full_x_Dependence(cv));
        if (parameterset1.convParas.recalculate_mesh != 0) {
            onder_belichting(&cv);
        } else {
            const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
            const std::vector<double> full(gp.G.begin(), gp.G.begin() + N);
            for (int k = 0; k < kLightRampSteps; ++k) {
                const double f = std::pow(10.0, -10.0 + 10.0 * k / (kLightRampSteps - 1));
                for (int i = 0; i < N; ++i) gp.G[static_cast<std::size_t>(i)] = f * full[static_cast<std::size_t>(i)];
                onder_belichting(&cv);
                if (CONVERGENTIEFALING != 0) break;
            }
        }
        ASSERT_EQ(0, CONVERGENTIEFALING) << "short circuit";
        extraheer_stroom(&cv, -2);
        CopyCalculationVariables(&kortsluitcv, &cv);
        ASSERT_NE(-1, cv.iter_all) << "short circuit";
        RedrawSolvedState(&cv, 0);

        // Working point at 0 V: the short-circuit state.
        CopyCalculationVariables(&werkpuntcv, &kortsluitcv);
        ASSERT_EQ(0, Full_x_Dependence(cv));

        // The record of the sweep.
        pointer_naar_eerste = std::make_unique<SimulationRecord>();
        pointer_naar_huidige = pointer_naar_eerste.get();
        InitialiseDataListElement(pointer_naar_huidige, SingleShotSimulationNumber, actie, wp);

        // Starting point: 0 V lies inside the sweep, so the sweep starts from the short-circuit state.
        MeasurementRequest& request = actie[REQUEST_IV];
        ASSERT_TRUE(request.start < 0.0 && 0.0 < request.stop);
        ReturnToAKnownStartingPoint(&cv, &kortsluitcv, 1);
        volgende_iv_punt(&cv, 0.0, 0.0, 2);
        ASSERT_FALSE(cv.iter_all == -1 || CONVERGENTIEFALING == 1) << "starting point";
        RedrawSolvedState(&cv, 0);

        // The sweep, in two branches from the short-circuit state.
        FirstIVPointConvergenceFailure = 0;
        ASSERT_EQ(1, calciv(&cv, actie, START_FROM_SHORT_CIRCUIT));
        ASSERT_EQ(0, IVConvergenceFailure);
        pointer_naar_huidige->requests[REQUEST_IV].ndone = request.ndone;
        ASSERT_EQ(kSweepPoints, request.ndone);

        const SimulationRecord& record = *pointer_naar_huidige;
        curve.V.assign(record.iv_as.begin(), record.iv_as.begin() + request.ndone);
        curve.J.assign(record.ivcurrent.begin(), record.ivcurrent.begin() + request.ndone);
        curve.parameters = record.ivparameters;
    }
};

// The number after the tab of the I-V file's line "<name> =\t<number>\t<unit>", as printed.
std::string PrintedField(const std::string& file, const std::string& name) {
    std::istringstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name + " =\t", 0) != 0) continue;
        const std::size_t begin = name.size() + 3;
        return line.substr(begin, line.find('\t', begin) - begin);
    }
    return {};
}

// Every number the definition file and the script hold, to be read back as the same double.
std::vector<double> FileValues() {
    std::vector<double> v = {kThermalVelocity, kLevelNt, kLevelSigma, kLevelEt, kSweepStart, kSweepStop};
    v.insert(v.end(), {kMaxRatio, kMinRatio, kGenerationLimit, kRecombinationLimit});
    for (const ContactValues& c : {kBack, kFront}) v.insert(v.end(), {c.Fi_m, c.Sn, c.Sp});
    for (const LayerValues& l : kLayers)
        v.insert(v.end(), {l.d, l.eps, l.chi, l.Eg, l.Nc, l.Nv, l.mu_n, l.mu_p, l.K_rad, l.auger, l.Na, l.Nd});
    return v;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Both runs give the same Voc and Jsc. The I-V file prints Voc with 6 and Jsc with 8 decimals:
// the values of the computing libraries, formatted as the file's writer formats them, are the
// printed text (and equal to the printed numbers within 1e-12), and before formatting they lie
// within half a printed unit of the printed numbers. Every point of the curve is compared in the
// same way.
TEST_P(SingleShot, ComputingLibrariesGiveTheProgramsVocAndJsc) {
    const int recalculateMesh = GetParam();
    for (double v : FileValues()) ASSERT_EQ(v, std::strtod(Number(v).c_str(), nullptr)) << "not exact in a file: " << v;

    // The whole program on the definition file and the script, in a process of its own that runs
    // while the computing libraries calculate the same cell here.
    programrun::WriteAll(dir_ / "def" / "cell.def", DefinitionText(recalculateMesh));
    programrun::WriteAll(dir_ / "script" / "run.script", ScriptText());
    fs::copy_file(source_ / "data" / "spectrum" / "AM1_5G 1 sun.spe", dir_ / "spectrum" / kSpectrum);
    std::future<int> program =
        std::async(std::launch::async, [this] { return RunWithDeadline("cell.def run.script"); });

    // The same cell with the computing libraries only.
    StartUp();
    Load(ReadCell(recalculateMesh));
    Curve curve;
    ASSERT_NO_FATAL_FAILURE(Calculate(curve));
    EXPECT_TRUE(ui::Headless()->transcript().empty()) << Joined(ui::Headless()->transcript());
    const IVParameterSet& p = curve.parameters;
    ASSERT_EQ(1, p.Vocvalid);
    ASSERT_EQ(1, p.Jscvalid);
    EXPECT_EQ(0, p.Vocextrapolated);
    EXPECT_EQ(0, p.Jscextrapolated);
    // A working cell: Voc inside the sweep, a photocurrent of tens of mA/cm2.
    EXPECT_GT(p.Voc, 0.3);
    EXPECT_LT(p.Voc, kSweepStop);
    EXPECT_GT(p.Jsc, 5.0);
    EXPECT_LT(p.Jsc, 60.0);

    // The program's I-V file.
    ASSERT_EQ(0, program.get()) << errors_;
    const std::string ivFile = programrun::ReadAll(dir_ / "results" / "run.iv");
    const programrun::ResultFile printed = programrun::ReadIVFile(ivFile);
    ASSERT_EQ(1u, printed.blocks.size()) << ivFile;
    ASSERT_FALSE(printed.dark[0]);
    const programrun::Block& block = printed.blocks[0];
    ASSERT_EQ(static_cast<std::size_t>(kSweepPoints), block.rows.size()) << ivFile;

    struct Printed {
        const char* name;
        double value;
        const char* format;  // the writer's format
        double halfUnit;     // half the last printed digit
    };
    for (const Printed& q : {Printed{"Voc", p.Voc, "%f[w12p6]", 0.5e-6}, Printed{"Jsc", p.Jsc, "%f[w14p8]", 0.5e-8}}) {
        SCOPED_TRACE(q.name);
        const std::string text = PrintedField(ivFile, q.name);
        ASSERT_FALSE(text.empty()) << ivFile;
        const double number = block.parameters.at(q.name);
        const std::string ours = ui::Format(q.format, q.value);
        EXPECT_EQ(ours, text);
        EXPECT_NEAR(std::strtod(ours.c_str(), nullptr), number, 1e-12 * std::fabs(number));
        EXPECT_LE(std::fabs(q.value - number), q.halfUnit * (1.0 + 1e-9)) << ui::Format("%f[p15]", q.value);
    }

    // The curve, point by point, as the data lines print it (a printed number formatted again is
    // its printed text).
    ASSERT_EQ(static_cast<std::size_t>(kSweepPoints), curve.V.size());
    for (int i = 0; i < kSweepPoints; ++i) {
        SCOPED_TRACE(i);
        const auto& row = block.rows[static_cast<std::size_t>(i)];
        EXPECT_EQ(ui::Format("%f[w10p6]", curve.V[i]), ui::Format("%f[w10p6]", row[0]));
        EXPECT_EQ(ui::Format("%f[w16p8e2]", curve.J[i]), ui::Format("%f[w16p8e2]", row[1]));
    }
}

INSTANTIATE_TEST_SUITE_P(Mesh, SingleShot, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param == 0 ? "FixedWithLightRamp" : "Adaptive");
});

}  // namespace
