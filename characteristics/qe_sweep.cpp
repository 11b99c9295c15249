// The QE sweep: probe and combined light, one solve per wavelength, the record's QE curve and its
// display quantities.
#include "characteristics/qe_sweep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "characteristics/qe_probe.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/curve_math.h"
#include "model/defect.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/run_flags.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "optics/filters.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "physics/bernoulli.h"
#include "solver/mesh_refinement.h"
#include "solver/solved_state.h"
#include "ui/format.h"
#include "ui/ui.h"

int QEConvergenceFailure = 0;
QEDisplay qeDisplay;

namespace {

constexpr double PHOTON_ENERGY = 1239.977;  // eV nm
constexpr double CHARGE = 1.602e-19;        // C
constexpr const char* kTitle = "While calculating QE...";

class ProbeShare;

// The bias light and the probe of the sweep under way, whose generations make up the combined light
// once the mesh has been refined.
thread_local const GenerationParameters* sweepBias = nullptr;
thread_local ProbeShare* sweepProbe = nullptr;

bool Positive(double v) { return std::isfinite(v) && v > 0.0; }

// The request and the probe intensity as the sweep can use them; otherwise the refusal.
bool RequestIsUsable(const MeasurementRequest& r, const GenerationParameters& bias) {
    if (r.npoints < 2 || r.npoints > MAX_NUM_CALCULATION_STEPS) {
        VELDOErrorMessage(kTitle, ui::Format("%s<A QE sweep takes 2 to %i points, not %i: it is not calculated.",
                                             MAX_NUM_CALCULATION_STEPS, r.npoints));
        return false;
    }
    if (!Positive(r.start) || !Positive(r.stop)) {
        VELDOErrorMessage(kTitle, ui::Format("%s<The wavelength %f[p2] nm is not a positive number: no QE curve was "
                                             "calculated.",
                                             Positive(r.start) ? r.stop : r.start));
        return false;
    }
    if (bias.QEmode == 0 && !Positive(bias.incidentpower)) {
        VELDOErrorMessage(kTitle, ui::Format("%s<The probe power %f[p3e2] W/m2 is not a positive number: no QE curve "
                                             "was calculated.",
                                             bias.incidentpower));
        return false;
    }
    if (bias.QEmode != 0 && !Positive(bias.numberofphotons)) {
        VELDOErrorMessage(kTitle, ui::Format("%s<The probe photon flux %f[p3e2] /m2s is not a positive number: no QE "
                                             "curve was calculated.",
                                             bias.numberofphotons));
        return false;
    }
    return true;
}

// The optical capture tables of the calculation set copied again from the input set, in the
// calculation's cross-section unit, and resampled on the grid `lambda` of `n` wavelengths.
void CaptureTablesOnGrid(CalculationParameters& calc, const double* lambda, int n) {
    const int layers = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) {
        const LayerParameters& layer = parameterset1.cellParas.layer[l];
        const double sigma = schaal.sigma[l];
        const int defects = std::clamp(layer.srhteller, 0, MAX_NUM_DEFECTS);
        for (int d = 0; d < defects; ++d)
            for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
                BulkRecombinationParameters& level = calc.srh[l][d][k];
                const BulkRecombinationParameters& source = layer.srh[d][k];
                CopyOpticalCaptureProperties(&level.optCaptElectrons, &source.optCaptElectrons);
                CopyOpticalCaptureProperties(&level.optCaptHoles, &source.optCaptHoles);
                for (OpticalCaptureProperties* table : {&level.optCaptElectrons, &level.optCaptHoles}) {
                    const std::size_t m =
                        std::min(static_cast<std::size_t>(std::max(table->npoints, 0)), table->sigmas.size());
                    for (std::size_t j = 0; j < m; ++j) table->sigmas[j] /= sigma;
                }
                InterpolateOpticalCaptureProperties(&level.optCaptElectrons, lambda, n);
                InterpolateOpticalCaptureProperties(&level.optCaptHoles, lambda, n);
            }
    }
}

