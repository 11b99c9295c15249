#include "solver/tridiagonal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/quad_lanes.h"
#include "physics/vector_clones.h"
#include "ui/format.h"

namespace {

// The largest magnitude of a row's entries; not a number when an entry is not (the first such
// entry). Formed without a loop over a list, so the loops over the rows run straight through.
[[gnu::always_inline]] inline double RowScale(double a, double b, double c, double f) {
    const double s = std::max(std::max(std::max(std::fabs(a), std::fabs(b)), std::fabs(c)), std::fabs(f));
    // A sum that is a number has no entry that is not one (infinities of both signs take the
    // long road, which returns the largest magnitude for them).
    if (!std::isnan(a + b + c + f)) [[likely]]
        return s;
    const double nan = std::isnan(c) ? c : f;
    const double firstNan = std::isnan(a) ? a : std::isnan(b) ? b : nan;
    return std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(f) ? firstNan : s;
}

// The magnitude of each lane, as std::fabs gives it.
[[gnu::always_inline]] inline Quad Magnitudes(Quad v) {
    const QuadMask sign = {1LL << 63, 1LL << 63, 1LL << 63, 1LL << 63};
    return reinterpret_cast<Quad>(reinterpret_cast<QuadMask>(v) & ~sign);
}

// Each of the first N rows and its residue divided by the row's scale; an empty row (scale 0) is
// divided by 1, which leaves it as it is, so its zero pivot fails the elimination.
// Rows are taken four at a time, entry e of the four rows in the lanes of one value: each lane
// forms its row's scale and quotients as the scalar operations do (a largest magnitude is the same
// in any order). Four rows of which one has a sum that is not a number, and the rows left over, go
// row by row.
VELDO_VECTOR_CLONES void ScaleRows(std::array<double, 3>* rows, double* F, int N) {
    int k = 0;
    for (; k + 4 <= N; k += 4) {
        std::array<double, 3>* r = rows + k;
        const Quad a = {r[0][0], r[1][0], r[2][0], r[3][0]};
        const Quad b = {r[0][1], r[1][1], r[2][1], r[3][1]};
        const Quad c = {r[0][2], r[1][2], r[2][2], r[3][2]};
        const Quad f = Load4(F + k);
        const Quad sum = ((a + b) + c) + f;
        const QuadMask unordered = sum != sum;
        if (((unordered[0] | unordered[1]) | (unordered[2] | unordered[3])) != 0) [[unlikely]]
            break;
        const Quad ma = Magnitudes(a), mb = Magnitudes(b), mc = Magnitudes(c), mf = Magnitudes(f);
        Quad s = ma < mb ? mb : ma;
        s = s < mc ? mc : s;
        s = s < mf ? mf : s;
        const Quad d = s == Broadcast(0.0) ? Broadcast(1.0) : s;
        const Quad qa = a / d, qb = b / d, qc = c / d;
        for (int j = 0; j < 4; ++j) {
            r[j][0] = qa[j];
            r[j][1] = qb[j];
            r[j][2] = qc[j];
        }
        Store4(F + k, f / d);
    }
    for (; k < N; ++k) {
        double* row = rows[k].data();
        const double s = RowScale(row[0], row[1], row[2], F[k]);
        const double d = s == 0.0 ? 1.0 : s;
        row[0] /= d;
        row[1] /= d;
        row[2] /= d;
        F[k] /= d;
    }
}

// A pivot the elimination can divide by.
bool Usable(double pivot) { return pivot != 0.0 && std::isfinite(pivot); }

// Index of the first entry of the solution that is not a finite number, or -1.
int FirstNonFinite(const std::vector<double>& delta, int N) { return ::FirstNonFinite(delta.data(), N); }

// Share of the magnitudes a sum of residues is formed from at or below which the sum is rounding.
constexpr double kUnresolvedSum = 8.0 * std::numeric_limits<double>::epsilon();

// How the one-sign elimination takes a row whose couplings outweigh its diagonal.
enum class NegativeTies { Refused, TakenWhereOutweighed, TakenAsNone };

// Elimination that forms every pivot from terms of one sign, for a system whose rows have the
// form of a carrier's flux balance: a positive diagonal, couplings that are not positive, and the
// diagonal at least the sum of the couplings' magnitudes. What a diagonal holds beyond its
// couplings is the node's own tie to the rest of the cell (recombination, a contact); the pivot
// after elimination is the coupling to the next node plus that tie plus the tie the eliminated
// rows pass on. Where the nodes of a region are tied to each other far more strongly than to
// anything else (a thin layer of carriers behind a depleted zone), the plain elimination forms
// that weak tie as the difference of near-equal numbers and may lose it entirely; this form keeps
// it to the rounding of each term. A row's tie below the rounding of its diagonal counts as none.
// With `NegativeTies::TakenWhereOutweighed` a row whose couplings outweigh its diagonal (at an interface level
// that both sides' carriers reach, a capture rate falls as the other side's density rises) is taken
// as it stands where the tie the eliminated rows pass on to it outweighs its own negative one at
// least twice: its pivot is the same Schur complement, formed by one subtraction that loses at most
// a bit. Expects the rows scaled and writes the solution to `delta` and the pivots to `pivot`. False
// where a row is not of that form, a pivot is not usable or the solution is not finite.
// The elimination runs in two parts: the forward one (pivots and the eliminated right-hand side
// into `delta`, the factors into `gamma`; false where a row is not of that form or a pivot is not
// usable; `rowsEliminated`, where given, receives the number of rows whose pivots it formed) and the
// back substitution (false where the solution is not finite). With `kPivotsOnly` the forward part
// forms the pivots alone, leaving `delta` and `gamma` as they are: a pivot never reads the
// right-hand side, so the pivots and the rows eliminated are those of the whole elimination.
template <NegativeTies negativeTies, bool kPivotsOnly = false>
bool EliminateTiedRowsTaking(const trimatrix& J, const std::vector<double>& F, double* delta, double* pivot,
                             double* gamma, int N, int* rowsEliminated) {
    constexpr double kRoundingOfRow = 8.0 * std::numeric_limits<double>::epsilon();
    double beta = 0.0, passedOn = 0.0, upperBefore = 0.0;  // of the row eliminated last
    double bound = 0.0;  // the sum of the magnitudes the eliminated right-hand side of that row was formed from
    // Row k; kFirst for row 0, which has no row before it (its lower coupling, the tie passed on and
    // the values carried from the row before are zero). False where the row cannot be eliminated.
    const auto row = [&]<bool kFirst>(int k) [[gnu::always_inline]] {
        // A row with a negative diagonal is taken with the opposite sign, its right-hand side too.
        const double sign = J[k][1] < 0.0 ? -1.0 : 1.0;
        const double lower = !kFirst ? sign * J[k][0] : 0.0, diagonal = sign * J[k][1];
        const double upper = k + 1 < N ? sign * J[k][2] : 0.0;
        if (!(diagonal > 0.0) || !(lower <= 0.0) || !(upper <= 0.0) || !std::isfinite(diagonal)) return false;
        double tie = diagonal + lower + upper;
        // As a last try a row whose couplings outweigh its diagonal may be taken as tied to nothing:
        // the update then comes from that row with its diagonal raised to the sum of its couplings, an
        // approximate Jacobian; the residue stays exact, so a converged state is the same.
        if (std::fabs(tie) <= kRoundingOfRow * diagonal || (negativeTies == NegativeTies::TakenAsNone && tie < 0.0))
            tie = 0.0;
        const double carried = !kFirst ? -lower * (passedOn / beta) : 0.0;  // the tie passed on to this row
        if (tie < 0.0 && !(negativeTies == NegativeTies::TakenWhereOutweighed && -tie <= 0.5 * carried)) return false;
        if constexpr (!kPivotsOnly) gamma[k] = !kFirst ? upperBefore / beta : 0.0;
        passedOn = tie + carried;
        beta = -upper + passedOn;
        if (!Usable(beta)) return false;
        pivot[k] = sign * beta;
        if constexpr (kPivotsOnly) return true;
        const double previous = !kFirst ? delta[k - 1] : 0.0;
        // A pivot below the rounding of its row ends a region tied to the rest of the cell only by a
        // weak coupling (behind a large band step): the right-hand side eliminated into it is the
        // region's net flux, the sum of its rows' residues carried into this row's scale, and `bound`
        // is the sum of the magnitudes it was formed from. Where that sum is not above their
        // rounding it carries no information on the region's level, and a step made of it (rounding
        // divided by the weak tie) throws the level by orders of magnitude: the sum counts as no net
        // flux, and the region's level follows the node it is tied to. Nothing of it is passed on.
        double rhs = sign * F[k] - previous * lower;
        bound = std::fabs(F[k]) + (!kFirst ? -lower * bound : 0.0);
        if (beta < kRoundingOfRow * diagonal && !(std::fabs(rhs) > kUnresolvedSum * bound)) {
            rhs = 0.0;
            bound = 0.0;
        }
        delta[k] = rhs / beta;
        bound /= beta;
        upperBefore = upper;
        return true;
    };
    // The rows whose pivots were formed, for the caller that asks.
    int k = 0;
    if (N > 0 && row.template operator()<true>(0)) {
        for (k = 1; k < N; ++k)
            if (!row.template operator()<false>(k)) break;
    }
    if (rowsEliminated != nullptr) *rowsEliminated = k;
    return k == N;
}

// The elimination compiled once for each way of taking negative ties (a test less per row).
bool EliminateTiedRows(const trimatrix& J, const std::vector<double>& F, double* delta, double* pivot, double* gamma,
                       int N, NegativeTies negativeTies, int* rowsEliminated = nullptr) {
    switch (negativeTies) {
        case NegativeTies::TakenWhereOutweighed:
            return EliminateTiedRowsTaking<NegativeTies::TakenWhereOutweighed>(J, F, delta, pivot, gamma, N,
                                                                               rowsEliminated);
        case NegativeTies::TakenAsNone:
            return EliminateTiedRowsTaking<NegativeTies::TakenAsNone>(J, F, delta, pivot, gamma, N, rowsEliminated);
        default:
            return EliminateTiedRowsTaking<NegativeTies::Refused>(J, F, delta, pivot, gamma, N, rowsEliminated);
    }
}

bool SubstituteTiedRows(double* delta, const double* gamma, int N) {
    for (int k = N - 2; k >= 0; --k) delta[k] -= gamma[k + 1] * delta[k + 1];
    for (int k = 0; k < N; ++k)
        if (!std::isfinite(delta[k])) return false;
    return true;
}

bool SolveTiedRows(const trimatrix& J, const std::vector<double>& F, double* delta, double* pivot, int N,
                   NegativeTies negativeTies = NegativeTies::Refused) {
    std::array<double, MAX_NUM_MESHPOINTS> gamma;
    return EliminateTiedRows(J, F, delta, pivot, gamma.data(), N, negativeTies) &&
           SubstituteTiedRows(delta, gamma.data(), N);
}

// Relative difference of two pivots beyond which the plain elimination has lost a tie.
constexpr double kLostTie = 1e-6;

// Ratio of the two solutions' largest updates beyond which the larger rests on rounding.
constexpr double kUndeterminedLevel = 1e3;

bool smallerUpdateForUndeterminedLevel = false;
bool undeterminedLevelSeen = false;
bool oneSignPastNegativeTies = false;
long lostTiesBeforeNegativeTie = 0;

// The largest magnitude of the first N entries.
template <typename Values>
double LargestMagnitude(const Values& values, int N) {
    double largest = 0.0;
    for (int k = 0; k < N; ++k) largest = std::max(largest, std::fabs(values[k]));
    return largest;
}

// Whether some lane of a comparison's result holds.
[[gnu::always_inline]] inline bool AnyLane(QuadMask m) { return ((m[0] | m[1]) | (m[2] | m[3])) != 0; }

}  // namespace

