// An independent capacitance for the small-signal tests: the one-dimensional Poisson equation of a
// stack of uniformly doped layers of one material, with Boltzmann electrons and holes whose
// quasi-Fermi levels are flat and split by the bias, solved by Newton's method with central
// differences on a uniform grid far finer than the solver's mesh (the contacts hold the neutral
// potentials of their layers). The quasi-static capacitance is the charge of the electrons that
// pass the contacts, C = q dN/dV, from two solves at V +- dV.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace poissonref {

struct Material {
    double eps = 11.9;     // relative permittivity
    double Nc = 2.8e25;    // m^-3 at 300 K
    double Nv = 1.04e25;   // m^-3 at 300 K
    double Eg = 1.12;      // eV
};

struct Layer {
    double d = 0.0;      // m
    double doping = 0.0;  // Nd - Na, m^-3
};

// The electrons per area (m^-2) of the stack at bias V (volts, positive forward: the left contact
// at V against the right one when the left layer is p-type), temperature T, on a grid of step at
// most h (m). Densities of states scale as T^1.5 from 300 K.
inline double Electrons(const std::vector<Layer>& layers, const Material& m, double V, double T = 300.0,
                        double h = 0.25e-9) {
    const double q = 1.602e-19, eps = m.eps * 8.854e-12, Vt = 0.0259 * T / 300.0;
    const double Nc = m.Nc * std::pow(T / 300.0, 1.5), Nv = m.Nv * std::pow(T / 300.0, 1.5);
    // psi = (EFn - EC) / q: n = Nc exp(psi / Vt), p = Nv exp(-(psi + Eg - V) / Vt).
    const auto n = [&](double s) { return Nc * std::exp(s / Vt); };
    const auto p = [&](double s) { return Nv * std::exp(-(s + m.Eg - V) / Vt); };
    const auto neutral = [&](double N) {
        double lo = -m.Eg - 3.0, hi = 3.0;
        for (int k = 0; k < 200; ++k) {
            const double mid = 0.5 * (lo + hi);
            (N - n(mid) + p(mid) > 0.0 ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    };
    double L = 0.0;
    for (const Layer& l : layers) L += l.d;
    const int M = static_cast<int>(std::ceil(L / h)) + 1;
    const double dx = L / (M - 1);
    std::vector<double> N(M), s(M);
    for (int i = 0; i < M; ++i) {
        // Net doping at the grid point; a point on an interface takes the mean of both sides.
        const double x = i * dx;
        double edge = 0.0;
        for (std::size_t l = 0; l < layers.size(); ++l) {
            const double next = edge + layers[l].d;
            if (x < next - 1e-3 * dx || l + 1 == layers.size()) {
                N[i] = layers[l].doping;
                break;
            }
            if (x <= next + 1e-3 * dx) {
                N[i] = 0.5 * (layers[l].doping + layers[l + 1].doping);
                break;
            }
            edge = next;
        }
        s[i] = neutral(N[i]);
    }
    s[0] = neutral(layers.front().doping);
    s[M - 1] = neutral(layers.back().doping);
    // Newton: eps (s[i+1] - 2 s[i] + s[i-1]) / dx^2 + q (N - n + p) = 0, contacts fixed.
    const double c = eps / (dx * dx);
    std::vector<double> r(M), d(M), cp(M), dp(M);
    for (int it = 0; it < 200; ++it) {
        for (int i = 1; i < M - 1; ++i) {
            r[i] = -(c * (s[i + 1] - 2.0 * s[i] + s[i - 1]) + q * (N[i] - n(s[i]) + p(s[i])));
            d[i] = -2.0 * c - q * (n(s[i]) + p(s[i])) / Vt;
        }
        // Thomas algorithm on the interior points; the contact points do not move.
        cp[0] = dp[0] = 0.0;
        for (int i = 1; i < M - 1; ++i) {
            const double den = d[i] - c * cp[i - 1];
            cp[i] = c / den;
            dp[i] = (r[i] - c * dp[i - 1]) / den;
        }
        double largest = 0.0, next = 0.0;
        for (int i = M - 2; i >= 1; --i) {
            next = dp[i] - cp[i] * next;
            const double step = std::clamp(next, -5.0 * Vt, 5.0 * Vt);
            s[i] += step;
            largest = std::max(largest, std::fabs(step));
        }
        if (largest < 1e-13) break;
    }
    double total = 0.0;
    for (int i = 0; i + 1 < M; ++i) total += 0.5 * dx * (n(s[i]) + n(s[i + 1]));
    return total;
}

// The quasi-static capacitance q dN/dV (nF/cm2) at bias V, from solves at V +- dV.
inline double Capacitance(const std::vector<Layer>& layers, const Material& m, double V, double T = 300.0,
                          double dV = 1e-3) {
    const double q = 1.602e-19;
    return 1e5 * q * std::fabs(Electrons(layers, m, V + dV, T) - Electrons(layers, m, V - dV, T)) / (2.0 * dV);
}

}  // namespace poissonref
