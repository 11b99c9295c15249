// Bulk defect levels, their optical capture and the enumerations of defects.
#pragma once

#include <string>
#include <vector>

#include "model/capacities.h"
#include "model/energy_distribution.h"
#include "model/profile.h"

// Defect types (`defecttype`).
enum DefectType {
    DEFTYPE_NEUTRAL = 0,
    DEFTYPE_ACCEPTOR = 1,
    DEFTYPE_DONOR = 2,
    DEFTYPE_DOUBLEACCEPTOR = 3,
    DEFTYPE_DOUBLEDONOR = 4,
    DEFTYPE_AMPHOTERIC = 5,
    DEFTYPE_CUSTOMMULTILEVEL = 6,
};
constexpr int NDEFECTTYPE = 7;

// Level kinds (`aard`); kind k (1 to 6) separates charge types k and k - 1.
enum DefectLevelType {
    DEFLEVTYPE_NEUTRAL = 0,
    DEFLEVTYPE_2MIN_3MIN = 1,
    DEFLEVTYPE_MIN_2MIN = 2,
    DEFLEVTYPE_0_MIN = 3,
    DEFLEVTYPE_PLUS_0 = 4,
    DEFLEVTYPE_2PLUS_PLUS = 5,
    DEFLEVTYPE_3PLUS_2PLUS = 6,
};

// Spatial profiles of the older density description (`spatialprofile`).
enum SpatialDistrType { SPATIAL_HOMOGENOUS = 0, SPATIAL_LINEAR = 1, SPATIAL_EXPONENTIAL = 2 };
constexpr int NSPATIALDISTRTYPE = 3;

// Energy reference codes of a level energy.
enum EnergyReference {
    EREF_ABOVE_EV = 0,
    EREF_ABOVE_EI = 1,
    EREF_BELOW_EC = 2,
    EREF_ABOVE_HIGHEST_EV = 3,
    EREF_BELOW_LOWEST_EC = 4,
    EREF_ABOVE_EI_LEFT = 5,
    EREF_ABOVE_EI_RIGHT = 6,
    EREF_ABOVE_EV_LEFT = 7,
    EREF_ABOVE_EV_RIGHT = 8,
    EREF_ABOVE_MIDGAP = 9,
};

// Text tables indexed by value: panel texts, file keywords, coloured list texts.
extern const char* const defectTypeStrings[NDEFECTTYPE];
extern const char* const defectTypeStringsSaveAndLoad[NDEFECTTYPE];
extern const char* const defectTypeStringsColouring[NDEFECTTYPE];
extern const char* const deflevTypeStrings[NDEFLEVTYPE];
extern const char* const deflevTypeStringsSaveAndLoad[NDEFLEVTYPE];
extern const char* const deflevTypeStringsColouring[NDEFLEVTYPE];
extern const char* const chargeTypeStrings[NCHARGETYPE];
extern const char* const chargeTypeStringsColouring[NCHARGETYPE];
extern const char* const energyDistrTypeStrings[NENERGYDISTRTYPE];
extern const char* const energyDistrTypeStringsSaveAndLoad[NENERGYDISTRTYPE];
extern const char* const spatialDistrTypeStrings[NSPATIALDISTRTYPE];
extern const char* const spatialDistrTypeStringsSaveAndLoad[NSPATIALDISTRTYPE];

// Levels that a defect type fixes: number of levels and kinds of level 0 and level 1
// (-1 where the type leaves it to the user or has no such level).
struct DefectTypeLevels {
    int numberoflevels;
    int kindLevel0;
    int kindLevel1;
};
DefectTypeLevels LevelsOfDefectType(int defectType);

// Optical capture of one carrier by one level: cross section against wavelength.
struct OpticalCaptureProperties {
    std::string filename;             // optical-capture file ("*.opt")
    std::vector<double> sigmas;       // cross section per table point (m^2 SI, cm^2 display)
    std::vector<double> wavelengths;  // wavelength per table point, nm
    int enabled = 0;                  // 1: optical capture of this carrier by this level is used
    double n = 3.0;                   // refractive index of the model
    double mEff = 1.0;                // relative effective mass m*/m0 of the model
    double Eeff = 1.0;                // relative effective field Eeff/E0 of the model
    double Emax = 10.0;               // highest photon energy of the model's table, eV
    int fromModel = 0;                // 1: table from the model, 0: from the file
    int firstIndex = 0;               // index of the first table point in the calculation's grid
    int npoints = 0;                  // table points; both arrays hold npoints values
};

// One level of one bulk defect.
struct BulkRecombinationParameters {
    int layernumber = 0;
    int defectnumber = 0;
    int aard = DEFLEVTYPE_NEUTRAL;     // kind of this level
    int defecttype = DEFTYPE_NEUTRAL;  // type of the whole defect
    int numberoflevels = 1;            // levels of the defect, read from level 0
    int levelnumber = 0;               // index of this level within its defect
    double sigma_n = 0.0;              // capture cross sections (m^2 SI, cm^2 display)
    double sigma_p = 0.0;
    double sigma_n_plus = 0.0;  // older cross sections, not converted
    double sigma_n_zero = 0.0;
    double sigma_p_zero = 0.0;
    double sigma_p_min = 0.0;
    double sigma_n_opt = 0.0;  // older optical cross sections
    double sigma_p_opt = 0.0;
    OpticalCaptureProperties optCaptHoles;
    OpticalCaptureProperties optCaptElectrons;
    EnergyDistribution energydistribution;
    int spatialprofile = 0;   // older density description
    double Lkar = 0.0;        // characteristic length of the older exponential profile
    double Nleft = 0.0;       // older profile: density at the left edge
    double Nright = 0.0;      // older profile: density at the right edge
    Profile Nt;               // total density of the defect over the layer, quantity 21
    int metaTransition = -1;  // level 0: metastable transition using this defect, -1 none
    int metaRole = -1;        // level 0: 0 donor-like, 1 acceptor-like, -1 none
};

void InitialiseBulkRecombinationParameters(BulkRecombinationParameters* level, int layerIndex, int defectIndex);
void CopyBulkRecombinationParameters(BulkRecombinationParameters* dst, const BulkRecombinationParameters* src);
// The starting density profile of a defect level or a metastable complex: uniform 1e20 with
// parameters 1e20, 1 and 1, without a table. The other fields are left as they are.
void InitialiseDefectDensityProfile(Profile& nt);

void AllocateOpticalCaptureProperties(OpticalCaptureProperties* ocp, int count);
void InitialiseOpticalCaptureProperties(OpticalCaptureProperties* ocp);
void FreeOpticalCaptureProperties(OpticalCaptureProperties* ocp);
void CopyOpticalCaptureProperties(OpticalCaptureProperties* dst, const OpticalCaptureProperties* src);

// Resamples the table of `record` on the calculation wavelengths `lambda` (nm, ascending, `count`
// entries): the table keeps one entry per grid wavelength within its old range (both ends
// included), with the cross section interpolated logarithmically, and `firstIndex` becomes the
// grid index of the first kept wavelength. With no grid wavelength in range the table ends empty;
// a record without a table is reset.
void InterpolateOpticalCaptureProperties(OpticalCaptureProperties* record, const double* lambda, int count);
