/*
 * Turns capacitance-frequency curves, simulated or measured, into a defect density against trap
 * energy. An attempt frequency converts each angular frequency into an energy, and the slope of C
 * against ln w, with the depletion width and the band bending, gives the density. Calculate_AS
 * walks the records and the measurements, Calculate_AS_single checks one curve and binds it to a
 * Curve, and Analyse writes the results back into their owner. The display functions only select
 * from those stored results, so they have to run after the calculation. ASDefaultsFromCalculation
 * derives starting values for the settings from a calculated cell.
 */
#include "characteristics/admittance_spectroscopy.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "characteristics/cv_sweep.h"
#include "characteristics/depletion_analysis.h"
#include "model/calculation_parameters.h"
#include "model/defaults.h"
#include "model/measurement.h"
#include "model/mesh.h"
#include "model/simulation_record.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwoPi = 6.283185307179586;
constexpr double kQ = 1.602e-19;  // C
// Temperature coefficient of kT ln r at 300 K, meV/K per unit of ln r: 1000 x 0.0259 / 300.
constexpr double kCoefficient = 0.08633333333333333;

// Infinities become NaN too, so a stored result has a single mark for "no value".
double OrNaN(double v) { return std::isfinite(v) ? v : kNaN; }

// In eV, proportional to T from 0.0259 at 300 K: 200 K gives 0.01727. ASDefaultsFromCalculation
// inverts the same relation to get T, so the constant has to stay equal in both.
double ThermalEnergy(double T) { return 0.0259 * T / 300.0; }

// One curve as the computation reads and writes it.
struct Curve {
    int n = 0;
    double T = 300.0;
    double V = 0.0;
    // The pointers borrow arrays owned by a record or a measurement. Each must hold n entries;
    // Calculate_AS_single checks this before Analyse indexes them.
    const double* f = nullptr;
    const double* C = nullptr;
    double* Et = nullptr;
    double* Nt = nullptr;
    double* deriv = nullptr;  // -w dC/dw
    double* width = nullptr;  // cm
};

void Analyse(const Curve& c, const ASSettings& s, const NWAnalysisSettings& nw) {
    const int n = c.n;
    const double kT = ThermalEnergy(c.T);
    // The attempt frequencies in the settings are values at 300 K and grow with T squared: at 150
    // K the factor is 0.25.
    const double scale = c.T * c.T / 300.0 / 300.0;
    const double nuLow = (s.twoPrefactors != 0 ? s.nuLow : s.nu0) * scale;
    const double nuHigh = (s.twoPrefactors != 0 ? s.nuHigh : s.nu0) * scale;
    // The built-in voltage, either fixed or following temperature. E0 = 1.15 eV and ratio = 1e-4
    // give 1.15 - 0.0259 x 9.21 = 0.91 V at 300 K.
    const double Vd = s.temperatureDependent != 0 ? s.E0 + kT * std::log(s.ratio) : s.Vbi;

    const double Cref = ASReferenceCapacitance(c.f, c.C, n, s.fref);
    // A width the reference capacitance cannot give stays NaN (a zero capacitance has none).
    double W = kNaN;
    if (std::isfinite(Cref) && Cref != 0.0) W = OrNaN(SCL_WidthFrom1_C(1e-5 * Cref, nw, 0.0));
    // W is in um: 1e-6 brings it to metres here and 1e-4 to centimetres for the stored width.
    const double Wm = 1e-6 * W;

    std::vector<double> omega(static_cast<std::size_t>(n), 0.0), tijdel(omega), deriv(omega);
    // With two prefactors the switch from nuLow to nuHigh is made where the energy for their
    // geometric mean reaches Es. The energy axis then jumps by kT ln(nuHigh / nuLow), centred on
    // Es: for 1e8 and 1e12 at 300 K by 0.239 eV, from 0.119 below Es to 0.119 above it.
    const double pair = 2.0 * std::sqrt(nuLow * nuHigh);
    for (int i = 0; i < n; ++i) {
        omega[i] = kTwoPi * c.f[i];
        tijdel[i] = std::log(omega[i]);
        double nu = nuLow;
        if (s.twoPrefactors != 0) {
            const double Estar = kT * std::log(pair / omega[i]);
            if (!(s.Es > Estar)) nu = nuHigh;
        }
        c.Et[i] = OrNaN(kT * std::log(2.0 * nu / omega[i]));
    }
    // Differentiating against ln w gives w dC/dw directly, so no further factor w is needed below.
    afgeleide(tijdel.data(), c.C, n, nw, deriv.data());

    const double bend = Vd - c.V;
    for (int i = 0; i < n; ++i) {
        // A point whose abscissa has no logarithm has no derivative of its own.
        const double D = std::isfinite(tijdel[i]) ? -deriv[i] : kNaN;
        // Since Et falls by kT per unit of ln w, -dC/dln w divided by kT is dC/dE. The 1e-5 takes
        // nF/cm2 to F/m2, and the 1e-6 in the formulas takes m^-3 to cm^-3.
        const double S = 1e-5 * D / kT;
        double Nt = D;
        // Formulas 0 to 2 divide by the width, so a NaN width makes the whole density NaN while Et
        // and the derivative stay usable. Another formula number leaves the plain derivative as
        // the density.
        switch (s.formula) {
            case 0: Nt = 1e-6 * S * bend / (kQ * Wm); break;
            case 1: Nt = 1e-6 * S * bend * bend / (kQ * Wm * (Vd - s.Er + c.Et[i])); break;
            case 2: Nt = 1e-6 * 2.0 * S * std::pow(bend, 1.5) / (kQ * Wm * std::sqrt(Vd - s.Er + c.Et[i])); break;
            default: break;
        }
        c.Nt[i] = OrNaN(Nt);
        c.deriv[i] = OrNaN(D);
    }
    *c.width = OrNaN(1e-4 * W);
}

