// Cost of the metastable pass: one update of the configuration fractions (four exponentials per
// interior node) on a layer of 100, 300 and 1000 nodes, and the whole pass at 0 V in the dark on a
// p cell (NA 1e17 cm^-3, Eg 1.2 eV, NC = NV = 1e19 cm^-3) of 1, 3 and 7 layers, each holding an
// acceptor "0/-" at EV + 0.15 eV and a donor "+/0" at EV + 0.25 eV linked by the transition -/+ of
// 1e12 cm^-3: iterations, DC solves and time, direct and damped. Prints tables of medians.
//
// Run by hand: build-release/bench/metastable_bench
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "characteristics/equilibrium.h"
#include "control/metastable_pass.h"
#include "control/metastable_update.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/recombination_data.h"
#include "model/workpoint.h"
#include "tests/support/defect_fixture.h"
#include "tests/support/device_fixture.h"

namespace {

using bench::MedianMicroseconds;

// A hand-made state: one layer of `nodes` nodes with a transition in use between two single-level
// defects, carriers and occupations of a Fermi level 0.12 eV above EV.
struct UpdateState {
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();

    explicit UpdateState(int nodes) {
        InitialiseCalculationVariables(cv.get());
        cv->calcParas = calc.get();
        calc->kT = calc->kTq = 0.0259;
        calc->numberoflayers = 1;
        MeshData& m = cv->mesh;
        m.N = nodes;
        m.numberOfLayers = 1;
        m.firstPoint[0] = 0;
        m.lastPoint[0] = nodes - 1;
        m.pointsInLayer[0] = nodes;
        for (int i = 0; i < nodes; ++i) m.x_um[i] = m.x[i] = 1.0 * i / (nodes - 1);
        calc->srhteller[0] = 2;
        for (int d = 0; d < 2; ++d)
            for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
                calc->srh[0][d][k].numberoflevels = 1;
                calc->srh[0][d][k].aard = d == 0 ? DEFLEVTYPE_0_MIN : DEFLEVTYPE_PLUS_0;
                auto& recs = cv->rdata[0][d][k];
                recs.resize(1);
                recs[0].f_t.assign(nodes, d == 0 ? 0.23 : 0.006);
                recs[0].een_min_f_t.assign(nodes, d == 0 ? 0.77 : 0.994);
            }
        MetaStableDefectParameters& t = calc->metadefect[0][0];
        t.allowmeta = 1;
        t.AcceptorDefect = 0;
        t.DonorDefect = 1;
        t.donorchargestate = 4;
        auto rec = std::make_unique<MetaRecData>();
        rec->AcceptorDefect = 0;
        rec->DonorDefect = 1;
        rec->chargetype = 4;
        rec->acceptorFraction.assign(nodes, 0.5);
        rec->donorFraction.assign(nodes, 0.5);
        for (int i = 0; i < nodes; ++i) {
            calc->NC_x[i] = calc->NV_x[i] = 1.0;
            calc->n0_x[i] = std::exp(-(1.2 - 0.12) / 0.0259);
            calc->p0_x[i] = std::exp(-0.12 / 0.0259);
            cv->exp_psi[i] = cv->exp_min_psi[i] = 1.0;
            cv->u[i] = cv->v[i] = 1.0;
            for (int k = 0; k < 4; ++k) rec->capture[k][i] = 1.0;
            rec->Eact_x[0][i] = 2.36;
            rec->Eact_x[1][i] = 0.3;
            rec->Eact_x[2][i] = 0.2;
            rec->Eact_x[3][i] = 0.54;
            rec->NtTotal[i] = 1.0;
        }
        cv->mrdata[0][0] = std::move(rec);
        SwitchDefectsToMetaDependence(*cv);
    }
};

