/*
 * Keeps a contact's work function, barrier height and band bending consistent with the
 * semiconductor next to it at a given temperature. ContactEnergiesAtTemperature first finds the
 * doping type and delta, the distance from the Fermi level to the majority band. It takes these
 * from the net doping alone or, when defect charge counts, from a search for the Fermi level at
 * which the bulk is neutral; each trial there sums the charge of all defects through the NCharged
 * functions. One of the three contact values is then held and the others follow from it. Energies
 * are in eV above the valence band, and type is -1 for n, 1 for p and 0 for neither.
 */
#include "editor/flatband_contacts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/calculation_parameters.h"
#include "model/contact.h"
#include "model/defaults.h"
#include "model/defect.h"
#include "model/layer.h"

namespace {

constexpr double kIterationTolerance = 1e-7;  // kT
constexpr int kMaxIterations = 100;

// Density weight (per eV) of a grid point of a distribution.
double DistributionWeight(const EnergyDistribution& d, double E) {
    const double W = d.Ekar;
    switch (d.type) {
        case ENERGYDISTR_UNIFORM: return 1.0 / W;
        case ENERGYDISTR_GAUSS: return std::exp(-(E - d.Et) * (E - d.Et) / (W * W)) / (std::sqrt(std::numbers::pi) * W);
        case ENERGYDISTR_CBTAIL: return std::exp((E - d.Et) / W) / W;
        case ENERGYDISTR_VBTAIL: return std::exp((d.Et - E) / W) / W;
        default: return 0.0;
    }
}

// A level energy above Ev, from its reference.
double EnergyAboveEv(const EnergyDistribution& d, double Eg, double kT, double Nc, double Nv) {
    switch (d.reference) {
        case EREF_ABOVE_EI:
        case EREF_ABOVE_EI_LEFT:
        case EREF_ABOVE_EI_RIGHT: return d.Et + Eg / 2.0 + (kT / 2.0) * std::log(Nv / Nc);
        case EREF_BELOW_EC:
        case EREF_BELOW_LOWEST_EC: return Eg - d.Et;
        default: return d.Et;
    }
}

}  // namespace

// Gives signed charge in elementary charges: an occupied acceptor counts -1 and an empty donor +1.
// Other types hold none.
double NChargedInOneDefectOneSubLevel(double /*EF*/, double n, double p, double kT, double E, double N, double Ei,
                                      double ni, const NeutralBulkDefect& defect) {
    if (defect.type != DEFTYPE_ACCEPTOR && defect.type != DEFTYPE_DONOR) return 0.0;
    // n1 and p1 are the carrier densities with the Fermi level at E. When n = n1 and p = p1 the
    // occupation f is one half, whatever the cross-sections.
    const double n1 = ni * std::exp((E - Ei) / kT);
    const double p1 = ni * std::exp((Ei - E) / kT);
    const double denominator = defect.sigma_n * (n + n1) + defect.sigma_p * (p + p1);
    if (!(denominator > 0.0)) return 0.0;  // a level that captures nothing holds no charge
    const double f = (defect.sigma_n * n + defect.sigma_p * p1) / denominator;
    return defect.type == DEFTYPE_ACCEPTOR ? -N * f : N * (1.0 - f);
}

