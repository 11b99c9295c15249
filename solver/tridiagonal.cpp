#include "solver/tridiagonal.h"

#include <algorithm>
#include <cmath>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "ui/format.h"

namespace {

// The largest magnitude of a row; not a number when any entry is not.
double RowScale(std::initializer_list<double> entries) {
    double s = 0.0;
    for (double e : entries) {
        if (std::isnan(e)) return e;
        s = std::max(s, std::fabs(e));
    }
    return s;
}

// A pivot the elimination can divide by.
bool Usable(double pivot) { return pivot != 0.0 && std::isfinite(pivot); }

// Index of the first entry of the solution that is not a finite number, or -1.
int FirstNonFinite(const std::vector<double>& delta, int N) {
    for (int k = 0; k < N; ++k)
        if (!std::isfinite(delta[k])) return k;
    return -1;
}

}  // namespace

namespace {
std::string lastDiagnostic;
}  // namespace

int LUDecompositionError(const std::string& text) {
    lastDiagnostic = text;
    return -1;
}

const std::string& LastLinearSolveDiagnostic() { return lastDiagnostic; }

int calculate_dc_delta_psi(const CalculationVariables& cv, trimatrix& J, std::vector<double>& extra,
                           std::vector<double>& F, std::vector<double>& delta) {
    const MeshData& m = cv.mesh;
    const int N = std::clamp(m.N, 0, MAX_NUM_MESHPOINTS);
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    if (N == 0) return 0;

    // Row scaling; the row of a layer's last node also holds its interface coefficient.
    int layerOfRow = 0;
    for (int k = 0; k < N; ++k) {
        while (layerOfRow < L - 1 && k > m.lastPoint[layerOfRow]) ++layerOfRow;
        const bool interfaceRow = L > 0 && k == m.lastPoint[layerOfRow];
        auto& row = J[k];
        const double s = RowScale({row[0], row[1], row[2], F[k], interfaceRow ? extra[layerOfRow] : 0.0});
        if (s == 0.0) continue;  // an empty row; its zero pivot fails below
        row[0] /= s;
        row[1] /= s;
        row[2] /= s;
        F[k] /= s;
        if (interfaceRow) extra[layerOfRow] /= s;
    }

    std::array<double, MAX_NUM_MESHPOINTS> gamma;
    std::array<double, MAX_NUM_LAYERS> eta{};
    double beta = J[0][1];
    if (!Usable(beta))
        return LUDecompositionError("calculate_dc_delta_psi: main[0] = 0 at left contact, at start algorithm");
    delta[0] = F[0] / beta;
    gamma[0] = 0.0;
    for (int i = 0; i < L; ++i) {
        eta[i] = 0.0;
        for (int k = std::max(m.firstPoint[i], 1); k <= m.lastPoint[i] && k < N; ++k) {
            gamma[k] = J[k - 1][2] / beta;
            if (i > 0 && k == m.firstPoint[i] + 1) gamma[k] -= J[k - 1][0] * eta[i - 1] / beta;
            beta = J[k][1] - gamma[k] * J[k][0];
            if (!Usable(beta))
                return LUDecompositionError(ui::Format(
                    "calculate_dc_delta_psi: alpha = 0 during forward substitution, meshpoint i = %i, layer j = %i", k,
                    i));
            delta[k] = (F[k] - delta[k - 1] * J[k][0]) / beta;
            if (i < L - 1 && k == m.lastPoint[i]) eta[i] = extra[i] / beta;
        }
    }
    for (int k = N - 2; k >= 0; --k) {
        delta[k] -= gamma[k + 1] * delta[k + 1];
        for (int i = 0; i < L - 1; ++i)
            if (k == m.lastPoint[i] && k + 2 < N) delta[k] -= eta[i] * delta[k + 2];
    }
    const int bad = FirstNonFinite(delta, N);
    if (bad >= 0)
        return LUDecompositionError(ui::Format("calculate_dc_delta_psi: no finite solution at meshpoint i = %i", bad));
    return 0;
}

int calculate_dc_delta_u_or_v(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F,
                              std::vector<double>& delta) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    if (N == 0) return 0;
    // A residue of exactly zero has the zero update, also where the matrix is singular: a carrier
    // with no contact recombination whose recombination terms fall below the rounding of its fluxes
    // (the rows of a closed box sum to zero).
    if (std::all_of(F.begin(), F.begin() + N, [](double f) { return f == 0.0; })) {
        std::fill_n(delta.begin(), N, 0.0);
        return 0;
    }
    for (int k = 0; k < N; ++k) {
        auto& row = J[k];
        const double s = RowScale({row[0], row[1], row[2], F[k]});
        if (s == 0.0) continue;
        row[0] /= s;
        row[1] /= s;
        row[2] /= s;
        F[k] /= s;
    }
    std::array<double, MAX_NUM_MESHPOINTS> gamma;
    double beta = J[0][1];
    if (!Usable(beta))
        return LUDecompositionError("calculate_dc_delta_u_or_v: main[0] = 0 at left contact, at start algorithm");
    delta[0] = F[0] / beta;
    gamma[0] = 0.0;
    for (int k = 1; k < N; ++k) {
        gamma[k] = J[k - 1][2] / beta;
        beta = J[k][1] - gamma[k] * J[k][0];
        if (!Usable(beta))
            return LUDecompositionError(
                ui::Format("calculate_dc_delta_u_or_v: alpha = 0 during forward substitution, meshpoint i = %i ", k));
        delta[k] = (F[k] - delta[k - 1] * J[k][0]) / beta;
    }
    for (int k = N - 2; k >= 0; --k) delta[k] -= gamma[k + 1] * delta[k + 1];
    const int bad = FirstNonFinite(delta, N);
    if (bad >= 0)
        return LUDecompositionError(
            ui::Format("calculate_dc_delta_u_or_v: no finite solution at meshpoint i = %i ", bad));
    return 0;
}
