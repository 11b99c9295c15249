/*
 * Linearises the trapped charge and the carrier capture of defects at the interfaces between
 * layers. The total runs over interfaces and defects, each defect is integrated over its energy
 * points, and each point is evaluated from a record filled for that energy. Each of these three
 * levels clears its output before adding to it. The work records are shared at module level, so
 * calls must not overlap, and a caller's record must not be one of them.
 */
#include "ac/interface_ac_terms.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "ac/ac_state.h"
#include "ac/ac_terms.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/energy_grid.h"
#include "model/recombination_data.h"
#include "physics/recombination_input.h"

namespace {

using cd = std::complex<double>;

int Layers(const CalculationVariables& cv) { return std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS); }

// Work records: a defect's terms, one energy point, the point before it.
InterfaceACTerms defectTerms;
InterfaceACTerms pointTerms;
InterfaceACTerms previousTerms;

// Writes one row at interface k; the member table is laid out row by row, five columns each, so
// row 2, column 3 is entry 13.
void SetRow(InterfaceACTerms& t, int row, int k, const cd (&values)[5]) {
    for (int c = 0; c < 5; ++c) (t.*kInterfaceACTermMembers[5 * row + c])[k] = {values[c].real(), values[c].imag()};
}

// The point record of energy E of `defect`; ifr_input_energie reads the state only.
void FillPoint(const CalculationVariables& cv, const InterfaceRecombinationParameters& defect, double E,
               IFRecData& point) {
    // The input routine takes a non-const pointer, so it gets a copy of the defect; clearing the
    // point keeps values of the previous energy out.
    InterfaceRecombinationParameters d = defect;
    point = IFRecData{};
    ifr_input_energie(const_cast<CalculationVariables*>(&cv), E, &d, &point);
}

}  // namespace

int InterfaceDefectEnergyPoints(const CalculationVariables& cv, int iface, int defect) {
    if (iface < 0 || iface >= MAX_NUM_INTERFACES || defect < 0 || defect >= MAX_NUM_IFDEFECTS) return 0;
    // The count is also held to the records that exist: a stored count of 30 with 20 records gives
    // 20.
    const int n = std::clamp(cv.nIFenergies[iface][defect], 0, MAX_NUM_ENERGYPOINTS);
    return std::min(n, static_cast<int>(cv.ifrdata[iface][defect].size()));
}

void ifracbijdrage_een_niveau(const CalculationVariables& cv, const IFRecData& point, InterfaceACTerms& terms) {
    const int layers = Layers(cv);
    ifracnulbijdrage(terms, layers);
    const int k = point.interfacenumber;
    // Interface k lies between layers k and k + 1, so three layers allow k = 0 and 1; for other
    // values the terms stay cleared.
    if (k < 0 || k + 1 >= layers) return;
    const CalculationParameters& calc = *cv.calcParas;
    const MeshData& m = cv.mesh;
    const int L = m.lastPoint[k], R = m.firstPoint[k + 1];
    if (L < 0 || R >= std::min(cv.mesh.N, MAX_NUM_MESHPOINTS)) return;

    const double nL = calc.n0_x[L] * cv.exp_psi[L] * (cv.u[L] + cv.an);
    const double nR = calc.n0_x[R] * cv.exp_psi[R] * (cv.u[R] + cv.an);
    const double pL = calc.p0_x[L] * cv.exp_min_psi[L] * (cv.v[L] + cv.ap);
    const double pR = calc.p0_x[R] * cv.exp_min_psi[R] * (cv.v[R] + cv.ap);
    const double cnL = point.cn_left, cnR = point.cn_right, cpL = point.cp_left, cpR = point.cp_right;

    // Emission follows from capture through the reference densities n1 and p1, so without capture
    // on a side there is no emission to it either.
    const double enL = cnL * point.n1_left, enR = cnR * point.n1_right;
    const double epL = cpL * point.p1_left, epR = cpR * point.p1_right;
    const double D = cnL * (nL + point.n1_left) + cnR * (nR + point.n1_right) + cpL * (pL + point.p1_left) +
                     cpR * (pR + point.p1_right);
    // A level without capture neither fills nor empties: it adds nothing, as in the steady state.
    if (!(D > 0.0) || !std::isfinite(D)) return;
    const double Nt = point.Nt_E;
    // The two numerators add up to D, so nt + pt = Nt.
    const double nt = Nt * (cnL * nL + cnR * nR + epL + epR) / D;  // occupied
    const double pt = Nt * (enL + enR + cpL * pL + cpR * pR) / D;  // empty
    const double w = omega;
    // Y is 1 / (D + i omega), the occupation's delayed answer to a change in its rates. At omega 0
    // it is 1 / D; with D = omega = 2 it is 0.25 - 0.25i, a lag of 45 degrees.
    const cd Y = cd{D, -w} / (D * D + w * w);

    // Weights of the occupation's response per variable: psi, EFn left and right, EFp left and
    // right.
    const double dnL = cnL * nL * pt, dnR = cnR * nR * pt, dpL = cpL * pL * nt, dpR = cpR * pR * nt;
    // All weights are positive: more electrons fill the level, and raising psi or EFp lowers the
    // hole density, which empties it less.
    const double g[5] = {dnL + dnR + dpL + dpR, dnL, dnR, dpL, dpR};

    cd charge[5], elL[5], elR[5], hoL[5], hoR[5];
    const double Q = (-1.602e-19 * schaal.length) / (8.854e-12 * calc.kTq);
    const bool charged = point.defecttype != 0;
    const double sL = 1.0 / (schaal.length * schaal.density[k]);
    const double sR = 1.0 / (schaal.length * schaal.density[k + 1]);
    const double anL = cnL * nL + enL, anR = cnR * nR + enR, apL = cpL * pL + epL, apR = cpR * pR + epR;
    // The direct parts: the capture with the occupation held.
    const double directNL[5] = {dnL, dnL, 0.0, 0.0, 0.0};
    const double directNR[5] = {dnR, 0.0, dnR, 0.0, 0.0};
    const double directPL[5] = {dpL, 0.0, 0.0, dpL, 0.0};
    const double directPR[5] = {dpR, 0.0, 0.0, 0.0, dpR};
    // gY is the change of the occupied density, shared by all five rows. Each capture row combines
    // it with the direct part of its own side. In every row the psi column equals the sum of the
    // other four, since psi shifts all four carrier densities at once.
    for (int c = 0; c < 5; ++c) {
        const cd gY = g[c] * Y;
        charge[c] = charged ? Q * gY : cd{};
        elL[c] = -sL * (directNL[c] - anL * gY);
        elR[c] = sR * (directNR[c] - anR * gY);
        hoL[c] = -sL * (apL * gY - directPL[c]);
        hoR[c] = -sR * (apR * gY - directPR[c]);
    }
    SetRow(terms, 0, k, charge);
    SetRow(terms, 1, k, elL);
    SetRow(terms, 2, k, elR);
    SetRow(terms, 3, k, hoL);
    SetRow(terms, 4, k, hoR);
}