// The probe and combined sets of one sweep; on the way out the state's references are restored
// and, with optical capture, the capture tables go back onto the bias grid.
class SweepLights {
public:
    explicit SweepLights(CalculationVariables* cv)
        : cv_(cv),
          bias_(cv->gpBias != nullptr ? cv->gpBias : cv->gp),
          probe_(std::make_unique<GenerationParameters>()),
          total_(std::make_unique<GenerationParameters>()) {}
    ~SweepLights() {
        SetSummedGeneration(nullptr, nullptr);
        sweepBias = nullptr;
        sweepProbe = nullptr;
        cv_->gpProbe = nullptr;
        cv_->gp = bias_;
        if (onCombinedGrid_ && cv_->calcParas != nullptr)
            CaptureTablesOnGrid(*cv_->calcParas, bias_->lambda.data(),
                                std::min(bias_->nlambda, static_cast<int>(bias_->lambda.size())));
        FreeGenerationParameters(probe_.get());
        FreeGenerationParameters(total_.get());
    }
    SweepLights(const SweepLights&) = delete;
    SweepLights& operator=(const SweepLights&) = delete;

    GenerationParameters* bias() const { return bias_; }
    GenerationParameters* probe() const { return probe_.get(); }
    GenerationParameters* total() const { return total_.get(); }
    void CaptureOnCombinedGrid() {
        onCombinedGrid_ = true;
        CaptureTablesOnGrid(*cv_->calcParas, total_->lambda.data(), total_->nlambda);
    }

private:
    CalculationVariables* cv_;
    GenerationParameters* bias_;
    std::unique_ptr<GenerationParameters> probe_;
    std::unique_ptr<GenerationParameters> total_;
    bool onCombinedGrid_ = false;
};

void Progress(const std::string& text) {
    if (SuppressDisplayUpdating != 0) return;
    StatusMessage(STATUS_CALCULATING);
    if (qeDisplay.progress != nullptr) qeDisplay.progress(text);
}

// The record's curve: n entries, the first k computed.
void StoreCurve(const std::vector<double>& lambda, const std::vector<double>& response, int k) {
    if (qeDisplay.label != nullptr) qeDisplay.label();
    SimulationRecord* record = pointer_naar_huidige;
    if (record != nullptr) {
        const std::size_t n = lambda.size();
        record->qe_as.assign(n, 0.0);
        record->hv_as.assign(n, 0.0);
        record->qe.assign(n, 0.0);
        for (int i = 0; i < k; ++i) {
            record->qe_as[i] = lambda[i];
            record->hv_as[i] = PHOTON_ENERGY / lambda[i];
            record->qe[i] = response[i];
        }
        record->qecolour = kl;
        record->requests[REQUEST_QE].ndone = k;
        if (k > 0 && qeDisplay.results != nullptr) qeDisplay.results(*record, k);
    }
    if (qeDisplay.measurements != nullptr) qeDisplay.measurements();
}

// The probe's fluxes and generation with only the probe's own wavelength formed: every other
// wavelength carries no light, and its flux block stays 0 (as the whole optics gives it).
class ProbeShare {
public:
    void Light(CalculationVariables* cv, GenerationParameters* probe, int m) {
        if (m < 0) {
            probe->G.fill(0.0);
            return;
        }
        const std::size_t N = static_cast<std::size_t>(std::clamp(cv->mesh.N, 0, MAX_NUM_MESHPOINTS));
        const std::size_t n = static_cast<std::size_t>(std::max(probe->nlambda, 0));
        if (probe->flux.size() != N * n || lit_ < 0) {
            probe->flux.assign(N * n, 0.0);
        } else {
            std::fill_n(probe->flux.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(lit_) * N), N, 0.0);
        }
        lit_ = m;
        CalculateFluxesEverywhere(cv, probe, m, 0);
        CalculateGeneration(cv, probe);
    }

    // The light of the wavelength lit last, formed again (on a new mesh).
    void Again(CalculationVariables* cv, GenerationParameters* probe) { Light(cv, probe, lit_); }

private:
    int lit_ = -1;
};

