// Cost of the bulk defect terms: one evaluation of all bulk terms of a state (`totale_rdcbijdrage_
// multilevel`) for a p/n cell of 1 to 7 layers of about 100 nodes with, in every layer, no defect, a
// midgap acceptor, a four-level defect or a Gaussian band of 7 energy points; and the solve of the
// p (2 um) / n (1 um) cell from equilibrium to 0.5 V with and without a midgap defect of 1e14 cm^-3
// in the absorber. Prints tables of medians.
//
// Run by hand: build-release/bench/defect_bench
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/workpoint.h"
#include "physics/bulk_terms.h"
#include "solver/solver_state.h"
#include "ui/ui.h"

namespace {

using bench::MedianMicroseconds;
using bench::SiliconLikeLayer;
using calcset_test::Uniform;

enum DefectKind { NONE, MIDGAP, FOUR_LEVELS, GAUSSIAN };
const char* const kKindNames[] = {"none", "midgap", "4 levels", "Gaussian 7"};

// Silicon-like layers (radiative coefficient 1e-10 cm^3/s), alternately p (2 um, NA 1e16 cm^-3)
// and n (1 um, ND 1e17 cm^-3), flat-band selective contacts, each layer holding one defect of
// `kind` with `Nt` (m^-3) (the n layers only when `everywhere`).
void SetCell(InputParameters& input, int layers, DefectKind kind, double Nt, bool everywhere) {
    input.convParas = DefaultParameters.convergence;
    CellDefinition& cell = input.cellParas;
    InitialiseCellDefinition(&cell);
    cell.numberoflayers = layers;
    for (int l = 0; l < layers; ++l) {
        LayerParameters& layer = cell.layer[l];
        MaterialParameters& m = layer.material;
        const bool p = l % 2 == 0;
        SiliconLikeLayer(layer, p ? 2e-6 : 1e-6, p ? 0.0 : 1e23, p ? 1e22 : 0.0);
        Uniform(m.K_rad, 1e-16);
        if (kind == NONE || (!p && !everywhere)) continue;

        layer.srhteller = 1;
        const int levels = kind == FOUR_LEVELS ? 4 : 1;
        const int kinds[4] = {DEFLEVTYPE_2PLUS_PLUS, DEFLEVTYPE_PLUS_0, DEFLEVTYPE_0_MIN, DEFLEVTYPE_MIN_2MIN};
        for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
            BulkRecombinationParameters& level = layer.srh[0][k];
            InitialiseBulkRecombinationParameters(&level, l, 0);
            level.numberoflevels = levels;
            level.levelnumber = k;
            level.defecttype = kind == FOUR_LEVELS ? DEFTYPE_CUSTOMMULTILEVEL : DEFTYPE_ACCEPTOR;
            level.aard = kind == FOUR_LEVELS ? kinds[k] : DEFLEVTYPE_0_MIN;
            level.energydistribution.reference = EREF_ABOVE_EI;
            level.energydistribution.Et = kind == FOUR_LEVELS ? -0.3 + 0.2 * k : 0.0;
            if (kind == GAUSSIAN) {
                level.energydistribution.type = ENERGYDISTR_GAUSS;
                level.energydistribution.Ekar = 0.05;
            }
            DeterminePeakToTotal(&level.energydistribution);
            Uniform(level.Nt, Nt);
            level.Nt.thickness = m.d;
        }
    }
    const double kT = 0.0259;
    cell.leftContact.Fi_m = 4.05 + 1.12 - kT * std::log(1.04e25 / 1e22);
    cell.rightContact.Fi_m = layers % 2 == 0 ? 4.05 + kT * std::log(2.8e25 / 1e23) : cell.leftContact.Fi_m;
    // Selective contacts: the left passes holes only, the right electrons only.
    cell.leftContact.Sn = 0.0;
    cell.leftContact.Sp = 1e5;
    cell.rightContact.Sn = 1e5;
    cell.rightContact.Sp = 0.0;
}

struct Set {
    std::unique_ptr<InputParameters> input = std::make_unique<InputParameters>();
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<GenerationParameters> gen = std::make_unique<GenerationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();

    bool Build(int layers, DefectKind kind, double Nt, bool everywhere) {
        ui::ResetModel();
        ErrorMessageMode = 0;
        wp.dark = 1;
        wp.generationspecified = 0;
        wp.generationfromfile = 0;
        InitialiseCalculationVariables(cv.get());
        SetCell(*input, layers, kind, Nt, everywhere);
        if (parameterset1_to_3(input.get(), calc.get(), 300.0, nullptr, 0) != 0) return false;
        return CreateCalculationVariables(cv.get(), gen.get(), calc.get(), 1, 1) == 0;
    }
};

}  // namespace

int main() {
    SetDefaultValues();
    std::printf("Bulk terms of a state, one evaluation (median of 50), microseconds\n");
    std::printf("%-8s %-6s", "layers", "nodes");
    for (const char* name : kKindNames) std::printf(" %12s", name);
    std::printf("\n");
    for (int layers = 1; layers <= 7; layers += 2) {
        int nodes = 0;
        std::vector<double> times;
        for (DefectKind kind : {NONE, MIDGAP, FOUR_LEVELS, GAUSSIAN}) {
            Set set;
            if (!set.Build(layers, kind, 1e20, true)) {
                std::printf("cell of %i layers with %s defects not built\n", layers, kKindNames[kind]);
                return 1;
            }
            equilibrium(*set.cv);
            nodes = set.cv->mesh.N;
            times.push_back(MedianMicroseconds([&] { totale_rdcbijdrage_multilevel(*set.cv); }, 50));
        }
        std::printf("%-8i %-6i", layers, nodes);
        for (double t : times) std::printf(" %12.1f", t);
        std::printf("\n");
    }

    std::printf("\np (2 um) / n (1 um) cell, equilibrium and steps to 0.5 V (median of 5), milliseconds\n");
    for (DefectKind kind : {NONE, MIDGAP}) {
        int converged = 1;
        const double ms = MedianMicroseconds(
                              [&] {
                                  Set set;
                                  if (!set.Build(2, kind, 1e20, false)) {
                                      converged = 0;
                                      return;
                                  }
                                  equilibrium(*set.cv);
                                  set.cv->gp = set.gen.get();
                                  volgende_iv_punt(set.cv.get(), 0.0, 0.5, 6);
                                  converged = converged && CONVERGENTIEFALING == 0;
                              },
                              5) /
                          1000.0;
        std::printf("%-28s %10.2f%s\n", kind == NONE ? "no defect" : "midgap defect 1e14 cm^-3", ms,
                    converged ? "" : "  (did not converge)");
    }
    return 0;
}
