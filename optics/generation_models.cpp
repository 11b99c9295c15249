// Generation models 21 to 27: G(x) in 1/cm3/s over positions in um from the left contact.
#include <algorithm>
#include <cmath>
#include <string>

#include "model/cell.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/model_table.h"
#include "model/status.h"
#include "optics/model_curves.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Returns false so that a caller can report the reason and give up in a single return statement.
bool Refuse(const ModelParameters& model, const std::string& why) {
    VELDOErrorMessage("Generation model not calculated",
                      model.modelname + ": " + why);
    return false;
}

// A rectangle of level g from xl to xr with tails on both sides: m points per tail, the rest on
// the plateau. `gaussian` chooses gaussian tails of standard deviation s reaching reach x s, else
// exponential tails of decay length s.
void RectangleWithTails(double* x, double* y, int n, double xl, double xr, double g, double s, double reach,
                        bool gaussian) {
    // The plateau keeps four points, or five when n is odd: n = 10 gives m = 3 and plateau indices
    // 3 to 6, n = 11 the indices 3 to 7. From n = 6 on, each tail has at least one point.
    const int m = (n - 4) / 2;
    // d is the distance outwards from the plateau edge. Both forms are 1 at d = 0, so the tails
    // join the plateau without a step.
    auto fall = [&](double d) { return gaussian ? std::exp(-d * d / (2.0 * s * s)) : std::exp(-d / s); };
    for (int i = 0; i < m; ++i) {
        // Starts reach x s before xl and stops one spacing short of it, because the plateau
        // supplies xl itself.
        x[i] = xl - (m - i) * reach * s / m;
        y[i] = g * fall(xl - x[i]);
    }
    for (int i = m; i <= n - m - 1; ++i) {
        // The weights give exactly xl at the first index and xr at the last; with a rectangle of
        // width 0 these points share one position.
        x[i] = ((i - m) * xr + (n - m - 1 - i) * xl) / (n - 2 * m - 1);
        y[i] = g;
    }
    for (int i = n - m; i < n; ++i) {
        x[i] = xr + (i + 1 + m - n) * reach * s / m;
        y[i] = g * fall(x[i] - xr);
    }
}

}  // namespace

double GenerationModelCellThickness() {
    const int layers = std::min(zonnecel.numberoflayers, MAX_NUM_LAYERS);
    if (layers <= 0) {
        ShowModelPanelMessage("No cell defined yet. Default thickness of 2 \xB5m assumed");
        return 2.0;
    }
    double L = 0.0;
    for (int l = 0; l < layers; ++l) L += zonnecel.layer[static_cast<std::size_t>(l)].material.d;
    return L;
}

