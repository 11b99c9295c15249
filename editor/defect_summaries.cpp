/*
 * Turns stored defect records into fixed-width text lines and computes the physical figures they
 * quote. For a bulk defect, level 0 supplies the properties common to the defect, while the loops
 * over the levels collect energies, charge kinds and capture rates; the extreme rates then become
 * ranges of lifetime and diffusion length. An interface defect gets recombination velocities
 * instead, from its own total density and the thermal velocities of the two adjoining layers. The
 * helpers at the top translate stored codes to words. Nothing is written to the layer, interface
 * or cell.
 */
#include "editor/defect_summaries.h"

#include <algorithm>
#include <cmath>

#include "datafiles/paths.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "ui/format.h"

namespace {

// A code without a case of its own reads as above EV.
const char* BulkReferenceWord(int reference) {
    switch (reference) {
        case EREF_ABOVE_EI: return "above Ei";
        case EREF_BELOW_EC: return "below EC";
        default: return "above EV";
    }
}

const char* InterfaceReferenceWord(int reference) {
    switch (reference) {
        case EREF_BELOW_LOWEST_EC: return "below lowest EC";
        case EREF_ABOVE_EI_LEFT: return "above Ei left";
        case EREF_ABOVE_EI_RIGHT: return "above Ei right";
        case EREF_ABOVE_EV_LEFT: return "above EV left";
        case EREF_ABOVE_EV_RIGHT: return "above EV right";
        case EREF_ABOVE_MIDGAP: return "above middle of IF gap";
        default: return "above highest EV";
    }
}

// Law 12, grading from a file, has no word here because BulkDefectSummaryLines handles it before
// calling.
const char* LawWord(int law) {
    switch (law) {
        case 0: return "uniform";
        case 1: return "linear";
        case 2: return "parabolic 1";
        case 3: return "logarithmic";
        case 4: return "exponential";
        case 5: return "beta-function";
        case 6: return "eff. medium";
        case 8: return "power law";
        case 9: return "parabolic 2";
        case 13: return "metastable";
        case 14: return "diffusion, Gauss";
        case 15: return "diffusion, erfc";
        default: return "unknown";
    }
}

// An index outside the table gives an empty text, so a bad stored code cannot read past the array.
template <typename T>
const char* Word(const char* const* table, int n, T index) {
    return index >= 0 && index < n ? table[index] : "";
}

// The lifetime and diffusion-length texts of one carrier from its smallest and largest capture
// rate (1/s) over the levels.
void CarrierTexts(double cmin, double cmax, double mu, double kTq, const char* carrier, const char* length,
                  std::string& tau, std::string& L) {
    // L = sqrt(D * tau) with D = mu * kTq and tau = 1 / c; the factor 1e4 turns cm into
    // micrometres. For mu = 100, kTq = 0.025 and c = 1e9, D is 2.5 and L is 5e-5 cm, or 0.5
    // micrometre.
    auto diffusion = [&](double c) { return 1e4 * std::sqrt(mu * kTq / c); };
    if (!(cmin > 0.0)) {
        ui::Fmt(tau, "%s[q]<%s", ui::Format("%s<tau_%s = +inf", carrier));
        ui::Fmt(L, "%s[q]<%s", ui::Format("%s<L_%s = 0", carrier));
    } else if (cmin == cmax) {
        // The format is built in two passes: the inner one fills in the carrier's name, and the
        // doubled percent signs survive it as the fields that the outer one fills with numbers.
        ui::Fmt(tau, ui::Format("%s<%%s[q]<tau_%s = %%f[w8p1e2] ns", carrier), 1e9 / cmin);
        ui::Fmt(L, ui::Format("%s<%%s[q]<%s = %%f[w8p1e2] \xB5m", length), diffusion(cmin));
    } else {
        // The largest rate comes first because it gives the shortest lifetime, so the range
        // ascends: rates of 1e6 and 1e8 per second read as 10 to 1000 ns.
        ui::Fmt(tau, ui::Format("%s<%%s[q]<tau_%s = %%f[w8p1e2] - %%f[w8p1e2] ns", carrier), 1e9 / cmax, 1e9 / cmin);
        ui::Fmt(L, ui::Format("%s<%%s[q]<%s = %%f[w8p1e2] - %%f[w8p1e2] \xB5m", length), diffusion(cmax),
                diffusion(cmin));
    }
}

}  // namespace

