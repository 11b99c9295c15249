// The convergence section of a definition file: numerical, QE probe-light and N(W) settings.
#include <string>
#include <string_view>

#include "model/energy_widths.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "problemfiles/definition_internal.h"
#include "ui/files.h"

namespace deffile {

namespace {

// Upper bound for defectdiscretisations when it is read; the lower bound is 1.
constexpr int kMaxDefectDiscretisations = 100;

// A real line of the section: keyword and field.
struct RealKey {
    // The keyword is matched at the start of the line, and the member pointer says where the
    // number goes, so one loop can serve several keys.
    std::string_view keyword;
    double ConvergenceParameters::*field;
};
// The same pairing for whole numbers; a separate type is needed because a member pointer is tied
// to the type of its field.
struct IntKey {
    std::string_view keyword;
    int ConvergenceParameters::*field;
};

// The N(W) lines: "Mott-Schottky" at the first character and a second text anywhere.
struct NWKey {
    std::string_view text;
    int NWAnalysisSettings::*field;
};

// A width of a defect level distribution ("tail-like" or "gaussian"), held within the numerical
// panel's range: a value beyond it is taken as the nearer bound, with a warning (the panel, which
// shows the width and writes it in the general settings, holds it there too, so a value beyond
// it came back from the next save as the bound).
bool Width(Reader& r, const char* kind, double& field) {
    // Reads into a copy, so a number that cannot be read leaves the field as it was.
    double value = field;
    if (!r.Real(value)) return false;
    if (value < ENERGY_DISTRIBUTION_WIDTH_MIN || value > ENERGY_DISTRIBUTION_WIDTH_MAX) {
        const double bound = value < ENERGY_DISTRIBUTION_WIDTH_MIN ? ENERGY_DISTRIBUTION_WIDTH_MIN
                                                                   : ENERGY_DISTRIBUTION_WIDTH_MAX;
        // The note is made before value is replaced, because it needs both the number from the
        // file and the bound put in its place.
        r.s.notes.emplace_back("Warning !", EnergyDistributionWidthNote(kind, value, bound));
        value = bound;
    }
    field = value;
    return true;
}

}  // namespace

// Lets a local tunnelling value of 1 turn on the matching cell-wide switch, as long as no
// cell-wide tunnel key has been read. It only raises: a local 0 leaves the switch alone. For
// example, a contact value of 1 sets Tunnelcontact_allowed to 1, but once a line
// "Tunnelcontact_allowed : 0" has been read the same contact value changes nothing.
void RaiseTunnelSwitch(Scratch& s, int localValue, int ConvergenceParameters::*cellWideSwitch) {
    if (s.tunnelKeysAbsent && localValue == 1) s.input.convParas.*cellWideSwitch = 1;
}

// Compares the line with the keywords in turn and returns at the first match, so a keyword that
// begins another one has to come after it. Numerical settings go to convParas, probe-light values
// to the scratch record and N(W) values to its nw part. False means a number that could not be
// read or a refused value.
bool ReadConvergenceLine(Reader& r) {
    if (r.batch) return true;  // a batch cell takes no numerical settings
    ConvergenceParameters& c = r.s.input.convParas;
    Scratch& s = r.s;

    // Tests 1 to 13 and 17 to 29, in the order of the section; "clamp_p" after "clamp_psi".
    if (r.Begins("clamp_psi")) return r.Real(c.clamp_psi);
    if (r.Begins("clamp_n")) return r.Real(c.clamp_n);
    if (r.Begins("clamp_p")) return r.Real(c.clamp_p);
    if (r.Begins("maxiter")) {
        int value = c.maxiter;
        if (!r.Integer(value)) return false;
        c.maxiter = value;
        // The file has one iteration limit, and WriteConvergenceSection writes only maxiter, so
        // the four separate limits are set from it here. Without this they would keep their
        // earlier values after a read.
        c.maxiter_equilibrium = c.maxiter_psi = c.maxiter_n = c.maxiter_p = value;
        return true;
    }
    if (r.Begins("defectdiscretisations")) {
        int value = c.defectdiscretisations;
        if (!r.Integer(value)) return false;
        // A value out of range is corrected and not refused: 250 is stored as 100 and 0 as 1, each
        // with a note, and reading goes on.
        if (value < 1 || value > kMaxDefectDiscretisations) {
            const int bound = value < 1 ? 1 : kMaxDefectDiscretisations;
            s.notes.emplace_back("Warning !",
                                 ui::Format("The maximum number of discretisationlevels for distributed defects is "
                                            "limited to %i levels.",
                                            kMaxDefectDiscretisations));
            value = bound;
        }
        c.defectdiscretisations = value;
        return true;
    }
    if (r.Begins("widthtail")) return Width(r, "tail-like", c.widthtail);
    if (r.Begins("widthgauss")) return Width(r, "gaussian", c.widthgauss);
    if (r.Begins("TunnelMassChoice")) return r.Integer(c.TunnelMassChoice);

    // Any one of these five keys shows that the file has cell-wide tunnel settings of its own.
    static const IntKey tunnelKeys[] = {
        {"Apply allowed tunnel paths to", &ConvergenceParameters::allowedtunnelpaths},
        {"TunnelBtoB_allowed", &ConvergenceParameters::TunnelBtoB_allowed},
        {"Tunneliface_allowed", &ConvergenceParameters::Tunneliface_allowed},
        {"Tunnelcontact_allowed", &ConvergenceParameters::Tunnelcontact_allowed},
        {"Tunnelintraband_allowed", &ConvergenceParameters::Tunnelintraband_allowed},
    };
    for (const IntKey& k : tunnelKeys)
        if (r.Begins(k.keyword)) {
            // From here on RaiseTunnelSwitch does nothing, so the local values read later cannot
            // overrule what the file says for the whole cell.
            s.tunnelKeysAbsent = 0;
            return r.Integer(c.*k.field);
        }

    if (r.Begins("QE calculation mode")) {
        int mode = s.QEmode;
        if (!r.Integer(mode)) return false;
        // A wrong mode is refused, unlike the widths and discretisation levels, which are moved to
        // a bound. The test is made on the local copy, so QEmode keeps its old value.
        if (mode != 0 && mode != 1) return r.Refuse("a QE calculation mode other than 0 or 1");
        s.QEmode = mode;
        return true;
    }
    if (r.Begins("number of photons")) return r.Real(s.numberofphotons);
    if (r.Begins("incident power")) return r.Real(s.incidentpower);

    // None of these keywords begins another one, so their order is free.
    static const RealKey realKeys[] = {
        {"termination_psi", &ConvergenceParameters::termination_psi},
        {"termination_Fn", &ConvergenceParameters::termination_Fn},
        {"termination_Fp", &ConvergenceParameters::termination_Fp},
        {"termination_Meta_full", &ConvergenceParameters::termination_Meta_full},
    };
    for (const RealKey& k : realKeys)
        if (r.Begins(k.keyword)) return r.Real(c.*k.field);
    if (r.Begins("maxmetaiter_full")) return r.Integer(c.maxmetaiter_full);
    if (r.Begins("clamp_meta")) return r.Real(c.clamp_meta);
    if (r.Begins("usemetaclamping")) return r.Integer(c.usemetaclamping);
    if (r.Begins("recalculate mesh")) return r.Integer(c.recalculate_mesh);
    if (r.Begins("maximum ratio between neighbouring points")) return r.Real(c.max_ratio);
    if (r.Begins("minimum ratio between neighbouring points")) return r.Real(c.min_ratio);
    if (r.Begins("generation limit")) return r.Real(c.generation_limit);
    if (r.Begins("recombination limit")) return r.Real(c.recombination_limit);
    if (r.Begins("maximum mesh changes per iteration step")) return r.Integer(c.maxmeshchanges);

    // N(W) lines: the first five characters are dropped before the number is taken, so that the
    // hyphen of "Mott-Schottky" is no minus sign.
    if (r.Begins("Mott-Schottky")) {
        // The order counts, because the texts are looked for anywhere in the line and the first
        // one found decides: a line holding both "#" and "side" sets the layer. The lines for
        // number of points and polynomial order, as written below, hold none of these texts and so
        // pass on to nwWholeKeys.
        static const NWKey nwKeys[] = {
            {"#", &NWAnalysisSettings::layer},
            {"layer number", &NWAnalysisSettings::layer},
            {"side", &NWAnalysisSettings::side},
            {"defect number", &NWAnalysisSettings::defect},
            {"level number", &NWAnalysisSettings::level},
            {"eh type", &NWAnalysisSettings::ehType},
            {"epsilon(x) mode for NW", &NWAnalysisSettings::epsilonMode},
            {"smooth epsilon", &NWAnalysisSettings::smoothEpsilon},
        };
        // Leaves "Schottky analysis ..." as the text to search. A minus sign in front of the value
        // itself must still count, since layer and side can both be -1.
        const std::string rest = r.line.size() > 5 ? r.line.substr(5) : std::string();
        // Passes a value within lo and hi, both included, and otherwise refuses the line with the
        // given text.
        auto limit = [&](int value, int lo, int hi, const char* what) {
            if (value < lo || value > hi) return r.Refuse(what);
            return true;
        };
        for (const NWKey& k : nwKeys) {
            if (!r.HoldsAnywhere(k.text)) continue;
            // Marks that the file has N(W) settings. WriteConvergenceSection tests this field in
            // NW, and a 1 there makes it write the section even when every value equals its
            // default.
            s.nw.readFromFile = 1;
            int value = s.nw.*k.field;
            if (!r.IntegerIn(rest, value, false)) return false;
            // Only layer, defect and level have a range; the other fields are stored as read.
            // Layer alone may be -1. The upper limits come from the MAX_NUM constants, but the
            // refusal texts spell the numbers out, so a change of a constant needs a change of its
            // text.
            if (k.field == &NWAnalysisSettings::layer &&
                !limit(value, -1, MAX_NUM_LAYERS - 1, "an N(W) layer number outside -1 to 6"))
                return false;
            if (k.field == &NWAnalysisSettings::defect &&
                !limit(value, 0, MAX_NUM_DEFECTS - 1, "an N(W) defect number outside 0 to 6"))
                return false;
            if (k.field == &NWAnalysisSettings::level &&
                !limit(value, 0, MAX_NUM_LEVELS - 1, "an N(W) level number outside 0 to 3"))
                return false;
            // Reached only after the range tests, so a refused number does not get into nw.
            s.nw.*k.field = value;
            return true;
        }
        // Handled apart from the table because constant_epsilon is a real number and NWKey can
        // only point to int fields.
        if (r.HoldsAnywhere("constant epsilon")) {
            s.nw.readFromFile = 1;
            return r.RealIn(rest, s.nw.constant_epsilon, false);
        }
    }
    static const struct {
        std::string_view text;
        int NWAnalysisSettings::*field;
    } nwWholeKeys[] = {
        {"Mott-Schottky analysis number of points :", &NWAnalysisSettings::points},
        {"Mott-Schottky analysis polynomial order middle :", &NWAnalysisSettings::order_middle},
        {"Mott-Schottky analysis polynomial order edges :", &NWAnalysisSettings::order_edge},
    };
    // These keys run up to and including the colon, so the wording and the space before the colon
    // must stay the same as in the lines WriteConvergenceSection writes; otherwise the value is
    // silently passed over.
    for (const auto& k : nwWholeKeys)
        if (r.Begins(k.text)) {
            s.nw.readFromFile = 1;
            const std::string rest = r.line.substr(5);
            return r.IntegerIn(rest, s.nw.*k.field, false);
        }

    if (r.Begins("Include charge in defects in the calculation of the flatband condition"))
        return r.Integer(c.flatbandwithdefectcharge);
    if (r.Begins("Allow change of Voltage or Current references")) {
        // Notes that the line was present, apart from its value, so that a 0 in the file can be
        // told from a file without the line.
        r.referenceChangeRead = true;
        return r.Integer(c.changeofreferences);
    }
    // An unknown line is accepted and changes nothing.
    return true;
}

// Works in two ways. With fullWriter set, the section is left out when there is nothing to tell,
// and most numerical lines appear only if they differ from their default. Without it, every line
// is written. The values come from the global records, not from a scratch record.
void WriteConvergenceSection(std::string& out, int fullWriter) {
    // The short names go in pairs of current value and default: c with d, g with dp, and nw with
    // dnw.
    const ConvergenceParameters& c = parameterset1.convParas;
    const ConvergenceParameters& d = DefaultParameters.convergence;
    const GenerationParameters& g = generatieparameters;
    const DefaultParametersRecord& dp = DefaultParameters;
    const NWAnalysisSettings& nw = NW;
    const NWAnalysisSettings& dnw = DefaultParameters.nw;

    // Whether a line of the numerical block is written: always by SaveDefinitionFile, by the save
    // callback only when its value differs from the default.
    auto differs = [&](auto value, auto defaultValue) { return !fullWriter || value != defaultValue; };

    // Finds out whether any numerical or probe-light value has been changed. A new setting with a
    // line in the block belongs in this test too; otherwise the full writer would drop it whenever
    // it is the only change.
    bool blockDiffers =
        g.QEmode != dp.QEmode || g.numberofphotons != dp.numberofphotons || g.incidentpower != dp.incidentpower;
    for (bool b : {c.clamp_psi != d.clamp_psi,
                   c.clamp_n != d.clamp_n,
                   c.clamp_p != d.clamp_p,
                   c.termination_psi != d.termination_psi,
                   c.termination_Fn != d.termination_Fn,
                   c.termination_Fp != d.termination_Fp,
                   c.termination_Meta_full != d.termination_Meta_full,
                   c.maxmetaiter_full != d.maxmetaiter_full,
                   c.clamp_meta != d.clamp_meta,
                   c.usemetaclamping != d.usemetaclamping,
                   c.maxiter != d.maxiter,
                   c.defectdiscretisations != d.defectdiscretisations,
                   c.widthtail != d.widthtail,
                   c.widthgauss != d.widthgauss,
                   c.TunnelMassChoice != d.TunnelMassChoice,
                   c.allowedtunnelpaths != d.allowedtunnelpaths,
                   c.TunnelBtoB_allowed != d.TunnelBtoB_allowed,
                   c.Tunnelcontact_allowed != d.Tunnelcontact_allowed,
                   c.Tunneliface_allowed != d.Tunneliface_allowed,
                   c.Tunnelintraband_allowed != d.Tunnelintraband_allowed,
                   c.recalculate_mesh != d.recalculate_mesh,
                   c.maxmeshchanges != d.maxmeshchanges,
                   c.max_ratio != d.max_ratio,
                   c.min_ratio != d.min_ratio,
                   c.generation_limit != d.generation_limit,
                   c.recombination_limit != d.recombination_limit,
                   c.flatbandwithdefectcharge != d.flatbandwithdefectcharge,
                   c.changeofreferences != d.changeofreferences})
        blockDiffers = blockDiffers || b;
    // Kept apart from blockDiffers, so that a changed N(W) value alone brings out the heading and
    // the N(W) lines without the numerical block.
    const bool nwDiffers = nw.side != dnw.side || nw.layer != dnw.layer || nw.points != dnw.points ||
                           nw.order_middle != dnw.order_middle || nw.order_edge != dnw.order_edge ||
                           nw.defect != dnw.defect || nw.level != dnw.level || nw.ehType != dnw.ehType ||
                           nw.constant_epsilon != dnw.constant_epsilon || nw.epsilonMode != dnw.epsilonMode ||
                           nw.smoothEpsilon != dnw.smoothEpsilon;

    // Leaves before the heading is written, so no empty section appears. Values that all equal the
    // defaults are still written if readFromFile is 1.
    if (fullWriter && !blockDiffers && !nwDiffers && nw.readFromFile != 1) return;
    // Suppose only maxiter was changed and fullWriter is set: block is true, and the section gets
    // the maxiter line, the "recalculate mesh" line, the further mesh lines if that setting is not
    // 0, and the N(W) lines.
    const bool block = !fullWriter || blockDiffers;

    Put(out, "convergence\n\n");
    if (block) {
        // When a line is left out, ReadConvergenceLine does not touch its field. The value then
        // has to be in place before the file is read.
        if (differs(c.clamp_psi, d.clamp_psi)) Put(out, "clamp_psi : %f[w9p2e2] units kT\n", c.clamp_psi);
        if (differs(c.clamp_n, d.clamp_n)) Put(out, "clamp_n : %f[w9p2e2] units kT\n", c.clamp_n);
        if (differs(c.clamp_p, d.clamp_p)) Put(out, "clamp_p : %f[w9p2e2] units kT\n", c.clamp_p);
        if (differs(c.termination_psi, d.termination_psi))
            Put(out, "termination_psi : %f[w9p2e2] units kT\n", c.termination_psi);
        if (differs(c.termination_Fn, d.termination_Fn))
            Put(out, "termination_Fn : %f[w9p2e2] units kT\n", c.termination_Fn);
        if (differs(c.termination_Fp, d.termination_Fp))
            Put(out, "termination_Fp : %f[w9p2e2] units kT\n", c.termination_Fp);
        if (differs(c.termination_Meta_full, d.termination_Meta_full))
            Put(out, "termination_Meta_full : %f[w9p2e2] (rel.)\n", c.termination_Meta_full);
        if (differs(c.maxmetaiter_full, d.maxmetaiter_full))
            Put(out, "maxmetaiter_full : %i[w5]\n", c.maxmetaiter_full);
        if (differs(c.clamp_meta, d.clamp_meta)) Put(out, "clamp_meta : %f[w9p2e2] (rel.)\n", c.clamp_meta);
        if (differs(c.usemetaclamping, d.usemetaclamping)) Put(out, "usemetaclamping : %i\n", c.usemetaclamping);
        if (differs(c.maxiter, d.maxiter)) Put(out, "maxiter : %i[w5]\n", c.maxiter);
        if (differs(c.defectdiscretisations, d.defectdiscretisations))
            Put(out, "defectdiscretisations : %i[w5]\n", c.defectdiscretisations);
        if (differs(c.widthtail, d.widthtail)) Put(out, "widthtail : %f[w9p2e2]\n", c.widthtail);
        if (differs(c.widthgauss, d.widthgauss)) Put(out, "widthgauss : %f[w9p2e2]\n", c.widthgauss);
        if (differs(c.TunnelMassChoice, d.TunnelMassChoice))
            Put(out, "TunnelMassChoice : %i[w5]\n", c.TunnelMassChoice);
        // On reading, one of these five tunnel lines is enough to clear tunnelKeysAbsent, after
        // which local tunnelling values no longer raise a cell-wide switch.
        if (differs(c.allowedtunnelpaths, d.allowedtunnelpaths))
            Put(out,
                "Apply allowed tunnel paths to : %i[w5] (0 != to all layers, interfaces and contacts; 1 != to none; "
                "2 != to individual user selected)\n",
                c.allowedtunnelpaths);
        if (differs(c.TunnelBtoB_allowed, d.TunnelBtoB_allowed))
            Put(out, "TunnelBtoB_allowed : %i[w5]\n", c.TunnelBtoB_allowed);
        if (differs(c.Tunnelcontact_allowed, d.Tunnelcontact_allowed))
            Put(out, "Tunnelcontact_allowed : %i[w5]\n", c.Tunnelcontact_allowed);
        if (differs(c.Tunneliface_allowed, d.Tunneliface_allowed))
            Put(out, "Tunneliface_allowed : %i[w5]\n", c.Tunneliface_allowed);
        if (differs(c.Tunnelintraband_allowed, d.Tunnelintraband_allowed))
            Put(out, "Tunnelintraband_allowed : %i[w5]\n", c.Tunnelintraband_allowed);
        // The probe-light values live in generatieparameters and not in convParas, hence the other
        // pair of records.
        if (differs(g.QEmode, dp.QEmode))
            Put(out, "QE calculation mode: %i[w2] (0: cst. # of photons, 1: cst. incident power)\n", g.QEmode);
        // Each probe-light value is written when it differs, whatever the mode, so that neither is lost.
        if (differs(g.numberofphotons, dp.numberofphotons))
            Put(out, "number of photons : %f[w9p2e2]\n", g.numberofphotons);
        if (differs(g.incidentpower, dp.incidentpower)) Put(out, "incident power : %f[w9p2e2]\n", g.incidentpower);
        // Written whenever the block is, even at its default, because it tells whether the mesh
        // lines below follow.
        Put(out, "recalculate mesh : %i[w2] (0: fixed mesh, 1: adaptive mesh)\n", c.recalculate_mesh);
        // The full writer leaves these five lines out for a fixed mesh. Otherwise they are written
        // together, whether or not they differ from their defaults.
        if (!fullWriter || c.recalculate_mesh != 0) {
            Put(out,
                fullWriter ? "maximum mesh changes per iteration step : %i[w2]\n"
                           : "maximum mesh changes per iteration step : %i[w3]\n",
                c.maxmeshchanges);
            Put(out, "maximum ratio between neighbouring points : %f[w9p2e2]\n", c.max_ratio);
            Put(out, "minimum ratio between neighbouring points : %f[w9p2e2]\n", c.min_ratio);
            Put(out, "generation limit : %f[w9p2e2] microA/cm2\n", c.generation_limit);
            Put(out, "recombination limit : %f[w9p2e2] microA/cm2\n", c.recombination_limit);
        }
    }
    // A lambda because its place depends on the writer: before the N(W) lines with fullWriter,
    // after them without. The reader goes by keyword, so both orders read back alike.
    auto flatbandLine = [&] {
        if (block && differs(c.flatbandwithdefectcharge, d.flatbandwithdefectcharge))
            Put(out, "Include charge in defects in the calculation of the flatband condition : %i[w2]\t%s\n",
                c.flatbandwithdefectcharge, "(1=yes, 0=no)");
        // Both lines in this lambda test block as well, since they are written outside the
        // numerical block but belong to it.
        if (block && differs(c.changeofreferences, d.changeofreferences))
            Put(out, "Allow change of Voltage or Current references : %i[w2]\t%s\n", c.changeofreferences,
                "(1=yes, 0=no)");
    };
    if (fullWriter) flatbandLine();
    // The layer line also changes place: first of the N(W) lines without fullWriter, and after the
    // polynomial orders with it.
    const auto layerLine = [&] { Put(out, "Mott-Schottky analysis epsilon of layer number : %i[w2]\n", nw.layer); };
    if (!fullWriter) layerLine();
    // From here the N(W) lines are written without comparison to their defaults. Take care with
    // the hints behind the numbers: the reader searches the whole line, so a "#" or "layer number"
    // in this hint would send the side value to the layer field.
    Put(out, "Mott-Schottky analysis epsilon of sheet side : %i[w2]\t%s\n", nw.side,
        "(left side = -1; right side = +1)");
    // The text up to the colon must match its key in nwWholeKeys exactly, as must that of the two
    // polynomial order lines.
    Put(out, "Mott-Schottky analysis number of points : %i[w2]\t%s\n", nw.points, "(3 or 5 as of december 2008)");
    Put(out, "Mott-Schottky analysis polynomial order middle : %i[w2]\t%s\n", nw.order_middle,
        "(1 or 2 as of december 2008)");
    Put(out, "Mott-Schottky analysis polynomial order edges : %i[w2]\t%s\n", nw.order_edge,
        "(1 or 2 as of december 2008)");
    if (fullWriter) layerLine();
    Put(out, "Mott-Schottky analysis defect number : %i[w2]\n", nw.defect);
    Put(out, "Mott-Schottky analysis level number : %i[w2]\n", nw.level);
    Put(out, "Mott-Schottky analysis eh type : %i[w2]\n", nw.ehType);
    // The reader finds this line by "constant epsilon", and only after all texts of nwKeys have
    // failed, so none of those may appear in it.
    Put(out, "Mott-Schottky analysis constant epsilon : %f[w13p8]\n", nw.constant_epsilon);
    Put(out, "Mott-Schottky analysis epsilon(x) mode for NW : %i[w2]\n", nw.epsilonMode);
    Put(out, "Mott-Schottky analysis smooth epsilon for NW : %i[w2]\n", nw.smoothEpsilon);
    if (!fullWriter) flatbandLine();
    Put(out, "\n\n");
}

}  // namespace deffile
