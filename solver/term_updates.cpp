/*
 * Brings the recombination, charge and tunnelling terms held in the solver state up to date. The
 * recombination routines reset both carriers' tunnelling results first, then form the bulk and the
 * interface terms. The tunnelling routines do no reset themselves and build on what that step
 * left. For a Newton step of one carrier, its sparse list then passes through scaling, transfer
 * into the Jacobian and completion with mirror elements.
 */
#include "solver/term_updates.h"

#include <algorithm>
#include <cassert>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/run_flags.h"
#include "physics/band_to_band_tunnelling.h"
#include "physics/bulk_terms.h"
#include "physics/interface_terms.h"
#include "physics/intraband_tunnelling.h"
#include "solver/continuity.h"
#include "solver/sparse_elements.h"

void InitialiseTunnelCurrent(CalculationVariables& cv, int carrier) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS - 1);
    const int L = cv.calcParas != nullptr ? std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS) : 0;
    // The entries that still hold the zeros of the last reset (or of a cleared state) are not
    // filled again: most cells have no tunnelling, and the reset comes at every outer iteration.
    // A checking build first asserts that those entries do hold zeros.
    const int from = std::clamp(cv.tunnelZeroEntries, 0, N);
    // With 100 entries known to be zero and N = 150, only entries 100 to 149 are filled. Code that
    // writes a nonzero value below `tunnelZeroEntries` has to lower that count, or the next reset
    // leaves the value standing.
    const auto zero = [from, N](auto& values) {
#ifndef NDEBUG
        for (int i = 0; i < from; ++i) assert(values[static_cast<std::size_t>(i)] == 0.0);
#endif
        std::fill(values.begin() + from, values.begin() + N, 0.0);
    };
    if (carrier != CARRIER_HOLES) {
        zero(cv.Jn_tunnel);
        // The arrays per layer and the contact terms lie outside the count of zero entries, so
        // they are cleared in full at each reset of their carrier.
        std::fill_n(cv.Jn_tunnel_left.begin(), L, 0.0);
        std::fill_n(cv.Jn_tunnel_right.begin(), L, 0.0);
        cv.Jn_tunnel_contact.fill(0.0);
        zero(cv.Jn_tunnel_end);
        ClearSparseList(&cv.sparse_n);
    }
    if (carrier != CARRIER_ELECTRONS) {
        zero(cv.Jp_tunnel);
        std::fill_n(cv.Jp_tunnel_left.begin(), L, 0.0);
        std::fill_n(cv.Jp_tunnel_right.begin(), L, 0.0);
        cv.Jp_tunnel_contact.fill(0.0);
        zero(cv.Jp_tunnel_end);
        ClearSparseList(&cv.sparse_p);
    }
    for (auto* a : {&cv.J_b2b_n, &cv.J_b2b_p}) zero(*a);
    for (auto* a : {&cv.b2b_n_electrons, &cv.b2b_n_holes, &cv.b2b_p_electrons, &cv.b2b_p_holes}) zero(*a);
    // A reset of one carrier leaves the other's arrays as they were: zeros only as far as before.
    cv.tunnelZeroEntries = carrier == CARRIER_BOTH ? std::max(N, cv.tunnelZeroEntries) : from;
}

int UpdateAllRecombination(CalculationVariables& cv, int /*kind*/) {
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    const int r = totale_rdcbijdrage_multilevel(cv);
    // The interface terms are formed even when the bulk terms report a failed defect; the caller
    // learns of it from `r`.
    totale_ifrdcbijdrage(cv);
    return r;
}

int UpdateChargeTerms(CalculationVariables& cv) {
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    const int r = totale_rdcbijdrage_multilevel(cv, BulkTermParts::kCharge);
    totale_ifrdcbijdrage(cv);
    return r;
}

int UpdateAllTunneling(CalculationVariables& cv, int carrier, trimatrix& J, OffBandElements* offBand,
                       std::vector<double>* residue) {
    if (MIS_mode == 1) return 0;
    const bool electrons = carrier == CARRIER_ELECTRONS;
    // CarrierTunnelling takes 1 for electrons and 0 for holes, unlike the carrier codes -1 and +1.
    const int flag = electrons ? 1 : 0;
    SparseList* list = electrons ? &cv.sparse_n : &cv.sparse_p;
    CarrierTunnelling(cv, flag, list);
    BandToBandTunneling(cv);
    if (residue != nullptr) {
        if (electrons)
            calculate_dc_jacobian_and_residue_u(cv, J, *residue);
        else
            calculate_dc_jacobian_and_residue_v(cv, J, *residue);
    } else if (electrons) {
        calculate_dc_jacobian_u(cv, J);
    } else {
        calculate_dc_jacobian_v(cv, J);
    }
    // The order is fixed: the transfer adds to J, so J has to be formed before, and the elements
    // need the scale of its rows before they join it. Mirrors come last, when only off-band
    // elements remain.
    AdjustScalingSparseDiagonalElements(cv, electrons ? -1 : 1, list);
    Transfer_SparseDiagonalElements_to_jac(cv, J, list);
    return SetSparseStackToArrayAndAddMirrorElements(list, offBand);
}

void UpdateTunnellingTermsOnly(CalculationVariables& cv) {
    if (MIS_mode == 1) return;
    CarrierTunnelling(cv, 1, nullptr);
    CarrierTunnelling(cv, 0, nullptr);
    // One call serves both carriers; a second would add the same terms again.
    BandToBandTunneling(cv);
}
