// Parameters of a sampled I-V curve: the computing part.
#include "characteristics/iv_parameters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/mesh.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"

namespace {

// The straight line through (x1, y1) and (x2, y2) taken at x = 0.
double LineAtZeroX(double x1, double y1, double x2, double y2) { return std::fabs((x1 * y2 - x2 * y1) / (x2 - x1)); }

// The straight line through (x1, y1) and (x2, y2) taken at y = 0.
double LineAtZeroY(double x1, double y1, double x2, double y2) { return std::fabs((x2 * y1 - x1 * y2) / (y1 - y2)); }

// Centre of three consecutive samples around index s, kept inside the curve.
int CentreOfThree(int s, int n) {
    // Needs n of at least 3. Index 0 becomes 1 and index n - 1 becomes n - 2, so that the samples
    // c - 1 to c + 1 all exist.
    if (s < 1) return 1;
    if (s > n - 2) return n - 2;
    return s;
}

// Short-circuit current density: the current at zero voltage.
void FindJsc(const std::vector<double>& V, const std::vector<double>& J, int n, IVParameterSet& p) {
    p.Jscvalid = 1;
    // Outer voltages of the same sign mean that 0 V was not inside the sweep. An end exactly at 0
    // V gives a product of 0 and counts as inside.
    p.Jscextrapolated = V[0] * V[n - 1] > 0.0 ? 1 : 0;
    double jsc = 0.0;
    if (n == 2) {
        jsc = LineAtZeroX(V[0], J[0], V[1], J[1]);
    } else if (p.Jscextrapolated) {
        // For voltages that rise along the curve this picks the end nearest to 0 V: the first
        // sample when all are positive, the last when all are negative. The line goes through it
        // and a neighbour at most two samples further in, the second being tried only when the
        // first repeats the voltage.
        const int end = V[0] > 0.0 ? 0 : n - 1;
        const int dir = V[0] > 0.0 ? 1 : -1;
        int other = -1;
        for (int c = 1; c <= 2 && other < 0; ++c)
            if (V[end + dir * c] != V[end]) other = end + dir * c;
        if (other < 0) {
            p.Jscvalid = 0;
        } else {
            jsc = LineAtZeroX(V[end], J[end], V[other], J[other]);
        }
    } else {
        constexpr double band = 1e-10;
        // The search stops at n - 3, and the last interval is covered by this starting value.
        int s = n - 2;
        for (int i = 0; i <= n - 3; ++i) {
            // A sample within 1e-10 V of zero counts as lying at zero; otherwise two successive
            // samples must lie on opposite sides of the band.
            const bool atZero = std::fabs(V[i]) <= band;
            const bool across = (V[i] >= band && V[i + 1] <= -band) || (V[i] <= -band && V[i + 1] >= band);
            if (atZero || across) {
                s = i;
                break;
            }
        }
        const int c = CentreOfThree(s, n);
        double sum = 0.0;
        // Quadratic interpolation through three samples, evaluated at 0 V. For voltages -0.1, 0.1
        // and 0.3 the weights are 0.375, 0.75 and -0.125, which add up to 1. A sample at exactly 0
        // V gets weight 1 and the others 0.
        for (int k = c - 1; k <= c + 1; ++k) {
            double w = J[k];
            for (int j = c - 1; j <= c + 1; ++j)
                if (j != k) w *= (0.0 - V[j]) / (V[k] - V[j]);
            sum += w;
        }
        jsc = std::fabs(sum);
    }
    // Repeated voltages among the samples used give no number: no value then.
    if (!std::isfinite(jsc)) {
        jsc = 0.0;
        p.Jscvalid = 0;
    }
    p.Jsc = p.Jscvalid ? jsc : 0.0;
}

// Open-circuit voltage: the voltage at zero current.
void FindVoc(const std::vector<double>& V, const std::vector<double>& J, int n, double vocbound, IVParameterSet& p) {
    p.Vocvalid = 1;
    p.Vocextrapolated = J[0] * J[n - 1] > 0.0 ? 1 : 0;
    double voc = 0.0;
    if (n == 2) {
        if (J[0] == J[1])
            p.Vocvalid = 0;
        else
            voc = std::fabs((J[0] * V[1] - J[1] * V[0]) / (J[0] - J[1]));
    } else if (p.Vocextrapolated) {
        // With a current that rises along the curve, this is the end nearest to zero current, and
        // the line is continued from there.
        const int end = J[0] > 0.0 ? 0 : n - 1;
        const int dir = J[0] > 0.0 ? 1 : -1;
        int other = -1;
        for (int c = 1; c <= 2 && other < 0; ++c)
            if (J[end + dir * c] != J[end]) other = end + dir * c;
        if (other < 0)
            p.Vocvalid = 0;
        else
            voc = LineAtZeroY(V[end], J[end], V[other], J[other]);
    } else {
        int s = n - 2;
        for (int i = 0; i <= n - 2; ++i) {
            if (J[i] * J[i + 1] <= 0.0) {
                s = i;
                break;
            }
        }
        const int c = CentreOfThree(s, n);
        const double x1 = V[c - 1], x2 = V[c], x3 = V[c + 1];
        const double y1 = J[c - 1], y2 = J[c], y3 = J[c + 1];
        // Equal currents among the three samples are refused: the curve is too flat there to place
        // the crossing.
        if (y1 == y2 || y1 == y3 || y2 == y3) {
            p.Vocvalid = 0;
        } else {
            // These are the Lagrange weights of J(V), which give J = a2 V^2 - a1 V + a0. Note the
            // minus sign: it is why the roots below start with +a1.
            const double w1 = y1 / ((x1 - x2) * (x1 - x3));
            const double w2 = y2 / ((x2 - x1) * (x2 - x3));
            const double w3 = y3 / ((x3 - x1) * (x3 - x2));
            const double a2 = w1 + w2 + w3;
            const double a1 = w1 * (x2 + x3) + w2 * (x1 + x3) + w3 * (x1 + x2);
            const double a0 = w1 * x2 * x3 + w2 * x1 * x3 + w3 * x1 * x2;
            const double D = a1 * a1 - 4.0 * a2 * a0;
            // Without two real roots the crossing is taken from the straight line through the
            // outer two samples.
            if (D <= 0.0) {
                voc = std::fabs((x3 * y1 - x1 * y3) / (y1 - y3));
            } else if (a2 == 0.0) {
                p.Vocvalid = 0;  // three samples on one line: no finite root of the quadratic
            } else {
                // Of the two roots, the one between the outer samples is wanted. For voltages 0.5,
                // 0.6, 0.7 and currents -3, -1, 3 the coefficients are a2 = 100, a1 = 90, a0 = 17.
                // The roots are 0.270 and 0.630; the first lies outside, so Voc = 0.630 V.
                const double r1 = (a1 - std::sqrt(D)) / (2.0 * a2);
                const double r2 = (a1 + std::sqrt(D)) / (2.0 * a2);
                voc = std::fabs((r1 - x1) * (r1 - x3) < 0.0 ? r1 : r2);
            }
        }
    }
    if (p.Vocvalid && (!std::isfinite(voc) || voc > 10.0)) p.Vocvalid = 0;
    // The bound applies to extrapolated values only, as a long extrapolation can land far beyond
    // what the cell could give. A bound of 0 switches the test off.
    if (p.Vocvalid && p.Vocextrapolated && vocbound > 0.0 && voc > vocbound) p.Vocvalid = 0;
    p.Voc = p.Vocvalid ? voc : 0.0;
}

}  // namespace

