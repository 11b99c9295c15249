/*
 * Prepares a solver state in a fixed order: links and counters, then the mesh, then the defect
 * records that depend on both, and last the metastable fractions, which are read from those
 * records. Copying keeps to the same order, so the set and mesh are in the destination before its
 * records are built. The tunnelling arrays come last because the copy can end before them when
 * both states hold only zeros there.
 */
#include "solver/solver_state.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "physics/recombination_data.h"
#include "solver/mesh.h"

namespace {

// Configuration fractions of the metastable transitions in use from the densities of their two
// defects (first energy point of level 0 of each).
void FractionsFromDensities(CalculationVariables* cv) {
    // Reads the set through the state, so the state must already be bound to one and its records
    // built.
    const CalculationParameters& calc = *cv->calcParas;
    const int layers = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    for (int i = 0; i < layers; ++i) {
        const int defects = std::clamp(calc.srhteller[i], 0, MAX_NUM_DEFECTS);
        for (int j = 0; j < MAX_NUM_METATRANSITIONS; ++j) {
            MetaRecData* meta = cv->mrdata[i][j].get();
            if (calc.metadefect[i][j].allowmeta != 1 || meta == nullptr) continue;
            const int a = meta->AcceptorDefect;
            const int d = meta->DonorDefect;
            // Both indices must name defects the layer has in use; otherwise the transition keeps
            // the fractions it has.
            if (a < 0 || a >= defects || d < 0 || d >= defects) continue;
            const std::vector<RecData>& acceptor = cv->rdata[i][a][0];
            const std::vector<RecData>& donor = cv->rdata[i][d][0];
            if (acceptor.empty() || donor.empty()) continue;
            const LayerNodes nodes = NodesOfLayer(cv->mesh, i);
            // The fraction arrays count from the layer's first node, so their own sizes limit the
            // loop as well as the node count.
            const int count = std::min({nodes.count, static_cast<int>(meta->acceptorFraction.size()),
                                        static_cast<int>(meta->donorFraction.size())});
            for (int m = 0; m < count; ++m) {
                // Densities are indexed over the whole mesh, fractions within the layer: with a
                // first node of 40, m = 3 reads node 43.
                const int k = nodes.first + m;
                const double total = meta->NtTotal[k];
                if (total == 0.0) continue;  // no density of the complex here: the starting fractions stay
                // An acceptor density of 2e15 in a total of 1e16 gives the fraction 0.2.
                meta->acceptorFraction[m] = acceptor[0].Ntx[k] / total;
                meta->donorFraction[m] = donor[0].Ntx[k] / total;
            }
        }
    }
}

}  // namespace

int CreateCalculationVariables(CalculationVariables* cv, GenerationParameters* gen, CalculationParameters* params,
                               int buildMesh, int metaPass) {
    // Must come first: the later steps reach the set through the state.
    ResetCountersAndLinks(cv, gen, params);
    if (buildMesh == 1) ClearSolvedState(cv);
    cv->tunneling_active = 0;
    // Set before the mesh is built; without a set the state has no layers.
    cv->mesh.numberOfLayers = params != nullptr ? std::clamp(params->numberoflayers, 0, MAX_NUM_LAYERS) : 0;
    // A failure here does not end the function: the records are still built and the result is
    // handed back at the end.
    const int result = buildMesh == 1 ? DefineVELDOMesh(cv) : 0;
    // The records are built anew in the storage the state holds (the create routines empty the
    // slots the set does not use).
    CreateRecdataStructures(cv, nullptr);
    CreateIFRecdataStructures(cv, nullptr);
    CreateMetaRecDataStructure(cv, nullptr);
    // Has to follow the record creation, whose densities it divides; a nonzero `metaPass` leaves
    // the fractions as created.
    if (metaPass == 0 && params != nullptr) FractionsFromDensities(cv);
    return result;
}

