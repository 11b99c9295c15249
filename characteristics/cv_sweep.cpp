// The C-V sweep: set-up, voltage loop with a small-signal solve per point, the merge into the I-V
// curve of the record, and the N(W) analysis with the stored C-V arrays.
#include "characteristics/cv_sweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "ac/ac_state.h"
#include "ac/small_signal.h"
#include "characteristics/bias_steps.h"
#include "characteristics/depletion_analysis.h"
#include "characteristics/equilibrium.h"
#include "characteristics/iv_parameters.h"
#include "characteristics/iv_sweep.h"
#include "characteristics/starting_points.h"
#include "grading/nw_epsilon.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/run_hooks.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "solver/solved_state.h"
#include "ui/analysis.h"
#include "ui/format.h"
#include "ui/ui.h"

// Runs a voltage sweep that solves the steady state at each bias, then a small-signal problem
// around it, and turns both into capacitance and doping data. calccv plans the voltages, moves the
// live state from point to point and fills the work arrays in SI units; a failure cuts the sweep
// and keeps the points before it. MergeIntoIVCurve, SortCVPoints and StoreCVResults then work on
// the same arrays and must keep that order, because the first gives voltages and currents their
// display sign in place and the last changes the units.
int CVConvergenceFailure = 1;
// calccv does not write this flag; it resets and sets only CVConvergenceFailure.
int FirstCVPointConvergenceFailure = 1;

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double MERGE_TOLERANCE = 1e-5;  // V
// These two limits also size the fixed arrays in afgeleide, so the clamps on points and order are
// what keep its window and coefficients within bounds.
constexpr int MAX_FIT_POINTS = 5;
constexpr int MAX_FIT_ORDER = 2;
const char* const kCVTitle = "While calculating C(V)...";

// Adding 0.0 turns a negative zero into a plain one, so that 0 V with signV = -1 is not printed as
// -0.
double Shown(double V) { return V * zonnecel.signV + 0.0; }

// A value the record may hold: what is not finite becomes 0.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// Exchange sort into ascending `key`, the same procedure for the voltages and their indices.
void SortWithIndices(std::vector<double>& key, std::vector<int>& positions) {
    const int n = static_cast<int>(key.size());
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (key[j] < key[i]) {
                // Both lists swap together, so positions[k] still tells where key[k] came from.
                // Equal keys may change their order: keys 2, 2, 1 end with positions 2, 1, 0.
                std::swap(key[i], key[j]);
                std::swap(positions[i], positions[j]);
            }
}

}  // namespace

CVWorkArrays::CVWorkArrays(int n, double constantEpsilon)
    : IVWorkArrays(n),
      mho_re(n),
      mho_im(n),
      Capaciteit(n),
      Geleidbaarheid(n),
      een_op_C2(n),
      SCL_Width(n),
      schijndotering(n),
      x_depletion_edge(n),
      eps_eff_W(n, constantEpsilon),
      eps_eff_N(n, constantEpsilon),
      slope(n) {}

CVAdmittance AdmittanceFromMedians(double medianRe, double medianIm, double amplitudeKT, double thermalVoltage,
                                   double omegaUs, const WorkPoint& point) {
    CVAdmittance y;
    // The current is divided by the signal voltage, which is amplitudeKT times the thermal
    // voltage: 0.5 A/m2 at amplitude 1 and 0.025 V gives 20 S/m2.
    double re = medianRe / amplitudeKT / thermalVoltage;
    double im = medianIm / amplitudeKT / thermalVoltage;
    if (point.shuntconductance == 1) re += point.Gsh;
    if (point.seriesresistance == 1) {
        const double d = re * re + im * im;
        if (d > 0.0) {
            // Y is inverted to an impedance, Rs is added to its real part, and the sum is inverted
            // back. With Y = 1 + 1j and Rs = 0.5 the impedance 0.5 - 0.5j becomes 1 - 0.5j, e is
            // 1.25 and the result is Y = 0.8 + 0.4j.
            const double zre = re / d + point.Rs;
            const double zim = -im / d;
            const double e = zre * zre + zim * zim;
            re = e > 0.0 ? zre / e : 0.0;
            im = e > 0.0 ? -zim / e : 0.0;
        } else {
            // The limit of 1/(Rs + 1/Y) for Y -> 0.
            re = 0.0;
            im = 0.0;
        }
    }
    y.Yre = re;
    y.Yim = im;
    y.C = omegaUs > 0.0 ? im / omegaUs : 0.0;
    // C = 0 is tested for directly; Finite also catches a C so small that its square underflows to
    // 0 and the quotient becomes infinite.
    y.oneOverC2 = y.C != 0.0 ? Finite(1.0 / (y.C * y.C)) : 0.0;
    return y;
}

