// Cells of the solver benches, built in code: uniform layers between flat-band contacts, and meshes
// built directly (evenly spaced per layer) instead of by the program's mesh construction.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

#include "editor/flatband_contacts.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/defaults.h"
#include "model/defect.h"
#include "model/energy_distribution.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/profile.h"
#include "bench/bench_support.h"
#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "grading/mesh_properties.h"
#include "solver/coupled_iteration.h"
#include "solver/solver_state.h"
#include "solver/solver_counters.h"

namespace bench {

// One uniform layer: thickness (m), band gap and electron affinity (eV), doping (m^-3).
struct Layer {
    double d, Eg, chi, Nd, Na;
};

inline void Uniform(Profile& p, double v) {
    p.law = LAW_UNIFORM;
    p.dependence = DEPENDENCE_COMPOSITION;
    p.pureA = p.pureB = p.left = p.right = v;
}

// The radiative diode of the control benches: 1 um p silicon (NA 1e16 cm^-3) on 1 um n silicon
// (ND 1e17), selective flat-band contacts (the left one takes only holes, the right one only
// electrons, at 1e5 m/s), made the problem of the program with the default convergence settings.
inline void LoadRadiativeDiode() {
    InputParameters input;
    input.convParas = DefaultParameters.convergence;
    CellDefinition& cell = input.cellParas;
    InitialiseCellDefinition(&cell);
    cell.numberoflayers = 2;
    for (auto [l, Nd, Na] : {std::tuple{0, 0.0, 1e22}, std::tuple{1, 1e23, 0.0}}) {
        SiliconLikeLayer(cell.layer[l], 1e-6, Nd, Na);
        Uniform(cell.layer[l].material.K_rad, 1e-16);
    }
    cell.leftContact.Sn = 0.0;
    cell.leftContact.Sp = 1e5;
    cell.rightContact.Sn = 1e5;
    cell.rightContact.Sp = 0.0;
    cell.leftContact.flatband = 1;
    cell.rightContact.flatband = 1;
    ConvergenceParameters settings = input.convParas;
    settings.flatbandwithdefectcharge = 0;
    ContactEnergiesAtTemperature(-1, cell.leftContact, cell.layer[0], CONTACTPANEL_WORKFUNCTION, 300.0, settings);
    ContactEnergiesAtTemperature(1, cell.rightContact, cell.layer[1], CONTACTPANEL_WORKFUNCTION, 300.0, settings);
    parameterset1_to_2(&zonnecel, &input);
    parameterset1.convParas = input.convParas;
}

// `layers` with the default convergence settings, permittivity 10, Nc 2.2e24 and Nv 1.8e25 m^-3,
// mobilities 0.01 and 0.0025 m2/Vs, radiative coefficient 1e-16 m3/s, flat-band contacts with
// surface recombination velocities 1e5 m/s.
inline void SetCell(InputParameters& input, const std::vector<Layer>& layers) {
    input.convParas = DefaultParameters.convergence;
    CellDefinition& cell = input.cellParas;
    InitialiseCellDefinition(&cell);
    cell.numberoflayers = static_cast<int>(layers.size());
    for (int l = 0; l < cell.numberoflayers; ++l) {
        MaterialParameters& m = cell.layer[l].material;
        cell.layer[l].newLayer = 0;
        m.d = layers[l].d;
        Uniform(m.Eg, layers[l].Eg);
        Uniform(m.chi, layers[l].chi);
        Uniform(m.eps, 10.0);
        Uniform(m.Nc, 2.2e24);
        Uniform(m.Nv, 1.8e25);
        Uniform(m.mu_n, 0.01);
        Uniform(m.mu_p, 0.0025);
        Uniform(m.v_th_n, 1e5);
        Uniform(m.v_th_p, 1e5);
        Uniform(m.Nd, layers[l].Nd);
        Uniform(m.Na, layers[l].Na);
        Uniform(m.K_rad, 1e-16);
        for (int q = 0; q < NUMBER_OF_MATERIAL_PROFILES; ++q) MaterialProfile(m, q)->thickness = m.d;
        cell.layer[l].composition.thickness = m.d;
    }
    ConvergenceParameters settings = input.convParas;
    settings.flatbandwithdefectcharge = 0;
    cell.leftContact.flatband = cell.rightContact.flatband = 1;
    cell.leftContact.Sn = cell.leftContact.Sp = cell.rightContact.Sn = cell.rightContact.Sp = 1e5;
    ContactEnergiesAtTemperature(-1, cell.leftContact, cell.layer[0], CONTACTPANEL_WORKFUNCTION, 300.0, settings);
    ContactEnergiesAtTemperature(1, cell.rightContact, cell.layer[cell.numberoflayers - 1], CONTACTPANEL_WORKFUNCTION,
                                 300.0, settings);
}

// Sets the mesh of `cv` to the node positions `x_m` (metres) of every layer, each list running
// from 0 to the layer's thickness, and makes it the initial mesh.
inline void SetMesh(CalculationVariables& cv, const std::vector<std::vector<double>>& x_m) {
    MeshData& m = cv.mesh;
    const double L = schaal.length;
    m.numberOfLayers = static_cast<int>(x_m.size());
    int next = 0;
    double start = 0.0;
    for (int l = 0; l < m.numberOfLayers; ++l) {
        const int n = static_cast<int>(x_m[l].size());
        m.firstPoint[l] = next;
        m.lastPoint[l] = next + n - 1;
        m.pointsInLayer[l] = n;
        for (int j = 0; j < n; ++j) m.x_m[next + j] = start + x_m[l][j];
        start += x_m[l].back();
        next += n;
    }
    m.N = next;
    for (int k = 0; k < m.N; ++k) {
        m.x[k] = m.x_m[k] / L;
        m.x_um[k] = 1e6 * m.x_m[k];
        if (k > 0) m.h[k - 1] = m.x[k] - m.x[k - 1];
    }
    m.x[0] = m.x_m[0] = m.x_um[0] = 0.0;
    cv.initialMesh = m;
}

// A mesh of `counts` nodes per layer, evenly spaced within each layer.
inline void BuildMesh(CalculationVariables& cv, const std::vector<Layer>& layers, const std::vector<int>& counts) {
    std::vector<std::vector<double>> x(layers.size());
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const int n = counts[l];
        for (int j = 0; j < n; ++j) x[l].push_back(j == n - 1 ? layers[l].d : layers[l].d * j / (n - 1));
    }
    SetMesh(cv, x);
}