double NChargedInOneDefect(double EF, double n, double p, double kT, double Ei, double ni,
                           const NeutralBulkDefect& defect) {
    if (defect.type == DEFTYPE_NEUTRAL) return 0.0;
    const EnergyDistribution& d = defect.distribution;
    if (d.type == ENERGYDISTR_SINGLE)
        return NChargedInOneDefectOneSubLevel(EF, n, p, kT, d.Et, defect.N, Ei, ni, defect);
    const int m = std::clamp(defect.npoints, 0, MAX_NUM_ENERGYPOINTS);
    // One point stands for the whole distribution.
    if (m == 1) return NChargedInOneDefectOneSubLevel(EF, n, p, kT, defect.grid.E[0], defect.N, Ei, ni, defect);
    double Q = 0.0;
    // Trapezoidal sum: a point stands for half the distance to each neighbour. Grid points 0.4,
    // 0.5 and 0.6 get widths 0.05, 0.1 and 0.05. The absolute values let the grid run in either
    // direction.
    for (int i = 0; i < m; ++i) {
        const auto& E = defect.grid.E;
        double dE = 0.0;
        if (i == 0)
            dE = std::fabs(E[1] - E[0]) / 2.0;
        else if (i == m - 1)
            dE = std::fabs(E[i] - E[i - 1]) / 2.0;
        else
            dE = std::fabs(E[i + 1] - E[i - 1]) / 2.0;
        const double density = defect.N * DistributionWeight(d, E[i]);
        Q += NChargedInOneDefectOneSubLevel(EF, n, p, kT, E[i], density, Ei, ni, defect) * dE;
    }
    return Q;
}

double NChargedInDefects(double EF, double n, double p, double Ei, double ni, const NeutralBulkRecord& record) {
    double Q = 0.0;
    const int count = std::clamp(record.ndefects, 0, MAX_NUM_DEFECTS);
    for (int k = 0; k < count; ++k) Q += NChargedInOneDefect(EF, n, p, record.kT, Ei, ni, record.defect[k]);
    return Q;
}

void CalculateNeutralBulkEquilibriumFermiLevel(const NeutralBulkRecord& r, int& type, double& netDoping, double& deltaN,
                                               double& deltaP) {
    const double kT = r.kT;
    const double ni = IntrinsicDensity(r.Eg, r.Nc, r.Nv, kT);
    const double Ei = r.Eg / 2.0 + (kT / 2.0) * std::log(r.Nv / r.Nc);
    double EF = Ei;
    // The starting guess uses the doping formula only where the net doping exceeds ten times ni,
    // which also keeps the logarithm's argument positive; otherwise the search starts at the
    // intrinsic level.
    if (r.Nd > r.Na + 10.0 * ni)
        EF = r.Eg - kT * std::log(r.Nc / (r.Nd - r.Na));
    else if (r.Na > r.Nd + 10.0 * ni)
        EF = kT * std::log(r.Nv / (r.Na - r.Nd));

    auto electrons = [&](double ef) { return r.Nc * std::exp(-(r.Eg - ef) / kT); };
    auto holes = [&](double ef) { return r.Nv * std::exp(-ef / kT); };
    double Q = 0.0;
    const double n0 = electrons(EF), p0 = holes(EF);
    if (p0 - n0 != 0.0) {
        int s = p0 - n0 > 0.0 ? 1 : -1;
        double step = 0.1 * s * r.Eg;
        EF += step;
        int previous = s;
        const double tolerance = kIterationTolerance * kT;
        // Net charge D falls as EF rises, so EF moves up while D is positive. Each change of sign
        // reverses the step and cuts it to 0.3 of its size: with Eg = 1 the steps go 0.1, -0.03,
        // 0.009. Running out of iterations is not reported.
        for (int iterations = 0; std::fabs(step) > tolerance && iterations < kMaxIterations; ++iterations) {
            const double n = electrons(EF), p = holes(EF);
            Q = NChargedInDefects(EF, n, p, Ei, ni, r);
            const double D = p - n + r.Nd - r.Na + Q;
            if (D > 0.0)
                s = 1;
            else if (D < 0.0)
                s = -1;
            else
                step = 0.0;
            if (s != previous) step = -0.3 * step;
            previous = s;
            EF += step;
        }
    }
    // Q belongs to the EF before the last step, a difference within the tolerance once the search
    // has converged.
    netDoping = std::fabs(r.Nd - r.Na + Q);
    deltaN = r.Eg - EF;
    deltaP = EF;
    type = EF > Ei ? -1 : (EF < Ei ? 1 : 0);
}