// Fills x and y with n points from left to right. Each refusal comes before the first write, so
// false leaves both arrays untouched; a number outside 21 to 27 returns false without a message.
bool CalculateGenerationModelXY(const ModelParameters& model, double* x, double* y, int n) {
    const int number = model.modelnumber;
    if (number < 21 || number > 27) return false;
    // Indexed by number - 21. These minimums keep the divisors below above 0: n - 2 for model 21,
    // n - 1 for 22, 23 and 25, n - 3 for 24.
    static const int kMinimumPoints[7] = {3, 2, 2, 4, 2, 6, 6};
    if (n < kMinimumPoints[number - 21])
        return Refuse(model, "at least " + std::to_string(kMinimumPoints[number - 21]) + " points are needed");

    const double L = GenerationModelCellThickness();
    // The negated comparison refuses NaN as well; the parameter checks below are written the same
    // way.
    if (!(L > 0.0)) return Refuse(model, "the cell has no thickness");
    // Width of the ramp from a rectangle's edge down to 0: L = 2 gives 0.001 um, L = 0.05 gives
    // 0.0005 um.
    const double delta = std::min(0.01 * L, 0.001);
    // Reach of the tails: wT decay lengths, wG standard deviations.
    const double wT = ModelWidthOfTails();
    const double wG = ModelWidthOfGaussians();
    // Dividing by a length in um then yields 1/cm3/s: values[0] = 1e17 spread over 2 um gives 1e21
    // / 2 = 5e20.
    const double G = 1e4 * model.values[0];  // total generation times 1e4 um per cm
    const double p2 = model.values[1];
    const double p3 = model.values[2];
    const double p4 = model.values[3];

    switch (number) {
        case 21:
            for (int i = 0; i <= n - 2; ++i) {
                x[i] = i * L / (n - 2);
                y[i] = G / L;
            }
            x[n - 1] = L + delta;
            y[n - 1] = 0.0;
            return true;
        case 22:
        case 23: {
            const double lambda = p2;
            if (!(lambda > 0.0)) return Refuse(model, "the decay distance must be above 0");
            for (int i = 0; i < n; ++i) {
                if (number == 22) {
                    // The range depends on the decay distance and not on L, so it may end inside
                    // or beyond the cell. The prefactor G / lambda makes the integral to infinity
                    // equal G; stopping at wT decay lengths leaves out the fraction exp(-wT).
                    x[i] = wT * lambda * i / (n - 1);
                    y[i] = G / lambda * std::exp(-x[i] / lambda);
                } else {
                    // Mirror image of model 22, decaying from the right contact; the first
                    // position is negative when wT x lambda exceeds L.
                    x[i] = L - wT * lambda * (n - 1 - i) / (n - 1);
                    y[i] = G / lambda * std::exp(-(L - x[i]) / lambda);
                }
            }
            return true;
        }
        case 24: {
            const double w = p3;
            if (!(w > 0.0)) return Refuse(model, "the width of the rectangle must be above 0");
            const double xl = p2 - 0.5 * w;
            const double xr = p2 + 0.5 * w;
            x[0] = xl - delta;
            y[0] = 0.0;
            x[n - 1] = xr + delta;
            y[n - 1] = 0.0;
            for (int i = 1; i <= n - 2; ++i) {
                // p2 is the centre: p2 = 1 and w = 0.5 put the plateau from 0.75 to 1.25, with the
                // two zero points just outside.
                x[i] = ((i - 1) * xr + (n - 2 - i) * xl) / (n - 3);
                y[i] = G / w;
            }
            return true;
        }
        case 25: {
            const double sigma = p3;
            if (!(sigma > 0.0)) return Refuse(model, "the standard deviation must be above 0");
            const double xl = p2 - wG * sigma;
            const double xr = p2 + wG * sigma;
            for (int i = 0; i < n; ++i) {
                // An odd n places a point on the peak at p2; an even n straddles it.
                x[i] = (i * xr + (n - 1 - i) * xl) / (n - 1);
                const double z = (x[i] - p2) / sigma;
                y[i] = G / (std::sqrt(kTwoPi) * sigma) * std::exp(-0.5 * z * z);
            }
            return true;
        }
        case 26:
        case 27: {
            const double w = p3;
            const double s = p4;
            if (!(w >= 0.0)) return Refuse(model, "the width of the rectangle must not be negative");
            if (!(s > 0.0)) return Refuse(model, "the width of the tails must be above 0");
            const double xl = p2 - 0.5 * w;
            const double xr = p2 + 0.5 * w;
            // The level is the total divided by the area of the shape at unit height: the
            // exponential tails add s each, the two gaussian halves s x sqrt(2 pi) together. With
            // w = 1 and s = 0.5, model 26 gets G / 2.
            if (number == 26)
                RectangleWithTails(x, y, n, xl, xr, G / (2.0 * s + w), s, wT, false);
            else
                RectangleWithTails(x, y, n, xl, xr, G / (w + s * std::sqrt(kTwoPi)), s, wG, true);
            return true;
        }
        default: return false;
    }
}

// The widths of tails and Gaussians are numerical settings of the problem.
double ModelWidthOfTails() { return parameterset1.convParas.widthtail; }
double ModelWidthOfGaussians() { return parameterset1.convParas.widthgauss; }
