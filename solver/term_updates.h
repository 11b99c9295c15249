// Refreshing the recombination, charge and tunnelling terms of a solver state before a Newton
// step.
#pragma once

#include "solver/matrix_kit.h"

struct CalculationVariables;
struct OffBandElements;

// Carrier codes of the tunnelling reset: electrons, holes, or both.
constexpr int CARRIER_ELECTRONS = -1;
constexpr int CARRIER_HOLES = 1;
constexpr int CARRIER_BOTH = 0;

// Resets the tunnelling results of the electrons (carrier -1), the holes (+1) or both (0): the
// tunnel currents per interval, the interface and contact tunnelling terms and the carrier's
// sparse element list; the band-to-band results always.
void InitialiseTunnelCurrent(CalculationVariables& cv, int carrier);

// Resets the tunnelling results of both carriers and recomputes the bulk (defect, radiative,
// Auger) and the interface terms of every node for the present state. `kind` is not used.
// Returns the result of the bulk terms: 1, or negative when a defect failed.
int UpdateAllRecombination(CalculationVariables& cv, int kind);

// UpdateAllRecombination for a step of the potential alone, which reads the space charge only: the
// same charge terms to the bit (a failing defect fails as there), without radiative and Auger
// recombination; the rates are left incomplete (see totale_rdcbijdrage_multilevel's kCharge) and
// are to be formed again before anything reads them.
int UpdateChargeTerms(CalculationVariables& cv);

// Recomputes the tunnelling terms of one carrier (-1 electrons, +1 holes): intraband tunnelling,
// tunnelling to the left and the right contact, band-to-band tunnelling; forms the carrier's
// continuity Jacobian into J with the tunnelling elements that fall on its three bands, and
// returns the number of elements that lie off them, completed with their mirrors, which go into
// `offBand` when it is given; with `residue` the carrier's residue as well, in the same pass as the
// Jacobian (the same numbers as calculate_dc_residue_u or _v afterwards). Nothing is done in the
// MIS mode (returns 0).
int UpdateAllTunneling(CalculationVariables& cv, int carrier, trimatrix& J, OffBandElements* offBand = nullptr,
                       std::vector<double>* residue = nullptr);

// Recomputes the tunnelling terms of both carriers, each once: intraband tunnelling, tunnelling to
// both contacts, band-to-band tunnelling; no Jacobian and no sparse elements of the contacts (for a
// merit, which takes the residues only). The terms are to be reset before (UpdateAllRecombination
// or InitialiseTunnelCurrent): the band-to-band terms add to what they find. Nothing is done in the
// MIS mode.
void UpdateTunnellingTermsOnly(CalculationVariables& cv);
