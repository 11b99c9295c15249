// Spectrum models 41 to 45: power spectra in W/cm2/nm over wavelengths in nm.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "model/error_log.h"
#include "model/model_table.h"
#include "optics/model_curves.h"

namespace {

constexpr double kSunPower = 0.1;  // W/cm2 of one sun

bool Refuse(const ModelParameters& model, const std::string& why) {
    VELDOErrorMessage("Spectrum model not calculated",
                      model.modelname + ": " + why);
    return false;
}

// White spectra: a box from lambda1 to lambda2 with its two edges 0.1 nm outside.
bool WhiteSpectrum(const ModelParameters& model, double* x, double* y, int n) {
    if (n < 4) return Refuse(model, "at least 4 points are needed");
    double l1 = model.values[1];
    double l2 = model.values[2];
    if (l1 < 0.2) l1 = 0.1;
    if (l2 < 0.2) l2 = 0.1;
    if (l2 < l1) std::swap(l1, l2);
    if (l2 - l1 < 0.1) l2 = l1 + 0.1;
    const double width = l2 - l1;

    x[0] = l1 - 0.1;
    y[0] = 0.0;
    x[n - 1] = l2 + 0.1;
    y[n - 1] = 0.0;
    for (int i = 1; i <= n - 2; ++i) {
        x[i] = ((i - 1) * l2 + (n - 2 - i) * l1) / (n - 3);
        if (model.modelnumber == 41)
            y[i] = model.values[0] / width / x[i] / PHOTONS_PER_JOULE_NM;
        else
            y[i] = kSunPower * model.values[0] / width;
    }
    return true;
}

// Black body of temperature T carrying P suns between its wavelength limits.
bool BlackBody(const ModelParameters& model, double* x, double* y, int n) {
    if (n < 2) return Refuse(model, "at least 2 points are needed");
    const double T = model.values[1];
    if (!(T > 0.0)) return Refuse(model, "the black body temperature must be above 0 K");
    const double lambdaMax = WIEN_CONSTANT / T;
    double l1 = std::max(0.2 * lambdaMax, model.values[2]);
    double l2 = std::min(40.0 * lambdaMax, model.values[3]);
    if (l2 < l1) std::swap(l1, l2);
    if (l2 - l1 < 10.0) l2 = l1 + 10.0;
    if (!(l1 > 0.0)) return Refuse(model, "the wavelength limits must be above 0 nm");

    if (lambdaMax <= l1 || lambdaMax >= l2) {
        for (int i = 0; i < n; ++i) x[i] = (i * l2 + (n - 1 - i) * l1) / (n - 1);
    } else {
        // A geometric grid on each side of the maximum.
        const int m = n / 2;
        for (int i = 0; i < n; ++i) {
            if (i < m)
                x[i] = lambdaMax * std::pow(lambdaMax / l1, -static_cast<double>(m - i) / m);
            else
                x[i] = lambdaMax * std::pow(lambdaMax / l2, -static_cast<double>(i - m) / m);
        }
    }
    for (int i = 0; i < n; ++i) y[i] = std::pow(x[i], -5.0) / std::expm1(PLANCK_C2 / (x[i] * T));

    // Trapezoid integral of the curve; the curve is scaled to carry P suns.
    double S = 0.5 * (x[1] - x[0]) * y[0] + 0.5 * (x[n - 1] - x[n - 2]) * y[n - 1];
    for (int i = 1; i < n - 1; ++i) S += 0.5 * (x[i + 1] - x[i - 1]) * y[i];
    if (!(S > 0.0) || !std::isfinite(S))
        return Refuse(model, "the spectrum carries no power between its wavelength limits");
    const double scale = kSunPower * model.values[0] / S;
    for (int i = 0; i < n; ++i) y[i] *= scale;
    return true;
}

// Monochromatic spectra: a band of total width Delta around lambda_c with soft edges.
bool Monochromatic(const ModelParameters& model, double* x, double* y, int n) {
    if (n < 9) return Refuse(model, "at least 9 points are needed");
    const double lc = model.values[1];
    const double width = model.values[2];
    if (!(width > 0.0)) return Refuse(model, "the band width must be above 0 nm");
    // The edge width: 0.1 nm, narrower for a narrow band, and never more than half the step of
    // the inner points, so that the wavelengths keep rising.
    const double delta = std::min({0.1, 0.2 * width, width / (n - 5)});
    const double l1 = lc - 0.5 * width;
    const double l2 = lc + 0.5 * width;
    const double level = (model.modelnumber == 44) ? model.values[0] / width / PHOTONS_PER_JOULE_NM
                                                   : kSunPower * model.values[0] / width;

    double f[4] = {0.0, 0.1, 0.5, 0.9};
    x[0] = l1 - 2.0 * delta;
    x[1] = l1 - delta;
    x[2] = l1;
    x[3] = l1 + delta;
    x[n - 4] = l2 - delta;
    x[n - 3] = l2;
    x[n - 2] = l2 + delta;
    x[n - 1] = l2 + 2.0 * delta;
    auto put = [&](int i, double fraction) {
        y[i] = (model.modelnumber == 44) ? fraction * level / x[i] : fraction * level;
    };
    for (int k = 0; k < 4; ++k) {
        put(k, f[k]);
        put(n - 1 - k, f[k]);
    }
    for (int i = 4; i <= n - 5; ++i) {
        x[i] = ((i - 2) * l2 + (n - 3 - i) * l1) / (n - 5);
        put(i, 1.0);
    }
    return true;
}

}  // namespace

bool CalculateSpectrumModelXY(const ModelParameters& model, double* x, double* y, int n) {
    switch (model.modelnumber) {
        case 41:
        case 42: return WhiteSpectrum(model, x, y, n);
        case 43: return BlackBody(model, x, y, n);
        case 44:
        case 45: return Monochromatic(model, x, y, n);
        default: return false;
    }
}
