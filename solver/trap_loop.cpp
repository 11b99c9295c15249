#include "solver/trap_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/energy_distribution.h"
#include "model/generation_parameters.h"
#include "model/light_settings.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "physics/defect_terms.h"
#include "physics/optical_emission.h"

namespace {

// Calls `f`(layer, defect, point, levels) for every energy point of every bulk defect: one
// point for a single level, the calculation set's count for a distributed one (the defect's
// first level decides for all its levels).
template <typename F>
void ForEachDefectPoint(const CalculationVariables& cv, F&& f) {
    const CalculationParameters& calc = *cv.calcParas;
    const int layers = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) {
        const int defects = std::clamp(calc.srhteller[l], 0, MAX_NUM_DEFECTS);
        for (int d = 0; d < defects; ++d) {
            const DefectPoints p = PointsOfDefect(calc, l, d);
            for (int e = 0; e < p.points; ++e) f(l, d, e, p.levels);
        }
    }
}

// The record of a level at an energy point, or null when the state has none.
RecData* Record(CalculationVariables& cv, int l, int d, int v, int e) {
    auto& records = cv.rdata[l][d][v];
    return e < static_cast<int>(records.size()) ? &records[static_cast<std::size_t>(e)] : nullptr;
}

template <typename F>
void ForEachRecord(CalculationVariables& cv, F&& f) {
    ForEachDefectPoint(cv, [&](int l, int d, int e, int levels) {
        for (int v = 0; v < levels; ++v)
            if (RecData* r = Record(cv, l, d, v, e)) f(*r);
    });
}

// Relative change of a quantity q against its value of the pass before; the absolute change
// when q is 0. Not a number counts as infinitely large.
double Change(double before, double q) {
    const double c = q != 0.0 ? std::fabs(before - q) / std::fabs(q) : std::fabs(before - q);
    return std::isnan(c) ? std::numeric_limits<double>::infinity() : c;
}

}  // namespace

DefectPoints PointsOfDefect(const CalculationParameters& calc, int layer, int defect) {
    const BulkRecombinationParameters& first = calc.srh[layer][defect][0];
    DefectPoints p;
    p.points = first.energydistribution.type == ENERGYDISTR_SINGLE
                   ? 1
                   : std::clamp(calc.defectdiscretisations, 1, MAX_NUM_ENERGYPOINTS);
    p.levels = std::clamp(first.numberoflevels, 1, MAX_NUM_LEVELS);
    return p;
}

int IterateFt(CalculationVariables& cv) {
    if (Generation_Mode != 0 || IPV_Mode != 1 || cv.calcParas == nullptr || cv.gp == nullptr) {
        cv.iter_Ft = 0;
        return 1;
    }
    static DCTerms scratch;  // the terms the occupation routine writes; not used here
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const int K = s.maxiter_Ft;
    const double tol = s.termination_Ft;
    GenerationParameters& gp = *cv.gp;

    // The wavelengths for which some level has optical capture data.
    int lo = gp.nlambda - 1;
    int hi = 0;
    bool anyRecord = false;
    ForEachRecord(cv, [&](RecData& r) {
        anyRecord = true;
        for (OpticalCaptureProperties* t : {r.optCaptHoles, r.optCaptElectrons}) {
            if (t == nullptr) continue;
            lo = std::min(lo, t->firstIndex);
            hi = std::max(hi, t->firstIndex + t->npoints - 1);
        }
        const std::size_t n = r.f_t.size();
        r.f_tOld.assign(n, 0.0);
        r.een_min_f_tOld.assign(n, 0.0);
        r.g_n_maxOld.assign(n, 0.0);
        r.g_p_maxOld.assign(n, 0.0);
    });
    const int M = hi - lo + 1;
    // The flux rows that may be recomputed: inside the grid and the state's flux table.
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const int rows = N == 0 ? 0 : std::min(gp.nlambda, static_cast<int>(gp.flux.size() / static_cast<std::size_t>(N)));
    const int wFirst = std::max(lo, 0);
    const int wLast = std::min(hi, rows - 1);
    const bool fluxes = anyRecord && wFirst <= wLast;

    double d = 1.0;
    int p = 0;
    while (p < K && d > tol) {
        ForEachDefectPoint(cv, [&](int l, int dd, int e, int levels) {
            for (int v = 0; v < levels; ++v) {
                RecData* r = Record(cv, l, dd, v, e);
                if (r == nullptr) continue;
                r->f_tOld = r->f_t;
                r->een_min_f_tOld = r->een_min_f_t;
                r->g_n_maxOld = r->g_n_max;
                r->g_p_maxOld = r->g_p_max;
            }
            rdcbijdrage_een_niveau_multilevel(cv, l, dd, e, scratch);
        });
        if (fluxes)
            for (int w = wFirst; w <= wLast; ++w) CalculateFluxesEverywhere(&cv, &gp, w, 0);
        d = 0.0;
        ForEachRecord(cv, [&](RecData& r) {
            CalculateGnpMax(cv, M, lo, r);
            const std::pair<std::vector<double>*, std::vector<double>*> pairs[] = {{&r.f_t, &r.f_tOld},
                                                                                   {&r.een_min_f_t, &r.een_min_f_tOld},
                                                                                   {&r.g_n_max, &r.g_n_maxOld},
                                                                                   {&r.g_p_max, &r.g_p_maxOld}};
            for (auto [q, old] : pairs) {
                const std::size_t n = std::min(q->size(), old->size());
                for (std::size_t j = 0; j < n; ++j) {
                    (*old)[j] = Change((*old)[j], (*q)[j]);
                    d = std::max(d, (*old)[j]);
                }
            }
        });
        ++p;
    }
    CalculateGeneration(&cv, &gp);
    ForEachRecord(cv, [](RecData& r) {
        for (auto* a : {&r.f_tOld, &r.een_min_f_tOld, &r.g_n_maxOld, &r.g_p_maxOld}) {
            a->clear();
            a->shrink_to_fit();
        }
    });
    cv.iter_Ft = p;
    return p < K ? 1 : 0;
}