std::vector<std::string> BulkDefectSummaryLines(const LayerParameters& layer, int d) {
    // Before any problem was converted for the solver the state has no calculation set: 300 K.
    const CalculationParameters* set = currentCalcVars.calcParas;
    return BulkDefectSummaryLines(layer, d, set != nullptr ? set->kTq : ThermalVoltage(300.0));
}

std::vector<std::string> BulkDefectSummaryLines(const LayerParameters& layer, int d, double kTq) {
    // Both the count and the array capacity are checked, so a count that is too large cannot lead
    // outside srh.
    if (d < 0 || d >= layer.srhteller || d >= MAX_NUM_DEFECTS) return {};
    const auto& levels = layer.srh[static_cast<std::size_t>(d)];
    const BulkRecombinationParameters& first = levels[0];
    // Clamping keeps the level loops inside the array even when the stored number of levels is out
    // of range.
    const int n = std::clamp(first.numberoflevels, 0, MAX_NUM_LEVELS);
    const EnergyDistribution& e = first.energydistribution;
    const Profile& nt = first.Nt;

    const char* reference = BulkReferenceWord(e.reference);
    std::string density;
    // A uniform density is shown by its left value alone; any other law shows both ends.
    if (nt.law == 0)
        ui::Fmt(density, "%s<Uniform %f[w11p3e2]", nt.left);
    else
        ui::Fmt(density, "%s<Left %f[w11p3e2]; Right %f[w11p3e2]", nt.left, nt.right);

    int transition = 0;
    const char* role = "";
    // The search stops at the first transition in use that names this defect, numbered from 1 for
    // display; 0 means none was found. A defect named as both acceptor and donor counts as
    // acceptor.
    for (int k = 0; k < MAX_NUM_METATRANSITIONS && transition == 0; ++k) {
        const MetaStableDefectParameters& m = layer.metadefect[static_cast<std::size_t>(k)];
        if (m.allowmeta == 0 || (m.AcceptorDefect != d && m.DonorDefect != d)) continue;
        role = m.AcceptorDefect == d ? "acceptor" : "donor";
        ui::Fmt(density, "%s<%s", role);
        transition = k + 1;
    }

    std::string grading;
    ui::Fmt(grading, "%s<%s[q]", nt.dependence == 1 ? "Nt(x): " : "Nt(y): ");
    // A file grading shows the name of its file, cut to 57 characters, in place of a law word.
    if (nt.law == 12) {
        std::string bare;
        CheckVELDOPaths(nullptr, &bare, nt.gradingfile, FILEKIND_GRADING);
        ui::Fmt(grading, "%s[aw*]<from grading file \"%s[q]\"", 57, bare);
    } else {
        ui::Fmt(grading, "%s[a]<%s[q]", LawWord(nt.law));
    }

    std::string distribution;
    ui::Fmt(distribution, "%s[q]<%s", Word(energyDistrTypeStrings, NENERGYDISTRTYPE, e.type));

    // Several energies are set in braces and parted by semicolons, while a single one stands bare.
    // The reference and the distribution type printed with them are those of level 0.
    std::string energies = n > 1 ? "{" : "";
    for (int i = 0; i < n; ++i)
        ui::Fmt(energies, "%s[q]<%s%s%f[w5p2]", energies, i == 0 ? "" : "; ",
                levels[static_cast<std::size_t>(i)].energydistribution.Et);
    if (n > 1) energies += "}";
    std::string energy;
    // The characteristic energy Ekar is left out for a single level, which has no width.
    if (e.type == ENERGYDISTR_SINGLE)
        ui::Fmt(energy, "%s[q]<Et =%s eV %s", energies, reference);
    else
        ui::Fmt(energy, "%s[q]<Et =%s eV %s; Ekar = %f[w4p2] eV", energies, reference, e.Ekar);

    std::string type;
    ui::Fmt(type, "%s<%s", Word(defectTypeStrings, NDEFECTTYPE, first.defecttype));
    std::string kinds;
    // A neutral defect lists no charge kinds for its levels.
    if (first.defecttype != DEFTYPE_NEUTRAL) {
        kinds = ": {";
        for (int i = 0; i < n; ++i) {
            if (i > 0) kinds += ", ";
            kinds += Word(deflevTypeStrings, NDEFLEVTYPE, levels[static_cast<std::size_t>(i)].aard);
        }
        kinds += "}";
    }
    std::string optical;
    if (first.optCaptElectrons.enabled != 0 || first.optCaptHoles.enabled != 0)
        ui::Fmt(optical, "%s[w*]<%s", 65, "; has optical capture properties (IPV)");

    // The side of the layer with the larger density gives the rates.
    const MaterialParameters& m = layer.material;
    // The same side is used for density, thermal velocity and mobility, so the figures describe
    // one place in the layer. Equal densities select the left side.
    const bool right = nt.right > nt.left;
    auto side = [right](const Profile& p) { return right ? p.right : p.left; };
    const double N = right ? nt.right : nt.left;
    double cnMin = 0.0, cnMax = 0.0, cpMin = 0.0, cpMax = 0.0;
    // Level 0 is evaluated even when the number of levels is zero, so the minima and maxima come
    // from a real record.
    for (int i = 0; i < std::max(n, 1); ++i) {
        const auto& level = levels[static_cast<std::size_t>(i)];
        // Capture rate = density * thermal velocity * cross-section. For 1e15 per cm3, 1e7 cm/s
        // and 1e-15 cm2 it is 1e7 per second, which CarrierTexts shows as 100 ns.
        const double cn = N * side(m.v_th_n) * level.sigma_n;
        const double cp = N * side(m.v_th_p) * level.sigma_p;
        // The first level seeds the extremes; starting from the zeros above would hold the minimum
        // at zero.
        if (i == 0) {
            cnMin = cnMax = cn;
            cpMin = cpMax = cp;
        } else {
            cnMin = std::min(cnMin, cn), cnMax = std::max(cnMax, cn);
            cpMin = std::min(cpMin, cp), cpMax = std::max(cpMax, cp);
        }
    }
    std::string tauN, tauP, lengthN, lengthP;
    CarrierTexts(cnMin, cnMax, side(m.mu_n), kTq, "n", "Ln", tauN, lengthN);
    CarrierTexts(cpMin, cpMax, side(m.mu_p), kTq, "p", "Lp", tauP, lengthP);

    const int w = DEFECT_SUMMARY_WIDTH;
    std::vector<std::string> lines(7);
    ui::Fmt(lines[0], "%s[w*q]<Defect %i", w, d + 1);
    ui::Fmt(lines[1], "%s[w*]<charge type : %s[q] %s[q] %s[q]", w, type, kinds, optical);
    // A defect in a metastable transition shows its role instead of a density.
    if (transition != 0)
        ui::Fmt(lines[2], "%s[w*]<%s-configuration of metastable transition %i", w, role, transition);
    else
        ui::Fmt(lines[2], "%s[w*]<total density (1/cm3): %s[q]", w, density);
    ui::Fmt(lines[3], "%s[w*]<grading %s[q]", w, grading);
    ui::Fmt(lines[4], "%s[w*]<energydistribution: %s[q]; %s[q]", w, distribution, energy);
    ui::Fmt(lines[5], "%s[w*]<this defect only, if active: %s[q], %s[q]", w, tauN, tauP);
    ui::Fmt(lines[6], "%s[w*]<this defect only, if active: %s[q], %s[q]", w, lengthN, lengthP);
    return lines;
}