// A negative n converts to a huge size and is therefore refused.
bool Holds(const std::vector<double>& a, int n) { return a.size() >= static_cast<std::size_t>(n); }

// Selects the abscissa: 1 the frequency, 2 the angular frequency, anything else the trap energy.
double XValue(int x, double f, double Et) {
    if (x == 1) return f;
    if (x == 2) return 2.0 * 3.141592653589793 * f;
    return Et;
}

// Selects the ordinate: 1 the derivative, 2 the capacitance, 3 the derivative per width and per
// kT, anything else the density.
double YValue(int y, double C, double Nt, double D, double width, double kT) {
    if (y == 1) return D;
    if (y == 2) return C;
    if (y == 3) return D / width / kT;
    return Nt;
}

}  // namespace

// Interpolates linearly in ln f and needs ascending frequencies. Beyond either end the end value
// is held, and an empty curve gives NaN. With C = 10 at 1e3 and 8 at 1e5, fref = 1e4 gives 9. A
// single point is caught by the two end tests, so f[1] is not read then.
double ASReferenceCapacitance(const double* f, const double* C, int n, double fref) {
    if (n <= 0) return kNaN;
    if (!(f[n - 1] > fref)) return C[n - 1];
    if (f[0] >= fref) return C[0];
    int j = 1;
    while (j < n - 1 && !(f[j] > fref)) ++j;
    return C[j - 1] + (C[j] - C[j - 1]) * std::log(fref / f[j - 1]) / std::log(f[j] / f[j - 1]);
}

bool ASRecordTakesPart(const SimulationRecord& r) {
    const MeasurementRequest& q = r.requests[REQUEST_CF];
    return q.enabled != 0 && q.ndone > 0 && Holds(r.cf_as, q.ndone) && Holds(r.cfcap, q.ndone);
}

// Returns -1 when the source has no usable curve and -2 when its result arrays are too short; in
// both cases the earlier results are untouched. The result arrays are not resized here, so the
// caller has to size them first.
int Calculate_AS_single(int source, SimulationRecord* record, Measurement* measurement, const ASSettings& settings) {
    if (!pointer_naar_eerste) return 0;
    Curve c;
    if (source == AS_SOURCE_RECORD) {
        if (record == nullptr || !ASRecordTakesPart(*record)) return -1;
        SimulationRecord& r = *record;
        c.n = r.requests[REQUEST_CF].ndone;
        if (!Holds(r.AS_Nt, c.n) || !Holds(r.AS_Et, c.n) || !Holds(r.AS_deriv, c.n)) return -2;
        c.T = r.workpoint.T;
        c.V = r.workpoint.V;
        c.f = r.cf_as.data();
        c.C = r.cfcap.data();
        c.Et = r.AS_Et.data();
        c.Nt = r.AS_Nt.data();
        c.deriv = r.AS_deriv.data();
        c.width = &r.AS_width;
    } else if (source == AS_SOURCE_MEASUREMENT) {
        if (measurement == nullptr || measurement->type != MEAS_CF || !measurement->cfmeasdata) return -1;
        CfMeasData& m = *measurement->cfmeasdata;
        c.n = measurement->npoints;
        if (c.n <= 0 || !Holds(m.f, c.n) || !Holds(m.C, c.n)) return -1;
        if (!Holds(m.Nt, c.n) || !Holds(m.Et, c.n) || !Holds(m.deriv, c.n)) return -2;
        c.T = measurement->temperature;
        c.V = m.bias;
        c.f = m.f.data();
        c.C = m.C.data();
        c.Et = m.Et.data();
        c.Nt = m.Nt.data();
        c.deriv = m.deriv.data();
        c.width = &m.AS_width;
    } else {
        return -1;
    }
    Analyse(c, settings, NW);
    return 0;
}