void ifracbijdrage_distributie(const CalculationVariables& cv, const InterfaceRecombinationParameters& defect,
                               InterfaceACTerms& terms) {
    const int layers = Layers(cv);
    ifracnulbijdrage(terms, layers);
    const int k = defect.interfacenumber;
    if (k < 0 || k + 1 >= layers) return;
    IFRecData point;
    const EnergyDistribution& e = defect.energydistribution;
    const int n = InterfaceDefectEnergyPoints(cv, k, defect.defectnumber);
    // With no more than one recorded point there is no interval to integrate, so the level is
    // taken at Et with its full density.
    if (e.type == ENERGYDISTR_SINGLE || n <= 1) {
        FillPoint(cv, defect, e.Et, point);
        ifracbijdrage_een_niveau(cv, point, terms);
        return;
    }
    const EnergyAxis& axis = cv.calcParas->IFenergyaxis[k][defect.defectnumber];
    FillPoint(cv, defect, axis.E[0], point);
    ifracbijdrage_een_niveau(cv, point, pointTerms);
    // Trapezoidal rule: each step adds half its width times the sum of its two end points. The
    // newer end is carried over as the next step's older one, so each energy is evaluated once; n
    // points give n - 1 steps.
    for (int i = 1; i < n; ++i) {
        previousTerms = pointTerms;
        FillPoint(cv, defect, axis.E[i], point);
        ifracbijdrage_een_niveau(cv, point, pointTerms);
        tel_ifracbijdragen_op(previousTerms, pointTerms, previousTerms, layers);
        maal_ifracbijdrage(axis.dE[i - 1] / 2.0, previousTerms, previousTerms, layers);
        tel_ifracbijdragen_op(terms, previousTerms, terms, layers);
    }
}

void totale_ifracbijdrage(const CalculationVariables& cv, InterfaceACTerms& terms) {
    const int layers = Layers(cv);
    ifracnulbijdrage(terms, layers);
    const CalculationParameters& calc = *cv.calcParas;
    // A single layer has no interface, so the loop does not run and the terms stay zero.
    for (int k = 0; k + 1 < layers; ++k)
        for (int j = 0, J = std::clamp(calc.numberofIFdefects[k], 0, MAX_NUM_IFDEFECTS); j < J; ++j) {
            ifracbijdrage_distributie(cv, calc.IFdefect[k][j], defectTerms);
            tel_ifracbijdragen_op(terms, defectTerms, terms, layers);
        }
}
