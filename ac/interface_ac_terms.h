// The small-signal terms of interface defects: the delayed response of the charge they trap and of
// the electrons and holes they capture from the two layers beside their interface. The occupation
// of a level relaxes with 1 / (D + i omega), D being the sum of its capture and emission rates.
// Tunnelling from the bands to the traps has no small-signal terms.
#pragma once

struct CalculationVariables;
struct IFRecData;
struct InterfaceACTerms;
struct InterfaceRecombinationParameters;

// The 25 terms of one energy point of one interface defect: clears `terms` for every interface and
// fills the slot of the point's interface, at the angular frequency `omega` of the small-signal
// state. Rows: trapped charge (Poisson row of the left node, zero for a neutral defect), electrons
// of the left and of the right node, holes of the left and of the right node; columns: the
// potential of the left node, the electron level of the left and of the right node, the hole level
// of the left and of the right node. A level without any capture (D = 0) adds nothing.
void ifracbijdrage_een_niveau(const CalculationVariables& cv, const IFRecData& point, InterfaceACTerms& terms);

// The terms of one interface defect into a cleared `terms`: a single level at its energy with its
// density, a distribution by the trapezoidal rule over the energy points its steady-state records
// were made with (one point: the single level at its energy, as in the steady state).
void ifracbijdrage_distributie(const CalculationVariables& cv, const InterfaceRecombinationParameters& defect,
                               InterfaceACTerms& terms);

// Overwrites `terms` with the sum of the terms of every defect of every interface.
void totale_ifracbijdrage(const CalculationVariables& cv, InterfaceACTerms& terms);

// The energy points of interface defect `defect` of interface `iface` as its steady-state records
// were made (at most 100); 0 without records.
int InterfaceDefectEnergyPoints(const CalculationVariables& cv, int iface, int defect);
