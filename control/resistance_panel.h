// The series resistance and the shunt of the action panel: Rs in Ohm cm2, Rsh in Ohm cm2 and Gsh
// in S/cm2, each with its switch.
#pragma once

// The shunt resistance and conductance hold reciprocal values: the changed one (control 23 the
// resistance, any other the conductance) sets the other. An Rsh below 1e-6 becomes 1e-6 with Gsh
// 1e6; a Gsh below 1e-30 gives Rsh 1e30. The working point is not changed. Returns 0.
int Rsh_Gsh(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Dims the series resistance unless its switch is on, the shunt controls unless theirs is, and
// the block of both unless either is. The working point is not changed. Returns 0.
int DimSeriesresistance(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the two callbacks to their names for the panel resource.
void RegisterResistanceCallbacks();