// The combined light of a wavelength on a new mesh: the probe's light formed again, and the bias
// light's generation plus the probe's (the fluxes add up, so do the generations).
void SumOfBiasAndProbe(CalculationVariables& cv, GenerationParameters& total) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const GenerationParameters* bias = sweepBias;
    GenerationParameters* probe = cv.gpProbe;
    total.G.fill(0.0);
    total.generation.clear();
    total.flux.clear();
    if (bias == nullptr || probe == nullptr || sweepProbe == nullptr) return;
    sweepProbe->Again(&cv, probe);
    for (int k = 0; k < N; ++k) total.G[k] = bias->G[k] + probe->G[k];
}

// The combined light with the probe off, kept for the sweep: the light of every wavelength but the
// probe's is the same at each wavelength (without optical capture by the levels, which makes the
// fluxes depend on the state), so that only the probe's wavelength needs its fluxes again. On the
// mesh the sweep starts on, the generation is that of the bias light on the combined grid with the
// probe's share added; once a solve has refined the mesh (the refinement forms the bias light's
// generation on the new nodes, and the probe's), it is the bias light's generation plus the probe's.
class BiasShare {
public:
    // Lays the bias light out on the combined grid; false when it cannot be kept (optical capture,
    // a given generation profile).
    bool Prepare(CalculationVariables* cv, const GenerationParameters* bias, const GenerationParameters* probe,
                 GenerationParameters* total) {
        if (IPV_Mode == 1 || Generation_Mode != 0) return false;
        AddIncomingFluxes(bias, probe, total);  // the probe is dark yet
        CalculateFluxes(cv, total, 0);
        CalculateGeneration(cv, total);
        incoming_ = total->incomingFlux_us;
        G_ = total->G;
        mesh_ = cv->mesh.x_m;
        N_ = cv->mesh.N;
        sweepBias = bias;
        SetSummedGeneration(total, SumOfBiasAndProbe);
        return true;
    }
    // The combined light with the probe's flux `probeFlux` added at grid entry `j`; the probe's own
    // record holds its light.
    void Light(CalculationVariables* cv, GenerationParameters* total, int j, double probeFlux) {
        total->incomingFlux_us[j] = incoming_[j] + probeFlux;
        j_ = j;
        if (summed_) {
            for (int k = 0, N = std::clamp(cv->mesh.N, 0, MAX_NUM_MESHPOINTS); k < N; ++k)
                total->G[k] = sweepBias->G[k] + cv->gpProbe->G[k];
            return;
        }
        const int N = std::clamp(cv->mesh.N, 0, MAX_NUM_MESHPOINTS);
        const std::size_t at = static_cast<std::size_t>(j) * static_cast<std::size_t>(N);
        saved_.assign(total->flux.begin() + at, total->flux.begin() + at + N);
        CalculateFluxesEverywhere(cv, total, j, 0);
        // The probe's own generation, as the mean over each node's box like the bias light's.
        added_.fill(0.0);
        for (int k = 0; k < N; ++k) {
            const AbsorptionRow& alfa = total->alfa[k];
            if (static_cast<std::size_t>(j) < alfa.size()) added_[k] = alfa[j] * (total->flux[at + k] - saved_[k]);
        }
        GenerationBoxMeans(cv->mesh, added_);
        total->G = G_;
        for (int k = 0; k < N; ++k) total->G[k] += added_[k];
    }
    // The probe's light taken away again; after a solve that refined the mesh the light of every
    // later wavelength is the sum of the two records.
    void Dark(const CalculationVariables* cv, GenerationParameters* total) {
        if (j_ < 0) return;
        total->incomingFlux_us[j_] = incoming_[j_];
        const std::size_t N = static_cast<std::size_t>(std::clamp(cv->mesh.N, 0, MAX_NUM_MESHPOINTS));
        if (cv->mesh.N != N_ || cv->mesh.x_m != mesh_ ||
            total->flux.size() != N * static_cast<std::size_t>(std::max(total->nlambda, 0))) {
            // A refinement that took a given profile has not formed the bias light's generation.
            if (wp.generationspecified == 1) {
                lost_ = true;
                j_ = -1;
                return;
            }
            summed_ = true;
        }
        if (!summed_) {
            const std::size_t at = static_cast<std::size_t>(j_) * saved_.size();
            std::copy(saved_.begin(), saved_.end(), total->flux.begin() + at);
            total->G = G_;
        }
        j_ = -1;
    }

