// The result files of the I-V, C-V, C-f and QE characteristics.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/cell.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/simulation_record.h"
#include "results/header.h"
#include "results/writers.h"
#include "ui/format.h"

namespace {

// A/m2 to mA/cm2.
constexpr double kToMilliAmpPerCm2 = 0.1;

const char* const kNothingTitle = "Nothing to save or show";

// The kinds hold the address of the results directory, so each dialog starts in the directory set
// at that moment, not the one at start-up.
const ResultWriterKind kIV{"*.iv", "Select a file to save IV-data", &VELDO_RESULTS_DIRECTORY, kNothingTitle,
                           "No IV-calculation is made yet: nothing to save or to show !"};
const ResultWriterKind kCV{"*.cv", "Select a file to save CV-data", &VELDO_RESULTS_DIRECTORY, kNothingTitle,
                           "No CV-calculation is made yet: nothing to save or to show !"};
const ResultWriterKind kCF{"*.cf", "Select a file to save Cf-data", &VELDO_RESULTS_DIRECTORY, kNothingTitle,
                           "No C-f calculation is made yet: nothing to save or to show !"};
const ResultWriterKind kAS{"*.as", "Select a file to save AS-data", &VELDO_RESULTS_DIRECTORY, kNothingTitle,
                           "No C-f calculation is made yet: nothing to save or to show !"};
const ResultWriterKind kQE{"*.qe", "Select a file to save QE-data", &VELDO_RESULTS_DIRECTORY, kNothingTitle,
                           "No QE calculation is made yet: nothing to save or to show !"};

// `count` fields of `field` joined by tabs: the line of a point not calculated.
std::string Repeated(const char* field, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // The tab goes before every field but the first, so three fields of 0.0 give 0.0, tab,
        // 0.0, tab, 0.0 without a trailing tab.
        if (i > 0) text += '\t';
        text += field;
    }
    return text;
}

// Points of `arrays` that every one of them holds, at most `done`.
int HeldPoints(int done, std::initializer_list<const std::vector<double>*> arrays) {
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number. With done = 5 and arrays of 5, 5 and 3 values the result is 3, so no index
    // below it runs past an array.
    std::size_t held = static_cast<std::size_t>(std::max(done, 0));
    for (const std::vector<double>* a : arrays) held = std::min(held, a->size());
    return static_cast<int>(held);
}

// The lines of one characteristic: a data line for each point the arrays hold, a line chosen by
// ActionListMode for the others.
template <typename DataLine>
void PointLines(ResultOutput& out, int npoints, int held, int fields, DataLine dataLine) {
    // With npoints = 10 and held = 7, seven data lines are written and the last three points
    // follow ActionListMode: 1 writes zeros, 2 writes blanks, and other values write no line at
    // all.
    for (int i = 0; i < npoints; ++i) {
        if (i < held)
            out.line(dataLine(static_cast<std::size_t>(i)));
        else if (ActionListMode == 1)
            out.line(Repeated("0.0", fields));
        else if (ActionListMode == 2)
            out.line(Repeated(" ", fields));
    }
}

void BlockEnd(ResultOutput& out) {
    for (int i = 0; i < 3; ++i) out.line("");
}

// The frame shared by the four writers: the nothing-to-save test, the target, a block for every
// record that `holds` selects, written by `block`.
template <typename Holds, typename Block>
int WriteCharacteristic(int mode, int file, const ResultWriterKind& kind, Holds holds, Block block) {
    // Both refusals come before open, so the text window is not cleared and no dialog appears when
    // there is nothing to write. Only the missing current record is reported; an empty list
    // returns -1 silently.
    if (pointer_naar_huidige == nullptr) {
        VELDOErrorMessage(kind.nothingTitle, kind.nothingText);
        return -1;
    }
    if (!pointer_naar_eerste) return -1;
    ResultOutput out;
    const int opened = out.open(mode, file, kind);
    // Passes on 0 for a cancelled dialog and -1 for a failure, as the public writers promise.
    if (opened <= 0) return opened;
    // Walks the list through plain pointers; ownership stays with the list, which must not change
    // during the writing.
    for (const SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get())
        if (holds(*r)) block(out, *r);
    return out.finish();
}

// ---- I-V ----

