/*
 * Turns a solved state into the plot arrays of EBplots: band edges, quasi-Fermi levels and trap
 * energies in eV, densities in cm^-3. Both entry points return at once without calculation
 * parameters, work layer by layer over the nodes that NodesOfLayer gives, and finish by calling a
 * hook of runHooks when one is set, so the arrays are filled with or without a display. The band
 * diagram also collects which defect types, level kinds and metastable transitions it met and
 * hands them to its hook.
 */
#include "results/band_extraction.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/light_settings.h"
#include "model/plot_arrays.h"
#include "model/run_hooks.h"
#include "results/extraction_display.h"

namespace {

int Layers(const CalculationVariables& cv) { return std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS); }

int Defects(const CalculationParameters& calc, int layer) {
    return std::clamp(calc.srhteller[layer], 0, MAX_NUM_DEFECTS);
}

// The count is read from level 0 of the defect and clamped, so level indices stay within the
// arrays.
int Levels(const CalculationParameters& calc, int layer, int defect) {
    return std::clamp(calc.srh[layer][defect][0].numberoflevels, 0, MAX_NUM_LEVELS);
}

// Energy (eV) of a level at node i by its defect's energy reference.
double LevelEnergy(const CalculationParameters& calc, int reference, double Et, int i) {
    const double EV = EBplots.EV[i];
    switch (reference) {
        // The reference is the intrinsic level: midgap, shifted by half kT times ln(NV/NC). With
        // NV equal to NC the shift vanishes, so Eg 1.2 and Et 0.1 put the level 0.7 eV above EV.
        case EREF_ABOVE_EI: return EV + 0.5 * calc.Eg_x[i] + 0.5 * calc.kT * std::log(calc.NV_x[i] / calc.NC_x[i]) + Et;
        case EREF_BELOW_EC: return EBplots.EC[i] - Et;
        default: return EV + Et;
    }
}

BandDiagramSeen ComputeBandDiagram(const CalculationVariables& cv) {
    BandDiagramSeen seen;
    const CalculationParameters& calc = *cv.calcParas;
    const MeshData& mesh = cv.mesh;
    const int N = std::min(mesh.N, MAX_NUM_MESHPOINTS);
    const double kT = calc.kT;
    if (N <= 0) return seen;
    const double EC0 = calc.Fi_m_left - calc.Chi_x[0];
    for (int i = 0; i < N; ++i) {
        EBplots.x_um[i] = mesh.x_um[i];
        EBplots.EFn[i] = kT * cv.EFn[i];
        EBplots.EFp[i] = kT * cv.EFp[i];
    }
    // The layer loop below sets node 0 again, with its potential term, when a layer covers it.
    EBplots.EC[0] = EC0;
    EBplots.EV[0] = EC0 - calc.Eg_x[0];
    const int K = Layers(cv);
    for (int l = 0; l < K; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
            // psi is in units of kT, so kT * psi is in eV, and a higher potential lowers both
            // bands: kT 0.025 and psi 4 give 0.1 eV.
            EBplots.EC[i] = EC0 - (calc.Chi_x[i] - calc.Chi_x[0]) - kT * cv.psi[i];
            EBplots.EV[i] = EBplots.EC[i] - calc.Eg_x[i];
        }
    }
    // A second pass, because LevelEnergy reads the EC and EV that the loop above has just stored.
    for (int l = 0; l < K; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        for (int d = 0; d < Defects(calc, l); ++d) {
            const BulkRecombinationParameters& first = calc.srh[l][d][0];
            const int reference = first.energydistribution.reference;
            EBplots.defect_type[l][d] = first.defecttype;
            EBplots.distribution[l][d] = first.energydistribution.type;
            EBplots.energy_reference[l][d] = reference;
            for (int k = 0; k < Levels(calc, l, d); ++k) {
                const BulkRecombinationParameters& level = calc.srh[l][d][k];
                for (int j = 0; j < nodes.count; ++j) {
                    // The level arrays count nodes from the start of the layer (j), the mesh and
                    // band arrays over the whole cell (i).
                    const int i = nodes.first + j;
                    EBplots.Et_x[j][l][d][k] = mesh.x_um[i];
                    EBplots.Et[j][l][d][k] = LevelEnergy(calc, reference, level.energydistribution.Et, i);
                }
                if (level.defecttype >= 0 && level.defecttype < 7) seen.defectType[level.defecttype] = true;
                if (level.aard >= 0 && level.aard < 7) seen.levelKind[level.aard] = true;
                EBplots.level_kind[l][d][k] = level.aard;
                EBplots.optically_active[l][d][k] =
                    IPV_Mode == 1 && (level.optCaptElectrons.enabled == 1 || level.optCaptHoles.enabled == 1) ? 1 : 0;
            }
        }
        for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) {
            const MetaRecData* meta = cv.mrdata[l][t].get();
            if (meta == nullptr || meta->inuse == 0) continue;
            seen.metastable = true;
            for (int j = 0; j < nodes.count; ++j) {
                const int i = nodes.first + j;
                EBplots.ETR_x[j][l][t] = mesh.x_um[i];
                EBplots.ETR[j][l][t] = EBplots.EV[i] + meta->Eact_x[4][i];
            }
        }
    }
    return seen;
}

}  // namespace

void extraheer_bandenschema(CalculationVariables* cv) {
    if (cv->calcParas == nullptr) return;
    const BandDiagramSeen seen = ComputeBandDiagram(*cv);
    if (runHooks.bandDiagram != nullptr) runHooks.bandDiagram(*cv, seen);
}

void extraheer_concentraties(CalculationVariables* cv) {
    if (cv->calcParas == nullptr) return;
    const CalculationParameters& calc = *cv->calcParas;
    const MeshData& mesh = cv->mesh;
    const int K = Layers(*cv);
    for (int l = 0; l < K; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        const double S = schaal.density[l];
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
            // u and v are stored without the offsets an and ap, which must be added before the
            // multiplication by the potential factor. S makes the result m^-3, and 1e-6 turns that
            // into cm^-3.
            EBplots.n[i] = 1e-6 * S * (cv->u[i] + cv->an) * cv->exp_psi[i] * calc.n0_x[i];
            EBplots.p[i] = 1e-6 * S * (cv->v[i] + cv->ap) * cv->exp_min_psi[i] * calc.p0_x[i];
        }
    }
    for (int l = 0; l < K; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        const double S = schaal.density[l];
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i)
            EBplots.rho[i] =
                1e-6 * std::fabs(1e6 * EBplots.p[i] - 1e6 * EBplots.n[i] + S * (calc.Ndop_x[i] + cv->dc_total.rho[i]));
    }
    // Contacts and interfaces show the space charge of the neighbour inside the layer.
    for (int l = 0; l < K; ++l) {
        const LayerNodes nodes = NodesOfLayer(mesh, l);
        // A layer with one node has no inner neighbour to copy from.
        if (nodes.count < 2) continue;
        const int f = nodes.first;
        const int last = nodes.first + nodes.count - 1;
        EBplots.rho[f] = EBplots.rho[f + 1];
        // In a layer of two nodes the first has just taken the value of the second, so both end up
        // with the second node's value.
        EBplots.rho[last] = EBplots.rho[last - 1];
    }
    if (runHooks.densities != nullptr) runHooks.densities(*cv);
}
