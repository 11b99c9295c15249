// Interfaces between neighbouring layers and their defects.
#pragma once

#include <array>
#include <string>

#include "model/capacities.h"
#include "model/energy_distribution.h"

struct InterfaceRecombinationParameters {
    int interfacenumber = 0;
    int defectnumber = 0;
    int defecttype = 0;        // 0 neutral, 1 acceptor, 2 donor
    double sigma_nleft = 0.0;  // capture cross sections (m^2 SI, cm^2 display)
    double sigma_nright = 0.0;
    double sigma_pleft = 0.0;
    double sigma_pright = 0.0;
    double N = 0.0;           // peak density (m^-2 SI, cm^-2 display; per eV when distributed)
    double Ntotal = 0.0;      // total density: N divided by the peak-to-total ratio
    int tunnelingToTrap = 0;  // 1: tunnelling from the bands to this trap
    double mh = 0.0;
    double me = 0.0;
    EnergyDistribution energydistribution;
};

struct InterfaceParameters {
    int interfacenumber = 0;  // interface i lies between layers i and i + 1
    std::array<InterfaceRecombinationParameters, MAX_NUM_IFDEFECTS> IFdefect;
    std::string interfacename;  // at most MAX_LAYERNAME_LENGTH characters
    int IBtunneling = 0;        // 1: intraband tunnelling through the interface
    double mh = 0.0;
    double me = 0.0;
    int numberofIFdefects = 0;  // defects in use, 0 to 3
};

void InitialiseInterfaceParameters(InterfaceParameters* interface, int index);
void InitialiseInterfaceRecombinationParameters(InterfaceRecombinationParameters* defect, int interfaceIndex,
                                                int defectIndex);