void ContactEnergiesAtTemperature(int side, ContactParameters& contact, const LayerParameters& layer, int control,
                                  double T, const ConvergenceParameters& settings) {
    if (side != -1 && side != 1) return;
    const bool left = side == -1;
    const auto at = [left](const Profile& p) { return left ? p.left : p.right; };
    const MaterialParameters& m = layer.material;
    const double Eg = at(m.Eg);
    const double chi = at(m.chi);
    // Nc and Nv are stored for 300 K and grow as T to the power 1.5: at 400 K they are about 1.54
    // times larger.
    const double t15 = std::pow(T / 300.0, 1.5);
    const double Nc = at(m.Nc) * t15;
    const double Nv = at(m.Nv) * t15;
    const double Nd = at(m.Nd);
    const double Na = at(m.Na);
    const double kT = ThermalVoltage(T);

    int type = 0;
    double delta = 0.0;
    if (settings.flatbandwithdefectcharge == 1) {
        NeutralBulkRecord r;
        r.Nc = Nc;
        r.Nv = Nv;
        r.Nd = Nd;
        r.Na = Na;
        r.Eg = Eg;
        r.kT = kT;
        r.ndefects = std::clamp(layer.srhteller, 0, MAX_NUM_DEFECTS);
        for (int k = 0; k < r.ndefects; ++k) {
            const BulkRecombinationParameters& level = layer.srh[k][0];
            NeutralBulkDefect& d = r.defect[k];
            d.type = level.defecttype;
            d.sigma_n = level.sigma_n;
            d.sigma_p = level.sigma_p;
            d.N = at(level.Nt);
            d.distribution = level.energydistribution;
            // The energy is converted and its reference changed together, before the grid is built
            // from them, so grid points and Ei share one scale.
            d.distribution.Et = EnergyAboveEv(level.energydistribution, Eg, kT, Nc, Nv);
            d.distribution.reference = EREF_ABOVE_EV;
            d.npoints = std::clamp(settings.defectdiscretisations, 1, MAX_NUM_ENERGYPOINTS);
            d.grid = bereken_energie_as(d.distribution, d.npoints, settings.widthtail, settings.widthgauss);
        }
        double N = 0.0, deltaN = 0.0, deltaP = 0.0;
        CalculateNeutralBulkEquilibriumFermiLevel(r, type, N, deltaN, deltaP);
        delta = type == -1 ? deltaN : deltaP;
    } else {
        const double N = Na - Nd;
        type = N > 0.0 ? 1 : (N < 0.0 ? -1 : 0);
        // Equal doping is excluded first, since it would divide by zero. For 1e16 acceptors and Nv
        // = 1e19 at 300 K, delta is about 0.18 eV.
        if (type != 0) delta = type == -1 ? kT * std::log(Nc / std::fabs(N)) : kT * std::log(Nv / std::fabs(N));
    }
    // Without a majority carrier there is no band to measure from, so the contact keeps its stored
    // values.
    if (type == 0) return;

    const bool n = type == -1;
    // Two relations hold below: barrier = bending + delta, and phi = chi + barrier for n or chi +
    // Eg - barrier for p. With n-type, chi = 4, delta = 0.2 and barrier = 0.5, phi is 4.5 and
    // bending 0.3.
    double phi = contact.Fi_m, barrier = contact.barrierHeight, bending = contact.bandBending;
    // Flat band overrides control: bending is zero and phi equals the semiconductor's own work
    // function.
    if (contact.flatband == 1) {
        phi = n ? chi + delta : chi + Eg - delta;
        barrier = delta;
        bending = 0.0;
    } else if (control == CONTACTPANEL_BARRIER) {
        phi = n ? barrier + chi : Eg + chi - barrier;
        bending = barrier - delta;
    } else if (control == CONTACTPANEL_BANDBENDING) {
        barrier = bending + delta;
        phi = n ? bending + delta + chi : Eg + chi - bending - delta;
    } else {
        barrier = n ? phi - chi : Eg + chi - phi;
        bending = n ? phi - chi - delta : Eg + chi - phi - delta;
    }
    contact.Fi_m = phi;
    contact.barrierHeight = barrier;
    contact.bandBending = bending;
    contact.dopingType = type;
}