int merge_IV_and_CV(int nIV, const double* ivVoltages, int nCV, const double* cvVoltages, int* index, int* source) {
    nCV = std::max(nCV, 0);
    if (ivVoltages == nullptr || nIV <= 0) {
        for (int k = 0; k < nCV; ++k) {
            index[k] = k;
            source[k] = 2;
        }
        return nCV;
    }
    std::vector<double> sorted_v_IV(ivVoltages, ivVoltages + nIV), sorted_v_CV(cvVoltages, cvVoltages + nCV);
    std::vector<int> sorted_IV_indices(static_cast<std::size_t>(nIV)), sorted_CV_indices(static_cast<std::size_t>(nCV));
    for (int k = 0; k < nIV; ++k) sorted_IV_indices[k] = k;
    for (int k = 0; k < nCV; ++k) sorted_CV_indices[k] = k;
    SortWithIndices(sorted_v_IV, sorted_IV_indices);
    SortWithIndices(sorted_v_CV, sorted_CV_indices);

    int count = 0;
    // Far below every real voltage, so the first point always passes the distance test.
    double last = -1e99;
    int a = 0, b = 0;
    const auto take = [&](double v, int position, int from) {
        // The distance is measured from the last point taken, not the last one seen: of 0, 0.8e-5
        // and 1.6e-5 V the middle one is dropped and the third is kept.
        if (std::fabs(v - last) <= MERGE_TOLERANCE) return;
        index[count] = position;
        source[count] = from;
        ++count;
        last = v;
    };
    // At a tie the I-V point goes first, so the C-V point is the one dropped. I-V voltages 0, 0.1
    // with C-V voltages 0.1, 0.2 give index 0, 1, 1 and source 1, 1, 2.
    while (a < nIV || b < nCV) {
        // The rest of either list passes the same test as the walk over both.
        const bool ivNext = b >= nCV || (a < nIV && sorted_v_CV[b] >= sorted_v_IV[a]);
        if (ivNext) {
            take(sorted_v_IV[a], sorted_IV_indices[a], 1);
            ++a;
        } else {
            take(sorted_v_CV[b], sorted_CV_indices[b], 2);
            ++b;
        }
    }
    return count;
}

int LocalFitPoints(const NWAnalysisSettings& settings) { return std::clamp(settings.points, 2, MAX_FIT_POINTS); }

