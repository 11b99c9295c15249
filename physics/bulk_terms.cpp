#include "physics/bulk_terms.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/energy_distribution.h"
#include "model/energy_grid.h"
#include "physics/quad_lanes.h"
#include "physics/vector_clones.h"

namespace {

// The nodes of the state's mesh, within the capacity.
int NodeCount(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }

int LayerCount(const CalculationVariables& cv) { return std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS); }

constexpr std::array<std::array<double, MAX_NUM_MESHPOINTS> DCTerms::*, 8> kTermArrays = {
    &DCTerms::rho, &DCTerms::drho_dpsi, &DCTerms::drho_du, &DCTerms::drho_dv,
    &DCTerms::rec, &DCTerms::drec_dpsi, &DCTerms::drec_du, &DCTerms::drec_dv};

// The charge members and the rate members of a record.
constexpr std::array<std::array<double, MAX_NUM_MESHPOINTS> DCTerms::*, 4> kChargeArrays = {
    &DCTerms::rho, &DCTerms::drho_dpsi, &DCTerms::drho_du, &DCTerms::drho_dv};
constexpr std::array<std::array<double, MAX_NUM_MESHPOINTS> DCTerms::*, 4> kRateArrays = {
    &DCTerms::rec, &DCTerms::drec_dpsi, &DCTerms::drec_du, &DCTerms::drec_dv};

// The nodes of a layer, within the state's mesh.
LayerNodes NodesWithin(const CalculationVariables& cv, int layer) {
    LayerNodes nodes = NodesOfLayer(cv.mesh, layer);
    nodes.first = std::clamp(nodes.first, 0, NodeCount(cv));
    nodes.count = std::clamp(nodes.count, 0, NodeCount(cv) - nodes.first);
    return nodes;
}

void ZeroOver(DCTerms& terms, LayerNodes nodes) {
    for (auto member : kTermArrays) std::fill_n((terms.*member).begin() + nodes.first, nodes.count, 0.0);
}

// Clears the nodes of the state's mesh that lie in no layer.
void ZeroOutsideLayers(const CalculationVariables& cv, DCTerms& terms) {
    const int N = NodeCount(cv);
    int next = 0;  // the first node not known to lie in a layer
    for (int l = 0; l < LayerCount(cv); ++l) {
        const LayerNodes nodes = NodesWithin(cv, l);
        if (nodes.count == 0) continue;
        if (nodes.first < next) {  // layers out of order or overlapping: clear every node
            ZeroOver(terms, {0, N});
            return;
        }
        if (nodes.first > next) ZeroOver(terms, {next, nodes.first - next});
        next = nodes.first + nodes.count;
    }
    if (next < N) ZeroOver(terms, {next, N - next});
}

// Whether the layers' nodes follow one another without overlapping (as every mesh built here has them).
bool LayersInOrder(const CalculationVariables& cv) {
    int next = 0;
    for (int l = 0; l < LayerCount(cv); ++l) {
        const LayerNodes nodes = NodesWithin(cv, l);
        if (nodes.count == 0) continue;
        if (nodes.first < next) return false;
        next = nodes.first + nodes.count;
    }
    return true;
}

// z[i] = +0 + x[i] (with `cleared`) or z[i] + x[i], for i < count, four at a time.
VELDO_VECTOR_CLONES void AddInto(double* z, const double* x, int count, bool cleared) {
    int i = 0;
    const Quad zero{};
    if (cleared) {
        for (; i + 4 <= count; i += 4) Store4(z + i, zero + Load4(x + i));
        for (; i < count; ++i) z[i] = 0.0 + x[i];
    } else {
        for (; i + 4 <= count; i += 4) Store4(z + i, Load4(z + i) + Load4(x + i));
        for (; i < count; ++i) z[i] += x[i];
    }
}

// z[i] = a[i] + b[i] + c[i] for i < count, four at a time.
VELDO_VECTOR_CLONES void SumOfThree(double* z, const double* a, const double* b, const double* c, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) Store4(z + i, Load4(a + i) + Load4(b + i) + Load4(c + i));
    for (; i < count; ++i) z[i] = a[i] + b[i] + c[i];
}

// sum = +0 + terms over the nodes: the same bits as adding the terms to a cleared record.
void AddToClearedOver(const DCTerms& terms, DCTerms& sum, LayerNodes nodes) {
    for (auto member : kTermArrays)
        AddInto((sum.*member).data() + nodes.first, (terms.*member).data() + nodes.first, nodes.count, true);
}

// sum += terms over the nodes.
void AddOver(const DCTerms& terms, DCTerms& sum, LayerNodes nodes) {
    for (auto member : kTermArrays)
        AddInto((sum.*member).data() + nodes.first, (terms.*member).data() + nodes.first, nodes.count, false);
}

}  // namespace