void IVParameterLines(ResultOutput& out, const SimulationRecord& r) {
    const IVParameterSet& p = r.ivparameters;
    // True when not one of the four parameters could be determined. The block is then left out for
    // a dark curve or for one with fewer than two points; a lit curve with more points gets its
    // "not determined" lines.
    const bool none = p.Vocvalid == 0 && p.Jscvalid == 0 && p.FFvalid == 0 && p.etavalid == 0;
    // A dark curve has no such parameters; a lit one says which it could not determine.
    if (none && (r.workpoint.dark != 0 || r.iv_as.size() < 2)) return;
    // Adds a further tab-separated field only for an extrapolated value, so ordinary lines keep
    // their number of fields.
    auto flag = [](int extrapolated) { return std::string(extrapolated != 0 ? "\textrapolated" : ""); };
    constexpr const char* NOT_DETERMINED = "\tnot determined";
    // The same eta value is printed under one of two names, depending on whether the generation
    // was specified.
    const char* name = r.workpoint.generationspecified == 0 ? "eta =" : "collection efficiency =";
    out.line("");
    out.line("solar cell parameters deduced from calculated IV-curve:");
    if (p.Vocvalid != 0) out.line(ui::Format("Voc =\t%f[w12p6]\tVolt", p.Voc) + flag(p.Vocextrapolated));
    else out.line(std::string("Voc =") + NOT_DETERMINED);
    if (p.Jscvalid != 0) out.line(ui::Format("Jsc =\t%f[w14p8]\tmA/cm2", p.Jsc) + flag(p.Jscextrapolated));
    else out.line(std::string("Jsc =") + NOT_DETERMINED);
    if (p.FFvalid != 0) out.line(ui::Format("FF =\t%f[w10p4]\t%%", p.FF) + flag(p.FFextrapolated));
    else out.line(std::string("FF =") + NOT_DETERMINED);
    // The maximum power point is printed only together with a valid eta, so an invalid eta gives a
    // single line and V_MPP and J_MPP are left out. All three share the MPPextrapolated flag.
    if (p.etavalid == 0) out.line(std::string(name) + NOT_DETERMINED);
    if (p.etavalid != 0) {
        out.line(ui::Format("%s\t%f[w10p4]\t%%", name, p.eta) + flag(p.MPPextrapolated));
        out.line(ui::Format("V_MPP =\t%f[w12p6]\tVolt", p.V_MPP) + flag(p.MPPextrapolated));
        out.line(ui::Format("J_MPP =\t%f[w14p8]\tmA/cm2", p.J_MPP) + flag(p.MPPextrapolated));
    }
}

// Writes the common header, the column titles, the points and then the derived parameters. The
// header routine writes to the raw handle, so it has to be called before the first line of the
// block.
void IVBlock(ResultOutput& out, const SimulationRecord& r) {
    WriteOutputHeaderWith(out.handle(), &r, HEADER_IV, 1, 0, 0.0);
    out.line(
        "    v(V)\tjtot(mA/cm2)\tj_total_rec(mA/cm2)\tj_total_gen(mA/cm2)\t   jbulk(mA/cm2)\tjifr(mA/cm2)\t"
        "jminor_left(mA/cm2)\tjminor_right(mA/cm2)\tj_SRH(mA/cm2)\tj_Radiative(mA/cm2)\tj_Auger(mA/cm2)");
    out.line("");
    const MeasurementRequest& q = r.requests[REQUEST_IV];
    // Takes in every array the data line reads; an array added to that line must be added here
    // too, or a short one would be read past its end.
    const int held =
        HeldPoints(q.ndone, {&r.iv_as, &r.ivcurrent, &r.TotalRec, &r.TotalGen, &r.ivbulk, &r.ivifr, &r.ivleftcontact,
                             &r.ivrightcontact, &r.recSRH, &r.recRadiative, &r.recAuger});
    PointLines(out, q.npoints, held, 9, [&r](std::size_t i) {
        // Only the bulk, interface and recombination values are scaled: an ivbulk of 250 A/m2
        // prints as 25 mA/cm2. The other currents are printed as stored, so scaling them too would
        // make them ten times too small.
        return ui::Format(
            " %f[w10p6]\t  %f[w16p8e2]\t      %f[w16p8e2]\t  %f[w16p8e2]\t  %f[w16p8e2]\t  %f[w16p8e2]"
            "\t  %f[w16p8e2]\t  %f[w16p8e2]\t  %f[w16p8e2]\t  %f[w16p8e2]\t  %f[w16p8e2]",
            r.iv_as[i], r.ivcurrent[i], r.TotalRec[i], r.TotalGen[i], r.ivbulk[i] * kToMilliAmpPerCm2,
            r.ivifr[i] * kToMilliAmpPerCm2, r.ivleftcontact[i], r.ivrightcontact[i], r.recSRH[i] * kToMilliAmpPerCm2,
            r.recRadiative[i] * kToMilliAmpPerCm2, r.recAuger[i] * kToMilliAmpPerCm2);
    });
    IVParameterLines(out, r);
    BlockEnd(out);
}

