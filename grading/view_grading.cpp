/*
 * Converts the scaled material arrays of a solver state into display units and delivers them
 * either as curves for a graph or as tab-separated text lines. Both outputs pick a family of
 * quantities by `type` and take their numbers from the same helpers, ValuesAt, DefectDensity and
 * AlphaAt, so a change of unit there reaches graph and table alike. Absorption is handled apart:
 * it runs over wavelengths at one node per layer, while the other families run over the mesh
 * nodes. The state is only read, but layer names, colours and scale factors come from the globals
 * `zonnecel`, `kleur` and `schaal`, which must belong to the same cell.
 */
#include "grading/view_grading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/file_stamp.h"
#include "model/generation_parameters.h"
#include "model/recombination_data.h"
#include "model/run_flags.h"

namespace {

// Photon energy in eV times wavelength in nm: 500 nm gives 2.480 eV.
constexpr double HC_EV_NM = 1239.977;
constexpr int RED = 0xFF0000, BLUE = 0x0000FF, DARK_RED = 0x800000, DARK_BLUE = 0x000080;

std::string F(const char* format, double v) {
    // snprintf cuts a longer result to 63 characters, so the formats used here must stay below
    // that.
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// A negative index would wrap to a huge one, so callers clip their node and layer numbers before
// the cast.
std::size_t Z(int i) { return static_cast<std::size_t>(i); }

// The double remainder keeps the index within 0 to 15 for negative numbers too: 18 gives 2, -1
// gives 15.
int Kleur(int i) { return kleur[static_cast<std::size_t>(((i % 16) + 16) % 16)]; }

// The layer of each node (the last layer whose range holds it).
std::vector<int> LayerOfNodes(const CalculationVariables& cv) {
    const MeshData& mesh = cv.mesh;
    // A node outside every layer's range keeps layer 0, so the result is always a valid index.
    std::vector<int> layer(Z(std::max(mesh.N, 0)), 0);
    const int layers = std::min(cv.calcParas->numberoflayers, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l)
        for (int k = std::max(mesh.firstPoint[Z(l)], 0); k <= mesh.lastPoint[Z(l)] && k < mesh.N; ++k) layer[Z(k)] = l;
    return layer;
}

// Nt of defect d (from 0) of layer l at node k, 1/cm3: its first level at the middle energy point
// (the only one of a single level) over the level's peak-to-total ratio; 0 where the layer lacks it.
double DefectDensity(const CalculationVariables& cv, int l, int d, int k) {
    const CalculationParameters& c = *cv.calcParas;
    if (d >= c.srhteller[Z(l)]) return 0.0;
    // The defect count comes from the parameters and the densities from `rdata`; a defect counted
    // but without data there also reads as 0.
    if (Z(l) >= cv.rdata.size() || Z(d) >= cv.rdata[Z(l)].size()) return 0.0;
    const std::vector<RecData>& points = cv.rdata[Z(l)][Z(d)][0];
    const EnergyDistribution& e = c.srh[Z(l)][Z(d)][0].energydistribution;
    // Integer division picks the middle point: 7 discretisation points give index 3 of 0 to 6.
    const std::size_t at = e.type == 0 ? 0 : Z(c.defectdiscretisations / 2);
    if (at >= points.size() || e.peaktototal == 0.0) return 0.0;
    // Full_Nt_x_Dependence stores the density multiplied by the peak-to-total ratio; the division
    // restores the total. The density scale gives 1/m3 and 1e-6 takes it to 1/cm3.
    return points[at].Ntx[Z(k)] / e.peaktototal * schaal.density[Z(l)] * 1e-6;
}

// The display values of every family at one node.
struct NodeValues {
    // ValuesAt fills these by position. As all are doubles, a changed order here without the same
    // change there would compile and silently swap quantities.
    double y, Eg, chi, eps, ND, NA, NC, NV, mun, mup, massn, massp, K, Cn, Cp, vthn, vthp;
};

// Undoes the scaling of the calculation set and divides out the powers of T/300 carried by the
// densities of states, mobilities and thermal velocities. T must therefore be the temperature at
// which the arrays were formed. At 400 K the densities of states are divided by 1.3333 x 1.1547 =
// 1.5396 and the velocities by 1.1547.
NodeValues ValuesAt(const CalculationVariables& cv, int l, int k, double T) {
    const CalculationParameters& c = *cv.calcParas;
    const std::size_t K = Z(k);
    const double tau = T / 300.0;
    const double s = std::sqrt(tau);
    const double S = schaal.density[Z(l)];
    const double L2 = schaal.length * schaal.length;
    const double D0 = schaal.diffusion;
    // Einstein relation, mobility = D / (kT/q), with 1e4 from m2 to cm2: 2.585e-3 m2/s at 0.02585
    // V and 300 K is 1000 cm2/Vs. A kTq of 0 gives mobilities of 0 instead of a division by zero.
    const double mobility = c.kTq != 0.0 ? D0 * 1e4 / c.kTq / s : 0.0;
    // L2 / D0 is the unit of time, so a radiative constant scales with 1 / (time x density) and an
    // Auger constant with 1 / (time x density squared). Hence 1e6 from m3 to cm3 for the first and
    // 1e12 from m6 to cm6 for the other two.
    return {cv.mesh.y[K],
            c.Eg_x[K],
            c.Chi_x[K],
            c.Eps_x[K],
            c.ND_x[K] * S * 1e-6,
            c.NA_x[K] * S * 1e-6,
            c.NC_x[K] * S * 1e-6 / (tau * s),
            c.NV_x[K] * S * 1e-6 / (tau * s),
            c.Dn_x[K] * mobility,
            c.Dp_x[K] * mobility,
            c.Massn_x[K],
            c.Massp_x[K],
            c.Radrec_x[K] * 1e6 / (L2 * S / D0),
            c.Augn_x[K] * 1e12 / (L2 * S * S / D0),
            c.Augp_x[K] * 1e12 / (L2 * S * S / D0),
            schaal.velocity * c.vthn_x[K] * 100.0 / s,
            schaal.velocity * c.vthp_x[K] * 100.0 / s};
}

// Defect numbers (from 0) present in at least one layer.
std::vector<int> DefectsPresent(const CalculationParameters& c) {
    int most = 0;
    // The largest count decides: layers with 1 and 3 defects give the numbers 0, 1 and 2.
    for (int l = 0; l < std::min(c.numberoflayers, MAX_NUM_LAYERS); ++l) most = std::max(most, c.srhteller[Z(l)]);
    std::vector<int> d;
    for (int i = 0; i < std::min(most, MAX_NUM_DEFECTS); ++i) d.push_back(i);
    return d;
}

struct Family {
    const char* label;
    const char* yName;
    bool logarithmic;
};

// An unknown type gets empty texts; the graph then has no curves and the table rows hold just the
// node number and position.
Family FamilyOf(int type) {
    switch (type) {
        case GRADINGVIEW_COMPOSITION: return {"Grading of composition y(x)", "y", false};
        case GRADINGVIEW_ENERGIES: return {"Grading of energy parameters", "E [eV]", false};
        case GRADINGVIEW_DENSITIES: return {"Grading of density parameters", "N [1/cm3]", true};
        case GRADINGVIEW_MOBILITIES: return {"Grading of mobilities", "\xB5 [cm2/Vs]", false};
        case GRADINGVIEW_PERMITTIVITY: return {"Grading of dielectric constant", "epsilon [-]", false};
        case GRADINGVIEW_MASSES: return {"Grading of effective masses", "m* [-]", false};
        case GRADINGVIEW_RADIATIVE: return {"Grading of band-to-band recombination constant", "K [/cm3/s]", true};
        case GRADINGVIEW_AUGER: return {"Grading of Auger recombination constants", "CA [/cm6/s]", true};
        case GRADINGVIEW_THERMAL_VELOCITIES: return {"Grading of thermal velocities", "vth [cm/s]", true};
        case GRADINGVIEW_ABSORPTION:
            return {"optical absorption constant at a mesh point around the middle of the layers", "alpha [/cm]", true};
        default: return {"", "", false};
    }
}

std::string XName(int type, bool unitOn) {
    if (type == GRADINGVIEW_ABSORPTION) return unitOn ? "wavelength,nm" : "photon energy, eV";
    // The hex escape ends before the m because m is no hex digit; a letter from a to f in that
    // place would be read as part of the escape.
    return unitOn ? "x [\xB5m]" : "x [nm]";
}

// Mesh positions are in um, so 0.25 becomes 250 on the nm axis. For absorption `unitOn` chooses
// between wavelength and energy instead, and the layer positions stay in um.
double PositionFactor(int type, bool unitOn) { return type == GRADINGVIEW_ABSORPTION || unitOn ? 1.0 : 1000.0; }

// Limited to the wavelengths actually stored. The 0 returned without generation parameters also
// keeps the loops from calling AlphaAt, which uses cv.gp unchecked.
int Wavelengths(const CalculationVariables& cv) {
    if (cv.gp == nullptr) return 0;
    return std::min(cv.gp->nlambda, static_cast<int>(cv.gp->lambda.size()));
}

// The middle node of layer l.
int MiddleNode(const MeshData& mesh, int l) {
    const int first = mesh.firstPoint[Z(l)];
    const int count = mesh.lastPoint[Z(l)] - first + 1;
    // Nodes 10 to 20 are 11 nodes, and 10 + 5 gives node 15. The clamp keeps the index usable when
    // a layer's range does not fit the mesh.
    return std::clamp(first + static_cast<int>(0.5 * count), 0, std::max(mesh.N - 1, 0));
}

double AlphaAt(const CalculationVariables& cv, int node, int i) {
    const AbsorptionRow& a = cv.gp->alfa_us[Z(node)];
    // From 1/m to 1/cm: 1e6 becomes 1e4. A wavelength beyond the end of the node's row reads as 0.
    return Z(i) < a.size() ? a[Z(i)] * 0.01 : 0.0;
}

}  // namespace

GradingViewGraph GradingViewCurves(const CalculationVariables& cv, int type, const GradingViewSettings& settings) {
    GradingViewGraph g;
    const Family f = FamilyOf(type);
    g.label = f.label;
    g.yName = f.yName;
    g.logarithmic = f.logarithmic;
    g.xName = XName(type, settings.unitOn);
    // Without parameters the graph still carries its title and axis names, but no curves.
    if (cv.calcParas == nullptr) return g;
    const CalculationParameters& c = *cv.calcParas;
    const MeshData& mesh = cv.mesh;

    if (type == GRADINGVIEW_ABSORPTION) {
        const int nl = Wavelengths(cv);
        for (int l = 0; l < std::min(c.numberoflayers, MAX_NUM_LAYERS); ++l) {
            GradingViewCurve curve;
            curve.color = Kleur(3 + l);
            curve.points = true;
            curve.legend = std::to_string(l + 1) + ": " + zonnecel.layer[Z(l)].name;
            const int m = MiddleNode(mesh, l);
            for (int i = 0; i < nl; ++i) {
                const double lambda = cv.gp->lambda[Z(i)];
                curve.x.push_back(settings.unitOn ? lambda : HC_EV_NM / lambda);
                curve.y.push_back(AlphaAt(cv, m, i));
            }
            g.curves.push_back(std::move(curve));
        }
        return g;
    }

    const std::vector<int> layerOf = LayerOfNodes(cv);
    const double factor = PositionFactor(type, settings.unitOn);
    std::vector<double> x(Z(mesh.N));
    // The values of all families are formed once per node, and the curves below pick their member
    // from this list.
    std::vector<NodeValues> v;
    v.reserve(Z(mesh.N));
    for (int k = 0; k < mesh.N; ++k) {
        x[Z(k)] = mesh.x_um[Z(k)] * factor;
        v.push_back(ValuesAt(cv, layerOf[Z(k)], k, settings.temperature));
    }
    // `value` is called for every node before `add` returns, so the lambdas passed in may capture
    // loop variables such as the defect number by reference.
    auto add = [&](int color, const std::string& legend, auto value) {
        GradingViewCurve curve;
        curve.x = x;
        curve.color = color;
        curve.legend = legend;
        for (int k = 0; k < mesh.N; ++k) curve.y.push_back(value(k));
        g.curves.push_back(std::move(curve));
    };
    switch (type) {
        case GRADINGVIEW_COMPOSITION: add(RED, "composition", [&](int k) { return v[Z(k)].y; }); break;
        case GRADINGVIEW_ENERGIES:
            if (settings.bandGap) add(RED, "band gap Eg", [&](int k) { return v[Z(k)].Eg; });
            if (settings.affinity)
                add(BLUE,
                    settings.affinityOffset == 0.0
                        ? std::string("electron affinity Chi")
                        : "electron affinity - " + F("%.3f", settings.affinityOffset) + " eV",
                    [&](int k) { return v[Z(k)].chi - settings.affinityOffset; });
            break;
        case GRADINGVIEW_DENSITIES:
            if (settings.dopings) {
                add(RED, "shallow acceptors NA", [&](int k) { return v[Z(k)].NA; });
                add(BLUE, "shallow donors ND", [&](int k) { return v[Z(k)].ND; });
            }
            if (settings.densitiesOfStates) {
                add(DARK_RED, "eff. density of states NV", [&](int k) { return v[Z(k)].NV; });
                add(DARK_BLUE, "eff. density of states NC", [&](int k) { return v[Z(k)].NC; });
            }
            if (settings.defects)
                for (int d : DefectsPresent(c))
                    add(Kleur(2 + d + 1), "defect " + std::to_string(d + 1),
                        [&](int k) { return DefectDensity(cv, layerOf[Z(k)], d, k); });
            break;
        case GRADINGVIEW_MOBILITIES:
            add(RED, "holes", [&](int k) { return v[Z(k)].mup; });
            add(BLUE, "electrons", [&](int k) { return v[Z(k)].mun; });
            break;
        case GRADINGVIEW_PERMITTIVITY: add(RED, "epsilon", [&](int k) { return v[Z(k)].eps; }); break;
        case GRADINGVIEW_MASSES:
            add(RED, "holes", [&](int k) { return v[Z(k)].massp; });
            add(BLUE, "electrons", [&](int k) { return v[Z(k)].massn; });
            break;
        case GRADINGVIEW_RADIATIVE: add(RED, "K_band_to_band", [&](int k) { return v[Z(k)].K; }); break;
        case GRADINGVIEW_AUGER:
            add(RED, "holes", [&](int k) { return v[Z(k)].Cp; });
            add(BLUE, "electrons", [&](int k) { return v[Z(k)].Cn; });
            break;
        case GRADINGVIEW_THERMAL_VELOCITIES:
            add(RED, "holes", [&](int k) { return v[Z(k)].vthp; });
            add(BLUE, "electrons", [&](int k) { return v[Z(k)].vthn; });
            break;
        default: break;
    }
    return g;
}

std::vector<std::string> GradingViewTable(const CalculationVariables& cv, int type, const GradingViewSettings& settings,
                                          const std::string& definitionFile) {
    std::vector<std::string> lines;
    const Family f = FamilyOf(type);
    lines.push_back(VERSION);
    lines.push_back(RTE_VERSION_TEXT);
    lines.push_back(WINDOWS_VERSION_TEXT);
    lines.emplace_back("");
    lines.emplace_back(f.label);
    lines.emplace_back("");
    lines.emplace_back("problem definition file :\t");
    lines.push_back(definitionFile);
    // Zeros are printed for whatever the two calls do not fill in. The numbers are not padded, so
    // five past nine reads 9:5:0.
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    GetVELDOFileDate(definitionFile, &month, &day, &year);
    GetVELDOFileTime(definitionFile, &hours, &minutes, &seconds);
    lines.push_back("last saved: \t" + std::to_string(day) + "-" + std::to_string(month) + "-" + std::to_string(year) +
                    "\tat\t" + std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds));
    lines.emplace_back("");
    lines.emplace_back("Layer sequence");
    const bool absorption = type == GRADINGVIEW_ABSORPTION;
    lines.emplace_back(absorption ? "layer #\tlayer name\tposition left [\xB5m]\taround middle [\xB5m]\tright [\xB5m]"
                                  : "layer #\tlayer name\tposition left [\xB5m]\tright [\xB5m]\tthickness [\xB5m]");
    // Without parameters the table ends after the heading of the layer list.
    if (cv.calcParas == nullptr) return lines;
    const CalculationParameters& c = *cv.calcParas;
    const MeshData& mesh = cv.mesh;
    const int layers = std::min(c.numberoflayers, MAX_NUM_LAYERS);
    const double factor = PositionFactor(type, settings.unitOn);
    // Clamped because a layer's first or last node may lie outside the mesh; an empty mesh reads
    // entry 0.
    auto at = [&](int k) { return mesh.x_um[Z(std::clamp(k, 0, std::max(mesh.N - 1, 0)))] * factor; };
    for (int l = 0; l < layers; ++l) {
        const int first = mesh.firstPoint[Z(l)], last = mesh.lastPoint[Z(l)];
        std::string line = std::to_string(l + 1) + "\t" + zonnecel.layer[Z(l)].name;
        // The middle position is listed because the absorption columns below are taken at exactly
        // that node.
        if (absorption)
            for (double p : {at(first), at(MiddleNode(mesh, l)), at(last)}) line += "\t" + F("%15.6f", p);
        else
            for (double p : {at(first), at(last), at(last) - at(first)}) line += "\t" + F("%15.6f", p);
        lines.push_back(line);
    }
    lines.emplace_back("");
    lines.push_back("working point: temperature = \t" + F("%6.1f", settings.temperature) + "\tK");
    lines.emplace_back("");