// Node positions of a layer of thickness d (m) whose steps grow from h0 at both edges by the
// factor `ratio` up to hmax towards the middle; all steps are then scaled alike so that they sum
// to d, which keeps the ratio of neighbouring steps within `ratio`.
inline std::vector<double> GradedLayer(double d, double h0, double hmax, double ratio) {
    std::vector<double> steps;
    double sum = 0.0;
    for (double s = h0; sum < d / 2.0; s = std::min(s * ratio, hmax)) {
        steps.push_back(s);
        sum += s;
    }
    const double scale = d / 2.0 / sum;
    std::vector<double> x = {0.0};
    for (double s : steps) x.push_back(x.back() + s * scale);
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) x.push_back(x.back() + *s * scale);
    x.back() = d;
    return x;
}

// Adds one neutral single-level defect to `layer`, Et (eV) above the valence band, density Nt
// (m^-3) and both capture cross sections sigma (m^2), as the definition-file reader leaves it.
inline void AddNeutralLevel(LayerParameters& layer, double Et, double Nt, double sigma) {
    auto& levels = layer.srh[static_cast<std::size_t>(layer.srhteller)];
    for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
        BulkRecombinationParameters& l = levels[static_cast<std::size_t>(k)];
        l.levelnumber = k;
        l.defecttype = DEFTYPE_NEUTRAL;
        l.numberoflevels = 1;
        l.energydistribution.type = ENERGYDISTR_SINGLE;
        l.energydistribution.reference = EREF_ABOVE_EV;
        l.Nt.pureA = l.Nt.pureB = l.Nt.par3 = l.Nt.left = l.Nt.right = Nt;
        l.Nt.par4 = l.Nt.par5 = 1.0;
        l.Nt.law = LAW_UNIFORM;
        l.Nt.dependence = DEPENDENCE_UNIFORM;
        SetProfileScaleParameters(l.Nt);
    }
    levels[0].aard = DEFLEVTYPE_NEUTRAL;
    levels[0].sigma_n = sigma;
    levels[0].sigma_p = sigma;
    levels[0].energydistribution.Et = Et;
    DeterminePeakToTotal(&levels[0].energydistribution);
    CopyNtProfile_to_VELDO27Data(levels[0]);
    ++layer.srhteller;
}