// ---- C-V ----

// The DC current densities at a C-V voltage, taken from the I-V point at that voltage (after a
// merge with an I-V sweep the I-V arrays hold other voltages too); zero when there is none.
struct DCCurrents {
    double jtot = 0.0, jbulk = 0.0, jifr = 0.0, left = 0.0, right = 0.0;
};

// Searches the I-V points from the start and returns the first match, scaling the bulk and
// interface currents as IVBlock does. It runs once for each C-V data line.
DCCurrents CurrentsAt(const SimulationRecord& r, double v) {
    const int held = HeldPoints(r.requests[REQUEST_IV].ndone,
                                {&r.iv_as, &r.ivcurrent, &r.ivbulk, &r.ivifr, &r.ivleftcontact, &r.ivrightcontact});
    // The tolerance is absolute up to 1 V and relative above it: 1e-9 for v = 0.5 and 2e-8 for v =
    // -20. An exact comparison could miss a voltage that differs only by rounding.
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(v));
    for (int k = 0; k < held; ++k) {
        const auto j = static_cast<std::size_t>(k);
        if (std::fabs(r.iv_as[j] - v) <= tolerance)
            return {r.ivcurrent[j], r.ivbulk[j] * kToMilliAmpPerCm2, r.ivifr[j] * kToMilliAmpPerCm2, r.ivleftcontact[j],
                    r.ivrightcontact[j]};
    }
    // Without a match the default member values give zeros, so the C-V line is still written in
    // full.
    return {};
}

// Describes how N(W) was determined: either one line for a constant epsilon, or the assumed layer,
// junction side and smoothing. Both forms end with an empty line before the column titles.
void NWSettingsLines(ResultOutput& out, const SimulationRecord& r) {
    const NWAnalysisSettings& nw = r.nwsettings;
    if (nw.epsilonMode == 0) {
        out.line(
            ui::Format("the Mott-Schottky analysis (determination of N(W)) is done with a constant value of "
                       "epsilon\t%f",
                       nw.constant_epsilon));
    } else {
        // The layer index is checked before it is used on the cell; an index out of range gives an
        // empty name. The name comes from the present cell, not from the record.
        const std::string name = nw.layer >= 0 && nw.layer < MAX_NUM_LAYERS
                                     ? zonnecel.layer[static_cast<std::size_t>(nw.layer)].name
                                     : std::string();
        // Layers are stored from 0 and shown from 1, so index 0 is printed as layer 1.
        out.line(ui::Format("space charge layer assumed in layer\t%i\t%s", nw.layer + 1, name));
        if (nw.side == -1 || nw.side == 1) {
            out.line(nw.side == -1 ? "junction assumed at the left side of that layer"
                                   : "junction assumed at the right side of that layer");
            // \xB5 is the single-byte Latin-1 micro sign. The escape ends at the m because m is no
            // hexadecimal digit; a letter from a to f there would be taken into the escape.
            out.line(ui::Format("at the junction: x =\t%f[w13p6]\t\xB5m\tand epsilon = \t%f[w13p6]", r.cvxref,
                                nw.constant_epsilon));
        } else {
            out.line("however, it is not specified at which side of the jayer the junction is assumed");
        }
        if (nw.smoothEpsilon != 0) out.line("For the determination of Napparent:\tepsilon(x) is smoothed");
    }
    out.line("");
}

