// Reading a problem value by its batch codes.
#include "fitting/problem_values.h"

#include <cstddef>

#include "grading/batch_names.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/batch_object_codes.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/profile.h"
#include "ui/ui.h"

namespace {

// Converts without a check: a negative index would become a huge one, so callers test the range of
// a code first.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

using namespace batchobject;

// Starting from 0 gives a defined result even when the reading does not set the value.
double Control(int panel, int control) {
    double v = 0.0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

// A null profile gives 0, so a layer code without a profile ends there too.
double FromProfile(const Profile* profile, int which) {
    return profile != nullptr ? GetParaFromProfile(*profile, which) : 0.0;
}

// The meaning of `c4` depends on `c3`. For most quantities 101 to 104 select level 0 to 3, so 103
// reads level 2, and any other code reads level 0. For `c3` 3 and 4 it is a profile code instead,
// and there, as for 5, the value comes from level 0.
double DefectValue(const LayerParameters& layer, int defect, int c3, int c4) {
    const auto& levels = layer.srh[At(defect)];
    const int level = c4 >= 101 && c4 <= 104 ? c4 - 101 : 0;
    const BulkRecombinationParameters& l = levels[At(level)];
    const BulkRecombinationParameters& first = levels[0];
    switch (c3) {
        case 0: return l.sigma_n;
        case 1: return l.sigma_p;
        case 2: return l.energydistribution.Et;
        case 3:
        case 4: return GetParaFromProfile(first.Nt, c4);
        case 5: return first.energydistribution.Ekar;
        case 7: return l.optCaptElectrons.n;
        case 8: return l.optCaptElectrons.mEff;
        case 9: return l.optCaptElectrons.Eeff;
        case 10: return l.optCaptElectrons.Emax;
        case 11: return l.optCaptHoles.n;
        case 12: return l.optCaptHoles.mEff;
        case 13: return l.optCaptHoles.Eeff;
        case 14: return l.optCaptHoles.Emax;
        default: return 0.0;
    }
}

// The defect range is tested first and would hide the later codes if MAX_NUM_DEFECTS grew past 15.
// Codes 30 and 31 address metastable defects 0 and 1. What no case names is looked up as a profile
// of the layer, with `c4` choosing the profile parameter.
double LayerValue(const LayerParameters& layer, int c2, int c3, int c4) {
    const MaterialParameters& m = layer.material;
    if (c2 >= 0 && c2 < MAX_NUM_DEFECTS) return DefectValue(layer, c2, c3, c4);
    if (c2 == 30 || c2 == 31) {
        const MetaStableDefectParameters& t = layer.metadefect[At(c2 - 30)];
        switch (c3) {
            case 32: return t.Eact_EE;
            case 33: return t.Eact_HC;
            case 34: return t.Eact_EC;
            case 35: return t.Eact_HE;
            case 36: return t.Eact_TR;
            case 37: return GetParaFromProfile(t.NtProfile, c4);
            default: return t.allowmeta;
        }
    }
    switch (c2) {
        case 15: return m.absorption.traditionalA_pureA;
        case 16: return m.absorption.traditionalB_pureA;
        case 20:
            // For this law the value is kept in `right`, so it is returned whatever `c4` asks for.
            if (layer.composition.law == LAW_UNIFORM_Y) return layer.composition.right;
            return GetParaFromProfile(layer.composition, c4);
        case 53: return m.d;
        default: return FromProfile(LayerProfileOfBatchCode(layer, c2), c4);
    }
}

double ContactValue(const ContactParameters& contact, int c2) {
    switch (c2) {
        case 100: return contact.Sn;
        case 101: return contact.Sp;
        case 102: return contact.Fi_m;
        case 103: return contact.filterValue;
        // Codes 103 and 104 are two views of one stored number: a filterValue of 0.2 reads as 0.2
        // and 0.8.
        case 104: return 1.0 - contact.filterValue;
        case 105: return contact.me;
        case 106: return contact.mh;
        default: return 0.0;
    }
}

// Codes 200 to 202 address interface defects 0 to 2, with `c3` choosing the quantity. `me` and
// `mh` exist at two levels: 203 and 204 read those of the interface, `c3` 20 and 21 those of one
// defect.
double InterfaceValue(const InterfaceParameters& f, int c2, int c3) {
    if (c2 >= 200 && c2 <= 202) {
        const InterfaceRecombinationParameters& d = f.IFdefect[At(c2 - 200)];
        switch (c3) {
            case 15: return d.sigma_nright;
            case 16: return d.sigma_pright;
            case 17: return d.energydistribution.Et;
            case 18: return d.Ntotal;
            case 28: return d.N;
            case 19: return d.energydistribution.Ekar;
            case 20: return d.me;
            case 21: return d.mh;
            default: return 0.0;
        }
    }
    if (c2 == 203) return f.me;
    if (c2 == 204) return f.mh;
    return 0.0;
}

// `c4` chooses between the initial working point and the measurement one, and both the panel and
// the light record must follow that choice. Most values come straight from the controls, so they
// are what the panel shows at this moment; code 305 reads the light record.
double IlluminationValue(int c2, int c3, int c4) {
    const bool initial = c4 == BP4_INITIAL_WORKPOINT;
    const int panel = initial ? secondwppanelhandle : actiepanelhandle;
    switch (c2) {
        case 302: return Control(panel, initial ? SECONDWPPANEL_ND : ACTIEPANEL_ND);
        // The control shows per cent, the setter takes the fraction.
        case 303: return 0.01 * Control(panel, initial ? SECONDWPPANEL_TRANSMISSION : ACTIEPANEL_TRANSMISSION);
        case 304:
            if (c3 == 24) return Control(panel, initial ? SECONDWPPANEL_CUTOFF_SHORT : ACTIEPANEL_CUTOFF_SHORT);
            if (c3 == 25) return Control(panel, initial ? SECONDWPPANEL_CUTOFF_LONG : ACTIEPANEL_CUTOFF_LONG);
            return 0.0;
        case 305: {
            const GenerationParameters& light = initial ? secondgeneratieparameters : generatieparameters;
            // The setter stores the flux of the measurement working point per m^2, that of the
            // initial one as given: both are returned in the unit the setter takes.
            if (c3 == 26) return initial ? light.numberofphotons : light.numberofphotons / kPerCm2ToPerM2;
            if (c3 == 27) return light.incidentpower;
            return 0.0;
        }
        case 306: return Control(panel, initial ? SECONDWPPANEL_ATTENUATION : ACTIEPANEL_ATTENUATION);
        default: return 0.0;
    }
}

}  // namespace

// Tells switches from numbers by the first three codes; `c4` plays no part. Under illumination
// 304, for example, `c3` 23 is a switch while 24 and 25 are cut-off values. BP_To_Value gives 0
// for the contact, illumination and interface switches, so its result does not tell their state.
int OnOffType(const std::array<int, 4>& codes) {
    const int c1 = codes[0], c2 = codes[1], c3 = codes[2];
    if (c1 >= 0 && c1 < MAX_NUM_LAYERS && c2 == 26) return 1;
    if ((c1 == kLeftContact || c1 == kRightContact) && c2 == 107) return 1;
    if (c1 == kIllumination && (c2 == 300 || c2 == 301)) return 1;
    if (c1 == kIllumination && c2 == 304 && c3 == 23) return 1;
    if (c1 >= kFirstInterface && c1 <= kLastInterface && c2 >= 200 && c2 <= 202 && c3 == 22) return 1;
    if (c1 >= kFirstInterface && c1 <= kLastInterface && c2 == 205) return 1;
    if (c1 == kTunnelProcesses) return 1;
    return 0;
}

double GetParaFromProfile(const Profile& profile, int which) {
    int k = which;
    // A uniform profile has one value, so the requested code is overridden: asking for BP4_PURE_B
    // gives `left` when the profile depends on position and `pureA` otherwise.
    if (profile.law == LAW_UNIFORM) k = profile.dependence == DEPENDENCE_POSITION ? BP4_LEFT_SIDE : BP4_PURE_A;
    switch (k) {
        case BP4_PURE_B: return profile.pureB;
        case BP4_PROFILE_PAR3: return profile.par3;
        case BP4_PROFILE_PAR4: return profile.par4;
        case BP4_PROFILE_PAR5: return profile.par5;
        case BP4_LEFT_SIDE: return profile.left;
        case BP4_RIGHT_SIDE: return profile.right;
        // A grading file has no single number to return, hence 0; codes not listed fall back to
        // `pureA`.
        case BP4_GRADING_FILE: return 0.0;
        default: return profile.pureA;
    }
}

// The first code selects the part of the cell or the working point, the rest are passed on. Layers
// and interfaces are ranges and are tested before the switch, which also keeps the array indices
// valid; kFirstInterface maps to interface 0. An unknown code gives 0, which a caller cannot tell
// from a real zero.
double BP_To_Value(const std::array<int, 4>& codes) {
    const int c1 = codes[0], c2 = codes[1], c3 = codes[2], c4 = codes[3];
    if (c1 >= 0 && c1 < MAX_NUM_LAYERS) return LayerValue(zonnecel.layer[At(c1)], c2, c3, c4);
    if (c1 >= kFirstInterface && c1 <= kLastInterface)
        return InterfaceValue(zonnecel.interface[At(c1 - kFirstInterface)], c2, c3);
    // Matters for temperature and voltage here; frequency and the resistances are read from one
    // panel whatever `c4` says.
    const bool initial = c4 == BP4_INITIAL_WORKPOINT;
    switch (c1) {
        case kLeftContact: return ContactValue(zonnecel.leftContact, c2);
        case kRightContact: return ContactValue(zonnecel.rightContact, c2);
        case kInternalRfront: return Rfront;
        case kInternalTfront: return Tfront;
        case kTemperature:
            return initial ? Control(secondwppanelhandle, SECONDWPPANEL_TEMPERATURE)
                           : Control(actiepanelhandle, ACTIEPANEL_TEMPERATURE);
        case kVoltage:
            return initial ? Control(secondwppanelhandle, SECONDWPPANEL_VOLTAGE)
                           : Control(actiepanelhandle, ACTIEPANEL_VOLTAGE);
        case kFrequency: return Control(actiepanelhandle, ACTIEPANEL_FREQUENCY);
        case kSeriesResistance: return Control(actiepanelhandle, ACTIEPANEL_RS);
        case kShuntResistance: return Control(actiepanelhandle, ACTIEPANEL_RSH);
        case kShuntConductance: return Control(actiepanelhandle, ACTIEPANEL_GSH);
        case kIllumination: return IlluminationValue(c2, c3, c4);
        default: return 0.0;
    }
}
