#include "physics/interface_terms.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/energy_grid.h"
#include "model/recombination_data.h"
#include "physics/recombination_input.h"
#include "physics/tunnelling.h"

namespace {

constexpr double kCharge = 1.602e-19;  // C

// The values of one point, in the order of `kInterfaceTermMembers`.
enum {
    RHO,
    DRHO,
    UNL,
    UNL_T,
    DUNL_DUL,
    DUNL_DUR,
    UNR,
    UNR_T,
    DUNR_DUL,
    DUNR_DUR,
    UPL,
    UPL_T,
    DUPL_DVL,
    DUPL_DVR,
    UPR,
    UPR_T,
    DUPR_DVL,
    DUPR_DVR,
    DUNL_DVL,
    DUNL_DVR,
    DUNR_DVL,
    DUNR_DVR,
    DUPL_DUL,
    DUPL_DUR,
    DUPR_DUL,
    DUPR_DUR,
    DRHO_DUL,
    DRHO_DUR,
    DRHO_DVL,
    DRHO_DVR,
};

int Layers(const CalculationVariables& cv) { return std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS); }
int Nodes(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }

bool TrapTunnelling(const CalculationVariables& cv, const IFRecData& rec) {
    return cv.calcParas->convParas.Tunneliface_allowed != 0 && rec.tunnelingToTrap != 0;
}

// Adds `weight` x the flux of the carriers that tunnel from one side to the trap: through every
// interval between the interface and the turning node, the side's direct rate times the terms of
// that interval and all beyond it, in the density unit of the interval's layer. `gamma` is used up.
void AddTrapCurrent(const CalculationVariables& cv, int k, int direction, int turning, double rate, double weight,
                    TunnelTerms& gamma, InterfaceDCTerms::PerInterval& flux) {
    const MeshData& m = cv.mesh;
    const int layers = Layers(cv);
    const double w = rate * weight;
    if (direction == 1) {
        const int r = m.firstPoint[k + 1];
        if (turning <= r) return;
        double sum = 0.0;  // terms from the interval to the turning node
        for (int j = turning - 1; j >= r; --j) gamma[j] = (sum += gamma[j]);
        int c = k + 1;
        double ratio = 1.0;
        for (int j = r; j < turning; ++j) {
            if (c + 1 < layers && j == m.firstPoint[c + 1]) {
                ++c;
                ratio = schaal.density[k + 1] / schaal.density[c];
            }
            flux[j] -= gamma[j] * w * ratio;
        }
    } else {
        const int l = m.lastPoint[k];
        if (turning >= l) return;
        double sum = 0.0;
        for (int j = turning; j <= l - 1; ++j) gamma[j] = (sum += gamma[j]);
        int c = k;
        double ratio = 1.0;
        for (int j = l - 1; j >= turning; --j) {
            if (c - 1 >= 0 && j == m.lastPoint[c - 1]) {
                --c;
                ratio = schaal.density[k] / schaal.density[c];
            }
            flux[j] += gamma[j] * w * ratio;
        }
    }
}