namespace {

// The loads and stores of one node (double) or of four (Quad), for the bodies written once for both.
template <typename T>
[[gnu::always_inline]] inline T LoadAt(const double* p) {
    if constexpr (sizeof(T) == sizeof(double))
        return *p;
    else
        return Load4(p);
}
template <typename T>
[[gnu::always_inline]] inline T Splat(double x) {
    if constexpr (sizeof(T) == sizeof(double))
        return x;
    else
        return Broadcast(x);
}
template <typename T>
[[gnu::always_inline]] inline void StoreAt(double* p, T value) {
    if constexpr (sizeof(T) == sizeof(double))
        *p = value;
    else
        Store4(p, value);
}

// Radiative recombination at node k, or at nodes k .. k+3 (T = Quad).
template <typename T>
[[gnu::always_inline]] inline void RadiativeAt(const CalculationVariables& cv, int k, DCTerms& result) {
    const CalculationParameters& calc = *cv.calcParas;
    const T zero{};
    const T an = Splat<T>(cv.an), ap = Splat<T>(cv.ap);
    const T F = LoadAt<T>(&calc.Radrec_x[k]) * LoadAt<T>(&calc.n0_x[k]) * LoadAt<T>(&calc.p0_x[k]);
    const T u = LoadAt<T>(&cv.u[k]), v = LoadAt<T>(&cv.v[k]);
    StoreAt(&result.rho[k], zero);
    StoreAt(&result.drho_dpsi[k], zero);
    StoreAt(&result.drho_du[k], zero);
    StoreAt(&result.drho_dv[k], zero);
    StoreAt(&result.drec_dpsi[k], zero);
    // (u + an)(v + ap) - 1 expanded, so that it is exactly 0 in equilibrium (u = v = 0, an ap = 1).
    StoreAt<T>(&result.rec[k], F * (u * v + u * ap + v * an + ap * an - 1.0));
    StoreAt<T>(&result.drec_du[k], F * (v + ap));
    StoreAt<T>(&result.drec_dv[k], F * (u + an));
}

// Auger recombination at node k, or at nodes k .. k+3 (T = Quad).
template <typename T>
[[gnu::always_inline]] inline void AugerAt(const CalculationVariables& cv, int k, DCTerms& result) {
    const CalculationParameters& calc = *cv.calcParas;
    const T zero{};
    const T an = Splat<T>(cv.an), ap = Splat<T>(cv.ap);
    const T u = LoadAt<T>(&cv.u[k]), v = LoadAt<T>(&cv.v[k]);
    const T Cn = LoadAt<T>(&calc.Augn_x[k]), Cp = LoadAt<T>(&calc.Augp_x[k]);
    const T n0 = LoadAt<T>(&calc.n0_x[k]), p0 = LoadAt<T>(&calc.p0_x[k]);
    const T expPsi = LoadAt<T>(&cv.exp_psi[k]), expMinPsi = LoadAt<T>(&cv.exp_min_psi[k]);
    const T F = n0 * p0;
    const T w = u * v + u * ap + v * an + ap * an - 1.0;
    const T n = n0 * expPsi * (u + an);
    const T p = p0 * expMinPsi * (v + ap);
    const T C = Cn * n + Cp * p;
    StoreAt(&result.rho[k], zero);
    StoreAt(&result.drho_dpsi[k], zero);
    StoreAt(&result.drho_du[k], zero);
    StoreAt(&result.drho_dv[k], zero);
    StoreAt<T>(&result.rec[k], F * w * C);
    StoreAt<T>(&result.drec_dpsi[k], F * w * (Cn * n - Cp * p));
    StoreAt<T>(&result.drec_du[k], w * F * Cn * n0 * expPsi + F * (v + ap) * C);
    StoreAt<T>(&result.drec_dv[k], w * F * Cp * p0 * expMinPsi + F * (u + an) * C);
}

// Both over the nodes of every layer, four nodes at a time and the rest one by one.
template <bool kRadiative>
VELDO_VECTOR_CLONES int RecombinationOverLayers(CalculationVariables& cv, DCTerms& result) {
    const int layers = LayerCount(cv);
    for (int l = 0; l < layers; ++l) {
        const LayerNodes nodes = NodesOfLayer(cv.mesh, l);
        const int end = nodes.first + nodes.count;
        int k = nodes.first;
        for (; k + 4 <= end; k += 4) {
            if constexpr (kRadiative)
                RadiativeAt<Quad>(cv, k, result);
            else
                AugerAt<Quad>(cv, k, result);
        }
        for (; k < end; ++k) {
            if constexpr (kRadiative)
                RadiativeAt<double>(cv, k, result);
            else
                AugerAt<double>(cv, k, result);
        }
    }
    return layers;
}

}  // namespace

int rdcbijdrage_radiative(CalculationVariables& cv, DCTerms& result) { return RecombinationOverLayers<true>(cv, result); }

