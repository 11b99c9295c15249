#include "solver/poisson.h"

#include <algorithm>
#include <array>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/quad_lanes.h"
#include "physics/vector_clones.h"
#include "solver/mesh_constants.h"

namespace {

constexpr double kEps0 = 8.854e-12;  // F/m
constexpr double kQ = 1.602e-19;     // C

using NodeValues = std::array<double, MAX_NUM_MESHPOINTS>;

// Pairs of doubles, each lane computed as the same operation on a double computes it.
typedef double Pair __attribute__((vector_size(16)));

int NodeCount(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }
int LayerCount(const CalculationVariables& cv) { return std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS); }

// Weights of the flux beside an interface node, from the permittivity of the node (at) and of
// its neighbour inside the layer (beside).
double InterfaceWeight(double at, double beside) { return (at + 3.0 * beside) / (beside + 3.0 * at); }

// What both the residue and the Jacobian read of the state.
struct PoissonSetup {
    explicit PoissonSetup(const CalculationVariables& cv)
        : calc(*cv.calcParas),
          m(cv.mesh),
          N(NodeCount(cv)),
          L(LayerCount(cv)),
          eps(calc.Eps_x),
          h(m.h),
          // q W^2 / (eps0 kT/q) when the interface nodes carry the charge of their half boxes, else 0.
          halfBox(calc.convParas.useinterfacecharge == 1 ? kQ * schaal.length * schaal.length / (kEps0 * calc.kTq)
                                                         : 0.0),
          sheet(schaal.length / (kEps0 * calc.kTq)) {}
    const CalculationParameters& calc;
    const MeshData& m;
    const int N;
    const int L;
    const std::array<double, MAX_NUM_MESHPOINTS>& eps;
    const std::array<double, MAX_NUM_MESHPOINTS - 1>& h;
    const double halfBox;  // factor of the half-box charge of the interface rows
    const double sheet;    // factor of the interface sheet charge
};

// The coefficients of the potential differences of every layer's interior nodes, to the left and
// to the right neighbour: they depend on the mesh and the permittivities only, which stay put over
// the steps of a fixed mesh, so they are kept with what they were formed from and formed again when
// any of it differs.
struct InteriorCoefficients {
    MeshConstantsKey key;
    std::array<Pair, MAX_NUM_MESHPOINTS> coefficients{};

    const std::array<Pair, MAX_NUM_MESHPOINTS>& Of(const PoissonSetup& p) {
        if (key.Matches(p.m, p.N, p.L, p.eps)) return coefficients;
        const auto& eps = p.eps;
        const auto& h = p.h;
        for (int i = 0; i < p.L; ++i) {
            const int f = p.m.firstPoint[i];
            const int l = p.m.lastPoint[i];
            const double mean = (eps[f] + eps[l]) / 2.0;
            // The permittivity quotient of an interval, (eps[j] + eps[j+1]) / (4 mean), serves the
            // right coefficient of node j and the left one of node j + 1.
            double quotient = f + 1 < l ? (eps[f + 1] + eps[f]) / (4.0 * mean) : 0.0;
            for (int j = f + 1; j < l; ++j) {
                const double b = h[j - 1] + h[j];
                // Divided two at a time (each lane as a division of doubles).
                const double before = quotient;
                quotient = (eps[j] + eps[j + 1]) / (4.0 * mean);
                coefficients[j] = Pair{before * b, quotient * b} / Pair{h[j - 1], h[j]};
            }
        }
        key.Take(p.m, p.N, p.L, p.eps);
        return coefficients;
    }
};

// One set for the residue, the matrix and both together.
InteriorCoefficients& KeptCoefficients() {
    static InteriorCoefficients kept;
    return kept;
}

}  // namespace