int Calculate_AS(const ASSettings& settings) {
    if (!pointer_naar_eerste && eerstemeting.listindex < 0) return 0;
    for (SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get()) {
        if (!ASRecordTakesPart(*r)) continue;
        // Sized by the points requested, not those done: entries past ndone stay 0 rather than
        // NaN. The return value below is dropped, so one refused curve does not stop the rest.
        const auto n = static_cast<std::size_t>(std::max(r->requests[REQUEST_CF].npoints, 0));
        r->AS_Et.assign(n, 0.0);
        r->AS_Nt.assign(n, 0.0);
        r->AS_deriv.assign(n, 0.0);
        Calculate_AS_single(AS_SOURCE_RECORD, r, nullptr, settings);
    }
    // The head of this list is an object, not a pointer, so a negative listindex marks the end or
    // an empty list.
    for (Measurement* m = &eerstemeting; m != nullptr && m->listindex >= 0; m = m->next.get())
        Calculate_AS_single(AS_SOURCE_MEASUREMENT, nullptr, m, settings);
    return 0;
}

// Returns how many leading points are filled; the rest of the display arrays stays 0. A record
// that takes no part returns 0 with its display arrays unchanged.
int ASFillDisplay(SimulationRecord& r, int x, int y) {
    if (!ASRecordTakesPart(r)) return 0;
    const MeasurementRequest& q = r.requests[REQUEST_CF];
    const auto n = static_cast<std::size_t>(std::max(q.npoints, 0));
    r.AS_as.assign(n, 0.0);
    r.AS_plot.assign(n, 0.0);
    std::size_t k = std::min(static_cast<std::size_t>(q.ndone), n);
    // The result arrays may be shorter than the curve, for instance before any analysis, so the
    // shortest one limits the count.
    for (const std::vector<double>* a : {&r.AS_Et, &r.AS_Nt, &r.AS_deriv}) k = std::min(k, a->size());
    const double kT = ThermalEnergy(r.workpoint.T);
    for (std::size_t i = 0; i < k; ++i) {
        r.AS_as[i] = OrNaN(XValue(x, r.cf_as[i], r.AS_Et[i]));
        r.AS_plot[i] = OrNaN(YValue(y, r.cfcap[i], r.AS_Nt[i], r.AS_deriv[i], r.AS_width, kT));
    }
    return static_cast<int>(k);
}

int ASFillDisplay(Measurement& m, int x, int y) {
    if (m.type != MEAS_CF || !m.cfmeasdata) return 0;
    CfMeasData& d = *m.cfmeasdata;
    std::size_t n = static_cast<std::size_t>(std::max(m.npoints, 0));
    d.AS_as.assign(n, 0.0);
    d.AS_plot.assign(n, 0.0);
    // The display arrays are already zeroed at this point, so a hidden measurement keeps no old
    // curve.
    if (m.show == 0) return 0;
    for (const std::vector<double>* a : {&d.f, &d.C, &d.Et, &d.Nt, &d.deriv}) n = std::min(n, a->size());
    const double kT = ThermalEnergy(m.temperature);
    for (std::size_t i = 0; i < n; ++i) {
        d.AS_as[i] = OrNaN(XValue(x, d.f[i], d.Et[i]));
        d.AS_plot[i] = OrNaN(YValue(y, d.C[i], d.Nt[i], d.deriv[i], d.AS_width, kT));
    }
    return static_cast<int>(n);
}