int afgeleide(const double* x, const double* y, int n, const NWAnalysisSettings& settings, double* out) {
    const int m = LocalFitPoints(settings);
    if (n <= m) return 0;
    // A polynomial of order k needs k + 1 points, so a window of 2 points allows only a straight
    // line, whatever order the settings ask for.
    const int highest = std::min(MAX_FIT_ORDER, m - 1);
    const int orderEdge = std::clamp(settings.order_edge, 1, highest);
    const int orderMiddle = std::clamp(settings.order_middle, 1, highest);
    // Half the window, rounded down. For m = 3 a centred window runs from i - 1 to i + 1; for m =
    // 4 it runs from i - 2 to i + 1, one point more below i than above.
    const int h = m / 2;
    std::array<double, MAX_FIT_POINTS> X{}, Y{}, fitted{};
    std::array<double, MAX_FIT_ORDER + 1> c{};
    for (int i = 0; i < n; ++i) {
        int order = orderMiddle;
        if (i < h) {
            for (int j = 0; j < m; ++j) X[j] = x[j], Y[j] = y[j];
            order = orderEdge;
        } else if (i >= n - h) {
            // The last m points are taken in reverse; their order has no influence on a
            // least-squares fit.
            for (int j = 0; j < m; ++j) X[j] = x[n - 1 - j], Y[j] = y[n - 1 - j];
            order = orderEdge;
        } else {
            for (int j = 0; j < m; ++j) X[j] = x[i - h + j], Y[j] = y[i - h + j];
        }
        // A window with fewer distinct voltages than the fit's coefficients has no slope.
        int distinct = 0;
        bool finite = true;
        for (int j = 0; j < m; ++j) {
            finite = finite && std::isfinite(X[j]) && std::isfinite(Y[j]);
            bool seen = false;
            for (int k = 0; k < j; ++k) seen = seen || X[k] == X[j];
            if (!seen) ++distinct;
        }
        double s = 0.0;
        double mse = 0.0;
        // When a value is not finite, the voltages are too few or the fit fails, `s` stays 0, and
        // StoreCVResults then gives that point an apparent doping of 0.
        if (finite && distinct > order &&
            ui::PolyFit(X.data(), Y.data(), m, order, fitted.data(), c.data(), mse) == ui::ANALYSIS_OK) {
            double power = 1.0;
            // Differentiates the fitted polynomial at x[i], with the coefficients in ascending
            // order: c = 1, 3, 2 at x = 0.5 gives 3 + 2 * 2 * 0.5 = 5.
            for (int k = 1; k <= order; ++k) {
                s += k * c[k] * power;
                power *= x[i];
            }
        }
        out[i] = Finite(s);
    }
    return 1;
}

