#include "solver/term_updates.h"

#include <algorithm>
#include <array>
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

namespace {

// The tunnelling results that run over the nodes or intervals, of each carrier and of both.
constexpr std::array<CalculationVariables::PerInterval CalculationVariables::*, 1> kElectronIntervals = {
    &CalculationVariables::Jn_tunnel};
constexpr std::array<CalculationVariables::PerInterval CalculationVariables::*, 1> kHoleIntervals = {
    &CalculationVariables::Jp_tunnel};
constexpr std::array<CalculationVariables::PerInterval CalculationVariables::*, 2> kBandToBandIntervals = {
    &CalculationVariables::J_b2b_n, &CalculationVariables::J_b2b_p};
constexpr std::array<CalculationVariables::PerNode CalculationVariables::*, 1> kElectronNodes = {
    &CalculationVariables::Jn_tunnel_end};
constexpr std::array<CalculationVariables::PerNode CalculationVariables::*, 1> kHoleNodes = {
    &CalculationVariables::Jp_tunnel_end};
constexpr std::array<CalculationVariables::PerNode CalculationVariables::*, 4> kBandToBandNodes = {
    &CalculationVariables::b2b_n_electrons, &CalculationVariables::b2b_n_holes,
    &CalculationVariables::b2b_p_electrons, &CalculationVariables::b2b_p_holes};

// Zeroes entries [from, to) of each array; in a checking build, first asserts that the entries
// below `from`, which the mark says hold zeros, do.
template <typename Array, std::size_t K>
void ZeroFrom(CalculationVariables& cv, const std::array<Array CalculationVariables::*, K>& arrays, int from, int to) {
    for (Array CalculationVariables::*a : arrays) {
        Array& values = cv.*a;
#ifndef NDEBUG
        for (int i = 0; i < from; ++i) assert(values[static_cast<std::size_t>(i)] == 0.0);
#endif
        if (to > from) std::fill(values.begin() + from, values.begin() + to, 0.0);
    }
}

}  // namespace

void InitialiseTunnelCurrent(CalculationVariables& cv, int carrier) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS - 1);
    const int L = cv.calcParas != nullptr ? std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS) : 0;
    // The entries that still hold the zeros of the last reset (or of a cleared state) are not
    // filled again: most cells have no tunnelling, and the reset comes at every outer iteration.
    const int from = std::clamp(cv.tunnelZeroEntries, 0, N);
    if (carrier != CARRIER_HOLES) {
        ZeroFrom(cv, kElectronIntervals, from, N);
        ZeroFrom(cv, kElectronNodes, from, N);
        std::fill_n(cv.Jn_tunnel_left.begin(), L, 0.0);
        std::fill_n(cv.Jn_tunnel_right.begin(), L, 0.0);
        cv.Jn_tunnel_contact.fill(0.0);
        ClearSparseList(&cv.sparse_n);
    }
    if (carrier != CARRIER_ELECTRONS) {
        ZeroFrom(cv, kHoleIntervals, from, N);
        ZeroFrom(cv, kHoleNodes, from, N);
        std::fill_n(cv.Jp_tunnel_left.begin(), L, 0.0);
        std::fill_n(cv.Jp_tunnel_right.begin(), L, 0.0);
        cv.Jp_tunnel_contact.fill(0.0);
        ClearSparseList(&cv.sparse_p);
    }
    ZeroFrom(cv, kBandToBandIntervals, from, N);
    ZeroFrom(cv, kBandToBandNodes, from, N);
    // A reset of one carrier leaves the other's arrays as they were: zeros only as far as before.
    cv.tunnelZeroEntries = carrier == CARRIER_BOTH ? std::max(N, cv.tunnelZeroEntries) : from;
}

int UpdateAllRecombination(CalculationVariables& cv, int /*kind*/) {
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    const int r = totale_rdcbijdrage_multilevel(cv);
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
    AdjustScalingSparseDiagonalElements(cv, electrons ? -1 : 1, list);
    Transfer_SparseDiagonalElements_to_jac(cv, J, list);
    return SetSparseStackToArrayAndAddMirrorElements(list, offBand);
}

void UpdateTunnellingTermsOnly(CalculationVariables& cv) {
    if (MIS_mode == 1) return;
    CarrierTunnelling(cv, 1, nullptr);
    CarrierTunnelling(cv, 0, nullptr);
    BandToBandTunneling(cv);
}