    // True once the light cannot be kept any longer: every later wavelength forms it whole.
    bool Lost() const { return lost_; }

private:
    std::vector<double> incoming_;
    std::array<double, MAX_NUM_MESHPOINTS> G_{};
    std::array<double, MAX_NUM_MESHPOINTS> added_{};
    std::array<double, MAX_NUM_MESHPOINTS> mesh_{};
    std::vector<double> saved_;
    int N_ = 0;
    int j_ = -1;
    bool summed_ = false;
    bool lost_ = false;
};

}  // namespace

void calcqe(CalculationVariables* cv, MeasurementRequest& request, int sign, double Jwp) {
    request.ndone = 0;
    SweepLights lights(cv);
    GenerationParameters* bias = lights.bias();
    if (!RequestIsUsable(request, *bias)) return;
    QEConvergenceFailure = cv->iter_all == -1 ? 1 : 0;
    const int n = request.npoints;
    GenerationParameters* probe = lights.probe();
    GenerationParameters* total = lights.total();
    cv->gpProbe = probe;
    cv->gp = total;

    InitialiseGenerationParameters(probe, bias);
    probe->nlambda = n;
    probe->lambda.resize(n);
    for (int i = 0; i < n; ++i) probe->lambda[i] = request.start + (request.stop - request.start) * i / (n - 1);
    probe->watt_lambda.assign(n, 0.0);
    probe->incomingFlux_us.assign(n, 0.0);
    InitialiseGenerationParameters(total, bias);
    AddSpectra(bias, probe, total);
    if (IPV_Mode == 1) lights.CaptureOnCombinedGrid();
    std::fill(total->watt_lambda.begin(), total->watt_lambda.end(), 0.0);
    const int nb =
        std::min({bias->nlambda, static_cast<int>(bias->lambda.size()), static_cast<int>(bias->watt_lambda.size())});
    for (int j = 0; j < total->nlambda; ++j)
        for (int b = 0; b < nb; ++b)
            if (bias->lambda[b] == total->lambda[j]) total->watt_lambda[j] = bias->watt_lambda[b];
    std::vector<double> response(n, 0.0);
    if (bepaal_alfa(cv, total) < 0 || bepaal_alfa(cv, probe) < 0) QEConvergenceFailure = 1;
    BerekenFilterSpectra(total, &parameterset1);
    BerekenFilterSpectra(probe, &parameterset1);

    const int layers = std::clamp(cv->calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    BiasShare share;
    ProbeShare probeShare;
    bool fast = QEConvergenceFailure == 0 && share.Prepare(cv, bias, probe, total);
    if (fast) sweepProbe = &probeShare;
    int done = 0;
    for (int i = 0; i < n && QEConvergenceFailure == 0; ++i) {
        fast = fast && !share.Lost();
        const double lambda = probe->lambda[i];
        Progress(ui::Format("%s< QE at %f[p6] Volt, from %f[w8p2] to %f[w8p2] nm: %f[p6] nm", ShownVoltage(wp.V, 6),
                            request.start, request.stop, lambda));
        double P = 0.0, Phi = 0.0;
        if (bias->QEmode == 0) {
            P = bias->incidentpower;
            Phi = P * PHOTON_CONVERSION * lambda;
        } else {
            Phi = bias->numberofphotons;
            P = Phi / PHOTON_CONVERSION / lambda;
        }
        AddPower(probe, lambda, P);
        CalculateIncomingFluxes(cv, probe, PHOTON_CONVERSION, INCOMING_QE_PROBE);
        // The probe's power sits on the first of equal grid entries.
        const int lit = static_cast<int>(std::find(probe->lambda.begin(), probe->lambda.begin() + n, lambda) -
                                         probe->lambda.begin());
        if (fast) {
            probeShare.Light(cv, probe, lit);
        } else {
            CalculateFluxes(cv, probe, 0);
            CalculateGeneration(cv, probe);
        }
        const auto j = std::lower_bound(total->lambda.begin(), total->lambda.end(), lambda) - total->lambda.begin();
        if (fast) {
            // The probe's flux at its wavelength.
            double probeFlux = 0.0;
            for (int m = 0; m < n; ++m)
                if (probe->lambda[m] == lambda) probeFlux += probe->incomingFlux_us[m];
            share.Light(cv, total, static_cast<int>(j), probeFlux);
        } else {
            AddIncomingFluxes(bias, probe, total);
            CalculateFluxes(cv, total, Generation_Mode);
            if (Generation_Mode == 0)
                CalculateGeneration(cv, total);
            else
                AddQEGeneration(bias, probe, total);
        }
        InterpolateAndCopy(cv->psi.data(), werkpuntcv.psi.data(), cv->mesh, werkpuntcv.mesh, layers);
        InterpolateAndCopy(cv->u.data(), werkpuntcv.u.data(), cv->mesh, werkpuntcv.mesh, layers);
        InterpolateAndCopy(cv->v.data(), werkpuntcv.v.data(), cv->mesh, werkpuntcv.mesh, layers);
        update_psivar(*cv);
        onder_belichting(cv);
        QEConvergenceFailure = CONVERGENTIEFALING == 1 ? 1 : 0;
        if (QEConvergenceFailure == 0) {
            done = i + 1;
            request.ndone = done;
            // The current is taken from the profile the solve saw.
            RedrawSolvedState(cv, -2);
            response[i] = -1000.0 * sign * (cv->J_median - Jwp) / (CHARGE * Phi);
        }
        if (Generation_Mode != 0) RemoveQEGeneration(bias, probe, total);
        if (fast) share.Dark(cv, total);
        AddPower(probe, lambda, -P);
        if (QEConvergenceFailure == 1) {
            const std::string text =
                i > 0 ? ui::Format(
                            "%s<Convergence failure at lambda = %f[p2] nm.\nQE calculation cut at lambda = "
                            "%f[p2] nm.",
                            lambda, probe->lambda[i - 1])
                      : ui::Format("%s<Convergence failure at lambda = %f[p2] nm.\nNo QE calculation was done", lambda);
            VELDOErrorMessage(kTitle, text);
            break;
        }
        ui::ProcessDrawEvents();
    }
    StoreCurve(probe->lambda, response, done);
}

void QEPlotData(const std::vector<double>& qe_as, const std::vector<double>& hv_as, const std::vector<double>& qe,
                int k, int quantity, int abscissa, int absolute, std::vector<double>& x, std::vector<double>& y) {
    k = std::clamp(k, 0, static_cast<int>(std::min({qe_as.size(), hv_as.size(), qe.size()})));
    x.assign(k, 0.0);
    y.assign(k, 0.0);
    for (int i = 0; i < k; ++i) x[i] = abscissa == 0 ? hv_as[i] : qe_as[i];
    double largest = -1e99;
    for (int i = 0; i < k; ++i) largest = std::max(largest, qe[i]);
    if (quantity == QE_DERIVATIVE_LAMBDA || quantity == QE_DERIVATIVE_HV) {
        MathDifferentiate(y.data(), x.data(), qe.data(), k);
        for (double& v : y) v *= 0.01;
    } else {
        for (int i = 0; i < k; ++i) {
            const double q = qe[i];
            const double hv = hv_as[i];
            switch (quantity) {
                case QE_SQUARED: y[i] = 0.0001 * q * q; break;
                case QE_HV_TIMES_QE: y[i] = 0.01 * q * hv; break;
                case QE_HV_TIMES_QE_SQUARED: y[i] = 0.0001 * q * hv * q * hv; break;
                case QE_FRACTION: y[i] = 0.01 * q; break;
                // A curve with no positive QE has nothing to normalise to.
                case QE_NORMALISED: y[i] = largest > 0.0 ? q / largest : 0.0; break;
                case QE_SPECTRAL_RESPONSE: y[i] = 0.01 * q / hv; break;
                default: y[i] = q; break;
            }
        }
    }
    if (absolute != 0)
        for (double& v : y) v = std::fabs(v);
}