// The fewest samples of a curve whose parameters are determined.
constexpr int MIN_IV_SAMPLES = 3;

// Returns 0 and leaves `out` untouched for fewer than two samples, in the dark, or when the first
// two voltages are equal. After the sign factors, a cell that delivers power has V * J below zero.
int ComputeIVParameters(const double* Vin, const double* Jin, int n, const IVCurveConditions& c, IVParameterSet& out) {
    if (n < 2 || c.dark == 1) return 0;
    std::vector<double> V(Vin, Vin + n);
    std::vector<double> J(Jin, Jin + n);
    for (int i = 0; i < n; ++i) {
        V[i] *= c.signV;
        J[i] *= c.signJ;
    }
    if (V[1] == V[0]) return 0;

    // Starts from the caller's values and is written back only at the end. A field not set on the
    // way keeps its old value, such as collectionefficiency when the incident power is not
    // positive.
    IVParameterSet p = out;
    // Two samples fix no curve: a straight line through them says nothing of the cell's Voc,
    // maximum-power point or fill factor. They are left not determined; Jsc only where a sample was
    // taken at 0 V.
    if (n < MIN_IV_SAMPLES) {
        p = IVParameterSet{};
        p.collectionefficiency = c.generationspecified == 0 ? 0 : 1;
        for (int i = 0; i < n; ++i)
            if (V[i] == 0.0 && std::isfinite(J[i])) {
                p.Jsc = std::fabs(J[i]);
                p.Jscvalid = 1;
                p.Jscextrapolated = 0;
            }
        out = p;
        return 1;
    }
    FindJsc(V, J, n, p);
    FindVoc(V, J, n, c.vocbound, p);

    // Maximum-power point on the samples; the power delivered is -V J.
    std::vector<double> P(n);
    for (int i = 0; i < n; ++i) P[i] = -V[i] * J[i];
    // Finds the first sample with the highest power. The extrapolated flags are cleared once the
    // power turns. For P = 0, 5, 9, 7 the first step is upward, the last sample is no new maximum,
    // so the flags become 0 and k = 2. A power that only rises or only falls leaves them at 1.
    int k = 0;
    p.FFextrapolated = 1;
    p.MPPextrapolated = 1;
    if (n == 2) {
        k = P[1] >= P[0] ? 1 : 0;
    } else {
        int direction = -1;
        if (P[1] > P[0]) {
            k = 1;
            direction = 1;
        }
        for (int i = 2; i < n; ++i) {
            int step = -1;
            if (P[i] > P[k]) {
                k = i;
                step = 1;
            }
            if (step * direction < 0) {
                p.FFextrapolated = 0;
                p.MPPextrapolated = 0;
            }
        }
    }
    double Pmax = P[k];
    p.J_MPP = std::fabs(J[k]);
    p.V_MPP = std::fabs(V[k]);

    // Refinement between the neighbours of an inner best sample. A refinement that gives no
    // number (repeated voltages) keeps the best sample.
    if (n > 2 && k > 0 && k < n - 1) {
        double vm = p.V_MPP, jm = p.J_MPP, pm = Pmax;
        bool refined = false;
        const double Jl = J[k - 1], Jk = J[k], Jr = J[k + 1];
        // A tie can occur only with the right neighbour, because the search keeps the first of
        // equal maxima. The maximum is then placed halfway between the two.
        if (P[k + 1] == P[k]) {
            vm = (V[k] + V[k + 1]) / 2.0;
            jm = -(J[k] + J[k + 1]) / 2.0;
            pm = P[k];
            refined = true;
        } else if (Jl < Jk && Jk < Jr && 2.0 * Jk != Jl + Jr) {
            // Fits J = e0 + e1 * exp(e2 * V) through the three samples. The formulas use one step
            // h for both intervals and so rely on evenly spaced voltages. Currents -20, -18, -12
            // give e0 = (240 - 324) / 4 = -21 and a ratio r = 6 / 2 = 3. The branch condition
            // excludes r = 1, where e0 would divide by zero.
            const double e0 = (Jr * Jl - Jk * Jk) / (Jr + Jl - 2.0 * Jk);
            const double r = (Jr - Jk) / (Jk - Jl);
            const double h = V[k] - V[k - 1];
            const double e1 = (Jk - Jl) / (std::pow(r, V[k] / h) - std::pow(r, V[k - 1] / h));
            const double e2 = std::log(r) / h;
            // The derivative of V * J. As the power is -V * J, a value up to 0 means that the
            // power is still rising and the maximum lies further right.
            auto F = [&](double v) { return e0 + e1 * std::exp(e2 * v) * (1.0 + e2 * v); };
            double a = V[k - 1], b = V[k];
            if (F(V[k]) <= 0.0) {
                a = V[k];
                b = V[k + 1];
            }
            double m = a;
            // Ten halvings narrow the interval to 1/1024 of a voltage step, about 0.05 mV for a
            // step of 50 mV.
            for (int it = 0; it < 10; ++it) {
                m = 0.5 * (a + b);
                if (F(m) <= 0.0)
                    a = m;
                else
                    b = m;
            }
            vm = m;
            jm = -(e0 + e1 * std::exp(e2 * m));
            pm = vm * jm;
            refined = true;
        } else if (Jl < Jk && Jk < Jr) {
            // Reached when the three currents lie on a straight line. The power is then a parabola
            // in V, so its vertex is the exact maximum of that line. The coefficients p2, p1 and
            // p0 lack the common divisor d, which cancels in vm and is applied in pm.
            const double x0 = V[k - 1], x1 = V[k], x2 = V[k + 1];
            const double P0 = P[k - 1], P1 = P[k], P2 = P[k + 1];
            const double p2 = P0 * (x2 - x1) + P1 * (x0 - x2) + P2 * (x1 - x0);
            const double p1 = P0 * (x1 * x1 - x2 * x2) + P1 * (x2 * x2 - x0 * x0) + P2 * (x0 * x0 - x1 * x1);
            const double p0 = P0 * x1 * x2 * (x2 - x1) + P1 * x0 * x2 * (x0 - x2) + P2 * x0 * x1 * (x1 - x0);
            const double d = (x0 - x1) * (x1 - x2) * (x2 - x0);
            vm = -p1 / (2.0 * p2);
            pm = (p2 * vm * vm + p1 * vm + p0) / d;
            jm = pm / vm;
            refined = true;
        }
        if (refined && std::isfinite(vm) && std::isfinite(jm) && std::isfinite(pm)) {
            p.V_MPP = vm;
            p.J_MPP = jm;
            Pmax = pm;
        }
    }

    // Efficiency. The power's maximum at an end of the curve is no maximum of the cell (a sweep
    // that stops before it): no efficiency then.
    p.eta = 0.0;
    const bool maximumInside = k > 0 && k < n - 1;
    // With a given spectrum eta is the power efficiency. With a specified generation it is the
    // collection efficiency, Jsc as a percentage of the attenuated ideal current: Jsc = 15,
    // attenuation 50 and idealcurrent 40 give 100 * 15 / 20 = 75.
    if (c.incidentpower > 0.0) {
        if (c.generationspecified == 0) {
            p.eta = maximumInside ? 1000.0 * Pmax / c.incidentpower : 0.0;
            p.collectionefficiency = 0;
        } else {
            p.eta = 100.0 * p.Jsc / (0.01 * c.attenuation * c.idealcurrent);
            p.collectionefficiency = 1;
        }
    }

    // Fill factor and the ranges.
    if (p.Vocvalid && p.Jscvalid) {
        // Uses the refined maximum power where there is one. Pmax = 15, Voc = 0.75 and Jsc = 25
        // give a fill factor of 80 percent.
        p.FF = 100.0 * Pmax / p.Voc / p.Jsc;
        p.FFvalid = 1;
    } else {
        p.FF = 0.0;
        p.FFvalid = 0;
    }
    // Written as a negated range test so that a value that is not a number, as from dividing zero
    // by zero, also ends up invalid. The test of eta below works the same way.
    if (!(p.FF > 0.0 && p.FF <= 150.0)) {
        p.FF = 0.0;
        p.FFvalid = 0;
    }
    if (!(p.eta > 0.0 && p.eta <= 1000.0)) {
        p.eta = 0.0;
        p.etavalid = 0;
    } else {
        p.etavalid = 1;
    }
    if (p.Vocextrapolated || p.Jscextrapolated) p.FFextrapolated = 1;

    out = p;
    return 1;
}