// The terms of one energy point. With `assign` the interface's members of `out` receive them,
// otherwise `weight` times them is added; the trap currents are always added with `weight`.
void PointTerms(CalculationVariables& cv, IFRecData& rec, int defect, int point, double weight, bool assign,
                InterfaceDCTerms& out) {
    const CalculationParameters& calc = *cv.calcParas;
    const MeshData& m = cv.mesh;
    const int k = rec.interfacenumber;
    if (k < 0 || k + 1 >= Layers(cv)) return;
    const int l = m.lastPoint[k];
    const int r = m.firstPoint[k + 1];
    const int N = Nodes(cv);
    if (l < 0 || r >= N) return;

    // Tunnelling to the trap from both sides, electrons and holes.
    const bool tunnelling = TrapTunnelling(cv, rec);
    TunnelTerms gamma[4];
    std::array<int, 4> turning{};
    rec.tunnelterms.fill(0.0);
    if (tunnelling) {
        // Electrons right, holes right, electrons left, holes left; totals in the order of
        // `tunnelterms`: electrons right, electrons left, holes right, holes left.
        constexpr int carrier[4] = {1, 0, 1, 0};
        constexpr int direction[4] = {1, 1, -1, -1};
        constexpr int slot[4] = {0, 2, 1, 3};
        for (int p = 0; p < 4; ++p) {
            std::fill_n(gamma[p].begin(), N, 0.0);
            double total = 0.0;
            interfaceTrapTunneling(cv, rec, gamma[p], &turning[p], carrier[p], direction[p], &total);
            rec.tunnelterms[slot[p]] = total;
        }
    }
    const double gnR = rec.tunnelterms[0], gnL = rec.tunnelterms[1], gpR = rec.tunnelterms[2], gpL = rec.tunnelterms[3];

    const double cnL = rec.cn_left * (1.0 + gnL), cnR = rec.cn_right * (1.0 + gnR);
    const double cpL = rec.cp_left * (1.0 + gpL), cpR = rec.cp_right * (1.0 + gpR);

    const double dnL = calc.n0_x[l] * cv.exp_psi[l], dnR = calc.n0_x[r] * cv.exp_psi[r];
    const double dpL = calc.p0_x[l] * cv.exp_min_psi[l], dpR = calc.p0_x[r] * cv.exp_min_psi[r];
    const double nL = dnL * (cv.u[l] + cv.an), nR = dnR * (cv.u[r] + cv.an);
    const double pL = dpL * (cv.v[l] + cv.ap), pR = dpR * (cv.v[r] + cv.ap);
    const double n1L = rec.n1_left, n1R = rec.n1_right, p1L = rec.p1_left, p1R = rec.p1_right;

    const double A = cnL * nL + cpL * p1L + cnR * nR + cpR * p1R;
    const double B = cnL * n1L + cpL * pL + cnR * n1R + cpR * pR;
    const double D = cnL * (nL + n1L) + cnR * (nR + n1R) + cpL * (pL + p1L) + cpR * (pR + p1R);
    if (!(D > 0.0) || !std::isfinite(D)) return;  // no capture: nothing, the stored occupation stays
    const double f = A / D;
    const double g = B / D;  // 1 - f

    if (defect >= 0 && defect < MAX_NUM_IFDEFECTS && point >= 0) {
        std::vector<IFRecData>& stored = cv.ifrdata[k][defect];
        if (point < static_cast<int>(stored.size())) {
            stored[point].f_t = f;
            stored[point].een_min_f_t = g;
        }
    }

    const double Nt = rec.Nt_E;
    std::array<double, kInterfaceTermMembers.size()> v{};
    bool charged = rec.defecttype == 1 || rec.defecttype == 2;
    if (rec.defecttype == 1) v[RHO] = -kCharge * f * Nt;
    if (rec.defecttype == 2) v[RHO] = kCharge * g * Nt;
    if (charged) {
        v[DRHO] = -kCharge * Nt * (B * (cnL * nL + cnR * nR) + A * (cpL * pL + cpR * pR)) / (D * D);
        // Both types carry -q Nt df: df/dn = cn (1 - f) / D, df/dp = -cp f / D at each node.
        v[DRHO_DUL] = -kCharge * Nt * cnL * g / D * dnL;
        v[DRHO_DUR] = -kCharge * Nt * cnR * g / D * dnR;
        v[DRHO_DVL] = kCharge * Nt * cpL * f / D * dpL;
        v[DRHO_DVR] = kCharge * Nt * cpR * f / D * dpR;
    }

    const double sL = 1.0 / (schaal.length * schaal.density[k]);
    const double sR = 1.0 / (schaal.length * schaal.density[k + 1]);

    v[UNL] = sL * rec.cn_left * Nt *
             (cnR * (nL * n1R - n1L * nR) + cpL * (nL * pL - n1L * p1L) + cpR * (nL * pR - n1L * p1R)) / D;
    v[UNR] = sR * rec.cn_right * Nt *
             (cnL * (nR * n1L - n1R * nL) + cpL * (nR * pL - n1R * p1L) + cpR * (nR * pR - n1R * p1R)) / D;
    v[UPL] = sL * rec.cp_left * Nt *
             (cpR * (pL * p1R - p1L * pR) + cnL * (pL * nL - p1L * n1L) + cnR * (pL * nR - p1L * n1R)) / D;
    v[UPR] = sR * rec.cp_right * Nt *
             (cpL * (pR * p1L - p1R * pL) + cnL * (pR * nL - p1R * n1L) + cnR * (pR * nR - p1R * n1R)) / D;
    v[UNL_T] = (1.0 + gnL) * v[UNL];
    v[UNR_T] = (1.0 + gnR) * v[UNR];
    v[UPL_T] = (1.0 + gpL) * v[UPL];
    v[UPR_T] = (1.0 + gpR) * v[UPR];

    v[DUNL_DUL] = sL * cnL * Nt * g * (1.0 - cnL * (nL + n1L) / D) * dnL;
    v[DUNL_DUR] = -sL * cnL * Nt * g * (nL + n1L) * (cnR / D) * dnR;
    v[DUNL_DVL] = sL * cnL * cpL * Nt * f * (nL + n1L) * dpL / D;
    v[DUNL_DVR] = sL * cnL * cpR * Nt * f * (nL + n1L) * dpR / D;
    v[DUNR_DUR] = sR * cnR * Nt * g * (1.0 - cnR * (nR + n1R) / D) * dnR;
    v[DUNR_DUL] = -sR * cnR * Nt * g * (nR + n1R) * (cnL / D) * dnL;
    v[DUNR_DVL] = sR * cnR * cpL * Nt * f * (nR + n1R) * dpL / D;
    v[DUNR_DVR] = sR * cnR * cpR * Nt * f * (nR + n1R) * dpR / D;
    v[DUPL_DVL] = sL * cpL * Nt * f * (1.0 - cpL * (pL + p1L) / D) * dpL;
    v[DUPL_DVR] = -sL * cpL * Nt * f * (pL + p1L) * (cpR / D) * dpR;
    v[DUPL_DUL] = sL * cpL * cnL * Nt * g * (pL + p1L) * dnL / D;
    v[DUPL_DUR] = sL * cpL * cnR * Nt * g * (pL + p1L) * dnR / D;
    v[DUPR_DVR] = sR * cpR * Nt * f * (1.0 - cpR * (pR + p1R) / D) * dpR;
    v[DUPR_DVL] = -sR * cpR * Nt * f * (pR + p1R) * (cpL / D) * dpL;
    v[DUPR_DUL] = sR * cpR * cnL * Nt * g * (pR + p1R) * dnL / D;
    v[DUPR_DUR] = sR * cpR * cnR * Nt * g * (pR + p1R) * dnR / D;

    for (std::size_t i = 0; i < kInterfaceTermMembers.size(); ++i) {
        // A type outside neutral, acceptor and donor leaves the charge members as they are.
        if ((i <= DRHO || i >= DRHO_DUL) && rec.defecttype != 0 && !charged) continue;
        double& member = (out.*kInterfaceTermMembers[i])[k];
        if (assign)
            member = v[i];
        else
            member += weight * v[i];
    }

    if (tunnelling) {
        AddTrapCurrent(cv, k, 1, turning[0], v[UNR], weight, gamma[0], out.jn_trap_tunnel);
        AddTrapCurrent(cv, k, 1, turning[1], v[UPR], weight, gamma[1], out.jp_trap_tunnel);
        AddTrapCurrent(cv, k, -1, turning[2], v[UNL], weight, gamma[2], out.jn_trap_tunnel);
        AddTrapCurrent(cv, k, -1, turning[3], v[UPL], weight, gamma[3], out.jp_trap_tunnel);
    }
}

}  // namespace