int StoreCVResults(SimulationRecord& record, CVWorkArrays& w, int n, const CalculationVariables& cv,
                   const NWAnalysisSettings& nw) {
    const MeshData& mesh = cv.mesh;
    const int K = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    const CalculationParameters* calc = cv.calcParas;
    record.cvepsilon.assign(static_cast<std::size_t>(K), 0.0);
    record.cvnet_doping.assign(static_cast<std::size_t>(K), 0.0);
    record.mesh = mesh;
    // Without calculation parameters the profiles keep the zeros assigned above, at the length of
    // the mesh.
    for (int j = 0; j < K && calc != nullptr; ++j) {
        record.cvepsilon[j] = calc->Eps_x[j];
        record.cvnet_doping[j] = calc->ND_x[j] - calc->NA_x[j];
    }
    record.cvthermalvoltage = calc != nullptr ? calc->kTq : 0.0;

    // This is the condition under which afgeleide computes slopes, so its return value need not be
    // tested further down.
    const int analysed = n > LocalFitPoints(nw) ? 1 : 0;
    if (analysed == 1) {
        record.nwsettings = nw;
        // A copy, so that the fallback to the constant permittivity applies to this analysis alone
        // while the record keeps the settings as requested.
        NWAnalysisSettings used = nw;
        double xj = 0.0;
        if (nw.epsilonMode != 0) {
            const LayerNodes nodes = NodesOfLayer(mesh, nw.layer);
            if (nodes.count == 0) {
                VELDOErrorMessage("N(W) analysis",
                                  ui::Format("%s<The junction layer (%i) names no layer of the present mesh: the "
                                             "junction is put at 0 and the constant permittivity is used for W "
                                             "and N.",
                                             nw.layer + 1));
                used.epsilonMode = 0;
            } else {
                // The junction lies at the first node of the layer for side -1 and at its last
                // node for any other side.
                xj = mesh.x_um[nw.side == -1 ? nodes.first : nodes.first + nodes.count - 1];
            }
        }
        record.cvxref = xj;
        // The slope is taken against the cell voltage, not the displayed v_as, and 1/C^2 is still
        // in SI units here. The windows use neighbouring elements, so the points must already be
        // in voltage order.
        afgeleide(w.v_cell.data(), w.een_op_C2.data(), n, nw, w.slope.data());
        for (int i = 0; i < n; ++i) {
            const double C = w.Capaciteit[i];
            double edge = 0.0, epsW = used.constant_epsilon;
            const double W = C != 0.0 ? SCL_WidthFrom1_C(C, used, xj, &edge, &epsW) : 0.0;
            w.SCL_Width[i] = Finite(W);
            w.x_depletion_edge[i] = C != 0.0 ? Finite(edge) : 0.0;
            w.eps_eff_W[i] = Finite(epsW);
            double epsN = used.constant_epsilon;
            // The width of this point must be stored before this call, which takes it as an
            // argument. A capacitance or slope of 0 gives a doping of 0 instead of a division by
            // zero.
            const double N = C != 0.0 && w.slope[i] != 0.0
                                 ? ApparentDopingFromMottSchottkySlope(
                                       w.slope[i], used, mesh, record.cvepsilon.data(), record.cvnet_doping.data(),
                                       record.cvthermalvoltage, w.SCL_Width[i], xj, &epsN)
                                 : 0.0;
            w.schijndotering[i] = Finite(N);
            w.eps_eff_N[i] = Finite(epsN);
        }
    }
    for (int i = 0; i < n; ++i) {
        // From F/m2 to nF/cm2, with 1/C^2 scaled to match: 1e-4 F/m2 becomes 10 nF/cm2, and its
        // 1/C^2 of 1e8 becomes 0.01. This has to follow the analysis above, which reads the SI
        // values.
        w.Capaciteit[i] *= 1e5;
        w.Geleidbaarheid[i] *= 1e-4;
        w.een_op_C2[i] /= 1e5 * 1e5;
    }
    const std::size_t size = static_cast<std::size_t>(n);
    // Only the first n elements are copied, because the work arrays are sized for the planned
    // points and a cut sweep leaves the rest unfilled; n = 0 empties the record's arrays.
    record.cv_as.assign(w.v_as.begin(), w.v_as.begin() + n);
    record.cvcap.assign(w.Capaciteit.begin(), w.Capaciteit.begin() + n);
    record.cvcon.assign(w.Geleidbaarheid.begin(), w.Geleidbaarheid.begin() + n);
    record.cvMott.assign(w.een_op_C2.begin(), w.een_op_C2.begin() + n);
    if (analysed == 1) {
        record.cvW.assign(w.SCL_Width.begin(), w.SCL_Width.begin() + n);
        record.cvN.assign(w.schijndotering.begin(), w.schijndotering.begin() + n);
        record.cvx.assign(w.x_depletion_edge.begin(), w.x_depletion_edge.begin() + n);
        record.cveps_eff_W.assign(w.eps_eff_W.begin(), w.eps_eff_W.begin() + n);
        record.cveps_eff_N.assign(w.eps_eff_N.begin(), w.eps_eff_N.begin() + n);
        record.cvslopeMottSchottky.assign(w.slope.begin(), w.slope.begin() + n);
    } else {
        // Without an analysis these arrays still get n elements, so all C-V arrays of the record
        // can be read with one index.
        record.cvW.assign(size, 0.0);
        record.cvN.assign(size, 0.0);
        record.cvx.assign(size, 0.0);
        record.cvslopeMottSchottky.assign(size, 0.0);
        record.cveps_eff_W.assign(size, nw.constant_epsilon);
        record.cveps_eff_N.assign(size, nw.constant_epsilon);
    }
    record.requests[REQUEST_CV].npoints = n;
    record.requests[REQUEST_CV].ndone = n;
    return analysed;
}

