// Closed-form theory of an abrupt p-n homojunction with a single midgap recombination level, in
// the program's own constants (kT/q = 0.0259 V x T/300 K, q = 1.602e-19 C, eps0 = 8.854e-12 F/m):
// built-in voltage, depletion widths, the diffusion current of both quasi-neutral regions with a
// contact of finite recombination velocity, the recombination current of the depletion region
// (depletion approximation, flat quasi-Fermi levels) and the collection of a generation profile.
// Units: cm, s, V; current densities in A/cm2.
#pragma once

#include <cmath>
#include <functional>

namespace junction {

constexpr double q = 1.602e-19;
constexpr double eps0 = 8.854e-14;  // F/cm

// A silicon-like p base (left) and n emitter (right), each with its own thickness; one neutral
// midgap level of density Nt and cross section sigma in both; temperature laws of the program:
// NC, NV ~ t^1.5, v_th ~ t^0.5, D = mu kT/q t^0.5 with t = T/300.
struct Diode {
    double T = 300.0;
    double Eg = 1.12, Nc = 2.8e19, Nv = 1.04e19, epsr = 11.9;
    double NA = 1e16, ND = 1e18;
    double mun = 1350.0, mup = 450.0;      // cm2/Vs
    double vth = 1e7;                      // cm/s at 300 K
    double sigma = 1e-15, Nt = 1e14;       // cm2, cm^-3
    double base = 5e-4, emitter = 0.2e-4;  // cm
    double Sback = 1e9, Sfront = 1e9;      // minority-carrier recombination velocities at the contacts, cm/s

    double t() const { return T / 300.0; }
    double kT() const { return 0.0259 * t(); }
    double ni2() const { return Nc * Nv * t() * t() * t() * std::exp(-Eg / kT()); }
    double ni() const { return std::sqrt(ni2()); }
    double Vbi() const { return kT() * std::log(NA * ND / ni2()); }
    double tau() const { return 1.0 / (sigma * vth * std::sqrt(t()) * Nt); }
    double Dn() const { return mun * std::sqrt(t()) * kT(); }
    double Dp() const { return mup * std::sqrt(t()) * kT(); }
    double Ln() const { return std::sqrt(Dn() * tau()); }
    double Lp() const { return std::sqrt(Dp() * tau()); }
    double eps() const { return epsr * eps0; }
    // Depletion width at a junction voltage V (plain depletion approximation) and its two parts.
    double W(double V) const { return std::sqrt(2.0 * eps() * (Vbi() - V) * (1.0 / NA + 1.0 / ND) / q); }
    double xp(double V) const { return W(V) * ND / (NA + ND); }
    double xn(double V) const { return W(V) * NA / (NA + ND); }

    // D/L times the geometry factor of a quasi-neutral region of width w whose far contact has the
    // recombination velocity S (coth for S -> infinity, tanh for S = 0).
    static double Shape(double D, double L, double w, double S) {
        const double a = S * L / D;
        const double c = std::cosh(w / L), s = std::sinh(w / L);
        return D / L * (a * c + s) / (a * s + c);
    }
    // Saturation current of the diffusion (ideality 1) term at junction voltage V.
    double J0(double V) const {
        return q * ni2() *
               (Shape(Dn(), Ln(), base - xp(V), Sback) / NA + Shape(Dp(), Lp(), emitter - xn(V), Sfront) / ND);
    }
    double Jdiffusion(double V) const { return J0(V) * std::expm1(V / kT()); }

    // Recombination in the depletion region: midgap level, equal lifetimes, carrier densities from
    // the depletion-approximation potential with the quasi-Fermi levels split by V.
    double Jdepletion(double V, int steps = 2000) const {
        const double a = xp(V), b = xn(V), h = (a + b) / steps, kt = kT(), n2 = ni2(), n1 = ni();
        double sum = 0.0;
        for (int i = 0; i < steps; ++i) {
            const double x = -a + (i + 0.5) * h;
            const double phi = x < 0.0 ? q * NA * (x + a) * (x + a) / (2.0 * eps())
                                       : (Vbi() - V) - q * ND * (b - x) * (b - x) / (2.0 * eps());
            const double p = NA * std::exp(-phi / kt);
            const double n = n2 / NA * std::exp((phi + V) / kt);
            sum += (n * p - n2) / (tau() * (n + p + 2.0 * n1)) * h;
        }
        return q * sum;
    }
    double Jdark(double V) const { return Jdiffusion(V) + Jdepletion(V); }

    // Short-circuit current of a uniform generation G (cm^-3 s^-1) over the whole cell: the depletion
    // region collects all, each quasi-neutral region L tanh(w/L) (both contacts reflect minority
    // carriers: S = 0).
    double JscUniform(double G) const {
        return q * G *
               (W(0.0) + Ln() * std::tanh((base - xp(0.0)) / Ln()) + Lp() * std::tanh((emitter - xn(0.0)) / Lp()));
    }
    // Probability that a pair generated at depth x from the left contact is collected at short
    // circuit, with reflecting contacts (S = 0 on both sides).
    double Collection(double x) const {
        const double a = base - xp(0.0), b = emitter - xn(0.0), total = base + emitter;
        if (x < a) return std::cosh(x / Ln()) / std::cosh(a / Ln());
        if (x > total - b) return std::cosh((total - x) / Lp()) / std::cosh(b / Lp());
        return 1.0;
    }

    // Open-circuit voltage where the dark current equals Jsc (superposition), by bisection.
    double Voc(double Jsc) const {
        double lo = 0.0, hi = Vbi() - 0.05;
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            (Jdark(mid) < Jsc ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    }
};

}  // namespace junction
