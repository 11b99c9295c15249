/*
 * Turns the cell as entered into the scaled set that the solver works with. parameterset1_to_3
 * first checks the input and derives the units in local variables; a problem in either pass is
 * reported and leaves the calculation set and the global units as they were. It then copies
 * profiles, levels and defects, publishes the units in schaal and divides lengths, densities,
 * cross sections and velocities by them. The order counts: the interface velocities need the
 * copied profiles of both neighbouring layers, and the divisions need the new schaal.
 */
#include "model/calculation_parameters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/constant_init.h"
#include "model/cell.h"
#include "model/defect.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/layer_absorption.h"
#include "model/workpoint.h"
#include "ui/format.h"

// Replaced on each accepted conversion of a cell with layers, so a set scaled before that no
// longer matches these units.
ScaleFactors schaal;
// Set by the compiler, not by a constructor at start-up: the pages of its per-node and per-level
// tables, zero until a calculation writes them, are then not touched by a program that never
// calculates.
VELDO_CONSTINIT CalculationParameters parameterset3;

namespace {

// At this temperature the factors t and s of parameterset1_to_3 are 1 and the entered densities of
// states apply unchanged.
constexpr double T_REFERENCE = 300.0;       // K
constexpr double EPSILON_0 = 8.854e-12;     // F/m
constexpr double Q_ELEMENTARY = 1.602e-19;  // C
// The profile copies hold their thickness in micrometres, whereas the units are derived from
// thicknesses in metres.
constexpr double M_TO_UM = 1e6;
const char* const SCALING_TITLE = "Calculation not started";

// What one edge (left or right side) of a layer gives for the units of the solver.
struct EdgeScaling {
    double Nc = 0.0;  // densities of states at the temperature
    double Nv = 0.0;
    double ni = 0.0;    // intrinsic density
    double Nref = 0.0;  // reference density: the larger of |Nd - Na| and ni
    double LD = 0.0;    // Debye length at the reference density, m
    double Dn = 0.0;    // diffusion constants, m^2/s
    double Dp = 0.0;
    double eps = 0.0;
};

struct LayerScaling {
    EdgeScaling side[2];  // 0 left, 1 right
};

// Refuses NaN and infinity as well as zero and negative numbers, so a unit that overflowed fails
// the same test as a bad entry.
bool Positive(double v) { return std::isfinite(v) && v > 0.0; }

double Edge(const Profile& p, int side) { return side == 0 ? p.left : p.right; }

// Gives -1 for an excess of donors, 1 for an excess of acceptors and 0 for exact equality, which
// includes an undoped side.
int DopingType(double Nd, double Na) {
    if (Nd == Na) return 0;
    return Nd > Na ? -1 : 1;
}

std::string LayerLabel(const LayerParameters& layer, int i) {
    std::string label = "Layer " + std::to_string(i + 1);
    if (!layer.name.empty()) label += " (" + layer.name + ")";
    return label;
}

// Every reason why the input cannot be scaled, one line each; empty when it can.
std::vector<std::string> CheckInput(const CellDefinition& cell, double T) {
    // Problems are collected instead of stopping at the first, so one message can list them
    // together. Checks are left out only where a bad count would serve as a loop bound.
    std::vector<std::string> problems;
    if (!Positive(T)) problems.push_back(ui::Format("The temperature must be above 0 K; it is %f[p2] K.", T));

    const int n = cell.numberoflayers;
    if (n < 0 || n > MAX_NUM_LAYERS) {
        problems.push_back(ui::Format("The cell has %i layers; 0 to %i layers can be calculated.", n, MAX_NUM_LAYERS));
        // The loops below would index the layers with this count, so the check ends here; a
        // temperature problem is already in the list.
        return problems;
    }

    struct Required {
        const char* what;
        const char* unit;
        const Profile MaterialParameters::*profile;
    };
    // These values later end up in a divisor or in a unit: NC and NV divide the interface flux,
    // the mobilities give the diffusion unit, and the permittivity gives the Debye length and the
    // Poisson factor.
    static const Required required[] = {
        {"relative permittivity", "", &MaterialParameters::eps},
        {"effective density of states NC", " m^-3", &MaterialParameters::Nc},
        {"effective density of states NV", " m^-3", &MaterialParameters::Nv},
        {"electron mobility", " m2/Vs", &MaterialParameters::mu_n},
        {"hole mobility", " m2/Vs", &MaterialParameters::mu_p},
    };

    for (int i = 0; i < n; ++i) {
        const LayerParameters& layer = cell.layer[i];
        const std::string label = LayerLabel(layer, i);
        if (!Positive(layer.material.d))
            problems.push_back(
                ui::Format("%s: the thickness must be above 0 m; it is %f[p3e2] m.", label, layer.material.d));
        for (const Required& r : required) {
            const Profile& p = layer.material.*r.profile;
            for (int side = 0; side < 2; ++side) {
                const double v = Edge(p, side);
                if (!Positive(v))
                    problems.push_back(ui::Format("%s: the %s at the %s side must be above 0; it is %f[p3e2]%s.", label,
                                                  r.what, side == 0 ? "left" : "right", v, r.unit));
            }
        }
        if (layer.srhteller < 0 || layer.srhteller > MAX_NUM_DEFECTS) {
            problems.push_back(
                ui::Format("%s has %i defects; 0 to %i can be calculated.", label, layer.srhteller, MAX_NUM_DEFECTS));
            // Skips the defects of this layer alone; the layers after it are still checked.
            continue;
        }
        for (int j = 0; j < layer.srhteller; ++j) {
            // The record of level 0 carries the count for the whole defect.
            const int levels = layer.srh[j][0].numberoflevels;
            if (levels < 1 || levels > MAX_NUM_LEVELS) {
                problems.push_back(ui::Format("%s, defect %i has %i levels; 1 to %i can be calculated.", label, j + 1,
                                              levels, MAX_NUM_LEVELS));
                continue;
            }
            for (int k = 0; k < levels; ++k) {
                const EnergyDistribution& e = layer.srh[j][k].energydistribution;
                // A single level has no width, so its Ekar may hold anything, 0 included.
                if (e.type != ENERGYDISTR_SINGLE && !Positive(e.Ekar))
                    problems.push_back(
                        ui::Format("%s, defect %i, level %i: the characteristic energy of a distributed level "
                                   "must be above 0 eV; it is %f[p4] eV.",
                                   label, j + 1, k + 1, e.Ekar));
            }
        }
    }
    // n layers have n - 1 interfaces. Writing i + 1 < n gives no pass for 0 or 1 layers.
    for (int i = 0; i + 1 < n; ++i) {
        const InterfaceParameters& iface = cell.interface[i];
        if (iface.numberofIFdefects < 0 || iface.numberofIFdefects > MAX_NUM_IFDEFECTS) {
            problems.push_back(ui::Format("Interface %i has %i defects; 0 to %i can be calculated.", i + 1,
                                          iface.numberofIFdefects, MAX_NUM_IFDEFECTS));
            continue;
        }
        for (int j = 0; j < iface.numberofIFdefects; ++j) {
            const EnergyDistribution& e = iface.IFdefect[j].energydistribution;
            if (e.type != ENERGYDISTR_SINGLE && !Positive(e.Ekar))
                problems.push_back(
                    ui::Format("Interface %i, defect %i: the characteristic energy of a distributed defect must "
                               "be above 0 eV; it is %f[p4] eV.",
                               i + 1, j + 1, e.Ekar));
        }
    }
    return problems;
}

void Report(const std::vector<std::string>& problems) {
    std::string text = "The cell cannot be calculated:";
    for (const std::string& p : problems) text += "\n" + p;
    VELDOErrorMessage(SCALING_TITLE, text);
}

// Divides the values of a copied profile by `unit`: the four values, the law parameters that
// scale with the values, and the ordinates of a table.
void DivideProfileValues(Profile& p, double unit) {
    p.pureA /= unit;
    p.pureB /= unit;
    p.left /= unit;
    p.right /= unit;
    // Only a parameter flagged with 1 has the unit of the values; dividing any other would change
    // the shape of the law.
    if (p.scalepar3 == 1) p.par3 /= unit;
    if (p.scalepar4 == 1) p.par4 /= unit;
    // Bounded on both sides: a negative nf gives 0, and nf = 8 with 5 stored ordinates divides 5.
    const std::size_t nf = std::min(static_cast<std::size_t>(std::max(p.nf, 0)), p.ylist.size());
    for (std::size_t k = 0; k < nf; ++k) p.ylist[k] /= unit;
}

void DivideTable(OpticalCaptureProperties& ocp, double unit) {
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(ocp.npoints, 0)), ocp.sigmas.size());
    for (std::size_t k = 0; k < n; ++k) ocp.sigmas[k] /= unit;
}

