// The terms of the interface defects for the present solution of a solver state: at every
// interface the trapped charge with its derivatives to a common shift of psi and to u and v at
// both interface nodes, the net capture rate
// of each carrier from each side (with and without the share that tunnels to the traps) with its
// derivatives to u and v at both interface nodes, and the currents of the carriers that tunnel to
// the traps through the intervals of their paths.
//
// Interface k joins layer k and layer k + 1; its left node is the last node of layer k, its right
// node the first node of layer k + 1. The rates are per unit area divided by the length unit and
// the density unit of their side's layer, so that they drop into that node's continuity equation;
// the charge is in C/m^2.
#pragma once

#include "model/dc_terms.h"

struct CalculationVariables;
struct IFRecData;
struct InterfaceRecombinationParameters;

// One energy point of interface defect `defect`: assigns the interface's members of `terms` and
// adds the trap-tunnelling currents to its per-interval members; writes the tunnelling totals into
// `rec` and the occupation into the state's stored record of point `point` (when it exists). A
// point whose capture coefficients all vanish contributes nothing and keeps its stored occupation.
void ifrdcbijdrage_een_niveau_tunnel(CalculationVariables& cv, IFRecData& rec, InterfaceDCTerms& terms, int defect,
                                     int point);

// Adds the terms of one interface defect of the calculation set into `terms` (zeroed by the
// caller): its single level, or the trapezoid over the energy points of its distribution.
void ifrdcbijdrage_distributie(CalculationVariables& cv, const InterfaceRecombinationParameters& def,
                               InterfaceDCTerms& terms);

// Fills the state's `dc_interface` with the terms of all interface defects and adds the
// trap-tunnelling currents to `Jn_tunnel` and `Jp_tunnel`.
void totale_ifrdcbijdrage(CalculationVariables& cv);
