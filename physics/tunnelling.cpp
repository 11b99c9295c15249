#include "physics/tunnelling.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/input_set.h"
#include "model/recombination_data.h"

namespace {

constexpr double kPlanck = 6.6256e-34;        // J s
constexpr double kPlanckSimple = 6.626e-34;   // J s, of the simpler trap walks
constexpr double kElectronMass = 9.1095e-31;  // kg
constexpr double kCharge = 1.602e-19;         // C
constexpr double kPi = 3.141592653589793;
constexpr double kSliceWidth = 1.0;  // kT
constexpr double kCutOff = 1e-6;

double Constant(double m, double Vt, double planck) {
    return std::sqrt(8.0 * m) / 1.5 * 2.0 * kPi / planck * std::sqrt(Vt * kCharge * kElectronMass);
}

// How a walk from the interface to the turning node cuts and weights its slices.
struct WalkForm {
    bool subSlices = true;      // cut a band jump at a layer boundary into slices of 1 to 2 kT
    bool carriedMass = true;    // combine the trap's mass with the band mass at every slice
    bool midEnergy = true;      // occupation factor at the middle of a slice, else at its lower end
    bool exponentStop = false;  // stop once S passes the band drop to the turning node + 4
    bool oneLayer = false;      // stay in the layer next to the interface
    double planck = kPlanck;
};

struct WalkResult {
    int turning = 0;
    double total = 0.0;
};

// The walk of one carrier from the interface of `rec` in `direction`; fills `gamma` for the walked
// intervals. Returns false when either switch is off (nothing written).
bool Walk(CalculationVariables& cv, const IFRecData& rec, TunnelTerms& gamma, int carrier, int direction,
          const WalkForm& form, WalkResult& out) {
    const CalculationParameters& calc = *cv.calcParas;
    if (calc.convParas.Tunneliface_allowed == 0 || rec.tunnelingToTrap == 0) return false;
    cv.tunneling_active = 1;

    const MeshData& m = cv.mesh;
    const int N = std::clamp(m.N, 0, MAX_NUM_MESHPOINTS);
    const int layers = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    const int i = rec.interfacenumber;
    const int mod = direction == 1 ? 1 : 0;
    const int last = m.lastPoint[i];
    const int s = last + mod;
    const bool electrons = carrier == 1;
    const double Vt = calc.kTq;
    const double L0 = schaal.length;
    const int rule = parameterset1.convParas.TunnelMassChoice;

    // The end of the walk: the device's edge, or the edge of the layer next to the interface.
    int end = direction == 1 ? N - 1 : 0;
    if (form.oneLayer) end = direction == 1 ? m.lastPoint[std::min(i + 1, layers - 1)] : m.firstPoint[i];

    if (i < 0 || i + 1 >= layers || last < 0 || last + 1 >= N) return false;  // no such interface on the mesh
    std::array<double, MAX_NUM_MESHPOINTS> Ecv{};
    for (int k = last; k >= 0 && k < N; k += direction) Ecv[k] = CarrierBandEdge(cv, carrier, k);

    const double trap = electrons ? Ecv[last] - (calc.Eg_x[last] - rec.Etrap) / Vt : Ecv[last] - rec.Etrap / Vt;

    int T = s;
    for (int k = s; direction == 1 ? k <= end : k >= end; k += direction)
        if (Ecv[k] >= trap && Ecv[k] < Ecv[T]) T = k;
    out.turning = T;
    out.total = 0.0;
    if (T == s) return true;

    const auto& mass = electrons ? calc.Massn_x : calc.Massp_x;
    const auto& w = electrons ? cv.u : cv.v;
    const double offset = electrons ? cv.an : cv.ap;
    const double ws = offset + w[s];
    const double drop = Ecv[s] - Ecv[T];

    double Ecv_k = Ecv[s];
    double U = Ecv[s];
    double step = kSliceWidth;
    int layer = i + mod;
    int n = 0, c = 0;
    bool stop = false;
    double carried = electrons ? rec.me : rec.mh;
    double total = 0.0;

    for (int k = s + direction; direction == 1 ? k <= T : k >= T;) {
        const int g = k - mod;
        if (stop) {
            gamma[g] = 0.0;
            k += direction;
            continue;
        }
        bool boundary = false;
        if (c == 0) {
            if (direction == -1 && layer - 1 >= 0 && k == m.lastPoint[layer - 1]) {
                --layer;
                boundary = true;
            } else if (direction == 1 && layer + 1 < layers && k == m.firstPoint[layer + 1]) {
                ++layer;
                boundary = true;
            }
        } else {
            boundary = true;
        }
        if (!(Ecv[k] < Ecv_k)) {
            gamma[g] = 0.0;
            k += direction;
            continue;
        }
        U = Ecv_k;
        if (boundary && form.subSlices) {
            if (c == 0) {
                n = static_cast<int>((U - Ecv[k]) / step);
                if (n >= 1) {
                    step = (U - Ecv[k]) / n;
                } else {
                    n = 0;
                    U = Ecv[k] + kSliceWidth;
                    step = kSliceWidth;
                }
            }
            Ecv_k = U - step;
        } else {
            Ecv_k = Ecv[k];
        }
        const double mk = form.carriedMass ? ChooseTunnelMass(carried, mass[k], rule) : carried;
        if (form.carriedMass) carried = mk;

        // The barrier between the interface and the slice. A slice energy a rounding hair above a node
        // already passed counts that end as touching the energy.
        double sum = 0.0;
        for (int l = k; direction == 1 ? l >= s + 1 : l <= s - 1; l -= direction) {
            const double b = Ecv[l] - Ecv_k;
            if (b < 0.0) continue;
            const double a = std::max(0.0, Ecv[l - direction] - Ecv_k);
            sum += WKBSegment(m.h[l - mod], a, b);
        }
        const double S = Constant(mk, Vt, form.planck) * L0 * sum;

        const double width = U - Ecv_k;
        const double level = form.midEnergy ? 0.5 * (Ecv_k + U) : Ecv_k;
        double t = width / std::sqrt(6.0 * kPi) * std::exp(Ecv[s] - level - S);
        t *= (offset + w[k]) / ws;
        assert(t >= 0.0 || std::isnan(t));
        gamma[g] = t;
        total += t;

        const bool small = !(t / width * (Ecv_k - Ecv[T]) >= kCutOff * total);
        if (small || (form.exponentStop && S > drop + 4.0)) stop = true;

        if (n > 0 && ++c < n) continue;  // the next sub-slice of the same node
        n = 0;
        c = 0;
        step = kSliceWidth;
        k += direction;
    }
    out.total = total;
    return true;
}

}  // namespace