// A distributed level that the calculation gives a single energy point is calculated as a single
// level at its energy with its whole density.
void MakeSingleLevel(EnergyDistribution& e) {
    // The density of a single level is its total, hence the ratio of 1. A caller that holds a peak
    // density has to convert it itself, as the interface loop does.
    e.type = ENERGYDISTR_SINGLE;
    e.peaktototal = 1.0;
}

}  // namespace

// The argument is a band step in units of kT. A barrier of 2 kT (x = -2) lets 0.135 of the
// carriers pass; a flat or falling step gives 1.
double ThermionicFunction(double x) { return x < 0.0 ? std::exp(x) : 1.0; }

// Eg and kT must be in the same unit. Eg = 1.12, kT = 0.02585 and Nc = Nv = 1e25 give about
// 3.9e15.
double IntrinsicDensity(double Eg, double Nc, double Nv, double kT) {
    // sqrt(exp(-Eg/kT) Nc Nv) underflows long before the result does; the two square roots and the
    // halved exponent keep every intermediate within range.
    return std::sqrt(Nc) * std::sqrt(Nv) * std::exp(-Eg / (2.0 * kT));
}

// Releases nothing, so calling it does not reset a set for reuse.
void FreeCalculationParameters(CalculationParameters*) {}

// Initialises the optical capture tables in each level slot, unused ones too, and then converts
// without a wavelength grid. The result code is not passed on: after refused input, calc keeps its
// earlier contents apart from these tables.
void InitialiseCalculationParameters(CalculationParameters* calc, InputParameters* input, WorkPoint* wp) {
    for (auto& layer : calc->srh)
        for (auto& defect : layer)
            for (BulkRecombinationParameters& level : defect) {
                InitialiseOpticalCaptureProperties(&level.optCaptHoles);
                InitialiseOpticalCaptureProperties(&level.optCaptElectrons);
            }
    parameterset1_to_3(input, calc, wp->T, nullptr, 0);
}

