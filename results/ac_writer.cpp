// The small-signal result file: the responses of the last small-signal solve along the mesh, or
// the same quantities handed to a recording step.
#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <memory>
#include <string>

#include "ac/ac_state.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/plot_arrays.h"
#include "model/recorder.h"
#include "model/simulation_record.h"
#include "results/header.h"
#include "results/profile_writers.h"
#include "results/writers.h"
#include "ui/format.h"

namespace {

const ResultWriterKind kAC{"*.ac", "Select a file to save ac-data", &VELDO_RESULTS_DIRECTORY,
                           "ac energy bands not saved or shown",
                           "No ac-calculation is made yet: nothing to save or to show !"};

constexpr double kDegree = 0.0174532925199433;

using Profile = std::array<double, MAX_NUM_MESHPOINTS>;

// The four small-signal densities as real and imaginary parts, rebuilt from amplitude and phase.
struct Densities {
    // Zeroed on construction. Fill sets only the first N nodes, so an index from N up to the
    // capacity reads as 0.
    Profile nRe{}, nIm{}, pRe{}, pIm{}, defectRe{}, defectIm{}, totalRe{}, totalIm{};
    Profile FnRe{};  // the electron quasi-Fermi response with the excitation added
};

// Rebuilds only the densities, which ACplots keeps as amplitude and phase. Currents and potentials
// are taken by the writers straight from the solver's real and imaginary arrays, apart from the
// real electron part, which needs the excitation added.
void Fill(int N, Densities& d) {
    CompleteACPlots();
    auto parts = [N](const NodeArray& amplitude, const NodeArray& phase, Profile& re, Profile& im) {
        for (int i = 0; i < N; ++i) {
            // The phase is in degrees: an amplitude of 2e10 at 90 degrees gives a real part of
            // practically 0 and an imaginary part of 2e10.
            re[i] = amplitude[i] * std::cos(phase[i] * kDegree);
            im[i] = amplitude[i] * std::sin(phase[i] * kDegree);
        }
    };
    parts(ACplots.n_amplitude, ACplots.n_phase, d.nRe, d.nIm);
    parts(ACplots.p_amplitude, ACplots.p_phase, d.pRe, d.pIm);
    parts(ACplots.rho_defect_amplitude, ACplots.rho_defect_phase, d.defectRe, d.defectIm);
    parts(ACplots.rho_total_amplitude, ACplots.rho_total_phase, d.totalRe, d.totalIm);
    // Here `amplitude` is the global excitation, not the lambda's parameter of the same name. It
    // is added to the real part alone, so the imaginary part is used unchanged from del_u_im.
    for (int i = 0; i < N; ++i) d.FnRe[i] = del_u_re[i] + amplitude;
}

// These are 24 tab-separated titles, matching the 24 fields of the row format in WriteText; a
// column has to be added in both places and in the argument list. The escape \xB5 is the
// single-byte micro sign and ends at the letter m, which is not a hexadecimal digit.
const char* const kTitles =
    "i\tx (\xB5m)\tjn.re(mA/cm2)\tjn.im(mA/cm2)\tjp.re(mA/cm2)\tjp.im(mA/cm2)\tjdispl.re(mA/cm2)\t"
    "jdispl.im(mA/cm2)\tj.re (mA/cm2)\tj.im (mA/cm2)\tpsi.re(#kT/q)\t psi.im (#kT/q)\t Fn.re (#kT)\t"
    " Fn.im (#kT)\t Fp.re (#kT)\t Fp.im (#kT)\tn.re (1/cm3)\tn.im  (1/cm3)\tp,re (1/cm3)\tp.im (1/cm3)\t"
    "rho_defect.re (1/cm3)\trho_defect.im  (1/cm3)\trho_total,re (1/cm3)\trho_total.im (1/cm3)";

void WriteText(ResultOutput& out, const CalculationVariables& cv, const Densities& d) {
    WriteOutputHeaderWith(out.handle(), pointer_naar_huidige, HEADER_AC, 1, 0, 0.0);
    out.line(ui::Format("Calculation at actual bias voltage\t%f[w10p4]\tVolt", cv.Va));
    // Divides the angular frequency by 2 pi: 6283.185 rad/s is written as 1000 Hz.
    out.line(ui::Format("Calculation at actual frequency\t%f[w12p4e2]\tHz", omega_us / 6.283185307179586));
    out.line("");
    out.line("bulk");
    out.line("");
    out.line(kTitles);
    out.line("");
    const MeshData& m = cv.mesh;
    const int K = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int k = 0; k < K; ++k) {
        // Rows are written layer by layer, but i stays the index in the whole mesh and does not
        // restart at a layer.
        const LayerNodes nodes = NodesOfLayer(m, k);
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) {
            out.line(ui::Format(
                "%i[w3]\t%f[w13p6]\t%f[w15p6e2]\t%f[w15p6e2]\t%f[w15p6e2]\t%f[w15p6e2]\t%f[w15p6e2]"
                "\t%f[w15p6e2]\t%f[w15p6e2]\t%f[w15p6e2]\t%f[w13p6]\t%f[w13p6]\t%f[w13p6]\t%f[w13p6]"
                "\t%f[w13p6]\t%f[w13p6]\t%f[w15p6e2]\t%f[w15p6e2]\t%f[w15p6e2]\t%f[w15p6e2]"
                "\t%f[w15p6e2]\t%f[w15p6e2]\t%f[w15p6e2]\t%f[w15p6e2]",
                i, m.x[i] * schaal.length * 1e6, 0.1 * del_jn_re[i], 0.1 * del_jn_im[i], 0.1 * del_jp_re[i],
                0.1 * del_jp_im[i], 0.1 * J_displ_re[i], 0.1 * J_displ_im[i], 0.1 * del_j_tot_re[i],
                0.1 * del_j_tot_im[i], del_Psi_re[i], del_Psi_im[i], d.FnRe[i], del_u_im[i], del_v_re[i], del_v_im[i],
                d.nRe[i], d.nIm[i], d.pRe[i], d.pIm[i], d.defectRe[i], d.defectIm[i], d.totalRe[i], d.totalIm[i]));
        }
    }
}