namespace {

// The converged points merged into the I-V curve of the record, stored as the I-V sweep stores its
// curve; returns the merged count. `w.v_as` and `w.dcstroom` are turned into displayed values.
// `vocbound` (V) bounds an extrapolated open-circuit voltage (see IVCurveConditions).
int MergeIntoIVCurve(SimulationRecord& record, CVWorkArrays& w, int nCV, double vocbound) {
    // The stored count is limited to the length of iv_as, so the merge cannot read past the end of
    // the curve.
    const int nIV =
        record.iv_as.empty() ? 0 : std::clamp(record.requests[REQUEST_IV].ndone, 0, int(record.iv_as.size()));
    for (int k = 0; k < nCV; ++k) {
        // The sign is changed in place to match the record's displayed voltages, which the merge
        // compares with. v_cell keeps the unflipped value; a second call on the same arrays would
        // undo the change when a sign is -1.
        w.v_as[k] *= zonnecel.signV;
        w.dcstroom[k] *= zonnecel.signJ;
    }
    std::vector<int> index(static_cast<std::size_t>(nIV + nCV)), source(static_cast<std::size_t>(nIV + nCV));
    const int nmerged = merge_IV_and_CV(nIV, record.iv_as.empty() ? nullptr : record.iv_as.data(), nCV, w.v_as.data(),
                                        index.data(), source.data());
    IVWorkArrays m(nmerged);
    for (int k = 0; k < nmerged; ++k) {
        const std::size_t i = static_cast<std::size_t>(index[k]);
        if (source[k] == 1) {
            m.v_as[k] = record.iv_as[i];
            // Falls back on the displayed voltage where the record has no rec_v_as for this point.
            m.v_cell[k] = i < record.rec_v_as.size() ? record.rec_v_as[i] : record.iv_as[i];
            for (const CurveComponent& c : kCurveComponents) {
                const std::vector<double>& a = record.*c.record;
                (m.*c.work)[k] = i < a.size() ? a[i] : 0.0;
            }
        } else {
            m.v_as[k] = w.v_as[i];
            m.v_cell[k] = w.v_as[i];
            for (const CurveComponent& c : kCurveComponents) (m.*c.work)[k] = (w.*c.work)[i];
        }
    }
    // Needed when the record had no I-V curve: merge_IV_and_CV then returns the C-V points in the
    // order of computation, which need not be ascending.
    SortCurveByVoltage(m, nmerged);
    CopyCurveToRecord(record, m, nmerged, nmerged);
    record.requests[REQUEST_IV].npoints = nmerged;
    record.requests[REQUEST_IV].ndone = nmerged;
    ScaleComponentsForDisplay(m, nmerged);
    const int found = nmerged >= 1 ? SimulatedIVParameters(m.v_as.data(), m.dcstroom.data(), nmerged, vocbound) : 0;
    if (nmerged >= 1 && runHooks.ivResults != nullptr) runHooks.ivResults(m, nmerged, found);
    return nmerged;
}

// Puts the n points of a sweep started inside its range into ascending displayed voltage.
void SortCVPoints(CVWorkArrays& w, int n) {
    // Arrays not listed here, such as the current components, mho_re and mho_im, stay in the order
    // of computation, so index i no longer means the same point in them. MergeIntoIVCurve reads
    // voltage and components with one index and therefore has to run before this.
    std::vector<double>* arrays[] = {&w.v_as,      &w.Capaciteit,     &w.Geleidbaarheid, &w.SCL_Width,
                                     &w.een_op_C2, &w.schijndotering, &w.v_cell};
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (w.v_as[j] < w.v_as[i])
                for (std::vector<double>* a : arrays) std::swap((*a)[i], (*a)[j]);
}

// Reports the cut of the sweep at point i: `first` what failed there, then where the sweep was cut,
// then `why` (the reason a state was refused) where there is one.
void ReportCut(const std::string& first, int i, const CVWorkArrays& w, const std::string& why = {}) {
    // The cut is reported at the last point kept, i - 1, which does not exist when the first point
    // fails.
    const std::string second = i == 0
                                   ? std::string("No C(V) point was calculated")
                                   : ui::Format("%s<C(V) calculation cut at V = %f[p6] Volt", Shown(w.v_cell[i - 1]));
    VELDOErrorMessage(kCVTitle, first + "\n" + second + (why.empty() ? "" : "\n" + why));
}

}  // namespace

