// The discretised electron and hole continuity equations of the steady state: a box scheme with
// Scharfetter-Gummel fluxes in the carrier variables u and v, thermionic currents over the
// interfaces, surface recombination at the contacts. Each row is the carrier balance of its box
// times its row weight, so that the flux coefficients are Bernoulli coefficients times ratios of
// steps and mobilities.
#pragma once

#include <array>
#include <vector>

#include "model/capacities.h"
#include "solver/matrix_kit.h"

struct CalculationParameters;
struct CalculationVariables;

// Residue of every node (N values) for electrons (u) and holes (v). The potential's derived
// arrays, the quasi-Fermi levels, the term records and the tunnelling results must be up to date.
void calculate_dc_residue_u(const CalculationVariables& cv, std::vector<double>& F);
void calculate_dc_residue_v(const CalculationVariables& cv, std::vector<double>& F);
// Minus the derivative of the residue with respect to the carrier variable: N rows of J.
void calculate_dc_jacobian_u(const CalculationVariables& cv, trimatrix& J);
void calculate_dc_jacobian_v(const CalculationVariables& cv, trimatrix& J);
// What the coupled Jacobian takes over from the continuity rows of one carrier: the row weight of
// every node and, at the interior nodes of a layer, the flux factors toward the lower and the upper
// neighbour, before their Bernoulli coefficients.
struct ContinuityRows {
    std::array<double, MAX_NUM_MESHPOINTS> weight{};
    std::array<double, MAX_NUM_MESHPOINTS> lower{};
    std::array<double, MAX_NUM_MESHPOINTS> upper{};
};

// The residue and the Jacobian at once, in one pass over the nodes: the same numbers as the two
// calls above. `rows` receives the coefficients formed on the way.
void calculate_dc_system_u(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F, ContinuityRows& rows);
void calculate_dc_system_v(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F, ContinuityRows& rows);
// The residue and the Jacobian at once without the coefficients.
void calculate_dc_jacobian_and_residue_u(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F);
void calculate_dc_jacobian_and_residue_v(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F);
// Both carriers at once: the same numbers as calculate_dc_system_u and calculate_dc_system_v.
void calculate_dc_system_uv(const CalculationVariables& cv, trimatrix& Jn, std::vector<double>& Fn,
                            ContinuityRows& rowsN, trimatrix& Jp, std::vector<double>& Fp, ContinuityRows& rowsP);

// The row weight of node k for electrons (-1) or holes (+1): the factor by which the carrier
// balance of the node's box enters its row. The tunnelling elements of a row carry minus it.
double ContinuityRowWeight(const CalculationVariables& cv, int kind, int k);
// The row weights of all N nodes into `weights`, as ContinuityRowWeight gives them one by one.
void ContinuityRowWeights(const CalculationVariables& cv, int kind, double* weights);

// The tunnelling terms of every row of one carrier's equations (kind as ContinuityRowWeight) as its
// residue holds them, divided by the row's weight, into terms[0 .. N-1]: at an interior node the
// band-to-band rates gained less the divergence of the intraband tunnel current; at a layer's
// first or last node and at a contact the tunnel current gained there (`Jn_tunnel_end`), the
// band-to-band rates and the tunnelling through the interface's spike. Zero in the MIS form.
void ContinuityTunnelTerms(const CalculationVariables& cv, int kind, double* terms);
// The coefficients of electrons (-1) or holes (+1) that calculate_dc_system_u or _v hands on.
void ContinuityRowsOf(const CalculationVariables& cv, int kind, ContinuityRows& rows);

// Whether the continuity equations take their MIS form: the MIS switch is on and the cell has at
// least two layers of which exactly one, the first or the last, is an insulator. Any other cell
// keeps the normal form, whatever the switch.
bool IsMISModeAllowed(const CalculationParameters& calc);
