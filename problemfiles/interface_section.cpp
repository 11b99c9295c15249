// The interface blocks of a definition file: properties and defects of the interface that
// follows a layer.
#include <algorithm>
#include <string>

#include "model/defect.h"
#include "problemfiles/definition_internal.h"
#include "ui/format.h"

namespace deffile {

namespace {

// The text is cut to MAX_LAYERNAME_LENGTH characters. A line without a colon, or with only blanks
// after it, gives an empty name and so clears the one held before. The properties block and the
// defect block both call this, so the last "interfacename" line read decides.
void ReadName(const Reader& r, InterfaceParameters& iface) {
    std::string name = TextAfterColon(r.line);
    if (name.size() > static_cast<std::size_t>(MAX_LAYERNAME_LENGTH)) name.resize(MAX_LAYERNAME_LENGTH);
    iface.interfacename = name;
}

}  // namespace

// Returns false only when a number line fails to read. A line with an unknown keyword is passed
// over and returns true, so extra lines do not stop the read.
bool ReadInterfacePropertiesLine(Reader& r, InterfaceParameters& iface) {
    if (r.Begins("interfacename")) {
        ReadName(r, iface);
        return true;
    }
    if (r.Begins("Intraband tunneling")) {
        if (!r.Integer(iface.IBtunneling)) return false;
        // The convergence field passed here is the one the "Tunneling in layer" line of a layer
        // passes too; the trap line of a defect passes Tunneliface_allowed instead.
        RaiseTunnelSwitch(r.s, iface.IBtunneling, &ConvergenceParameters::Tunnelintraband_allowed);
        return true;
    }
    if (r.Begins("Relative electron mass")) return r.Real(iface.me);
    if (r.Begins("Relative hole mass")) return r.Real(iface.mh);
    return true;
}

bool BeginInterfaceDefect(Reader& r, InterfaceParameters& iface) {
    // numberofIFdefects counts the finished defects and is at the same time the index of the slot
    // being filled. This test has to come before the lines of a defect, since
    // ReadInterfaceDefectLine and EndInterfaceDefect index IFdefect with it unchecked.
    if (iface.numberofIFdefects >= MAX_NUM_IFDEFECTS)
        return r.Refuse(ui::Format("more than 3 defects at interface %i", r.laag + 1));
    return true;
}

// Each line goes into the slot after the last finished defect. The order of calls is
// BeginInterfaceDefect, this method for each line, then EndInterfaceDefect, which derives the
// total density and moves on to the next slot.
bool ReadInterfaceDefectLine(Reader& r, InterfaceParameters& iface, InterfaceReadState& state) {
    InterfaceRecombinationParameters& d = iface.IFdefect[static_cast<std::size_t>(iface.numberofIFdefects)];
    EnergyDistribution& e = d.energydistribution;
    if (r.Begins("interfacename")) {
        ReadName(r, iface);
        return true;
    }
    if (r.Begins("type")) {
        // A negative result means that no known type name stands in the line; the defect then
        // keeps the type it had.
        const int type = LastNameInLine(r.line, defectTypeStringsSaveAndLoad, NDEFECTTYPE);
        if (type >= 0) d.defecttype = type;
        return true;
    }
    if (r.Begins("sigma_nleft")) return r.Real(d.sigma_nleft);
    if (r.Begins("sigma_nright")) return r.Real(d.sigma_nright);
    if (r.Begins("sigma_pleft")) return r.Real(d.sigma_pleft);
    if (r.Begins("sigma_pright")) return r.Real(d.sigma_pright);
    if (r.Begins("Tunneling to trap")) {
        if (!r.Integer(d.tunnelingToTrap)) return false;
        RaiseTunnelSwitch(r.s, d.tunnelingToTrap, &ConvergenceParameters::Tunneliface_allowed);
        return true;
    }
    if (r.Begins("Relative electron mass")) return r.Real(d.me);
    if (r.Begins("Relative hole mass")) return r.Real(d.mh);
    if (r.Begins("energy distribution")) {
        const int type = LastNameInLine(r.line, energyDistrTypeStringsSaveAndLoad, NENERGYDISTRTYPE);
        if (type >= 0) e.type = type;
        return true;
    }
    if (r.BeginsExact("Reference for defect energy")) {
        // EndInterfaceDefect looks at this flag: a block without a reference line gets
        // EREF_ABOVE_EV_LEFT there.
        state.referenceRead = true;
        return r.Integer(e.reference);
    }
    if (r.BeginsExact("Et")) return r.Real(e.Et);
    if (r.BeginsExact("Ekar")) return r.Real(e.Ekar);
    if (r.Begins("tailtype")) {
        // The tail type shares its field with "energy distribution", so the later of the two lines
        // decides. A line with neither band name changes nothing.
        if (r.HoldsAnywhere("valenceband")) e.type = ENERGYDISTR_VBTAIL;
        if (r.HoldsAnywhere("conductionband")) e.type = ENERGYDISTR_CBTAIL;
        return true;
    }
    if (r.Begins("next")) return true;  // matches "N" too, but holds no number
    if (r.Begins("N")) return r.Real(d.N);
    return true;
}

// Runs once after the last line of a defect, because the ratio of peak to total depends on the
// finished energy distribution. N is the peak density of the file and Ntotal follows from it: N =
// 1e16 with a ratio of 0.5 gives 2e16.
void EndInterfaceDefect(InterfaceParameters& iface, InterfaceReadState& state) {
    InterfaceRecombinationParameters& d = iface.IFdefect[static_cast<std::size_t>(iface.numberofIFdefects)];
    if (!state.referenceRead) d.energydistribution.reference = EREF_ABOVE_EV_LEFT;
    DeterminePeakToTotal(&d.energydistribution);
    d.Ntotal = d.N / d.energydistribution.peaktototal;
    // Raised last: until here the count is the index of the defect being finished.
    ++iface.numberofIFdefects;
}

// The keywords written here are the ones the two line readers above look for, so a changed keyword
// has to be changed in both places. N is written and Ntotal is not, since the reader derives it
// again.
void WriteInterfaceBlocks(std::string& out, const InterfaceParameters& iface) {
    // The masses in exponent form in both writers, so that 0.067 keeps its digits.
    Put(out, "interface properties\n\n");
    Put(out, "interfacename : %s\n", iface.interfacename);
    Put(out, "Intraband tunneling : %i (0: no tunneling, 1: with tunneling)\n", iface.IBtunneling);
    Put(out, "Relative electron mass : %f[w9p2e2]\n", iface.me);
    Put(out, "Relative hole mass : %f[w9p2e2]\n\n", iface.mh);
    // A count outside the range is cut so that the loop stays inside IFdefect.
    const int defects = std::clamp(iface.numberofIFdefects, 0, MAX_NUM_IFDEFECTS);
    for (int k = 0; k < defects; ++k) {
        const InterfaceRecombinationParameters& d = iface.IFdefect[static_cast<std::size_t>(k)];
        const EnergyDistribution& e = d.energydistribution;
        // The first defect opens the recombination block and each further one is parted from it by
        // "next".
        Put(out, k == 0 ? "interface recombination\n\n" : "next\n\n");
        // The type is an index into the table of names; one out of range writes the first or last
        // name instead of reading beyond the table.
        Put(out, "type : %s\n", defectTypeStringsSaveAndLoad[std::clamp(d.defecttype, 0, NDEFECTTYPE - 1)]);
        Put(out, "sigma_nleft : %f[w9p3e2] [m^2]\n", d.sigma_nleft);
        Put(out, "sigma_nright : %f[w9p3e2] [m^2]\n", d.sigma_nright);
        Put(out, "sigma_pleft : %f[w9p3e2] [m^2]\n", d.sigma_pleft);
        Put(out, "sigma_pright : %f[w9p3e2] [m^2]\n", d.sigma_pright);
        Put(out, "Tunneling to trap: %i (0: no tunneling, 1: with tunneling)\n", d.tunnelingToTrap);
        Put(out, "Relative electron mass : %f[w9p2e2]\n", d.me);
        Put(out, "Relative hole mass : %f[w9p2e2]\n", d.mh);
        Put(out, "energy distribution : %s\n",
            energyDistrTypeStringsSaveAndLoad[std::clamp(e.type, 0, NENERGYDISTRTYPE - 1)]);
        Put(out, "Reference for defect energy : %i[w2] ; %s\n", e.reference,
            ui::Format("3 = above highest EV; 4 = below lowest EC; 5 = above Ei left; 6 = above Ei right; 7 = above EV "
                       "left (= VELDO%<2.7 reference); 8 = above EV right; 9 = above middle of interface gap"));
        // Level energy with three decimals and width with four, as the bulk levels.
        Put(out, "Et : %f[w7p3] [eV]\n", e.Et);
        Put(out, "Ekar : %f[w7p4] [eV]\n", e.Ekar);
        // A single level has a density per area, a distribution one per area and energy. Only the
        // unit text differs, the number is N in both cases.
        Put(out, e.type == ENERGYDISTR_SINGLE ? "N : %f[w9p3e2] [/m^2]\n" : "N : %f[w9p3e2] [/m^2.eV]\n", d.N);
        Put(out, "\n");
    }
}

}  // namespace deffile