int rdcbijdrage_auger(CalculationVariables& cv, DCTerms& result) { return RecombinationOverLayers<false>(cv, result); }

int totale_rdcbijdrage_multilevel(CalculationVariables& cv, BulkTermParts parts) {
    static DCTerms defectTerms;  // scratch of the defect being summed
    const CalculationParameters& calc = *cv.calcParas;
    const int N = NodeCount(cv);
    const int layers = LayerCount(cv);

    bool anyDefect = false;
    for (int l = 0; l < layers; ++l) anyDefect = anyDefect || calc.srhteller[l] > 0;
    // Without bulk defects their record is zero throughout and the total is formed below from zero
    // directly, as the same additions in the same order.
    // The defects' sum starts from a cleared record. Where the layers follow one another, only the
    // nodes that no defect reaches are cleared: the first defect of a layer adds its terms to +0
    // node by node (the same bits), and nothing is cleared twice.
    const bool inOrder = anyDefect && LayersInOrder(cv);
    if (!inOrder) rec_dc_initialisatie(anyDefect ? cv.dc_total : cv.dc_SRH, N);
    if (inOrder) {
        ZeroOutsideLayers(cv, cv.dc_total);
        for (int l = 0; l < layers; ++l)
            if (calc.srhteller[l] <= 0) ZeroOver(cv.dc_total, NodesWithin(cv, l));
    }
    for (int l = 0; l < layers && anyDefect; ++l) {
        const int defects = std::clamp(calc.srhteller[l], 0, MAX_NUM_DEFECTS);
        // A defect's terms are zero outside its layer: only the layer's nodes are cleared and summed
        // (adding a zero changes no sum, so the totals are the same to the bit).
        const LayerNodes nodes = NodesWithin(cv, l);
        for (int d = 0; d < defects; ++d) {
            const BulkRecombinationParameters& first = calc.srh[l][d][0];
            const int distributed = first.energydistribution.type != ENERGYDISTR_SINGLE ? 1 : 0;
            // The energy integral sums over every node; a single energy point overwrites the eight
            // terms at every node of the layer (or fails), and its scratch needs no clearing.
            if (distributed) rec_dc_initialisatie(defectTerms, N);
            const int r =
                rdcbijdrage_distributie_multilevel(cv, l, d, calc.energyaxis[l][d][0], distributed, defectTerms);
            if (r < 0) {
                // The record as a cleared one holds it: the nodes not yet reached are zero.
                if (inOrder) {
                    if (d == 0) ZeroOver(cv.dc_total, nodes);
                    for (int m = l + 1; m < layers; ++m) ZeroOver(cv.dc_total, NodesWithin(cv, m));
                }
                return r;
            }
            if (inOrder && d == 0)
                AddToClearedOver(defectTerms, cv.dc_total, nodes);
            else
                AddOver(defectTerms, cv.dc_total, nodes);
        }
    }

    if (parts == BulkTermParts::kCharge) {
        // Radiative and Auger recombination hold no charge: the total charge is the defects' sum, or
        // without defects 0.0 + (+0) + (+0) = +0, as formed below.
        if (!anyDefect)
            for (auto member : kChargeArrays) std::fill_n((cv.dc_total.*member).begin(), N, 0.0);
        return 1;
    }
    // The defects' sum, formed from +0 by additions, holds no -0: as a copy it is the same to the
    // bit as when added to a cleared record.
    if (anyDefect)
        for (auto member : kTermArrays) std::copy_n((cv.dc_total.*member).begin(), N, (cv.dc_SRH.*member).begin());
    // The radiative and Auger terms set every node of every layer; only nodes outside the layers
    // are cleared.
    ZeroOutsideLayers(cv, cv.dc_radiative);
    ZeroOutsideLayers(cv, cv.dc_Auger);
    rdcbijdrage_radiative(cv, cv.dc_radiative);
    rdcbijdrage_auger(cv, cv.dc_Auger);
    const auto addRadiativeAndAuger = [&](std::array<double, MAX_NUM_MESHPOINTS> DCTerms::*member) {
        auto& total = cv.dc_total.*member;
        const auto& radiative = cv.dc_radiative.*member;
        const auto& auger = cv.dc_Auger.*member;
        if (anyDefect) {
            SumOfThree(total.data(), total.data(), radiative.data(), auger.data(), N);
        } else {
            static const std::array<double, MAX_NUM_MESHPOINTS> zeros{};  // +0
            SumOfThree(total.data(), zeros.data(), radiative.data(), auger.data(), N);
        }
    };
    for (auto member : kRateArrays) addRadiativeAndAuger(member);
    // Radiative and Auger recombination hold no charge: their charge members are +0, and adding them
    // leaves the defects' charge (a sum from +0, never -0) as it is.
    if (!anyDefect)
        for (auto member : kChargeArrays) addRadiativeAndAuger(member);
    return 1;
}
