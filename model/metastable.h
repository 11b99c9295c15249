// One metastable transition of a layer: two defects of the layer, a donor-like and an
// acceptor-like configuration of one complex, and the processes that convert them.
#pragma once

#include <array>
#include <cstdint>

#include "model/profile.h"

struct MetaStableDefectParameters {
    int layernumber = 0;                        // index of the layer that holds the record
    int transitionnumber = 0;                   // index of the record within its layer, 0 or 1
    int allowmeta = 0;                          // 1: the transition takes part in a calculation
    double initialacceptorconfiguration = 0.5;  // starting share of the acceptor configuration
    std::array<std::int8_t, 5> Eactderived{};   // derived flags in the order TR, EC, EE, HC, HE
    int metastabilitytype = 0;                  // 0: the user sets the two process flags
    int electronprocess = 0;                    // capture-process flag of the electron pair
    int holeprocess = 0;                        // capture-process flag of the hole pair
    double sigma_acc_n = 0.0;                   // cross sections: m^2 in SI, cm^2 in display records
    double sigma_acc_p = 0.0;
    double sigma_don_n = 0.0;
    double sigma_don_p = 0.0;
    double Eact_EE = 0.0;  // activation energies, eV
    double Eact_HC = 0.0;
    double Eact_EC = 0.0;
    double Eact_HE = 0.0;
    double Eact_TR = 0.0;          // transition energy, from the reference below
    int referencelevel = 0;        // 0 above EV, 1 above Ei, 2 below EC
    double phononfrequency = 0.0;  // attempt frequency, Hz
    Profile NtProfile;             // total density of the complex, quantity 21
    int donorchargestate = 3;      // charge type of the donor configuration, 2 to 6
    int DonorDefect = -1;          // defect index of the donor configuration, -1 none
    int AcceptorDefect = -1;       // defect index of the acceptor configuration, -1 none
};

// Order of the flags in Eactderived.
enum MetaActivationFlag { EACT_FLAG_TR = 0, EACT_FLAG_EC, EACT_FLAG_EE, EACT_FLAG_HC, EACT_FLAG_HE };

// Fills one transition of layer `layernumber` with its defaults; leaves `transitionnumber`
// and the profile's layer bookkeeping untouched.
void InitialiseMetaStableDefectParameters(MetaStableDefectParameters* record, int layernumber);