void CopyCalculationVariables(CalculationVariables* dst, const CalculationVariables* src) {
    // Copying a state onto itself would rebuild its records from themselves.
    if (dst == src) return;

    dst->iter_all = src->iter_all;
    dst->iter_psi = src->iter_psi;
    dst->iter_u = src->iter_u;
    dst->iter_v = src->iter_v;
    dst->iter_Ft = src->iter_Ft;
    dst->gpBias = src->gpBias;
    dst->gpProbe = src->gpProbe;
    dst->gp = src->gp;
    // The set is shared, so a change made to it through one state is seen by the other.
    dst->calcParas = src->calcParas;

    dst->dc_total = src->dc_total;
    dst->dc_SRH = src->dc_SRH;
    dst->dc_radiative = src->dc_radiative;
    dst->dc_Auger = src->dc_Auger;
    dst->dc_interface = src->dc_interface;

    dst->psi = src->psi;
    dst->exp_psi = src->exp_psi;
    dst->exp_min_psi = src->exp_min_psi;
    dst->Bern_n_plus = src->Bern_n_plus;
    dst->Bern_n_min = src->Bern_n_min;
    dst->Bern_p_plus = src->Bern_p_plus;
    dst->Bern_p_min = src->Bern_p_min;
    dst->Bern_deriv_n_plus = src->Bern_deriv_n_plus;
    dst->Bern_deriv_n_min = src->Bern_deriv_n_min;
    dst->Bern_deriv_p_plus = src->Bern_deriv_p_plus;
    dst->Bern_deriv_p_min = src->Bern_deriv_p_min;
    dst->bernoulliBehind = src->bernoulliBehind;
    dst->u = src->u;
    dst->an = src->an;
    dst->v = src->v;
    dst->ap = src->ap;
    dst->EFp = src->EFp;
    dst->EFn = src->EFn;
    dst->Va = src->Va;
    dst->Va_kT = src->Va_kT;
    dst->exp_Va = src->exp_Va;
    dst->max_dpsi = src->max_dpsi;
    dst->max_dEFn = src->max_dEFn;
    dst->max_dEFp = src->max_dEFp;
    dst->J_median = src->J_median;
    dst->J_deviation = src->J_deviation;
    dst->J_converged = src->J_converged;

    // Needed before the record calls below, which build for the destination's mesh.
    dst->mesh = src->mesh;

    // The destination's records are built for the source's set and mesh in the storage they hold.
    CreateRecdataStructures(dst, &src->rdata);
    // Passing the source's records carries their contents over, where the null in
    // CreateCalculationVariables starts without a source.
    CreateIFRecdataStructures(dst, &src->ifrdata);
    CreateMetaRecDataStructure(dst, &src->mrdata);
    dst->nenergies = src->nenergies;

    const int nodes = std::clamp(src->mesh.N, 0, MAX_NUM_MESHPOINTS);
    // On a full mesh the interval arrays give one entry less than the node arrays; on a smaller
    // one both copy `nodes` entries.
    const int intervals = std::min(nodes, MAX_NUM_MESHPOINTS - 1);
    // Tunnelling results that both states hold as zeros (no tunnelling in the cell) are not copied.
    if (src->tunnelZeroEntries >= nodes && dst->tunnelZeroEntries >= nodes) return;
    // Only the first `nodes` entries are copied, so no more can be vouched for as zero: with 500
    // in the source and 200 nodes, the destination records 200.
    dst->tunnelZeroEntries = std::min(src->tunnelZeroEntries, nodes);
    std::copy_n(src->Jn_tunnel.begin(), intervals, dst->Jn_tunnel.begin());
    std::copy_n(src->Jp_tunnel.begin(), intervals, dst->Jp_tunnel.begin());
    std::copy_n(src->Jn_tunnel_end.begin(), nodes, dst->Jn_tunnel_end.begin());
    std::copy_n(src->Jp_tunnel_end.begin(), nodes, dst->Jp_tunnel_end.begin());
    std::copy_n(src->J_b2b_n.begin(), intervals, dst->J_b2b_n.begin());
    std::copy_n(src->J_b2b_p.begin(), intervals, dst->J_b2b_p.begin());
    std::copy_n(src->b2b_n_electrons.begin(), nodes, dst->b2b_n_electrons.begin());
    std::copy_n(src->b2b_n_holes.begin(), nodes, dst->b2b_n_holes.begin());
    std::copy_n(src->b2b_p_electrons.begin(), nodes, dst->b2b_p_electrons.begin());
    std::copy_n(src->b2b_p_holes.begin(), nodes, dst->b2b_p_holes.begin());
}