// Chooses between two layouts, a long one with the N(W) columns and a short one without. Titles,
// checked arrays and data line of a layout belong together and must be changed together.
void CVBlock(ResultOutput& out, const SimulationRecord& r) {
    WriteOutputHeaderWith(out.handle(), &r, HEADER_CV, 1, 0, 0.0);
    const MeasurementRequest& q = r.requests[REQUEST_CV];
    // The long layout needs more finished points than nwsettings.points: with points = 5, twelve
    // finished points give it and five give the short one.
    const bool nwLayout = q.ndone > r.nwsettings.points;
    const bool depletionEdge = nwLayout && r.nwsettings.epsilonMode == 1;
    if (nwLayout) {
        NWSettingsLines(out, r);
        // The long layout prints j.left and j.right under jopp_n and jopp_p, the same two values
        // that the short layout titles jminor_left and jminor_right.
        out.line(std::string("    v(V)\t   C(nF/cm2)\t    G(S/cm2)\t       W(\xB5m)\t  Napp(/cm3)\t    jtot(mA/cm2)\t"
                             "   jbulk(mA/cm2)\tjifr(mA/cm2)\t  jopp_n(mA/cm2)\t  jopp_p(mA/cm2)\t"
                             "eps_s to determine W\teps_s to determine N") +
                 (depletionEdge ? "\tassumed depletion edge(\xB5m)" : ""));
    } else {
        out.line(
            "    v(V)\t   C(nF/cm2)\t    G(S/cm2)\t       W(\xB5m)\t  jtot(mA/cm2)\t   jbulk(mA/cm2)\t"
            "    jifr(mA/cm2)\t  jminor_left(mA/cm2)\t  jminor_right(mA/cm2)\teps_s to determine W");
    }
    out.line("");
    if (nwLayout) {
        // When the depletion-edge column is absent, cv_as is listed a second time in place of cvx.
        // It changes nothing in the minimum, whereas an empty cvx would bring the count to 0 and
        // drop every data line.
        const int held = HeldPoints(q.ndone, {&r.cv_as, &r.cvcap, &r.cvcon, &r.cvW, &r.cvN, &r.cveps_eff_W,
                                              &r.cveps_eff_N, depletionEdge ? &r.cvx : &r.cv_as});
        PointLines(out, q.npoints, held, 10, [&r, depletionEdge](std::size_t i) {
            const DCCurrents j = CurrentsAt(r, r.cv_as[i]);
            std::string text = ui::Format(
                " %f[w12p6]\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t%f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]"
                "\t %f[w16p8e2]\t%f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8]\t %f[w16p8]",
                r.cv_as[i], r.cvcap[i], r.cvcon[i], r.cvW[i], r.cvN[i], j.jtot, j.jbulk, j.jifr, j.left, j.right,
                r.cveps_eff_W[i], r.cveps_eff_N[i]);
            // Added under the same condition as its column title, so titles and values stay
            // aligned.
            if (depletionEdge) text += ui::Format("\t %f[w16p8]", r.cvx[i]);
            return text;
        });
    } else {
        // cvN and cveps_eff_N are not checked because this layout does not print them; they may be
        // empty.
        const int held = HeldPoints(q.ndone, {&r.cv_as, &r.cvcap, &r.cvcon, &r.cvW, &r.cveps_eff_W});
        PointLines(out, q.npoints, held, 8, [&r](std::size_t i) {
            const DCCurrents j = CurrentsAt(r, r.cv_as[i]);
            return ui::Format(
                " %f[w12p6]\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t%f[w16p8e2]\t %f[w16p8e2]"
                "\t %f[w16p8e2]\t %f[w16p8e2]\t%f[w16p8e2]\t %f[w16p8]",
                r.cv_as[i], r.cvcap[i], r.cvcon[i], r.cvW[i], j.jtot, j.jbulk, j.jifr, j.left, j.right,
                r.cveps_eff_W[i]);
        });
    }
    BlockEnd(out);
}

// ---- C-f ----

void CFBlock(ResultOutput& out, const SimulationRecord& r) {
    WriteOutputHeaderWith(out.handle(), &r, HEADER_CF, 1, 0, 0.0);
    out.line(
        "       f(Hz)\t   C(nF/cm2)\t    G(S/cm2)\t   Z.re(ohm.cm2)\t   Z.im(ohm.cm2)\t Z.magn(ohm.cm2)\t"
        "      Z.phase(\xB0)");
    out.line("");
    const MeasurementRequest& q = r.requests[REQUEST_CF];
    // One array for each of the seven columns, so a point is printed only when its capacitance,
    // conductance and all impedance values exist.
    const int held = HeldPoints(q.ndone, {&r.cf_as, &r.cfcap, &r.cfcon, &r.cfZre, &r.cfZim, &r.cfZmagn, &r.cfZphase});
    PointLines(out, q.npoints, held, 7, [&r](std::size_t i) {
        return ui::Format(
            " %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]"
            "\t %f[w12p6]",
            r.cf_as[i], r.cfcap[i], r.cfcon[i], r.cfZre[i], r.cfZim[i], r.cfZmagn[i], r.cfZphase[i]);
    });
    BlockEnd(out);
}