// The p cell of `layers` equal layers (1 um in all), each with the two defects and the transition.
std::unique_ptr<devicetest::Device> PassCell(int layers) {
    devicetest::LayerSpec s;
    s.d = 1e-6 / layers;
    s.Eg = 1.2;
    s.Nc = s.Nv = 1e25;
    s.Na = 1e23;
    auto input =
        devicetest::FlatBandInput(std::vector<devicetest::LayerSpec>(static_cast<std::size_t>(layers), s), 300.0);
    for (int l = 0; l < layers; ++l) {
        devicetest::AddDefect(*input, l, {DEFTYPE_ACCEPTOR, {{DEFLEVTYPE_0_MIN, 1e-19, 1e-19, 0.15}}, 5e17, 1});
        devicetest::AddDefect(*input, l, {DEFTYPE_DONOR, {{DEFLEVTYPE_PLUS_0, 1e-19, 1e-19, 0.25}}, 5e17, 1});
        MetaStableDefectParameters& m = input->cellParas.layer[l].metadefect[0];
        InitialiseMetaStableDefectParameters(&m, l);
        m.allowmeta = 1;
        m.donorchargestate = 4;
        m.DonorDefect = 1;
        m.AcceptorDefect = 0;
        calcset_test::Uniform(m.NtProfile, 1e18);
        m.NtProfile.thickness = s.d;
        m.sigma_acc_n = m.sigma_acc_p = m.sigma_don_n = m.sigma_don_p = 1e-19;
        m.Eact_TR = 0.12;
        m.Eact_EC = 0.2;
        m.Eact_HC = 0.3;
    }
    return std::make_unique<devicetest::Device>(std::move(input));
}

}  // namespace

int main() {
    ErrorMessageMode = 1;  // no popups from a run by hand
    SetDefaultValues();

    std::printf("One update of the fractions (median of 200), microseconds\n");
    std::printf("%8s %12s %16s\n", "nodes", "update", "per 1000 nodes");
    for (int nodes : {100, 300, 1000}) {
        UpdateState state(nodes);
        MetastableWork work;
        const double us = MedianMicroseconds([&] { Update_Meta_Ratios(*state.cv, work, 0); }, 200);
        std::printf("%8d %12.1f %16.1f\n", nodes, us, us * 1000.0 / (nodes - 2));
    }

    std::printf("\nThe pass at 0 V in the dark (median of 3)\n");
    std::printf("%8s %8s %10s %10s %12s %14s\n", "nodes", "damped", "iterations", "DC solves", "pass (ms)",
                "per solve (ms)");
    int iterations = 0;
    MetastableRoutines counting = kMetastableUpdateRoutines;
    counting.updateMetaRatios = [&](CalculationVariables& cv, MetastableWork& w, int damped) {
        ++iterations;
        kMetastableUpdateRoutines.updateMetaRatios(cv, w, damped);
    };
    metastableRoutines = &counting;
    for (int layers : {1, 3, 7}) {
        for (int damped : {0, 1}) {
            int nodes = 0;
            bool converged = true;
            const double ms = MedianMicroseconds(
                                  [&] {
                                      auto device = PassCell(layers);
                                      device->input->convParas.usemetaclamping = damped;
                                      if (device->Build(300.0) != 0) {
                                          converged = false;
                                          return;
                                      }
                                      equilibrium(*device->cv);
                                      CopyCalculationVariables(&kortsluitcv, device->cv.get());
                                      nodes = device->cv->mesh.N;
                                      iterations = 0;
                                      MetastableUpdateLoop(device->cv.get(), 0.0, 1);
                                      converged = converged && CONVERGENTIEFALING == 0;
                                      InitialiseCalculationVariables(&kortsluitcv);  // before its calculation set goes
                                  },
                                  3) /
                              1000.0;
            // At 0 V the walk solves nothing: one DC solve per iteration.
            std::printf("%8d %8d %10d %10d %12.1f %14.2f%s\n", nodes, damped, iterations, iterations, ms,
                        iterations > 0 ? ms / iterations : 0.0, converged ? "" : "  (did not converge)");
        }
    }
    metastableRoutines = nullptr;
    return 0;
}
