/*
 * Supplies what the I-V panel shows for its chosen current mode: the plotted values, the axis
 * title and the warning text, plus the table behind the recombination graph. The functions keep no
 * state and compare the mode with the two Jsc modes only, so another value falls through to plain
 * J.
 */
#include "graphs/iv_display.h"

#include <cmath>

#include "model/ids_ivpanel.h"
#include "model/run_flags.h"

std::string J_ModeWarningText;

void IVModeValues(const double* J, int n, int mode, double Jsc, int absolute, double* y) {
    for (int i = 0; i < n; ++i) {
        double v = J[i];
        // J/Jsc divides without testing for zero, so the caller must pass a determined, nonzero
        // Jsc. For J = -5 and Jsc = 20 the modes give -5, -0.25 and 15.
        if (mode == IV_MODE_J_OVER_JSC)
            v = J[i] / Jsc;
        else if (mode == IV_MODE_J_PLUS_JSC)
            v = J[i] + Jsc;
        // The magnitude is taken after the mode's arithmetic, so |J+Jsc| is not |J|+Jsc.
        y[i] = absolute != 0 ? std::fabs(v) : v;
    }
}

std::string IVModeTitle(int mode, int absolute) {
    const bool a = absolute != 0;
    if (mode == IV_MODE_J_OVER_JSC) return a ? "|J/Jsc| (-)" : "J/Jsc (-)";
    if (mode == IV_MODE_J_PLUS_JSC) return a ? "|J+Jsc| (mA/cm2)" : "J+Jsc (mA/cm2)";
    return a ? "|J| (mA/cm2)" : "J (mA/cm2)";
}

std::string IVModeWarning(int missing, int extrapolated) {
    std::string text;
    if (missing != 0)
        text +=
            "Not all Jsc-values are determined:"
            "\n  not all (J/Jsc) or (J+Jsc) plots visible"
            "\n  choose direct J-mode to show all plots";
    // Appended, so both notices can stand in one text; with both arguments zero the result stays
    // empty.
    if (extrapolated != 0) text += "\n\nSome of the Jsc-values are obtained by extrapolation !";
    return text;
}

// Member pointers let one loop serve every record. Factor 0.1 follows from 1 A/m2 = 1000 mA per
// 10000 cm2, so 250 A/m2 plots as 25 mA/cm2.
const std::array<RecombinationCurve, 9> kRecombinationCurves{{
    {IVPANEL_SHOW_BULK, &SimulationRecord::ivbulk, 0.1, MakeColour(0, 255, 0), &SimulationRecord::ivbulkplothandle},
    {IVPANEL_SHOW_SRH, &SimulationRecord::recSRH, 0.1, MakeColour(128, 128, 0), &SimulationRecord::recSRHplothandle},
    {IVPANEL_SHOW_RADIATIVE, &SimulationRecord::recRadiative, 0.1, MakeColour(0, 128, 0),
     &SimulationRecord::recRadiativeplothandle},
    {IVPANEL_SHOW_AUGER, &SimulationRecord::recAuger, 0.1, MakeColour(128, 0, 0),
     &SimulationRecord::recAugerplothandle},
    {IVPANEL_SHOW_LEFT_CONTACT, &SimulationRecord::ivleftcontact, 1.0, MakeColour(255, 0, 0),
     &SimulationRecord::ivleftcontactplothandle},
    {IVPANEL_SHOW_RIGHT_CONTACT, &SimulationRecord::ivrightcontact, 1.0, MakeColour(0, 0, 255),
     &SimulationRecord::ivrightcontactplothandle},
    {IVPANEL_SHOW_INTERFACE, &SimulationRecord::ivifr, 0.1, MakeColour(255, 0, 255),
     &SimulationRecord::ivifrplothandle},
    {IVPANEL_SHOW_TOTAL_RECOMBINATION, &SimulationRecord::TotalRec, 1.0, MakeColour(0, 0, 0),
     &SimulationRecord::TotalRecplothandle},
    {IVPANEL_SHOW_TOTAL_GENERATION, &SimulationRecord::TotalGen, 1.0, MakeColour(0, 255, 255),
     &SimulationRecord::TotalGenplothandle},
}};
