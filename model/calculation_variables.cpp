/*
 * Defines the four shared solver states and the routines that bring a state back to a blank start.
 * The resets are complementary: one handles counters and links, another the numerical solution,
 * and the third combines the first with emptying sparse lists and defect records. Emptying a state
 * therefore leaves its potentials and currents as they were, and clearing the solution leaves
 * mesh, records and links alone.
 */
#include "model/calculation_variables.h"

#include <algorithm>

#include "model/calculation_parameters.h"

CalculationVariables currentCalcVars;
CalculationVariables evenwichtcv;
CalculationVariables kortsluitcv;
CalculationVariables werkpuntcv;

// Iteration counters to zero; the state refers to the given generation and calculation records.
void ResetCountersAndLinks(CalculationVariables* cv, GenerationParameters* gen, CalculationParameters* params) {
    cv->iter_all = 0;
    cv->iter_psi = 0;
    cv->iter_u = 0;
    cv->iter_v = 0;
    cv->iter_Ft = 0;
    cv->gpBias = gen;
    cv->calcParas = params;
    cv->gpProbe = nullptr;
    // The given generation is stored only as gpBias, so gp has to be set separately before
    // anything reads through it.
    cv->gp = nullptr;
}

void ClearSolvedState(CalculationVariables* cv) {
    // Generic because the loops below pass arrays of different lengths; each braced list needs a
    // single pointer type, hence separate loops for nodes, intervals and layers.
    const auto zero = [](auto& a) { a.fill(0.0); };
    for (auto* a : {&cv->psi, &cv->exp_psi, &cv->exp_min_psi, &cv->Bern_n_plus, &cv->Bern_n_min, &cv->Bern_p_plus,
                    &cv->Bern_p_min, &cv->Bern_deriv_n_plus, &cv->Bern_deriv_n_min, &cv->Bern_deriv_p_plus,
                    &cv->Bern_deriv_p_min, &cv->u, &cv->v, &cv->EFp, &cv->EFn, &cv->b2b_n_electrons, &cv->b2b_n_holes,
                    &cv->b2b_p_electrons, &cv->b2b_p_holes, &cv->Jn_tunnel_end, &cv->Jp_tunnel_end})
        zero(*a);
    for (auto* a : {&cv->Jn_tunnel, &cv->Jp_tunnel, &cv->J_b2b_n, &cv->J_b2b_p}) zero(*a);
    for (auto* a : {&cv->Jn_tunnel_right, &cv->Jn_tunnel_left, &cv->Jp_tunnel_right, &cv->Jp_tunnel_left}) zero(*a);
    zero(cv->Jn_tunnel_contact);
    zero(cv->Jp_tunnel_contact);
    // Valid only because all ten tunnelling arrays were just filled to capacity; the interval
    // arrays hold one entry fewer, so for them this exceeds their size.
    cv->tunnelZeroEntries = MAX_NUM_MESHPOINTS;
    cv->bernoulliBehind = false;
    cv->an = cv->ap = 0.0;
    cv->Va = cv->Va_kT = cv->exp_Va = 0.0;
    cv->max_dpsi = cv->max_dEFn = cv->max_dEFp = 0.0;
    cv->J_median = cv->J_deviation = 0.0;
    cv->J_converged = 0;
    cv->dc_total = DCTerms{};
    cv->dc_SRH = DCTerms{};
    cv->dc_radiative = DCTerms{};
    cv->dc_Auger = DCTerms{};
    cv->dc_interface = InterfaceDCTerms{};
}

void InitialiseCalculationVariables(CalculationVariables* cv) {
    // Null links only detach the state; the records they pointed to are not released.
    ResetCountersAndLinks(cv, nullptr, nullptr);
    ClearSparseList(&cv->sparse_n);
    ClearSparseList(&cv->sparse_p);
    for (auto& layer : cv->nenergies)
        for (auto& defect : layer) defect.fill(0);
    for (auto& iface : cv->nIFenergies) iface.fill(0);
    FreeRecdataStructures(cv);
    FreeIFRecdataStructures(cv);
}