// Sets the generation of `gp` at every node of the state's mesh from G(x) (x in m, G in m^-3 s^-1),
// in the solver's units.
inline void SetGeneration(const CalculationVariables& cv, GenerationParameters& gp,
                          const std::function<double(double)>& G) {
    const MeshData& m = cv.mesh;
    for (int k = 0; k < m.N; ++k) {
        int layer = 0;
        while (layer + 1 < m.numberOfLayers && k > m.lastPoint[layer]) ++layer;
        gp.G[k] =
            G(m.x[k] * schaal.length) * schaal.length * schaal.length / (schaal.diffusion * schaal.density[layer]);
    }
}

// Builds the calculation set and the solver state of `layers` on a fixed mesh of `counts` nodes per
// layer under the fully coupled scheme (13); false when the cell cannot be set up.
inline bool SetUpCoupledCell(const std::vector<Layer>& layers, const std::vector<int>& counts,
                             CalculationParameters& calc, CalculationVariables& cv, GenerationParameters& gp) {
    SetCell(parameterset1, layers);
    parameterset1.convParas.couplingscheme = 13;
    parameterset1.convParas.recalculate_mesh = 0;
    if (parameterset1_to_3(&parameterset1, &calc, 300.0, nullptr, 0) != 0) return false;
    cv.calcParas = &calc;
    BuildMesh(cv, layers, counts);
    if (Full_x_Dependence(cv) != 0) return false;
    CreateCalculationVariables(&cv, &gp, &calc, 0, 1);
    cv.gp = &gp;
    return true;
}

// Solves the state at 0.5 V, dark or under light absorbed within 1 um of the right contact (the light
// is switched on by the Gummel scheme); false when a stage does not converge.
inline bool SolveAtHalfAVolt(CalculationVariables& cv, GenerationParameters& gp, int light) {
    SetGeneration(cv, gp, [light](double x) { return light * 2e27 * std::exp(-(schaal.length - x) / 1e-6); });
    equilibrium(cv);
    if (CONVERGENTIEFALING != 0) return false;
    if (light == 1) {
        int& scheme = cv.calcParas->convParas.couplingscheme;
        const int saved = scheme;
        scheme = 11;
        onder_belichting(&cv);
        scheme = saved;
        if (CONVERGENTIEFALING != 0) return false;
    }
    volgende_iv_punt(&cv, cv.Va, 0.5, 51);
    return CONVERGENTIEFALING == 0;
}

// Median and fastest wall time (us) of single fully coupled Newton steps from the present state of
// `cv`, each a complete call of the coupled iteration limited to one step; `failed` when a call
// did not end as one accepted step.
struct StepTimes {
    double median = 0.0;
    double fastest = 0.0;
    bool failed = false;
    int converged = 0;  // steps that met the tolerances
};

inline StepTimes CoupledStepTimes(CalculationVariables& cv, int repeats) {
    ConvergenceParameters& s = cv.calcParas->convParas;
    const ConvergenceParameters saved = s;
    s.maxiter_psi = 0;  // one step per call, accepted at the limit
    s.exceed_psi = 4;
    StepTimes r;
    std::vector<double> t;
    for (int k = 0; k < repeats; ++k) {
        int steps = 0;
        const long before = solverCounters.newtonSteps;
        const auto start = std::chrono::steady_clock::now();
        const int result = fully_coupled_iteration(cv, &steps);
        t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (result != 0 || solverCounters.newtonSteps != before + 1) r.failed = true;
        if (cv.iter_psi == 0) ++r.converged;
    }
    s = saved;
    std::sort(t.begin(), t.end());
    r.median = t[t.size() / 2];
    r.fastest = t.front();
    return r;
}

}  // namespace bench
