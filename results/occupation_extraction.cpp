/*
 * Copies the occupation fractions held in a state's defect records into the shared arrays of
 * EBplots and reports which kinds it met. ComputeOccupations walks layer, defect, level and energy
 * point, turns layer-local nodes into mesh positions, and passes the copied fractions through
 * Widen, so that ft_min and ft_max grow to cover them. The state itself is only read; the results
 * live in the global EBplots, where a later call writes over them. SelectedEnergyPoints stands
 * apart and thins a long row of energy points.
 */
#include "results/occupation_extraction.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/energy_distribution.h"

namespace {

// The range only grows, and ComputeOccupations never resets it, so the starting values are up to
// the caller.
void Widen(double value) {
    if (value < EBplots.ft_min) EBplots.ft_min = value;
    if (value > EBplots.ft_max) EBplots.ft_max = value;
}

void Mark(std::array<bool, 7>& flags, int code) {
    if (code >= 0 && code < 7) flags[code] = true;
}

}  // namespace

std::array<bool, MAX_NUM_ENERGYLEVELS> SelectedEnergyPoints(int n, bool all) {
    std::array<bool, MAX_NUM_ENERGYLEVELS> selected{};
    n = std::clamp(n, 0, MAX_NUM_ENERGYLEVELS);
    if (n == 0) return selected;
    if (all || n <= 7) {
        std::fill(selected.begin(), selected.begin() + n, true);
        return selected;
    }
    // Keeps the ends, the middle and the quarter points. An even n has two middle points, so the
    // lower one is added: n = 8 gives 0, 2, 3, 4, 5, 7 and n = 9 gives 0, 2, 4, 6, 8.
    for (int e : {0, n - 1, n / 2, n / 4, n - n / 4 - 1}) selected[e] = true;
    if (n % 2 == 0) selected[n / 2 - 1] = true;
    return selected;
}

OccupationSeen ComputeOccupations(const CalculationVariables& cv, int mode) {
    OccupationSeen seen;
    const CalculationParameters& calc = *cv.calcParas;
    const MeshData& mesh = cv.mesh;
    const int n = std::clamp(calc.defectdiscretisations, 1, MAX_NUM_ENERGYLEVELS);
    const int K = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    for (int L = 0; L < K; ++L) {
        const LayerNodes nodes = NodesOfLayer(mesh, L);
        for (int D = 0; D < std::clamp(calc.srhteller[L], 0, MAX_NUM_DEFECTS); ++D) {
            const int nlev = std::clamp(calc.srh[L][D][0].numberoflevels, 0, MAX_NUM_LEVELS);
            const bool distributed = calc.srh[L][D][0].energydistribution.type != ENERGYDISTR_SINGLE;
            const int nE = distributed ? n : 1;
            if (distributed && n > 7) seen.manyEnergyPoints = true;
            for (OccupationSlices* s : {&EBplots.ft_x, &EBplots.ft_holes, &EBplots.ft_electrons})
                s->Shape(L, D, nodes.count, nE);
            // Without levels the loop below would still run once and index the records at -1.
            if (nlev == 0) continue;
            // Runs one past the last level, because nlev levels separate nlev + 1 charge states.
            // With two levels, ft_holes gets een_min_f_t in slots 0 and 1, and f_t of level 1 in
            // slot 2.
            for (int V = 0; V <= nlev; ++V) {
                const bool level = V < nlev;
                const std::vector<RecData>& recs = cv.rdata[L][D][level ? V : nlev - 1];
                const int points = std::min(nE, static_cast<int>(recs.size()));
                for (int E = 0; E < points; ++E) {
                    if (level) {
                        EBplots.ft_Et[L][D][V][E] = calc.energyaxis[L][D][V].E[E];
                        Mark(seen.defectType, calc.srh[L][D][V].defecttype);
                        const int kind = calc.srh[L][D][V].aard;
                        Mark(seen.levelKind, kind);
                        // A level joins two neighbouring charge states: kind 3 marks entries 2 and
                        // 3.
                        if (kind >= 1 && kind <= 6) {
                            seen.chargeState[kind - 1] = true;
                            seen.chargeState[kind] = true;
                        }
                    }
                    const RecData& rec = recs[E];
                    const int count = std::min(
                        {nodes.count, static_cast<int>(rec.f_t.size()), static_cast<int>(rec.een_min_f_t.size())});
                    for (int k = 0; k < count; ++k) {
                        // The position does not depend on the level, so it is kept under level 0
                        // alone.
                        EBplots.ft_x.Set(k, L, D, 0, E, mesh.x_um[nodes.first + k]);
                        const double y = level ? rec.een_min_f_t[k] : rec.f_t[k];
                        EBplots.ft_holes.Set(k, L, D, V, E, y);
                        if (level) {
                            EBplots.ft_electrons.Set(k, L, D, V, E, rec.f_t[k]);
                            Widen(rec.f_t[k]);
                        }
                        Widen(y);
                    }
                }
            }
        }
        if (mode == OCCUPATION_CHARGE) continue;
        for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) {
            const MetaRecData* meta = cv.mrdata[L][t].get();
            if (meta == nullptr || meta->inuse == 0) continue;
            seen.metastable = true;
            // The shortest length bounds the copy, so a record with unfilled fractions adds
            // nothing.
            const int count = std::min({nodes.count, static_cast<int>(meta->donorFraction.size()),
                                        static_cast<int>(meta->acceptorFraction.size())});
            for (int k = 0; k < count; ++k) {
                EBplots.ftmeta_x[k][L][t] = mesh.x_um[nodes.first + k];
                EBplots.ftmeta_donor[k][L][t] = meta->donorFraction[k];
                EBplots.ftmeta_acceptor[k][L][t] = meta->acceptorFraction[k];
                Widen(meta->acceptorFraction[k]);
                Widen(meta->donorFraction[k]);
            }
        }
    }
    return seen;
}