namespace {

// The residue (F), the Newton matrix (J with `extra`) or both of the present state in one pass over
// the nodes (the parts the template arguments name). The charge and the flux coefficients of a node
// are formed once for both: each entry comes out exactly as when it is formed alone.
template <bool withF, bool withJ>
[[gnu::always_inline]] inline void PoissonRows(const CalculationVariables& cv, std::vector<double>* residue,
                                               trimatrix* matrix, std::vector<double>* extraEntries) {
    const PoissonSetup p(cv);
    const auto& [calc, m, N, L, eps, h, c, sheet] = p;
    if (N == 0) return;
    const auto& psi = cv.psi;
    const auto& coefficients = KeptCoefficients().Of(p);
    NodeValues rho;
    NodeValues drho;
    // p - n + Nd - Na + defect charge, and its derivative to the potential of the node: four nodes
    // at a time (each lane the scalar operations), then the nodes left over.
    int k = 0;
    for (; k + 4 <= N; k += 4) {
        const Quad holes = Load4(&calc.p0_x[k]) * (Load4(&cv.v[k]) + Broadcast(cv.ap)) * Load4(&cv.exp_min_psi[k]);
        const Quad electrons = Load4(&calc.n0_x[k]) * (Load4(&cv.u[k]) + Broadcast(cv.an)) * Load4(&cv.exp_psi[k]);
        if constexpr (withF)
            Store4(&rho[k], holes - electrons + Load4(&calc.Ndop_x[k]) + Load4(&cv.dc_total.rho[k]));
        if constexpr (withJ) Store4(&drho[k], Load4(&cv.dc_total.drho_dpsi[k]) - holes - electrons);
    }
    for (; k < N; ++k) {
        const double holes = calc.p0_x[k] * (cv.v[k] + cv.ap) * cv.exp_min_psi[k];
        const double electrons = calc.n0_x[k] * (cv.u[k] + cv.an) * cv.exp_psi[k];
        if constexpr (withF) rho[k] = holes - electrons + calc.Ndop_x[k] + cv.dc_total.rho[k];
        if constexpr (withJ) drho[k] = cv.dc_total.drho_dpsi[k] - holes - electrons;
    }

    if constexpr (withF) (*residue)[0] = 0.0;
    if constexpr (withJ) (*matrix)[0] = {0.0, 1.0, 0.0};
    for (int i = 0; i < L; ++i) {
        const int f = m.firstPoint[i];
        const int l = m.lastPoint[i];
        if (i > 0) {
            if constexpr (withF) (*residue)[f] = psi[f - 1] - psi[f];
            if constexpr (withJ) (*matrix)[f] = {-1.0, 1.0, 0.0};
        }
        const double lambda = schaal.poisson[i];
        int first = f + 1;
        if constexpr (withF && withJ) {
            // Four interior nodes at a time, each lane the operations of the loop below.
            for (; first + 4 <= l; first += 4) {
                const int j = first;
                const Quad b = Load4(&h[j - 1]) + Load4(&h[j]);
                const Quad left = {coefficients[j][0], coefficients[j + 1][0], coefficients[j + 2][0],
                                   coefficients[j + 3][0]};
                const Quad right = {coefficients[j][1], coefficients[j + 1][1], coefficients[j + 2][1],
                                    coefficients[j + 3][1]};
                const Quad here = Load4(&psi[j]);
                const Quad charge = Load4(&rho[j]) * b * b / (4.0 * lambda);
                const Quad slope = Load4(&drho[j]) * b * b / (4.0 * lambda);
                Store4(&(*residue)[j], charge + right * (Load4(&psi[j + 1]) - here) + left * (Load4(&psi[j - 1]) - here));
                const Quad middle = (left + right) - slope;
                for (int k = 0; k < 4; ++k) (*matrix)[j + k] = {-left[k], middle[k], -right[k]};
            }
        }
        for (int j = first; j < l; ++j) {
            const double b = h[j - 1] + h[j];
            // Coefficients of the potential differences to the left and to the right neighbour.
            const double left = coefficients[j][0];
            const double right = coefficients[j][1];
            if constexpr (withF && withJ) {
                const Pair charge = Pair{rho[j] * b * b, drho[j] * b * b} / (4.0 * lambda);
                (*residue)[j] = charge[0] + right * (psi[j + 1] - psi[j]) + left * (psi[j - 1] - psi[j]);
                (*matrix)[j] = {-left, (left + right) - charge[1], -right};
            } else {
                if constexpr (withF)
                    (*residue)[j] =
                        rho[j] * b * b / (4.0 * lambda) + right * (psi[j + 1] - psi[j]) + left * (psi[j - 1] - psi[j]);
                if constexpr (withJ) (*matrix)[j] = {-left, (left + right) - drho[j] * b * b / (4.0 * lambda), -right};
            }
        }
        if (i < L - 1) {
            const int r = l + 1;  // first node of the next layer
            const double wL = InterfaceWeight(eps[l], eps[l - 1]);
            const double wR = InterfaceWeight(eps[r], eps[r + 1]);
            if constexpr (withF) {
                const double T1 =
                    wL * eps[l] / h[l - 1] * (psi[l - 1] - psi[l]) + wR * eps[r] / h[r] * (psi[r + 1] - psi[l]);
                const double T2 = cv.dc_interface.rho_if[i] * sheet;
                const double T3 = c * (h[l - 1] * eps[l] * schaal.density[i] *
                                           (3.0 / 8.0 * rho[l] / eps[l] + 1.0 / 8.0 * rho[l - 1] / eps[l - 1]) +
                                       h[r] * eps[r] * schaal.density[i + 1] *
                                           (3.0 / 8.0 * rho[r] / eps[r] + 1.0 / 8.0 * rho[r + 1] / eps[r + 1]));
                (*residue)[l] = (T1 + T2 + T3) * (h[l - 1] + h[r]) / (eps[l] + eps[r]);
            }
            if constexpr (withJ) {
                const double S = (h[l - 1] + h[r]) / (eps[l] + eps[r]);
                const double Ni = schaal.density[i];
                const double Nr = schaal.density[i + 1];
                const double sub =
                    S * (-wL * eps[l] / h[l - 1] - c * (eps[l] / eps[l - 1]) / 8.0 * h[l - 1] * Ni * drho[l - 1]);
                const double main =
                    S * (wL * eps[l] / h[l - 1] + wR * eps[r] / h[r] - cv.dc_interface.drho_if_dpsi[i] * sheet -
                         c * 3.0 / 8.0 * (h[l - 1] * Ni * drho[l] + h[r] * Nr * drho[r]));
                (*matrix)[l] = {sub, main, 0.0};
                (*extraEntries)[i] =
                    S * (-wR * eps[r] / h[r] - c * (eps[r] / eps[r + 1]) / 8.0 * h[r] * Nr * drho[r + 1]);
            }
        }
    }
    if constexpr (withF) (*residue)[N - 1] = 0.0;
    if constexpr (withJ) {
        if (N > 1) (*matrix)[N - 1] = {0.0, 1.0, 0.0};
    }
}

}  // namespace

void calculate_dc_residue_psi(const CalculationVariables& cv, std::vector<double>& F) {
    PoissonRows<true, false>(cv, &F, nullptr, nullptr);
}

void calculate_dc_jacobian_psi(const CalculationVariables& cv, trimatrix& J, std::vector<double>& extra) {
    PoissonRows<false, true>(cv, nullptr, &J, &extra);
}

VELDO_VECTOR_CLONES void calculate_dc_system_psi(const CalculationVariables& cv, trimatrix& J,
                                                 std::vector<double>& extra, std::vector<double>& F) {
    PoissonRows<true, true>(cv, &F, &J, &extra);
}