// ---- QE ----

void QEBlock(ResultOutput& out, const SimulationRecord& r) {
    WriteOutputHeaderWith(out.handle(), &r, HEADER_QE, 1, 0, 0.0);
    out.line("  lambda(nm)\t      QE(%)\tphoton energy (eV)");
    out.line("");
    const MeasurementRequest& q = r.requests[REQUEST_QE];
    // The photon energy is stored next to the wavelength, not computed here, so hv_as also limits
    // the points printed.
    const int held = HeldPoints(q.ndone, {&r.qe_as, &r.qe, &r.hv_as});
    PointLines(out, q.npoints, held, 2, [&r](std::size_t i) {
        return ui::Format(" %f[w12p6]\t %f[w14p6e2]\t%f[w12p6]", r.qe_as[i], r.qe[i], r.hv_as[i]);
    });
    BlockEnd(out);
}

// ---- admittance spectroscopy ----

void ASBlock(ResultOutput& out, const SimulationRecord& r, double escapeFrequency) {
    // The escape frequency goes into the header only. The energy, derivative and density columns
    // come from the stored analysis arrays and are not recalculated for it, so the caller must
    // pass the value that the analysis used.
    WriteOutputHeaderWith(out.handle(), &r, HEADER_ADMITTANCE, 1, 0, escapeFrequency);
    out.line("       f(Hz)\t   C(nF/cm2)\t  Et(eV)\t-w*dC/dw(nF/cm\xB2)\tNt(cm^-3/eV)");
    out.line("");
    const MeasurementRequest& q = r.requests[REQUEST_CF];
    // A record the analysis has not reached holds no analysis arrays: its points count as not calculated.
    const int held = HeldPoints(q.ndone, {&r.cf_as, &r.cfcap, &r.AS_Et, &r.AS_deriv, &r.AS_Nt});
    PointLines(out, q.npoints, held, 7, [&r](std::size_t i) {
        return ui::Format(" %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]\t %f[w16p8e2]", r.cf_as[i],
                          r.cfcap[i], r.AS_Et[i], r.AS_deriv[i], r.AS_Nt[i]);
    });
    BlockEnd(out);
}

}  // namespace

// Selects records by their C-f request, because the analysis has no request of its own here. The
// lambda carries the frequency along since WriteCharacteristic calls a block with the output and
// the record only.
int as_naar_file_with(int mode, int file, double escapeFrequency) {
    return WriteCharacteristic(
        mode, file, kAS, [](const SimulationRecord& r) { return r.requests[REQUEST_CF].enabled != 0; },
        [escapeFrequency](ResultOutput& out, const SimulationRecord& r) { ASBlock(out, r, escapeFrequency); });
}

int iv_naar_file(int mode, int file) {
    return WriteCharacteristic(
        mode, file, kIV,
        [](const SimulationRecord& r) {
            // A record with only a C-V request also gets an I-V block, since the I-V arrays can
            // hold the DC currents of its voltages, as CurrentsAt relies on.
            return r.requests[REQUEST_IV].enabled != 0 || r.requests[REQUEST_CV].enabled != 0;
        },
        IVBlock);
}

// Here a C-V request is required; a record with only an I-V request is passed over.
int cv_naar_file(int mode, int file) {
    return WriteCharacteristic(
        mode, file, kCV, [](const SimulationRecord& r) { return r.requests[REQUEST_CV].enabled != 0; }, CVBlock);
}

int cf_naar_file(int mode, int file) {
    return WriteCharacteristic(
        mode, file, kCF, [](const SimulationRecord& r) { return r.requests[REQUEST_CF].enabled != 0; }, CFBlock);
}

int qe_naar_file(int mode, int file) {
    return WriteCharacteristic(
        mode, file, kQE, [](const SimulationRecord& r) { return r.requests[REQUEST_QE].enabled != 0; }, QEBlock);
}