    const std::string X = XName(type, settings.unitOn);
    const std::string Y = f.yName;
    std::string header;
    switch (type) {
        case GRADINGVIEW_ENERGIES: header = "i\t" + X + "\tEg [eV]\tchi [eV]"; break;
        case GRADINGVIEW_DENSITIES:
            header = "i\t" + X + "\tND [/cm3]\tNA [/cm3]\tNC [/cm3]\tNV [/cm3]";
            // The heading names the maximum number of defects, while a row stops at the count of
            // its own layer. Short rows still line up, since defects are written in order from the
            // first.
            for (int d = 1; d <= MAX_NUM_DEFECTS; ++d) header += "\tNt" + std::to_string(d) + " [/cm3]";
            break;
        case GRADINGVIEW_MOBILITIES: header = "i\t" + X + "\tmu_n [cm2/Vs]\tmu_p [cm2/Vs]"; break;
        case GRADINGVIEW_MASSES: header = "i\t" + X + "\tmeff_n [-]\tmeff_p [-]"; break;
        case GRADINGVIEW_AUGER: header = "i\t" + X + "\tCAuger_n [1/cm6/s]\tCAuger_p [1/cm6/s]"; break;
        case GRADINGVIEW_THERMAL_VELOCITIES: header = "i\t" + X + "\tvth_n [cm/s]\tvth_p [cm/s]"; break;
        case GRADINGVIEW_ABSORPTION:
            // Wavelength and photon energy are both listed here, whatever `unitOn` says.
            header = "i\twavelength,nm\tphoton energy, eV";
            for (int l = 1; l <= layers; ++l) header += "\talpha(layer " + std::to_string(l) + ") [1/cm]";
            break;
        default: header = "i\t" + X + "\t" + Y; break;
    }
    lines.push_back(header);

