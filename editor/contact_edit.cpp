/*
 * Turns a contact into a set of editable values, checks such a set and stores it in a cell.
 * Storing validates first, then changes a copy of the contact, derives its energies from the
 * adjacent layer and assigns the copy to the cell as the last step. A refusal therefore leaves the
 * cell as it was. The shorter form of the call takes temperature and numerical settings from the
 * shared working point and input set.
 */
#include "editor/contact_edit.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "model/calculation_parameters.h"
#include "model/cell.h"
#include "model/contact.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/layer.h"
#include "model/profile.h"
#include "model/workpoint.h"

namespace {

// Sn = -1 gives "The contact was not changed: Sn = -1 is not allowed (a finite velocity of 0 cm/s
// or more)."
std::string Refusal(const char* field, double value, const char* rule) {
    std::ostringstream text;
    text << "The contact was not changed: " << field << " = " << value << " is not allowed (" << rule << ").";
    return text.str();
}

}  // namespace

ContactEdit ContactEditOf(const ContactParameters& contact) {
    ContactEdit e;
    e.flatband = contact.flatband;
    e.recalculate = contact.recalculate;
    e.Fi_m = contact.Fi_m;
    e.barrierHeight = contact.barrierHeight;
    e.bandBending = contact.bandBending;
    // The contact is not asked which energy was given, so the work function is taken as the given
    // one.
    e.givenEnergy = CONTACTPANEL_WORKFUNCTION;
    e.Sn = contact.Sn;
    e.Sp = contact.Sp;
    e.tunnelingToContact = contact.tunnelingToContact;
    e.me = contact.me;
    e.mh = contact.mh;
    e.opticalFilter = contact.opticalFilter;
    e.transmission = contact.transmission;
    e.wavelengthIndependent = contact.wavelengthIndependent;
    e.filterValue = contact.filterValue;
    e.filterfile = contact.filterfile;
    return e;
}

// The first broken rule in the order below decides the message, so an edit with several bad values
// names one at a time.
std::string ValidateContactEdit(const ContactEdit& e) {
    const struct {
        const char* name;
        double value;
    } energies[] = {{"work function", e.Fi_m}, {"barrier", e.barrierHeight}, {"band bending", e.bandBending}};
    for (const auto& v : energies)
        if (!std::isfinite(v.value)) return Refusal(v.name, v.value, "a finite energy in eV");
    // The finite test is needed beside the sign test, because a NaN compares false with 0 and
    // would pass it.
    if (!std::isfinite(e.Sn) || e.Sn < 0.0) return Refusal("Sn", e.Sn, "a finite velocity of 0 cm/s or more");
    if (!std::isfinite(e.Sp) || e.Sp < 0.0) return Refusal("Sp", e.Sp, "a finite velocity of 0 cm/s or more");
    if (e.opticalFilter != 0 && e.wavelengthIndependent != 0 &&
        !(std::isfinite(e.filterValue) && e.filterValue >= 0.0 && e.filterValue <= 1.0))
        return Refusal("filter value", e.filterValue, "a fraction from 0 to 1");
    if (e.tunnelingToContact != 0) {
        if (!std::isfinite(e.me) || e.me <= 0.0) return Refusal("electron mass", e.me, "a positive relative mass");
        if (!std::isfinite(e.mh) || e.mh <= 0.0) return Refusal("hole mass", e.mh, "a positive relative mass");
    }
    return {};
}

int ApplyContactEdit(CellDefinition& cell, int side, const ContactEdit& edit, double T,
                     const ConvergenceParameters& settings) {
    // Bounds the count by the array size, so that layers - 1 is a valid index once the test below
    // has excluded 0.
    const int layers = std::clamp(cell.numberoflayers, 0, MAX_NUM_LAYERS);
    // Comes before validation, so a wrong side or an empty cell gives -1 without a message.
    if ((side != -1 && side != 1) || layers < 1) return -1;
    const std::string refused = ValidateContactEdit(edit);
    if (!refused.empty()) {
        VELDOErrorMessage("Error !", refused);
        return -1;
    }
    // Starting from the stored contact keeps the fields an edit does not hold.
    ContactParameters c = side == -1 ? cell.leftContact : cell.rightContact;
    c.Sn = edit.Sn;
    c.Sp = edit.Sp;
    c.flatband = edit.flatband;
    c.recalculate = edit.recalculate;
    c.Fi_m = edit.Fi_m;
    c.barrierHeight = edit.barrierHeight;
    c.bandBending = edit.bandBending;
    c.opticalFilter = edit.opticalFilter;
    c.tunnelingToContact = edit.tunnelingToContact;
    c.me = edit.me;
    c.mh = edit.mh;
    // With the filter off, the contact keeps its earlier filter kind, file and value, and those in
    // the edit are not stored.
    if (c.opticalFilter != 0) {
        c.transmission = edit.transmission;
        c.filterfile = edit.filterfile;
        c.wavelengthIndependent = edit.wavelengthIndependent;
        c.filterValue = edit.filterValue;
        if (c.wavelengthIndependent == 0) {
            if (c.filterfile.empty()) {
                VELDOErrorMessage("Error !", "No filter file selected: optical filter disabled !");
                c.opticalFilter = 0;
                c.wavelengthIndependent = 1;
            } else {
                MakeFullPath(c.filterfile, FILEKIND_FILTER);
            }
        }
    }
    LayerParameters& layer = side == -1 ? cell.layer[0] : cell.layer[layers - 1];
    // Refreshes the layer's end values first, because the contact energies are derived from this
    // layer in the next step.
    RecalculateLeftRightValues(layer, -1);
    // With flat band on, the edit's choice of given energy is passed over and the work function is
    // named instead.
    ContactEnergiesAtTemperature(side, c, layer, edit.flatband == 1 ? CONTACTPANEL_WORKFUNCTION : edit.givenEnergy, T,
                                 settings);
    (side == -1 ? cell.leftContact : cell.rightContact) = c;
    return 0;
}

int ApplyContactEdit(CellDefinition& cell, int side, const ContactEdit& edit) {
    return ApplyContactEdit(cell, side, edit, wp.T, parameterset1.convParas);
}