// Gathers the conditions from the present cell and working point and writes the result into the
// current record. Without a current record there is nowhere to store it, and 0 is returned.
int SimulatedIVParameters(const double* V, const double* J, int n, double vocbound) {
    if (n < 1 || pointer_naar_huidige == nullptr) return 0;
    IVCurveConditions c;
    c.signV = zonnecel.signV;
    c.signJ = zonnecel.signJ;
    c.dark = wp.dark;
    c.generationspecified = wp.generationspecified;
    c.attenuation = wp.attenuation;
    c.idealcurrent = wp.idealcurrent;
    c.vocbound = vocbound;
    if (c.dark != 1) c.incidentpower = wp.generationspecified == 0 ? wp.P_incident : 1000.0;  // only its sign counts
    return ComputeIVParameters(V, J, n, c, pointer_naar_huidige->ivparameters) == 1 ? 1 : 0;
}

// Adds up the largest band gap found in each layer, so layers with gaps of 1.1 and 2.4 give a
// bound of 3.5. Without calculation parameters the result is 0, which FindVoc takes as no bound.
double OpenCircuitVoltageBound(const CalculationVariables& cv) {
    if (cv.calcParas == nullptr) return 0.0;
    double bound = 0.0;
    for (int layer = 0; layer < cv.mesh.numberOfLayers && layer < MAX_NUM_LAYERS; ++layer) {
        const LayerNodes nodes = NodesOfLayer(cv.mesh, layer);
        double gap = 0.0;
        for (int i = nodes.first; i < nodes.first + nodes.count; ++i) gap = std::max(gap, cv.calcParas->Eg_x[i]);
        bound += gap;
    }
    return bound;
}
