/*
 * Computes a model's curve y(x) and turns it into the quantities wanted on the two axes.
 * CalculateBasicModelXY picks the spectrum, generation or absorption routine by the model's kind
 * and then removes negative positions, and ComputeModelCurve wraps it and passes the points kept
 * through ModelCurveQuantity. The absorption branch takes its parameters from the shared working
 * table ActualModelParameters, not from the model passed in, so that table must be loaded before
 * an absorption curve is asked for.
 */
#include "optics/model_curves.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "model/error_log.h"
#include "model/model_table.h"
#include "optics/absorption_models.h"

namespace {

// Keeps the points with x >= 0 in order; a dropped point followed by one with x > 0 leaves a point
// at x = 0 interpolated between the two. Returns the number of points kept.
int DropNegativePositions(double* x, double* y, int n) {
    // The arrays are compacted in place: each pass writes at most one point, so kept never passes
    // i and x[i + 1] is still unread input.
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (x[i] >= 0.0) {
            x[kept] = x[i];
            y[kept] = y[i];
            ++kept;
        } else if (i + 1 < n && x[i + 1] > 0.0) {
            // Computed before the writes below, which may land on point i itself. Points (-1, 4)
            // and (3, 8) give (1 * 8 + 3 * 4) / 4 = 5 at x = 0.
            const double y0 = ((0.0 - x[i]) * y[i + 1] + (x[i + 1] - 0.0) * y[i]) / (x[i + 1] - x[i]);
            x[kept] = 0.0;
            y[kept] = y0;
            ++kept;
        }
    }
    return kept;
}

bool IsModelOfKind(int number, int kind) { return ModelNumberToKind(number) == kind; }

}  // namespace

bool CalculateAbsorptionModelXY(double* x, double* y, int n) {
    if (n < 2) {
        VELDOErrorMessage("Absorption model not calculated",
                          "at least 2 points are needed");
        return false;
    }
    // The wavelength range starts as the single value 200 nm and is only ever widened by the
    // submodels in use; a background alone makes it 200 to 1000 nm.
    double lambdaLow = 200.0;
    double lambdaHigh = 200.0;
    auto widenForGap = [&](double gap) {
        // Written as a negation so that a NaN gap is turned away too.
        if (!(gap > 0.0)) return;  // no finite gap wavelength
        const double lambdaG = MODEL_HC / gap;
        lambdaLow = std::min(lambdaLow, 0.5 * lambdaG);
        lambdaHigh = std::max(lambdaHigh, lambdaG + 10.0);
    };
    for (int i = 0; i < NUMBER_OF_ABSORPTION_SUBMODELS; ++i) {
        const ModelParameters& row = ActualModelParameters[AbsorptionIndexToModelIndex(i)];
        if (row.inuse == 0) continue;
        switch (row.modelnumber) {
            case ABSMODEL_BACKGROUND: lambdaHigh = std::max(lambdaHigh, 1000.0); break;
            case ABSMODEL_CONSTANT:
            case ABSMODEL_SQRT: widenForGap(row.values[4]); break;
            case ABSMODEL_POWER1:
            case ABSMODEL_POWER2: widenForGap(PowerLawGap(row)); break;
            case ABSMODEL_TAIL: {
                // The tail extends the range reached by the rows before it, so the row order
                // matters. The floor of 0.1 keeps the energy positive and the wavelength finite.
                const double E = std::max(MODEL_HC / lambdaHigh - 5.0 * row.values[0], 0.1);
                const double lambdaT = MODEL_HC / E;
                lambdaLow = std::min(lambdaLow, 0.5 * lambdaT);
                lambdaHigh = std::max(lambdaHigh, lambdaT);
                break;
            }
            default: break;
        }
    }
    // Evenly spaced in photon energy, wavelengths ascending.
    const double eHigh = MODEL_HC / lambdaLow;
    const double eLow = MODEL_HC / lambdaHigh;
    // Point 0 falls on lambdaLow and point n - 1 on lambdaHigh; n = 1 would divide zero by zero.
    // For 200 to 1000 nm and n = 5 the middle point lies at 333 nm, not 600.
    for (int i = 0; i < n; ++i) x[i] = (n - 1) * MODEL_HC / (eLow * i + eHigh * (n - 1 - i));
    // The above-gap absorption, then the tail joined to it, then the background, once.
    for (int i = 0; i < n; ++i) y[i] = CalculateAboveGapAbsorptionFromModel(x[i]);
    AddSubbandgapAbsorption(x, y, n);
    AddBackgroundAbsorption(x, y, n);
    return true;
}