    if (absorption) {
        const int nl = Wavelengths(cv);
        for (int i = 0; i < nl; ++i) {
            const double lambda = cv.gp->lambda[Z(i)];
            std::string line = std::to_string(i) + "\t" + F("%12.3f", lambda) + "\t" + F("%12.6f", HC_EV_NM / lambda);
            for (int l = 0; l < layers; ++l) line += "\t" + F("%16.6e", AlphaAt(cv, MiddleNode(mesh, l), i));
            lines.push_back(line);
        }
        return lines;
    }
    const std::vector<int> layerOf = LayerOfNodes(cv);
    // The layer is an argument and not looked up from the node, so that a node shared by two
    // layers can be written once for each.
    auto row = [&](int k, int l) {
        const NodeValues v = ValuesAt(cv, l, k, settings.temperature);
        std::string line = std::to_string(k) + "\t" + F("%15.6f", mesh.x_um[Z(k)] * factor);
        auto fixed = [&](double q) { line += "\t" + F("%12.8f", q); };
        auto sci = [&](double q) { line += "\t" + F("%16.6e", q); };
        // The order of values in each case must match the column order of the header built above;
        // nothing else ties them together.
        switch (type) {
            case GRADINGVIEW_COMPOSITION: fixed(v.y); break;
            case GRADINGVIEW_ENERGIES: fixed(v.Eg), fixed(v.chi); break;
            case GRADINGVIEW_DENSITIES:
                for (double q : {v.ND, v.NA, v.NC, v.NV}) sci(q);
                for (int d = 0; d < std::min(c.srhteller[Z(l)], MAX_NUM_DEFECTS); ++d) sci(DefectDensity(cv, l, d, k));
                break;
            case GRADINGVIEW_MOBILITIES: sci(v.mun), sci(v.mup); break;
            case GRADINGVIEW_PERMITTIVITY: fixed(v.eps); break;
            case GRADINGVIEW_MASSES: fixed(v.massn), fixed(v.massp); break;
            case GRADINGVIEW_RADIATIVE: sci(v.K); break;
            case GRADINGVIEW_AUGER: sci(v.Cn), sci(v.Cp); break;
            case GRADINGVIEW_THERMAL_VELOCITIES: sci(v.vthn), sci(v.vthp); break;
            default: break;
        }
        lines.push_back(line);
    };
    // Densities go layer by layer, since the density scale and the defects belong to the layer.
    // With ranges 0 to 50 and 50 to 99, node 50 gets two rows and the table 101; a node in no
    // layer gets none. The other families write one row per node.
    if (type == GRADINGVIEW_DENSITIES) {
        for (int l = 0; l < layers; ++l)
            for (int k = std::max(mesh.firstPoint[Z(l)], 0); k <= mesh.lastPoint[Z(l)] && k < mesh.N; ++k) row(k, l);
    } else {
        for (int k = 0; k < mesh.N; ++k) row(k, layerOf[Z(k)]);
    }
    return lines;
}
