// A measured curve loaded beside the simulations.
#pragma once

#include <vector>

#include "model/simulation_record.h"

// A measured I-V curve with the parameters derived from it.
struct MeasuredIVData {
    int kind = 0;
    std::vector<double> V;        // V
    std::vector<double> J;        // mA/cm2, the measured current over the cell area
    double incidentpower = 1000;  // W/m2; 0 for a dark curve
    int dark = 0;                 // 1: the curve was measured in the dark
    IVParameterSet parameters;
};

// A loaded measurement. Stand-in: until the measured data exist the list head holds its list
// index (negative while no measurement is loaded) and an I-V curve.
struct Measurement {
    int listindex = -1;
    int numberofpoints = 0;
    MeasuredIVData ivmeasdata;
};
extern Measurement eerstemeting;