void CalculateBasicModelXY(ModelParameters* model, std::vector<double>& x, std::vector<double>& y) {
    if (model == nullptr) return;
    const int kind = model->kind;
    // A number of another kind leaves the arrays and npointsmade as the caller set them.
    if (kind == MODELKIND_SPECTRUM && !IsModelOfKind(model->modelnumber, MODELKIND_SPECTRUM)) return;
    if (kind == MODELKIND_GENERATION && !IsModelOfKind(model->modelnumber, MODELKIND_GENERATION)) return;

    const int n = model->npoints;
    if (n <= 0) {
        model->npointsmade = 0;
        return;
    }
    const std::size_t size = static_cast<std::size_t>(n);
    // The arrays only grow, so entries beyond npointsmade can hold leftovers and must not be read
    // as points.
    if (x.size() < size) x.resize(size, 0.0);
    if (y.size() < size) y.resize(size, 0.0);

    // Stays true when no routine applies, such as absorption model number -1; the arrays then pass
    // through as they came in.
    bool computed = true;
    if (kind == MODELKIND_SPECTRUM)
        computed = CalculateSpectrumModelXY(*model, x.data(), y.data(), n);
    else if (kind == MODELKIND_GENERATION)
        computed = CalculateGenerationModelXY(*model, x.data(), y.data(), n);
    else if (kind == MODELKIND_ABSORPTION && model->modelnumber != -1)
        computed = CalculateAbsorptionModelXY(x.data(), y.data(), n);

    model->npointsmade = computed ? DropNegativePositions(x.data(), y.data(), n) : 0;
}

// Unknown codes give zeros. The cumulative quantities are trapezoid sums that begin at 0: x = 0, 2
// with y = 3, 5 gives a power of 0, 8.
std::vector<double> ModelCurveQuantity(int code, const double* x, const double* y, int n) {
    const std::size_t size = static_cast<std::size_t>(std::max(n, 0));
    std::vector<double> q(size, 0.0);
    if (n <= 0) return q;
    switch (code) {
        case MODELAXIS_WAVELENGTH:
        case MODELAXIS_POSITION_UM: std::copy(x, x + n, q.begin()); break;
        case MODELAXIS_PHOTON_ENERGY:
            for (int i = 0; i < n; ++i) q[static_cast<std::size_t>(i)] = MODEL_HC / x[i];
            break;
        case MODELAXIS_POSITION_NM:
            for (int i = 0; i < n; ++i) q[static_cast<std::size_t>(i)] = 1000.0 * x[i];
            break;
        case MODELAXIS_POWER_SPECTRUM:
        case MODELAXIS_GENERATION:
        case MODELAXIS_ALPHA_PER_CM: std::copy(y, y + n, q.begin()); break;
        case MODELAXIS_PHOTONFLUX_SPECTRUM:
            for (int i = 0; i < n; ++i) q[static_cast<std::size_t>(i)] = PHOTONS_PER_JOULE_NM * y[i] * x[i];
            break;
        case MODELAXIS_CUMULATIVE_POWER:
            for (int i = 1; i < n; ++i)
                q[static_cast<std::size_t>(i)] =
                    q[static_cast<std::size_t>(i - 1)] + 0.5 * (y[i] + y[i - 1]) * (x[i] - x[i - 1]);
            break;
        case MODELAXIS_CUMULATIVE_PHOTONFLUX:
            for (int i = 1; i < n; ++i)
                q[static_cast<std::size_t>(i)] = q[static_cast<std::size_t>(i - 1)] +
                                                 2.5175e15 * (y[i] * x[i] + y[i - 1] * x[i - 1]) * (x[i] - x[i - 1]);
            break;
        case MODELAXIS_CUMULATIVE_GENERATION_LR:
        case MODELAXIS_LIGHT_CURRENT_LR:
            for (int i = 1; i < n; ++i)
                q[static_cast<std::size_t>(i)] =
                    q[static_cast<std::size_t>(i - 1)] + 5e-5 * (y[i] + y[i - 1]) * (x[i] - x[i - 1]);
            break;
        case MODELAXIS_CUMULATIVE_GENERATION_RL:
        case MODELAXIS_LIGHT_CURRENT_RL:
            // Summed from the last point backwards, so the last entry is 0 and the first holds the
            // total.
            for (int i = n - 2; i >= 0; --i)
                q[static_cast<std::size_t>(i)] =
                    q[static_cast<std::size_t>(i + 1)] + 5e-5 * (y[i] + y[i + 1]) * (x[i + 1] - x[i]);
            break;
        case MODELAXIS_ALPHA_PER_M:
            for (int i = 0; i < n; ++i) q[static_cast<std::size_t>(i)] = 100.0 * y[i];
            break;
        default: break;
    }
    if (code == MODELAXIS_LIGHT_CURRENT_LR || code == MODELAXIS_LIGHT_CURRENT_RL)
        for (double& v : q) v /= 6.2422e15;
    return q;
}

void ComputeModelCurve(ModelParameters* model, int requested, int xCode, int yCode, ModelCurve& curve) {
    if (model == nullptr) return;
    model->npoints = requested;
    // Preset because CalculateBasicModelXY can return without setting the count; the curve is then
    // the requested number of zeros.
    model->npointsmade = requested;
    const std::size_t room = static_cast<std::size_t>(std::max(requested, 0));
    curve.x.assign(room, 0.0);
    curve.y.assign(room, 0.0);
    CalculateBasicModelXY(model, curve.x, curve.y);
    // Cutting x and y to the points made keeps all four columns equally long.
    const std::size_t kept = static_cast<std::size_t>(std::clamp(model->npointsmade, 0, std::max(requested, 0)));
    curve.x.resize(kept);
    curve.y.resize(kept);
    const int n = static_cast<int>(kept);
    curve.xs = ModelCurveQuantity(xCode, curve.x.data(), curve.y.data(), n);
    curve.ys = ModelCurveQuantity(yCode, curve.x.data(), curve.y.data(), n);
}