InterfaceDefectSummary InterfaceDefectSummaryLines(const InterfaceParameters& interface, int slot,
                                                   const CellDefinition& cell) {
    const int w = DEFECT_SUMMARY_WIDTH;
    InterfaceDefectSummary s;
    const int n = interface.numberofIFdefects;
    // A slot without a defect returns with no lines, only the reset text that says none. The slot
    // is shown counting from 1.
    if (slot < 0 || slot >= n || slot >= MAX_NUM_IFDEFECTS) {
        ui::Fmt(s.resetText, "%s[qw*]<Defect %i\n\nnone", w, slot + 1);
        return s;
    }
    const InterfaceRecombinationParameters& f = interface.IFdefect[static_cast<std::size_t>(slot)];
    const EnergyDistribution& e = f.energydistribution;
    const char* reference = InterfaceReferenceWord(e.reference);
    std::string concentration, energy, distribution, type;
    // A distributed defect shows both its total and its peak density, a single level just N.
    if (e.type == ENERGYDISTR_SINGLE) {
        ui::Fmt(concentration, "%s[q]<N = %f[w8p2e2] /cm^2", f.N);
        ui::Fmt(energy, "%s[q]<Et = %f[w4p2] eV %s", e.Et, reference);
    } else {
        ui::Fmt(concentration, "%s[q]<N(total) = %f[w8p2e2] /cm^2 eV, N(peak) = %f[w8p2e2] /cm^2 eV", f.Ntotal, f.N);
        ui::Fmt(energy, "%s[q]<Et = %f[w4p2] eV %s; Ekar = %f[w4p2] eV", e.Et, reference, e.Ekar);
    }
    ui::Fmt(distribution, "%s<%s[q]", Word(energyDistrTypeStrings, NENERGYDISTRTYPE, e.type));
    ui::Fmt(type, "%s<%s[q]", Word(defectTypeStrings, NDEFECTTYPE, f.defecttype));

    // Velocities labelled left come from the layer right of the interface, and the other way round.
    const int i = std::clamp(interface.interfacenumber, 0, MAX_NUM_INTERFACES - 1);
    const MaterialParameters& leftLayer = cell.layer[static_cast<std::size_t>(i)].material;
    const MaterialParameters& rightLayer = cell.layer[static_cast<std::size_t>(i + 1)].material;
    // The velocities use the total density for single levels too, although the text above shows N
    // for those, so Ntotal must be filled in for every distribution type.
    const double N = f.Ntotal;
    auto velocity = [](const char* label, double value) {
        std::string t;
        ui::Fmt(t, "%s[q]<%s%f[w8p1e2]%s", label, value, " cm/s");
        return t;
    };
    // Recombination velocity = areal density * cross-section * thermal velocity. For 1e12 per cm2,
    // 1e-15 cm2 and 1e7 cm/s it is 1e4 cm/s.
    const std::string snLeft = velocity("Sn(left) = ", N * f.sigma_nleft * rightLayer.v_th_n.pureA);
    const std::string snRight = velocity("Sn(right) = ", N * f.sigma_nright * leftLayer.v_th_n.pureB);
    const std::string spLeft = velocity("Sp(left) = ", N * f.sigma_pleft * rightLayer.v_th_p.pureA);
    const std::string spRight = velocity("Sp(right) = ", N * f.sigma_pright * leftLayer.v_th_p.pureB);

    ui::Fmt(s.resetText, "%s[qw*]<Defect %i\n", w, slot + 1);
    s.lines.resize(5);
    ui::Fmt(s.lines[0], "%s[qw*]<chargetype: %s[q]", w, type);
    ui::Fmt(s.lines[1], "%s[qw*]<concentration: %s[q]", w, concentration);
    ui::Fmt(s.lines[2], "%s[qw*]<energydistribution: %s[q]; %s[q]", w, distribution, energy);
    ui::Fmt(s.lines[3], "%s[qw*]<this defect only, if active: %s[q], %s[q]", w, snLeft, snRight);
    ui::Fmt(s.lines[4], "%s[qw*]<this defect only, if active: %s[q], %s[q]", w, spLeft, spRight);
    return s;
}
