// Terms of the bulk defects: the steady-state charge-state fractions of a defect with one to four
// levels at every node of its layer, its trapped charge and its recombination rate, with their
// derivatives to psi, u and v.
#pragma once

#include <array>

#include "model/capacities.h"
#include "model/dc_terms.h"

struct CalculationVariables;

// Fraction above which one charge state dominates: its derivatives are then taken as minus the
// sum of the others', so that the derivatives of the fractions add up to exactly zero.
constexpr double DOMINANT_STATE_FRACTION = 0.999999;

// The steady-state fractions of the N + 1 charge states of a defect with N levels (1 to 4; state
// k holds k electrons more than state 0) and their derivatives to psi, u and v.
struct ChargeStateFractions {
    std::array<double, MAX_NUM_LEVELS + 1> f{};
    std::array<std::array<double, 3>, MAX_NUM_LEVELS + 1> df{};  // psi, u, v
};

// Fractions from the rates A[k] at which level k takes an electron into the defect and B[k] at
// which it gives one back, with their derivatives dA[k] and dB[k] (psi, u, v): f(k+1) / f(k) =
// A[k] / B[k], formed without a division by a rate and without overflow. A level with A = B = 0
// is absent (the states above it are empty); one with B = 0 < A empties the states below it.
// A state above DOMINANT_STATE_FRACTION takes minus the sum of the other states' derivatives.
void ChargeStateFractionsOf(int N, const double* A, const double* B, const std::array<double, 3>* dA,
                            const std::array<double, 3>* dB, ChargeStateFractions& out);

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

// While one lives, a single-level defect's terms are formed node by node, the road its blocks of
// four nodes must match to the bit (for comparisons).
class DefectTermsNodeByNode {
public:
    DefectTermsNodeByNode();
    ~DefectTermsNodeByNode();
    DefectTermsNodeByNode(const DefectTermsNodeByNode&) = delete;
    DefectTermsNodeByNode& operator=(const DefectTermsNodeByNode&) = delete;

private:
    bool before_;
};