void ifrdcbijdrage_een_niveau_tunnel(CalculationVariables& cv, IFRecData& rec, InterfaceDCTerms& terms, int defect,
                                     int point) {
    PointTerms(cv, rec, defect, point, 1.0, true, terms);
}

void ifrdcbijdrage_distributie(CalculationVariables& cv, const InterfaceRecombinationParameters& def,
                               InterfaceDCTerms& terms) {
    const CalculationParameters& calc = *cv.calcParas;
    const int d = def.defectnumber;
    const bool single = def.energydistribution.type == ENERGYDISTR_SINGLE;
    const int n = single ? 1 : std::clamp(calc.defectdiscretisations, 1, MAX_NUM_ENERGYPOINTS);
    // Each energy point is filled afresh from the calculation set: the state's stored records are
    // only the place of the occupations, and a state restored from a copy may carry coefficients of
    // another calculation set, whose emission would no longer balance capture in equilibrium.
    InterfaceRecombinationParameters defect = def;
    IFRecData rec;
    const auto fill = [&](double E) { ifr_input_energie(&cv, E, &defect, &rec); };
    if (single) {
        fill(def.energydistribution.Et);
        PointTerms(cv, rec, d, 0, 1.0, false, terms);
        return;
    }
    const EnergyAxis axis = bereken_energie_as(def.energydistribution, n, calc.widthtail, calc.widthgauss);
    // The trapezoid over the axis: each point weighs half the steps beside it.
    for (int i = 0; i < n; ++i) {
        const double weight = ((i > 0 ? axis.dE[i - 1] : 0.0) + (i + 1 < n ? axis.dE[i] : 0.0)) / 2.0;
        fill(axis.E[i]);
        PointTerms(cv, rec, d, i, n > 1 ? weight : 1.0, false, terms);
    }
}

void totale_ifrdcbijdrage(CalculationVariables& cv) {
    const CalculationParameters& calc = *cv.calcParas;
    const int L = Layers(cv);
    const int N = Nodes(cv);
    InterfaceDCTerms& total = cv.dc_interface;
    bool tunnelling = false;
    for (int k = 0; k + 1 < L; ++k)
        for (int j = 0; j < std::clamp(calc.numberofIFdefects[k], 0, MAX_NUM_IFDEFECTS); ++j)
            tunnelling = tunnelling || (calc.convParas.Tunneliface_allowed != 0 && calc.IFdefect[k][j].tunnelingToTrap != 0);
    // The per-interval trap currents are formed, and read below, only where a defect tunnels: they are
    // cleared only then (a mesh interval array each, at every update of the terms).
    ifr_dc_initialisatie(total, L, tunnelling ? N : 0);
    for (int k = 0; k + 1 < L; ++k) {
        const int defects = std::clamp(calc.numberofIFdefects[k], 0, MAX_NUM_IFDEFECTS);
        for (int j = 0; j < defects; ++j) ifrdcbijdrage_distributie(cv, calc.IFdefect[k][j], total);
    }
    if (!tunnelling) return;
    cv.tunnelZeroEntries = 0;
    for (int i = 0; i + 1 < N; ++i) {
        cv.Jn_tunnel[i] += total.jn_trap_tunnel[i];
        cv.Jp_tunnel[i] += total.jp_trap_tunnel[i];
    }
}
