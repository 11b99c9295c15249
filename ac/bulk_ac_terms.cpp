#include "ac/bulk_ac_terms.h"

#include <algorithm>
#include <array>
#include <vector>

#include "ac/ac_state.h"
#include "ac/ac_terms.h"
#include "ac/defect_ac_response.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/energy_grid.h"
#include "model/recombination_data.h"

namespace {

constexpr int E = 1;
constexpr int H = 2;

int NodeCount(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }
int LayerCount(const CalculationVariables& cv) { return std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS); }

// Entry j of a per-layer-node array, 0 where the array is shorter.
double At(const std::vector<double>& a, int j) { return j >= 0 && j < static_cast<int>(a.size()) ? a[j] : 0.0; }

// Scratch records, made once: a defect's total terms, and the previous and
// the present energy point of a distribution.
ACTerms defectTerms;
ACTerms previousPoint;
ACTerms presentPoint;

// The carriers of node j of the state.
struct Carriers {
    double n, p, np, W;
};

Carriers CarriersAt(const CalculationVariables& cv, int j) {
    const CalculationParameters& calc = *cv.calcParas;
    const double U = cv.u[j] + cv.an, V = cv.v[j] + cv.ap;
    const double ni2 = calc.n0_x[j] * calc.p0_x[j];
    return {calc.n0_x[j] * cv.exp_psi[j] * U, calc.p0_x[j] * cv.exp_min_psi[j] * V, ni2 * U * V, ni2 * (U * V - 1.0)};
}

// Rows 1 and 2 of a block alike, all real.
void SetRecombinationRows(ComplexMatrix3x3& block, double dpsi, double du, double dv) {
    block = ComplexMatrix3x3{};
    for (int r : {E, H}) {
        block.m[r][0] = {dpsi, 0.0};
        block.m[r][1] = {du, 0.0};
        block.m[r][2] = {dv, 0.0};
    }
}

// Calls f(j, box factor) at every node strictly inside a layer.
template <typename F>
void ForInteriorNodes(const CalculationVariables& cv, F&& f) {
    const MeshData& m = cv.mesh;
    const int N = NodeCount(cv);
    for (int l = 0, L = LayerCount(cv); l < L; ++l)
        for (int j = m.firstPoint[l] + 1; j < m.lastPoint[l] && j < N; ++j) f(j, -0.5 * (m.h[j - 1] + m.h[j]));
}

}  // namespace

int acr_bijdrage_een_niveau_multilevel(const CalculationVariables& cv, int layer, int defect, int energyPoint,
                                       ACTerms& terms) {
    nul3x3xn(terms, NodeCount(cv));
    if (cv.calcParas == nullptr || layer < 0 || layer >= LayerCount(cv) || defect < 0 || defect >= MAX_NUM_DEFECTS ||
        energyPoint < 0)
        return 1;
    const CalculationParameters& calc = *cv.calcParas;
    const auto& levels = cv.rdata[layer][defect];
    if (energyPoint >= static_cast<int>(levels[0].size())) return 1;
    const int N = levels[0][energyPoint].numberoflevels;
    if (N < 1 || N > MAX_NUM_LEVELS) return 1;
    std::array<const RecData*, MAX_NUM_LEVELS> rd{};
    for (int k = 0; k < N; ++k) {
        if (energyPoint >= static_cast<int>(levels[k].size())) return 1;
        rd[k] = &levels[k][energyPoint];
    }
    const RecData& first = *rd[0];
    DefectNodeState s;
    s.levels = N;
    s.charged = first.aard != DEFLEVTYPE_NEUTRAL;
    s.q0 = first.aard - 3;

    const MeshData& m = cv.mesh;
    const int nodes = NodeCount(cv);
    const int firstNode = m.firstPoint[layer];
    for (int i = firstNode + 1; i < m.lastPoint[layer] && i < nodes; ++i) {
        const int j = i - firstNode;
        s.Nt = first.Ntx[i];
        s.U = cv.u[i] + cv.an;
        s.V = cv.v[i] + cv.ap;
        s.n = calc.n0_x[i] * cv.exp_psi[i] * s.U;
        s.p = calc.p0_x[i] * cv.exp_min_psi[i] * s.V;
        s.ni2 = calc.n0_x[i] * calc.p0_x[i];
        s.box = 0.5 * (m.h[i - 1] + m.h[i]);
        s.phi = {};
        for (int k = 0; k < N; ++k) {
            const RecData& r = *rd[k];
            s.level[k] = {r.cn[i], r.cp[i], r.en[i], r.ep[i], At(r.g_n_max, j), At(r.g_p_max, j)};
            s.phi[k] = At(r.een_min_f_t, j);
        }
        s.phi[N] = At(rd[N - 1]->f_t, j);
        terms[i] = DefectNodeBlock(s, omega);
    }
    return 1;
}

