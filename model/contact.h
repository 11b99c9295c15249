// The two contacts of a cell.
#pragma once

#include <string>

struct ContactParameters {
    double Fi_m = 0.0;              // work function, eV
    double barrierHeight = 0.0;     // barrier for the majority carriers of the adjacent layer, eV
    double bandBending = 0.0;       // barrier minus the flat-band barrier, eV
    double Sn = 0.0;                // surface recombination velocity of electrons (m/s SI, cm/s display)
    double Sp = 0.0;                // surface recombination velocity of holes
    int flatband = 0;               // 1: flat-band contact, Fi_m follows the adjacent layer
    int recalculate = 0;            // 1: the flat-band Fi_m is recalculated after every change ("always")
    int opticalFilter = 0;          // 1: an optical filter is set at this contact
    int wavelengthIndependent = 0;  // 1: the filter is the constant filterValue, 0: from filterfile
    int transmission = 0;           // 1: the filter gives a transmission, 0: a reflection
    double filterValue = 0.0;       // wavelength-independent filter value, 0 to 1
    std::string filterfile;         // filter file ("*.ftr")
    int tunnelingToContact = 0;     // 1: tunnelling from the adjacent layer to the contact
    double mh = 0.0;                // relative hole mass for that tunnelling
    double me = 0.0;                // relative electron mass for that tunnelling
    int dopingType = 0;             // +1 p-type, -1 n-type, 0 neither, as the last contact check found
};

// side -1: the left contact; any other value: the right contact.
void InitialiseContactParameters(ContactParameters* contact, int side);
