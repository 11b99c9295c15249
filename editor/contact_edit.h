// One edit of a contact of a cell, as the contact panel, scripts and tests give it: the values the
// user can set, their check, and their storage into the cell with the coupled energies brought in
// line with the adjacent layer.
#pragma once

#include <string>

#include "editor/flatband_contacts.h"

struct CellDefinition;
struct ContactParameters;
struct ConvergenceParameters;

// The editable fields of a contact, in display units (velocities in cm/s, energies in eV).
struct ContactEdit {
    int flatband = 1;
    int recalculate = 1;
    double Fi_m = 0.0;
    double barrierHeight = 0.0;
    double bandBending = 0.0;
    // Which of the three energies was given (CONTACTPANEL_WORKFUNCTION, _BARRIER or _BANDBENDING);
    // the other two follow from it while flat band is off.
    int givenEnergy = CONTACTPANEL_WORKFUNCTION;
    double Sn = 0.0;
    double Sp = 0.0;
    int tunnelingToContact = 0;
    double me = 1.0;
    double mh = 1.0;
    int opticalFilter = 0;
    int transmission = 1;  // 1 transmission, 0 reflection
    int wavelengthIndependent = 1;
    double filterValue = 0.0;
    std::string filterfile;
};

// The edit that leaves `contact` as it is.
ContactEdit ContactEditOf(const ContactParameters& contact);

// Empty when the edit can be stored; otherwise a message that names the refused field. Checked:
// Sn and Sp finite and not negative; with the filter on and wavelength independent, the filter
// value within 0..1; with tunnelling to the contact on, both relative masses finite and positive
// (fields that the panel dims while they do not apply are not checked); the three energies finite.
std::string ValidateContactEdit(const ContactEdit& edit);

// Stores the edit into the left (side -1) or the right (side +1) contact of `cell`:
// - a refused edit (ValidateContactEdit) is reported under "Error !" and leaves the cell unchanged;
//   the result is -1;
// - a filter read from a file without a file name is reported ("No filter file selected: optical
//   filter disabled !" under "Error !") and stored off and wavelength independent; a named filter
//   file is completed with the filter directory;
// - fields of the contact that the edit does not hold keep their values;
// - then the three energies follow the end values of the adjacent layer (layer 0 on the left, the
//   last layer on the right) at temperature T (K) with the numerical settings `settings`.
// A side other than -1 or +1 or a cell without layers changes nothing and gives -1; else 0.
int ApplyContactEdit(CellDefinition& cell, int side, const ContactEdit& edit, double T,
                     const ConvergenceParameters& settings);
// The same at the working point's temperature with the input set's numerical settings.
int ApplyContactEdit(CellDefinition& cell, int side, const ContactEdit& edit);
