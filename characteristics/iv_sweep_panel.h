// What the I-V sweep shows on the panels: the status text of a point, the labels of the
// minority-current switches, the option "stop after Voc", and the stored curve with its parameters,
// plots and warning.
#pragma once

#include <string>

#include "characteristics/iv_sweep.h"

// " iv from <start> to <stop> Volt: V = <v> Volt" in both status lines (displayed voltages),
// unless the display is suppressed.
void ShowIVPointStatus(double start, double stop, double v);

// What a voltage step does about a point it would lose ("V = 0.7400 Volt: retry 2, another starting
// estimate"): in both status lines at the desktop (unless the display is suppressed); without
// windows as an entry of the error log ("Progress of the calculation"), which the terminal shows,
// or, where messages are popups, on the terminal only.
void ShowPointRetry(const std::string& text);

// Labels the two minority-current switches of the recombination graph by the carriers.
void LabelMinorityCurrentSwitches(int leftIsHoles, int rightIsElectrons);

// After the record holds the curve: the parameters with their list entry, the I-V curve in the
// panel's current mode with its warning, the last-curve label and the recombination graph. `k` of
// the `n` points were computed; `w` holds them in displayed voltages and currents, the components
// in mA/cm2; `found` is what SimulatedIVParameters gave.
void ShowIVResults(IVWorkArrays& w, int k, int found);
