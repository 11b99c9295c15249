// One metastable transition of a layer: two defects of the layer, a donor-like and an
// acceptor-like configuration of one complex, and the processes that convert them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/capacities.h"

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

struct BulkRecombinationParameters;
struct LayerParameters;

// The code of a pair on the transition panel's ring: donordefect + 7 acceptordefect + 49 chargestate,
// computed for every input. `label` receives the ring item's text, or "Error in MakeMetaRingCode"
// when the charge state leaves no pair of charge types (below 2, or above 6).
int MakeMetaRingCode(int donordefect, int acceptordefect, int chargestate, std::string* label);
// The inverse of MakeMetaRingCode for the codes it makes.
void interpreteMetaRingCode(int code, int* donordefect, int* acceptordefect, int* chargestate);

// The level kind that links a configuration to the intermediate charge state: `chargetype` for the
// donor configuration (`isdonor` 1), `chargetype` + 1 otherwise. -1 when the kind would lie outside
// the charge types.
int GetDefectLevelFromChargeType(int chargetype, int isdonor);

// The level of kind `kind` of a defect: the first of its levels (by the level count of level 0) with
// that kind, or -1 when it has none.
int FindDefectLevelOfKind(const std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>& defect, int kind);

// Whether (acceptor defect `acceptor`, donor defect `donor`, donor charge state `D`) may be the pair of
// transition `t` of `layer`: two different defects of the layer, neither neutral at level 0 nor
// distributed in energy, neither linked by the layer's other transition while it is in use, D in 2 to
// 6 with a level of kind D in the donor defect and of kind D - 1 in the acceptor defect. Returns 1 or
// 0; with 0, `reason` (when given) receives why, e.g. "defect 3 has no level of kind 0/-".
int MetaPairIsValid(const LayerParameters& layer, int t, int acceptor, int donor, int D, std::string* reason = nullptr);

// Copies the capture cross sections of the configuration's level of defect `defect` into the
// transition that the defect's links name. No change for a defect outside the layer's defects, an
// unlinked defect, or a defect without a level of the configuration's kind.
void SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(LayerParameters* layer, int defect);

// The two source texts of a configuration's cross sections, electron first: "= Cn of defect 2 =
// doubledonor, level 2 = +/0" and the same with Cp; the level part only for multi-level types.
// `configuration` 0 is the donor, 1 the acceptor configuration; the texts do not depend on it.
std::array<std::string, 2> MetaCaptureCrossSectionTexts(int configuration, const BulkRecombinationParameters& level,
                                                        int defect, int levelIndex);