// Returns 0 after a complete conversion and -1 after reporting why there was none. The input is
// only read; the results go to calc and to the global schaal. `lambda` and `nlambda` serve just
// the optical capture tables of the bulk levels.
int parameterset1_to_3(const InputParameters* input, CalculationParameters* calc, double T, const double* lambda,
                       int nlambda) {
    const CellDefinition& cell = input->cellParas;

    // Everything is checked and the units are derived before anything is written.
    std::vector<std::string> problems = CheckInput(cell, T);
    if (!problems.empty()) {
        Report(problems);
        return -1;
    }

    const int n = cell.numberoflayers;
    // Densities of states grow with t * s, which is (T / 300)^1.5, and thermal velocities with s.
    // At 432 K, t = 1.44 and s = 1.2, so the densities are multiplied by 1.728.
    const double t = T / T_REFERENCE;
    const double s = std::sqrt(t);
    const double kT = ThermalVoltage(T);
    // The same number serves as kT in eV for energies and as kT/q in volts for the diffusion
    // constants and the Debye length.
    const double kTq = kT;

    std::array<LayerScaling, MAX_NUM_LAYERS> edges{};
    for (int i = 0; i < n; ++i) {
        const MaterialParameters& m = cell.layer[i].material;
        for (int side = 0; side < 2; ++side) {
            EdgeScaling& e = edges[i].side[side];
            e.Nc = Edge(m.Nc, side) * t * s;
            e.Nv = Edge(m.Nv, side) * t * s;
            e.ni = IntrinsicDensity(Edge(m.Eg, side), e.Nc, e.Nv, kT);
            const double net = std::fabs(Edge(m.Nd, side) - Edge(m.Na, side));
            // ni takes over where donors and acceptors cancel. A net doping of 1e22 with ni = 1e16
            // gives 1e22; a net doping of 0 gives 1e16.
            e.Nref = net > e.ni ? net : e.ni;
            e.eps = Edge(m.eps, side);
            // With eps = 10, kT/q = 0.02585 V and Nref = 1e22 m^-3 this is about 3.8e-8 m.
            e.LD = std::sqrt(EPSILON_0 * e.eps * kTq / (Q_ELEMENTARY * e.Nref));
            // The Einstein relation with the further temperature factor s. A mobility of 0.01
            // m2/Vs at 300 K gives about 2.6e-4 m^2/s.
            e.Dn = Edge(m.mu_n, side) * kTq * s;
            e.Dp = Edge(m.mu_p, side) * kTq * s;
            // Nref is 0 when the net doping is 0 and ni underflows. LD is then infinite, which
            // Positive refuses as well.
            if (!Positive(e.Nref) || !Positive(e.LD))
                problems.push_back(ui::Format(
                    "%s: at %f[p2] K the intrinsic density at the %s side (band gap %f[p3] eV) is too small to be "
                    "represented and the net doping there is 0, so the layer has no density unit. Give the layer a "
                    "doping or calculate at a higher temperature.",
                    LayerLabel(cell.layer[i], i), T, side == 0 ? "left" : "right", Edge(m.Eg, side)));
        }
    }

    // Starts as a copy, so a cell without layers and the entries beyond the last layer keep their
    // present values.
    ScaleFactors units = schaal;
    if (n > 0) {
        units.diffusion = 0.0;
        units.length = 0.0;
        for (int i = 0; i < n; ++i) {
            for (const EdgeScaling& e : edges[i].side) units.diffusion = std::max({units.diffusion, e.Dn, e.Dp});
            units.length += cell.layer[i].material.d;
        }
        // Layers of 1 and 3 micrometres give a length of 4e-6 m. With a largest diffusion constant
        // of 1e-3 m^2/s the time unit is 1.6e-8 s and the velocity unit 250 m/s.
        units.time = units.length * units.length / units.diffusion;
        units.velocity = units.diffusion / units.length;
        for (int i = 0; i < n; ++i) {
            const EdgeScaling& L = edges[i].side[0];
            const EdgeScaling& R = edges[i].side[1];
            // Each layer has its own density unit, the larger reference of its two sides; anything
            // that touches two layers must therefore pick the right one.
            units.density[i] = R.Nref >= L.Nref ? R.Nref : L.Nref;
            // This is the square of the Debye length over the total length, taken at the layer's
            // density unit and mean permittivity.
            units.poisson[i] = EPSILON_0 * 0.5 * (L.eps + R.eps) * kTq /
                               (Q_ELEMENTARY * units.density[i] * units.length * units.length);
            // A density unit of 1e22 m^-3 and a length of 4e-6 m give 2.5e-17 m^2, so a cross
            // section of 1e-17 m^2 becomes 0.4.
            units.sigma[i] = 1.0 / (units.density[i] * units.length);
            if (!Positive(units.sigma[i]) || !Positive(units.poisson[i]))
                problems.push_back(ui::Format("%s: the units of the layer are not finite (density unit %f[p3e2] m^-3).",
                                              LayerLabel(cell.layer[i], i), units.density[i]));
        }
        if (!Positive(units.time) || !Positive(units.velocity) || !Positive(units.diffusion))
            problems.push_back(
                ui::Format("The units of the cell are not finite (length %f[p3e2] m, diffusion constant "
                           "%f[p3e2] m2/s).",
                           units.length, units.diffusion));
    }
    // The last return without a result. Below this point calc is being overwritten, so a new check
    // that can fail belongs above it.
    if (!problems.empty()) {
        Report(problems);
        return -1;
    }

    FreeCalculationParameters(calc);

    // Copied before the point count is limited, so the correction goes into this copy and the
    // entered settings keep the user's number.
    calc->convParas = input->convParas;
    calc->kT = kT;
    calc->kTq = kTq;
    calc->numberoflayers = n;

    // One point makes a distributed level a single level; a grid holds at most 100 points.
    const int requested = calc->convParas.defectdiscretisations;
    const int points = std::clamp(requested, 1, MAX_NUM_ENERGYPOINTS);
    if (points != requested) {
        VELDOErrorMessage(
            "Numerical settings",
            ui::Format("The number of energy points of distributed defects (defectdiscretisations) is %i; "
                       "it must lie between 1 and %i, %i is used.",
                       requested, MAX_NUM_ENERGYPOINTS, points));
        calc->convParas.defectdiscretisations = points;
    }
    calc->defectdiscretisations = points;
    calc->widthtail = calc->convParas.widthtail;
    calc->widthgauss = calc->convParas.widthgauss;

    for (int i = 0; i < n; ++i) calc->srhteller[i] = cell.layer[i].srhteller;
    for (int i = 0; i + 1 < n; ++i) calc->numberofIFdefects[i] = cell.interface[i].numberofIFdefects;

    for (int i = 0; i < n; ++i) {
        const LayerParameters& layer = cell.layer[i];
        const MaterialParameters& m = layer.material;
        // Pairs a per-layer table of calc with its source through a pointer to member, so a
        // further profile needs just one more row.
        struct ProfileCopy {
            CalculationParameters::PerLayer<Profile> CalculationParameters::*dst;
            const Profile* src;
        };
        const ProfileCopy copies[] = {
            {&CalculationParameters::CompositionProfile, &layer.composition},
            {&CalculationParameters::EgProfile, &m.Eg},
            {&CalculationParameters::ChiProfile, &m.chi},
            {&CalculationParameters::EpsProfile, &m.eps},
            {&CalculationParameters::NCProfile, &m.Nc},
            {&CalculationParameters::NVProfile, &m.Nv},
            {&CalculationParameters::vthnProfile, &m.v_th_n},
            {&CalculationParameters::vthpProfile, &m.v_th_p},
            {&CalculationParameters::munProfile, &m.mu_n},
            {&CalculationParameters::mupProfile, &m.mu_p},
            {&CalculationParameters::MassnProfile, &m.Massn},
            {&CalculationParameters::MasspProfile, &m.Massp},
            {&CalculationParameters::RadrecProfile, &m.K_rad},
            {&CalculationParameters::AugnProfile, &m.c_n_auger},
            {&CalculationParameters::AugpProfile, &m.c_p_auger},
            {&CalculationParameters::NDProfile, &m.Nd},
            {&CalculationParameters::NAProfile, &m.Na},
        };
        for (const ProfileCopy& c : copies) {
            Profile& dst = (calc->*c.dst)[i];
            CopyProfile(dst, *c.src, 1.0);
            // Only the thickness changes unit here; unlike the defect densities further down,
            // these profiles are not divided by the density unit.
            dst.thickness *= M_TO_UM;
        }
        CopyAbsorption(calc->absorption[i], m.absorption);

        calc->dopingTypeLeft[i] = DopingType(m.Nd.left, m.Na.left);
        calc->dopingTypeRight[i] = DopingType(m.Nd.right, m.Na.right);
    }

    // The contacts decide the type at the two outer sides, so this must come after the loop that
    // fills them from the doping. With one layer, both of its sides are replaced.
    calc->dopingTypeLeft[0] = cell.leftContact.dopingType;
    if (n > 0) calc->dopingTypeRight[n - 1] = cell.rightContact.dopingType;

    // Kept in m/s until schaal holds the new velocity unit.
    std::array<double, MAX_NUM_LAYERS> vn{};
    std::array<double, MAX_NUM_LAYERS> vp{};
    // Reads the copied profiles of layers i and i + 1, so it cannot be merged into the copying
    // loop, where the next layer is not filled yet.
    for (int i = 0; i + 1 < n; ++i) {
        const EdgeScaling& R = edges[i].side[1];      // right side of layer i
        const EdgeScaling& L = edges[i + 1].side[0];  // left side of layer i + 1
        const double an = s * calc->vthnProfile[i].right * R.Nc;
        const double bn = s * calc->vthnProfile[i + 1].left * L.Nc;
        // The smaller of the two emission fluxes limits the interface. With 2e30 on the left, 1e30
        // on the right and R.Nc = 2e25, the velocity before the barrier factor is 5e4 m/s.
        const double mn = bn < an ? bn : an;
        const double ap = s * calc->vthpProfile[i].right * R.Nv;
        const double bp = s * calc->vthpProfile[i + 1].left * L.Nv;
        const double mp = bp < ap ? bp : ap;
        const MaterialParameters& left = cell.layer[i].material;
        const MaterialParameters& right = cell.layer[i + 1].material;
        // Negative when the conduction band steps up from left to right. Affinities of 4.5 and 4.2
        // eV give -0.3; with gaps of 1.1 and 2.4 eV, deltaEv is 1.1 + 0.3 - 2.4 = -1.0, a barrier
        // for holes too.
        calc->deltaEc[i] = right.chi.left - left.chi.right;
        calc->deltaEv[i] = left.Eg.right - calc->deltaEc[i] - right.Eg.left;
        vn[i] = mn / R.Nc * ThermionicFunction(calc->deltaEc[i] / kT);
        vp[i] = mp / R.Nv * ThermionicFunction(calc->deltaEv[i] / kT);
    }

    calc->Fi_m_left = cell.leftContact.Fi_m;
    calc->Fi_m_right = cell.rightContact.Fi_m;

    // Has to precede the loops below, which divide by schaal and not by the local copy.
    if (n > 0) schaal = units;

    for (int i = 0; i < n; ++i) {
        const LayerParameters& layer = cell.layer[i];
        const double N = schaal.density[i];
        const double sigma = schaal.sigma[i];
        calc->d_scaled[i] = layer.material.d / schaal.length;
        calc->LD_left[i] = edges[i].side[0].LD / schaal.length;
        calc->LD_right[i] = edges[i].side[1].LD / schaal.length;
        calc->insulator[i] = layer.insulator;

        for (int j = 0; j < layer.srhteller; ++j) {
            // Goes through each level slot of the defect and not just those in use, so the unused
            // ones carry the right numbers and scaling too.
            for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
                const BulkRecombinationParameters& src = layer.srh[j][k];
                BulkRecombinationParameters& level = calc->srh[i][j][k];
                CopyBulkRecombinationParameters(&level, &src);
                // The solver finds a level's layer and place through these numbers: they follow the slot.
                level.layernumber = i;
                level.defectnumber = j;
                level.levelnumber = k;
                // The tables are scaled before they are interpolated below, so that the
                // interpolation works on cross sections in the solver's unit.
                DivideTable(level.optCaptHoles, sigma);
                DivideTable(level.optCaptElectrons, sigma);
                // Each cross section of the level belongs to the same layer and takes the same
                // unit; one added to the level has to join this list.
                for (double* cross : {&level.sigma_n, &level.sigma_p, &level.sigma_n_plus, &level.sigma_n_zero,
                                      &level.sigma_p_zero, &level.sigma_p_min, &level.sigma_n_opt, &level.sigma_p_opt})
                    *cross /= sigma;
                level.Lkar /= schaal.length;
                level.Nleft /= N;
                level.Nright /= N;
                // A separate step, since DivideProfileValues leaves the thickness alone.
                level.Nt.thickness *= M_TO_UM;
                DivideProfileValues(level.Nt, N);
                InterpolateOpticalCaptureProperties(&level.optCaptHoles, lambda, nlambda);
                InterpolateOpticalCaptureProperties(&level.optCaptElectrons, lambda, nlambda);
                if (points == 1) MakeSingleLevel(level.energydistribution);
            }
        }

        // The transitions have no count of their own here, so each slot is copied and scaled.
        for (int tr = 0; tr < MAX_NUM_METATRANSITIONS; ++tr) {
            MetaStableDefectParameters& meta = calc->metadefect[i][tr];
            meta = layer.metadefect[tr];
            meta.sigma_acc_n /= sigma;
            meta.sigma_acc_p /= sigma;
            meta.sigma_don_n /= sigma;
            meta.sigma_don_p /= sigma;
            DivideProfileValues(meta.NtProfile, N);
            // In micrometres like every other profile copy: the densities are evaluated at node
            // positions in micrometres.
            meta.NtProfile.thickness *= M_TO_UM;
        }
    }

    for (int i = 0; i + 1 < n; ++i) {
        const InterfaceParameters& iface = cell.interface[i];
        for (int j = 0; j < iface.numberofIFdefects; ++j) {
            InterfaceRecombinationParameters& d = calc->IFdefect[i][j];
            d = iface.IFdefect[j];
            d.interfacenumber = i;
            d.defectnumber = j;
            // Each side is scaled with the unit of the layer it faces. With units of 2e-17 on the
            // left and 4e-17 on the right, equal cross sections of 4e-17 become 2 and 1.
            d.sigma_nleft /= schaal.sigma[i];
            d.sigma_pleft /= schaal.sigma[i];
            d.sigma_nright /= schaal.sigma[i + 1];
            d.sigma_pright /= schaal.sigma[i + 1];
            if (points == 1 && d.energydistribution.type != ENERGYDISTR_SINGLE) {
                // The peak density per eV becomes the total density of the single level.
                EnergyDistribution e = d.energydistribution;
                // Works on a copy that still has the distributed type, as MakeSingleLevel replaces
                // the type and the ratio. A peak of 1e15 with a ratio of 5 per eV gives a total of
                // 2e14.
                DeterminePeakToTotal(&e);
                d.N /= e.peaktototal;
                d.Ntotal = d.N;
                MakeSingleLevel(d.energydistribution);
            }
        }
    }

    for (int i = 0; i + 1 < n; ++i) {
        // From here the interface velocities have no dimension: 5e4 m/s with a unit of 250 m/s
        // becomes 200.
        calc->vthermionic_n[i] = vn[i] / schaal.velocity;
        calc->vthermionic_p[i] = vp[i] / schaal.velocity;
    }

    // The contact recombination velocities take the same unit as the interface velocities, so the
    // solver can compare the two directly.
    calc->Sn_left = cell.leftContact.Sn / schaal.velocity;
    calc->Sp_left = cell.leftContact.Sp / schaal.velocity;
    calc->Sn_right = cell.rightContact.Sn / schaal.velocity;
    calc->Sp_right = cell.rightContact.Sp / schaal.velocity;
    return 0;
}
