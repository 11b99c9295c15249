// What the I-V sweep shows on the panels: the status text of a point, the labels of the
// minority-current switches, the option "stop after Voc", and the stored curve with its parameters,
// plots and warning.
#pragma once

#include <vector>

struct CalculationVariables;

// " iv from <start> to <stop> Volt: V = <v> Volt" in both status lines (displayed voltages),
// unless the display is suppressed.
void ShowIVPointStatus(double start, double stop, double v);

// Labels the two minority-current switches of the recombination graph by the carriers.
void LabelMinorityCurrentSwitches(int leftIsHoles, int rightIsElectrons);

// 1 when the action panel's option "stop after Voc" is on.
int StopAfterVocIsOn();

// The thirteen work arrays of a sweep, one element per planned point.
struct IVWorkArrays {
    std::vector<double> v_as, v_cell, i_as, dcstroom, ifrdcstroom, recdcstroom, left_contact_minority_current,
        right_contact_minority_current, recSRH, recRadiative, recAuger, TotalRec, TotalGen;
    explicit IVWorkArrays(int n);
};

// After the record holds the curve: the parameters with their list entry, the I-V curve in the
// panel's current mode with its warning, the last-curve label and the recombination graph. `k` of
// the `n` points were computed; `w` holds them in displayed voltages and currents, the components
// in mA/cm2.
void ShowIVResults(IVWorkArrays& w, int k);
