#include "ac/bulk_ac_terms.h"

#include <algorithm>

#include "ac/ac_terms.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"

namespace {

constexpr int E = 1;
constexpr int H = 2;

int NodeCount(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }
int LayerCount(const CalculationVariables& cv) { return std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS); }

// Scratch records, made once: a defect's total, radiative or Auger terms, and the previous and
// the present energy point of a distribution.
ACTerms defectTerms;
ACTerms partTerms;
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
    (void)cv;
    (void)layer;
    (void)defect;
    (void)energyPoint;
    nul3x3xn(terms);
    return 1;
}

int acr_bijdrage_distributie_multilevel(const CalculationVariables& cv, int layer, int defect, const EnergyAxis& axis,
                                        int distributionType, ACTerms& terms) {
    const int N = NodeCount(cv);
    nul3x3xn(terms);
    if (distributionType == 0) return acr_bijdrage_een_niveau_multilevel(cv, layer, defect, 0, terms);
    nul3x3xn(previousPoint);
    nul3x3xn(presentPoint);
    const int n = std::clamp(cv.calcParas->defectdiscretisations, 1, MAX_NUM_ENERGYPOINTS);
    acr_bijdrage_een_niveau_multilevel(cv, layer, defect, 0, presentPoint);
    for (int i = 1; i < n; ++i) {
        previousPoint = presentPoint;
        acr_bijdrage_een_niveau_multilevel(cv, layer, defect, i, presentPoint);
        cplus3x3xn(previousPoint, presentPoint, previousPoint, N);
        cmaal3x3xn(axis.dE[i - 1] / 2.0, previousPoint, previousPoint, N);
        cplus3x3xn(terms, previousPoint, terms, N);
    }
    return 1;
}

void acr_bijdrage_radiative(const CalculationVariables& cv, ACTerms& terms) {
    const CalculationParameters& calc = *cv.calcParas;
    ForInteriorNodes(cv, [&](int j, double b) {
        const Carriers c = CarriersAt(cv, j);
        const double K = calc.Radrec_x[j];
        SetRecombinationRows(terms[j], 0.0, b * K * c.np, -b * K * c.np);
    });
}

void acr_bijdrage_auger(const CalculationVariables& cv, ACTerms& terms) {
    const CalculationParameters& calc = *cv.calcParas;
    ForInteriorNodes(cv, [&](int j, double b) {
        const Carriers c = CarriersAt(cv, j);
        const double cn = calc.Augn_x[j], cp = calc.Augp_x[j];
        const double A = cn * c.n + cp * c.p;
        SetRecombinationRows(terms[j], b * c.W * (cn * c.n - cp * c.p), b * (c.np * A + c.W * cn * c.n),
                             -b * (c.np * A + c.W * cp * c.p));
    });
}

int totale_acr_bijdrage_multilevel(const CalculationVariables& cv, ACTerms& terms) {
    const CalculationParameters& calc = *cv.calcParas;
    const int N = NodeCount(cv);
    nul3x3xn(terms);
    nul3x3xn(defectTerms);
    for (int l = 0, L = LayerCount(cv); l < L; ++l)
        for (int d = 0, D = std::clamp(calc.srhteller[l], 0, MAX_NUM_DEFECTS); d < D; ++d) {
            acr_bijdrage_distributie_multilevel(cv, l, d, calc.energyaxis[l][d][0],
                                                calc.srh[l][d][0].energydistribution.type, defectTerms);
            cplus3x3xn(terms, defectTerms, terms, N);
        }
    nul3x3xn(partTerms);
    acr_bijdrage_radiative(cv, partTerms);
    cplus3x3xn(terms, partTerms, terms, N);
    nul3x3xn(partTerms);
    acr_bijdrage_auger(cv, partTerms);
    cplus3x3xn(terms, partTerms, terms, N);
    return 1;
}

bool SmallSignalDefectRefusal(const CalculationVariables& cv) {
    const CalculationParameters& calc = *cv.calcParas;
    const int L = LayerCount(cv);
    for (int l = 0; l < L; ++l)
        if (calc.srhteller[l] > 0) return true;
    for (int i = 0; i + 1 < L; ++i)
        if (calc.numberofIFdefects[i] > 0) return true;
    return false;
}