// Every failing check returns -1 before the first write to out, so the caller's values survive a
// refusal.
int ASDefaultsFromCalculation(const CalculationParameters* calc, const MeshData& mesh, const ScaleFactors& scale,
                              const NWAnalysisSettings& nw, ASDefaults& out) {
    if (calc == nullptr) return -1;
    const int layers = std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS);
    const int L = nw.layer;
    if (L < 0 || L >= layers) return -1;
    const auto l = static_cast<std::size_t>(L);
    const int defects = std::clamp(calc->srhteller[l], 0, MAX_NUM_DEFECTS);
    if (nw.defect < 0 || nw.defect >= defects) return -1;
    const auto d = static_cast<std::size_t>(nw.defect);
    const int levels = std::clamp(calc->srh[l][d][0].numberoflevels, 1, MAX_NUM_LEVELS);
    if (nw.level < 0 || nw.level >= levels) return -1;
    const int nodes = std::clamp(mesh.N, 0, static_cast<int>(mesh.x.size()));
    auto onMesh = [nodes](int node) { return node >= 0 && node < nodes; };
    // The node of layer L at the junction or contact side chosen by nw.side.
    const int k = nw.side == -1 ? mesh.firstPoint[l] : mesh.lastPoint[l];
    if (!onMesh(k)) return -1;
    const auto K = static_cast<std::size_t>(k);

    const BulkRecombinationParameters& level = calc->srh[l][d][static_cast<std::size_t>(nw.level)];
    const bool electrons = nw.ehType == -1;
    // The sign that a layer's doping mark is multiplied by: a negative product means the opposite
    // doping type, which makes that layer the partner of the junction.
    const int c = electrons ? -1 : 1;
    const double kT = calc->kT;
    const double T = kT * 300.0 / 0.0259;
    const double Eg = calc->Eg_x[K];
    const double sigma = (electrons ? level.sigma_n : level.sigma_p) * scale.sigma[l];
    const double vth = (electrons ? calc->vthn_x[K] : calc->vthp_x[K]) * scale.velocity;
    const double Nb = (electrons ? calc->NC_x[K] : calc->NV_x[K]) * scale.density[l];
    const double Nd = (electrons ? calc->ND_x[K] : calc->NA_x[K]) * scale.density[l];
    const double nu0 = Nb * vth * sigma;

    enum Situation { NONE, JUNCTION, LEFT_CONTACT, RIGHT_CONTACT } situation = NONE;
    int partner = -1, p = -1, mark = 0;
    if (nw.side == -1 && L == 0) {
        situation = LEFT_CONTACT;
    } else if (nw.side == -1) {
        // Searches outward from L for the nearest layer of opposite type, judged at its face
        // towards L; intermediate layers of the same type are skipped.
        for (int j = L - 1; j >= 0 && partner < 0; --j)
            if ((mark = calc->dopingTypeRight[static_cast<std::size_t>(j)]) * c < 0) partner = j;
        if (partner >= 0) p = mesh.lastPoint[static_cast<std::size_t>(partner)];
    } else if (nw.side == 1 && L < layers - 1) {
        for (int j = L + 1; j < layers && partner < 0; ++j)
            if ((mark = calc->dopingTypeLeft[static_cast<std::size_t>(j)]) * c < 0) partner = j;
        if (partner >= 0) p = mesh.firstPoint[static_cast<std::size_t>(partner)];
    } else if (nw.side == 1) {
        situation = RIGHT_CONTACT;
    }
    double r = 0.0;
    if (partner >= 0 && onMesh(p)) {
        situation = JUNCTION;
        const auto P = static_cast<std::size_t>(p);
        // The partner's doping over its band density, at its node facing layer L.
        r = (mark == -1 ? calc->ND_x[P] / calc->NC_x[P] : calc->NA_x[P] / calc->NV_x[P]) * (Nd / Nb);
    } else if (situation == LEFT_CONTACT || situation == RIGHT_CONTACT) {
        r = Nd / Nb;
    }
    double Ehat = 0.0, S = 0.0;
    if (situation != NONE && r > 0.0) {
        // At 300 K, r = 1e-4 gives Ehat = 0.239 eV and S = 0.795 meV/K. Without a situation or a
        // positive r both stay 0, which avoids the logarithm of zero.
        Ehat = -kT * std::log(r);
        S = -kCoefficient * std::log(r);
    }
    double E = Eg;
    switch (situation) {
        case JUNCTION: E = Eg - Ehat; break;
        case LEFT_CONTACT:
            // The contact barrier replaces the gap: work function minus affinity for electrons,
            // the remainder of Eg for holes.
            E = (electrons ? calc->Fi_m_left - calc->Chi_x[0] : Eg + calc->Chi_x[0] - calc->Fi_m_left) - Ehat;
            break;
        case RIGHT_CONTACT:
            E = (electrons ? calc->Fi_m_right - calc->Chi_x[K] : Eg + calc->Chi_x[K] - calc->Fi_m_right) - Ehat;
            break;
        case NONE: break;
    }
    out.nu0 = nu0;
    // Undoes the T squared scaling that Analyse applies, so the value can serve as a setting: 1e10
    // at 150 K is stored as 4e10.
    out.nu0At300 = nu0 * (300.0 / T) * (300.0 / T);
    out.xi = 2.0 * out.nu0At300 / 300.0 / 300.0;
    out.E0 = Eg;
    out.ratio = r;
    out.S = S;
    out.E = E;
    return 0;
}
