// The two contact sections of a definition file.
#include <string>

#include "model/directories.h"
#include "model/input_set.h"
#include "problemfiles/definition_file.h"
#include "problemfiles/definition_internal.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace deffile {

// Has to run before the first ReadContactLine of a contact. That method sets both flags and
// EndContactSection decides from them, so a flag left over from another contact would settle the
// flatband of this one.
void BeginContactSection(ContactReadState& state) {
    state.flatbandRead = false;
    state.fimRead = false;
}

// Tests the line against one keyword after another and takes its value at the first match. False
// comes back when a number cannot be read. A line with no known keyword changes nothing and still
// counts as read.
bool ReadContactLine(Reader& r, ContactParameters& contact, ContactReadState& state) {
    if (r.Begins("flatband")) {
        // Records that the file states flatband itself, so EndContactSection leaves the value
        // alone.
        state.flatbandRead = true;
        if (!r.Integer(contact.flatband)) return false;
    }
    if (r.Begins("recalculate") && !r.Integer(contact.recalculate)) return false;
    if (r.Begins("Fi_m")) {
        state.fimRead = true;
        // A given Fi_m means a fixed value, so it switches flatband off even after an earlier
        // "flatband : 1". A flatband line further down still replaces this 0.
        contact.flatband = 0;
        return r.Real(contact.Fi_m);
    }
    if (r.Begins("Sn")) return r.Real(contact.Sn);
    if (r.Begins("Sp")) return r.Real(contact.Sp);
    if (r.Begins("optical filter")) {
        contact.opticalFilter = 1;
        // Two separate tests: a line with neither word leaves transmission as it was, and with
        // both words reflection wins because it is tested last.
        if (r.HoldsAnywhere("transmission")) contact.transmission = 1;
        if (r.HoldsAnywhere("reflection")) contact.transmission = 0;
        return true;
    }
    if (r.Begins("filterfile")) {
        contact.filterfile = TextAfterColon(r.line);
        return true;
    }
    if (r.Begins("wavelength independent")) return r.Integer(contact.wavelengthIndependent);
    if (r.Begins("filter value")) return r.Real(contact.filterValue);
    if (r.batch) return true;  // tunnelling and masses are not part of a batch cell
    if (r.Begins("Tunneling to contact")) {
        if (!r.Integer(contact.tunnelingToContact)) return false;
        RaiseTunnelSwitch(r.s, contact.tunnelingToContact, &ConvergenceParameters::Tunnelcontact_allowed);
        return true;
    }
    if (r.Begins("Relative electron mass")) return r.Real(contact.me);
    if (r.Begins("Relative hole mass")) return r.Real(contact.mh);
    return true;
}

void EndContactSection(ContactParameters& contact, ContactReadState& state) {
    // Without a flatband line the choice follows from Fi_m: 0 if one was read, otherwise 1. This
    // replaces whatever the contact held before, so it has to run after the last line of the
    // section.
    if (!state.flatbandRead) contact.flatband = state.fimRead ? 0 : 1;
    state.fimRead = false;
}

// Writes the keywords that ReadContactLine looks for, so a keyword changed here must change there
// too. The left contact is the one headed "back contact".
void WriteContactSection(std::string& out, const ContactParameters& c, bool left, int fullWriter,
                         const std::string& definitionPath) {
    Put(out, left ? "back contact\n\n" : "front contact\n\n");
    Put(out, "flatband : %i[w1] (1: flatband contact imposed; 0: fixed Phi_m value)\n", c.flatband);
    Put(out, "recalculate : %i[w1] (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)\n",
        c.recalculate);
    // Both work functions with four decimals, so that neither loses digits.
    if (c.flatband == 0) Put(out, "Fi_m : %f[w8p4] [eV]\n", c.Fi_m);
    Put(out, left ? "Sn : %f[w10p3e2] [m/s]\n" : "Sn : %f[w9p3e2] [m/s]\n", c.Sn);
    Put(out, left ? "Sp : %f[w10p3e2] [m/s]\n" : "Sp : %f[w9p3e2] [m/s]\n", c.Sp);
    // The two branches carry the same three values and differ only in number widths, the hint and
    // the closing blank line.
    if (fullWriter) {
        Put(out, "Tunneling to contact: %i (0: no tunneling, 1: with tunneling)\n", c.tunnelingToContact);
        Put(out, "Relative electron mass : %f[w9p2e2]\n", c.me);
        Put(out, "Relative hole mass : %f[w9p2e2]\n\n", c.mh);
    } else {
        Put(out, "Tunneling to contact: %i\n", c.tunnelingToContact);
        Put(out, "Relative electron mass : %f[w12p4e2]\n", c.me);
        Put(out, "Relative hole mass : %f[w12p4e2]\n", c.mh);
    }
    if (c.opticalFilter == 1) {
        Put(out, c.transmission == 1 ? "optical filter : transmission\n" : "optical filter : reflection\n");
        Put(out, "wavelength independent: %i\n", c.wavelengthIndependent);
        // Only one of the two filter descriptions is written: a single value, or the name of a
        // file.
        if (c.wavelengthIndependent != 0) {
            Put(out, "filter value: %f[w14p8e2]\n", c.filterValue);
        } else {
            // The directory is dropped, so the saved file holds a bare name. That is why the next
            // step looks for it in the filter directory; a missing file gives a warning, but the
            // line is already written and the save goes on.
            const std::string name = FileNamePart(c.filterfile);
            Put(out, "filterfile : %s\n", name);
            if (MissingFromDirectory(VELDO_FILTER_DIRECTORY, name))
                ui::MessagePopup("Warning !",
                                 ui::Format("%s<%s%s%s%s%s", "The filterfile  '", name,
                                            left ? "', used at the leftContact of this def-file isn't saved yet in "
                                                   "the map [VELDO]\\filter\\. \nPlease save this file in this map. "
                                                   "Otherwise, opening this def-file '"
                                                 : "', used at the rightContact of this def-file isn't saved yet in "
                                                   "the map [VELDO]\\filter\\. \nPlease save this file in this map. "
                                                   "Otherwise, opening this def-file '",
                                            definitionPath, "' in the future will cause an error."));
        }
    }
    if (left) Put(out, "\n");
}

}  // namespace deffile
