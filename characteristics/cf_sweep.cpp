// The C-f sweep: frequency grid, small-signal solve per point, circuit corrections and the curves
// stored in the simulation record.
#include "characteristics/cf_sweep.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "ac/ac_state.h"
#include "ac/small_signal.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/run_hooks.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "ui/analysis.h"
#include "ui/format.h"

// Set to 1 by an unconverged working point or a failed small-signal solve. A refused request
// leaves it 0, so 0 alone does not mean that a curve exists.
int CfConvergenceFailure = 0;
CfDisplay cfDisplay;

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double RAD_TO_DEG = 57.29577951308232;
constexpr double CONDUCTANCE_FLOOR = 1e-12;  // S/cm2
constexpr const char* kTitle = "While calculating C(f)...";

void Progress(const std::string& text) {
    if (SuppressDisplayUpdating == 0 && cfDisplay.progress != nullptr) cfDisplay.progress(text);
}

// The grid takes the logarithm of both ends, so zero, negative, infinite and NaN values are all
// refused.
bool Usable(double f) { return std::isfinite(f) && f > 0.0; }

// The request as the sweep can run it; otherwise the refusal, naming the value.
bool RequestIsUsable(const MeasurementRequest& r) {
    if (r.npoints < 2 || r.npoints > MAX_NUM_CALCULATION_STEPS) {
        VELDOErrorMessage(kTitle, ui::Format("%s<A C(f) sweep takes 2 to %i points, not %i: it is not calculated.",
                                             MAX_NUM_CALCULATION_STEPS, r.npoints));
        return false;
    }
    if (!Usable(r.start) || !Usable(r.stop)) {
        // When both ends are bad, the start is the one named.
        const double bad = Usable(r.start) ? r.stop : r.start;
        VELDOErrorMessage(kTitle, ui::Format("%s<The frequency %f[p2e2] Hz is not a positive number: no C(f) curve was "
                                             "calculated.",
                                             bad));
        return false;
    }
    return true;
}

}  // namespace

CfWorkArrays::CfWorkArrays(int n)
    : f_as(n),
      mho_re(n),
      mho_im(n),
      Geleidbaarheid(n),
      Capaciteit(n),
      ohm_re(n),
      ohm_im(n),
      ohm_ampl(n),
      ohm_phase(n) {}

// Spaces the points evenly in log10(f), with both ends included. From 1 Hz to 10000 Hz with n = 5,
// point i = 2 has exponent (2*0 + 2*4)/4 = 2, so 100 Hz. A start above the stop gives a falling
// grid. The early return avoids dividing by n - 1 = 0.
double CfFrequency(double start, double stop, int i, int n) {
    if (n < 2) return start;
    return std::pow(10.0, ((n - 1 - i) * std::log10(start) + i * std::log10(stop)) / (n - 1));
}

// Changes the admittance G + jB in place: the shunt is added in parallel first, then the sum is
// inverted, the series resistance added and the result inverted back. The order matters, as the
// shunt lies behind the series resistance. With G = B = 0.5 and Rs = 1, d = 0.5, z = 2 - 1j and e
// = 5, giving G = 0.4 and B = 0.2.
void CorrectAdmittance(const WorkPoint& point, double& G, double& B) {
    if (point.shuntconductance == 1) G += point.Gsh;
    if (point.seriesresistance == 1) {
        const double d = G * G + B * B;
        // An open cell (no admittance at all) stays open behind the series resistance.
        if (d == 0.0) return;
        const double z_re = point.Rs + G / d;
        const double z_im = -B / d;
        const double e = z_re * z_re + z_im * z_im;
        G = z_re / e;
        B = -z_im / e;
    }
}

void CfImpedance(double G, double C, double omega, double& re, double& im) {
    re = im = 0.0;
    if (G == 0.0 && C == 0.0) return;
    const std::complex<double> Z = ui::CxDiv({1.0, 0.0}, {G, C * omega});
    re = Z.real();
    im = Z.imag();
}

// Converts the first k points from per m2 to per cm2, with the capacitance in nF/cm2 and the phase
// in degrees. It works in place, so it must run once per sweep. The magnitude is taken after the
// scaling and so shares its unit; `mho_re` and `mho_im` stay unscaled.
void ScaleCfPoints(CfWorkArrays& w, int k) {
    for (int i = 0; i < k; ++i) {
        w.Capaciteit[i] *= 1e5;
        // Zero and negative conductances come out as the floor value; the impedance was formed
        // earlier from the unclipped one.
        w.Geleidbaarheid[i] = std::max(w.Geleidbaarheid[i] * 1e-4, CONDUCTANCE_FLOOR);
        w.ohm_re[i] *= 1e4;
        w.ohm_im[i] *= 1e4;
        ui::ToPolar(w.ohm_re[i], w.ohm_im[i], w.ohm_ampl[i], w.ohm_phase[i]);
        w.ohm_phase[i] *= RAD_TO_DEG;
    }
}

