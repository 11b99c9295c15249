// The working point: the operating conditions under which a cell is calculated.
#pragma once

#include <string>

#include "model/models.h"

// Text of the definition-file box when no problem file is loaded.
inline constexpr const char* NEW_PROBLEM_TEXT = "new problem";
// The default spectrum (in the spectrum directory) and the generation-file pattern (in the
// generation directory).
inline constexpr const char* DEFAULT_SPECTRUM_NAME = "AM1_5G 1 sun.spe";
inline constexpr const char* DEFAULT_GENERATION_NAME = "*.gen";

struct WorkPoint {
    double T = 300.0;                 // temperature, K
    double V = 0.0;                   // applied voltage, internal sign convention, V
    int numberofpoints = 0;           // voltage steps from 0 V to V when the point is solved
    double f = 1e6;                   // frequency of the small-signal calculation, Hz
    double ND = 0.0;                  // neutral density of the illumination; transmission 10^-ND
    int dark = 1;                     // 1 dark, 0 illuminated
    int illuminatedfrom = 1;          // 1 light enters through the right contact, 0 the left
    int spectrumcutoff = 0;           // 1 the spectrum is cut to shortlambda .. longlambda
    double shortlambda = 200.0;       // nm
    double longlambda = 2000.0;       // nm
    std::string deffilename;          // problem definition file shown on the action panel
    std::string spectrumfile;         // spectrum file with its path
    std::string spectrumfilename;     // spectrum file name without drive and directory
    double P_spectrum = 0.0;          // power of the whole spectrum, W/m2
    double P_aftercutoff = 0.0;       // power between the cut-off wavelengths, W/m2
    double P_incident = 0.0;          // P_aftercutoff times 10^-ND, W/m2
    int generationspecified = 0;      // 1 a generation profile G(x) is given, 0 the illumination
    std::string generationfile;       // generation file with its path
    std::string generationfilename;   // generation file name without drive and directory
    double attenuation = 100.0;       // %, applied to a generation profile read from a file
    double idealcurrent = 0.0;        // ideal photocurrent of the generation profile, mA/cm2
    int seriesresistance = 0;         // 1 the series resistance is in use
    double Rs = 0.0;                  // series resistance, Ohm.m2
    int shuntconductance = 0;         // 1 the shunt conductance is in use
    double Gsh = 0.0;                 // shunt conductance, S/m2
    int allowreferencechange = 0;     // 1 the two references below were read from the cell panel
    int Vappliedto = 0;               // +1 right contact, -1 left contact
    int referencesystem = 0;          // 1 consumer, 0 generator
    int spectrumfromfile = 1;         // 1 spectrum from spectrumfile, 0 from spectrummodel
    int generationfromfile = 0;       // 1 generation from generationfile, 0 from generationmodel
    ModelParameters spectrummodel;    // analytical spectrum
    ModelParameters generationmodel;  // analytical generation profile
};

extern WorkPoint wp;        // the working point of the action panel
extern WorkPoint wp_vorig;  // copy of wp taken by the previous calculation
extern WorkPoint secondwp;  // the working point of the second working-point panel
