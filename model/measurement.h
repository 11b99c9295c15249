// Measured curves loaded beside the simulations: one record per measurement file, with the data
// record of its type, in one list whose first element is the global `eerstemeting` itself.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/simulation_record.h"

// The measurement types, in the order of the four measurement requests.
enum MeasurementType : int { MEAS_QE = 0, MEAS_IV = 1, MEAS_CV = 2, MEAS_CF = 3 };

// Most points a measurement keeps.
inline constexpr int MAX_MEASUREMENT_POINTS = 501;
// A plot handle of a curve that is not drawn.
inline constexpr int MEAS_NOT_PLOTTED = -2;

// A measured I-V curve and the parameters derived from it.
struct IVMeasData {
    int plothandle = MEAS_NOT_PLOTTED;  // curve on the I-V graph
    std::vector<double> V;              // V
    std::vector<double> J;              // mA/cm2
    double Pin = 1000.0;                // incident light power, W/m2; 0 for a dark curve
    int dark = 0;                       // 1: measured in the dark
    IVParameterSet ivparameters;
};

// A measured C-V curve.
struct CVMeasData {
    // C-V, G-V, Mott-Schottky and apparent doping against depletion width.
    std::array<int, 4> plothandle{MEAS_NOT_PLOTTED, MEAS_NOT_PLOTTED, MEAS_NOT_PLOTTED, MEAS_NOT_PLOTTED};
    std::vector<double> V;     // V
    std::vector<double> C;     // nF/cm2
    std::vector<double> G;     // S/cm2
    std::vector<double> Mott;  // 1/C^2, C in nF/cm2
    std::vector<double> W;     // depletion width, um
    std::vector<double> Napp;  // apparent doping, cm^-3
    double frequency = 1e6;    // Hz
};

// A measured C-f curve.
struct CfMeasData {
    // C-f, G-f, G/w-f, impedance, and the curve on the admittance-spectroscopy graph.
    std::array<int, 5> plothandle{MEAS_NOT_PLOTTED, MEAS_NOT_PLOTTED, MEAS_NOT_PLOTTED, MEAS_NOT_PLOTTED,
                                  MEAS_NOT_PLOTTED};
    std::vector<double> f;    // Hz
    std::vector<double> C;    // nF/cm2
    std::vector<double> G;    // S/cm2
    std::vector<double> G_w;  // G/w, w = 2 pi f
    std::vector<double> ReZ;  // real part of the impedance times the area, ohm cm2
    std::vector<double> ImZ;  // imaginary part of the impedance times the area, ohm cm2
    std::vector<double> Nt;   // trap density of the admittance-spectroscopy analysis
    std::vector<double> Et;   // trap energy of that analysis
    std::vector<double> deriv;
    std::vector<double> AS_as;    // abscissa of the admittance-spectroscopy plot
    std::vector<double> AS_plot;  // its ordinate
    double AS_width = 0.0;        // depletion width of that analysis, cm
    double bias = 0.0;            // V
};

// A measured QE curve.
struct QEMeasData {
    int plothandle = MEAS_NOT_PLOTTED;  // curve on the QE graph
    std::vector<double> lambda;         // nm
    std::vector<double> hv;             // eV
    std::vector<double> IQE;            // %
    std::vector<double> absIQE;         // %
    double Pin = 1000.0;                // W/m2; 0 for a dark curve
    double bias = 0.0;                  // V
    int dark = 0;
};

// Everything of a measurement but its links: the list exchanges these between elements.
struct MeasurementContents {
    std::string filename;  // full path of the file
    int npoints = 0;
    int listindex = 0;  // position in the list from 0; -1 in the head: the list is empty
    int typeindex = 0;  // position among the measurements of the same type, from 0
    int show = 0;       // 1: drawn, its list item checked
    int type = 0;       // MeasurementType
    std::unique_ptr<IVMeasData> ivmeasdata;
    std::unique_ptr<CVMeasData> cvmeasdata;
    std::unique_ptr<CfMeasData> cfmeasdata;
    std::unique_ptr<QEMeasData> qemeasdata;
    double area = 0.0;         // cm2
    double temperature = 0.0;  // K
};

// An element of the measurement list. The head is the global below; every further element is
// owned by its predecessor's `next`.
struct Measurement : MeasurementContents {
    Measurement* previous = nullptr;
    std::unique_ptr<Measurement> next;
};

// The first element of the measurement list; `listindex` -1 while the list is empty.
extern Measurement eerstemeting;
