// The solar-cell parameters of a sampled current-voltage curve: open-circuit voltage,
// short-circuit current density, maximum-power point, fill factor and efficiency (or collection
// efficiency), each with its determined and extrapolated flags.
#pragma once

#include "model/simulation_record.h"

// What a curve's parameters depend on besides its samples.
struct IVCurveConditions {
    int signV = 1;                 // each voltage is multiplied by it before use
    int signJ = 1;                 // each current density is multiplied by it before use
    int dark = 0;                  // 1: a dark curve, nothing is computed
    double incidentpower = 0.0;    // W/m2; eta only when positive
    int generationspecified = 0;   // 1: eta is Jsc as a share of the attenuated ideal current
    double attenuation = 100.0;    // %, of a specified generation
    double idealcurrent = 0.0;     // mA/cm2, of a specified generation
};

// Computes the parameters of the curve (V in volts, J in mA/cm2, n samples) into `p`. Returns 1
// when computed; 0, with `p` unchanged, when n is below 2, the curve is dark or the first two
// voltages are equal. `collectionefficiency` of `p` is written only when the incident power is
// positive. No value is ever left not a number: what cannot be obtained is 0 and not determined.
int ComputeIVParameters(const double* V, const double* J, int n, const IVCurveConditions& c, IVParameterSet& p);

// The curve kinds of IVParameters.
enum IVParameterMode : int { IVPARAMETERS_MEASURED = 0, IVPARAMETERS_SIMULATED = 1, IVPARAMETERS_SCRIPT = 2 };

// The parameters of a measured curve (mode 0, `target` a `MeasuredIVData`), of the current
// simulation record's curve (mode 1, `target` unused) or of a script's two vectors (mode 2,
// `target` an `IVParameterSet`). Modes 0 and 1 also show the four values on the I-V panel; modes
// 1 and 2 label the efficiency by the working point's kind of light. Returns 1 when the
// parameters were computed and stored, 0 when nothing was computed (see ComputeIVParameters; also
// for n below 1, another mode or no target), with the record and the value controls unchanged.
int IVParameters(const double* V, const double* J, int n, int mode, void* target);
