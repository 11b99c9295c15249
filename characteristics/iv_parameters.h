// The solar-cell parameters of a sampled current-voltage curve: open-circuit voltage,
// short-circuit current density, maximum-power point, fill factor and efficiency (or collection
// efficiency), each with its determined and extrapolated flags.
#pragma once

#include "model/simulation_record.h"

struct CalculationVariables;

// What a curve's parameters depend on besides its samples.
struct IVCurveConditions {
    int signV = 1;                // each voltage is multiplied by it before use
    int signJ = 1;                // each current density is multiplied by it before use
    int dark = 0;                 // 1: a dark curve, nothing is computed
    double incidentpower = 0.0;   // W/m2; eta only when positive
    int generationspecified = 0;  // 1: eta is Jsc as a share of the attenuated ideal current
    double attenuation = 100.0;   // %, of a specified generation
    double idealcurrent = 0.0;    // mA/cm2, of a specified generation
    // V, a bound no open-circuit voltage of the cell whose curve it is can exceed (the band gaps of
    // its layers summed, see OpenCircuitVoltageBound); 0 when not known. A straight line through two
    // samples of a curve that stays far from zero current can land at any voltage: an open-circuit
    // voltage extrapolated beyond the bound is not the cell's and is left undetermined. One found
    // between samples of the curve is not checked against it.
    double vocbound = 0.0;
};

// Computes the parameters of the curve (V in volts, J in mA/cm2, n samples) into `p`. Returns 1
// when computed; 0, with `p` unchanged, when n is below 2, the curve is dark or the first two
// voltages are equal. `collectionefficiency` of `p` is written only when the incident power is
// positive. No value is ever left not a number: what cannot be obtained is 0 and not determined.
// A curve of two samples determines nothing (1 is returned, every value not determined); an
// efficiency needs the power's maximum between the ends of the curve.
int ComputeIVParameters(const double* V, const double* J, int n, const IVCurveConditions& c, IVParameterSet& p);

// The parameters of the current simulation record's curve from the working point's light: signs of
// the cell, dark or lit, prescribed generation, attenuation and ideal current. Returns 1 when they
// were computed and stored in the record, 0 when nothing was computed (n below 1, no record, see
// ComputeIVParameters). `vocbound` as in IVCurveConditions (V, 0 when not known).
int SimulatedIVParameters(const double* V, const double* J, int n, double vocbound = 0.0);

// A bound (V) of the open-circuit voltage of the state's cell: the largest band gap of each layer's
// nodes, summed over the layers. The quasi-Fermi levels of a lit junction split by less than its
// band gap, and cells stacked in series add their voltages, so no cell of these layers can exceed
// it. 0 without a mesh or parameters.
double OpenCircuitVoltageBound(const CalculationVariables& cv);
