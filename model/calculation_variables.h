// The solver state of one bias point: the mesh, the potential and the carrier variables on every
// node with their derived arrays, the iteration counters of the last solve, the recombination and
// trapped-charge terms, the recombination data of every defect, the tunnelling currents and the
// extra Jacobian elements tunnelling adds.
//
// Potentials are in units of kT/q. A state points to the calculation set it was made for and to
// the generation records in use; it owns neither. It owns its defect records and the elements of
// its two sparse lists. A state is copied only with `CopyCalculationVariables`.
#pragma once

#include <array>

#include "model/capacities.h"
#include "model/dc_terms.h"
#include "model/mesh.h"
#include "model/recombination_data.h"
#include "model/sparse_list.h"

struct CalculationParameters;
struct GenerationParameters;

struct CalculationVariables {
    using PerNode = std::array<double, MAX_NUM_MESHPOINTS>;
    using PerInterval = std::array<double, MAX_NUM_MESHPOINTS - 1>;

    CalculationVariables() = default;
    CalculationVariables(const CalculationVariables&) = delete;
    CalculationVariables& operator=(const CalculationVariables&) = delete;

    PerNode psi{};
    PerNode exp_psi{};
    PerNode exp_min_psi{};
    PerNode Bern_n_plus{};  // entry i >= 1: interval between nodes i - 1 and i; entry 0 is 0
    PerNode Bern_n_min{};
    PerNode Bern_p_plus{};
    PerNode Bern_p_min{};
    PerNode Bern_deriv_n_plus{};
    PerNode Bern_deriv_n_min{};
    PerNode Bern_deriv_p_plus{};
    PerNode Bern_deriv_p_min{};
    // The Bernoulli values and derivatives above lag the potential: a bias estimate that a potential
    // run follows leaves them to the end of that run, which forms them whatever way it ends. Every
    // other reader forms them first (FormBernoulliValuesBehind); forming them clears the mark.
    bool bernoulliBehind = false;
    PerNode u{};  // u + an = exp(EFn)
    double an = 0.0;
    PerNode v{};  // v + ap = exp(-EFp)
    double ap = 0.0;
    PerNode EFp{};
    PerNode EFn{};
    double Va = 0.0;     // applied voltage, V
    double Va_kT = 0.0;  // Va / kTq
    double exp_Va = 0.0;
    double max_dpsi = 0.0;  // sizes of the last corrections
    double max_dEFn = 0.0;
    double max_dEFp = 0.0;
    double J_median = 0.0;  // median total current density over the mesh
    double J_deviation = 0.0;
    int J_converged = 0;
    MeshData mesh;
    MeshData initialMesh;  // the mesh as first built; kept for mesh refinement
    int iter_all = 0;
    int iter_psi = 0;
    int iter_u = 0;
    int iter_v = 0;
    int iter_Ft = 0;
    GenerationParameters* gp = nullptr;       // the generation the solver uses
    GenerationParameters* gpProbe = nullptr;  // probe light of a QE sweep
    GenerationParameters* gpBias = nullptr;   // the generation given at creation
    CalculationParameters* calcParas = nullptr;
    DCTerms dc_total;
    DCTerms dc_SRH;
    DCTerms dc_radiative;
    DCTerms dc_Auger;
    InterfaceDCTerms dc_interface;
    RecDataTable rdata;       // per layer, defect and level: one record per energy point
    MetaRecDataTable mrdata;  // per layer and metastable transition
    IFRecDataTable ifrdata;   // per interface and interface defect: one record per energy point
    // Energy points of the records of every bulk level (kept per level: the levels of one defect
    // may have grids of different sizes) and of every interface defect; 0 when none.
    std::array<std::array<std::array<int, MAX_NUM_LEVELS>, MAX_NUM_DEFECTS>, MAX_NUM_LAYERS> nenergies{};
    std::array<std::array<int, MAX_NUM_IFDEFECTS>, MAX_NUM_INTERFACES> nIFenergies{};
    int tunneling_active = 0;
    PerInterval Jn_tunnel{};  // per interval
    PerInterval Jp_tunnel{};
    PerInterval J_b2b_n{};
    PerInterval J_b2b_p{};
    PerNode b2b_n_electrons{};  // per node
    PerNode b2b_n_holes{};
    PerNode b2b_p_electrons{};
    PerNode b2b_p_holes{};
    std::array<double, MAX_NUM_LAYERS> Jn_tunnel_right{};
    std::array<double, MAX_NUM_LAYERS> Jn_tunnel_left{};
    std::array<double, MAX_NUM_LAYERS> Jp_tunnel_right{};
    std::array<double, MAX_NUM_LAYERS> Jp_tunnel_left{};
    std::array<double, 2> Jn_tunnel_contact{};  // left, right contact
    std::array<double, 2> Jp_tunnel_contact{};
    // Tunnel current gained at a layer's first or last node from a path that starts or ends there
    // and that no interface or contact term carries; the boundary rows take it as the interior rows
    // take the difference of the interval currents beside them.
    PerNode Jn_tunnel_end{};
    PerNode Jp_tunnel_end{};
    // The ten arrays above that run over the nodes or intervals (Jn_tunnel, Jp_tunnel, J_b2b_n,
    // J_b2b_p, the four b2b_ arrays, Jn_tunnel_end, Jp_tunnel_end) hold zeros over their first
    // `tunnelZeroEntries` entries: the reset of the tunnelling results (InitialiseTunnelCurrent)
    // fills only beyond. Every writer of those arrays lowers it: the tunnelling terms set it to 0
    // before they add, a copy takes the least of its source's and the entries it copies.
    int tunnelZeroEntries = 0;
    SparseList sparse_n;  // extra Jacobian elements of the electron equation
    SparseList sparse_p;  // extra Jacobian elements of the hole equation
};

extern CalculationVariables currentCalcVars;
extern CalculationVariables evenwichtcv;
extern CalculationVariables kortsluitcv;
extern CalculationVariables werkpuntcv;

// Iteration counters to zero; the state refers to the given generation and calculation records
// (gpBias and calcParas), with no probe or generation in use.
void ResetCountersAndLinks(CalculationVariables* cv, GenerationParameters* gen, CalculationParameters* params);

// The solution a state holds (levels, potential, currents, terms) to zero, as in a state never
// solved: a state built on a new mesh starts from nothing an earlier calculation left in it.
void ClearSolvedState(CalculationVariables* cv);

// Empties a state: counters 0, no calculation set or generation, empty sparse lists, no bulk or
// interface defect records.
void InitialiseCalculationVariables(CalculationVariables* cv);