int acr_bijdrage_distributie_multilevel(const CalculationVariables& cv, int layer, int defect, const EnergyAxis& axis,
                                        int distributionType, ACTerms& terms) {
    const int N = NodeCount(cv);
    nul3x3xn(terms, N);
    // The energy points are those the defect's steady-state records were made with; one point is
    // the single level at its energy with its whole density, as in the steady state.
    const int n = DefectEnergyPoints(cv, layer, defect);
    if (distributionType == 0 || n <= 1) return acr_bijdrage_een_niveau_multilevel(cv, layer, defect, 0, terms);
    nul3x3xn(previousPoint, N);
    nul3x3xn(presentPoint, N);
    acr_bijdrage_een_niveau_multilevel(cv, layer, defect, 0, presentPoint);
    for (int i = 1; i < n; ++i) {
        std::copy_n(presentPoint.block.begin(), N, previousPoint.block.begin());
        acr_bijdrage_een_niveau_multilevel(cv, layer, defect, i, presentPoint);
        cplus3x3xn(previousPoint, presentPoint, previousPoint, N);
        cmaal3x3xn(axis.dE[i - 1] / 2.0, previousPoint, previousPoint, N);
        cplus3x3xn(terms, previousPoint, terms, N);
    }
    return 1;
}

namespace {

// The radiative and the Auger row (columns psi, u, v) of an interior node j with box factor b, and
// their blocks (the row in rows 1 and 2).
std::array<double, 3> RadiativeRow(const CalculationParameters& calc, const Carriers& c, int j, double b) {
    const double K = calc.Radrec_x[j];
    return {0.0, b * K * c.np, -b * K * c.np};
}

std::array<double, 3> AugerRow(const CalculationParameters& calc, const Carriers& c, int j, double b) {
    const double cn = calc.Augn_x[j], cp = calc.Augp_x[j];
    const double A = cn * c.n + cp * c.p;
    return {b * c.W * (cn * c.n - cp * c.p), b * (c.np * A + c.W * cn * c.n), -b * (c.np * A + c.W * cp * c.p)};
}

void RadiativeBlock(const CalculationParameters& calc, const Carriers& c, int j, double b, ComplexMatrix3x3& block) {
    const std::array<double, 3> row = RadiativeRow(calc, c, j, b);
    SetRecombinationRows(block, row[0], row[1], row[2]);
}

void AugerBlock(const CalculationParameters& calc, const Carriers& c, int j, double b, ComplexMatrix3x3& block) {
    const std::array<double, 3> row = AugerRow(calc, c, j, b);
    SetRecombinationRows(block, row[0], row[1], row[2]);
}

[[gnu::always_inline]] inline void AddInPlace(ComplexMatrix3x3& sum, const ComplexMatrix3x3& x) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            sum.m[r][c].re += x.m[r][c].re;
            sum.m[r][c].im += x.m[r][c].im;
        }
}

}  // namespace

void acr_bijdrage_radiative(const CalculationVariables& cv, ACTerms& terms) {
    const CalculationParameters& calc = *cv.calcParas;
    ForInteriorNodes(cv, [&](int j, double b) { RadiativeBlock(calc, CarriersAt(cv, j), j, b, terms[j]); });
}

