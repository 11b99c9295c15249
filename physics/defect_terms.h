// Terms of the bulk defects: the steady-state charge-state fractions of a defect with one to four
// levels at every node of its layer, its trapped charge and its recombination rate, with their
// derivatives to psi, u and v.
#pragma once

#include "physics/dc_terms.h"

struct CalculationVariables;

// Fraction above which one charge state dominates: its derivatives are then taken as minus the
// sum of the others', so that the derivatives of the fractions add up to exactly zero.
constexpr double DOMINANT_STATE_FRACTION = 0.999999;

// The terms of defect `defect` of layer `layer` at energy point `point`: overwrites the eight
// fields of `result` at every node of the layer (other nodes keep what they hold) and stores the
// fractions in the defect's records (`f_t` of level k: the state with k + 1 electrons,
// `een_min_f_t`: the state with k). Level 0's kind gives the charges, its density serves every
// level. Returns 1, or -1 when the defect has no records at that point or a term is not finite.
//
// A level that neither gains nor loses electrons (both rates 0) is absent: the states above it
// are empty and it carries no rate. A level that gains but cannot lose electrons puts the whole
// defect above it.
int rdcbijdrage_een_niveau_multilevel(CalculationVariables& cv, int layer, int defect, int point, DCTerms& result);
