/*
 * Computes one small-signal point around a converged steady state. Defect terms are gathered into
 * file-level records, assembled into the shared block system and solved, first without and then
 * with the tunnelling terms. The solution in KLEIN_X is then copied into the response arrays, from
 * which the currents are extracted. Those arrays stay untouched until both solves have succeeded.
 */
#include "ac/small_signal.h"

#include <algorithm>
#include <string>

#include "ac/ac_jacobian.h"
#include "ac/ac_solve.h"
#include "ac/ac_state.h"
#include "ac/ac_terms.h"
#include "ac/bulk_ac_terms.h"
#include "ac/interface_ac_terms.h"
#include "ac/small_signal_extraction.h"
#include "ac/tunnel_ac_terms.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/input_set.h"

int issueSmallSignalTunnellingWarning = 1;

namespace {

constexpr const char* kTitle = "Small-signal calculation";

// The term records of one point, made once.
ACTerms bulkTerms;
InterfaceACTerms interfaceTerms;

// The responses a point replaces, kept until its currents are extracted.
struct Responses {
    ACNodeArray* array;
    ACNodeArray saved;
};
std::array<Responses, 6> responses{
    {{&del_Psi_re, {}}, {&del_Psi_im, {}}, {&del_u_re, {}}, {&del_u_im, {}}, {&del_v_re, {}}, {&del_v_im, {}}}};

// Whether the cell asks for tunnelling from the bands to an interface trap.
bool TrapTunnellingSwitchedOn(const CalculationVariables& cv) {
    const CalculationParameters& calc = *cv.calcParas;
    if (calc.convParas.Tunneliface_allowed == 0) return false;
    const int L = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    // Interface i lies between layers i and i + 1, so three layers give interfaces 0 and 1, and a
    // single layer gives none.
    for (int i = 0; i + 1 < L; ++i)
        for (int k = 0, K = std::clamp(calc.numberofIFdefects[i], 0, MAX_NUM_IFDEFECTS); k < K; ++k)
            if (calc.IFdefect[i][k].tunnelingToTrap == 1) return true;
    return false;
}

}  // namespace

int calculate_small_signal_ac(CalculationVariables& cv, int redraw) {
    if (cv.calcParas == nullptr || cv.mesh.N < 2 || cv.mesh.N > MAX_NUM_MESHPOINTS) return -1;
    const CalculationParameters& calc = *cv.calcParas;
    if (const std::string refusal = SmallSignalRefusal(calc); !refusal.empty()) {
        VELDOErrorMessage(kTitle, refusal);
        return -1;
    }
    if (issueSmallSignalTunnellingWarning != 0 && TrapTunnellingSwitchedOn(cv)) {
        issueSmallSignalTunnellingWarning = 0;
        VELDOErrorMessage(kTitle,
                          "The small-signal (C-V, C-f) calculation leaves out tunnelling to interface traps");
    }

    // The assembly empties and sets blocks 0 .. N-1 itself.
    clear_ac_system(cv.mesh.N);
    totale_acr_bijdrage_multilevel(cv, bulkTerms);
    totale_ifracbijdrage(cv, interfaceTerms);
    calculate_ac_jacobian(cv, bulkTerms, interfaceTerms);
    // Must stand between assembly and elimination: it changes the diagonal blocks and, for a
    // stacked cell, first copies them as assembled.
    AddOwnTunnellingTermsToBlocks(cv);
    if (calculate_small_signal_ac_delta_phiuv(cv) != 0) return -1;
    // Corrects the solution in KLEIN_X by reusing the elimination just made; without active
    // tunnelling it returns 0 and leaves KLEIN_X as it is.
    if (SolveSmallSignalWithTunnelling(cv) != 0) return -1;

    const int N = cv.mesh.N;
    // The extraction reads the response arrays themselves, so they must be overwritten before it
    // can report failure.
    for (Responses& r : responses) std::copy_n(r.array->begin(), N, r.saved.begin());
    const auto& X = acsystem::KLEIN_X;
    for (int i = 0; i < N; ++i) {
        del_Psi_re[i] = X[i].v[0].re;
        del_Psi_im[i] = X[i].v[0].im;
        // The electron unknown is the level less the excitation amplitude; the extraction adds the
        // amplitude back.
        del_u_re[i] = X[i].v[1].re;
        del_u_im[i] = X[i].v[1].im;
        del_v_re[i] = X[i].v[2].re;
        del_v_im[i] = X[i].v[2].im;
    }
    // Passing the bulk terms spares the extraction from forming them a second time.
    if (extract_small_signal_ac_currents(&cv, redraw, &bulkTerms) != 0) {
        for (Responses& r : responses) std::copy_n(r.saved.begin(), N, r.array->begin());
        return -1;
    }
    return 0;
}