void acr_bijdrage_auger(const CalculationVariables& cv, ACTerms& terms) {
    const CalculationParameters& calc = *cv.calcParas;
    ForInteriorNodes(cv, [&](int j, double b) { AugerBlock(calc, CarriersAt(cv, j), j, b, terms[j]); });
}

int totale_acr_bijdrage_multilevel(const CalculationVariables& cv, ACTerms& terms) {
    const CalculationParameters& calc = *cv.calcParas;
    const int N = NodeCount(cv);
    bool defects = false;
    for (int l = 0, L = LayerCount(cv); l < L; ++l) defects = defects || calc.srhteller[l] > 0;
    if (defects) {
        nul3x3xn(terms);
        nul3x3xn(defectTerms, N);
        for (int l = 0, L = LayerCount(cv); l < L; ++l)
            for (int d = 0, D = std::clamp(calc.srhteller[l], 0, MAX_NUM_DEFECTS); d < D; ++d) {
                acr_bijdrage_distributie_multilevel(cv, l, d, calc.energyaxis[l][d][0],
                                                    calc.srh[l][d][0].energydistribution.type, defectTerms);
                cplus3x3xn(terms, defectTerms, terms, N);
            }
    } else {
        // Every block of the mesh is written once below; those beyond stay empty.
        std::fill(terms.block.begin() + N, terms.block.end(), ComplexMatrix3x3{});
    }
    // The radiative and then the Auger blocks added node by node, the same sums as adding the two
    // records (zero blocks outside the layers' interiors) one after the other.
    static std::array<bool, MAX_NUM_MESHPOINTS> interior;
    std::fill_n(interior.begin(), N, false);
    ForInteriorNodes(cv, [&](int j, double) { interior[j] = true; });
    const MeshData& m = cv.mesh;
    if (!defects) {
        // Each block written once: rows 1 and 2 of an interior node hold (+0 + radiative) + Auger
        // of each column (the bits of the sums above on an emptied block), every other part +0.
        for (int j = 0; j < N; ++j) {
            ComplexMatrix3x3& t = terms[j];
            if (!interior[j]) {
                t = ComplexMatrix3x3{};
                continue;
            }
            const double b = -0.5 * (m.h[j - 1] + m.h[j]);
            const Carriers c = CarriersAt(cv, j);
            const std::array<double, 3> radiative = RadiativeRow(calc, c, j, b), auger = AugerRow(calc, c, j, b);
            for (int col = 0; col < 3; ++col) {
                const Complex value{(0.0 + radiative[col]) + auger[col], 0.0};
                t.m[0][col] = {0.0, 0.0};
                t.m[E][col] = value;
                t.m[H][col] = value;
            }
        }
        return 1;
    }
    ComplexMatrix3x3 radiative, auger;
    for (int j = 0; j < N; ++j) {
        ComplexMatrix3x3& t = terms[j];
        if (interior[j]) {
            const double b = -0.5 * (m.h[j - 1] + m.h[j]);
            const Carriers c = CarriersAt(cv, j);
            RadiativeBlock(calc, c, j, b, radiative);
            AugerBlock(calc, c, j, b, auger);
            AddInPlace(t, radiative);
            AddInPlace(t, auger);
        } else {
            AddInPlace(t, ComplexMatrix3x3{});
            AddInPlace(t, ComplexMatrix3x3{});
        }
    }
    return 1;
}

int DefectEnergyPoints(const CalculationVariables& cv, int layer, int defect) {
    if (layer < 0 || layer >= MAX_NUM_LAYERS || defect < 0 || defect >= MAX_NUM_DEFECTS) return 0;
    const auto& levels = cv.rdata[layer][defect];
    int n = std::clamp(cv.nenergies[layer][defect][0], 0, MAX_NUM_ENERGYPOINTS);
    const int N = levels[0].empty() ? 0 : std::clamp(levels[0][0].numberoflevels, 1, MAX_NUM_LEVELS);
    for (int k = 0; k < N; ++k) n = std::min(n, static_cast<int>(levels[k].size()));
    return N == 0 ? 0 : n;
}