double TunnelConstant(double m, double Vt) { return Constant(m, Vt, kPlanck); }

double WKBSegment(double h, double a, double b) {
    const double ra = std::sqrt(a), rb = std::sqrt(b);
    const double den = ra + rb;
    if (den == 0.0) return 0.0;
    return h * (a + ra * rb + b) / den;
}

double CarrierBandEdge(const CalculationVariables& cv, int carrier, int k) {
    const CalculationParameters& calc = *cv.calcParas;
    const double Vt = calc.kTq;
    if (carrier == 1) return (calc.Fi_m_left - calc.Chi_x[k]) / Vt - cv.psi[k];
    return -((calc.Fi_m_left - calc.Chi_x[k] - calc.Eg_x[k]) / Vt - cv.psi[k]);
}

void interfaceTrapTunneling(CalculationVariables& cv, const IFRecData& rec, TunnelTerms& gamma, int* turning,
                            int carrier, int direction, double* total) {
    WalkResult r;
    if (!Walk(cv, rec, gamma, carrier, direction, WalkForm{}, r)) return;
    *turning = r.turning;
    *total = r.total;
}

namespace {

void SimpleWalk(CalculationVariables& cv, IFRecData& rec, int carrier, int direction, bool oneLayer, int slot) {
    WalkForm form;
    form.subSlices = false;
    form.carriedMass = false;
    form.midEnergy = false;
    form.exponentStop = true;
    form.oneLayer = oneLayer;
    form.planck = kPlanckSimple;
    TunnelTerms gamma{};
    WalkResult r;
    if (Walk(cv, rec, gamma, carrier, direction, form, r)) rec.tunnelterms[static_cast<std::size_t>(slot)] += r.total;
}

}  // namespace

void EcToTrapTunnelingRight(CalculationVariables& cv, IFRecData& rec) { SimpleWalk(cv, rec, 1, 1, false, 0); }

void EvToTrapTunnelingLeft(CalculationVariables& cv, IFRecData& rec) { SimpleWalk(cv, rec, 0, -1, true, 3); }
