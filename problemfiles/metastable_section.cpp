// The metastable transition blocks of a layer in a definition file.
#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>

#include "model/defect.h"
#include "problemfiles/definition_internal.h"
#include "problemfiles/graded_line.h"
#include "ui/format.h"

namespace deffile {

// Reads and writes the metastable transition blocks of a layer. BeginTransition takes the heading
// of a block, marks a slot of layer.metadefect as in use and returns its index; ReadTransitionLine
// then applies the lines of the block to that slot. WriteTransitionBlocks produces the same
// keywords for the slots in use. In batch mode the reader leaves the transition index, the
// starting share and the links held by the bulk defects as they are.
int BeginTransition(Reader& r, LayerParameters& layer) {
    int t = 0;
    // A heading without a number, or with one outside the table, falls back to slot 0.
    if (ui::Scan(r.line, "%s>%s[dt#]%i", &t) != 1 || t < 0 || t >= MAX_NUM_METATRANSITIONS) t = 0;
    MetaStableDefectParameters& m = layer.metadefect[static_cast<std::size_t>(t)];
    m.allowmeta = 1;
    // r.laag counts from 0; messages to the user add 1.
    m.layernumber = r.laag;
    if (r.batch) return t;  // a batch cell takes neither the index nor the starting share
    r.s.transitionShown[static_cast<std::size_t>(t)] = 1;
    m.transitionnumber = t;
    m.initialacceptorconfiguration = 0.5;
    return t;
}

// Lines are told apart by their keyword. A line with no known keyword is accepted and changes
// nothing, as the final return shows.
bool ReadTransitionLine(Reader& r, LayerParameters& layer, int transition) {
    MetaStableDefectParameters& m = layer.metadefect[static_cast<std::size_t>(transition)];
    if (r.Begins("Nt(x)") || r.Begins("Nt(y)")) {
        // The line is checked before it is converted, so a faulty one leaves the present profile
        // untouched.
        if (!GradedLineFault(r.line).empty()) return r.Refuse("a graded line that cannot be read");
        InputLineToProfile(r.line, m.NtProfile);
        return true;
    }
    // The link of a configuration to its defect, on level 0 of that defect.
    auto link = [&](int& field, int role, const char* keyword) {
        // The number goes into a copy first, and the field changes after the range check has
        // passed.
        int v = field;
        if (!r.Integer(v)) return false;
        // -1 stands for no linked defect. The range depends on srhteller, so the bulk defects must
        // be counted before this line is read: with 2 defects, -1, 0 and 1 pass and 2 is refused.
        if (v != -1 && (v < 0 || v >= layer.srhteller))
            return r.Refuse(
                ui::Format("a %s %i where layer %i has %i bulk defect(s)", keyword, v, r.laag + 1, layer.srhteller));
        field = v;
        // The link is kept on both sides: the transition holds the defect number, and the defect
        // holds the transition and its role, 0 for donor and 1 for acceptor.
        if (v >= 0 && !r.batch) {
            BulkRecombinationParameters& level0 = layer.srh[static_cast<std::size_t>(v)][0];
            level0.metaTransition = transition;
            level0.metaRole = role;
        }
        return true;
    };
    if (r.Begins("DonorDefect")) return link(m.DonorDefect, 0, "DonorDefect");
    if (r.Begins("AcceptorDefect")) return link(m.AcceptorDefect, 1, "AcceptorDefect");
    if (r.Begins("Donor charge state")) {
        int v = m.donorchargestate;
        if (!r.Integer(v)) return false;
        // The message spells out the limits as text, so it has to follow any change of the two
        // constants.
        if (v < MINCHARGETYPE || v >= NCHARGETYPE) return r.Refuse("a donor charge state outside 0 to 6");
        m.donorchargestate = v;
        return true;
    }
    if (r.Begins("Phonon frequency")) return r.Real(m.phononfrequency);
    if (r.Begins("Metastability type")) return r.Integer(m.metastabilitytype);
    if (r.Begins("Electron process")) return r.Integer(m.electronprocess);
    if (r.Begins("Hole process")) return r.Integer(m.holeprocess);
    if (r.Begins("UserDefined Activation Energies")) {
        // A word for a number that is not finite: the line is not used and is listed in the warning.
        if (HoldsNonFiniteWord(r.line)) {
            r.s.unreadable.push_back(r.line);
            return true;
        }
        // Flags without a number of their own keep their values.
        std::array<int, 5> flags{};
        flags.fill(std::numeric_limits<int>::min());
        ui::Scan(r.line, "%s>%s[dt#]%5i", std::span<int>(flags));
        // Stops at the first entry the scan did not fill: with "1 0" on the line, flags 0 and 1
        // are set and flags 2 to 4 keep their values.
        for (std::size_t i = 0; i < flags.size() && flags[i] != std::numeric_limits<int>::min(); ++i)
            m.Eactderived[i] = flags[i] != 0 ? 1 : 0;  // a flag: any other number is "on", never wrapped
        return true;
    }
    if (r.Begins("sigma_acc_n")) return r.Real(m.sigma_acc_n);
    if (r.Begins("sigma_acc_p")) return r.Real(m.sigma_acc_p);
    if (r.Begins("sigma_don_n")) return r.Real(m.sigma_don_n);
    if (r.Begins("sigma_don_p")) return r.Real(m.sigma_don_p);
    if (r.Begins("Eact_EE")) return r.Real(m.Eact_EE);
    if (r.Begins("Eact_HC")) return r.Real(m.Eact_HC);
    if (r.Begins("Eact_EC")) return r.Real(m.Eact_EC);
    if (r.Begins("Eact_HE")) return r.Real(m.Eact_HE);
    if (r.Begins("Eact_TR")) return r.Real(m.Eact_TR);
    if (r.Begins("Reference for transition energy")) return r.Integer(m.referencelevel);
    // In a batch cell this line falls through to the final return and is passed over, in step with
    // BeginTransition.
    if (r.Begins("initialacceptorconfiguration") && !r.batch) return r.Real(m.initialacceptorconfiguration);
    return true;
}

// displayUnits picks the unit text; the cross sections are printed as stored, so the layer must
// already hold them in the unit announced.
void WriteTransitionBlocks(std::string& out, const LayerParameters& layer, bool displayUnits) {
    const char* area = displayUnits ? "[cm^2]" : "[m^2]";
    for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) {
        const MetaStableDefectParameters& m = layer.metadefect[static_cast<std::size_t>(t)];
        // Unused slots are skipped but the heading carries the slot index, so a lone transition 1
        // returns to slot 1 when read.
        if (m.allowmeta == 0) continue;
        Put(out, "Metastable properties: transition %i\n\n", t);
        // A uniform density is written under "Nt(y)" too; the reader takes both keywords alike.
        out += ProfileOutputText(m.NtProfile, m.NtProfile.dependence == DEPENDENCE_POSITION ? "Nt(x)" : "Nt(y)",
                                 displayUnits ? "[1/cm3]" : "[1/m3]", 1, 10, 3);
        Put(out, "DonorDefect : %i[w2]\n", m.DonorDefect);
        Put(out, "AcceptorDefect : %i[w2]\n", m.AcceptorDefect);
        Put(out, "Donor charge state : %i[w2]\n", m.donorchargestate);
        Put(out, "Phonon frequency : %f[w9p3e2] [Hz]\n", m.phononfrequency);
        Put(out, "Metastability type : %i[w2]\n", m.metastabilitytype);
        Put(out, "Electron process : %i[w2]\n", m.electronprocess);
        Put(out, "Hole process : %i[w2]\n", m.holeprocess);
        Put(out, "UserDefined Activation Energies : ");
        // std::int8_t is normally a character type; the cast hands Put an int to match its %i.
        for (std::int8_t flag : m.Eactderived) Put(out, "%i\t", static_cast<int>(flag));
        Put(out, "\n");
        Put(out, "sigma_acc_n : %f[w9p3e2] %s\n", m.sigma_acc_n, area);
        Put(out, "sigma_acc_p : %f[w9p3e2] %s\n", m.sigma_acc_p, area);
        Put(out, "sigma_don_n : %f[w9p3e2] %s\n", m.sigma_don_n, area);
        Put(out, "sigma_don_p : %f[w9p3e2] %s\n", m.sigma_don_p, area);
        Put(out, "Eact_EE : %f[w7p3] [eV]\n", m.Eact_EE);
        Put(out, "Eact_HC : %f[w7p3] [eV]\n", m.Eact_HC);
        Put(out, "Eact_EC : %f[w7p3] [eV]\n", m.Eact_EC);
        Put(out, "Eact_HE : %f[w7p3] [eV]\n", m.Eact_HE);
        Put(out, "Eact_TR : %f[w7p3] [eV]\n", m.Eact_TR);
        Put(out, "Reference for transition energy : %i[w2] ; 0 = above EV (VELDO%<2.7); 1 = above Ei; 2 = below EC\n",
            m.referencelevel);
        Put(out, "initialacceptorconfiguration :  %f[w9p2e2]\n", m.initialacceptorconfiguration);
        Put(out, "\n");
    }
}

}  // namespace deffile