// A recorded small-signal quantity: its property code, its pair of step slots, the arrays of its
// real and imaginary parts and the factor to the file's units.
struct ACSource {
    int property;
    int quantity;
    // Borrowed, like the imaginary part: the pointers lead into the solver's arrays or into the
    // Densities passed to Sources, which must outlive the table.
    const double* re;
    const double* im;
    double factor;
};

// The factors repeat those in WriteText, so a recorded value has the same unit as the file's
// column; change both together.
std::array<ACSource, NUMBER_OF_AC_RECORD_QUANTITIES> Sources(const Densities& d) {
    return {{
        {80, AC_RECORD_JN, del_jn_re.data(), del_jn_im.data(), 0.1},
        {81, AC_RECORD_JP, del_jp_re.data(), del_jp_im.data(), 0.1},
        {82, AC_RECORD_JDISPL, J_displ_re.data(), J_displ_im.data(), 0.1},
        {83, AC_RECORD_JTOT, del_j_tot_re.data(), del_j_tot_im.data(), 0.1},
        {84, AC_RECORD_PSI, del_Psi_re.data(), del_Psi_im.data(), 1.0},
        {85, AC_RECORD_FN, d.FnRe.data(), del_u_im.data(), 1.0},
        {86, AC_RECORD_FP, del_v_re.data(), del_v_im.data(), 1.0},
        {890, AC_RECORD_N, d.nRe.data(), d.nIm.data(), 1.0},
        {891, AC_RECORD_P, d.pRe.data(), d.pIm.data(), 1.0},
        {892, AC_RECORD_RHO_DEFECT, d.defectRe.data(), d.defectIm.data(), 1.0},
        {893, AC_RECORD_RHO_TOTAL, d.totalRe.data(), d.totalIm.data(), 1.0},
    }};
}

void Record(const CalculationVariables& cv, int N, const Densities& d, RecordingResults& result) {
    // A step index outside the list stores nothing, not even the mesh, and ac_naar_file still
    // returns 0.
    if (result.currentstep < 0 || result.currentstep >= static_cast<int>(result.steps.size())) return;
    RecordedStep& step = result.steps[static_cast<std::size_t>(result.currentstep)];
    // Copied before the rows are examined, so the step has its mesh even when no row asks for a
    // small-signal quantity.
    step.mesh = cv.mesh;
    const auto sources = Sources(d);
    const int rows = std::clamp(result.recorddef.rpteller, 0, MAX_NUM_RECORDERPARAMETERS);
    for (int r = 0; r < rows; ++r) {
        const RecorderParameter& row = result.recorddef.rp[static_cast<std::size_t>(r)];
        // The row's part code: 21 the real part, 22 the imaginary part; "all" rows and both parts
        // together are not recorded here.
        if (row.layer != 21 && row.layer != 22) continue;
        // A property that matches no source is passed over without a message, which lets rows for
        // other kinds of quantity stand in the same definition.
        for (const ACSource& source : sources) {
            if (source.property != row.property) continue;
            const bool re = row.layer == 21;
            // Each quantity owns two neighbouring slots, real part first: quantity 3 uses slots 6
            // and 7. The row's layer field picks between them.
            const auto slot = static_cast<std::size_t>(2 * source.quantity + (re ? 0 : 1));
            assignRecordData(N, re ? source.re : source.im, source.factor, step.acprofile[slot]);
        }
    }
}

}  // namespace


// Returns 0 after recording and -1 when there is nothing to write or record. Otherwise the result
// is that of opening the file if this is 0 or less, or else that of finishing it.
int ac_naar_file(int mode, int file, CalculationVariables* state, RecordingResults* recording) {
    // Recording skips this test, so a caller in that mode must have solved the small-signal
    // problem itself before the call.
    if (mode != WRITER_RECORDER && (pointer_naar_huidige == nullptr || ACSolveMade == 0)) {
        VELDOErrorMessage(kAC.nothingTitle, kAC.nothingText);
        return -1;
    }
    if (state == nullptr || state->calcParas == nullptr) {
        VELDOErrorMessage(kAC.nothingTitle, kAC.nothingText);
        return -1;
    }
    const int N = std::clamp(state->mesh.N, 0, MAX_NUM_MESHPOINTS);
    if (mode == WRITER_RECORDER) {
        assert(recording != nullptr && "result!=NULL");
        // Reached with a null pointer only where NDEBUG removes the assert; the call then fails
        // with -1 and shows no message.
        if (recording == nullptr) return -1;
        // Nine profiles of full mesh capacity are large for a stack frame, so they live on the
        // heap until the call ends.
        auto d = std::make_unique<Densities>();
        Fill(N, *d);
        Record(*state, N, *d, *recording);
        return 0;
    }
    ResultOutput out;
    const int opened = out.open(mode, file, kAC);
    // Opening comes before the densities are rebuilt, so a file that is not opened costs no work,
    // and its code goes back to the caller unchanged.
    if (opened <= 0) return opened;
    auto d = std::make_unique<Densities>();
    Fill(N, *d);
    WriteText(out, *state, *d);
    return out.finish();
}
