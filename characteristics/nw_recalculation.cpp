/*
 * Rebuilds the doping profiles kept with finished C-V curves from their stored capacitances and
 * Mott-Schottky slopes, without solving anything again. RecalculateNW walks the record list,
 * gathers the records that pass Eligible, and hands those in scope to Recalculate together with
 * one copy of NW. That step writes the settings into the record, finds the junction in the
 * record's own mesh, and then derives width, doping and edge position point by point. Eligibility
 * has to be settled first, because it depends on the record's old settings, which Recalculate
 * overwrites.
 */
#include "characteristics/nw_recalculation.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "characteristics/cv_sweep.h"
#include "characteristics/depletion_analysis.h"
#include "grading/nw_epsilon.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/mesh.h"
#include "model/simulation_record.h"
#include "ui/format.h"

namespace {

// Infinite and NaN results become 0, so the stored width, doping and permittivity arrays hold
// finite numbers only.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// A record whose stored C-V curve the recalculation can take.
bool Eligible(const SimulationRecord& r) {
    const MeasurementRequest& request = r.requests[REQUEST_CV];
    const int n = request.ndone;
    if (request.enabled == 0 || n <= LocalFitPoints(r.nwsettings)) return false;
    const auto size = static_cast<std::size_t>(n);
    // Both arrays must reach ndone, since Recalculate indexes them up to that count without
    // further checks.
    return r.cvcap.size() >= size && r.cvslopeMottSchottky.size() >= size;
}

// The N(W) arrays of one record with the settings `nw`; `warned` keeps the warning on a junction
// layer outside the mesh to one per recalculation.
void Recalculate(SimulationRecord& r, const NWAnalysisSettings& nw, bool& warned) {
    const int n = r.requests[REQUEST_CV].ndone;
    r.nwsettings = nw;
    const MeshData& mesh = r.mesh;
    const int K = mesh.N;
    // Both node profiles must cover the whole mesh. If not, the layer lookup is skipped and the
    // empty node range leads to the constant permittivity below.
    const bool profiles = K >= 1 && K <= MAX_NUM_MESHPOINTS && r.cvepsilon.size() >= static_cast<std::size_t>(K) &&
                          r.cvnet_doping.size() >= static_cast<std::size_t>(K);

    // The fallback changes only this working copy; the record keeps the settings as chosen.
    NWAnalysisSettings used = nw;
    double xj = 0.0;
    const LayerNodes nodes = profiles ? NodesOfLayer(mesh, nw.layer) : LayerNodes{};
    // Side -1 takes the first node of the layer and side 1 the last: with first = 10 and count = 5
    // that is node 10 or node 14. Any other side leaves the junction at 0.
    if (nodes.count > 0 && (nw.side == -1 || nw.side == 1))
        xj = mesh.x_um[static_cast<std::size_t>(nw.side == -1 ? nodes.first : nodes.first + nodes.count - 1)];
    if (nodes.count == 0) used.epsilonMode = 0;
    if (nw.epsilonMode != 0 && used.epsilonMode == 0 && !warned) {
        warned = true;
        VELDOErrorMessage("N(W) analysis",
                          ui::Format("%s<The junction layer (%i) names no layer of the mesh of a stored C-V curve: "
                                     "the junction is put at 0 and the constant permittivity is used for W and N.",
                                     nw.layer + 1));
    }
    // The effective permittivity seen from the junction in the record's own cell.
    if (used.epsilonMode != 0) SetNW_Epsilon_x(used, mesh, r.cvepsilon.data());
    r.cvxref = xj;

    const auto size = static_cast<std::size_t>(n);
    // The arrays only grow, so entries beyond the n points keep their old values.
    for (std::vector<double>* a : {&r.cvW, &r.cvN, &r.cvx, &r.cveps_eff_W, &r.cveps_eff_N})
        if (a->size() < size) a->resize(size, 0.0);
    for (int k = 0; k < n; ++k) {
        const auto K_ = static_cast<std::size_t>(k);
        const double C = 1e-5 * r.cvcap[K_];
        double edge = 0.0, epsW = used.constant_epsilon;
        // A zero capacitance gives W = 0 and leaves epsW at the constant permittivity.
        const double W = C != 0.0 ? Finite(SCL_WidthFrom1_C(C, used, xj, &edge, &epsW)) : 0.0;
        r.cvW[K_] = W;
        r.cveps_eff_W[K_] = Finite(epsW);
        double epsN = used.constant_epsilon;
        const double slope = r.cvslopeMottSchottky[K_];
        // W must already be known here, as it is an input to the doping. A zero slope or
        // capacitance stores N = 0.
        const double N = C != 0.0 && slope != 0.0 ? ApparentDopingFromMottSchottkySlope(
                                                        slope, used, mesh, r.cvepsilon.data(), r.cvnet_doping.data(),
                                                        r.cvthermalvoltage, W, xj, &epsN)
                                                  : 0.0;
        r.cvN[K_] = Finite(N);
        r.cveps_eff_N[K_] = Finite(epsN);
        // The edge lies on the far side of the junction: with xj = 2 and W = 0.5 it is at 2.5 for
        // side -1 and at 1.5 for side 1. The test uses the working copy, so after the fallback the
        // position is W itself.
        if (used.epsilonMode == 1 && nw.side == -1)
            r.cvx[K_] = xj + W;
        else if (used.epsilonMode == 1 && nw.side == 1)
            r.cvx[K_] = xj - W;
        else
            r.cvx[K_] = W;
    }
}

}  // namespace

int RecalculateNW(int scope) {
    if (scope == NW_RECALCULATE_NONE) return 0;
    if (pointer_naar_eerste == nullptr || pointer_naar_huidige == nullptr) {
        VELDOErrorMessage("N(W) not recalculated", "No CV or Cf-calculations are available !");
        return 0;
    }
    std::vector<SimulationRecord*> eligible;
    for (SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get())
        if (Eligible(*r)) eligible.push_back(r);
    if (eligible.empty()) return 0;
    std::size_t first = 0;
    // The list is gathered from its first record onwards, so the last entry is the newest: of 5
    // eligible records only index 4 is processed.
    if (scope == NW_RECALCULATE_LAST)
        first = eligible.size() - 1;
    else if (scope != NW_RECALCULATE_ALL)
        return 0;
    const NWAnalysisSettings nw = NW;
    bool warned = false;
    for (std::size_t i = first; i < eligible.size(); ++i) Recalculate(*eligible[i], nw, warned);
    return static_cast<int>(eligible.size() - first);
}