int calccv(CalculationVariables* cv, MeasurementRequests& requests, int startCode) {
    MeasurementRequest& request = requests[REQUEST_CV];
    int restartIndex = -1;
    const int n = request.npoints;
    if (n > MAX_NUM_CALCULATION_STEPS) {
        VELDOErrorMessage("C-V sweep not calculated",
                          ui::Format("%s<There are more than MAX_NUM_CALCULATION_STEPS = %i C(V) points to calculate",
                                     MAX_NUM_CALCULATION_STEPS));
        return 0;
    }
    if (n < 2) {
        VELDOErrorMessage("C-V sweep not calculated", "There are fewer than 2 C(V) points to calculate");
        return 0;
    }
    if (!std::isfinite(wp.f) || wp.f <= 0.0) {
        VELDOErrorMessage("C-V sweep not calculated",
                          ui::Format("%s<The frequency of the working point (%g Hz) must be positive: no C(V) "
                                     "points are calculated",
                                     wp.f));
        return 0;
    }

    CVWorkArrays w(n, NW.constant_epsilon);
    CVConvergenceFailure = 0;
    request.ndone = 0;
    // The refusal of n < 2 keeps this divisor above 0. Five points from -0.2 to 0.2 V give a step
    // of 0.1 V.
    const double step = (request.stop - request.start) / (n - 1);
    for (int i = 0; i < n; ++i) w.v_cell[i] = request.start + i * step;
    const std::array<double, MAX_NUM_LAYERS> factors = CurrentFactors(cv->calcParas->numberoflayers);

    // These two start codes begin at a stored state that may lie inside the range. The voltages
    // are then reordered around it, and restartIndex marks the point at which the stored state is
    // loaded a second time.
    const bool twoBranches = startCode == START_FROM_SHORT_CIRCUIT || startCode == START_FROM_WORKING_POINT;
    const double known = startCode == START_FROM_SHORT_CIRCUIT ? 0.0 : wp.V;
    const CalculationVariables* stored = startCode == START_FROM_SHORT_CIRCUIT ? &kortsluitcv : &werkpuntcv;
    if (twoBranches) {
        ReorderVoltagesAroundStartVoltage(w.v_cell.data(), n, known, restartIndex);
        ReturnToAKnownStartingPoint(cv, stored, 1);
        // The stored state belongs to the voltage `known`, so it is stepped to the first voltage
        // of the sweep before the loop starts.
        volgende_iv_punt(cv, known, w.v_cell[0], 2);
    }
    // These are shared variables, not locals, and the small-signal solve gets no frequency
    // argument, so they are set before the loop. The same amplitude and omega_us later convert the
    // solved current to an admittance; 1000 Hz gives an omega_us of about 6283 rad/s.
    amplitude = 1.0;
    omega_us = TWO_PI * wp.f;
    omega = omega_us * schaal.time;

    // The median's work space, made once for the whole sweep.
    std::vector<double> medianWork(MAX_NUM_MESHPOINTS);
    for (int i = 0; i < n && CVConvergenceFailure == 0; ++i) {
        // Leaving here skips the merge and the storing below, so the record does not change,
        // although request.ndone keeps the number of points already solved.
        if (const int answer = PauseCheckpoint(ebpanelhandle); answer != PAUSE_CONTINUE) return answer;
        StatusMessage(STATUS_CALCULATING);
        ForgetRefusedState();
        // Point 0 needs no step: the live state must already be at v_cell[0], brought there above
        // or, for the other start code, by the caller.
        if (i > 0) {
            if (twoBranches && i == restartIndex) {
                // The previous point belongs to the other branch, so the second branch starts from
                // the stored state again instead of stepping across the whole range.
                ReturnToAKnownStartingPoint(cv, stored, 1);
                volgende_iv_punt(cv, known, w.v_cell[i], 2);
            } else {
                volgende_iv_punt(cv, w.v_cell[i - 1], w.v_cell[i], 2);
            }
        }
        if (CONVERGENTIEFALING == 0) {
            RedrawSolvedState(cv, 0);
            // A state whose current disagrees with its own terms is no solution to store.
            RefuseAnInconsistentState(cv);
        }
        // Copied only after the consistency check, so that a refused state cuts the sweep just as
        // a failed solve does.
        CVConvergenceFailure = CONVERGENTIEFALING == 1 ? 1 : 0;
        if (CVConvergenceFailure == 1) {
            ReportCut(ui::Format("%s<Convergence failure at V = %f[p6] Volt", Shown(w.v_cell[i])), i, w,
                      RefusedStateSentence(6));
            ui::ProcessDrawEvents();
            break;
        }
        ui::ProcessDrawEvents();

        // The direct-current values are held in `p` until the small-signal solve has succeeded, so
        // a point that fails there adds nothing to the work arrays.
        const IVPointValues p = ExtractIVPoint(*cv, w.v_cell[i], factors);
        if (runHooks.minorityLabels != nullptr)
            runHooks.minorityLabels(p.leftMinorityIsHoles, p.rightMinorityIsElectrons);
        // A point whose small-signal solve fails is not stored: the sweep is cut before it.
        if (calculate_small_signal_ac(*cv, 0) != 0) {
            CVConvergenceFailure = 1;
            ReportCut(ui::Format("%s<Small-signal solve failed at V = %f[p6] Volt", Shown(w.v_cell[i])), i, w);
            break;
        }
        request.ndone = i + 1;
        StoreIVPoint(w, i, p);
        w.TotalRec[i] = 0.1 * p.bulkRec + 0.1 * p.interfaceRec + p.leftMinority + p.rightMinority;

        // The medians over the nodes the state has now, whatever the mesh refinement made of them.
        const int N = std::clamp(cv->mesh.N, 1, MAX_NUM_MESHPOINTS);
        // A median is not shifted by a few outlying nodes, as a mean would be.
        double re = 0.0, im = 0.0;
        ui::Median(del_j_tot_re.data(), N, re, medianWork.data());
        ui::Median(del_j_tot_im.data(), N, im, medianWork.data());
        const CVAdmittance y = AdmittanceFromMedians(re, im, amplitude, cv->calcParas->kTq, omega_us, wp);
        w.mho_re[i] = y.Yre;
        w.mho_im[i] = y.Yim;
        // The same value as mho_re for now; StoreCVResults later scales this array to S/cm2 and
        // leaves mho_re in S/m2.
        w.Geleidbaarheid[i] = y.Yre;
        w.Capaciteit[i] = y.C;
        w.een_op_C2[i] = y.oneOverC2;
        if (runHooks.cvPoint != nullptr) runHooks.cvPoint(i, request.start, request.stop, w.v_cell[i]);
    }

    // Counts the points that passed both solves. It can be 0 after a failure at the first point:
    // the merge then has only the old I-V points, and the C-V arrays are stored empty.
    const int nCV = request.ndone;
    if (pointer_naar_huidige != nullptr) {
        SimulationRecord& record = *pointer_naar_huidige;
        // The old plot handle and the presence of a curve are read before the merge, which
        // replaces the curve they describe.
        const int oldPlot = record.ivplothandle;
        const bool hadCurve = !record.iv_as.empty();
        if (hadCurve && runHooks.removeIVCurve != nullptr) runHooks.removeIVCurve(oldPlot);
        if (hadCurve) record.ivplothandle = -2;
        record.cvNcolour = kl;  // the N(W) curve keeps the colour of the calculation
        MergeIntoIVCurve(record, w, nCV, OpenCircuitVoltageBound(*cv));
        // Sorting relies on the display sign that the merge has just given v_as. A sweep with one
        // branch keeps its planned order.
        if (twoBranches) SortCVPoints(w, nCV);
        const int analysed = StoreCVResults(record, w, nCV, *cv, NW);
        // Called after StoreCVResults, so the hook receives display units and, through `analysed`,
        // learns whether N(W) data exist.
        if (runHooks.cvResults != nullptr)
            runHooks.cvResults(w.v_as.data(), w.Capaciteit.data(), w.een_op_C2.data(), w.Geleidbaarheid.data(), nCV,
                               analysed);
    }
    ui::ProcessDrawEvents();
    // A cut sweep returns 1 as well; callers tell it from a complete one by CVConvergenceFailure
    // or request.ndone.
    return 1;
}