// The scans test four entries at a time over the whole range and look for the first entry only
// where some lane found one (rarely): x - x is 0 for a finite x and not a number otherwise.
VELDO_VECTOR_CLONES int FirstNonFinite(const double* x, int N) {
    QuadMask found = {0, 0, 0, 0};
    int k = 0;
    for (; k + 4 <= N; k += 4) {
        const Quad v = Load4(x + k);
        found |= (v - v) != Broadcast(0.0);
    }
    if (AnyLane(found)) k = 0;
    for (; k < N; ++k)
        if (!std::isfinite(x[k])) return k;
    return -1;
}

VELDO_VECTOR_CLONES int FirstLostTie(const double* plain, const double* tied, int N) {
    QuadMask found = {0, 0, 0, 0};
    int k = 0;
    for (; k + 4 <= N; k += 4) {
        const Quad t = Load4(tied + k);
        found |= Magnitudes(Load4(plain + k) - t) > Broadcast(kLostTie) * Magnitudes(t);
    }
    if (AnyLane(found)) k = 0;
    for (; k < N; ++k)
        if (std::fabs(plain[k] - tied[k]) > kLostTie * std::fabs(tied[k])) return k;
    return -1;
}

namespace {
std::string lastDiagnostic;
}  // namespace

void SetSmallerUpdateForUndeterminedLevel(bool on) { smallerUpdateForUndeterminedLevel = on; }
OneSignPastNegativeTies::OneSignPastNegativeTies() : before_(oneSignPastNegativeTies) { oneSignPastNegativeTies = true; }
OneSignPastNegativeTies::~OneSignPastNegativeTies() { oneSignPastNegativeTies = before_; }
long SolvesLostTieBeforeNegativeTie() { return lostTiesBeforeNegativeTie; }
bool UndeterminedLevelSeen() { return undeterminedLevelSeen; }
void ClearUndeterminedLevelSeen() { undeterminedLevelSeen = false; }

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

    // Where the layers' last nodes rise from layer to layer (every mesh the program builds), a
    // layer's rows before its last one are scaled as the carriers' rows are, and each interface
    // row is found once; otherwise each row looks for its layer.
    bool rising = true;
    for (int i = 1; i < L; ++i) rising = rising && m.lastPoint[i] > m.lastPoint[i - 1];

    // Row scaling; the row of a layer's last node also holds its interface coefficient. An empty
    // row (scale 0) stays as it is; its zero pivot fails below.
    const auto scaleRow = [&](int k, double* e) {
        auto& row = J[k];
        const double scale = RowScale(row[0], row[1], row[2], F[k]);
        const double s = e == nullptr ? scale
                         : std::isnan(scale) ? scale
                         : std::isnan(*e)    ? *e
                                             : std::max(scale, std::fabs(*e));
        if (s == 0.0) return;
        row[0] /= s;
        row[1] /= s;
        row[2] /= s;
        F[k] /= s;
        if (e != nullptr) *e /= s;
    };
    if (rising) {
        int k = 0;
        for (int i = 0; i < L && k < N; ++i) {
            const int last = m.lastPoint[i];
            const int end = std::min(last, N);
            if (end > k) ScaleRows(&J[k], &F[k], end - k);
            if (last >= N) {
                k = N;
            } else if (last >= k) {
                scaleRow(last, &extra[i]);
                k = last + 1;
            }
        }
        if (k < N) ScaleRows(&J[k], &F[k], N - k);
    } else {
        int layerOfRow = 0;
        for (int k = 0; k < N; ++k) {
            while (layerOfRow < L - 1 && k > m.lastPoint[layerOfRow]) ++layerOfRow;
            scaleRow(k, L > 0 && k == m.lastPoint[layerOfRow] ? &extra[layerOfRow] : nullptr);
        }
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
    // Back substitution. Where the layers' last nodes rise, at most one interface ends at a row,
    // found by walking the layers down with the rows; otherwise every layer is looked at for each row.
    if (rising) {
        int i = L - 2;
        for (int k = N - 2; k >= 0; --k) {
            delta[k] -= gamma[k + 1] * delta[k + 1];
            while (i >= 0 && m.lastPoint[i] > k) --i;
            if (i >= 0 && k == m.lastPoint[i] && k + 2 < N) delta[k] -= eta[i] * delta[k + 2];
        }
    } else {
        for (int k = N - 2; k >= 0; --k) {
            delta[k] -= gamma[k + 1] * delta[k + 1];
            for (int i = 0; i < L - 1; ++i)
                if (k == m.lastPoint[i] && k + 2 < N) delta[k] -= eta[i] * delta[k + 2];
        }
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
    ScaleRows(&J[0], F.data(), N);
    // The plain elimination; where it meets an unusable pivot, or forms a pivot that the
    // elimination of one sign gives otherwise, it has lost a weak tie to rounding, and the solution
    // of that elimination is taken.
    std::array<double, MAX_NUM_MESHPOINTS> gamma, plainPivot, tiedPivot, tied;
    const auto tiedSolution = [&]() {
        std::copy_n(tied.begin(), N, delta.begin());
        return 0;
    };
    // The one-sign elimination's pivots are compared with the plain one's at every solve; its
    // right-hand side and back substitution are formed only where its solution is asked for (the
    // elimination then runs again whole, forming the same pivots).
    std::array<double, MAX_NUM_MESHPOINTS> tiedGamma;
    int tiedRows = 0;
    const bool tiedEliminated = EliminateTiedRowsTaking<NegativeTies::Refused, true>(
        J, F, tied.data(), tiedPivot.data(), tiedGamma.data(), N, &tiedRows);
    int tiedState = tiedEliminated ? -1 : 0;  // -1: not solved yet; 0: not solved; 1: solved
    const auto tiedSolved = [&]() {
        if (tiedState < 0)
            tiedState = EliminateTiedRows(J, F, tied.data(), tiedPivot.data(), tiedGamma.data(), N,
                                          NegativeTies::Refused) &&
                                SubstituteTiedRows(tied.data(), tiedGamma.data(), N)
                            ? 1
                            : 0;
        return tiedState == 1;
    };
    // Where both eliminations fail, the one-sign form once more, taking the rows whose negative tie
    // the eliminated rows outweigh; a solve that succeeds today is left as it is.
    const auto lastTry = [&]() {
        return SolveTiedRows(J, F, tied.data(), tiedPivot.data(), N, NegativeTies::TakenWhereOutweighed);
    };
    const auto lastTryAsNone = [&]() {
        return SolveTiedRows(J, F, tied.data(), tiedPivot.data(), N, NegativeTies::TakenAsNone);
    };
    double beta = J[0][1];
    if (!Usable(beta)) {
        if (tiedSolved() || lastTry()) return tiedSolution();
        return LUDecompositionError("calculate_dc_delta_u_or_v: main[0] = 0 at left contact, at start algorithm");
    }
    plainPivot[0] = beta;
    delta[0] = F[0] / beta;
    gamma[0] = 0.0;
    for (int k = 1; k < N; ++k) {
        gamma[k] = J[k - 1][2] / beta;
        beta = J[k][1] - gamma[k] * J[k][0];
        if (!Usable(beta)) {
            // Where both eliminations failed here, after the rows that the eliminated rows outweigh, the rows
            // with a negative tie taken as tied to nothing.
            if (tiedSolved() || lastTry() || lastTryAsNone()) return tiedSolution();
            return LUDecompositionError(
                ui::Format("calculate_dc_delta_u_or_v: alpha = 0 during forward substitution, meshpoint i = %i ", k));
        }
        plainPivot[k] = beta;
        delta[k] = (F[k] - delta[k - 1] * J[k][0]) / beta;
    }
    for (int k = N - 2; k >= 0; --k) delta[k] -= gamma[k + 1] * delta[k + 1];
    if (tiedEliminated && FirstLostTie(plainPivot.data(), tiedPivot.data(), N) >= 0 && tiedSolved()) {
        if (FirstNonFinite(delta, N) < 0 && LargestMagnitude(tied, N) > kUndeterminedLevel * LargestMagnitude(delta, N)) {
            undeterminedLevelSeen = true;
            if (smallerUpdateForUndeterminedLevel) return 0;
        }
        return tiedSolution();
    }
    // The one-sign elimination stopped at a row with a negative tie after the plain one had lost a
    // tie before it (see OneSignPastNegativeTies).
    if (!tiedEliminated && FirstLostTie(plainPivot.data(), tiedPivot.data(), tiedRows) >= 0) {
        ++lostTiesBeforeNegativeTie;
        if (oneSignPastNegativeTies && (lastTry() || lastTryAsNone())) return tiedSolution();
    }
    const int bad = FirstNonFinite(delta, N);
    if (bad >= 0) {
        if (tiedSolved() || lastTry()) return tiedSolution();
        return LUDecompositionError(
            ui::Format("calculate_dc_delta_u_or_v: no finite solution at meshpoint i = %i ", bad));
    }
    return 0;
}