// Returns 0 when the sweep is not started, the checkpoint's answer when it is broken off, and
// otherwise 1, also when a solve failed partway and only the points before it are kept.
int calccf(CalculationVariables* cv, MeasurementRequests& requests) {
    MeasurementRequest& request = requests[REQUEST_CF];
    // Cleared before the checks, so that a refused request does not keep the count of an earlier
    // sweep.
    request.ndone = 0;
    if (!RequestIsUsable(request)) {
        CfConvergenceFailure = 0;
        return 0;
    }
    const int n = request.npoints;
    if (cv->iter_all == -1) {
        CfConvergenceFailure = 1;
        VELDOErrorMessage(kTitle, "The working point did not converge: no C(f) curve was calculated.");
        return 0;
    }
    CfConvergenceFailure = 0;
    CfWorkArrays w(n);
    Progress("calculating cf ...");
    amplitude = 1.0;
    const double VT = cv->calcParas->kTq;
    // Keeps the medians within the work array, which has MAX_NUM_MESHPOINTS entries.
    const int N = std::clamp(cv->mesh.N, 1, MAX_NUM_MESHPOINTS);
    std::vector<double> medianWork(static_cast<std::size_t>(MAX_NUM_MESHPOINTS));
    const double Vshown = wp.V * zonnecel.signV;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const double f = CfFrequency(request.start, request.stop, i, n);
        w.f_as[i] = f;
        omega_us = TWO_PI * f;
        // The shared `omega` is in the model's scaled time and must be set before the solve;
        // `omega_us` stays in rad/s for turning susceptance into capacitance.
        omega = omega_us * schaal.time;
        if (i > 0) {
            // Leaving here skips the storing below, so the record keeps its earlier curve although
            // `ndone` counts the points solved.
            if (const int answer = PauseCheckpoint(acpanelhandle); answer != PAUSE_CONTINUE) return answer;
        }
        StatusMessage(STATUS_CALCULATING);
        if (calculate_small_signal_ac(*cv, 1) != 0) {
            CfConvergenceFailure = 1;
            VELDOErrorMessage(kTitle, ui::Format("%s<Small-signal solve failed at f = %f[w8p2e2] Hz", f));
            break;
        }
        request.ndone = i + 1;
        k = i + 1;
        // The medians over the nodes, as the C-V sweep takes them. In a thin, heavily doped layer the
        // real part of the small-signal current is a difference of large neighbouring terms, and its
        // rounding (of the order of 1e-3 A/m2 at 1e19 cm^-3) would swamp a mean at low frequency.
        double re = 0.0, im = 0.0;
        ui::Median(del_j_tot_re.data(), N, re, medianWork.data());
        ui::Median(del_j_tot_im.data(), N, im, medianWork.data());
        double G = re / amplitude / VT;
        double B = im / amplitude / VT;
        // Comes before the capacitance and impedance are derived, so both include the shunt and
        // series resistance.
        CorrectAdmittance(wp, G, B);
        w.mho_re[i] = G;
        w.mho_im[i] = B;
        w.Geleidbaarheid[i] = G;
        w.Capaciteit[i] = B / omega_us;
        CfImpedance(G, w.Capaciteit[i], omega_us, w.ohm_re[i], w.ohm_im[i]);
        Progress(ui::Format("%s<Calculating C(f) at %f[p3] V from %f[w8p2e2] Hz to %f[w8p2e2] Hz: f = %f[w8p2e2] Hz",
                            Vshown, request.start, request.stop, f));
    }
    ScaleCfPoints(w, k);
    SimulationRecord* record = pointer_naar_huidige;
    if (record == nullptr) return 1;
    record->cfcolour = kl;
    // The record's arrays hold n entries; after a failed solve only the first k are filled.
    record->cf_as = w.f_as;
    record->cfcap = w.Capaciteit;
    record->cfcon = w.Geleidbaarheid;
    record->cfZre = w.ohm_re;
    record->cfZim = w.ohm_im;
    record->cfZmagn = w.ohm_ampl;
    record->cfZphase = w.ohm_phase;
    // The display gets conductance divided by angular frequency, so this has to follow the
    // assignment to `cfcon`. It stops at k because later frequencies were not solved.
    for (int i = 0; i < k; ++i) w.Geleidbaarheid[i] /= TWO_PI * w.f_as[i];
    if (k > 0 && cfDisplay.results != nullptr) cfDisplay.results(*record, w, k);
    return 1;
}
