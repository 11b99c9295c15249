// Solver states built by hand for the extraction tests: a mesh of equal steps per layer, a
// calculation set with uniform materials, the units of the solver, and potential and carrier
// densities set node by node; update_psivar fills the derived arrays.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/generation_parameters.h"
#include "physics/bernoulli.h"

namespace handstate {

inline constexpr double kTq = 0.0259;  // V at 300 K, as the program uses it
inline constexpr double q = 1.602e-19;

struct Layer {
    double thickness;  // m
    int nodes;
    double Nc = 2.8e25, Nv = 1.04e25;  // m^-3
    double chi = 4.0, Eg = 1.12;       // eV
    double eps = 10.0;
    double mu_n = 0.01, mu_p = 0.01;  // m^2/Vs
    double density = 1e20;            // density unit of the layer, m^-3
};

struct HandState {
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();
    std::unique_ptr<GenerationParameters> gp = std::make_unique<GenerationParameters>();
    double Phi = 4.5;  // work function of the left contact, eV

    // Densities in m^-3 at node i from the state's variables.
    double n(int i) const { return schaal.density[Layer(i)] * calc->n0_x[i] * cv->exp_psi[i] * (cv->u[i] + cv->an); }
    int Layer(int i) const {
        for (int l = 0; l < calc->numberoflayers; ++l)
            if (i <= cv->mesh.lastPoint[l]) return l;
        return calc->numberoflayers - 1;
    }
    // Sets u (v) so that node i holds the electron (hole) density n (p) in m^-3 at the present psi,
    // and the quasi-Fermi levels that go with them; call after the potential is set.
    void SetElectrons(int i, double density) {
        const double U = density / (schaal.density[Layer(i)] * calc->n0_x[i] * std::exp(cv->psi[i]));
        cv->u[i] = U - cv->an;
        cv->EFn[i] = std::log(U);
    }
    void SetHoles(int i, double density) {
        const double V = density / (schaal.density[Layer(i)] * calc->p0_x[i] * std::exp(-cv->psi[i]));
        cv->v[i] = V - cv->ap;
        cv->EFp[i] = -std::log(V);
    }
    void Finish() { update_psivar(*cv); }
};

// Layers side by side from x = 0, each with `nodes` equally spaced nodes; the last node of a layer
// and the first of the next share their position. The solver's units: length the total
// thickness, diffusion `diffusion`, density per layer.
inline HandState Build(const std::vector<Layer>& layers, double diffusion = 2.59e-4) {
    HandState s;
    CalculationParameters& c = *s.calc;
    CalculationVariables& cv = *s.cv;
    MeshData& m = cv.mesh;
    double total = 0.0;
    for (const Layer& l : layers) total += l.thickness;
    schaal = ScaleFactors{};
    schaal.length = total;
    schaal.diffusion = diffusion;
    schaal.velocity = diffusion / total;
    schaal.time = total * total / diffusion;
    c.kT = c.kTq = kTq;
    c.Fi_m_left = s.Phi;
    c.numberoflayers = static_cast<int>(layers.size());
    c.defectdiscretisations = 1;
    c.convParas.currentcheck_abs = 1e-15;
    c.convParas.currentcheck_rel = 1e-6;
    m.numberOfLayers = c.numberoflayers;
    int node = 0;
    double x0 = 0.0;
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const Layer& L = layers[l];
        schaal.density[l] = L.density;
        m.firstPoint[l] = node;
        m.pointsInLayer[l] = L.nodes;
        m.lastPoint[l] = node + L.nodes - 1;
        for (int j = 0; j < L.nodes; ++j, ++node) {
            const double x = x0 + L.thickness * j / (L.nodes - 1);
            m.x[node] = x / total;
            m.x_m[node] = x;
            m.x_um[node] = 1e6 * x;
            c.Chi_x[node] = L.chi;
            c.Eg_x[node] = L.Eg;
            c.Eps_x[node] = L.eps;
            c.NC_x[node] = L.Nc / L.density;
            c.NV_x[node] = L.Nv / L.density;
            c.n0_x[node] = c.NC_x[node] * std::exp((L.chi - s.Phi) / kTq);
            c.p0_x[node] = c.NV_x[node] * std::exp((s.Phi - L.chi - L.Eg) / kTq);
            c.Dn_x[node] = L.mu_n * kTq / diffusion;
            c.Dp_x[node] = L.mu_p * kTq / diffusion;
        }
        x0 += L.thickness;
    }
    m.N = node;
    for (int i = 0; i + 1 < m.N; ++i) m.h[i] = m.x[i + 1] - m.x[i];
    cv.calcParas = s.calc.get();
    cv.gp = s.gp.get();
    return s;
}

}  // namespace handstate
