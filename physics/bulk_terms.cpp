#include "physics/bulk_terms.h"

#include <algorithm>
#include <cmath>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/energy_distribution.h"
#include "model/energy_grid.h"

namespace {

// The nodes of the state's mesh, within the capacity.
int NodeCount(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }

int LayerCount(const CalculationVariables& cv) { return std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS); }

}  // namespace

int rdcbijdrage_radiative(CalculationVariables& cv, DCTerms& result) {
    const CalculationParameters& calc = *cv.calcParas;
    const int layers = LayerCount(cv);
    for (int l = 0; l < layers; ++l) {
        const LayerNodes nodes = NodesOfLayer(cv.mesh, l);
        for (int k = nodes.first; k < nodes.first + nodes.count; ++k) {
            const double F = calc.Radrec_x[k] * calc.n0_x[k] * calc.p0_x[k];
            const double u = cv.u[k], v = cv.v[k], an = cv.an, ap = cv.ap;
            result.rho[k] = 0.0;
            result.drho_dpsi[k] = 0.0;
            result.drho_du[k] = 0.0;
            result.drho_dv[k] = 0.0;
            result.drec_dpsi[k] = 0.0;
            // (u + an)(v + ap) - 1 expanded, so that it is exactly 0 in equilibrium (u = v = 0, an ap = 1).
            result.rec[k] = F * (u * v + u * ap + v * an + ap * an - 1.0);
            result.drec_du[k] = F * (v + ap);
            result.drec_dv[k] = F * (u + an);
        }
    }
    return layers;
}

int rdcbijdrage_auger(CalculationVariables& cv, DCTerms& result) {
    const CalculationParameters& calc = *cv.calcParas;
    const int layers = LayerCount(cv);
    for (int l = 0; l < layers; ++l) {
        const LayerNodes nodes = NodesOfLayer(cv.mesh, l);
        for (int k = nodes.first; k < nodes.first + nodes.count; ++k) {
            const double u = cv.u[k], v = cv.v[k], an = cv.an, ap = cv.ap;
            const double Cn = calc.Augn_x[k], Cp = calc.Augp_x[k];
            const double F = calc.n0_x[k] * calc.p0_x[k];
            const double w = u * v + u * ap + v * an + ap * an - 1.0;
            const double n = calc.n0_x[k] * cv.exp_psi[k] * (u + an);
            const double p = calc.p0_x[k] * cv.exp_min_psi[k] * (v + ap);
            const double C = Cn * n + Cp * p;
            result.rho[k] = 0.0;
            result.drho_dpsi[k] = 0.0;
            result.drho_du[k] = 0.0;
            result.drho_dv[k] = 0.0;
            result.rec[k] = F * w * C;
            result.drec_dpsi[k] = F * w * (Cn * n - Cp * p);
            result.drec_du[k] = w * F * Cn * calc.n0_x[k] * cv.exp_psi[k] + F * (v + ap) * C;
            result.drec_dv[k] = w * F * Cp * calc.p0_x[k] * cv.exp_min_psi[k] + F * (u + an) * C;
        }
    }
    return layers;
}

int totale_rdcbijdrage_multilevel(CalculationVariables& cv) {
    static DCTerms defectTerms;  // scratch of the defect being summed
    const CalculationParameters& calc = *cv.calcParas;
    const int N = NodeCount(cv);
    const int layers = LayerCount(cv);

    rec_dc_initialisatie(cv.dc_total, N);
    for (int l = 0; l < layers; ++l) {
        const int defects = std::clamp(calc.srhteller[l], 0, MAX_NUM_DEFECTS);
        for (int d = 0; d < defects; ++d) {
            rec_dc_initialisatie(defectTerms, N);
            const BulkRecombinationParameters& first = calc.srh[l][d][0];
            const int distributed = first.energydistribution.type != ENERGYDISTR_SINGLE ? 1 : 0;
            const int r =
                rdcbijdrage_distributie_multilevel(cv, l, d, calc.energyaxis[l][d][0], distributed, defectTerms);
            if (r < 0) return r;
            tel_dc_termen_op(cv.dc_total, defectTerms, cv.dc_total, N);
        }
    }

    rec_dc_initialisatie(cv.dc_SRH, N);
    rec_dc_initialisatie(cv.dc_radiative, N);
    rec_dc_initialisatie(cv.dc_Auger, N);
    tel_dc_termen_op(cv.dc_SRH, cv.dc_total, cv.dc_SRH, N);
    rdcbijdrage_radiative(cv, cv.dc_radiative);
    rdcbijdrage_auger(cv, cv.dc_Auger);
    tel_dc_termen_op(cv.dc_total, cv.dc_radiative, cv.dc_total, N);
    tel_dc_termen_op(cv.dc_total, cv.dc_Auger, cv.dc_total, N);
    return 1;
}
