// The choice rings of a batch row and the default codes of the lower levels.
#include "batch/batch_rings.h"

#include <cstddef>
#include <string>

#include "batch/availability.h"
#include "batch/batch_codes.h"
#include "grading/batch_names.h"
#include "model/batch_setup.h"
#include "model/cell.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/profile.h"
#include "model/workpoint.h"

namespace {

// Levels left out are passed as BP_ANY, so Offered(bp1) asks about the first level alone. Only a
// result of exactly 1 counts as offered.
bool Offered(int bp1, int bp2 = BP_ANY, int bp3 = BP_ANY, int bp4 = BP_ANY) {
    return CheckAvailability(1, bp1, bp2, bp3, bp4) == 1;
}

void Add(RingEntries& e, const std::string& label, int value) { e.push_back({label, value}); }
void AddIf(RingEntries& e, bool offered, const std::string& label, int value) {
    if (offered) Add(e, label, value);
}
// The value -1 is no batch code. Should a separator be picked in ring 1, SettleBatchCodes sees a
// negative code and falls back to 20.
void Separator(RingEntries& e) { Add(e, BATCH_RING_SEPARATOR, -1); }

// A first-level layer code is the zero-based layer index. Ring2Entries tests for layers before
// contacts, so MAX_NUM_LAYERS must not exceed 7, the code of the left contact.
bool IsLayer(int bp1) { return bp1 >= 0 && bp1 < MAX_NUM_LAYERS; }
// Code 11 is the interface between the first and second layer, so the index into cell.interface is
// the code minus 11.
bool IsInterface(int bp1) { return bp1 >= 11 && bp1 <= 16; }

// Code 28 is the initial illumination and reads the second work point; any other code gets the
// measurement work point.
const WorkPoint& WorkPointOf(int bp1) { return bp1 == 28 ? secondwp : wp; }

// The label of a model code: the model's name in the catalogue.
std::string ModelName(int code) {
    const int index = BP_ModelNumberToActualParametersIndex(code);
    // A code without a catalogue entry gives an empty label; the callers still add the ring entry
    // with its code.
    if (index < 0 || index >= NUMBER_OF_MODELS) return "";
    return ActualModelParameters[index].modelname;
}

struct EnergyTexts {
    const char* level;
    const char* characteristic;
};

// Types 3 and 4 share their texts, and any type not listed is labelled as a single level.
// BulkDefect3 and InterfaceDefect3 both use these texts, so a change shows in both rings.
EnergyTexts EnergyTextsOf(int type) {
    switch (type) {
        case 1: return {"central energy level Et", "total width Ekar [eV]"};
        case 2: return {"central energy level Et", "std. deviation Ekar [eV]"};
        case 3:
        case 4: return {"peak energy level Et", "characteristic tail energy Ekar [eV]"};
        default: return {"single energy level Et", "(characteristic energy not applicable)"};
    }
}

// The default covers each remaining reference number, so an unexpected one is shown as an energy
// above EV.
const char* BulkReference(int reference) {
    switch (reference) {
        case 1: return " above Ei [eV]";
        case 2: return " below EC [eV]";
        default: return " above EV [eV]";
    }
}

// Interface levels have their own reference numbers, 4 to 9, apart from the bulk ones; anything
// else reads as above the highest EV.
const char* InterfaceReference(int reference) {
    switch (reference) {
        case 4: return " below lowest EC [eV]";
        case 5: return " above Ei left [eV]";
        case 6: return " above Ei right [eV]";
        case 7: return " above EV left [eV]";
        case 8: return " above EV right [eV]";
        case 9: return " above middle IF gap [eV]";
        default: return " above highest EV [eV]";
    }
}

// Entries made with Add appear for any layer, those made with AddIf only if CheckAvailability
// allows them. The order of the calls is the order in the ring.
void LayerParameters2(const CellDefinition&, int bp1, RingEntries& e) {
    bool composition = false;
    // At most one composition entry appears, and code 20 goes before 29. The flag later opens the
    // entries for material B.
    if (Offered(bp1, 20)) {
        Add(e, "composition...", 20);
        composition = true;
    } else if (Offered(bp1, 29)) {
        Add(e, "composition file", 29);
        composition = true;
    }
    // The labels hold single-byte characters written as hex escapes. An escape takes in all hex
    // digits that follow it, so the next character must not be a digit or a letter from a to f;
    // the "m" here ends it.
    Add(e, "thickness[\xB5m]", 53);
    // The code is the zero-based defect index while the label counts from 1: code 0 is "defect 1".
    for (int d = 0; d < MAX_NUM_DEFECTS; ++d) AddIf(e, Offered(bp1, d), "defect " + std::to_string(d + 1), d);
    AddIf(e, Offered(bp1, 30), "metastable transition 1", 30);
    AddIf(e, Offered(bp1, 31), "metastable transition 2", 31);
    Add(e, "band gap[eV]", 54);
    Add(e, "electron affinity[eV]", 55);
    Add(e, "dielectric permittivity (relative)", 56);
    Add(e, "CB effective density of states[1/cm\xB3]", 57);
    Add(e, "VB effective density of states[1/cm\xB3]", 58);
    Add(e, "electron thermal velocity[cm/s]", 9);
    Add(e, "hole thermal velocity[cm/s]", 10);
    Add(e, "electron mobility[cm\xB2/Vs]", 11);
    Add(e, "hole mobility[cm\xB2/Vs]", 12);
    Add(e, "Intra-band tunneling off/on", 26);
    Add(e, "Relative Mass of Electrons", 24);
    Add(e, "Relative Mass of Holes", 25);
    Add(e, "radiative recombination[cm\xB3/s]", 21);
    Add(e, "Auger electron capture[cm6/s]", 22);
    Add(e, "Auger hole capture[cm6/s]", 23);
    Add(e, "shallow donor density[1/cm\xB3]", 13);
    Add(e, "shallow acceptor density[1/cm\xB3]", 14);
    AddIf(e, Offered(bp1, 15), "Absorption model A", 15);
    AddIf(e, Offered(bp1, 27), "pure A (y=0) absorption file", 27);
    // Material B and the interpolation between A and B are listed only for a layer with a
    // composition, and only if code 19 is offered too.
    if (composition && Offered(bp1, 19)) {
        AddIf(e, Offered(bp1, 16), "Absorption model B", 16);
        AddIf(e, Offered(bp1, 28), "pure B (y=1) absorption file", 28);
        Add(e, "absorption interpolation", 19);
    }
    Add(e, "material file", 40);
}

void ContactParameters2(const CellDefinition& cell, int bp1, RingEntries& e) {
    Add(e, "Surf. Rec. Vel. Electrons[cm/s]", 100);
    Add(e, "Surf. Rec. Vel. Holes[cm/s]", 101);
    Add(e, "Intra-band tunneling off/on", 107);
    Add(e, "Relative Mass of Electrons", 105);
    Add(e, "Relative Mass of Holes", 106);
    AddIf(e, Offered(bp1, 102), "Metal work function[eV]", 102);
    AddIf(e, Offered(bp1, 108), "filter file", 108);
    if (Offered(bp1, 103)) {
        // Any code but 7 is taken as the right contact; Ring2Entries calls this only for 7 and 8.
        const ContactParameters& contact = bp1 == 7 ? cell.leftContact : cell.rightContact;
        // Codes 103 and 104 stay the same in both cases; only the labels follow the quantity the
        // contact is specified by. A stored code 103 is therefore T or R depending on this flag.
        if (contact.transmission == 1) {
            Add(e, "Transmission T", 103);
            Add(e, "1 - T", 104);
        } else {
            Add(e, "Reflection R", 103);
            Add(e, "1 - R", 104);
        }
    }
}

// Labels come from the first level of the defect, index 0, also when it has several. Ring3Entries
// has already checked that bp1 is a layer and bp2 a defect index; without that the indexing here
// would leave the arrays.
void BulkDefect3(const CellDefinition& cell, int bp1, int bp2, RingEntries& e) {
    const auto& level = cell.layer[static_cast<std::size_t>(bp1)].srh[static_cast<std::size_t>(bp2)][0];
    const EnergyTexts t = EnergyTextsOf(level.energydistribution.type);
    AddIf(e, Offered(bp1, bp2, 3), "total defect density [1/cm\xB3]", 3);
    AddIf(e, Offered(bp1, bp2, 4), "peak defect density [1/cm\xB3.eV]", 4);
    AddIf(e, Offered(bp1, bp2, 2), std::string(t.level) + BulkReference(level.energydistribution.reference), 2);
    AddIf(e, Offered(bp1, bp2, 5), t.characteristic, 5);
    Add(e, "capt. cross sect. electrons[cm\xB2]", 0);
    Add(e, "capt. cross sect. holes[cm\xB2]", 1);
    AddIf(e, Offered(bp1, bp2, 29), "file (opt. capt. of el.)", 29);
    AddIf(e, Offered(bp1, bp2, 30), "file (opt. capt. of hol.)", 30);
    // One check of code 7 stands for the whole group 7 to 10, as code 11 does below for 11 to 14.
    if (Offered(bp1, bp2, 7)) {
        Add(e, "n (opt. capt. of el.)", 7);
        Add(e, "eff. mass of el. (opt. capt. of el.) (rel.)", 8);
        Add(e, "eff. field ratio (opt. capt. of el.)", 9);
        Add(e, "cut off energy (opt. capt. of el.)[eV]", 10);
    }
    if (Offered(bp1, bp2, 11)) {
        Add(e, "n (opt. capt. of hol.)", 11);
        Add(e, "eff. mass of el. (opt. capt. of hol.) (rel.)", 12);
        Add(e, "eff. field ratio (opt. capt. of hol.)", 13);
        Add(e, "cut off energy (opt. capt. of hol.)[eV]", 14);
    }
}

// Turns codes into indices: bp1 12 with bp2 201 is interface[1], IFdefect[1]. Ring3Entries lets
// only 11 to 16 and 200 to 202 through.
void InterfaceDefect3(const CellDefinition& cell, int bp1, int bp2, RingEntries& e) {
    const auto& defect =
        cell.interface[static_cast<std::size_t>(bp1 - 11)].IFdefect[static_cast<std::size_t>(bp2 - 200)];
    const EnergyTexts t = EnergyTextsOf(defect.energydistribution.type);
    if (Offered(bp1, bp2, 18)) {
        // Both inserts go to the front, so the second ends up first: the ring starts with 28 and
        // then 18. The one check of 18 decides for both.
        e.insert(e.begin(), {"total defect density [1/cm\xB2]", 18});
        e.insert(e.begin(), {"peak defect density [1/cm\xB2 eV]", 28});
    }
    AddIf(e, Offered(bp1, bp2, 19), t.characteristic, 19);
    Add(e, std::string(t.level) + InterfaceReference(defect.energydistribution.reference), 17);
    Add(e, "capt. cross sect. electrons [cm\xB2]", 15);
    Add(e, "capt. cross sect. holes [cm\xB2]", 16);
    Add(e, "Tunneling to IF-traps off/on", 22);
    Add(e, "Relative Mass of Electrons", 20);
    Add(e, "Relative Mass of Holes", 21);
}

// Appends the parameters of the model that `code` names, valued first, first + 1, ...; false when
// the code names no model of the catalogue.
bool ModelParameters4(int code, int first, RingEntries& e) {
    // Nothing has been added when this returns false, so the caller can go on with the entries it
    // had.
    const int index = BP_ModelNumberToActualParametersIndex(code);
    if (index < 0 || index >= NUMBER_OF_MODELS) return false;
    const ModelParameters& model = ActualModelParameters[index];
    // Capped at the size of the name array, so a larger count in the catalogue cannot read past
    // it. With `first` 301 and three parameters the codes are 301, 302 and 303.
    const int n = model.nparameters < MAX_MODEL_PARAMETERS ? model.nparameters : MAX_MODEL_PARAMETERS;
    for (int k = 0; k < n; ++k) Add(e, model.parametername[static_cast<std::size_t>(k)], first + k);
    return true;
}

// Each family has its own code range: 41 to 45 for spectrum models, 51 to 57 for generation
// models, and 61 to 66 for the rest, the absorption models. The first two also need an
// illumination code in bp1. BP_ANY passes only in the last family, and ModelParameters4 then
// decides whether it names a model.
bool IsModelCode(int bp1, int bp2, int bp3) {
    if (bp2 == 310) return (bp3 >= 41 && bp3 <= 45) && (bp1 == 20 || bp1 == 28);
    if (bp2 == 311) return (bp3 >= 51 && bp3 <= 57) && (bp1 == 20 || bp1 == 28);
    return (bp3 >= 61 && bp3 <= 66) || bp3 == BP_ANY;
}

}  // namespace

RingEntries Ring1Entries(const CellDefinition& cell) {
    RingEntries e;
    Add(e, "left contact...", 7);
    const int n = cell.numberoflayers;
    // A layer count outside the valid range leaves out layers and interfaces, and the rest of the
    // ring is still built.
    if (n >= 1 && n <= MAX_NUM_LAYERS) {
        // Going from the last layer to the first and inserting right after the left contact gives
        // the order of the cell from left to right. With two layers, step k = 2 gives left, I1,
        // L2, and step k = 1 puts L1 in front of I1. The codes are then 7, 0, 11, 1, and 8
        // follows.
        for (int k = n; k >= 1; --k) {
            // Skipping a layer also skips the interface on its left, which is added further down
            // in the same step.
            if (!Offered(k - 1)) continue;
            e.insert(e.begin() + 1,
                     {cell.layer[static_cast<std::size_t>(k - 1)].name + " (L" + std::to_string(k) + ")", k - 1});
            if (k > 1 && Offered(9 + k))
                e.insert(e.begin() + 1, {cell.interface[static_cast<std::size_t>(k - 2)].interfacename + " (I" +
                                             std::to_string(k - 1) + ")",
                                         9 + k});
        }
    }
    Add(e, "right contact...", 8);
    Separator(e);
    Add(e, "internal reflectance at front", 9);
    Add(e, "internal transmission at front", 21);
    Add(e, "allow tunneling processes", 25);
    Separator(e);
    // If the initial illumination is offered, measurement and initial conditions are listed apart.
    // Codes 10, 17 and 20 keep their meaning in both forms and only their labels change, so stored
    // rows remain valid.
    if (Offered(28)) {
        Add(e, "f [Hz] (for CV)", 18);
        Add(e, "Rs [Ohm.cm2]", 19);
        Add(e, "Rsh [Ohm.cm2]", 22);
        Add(e, "Gsh [S/cm2]", 23);
        Separator(e);
        Add(e, "measurement T [K]", 10);
        Add(e, "measurement V [V] (for C-f and QE)", 17);
        Add(e, "measurement illumination...", 20);
        Separator(e);
        Add(e, "initial T [K]", 26);
        Add(e, "initial V [V] (for C-f and QE)", 27);
        Add(e, "initial illumination...", 28);
    } else {
        Add(e, "T [K]", 10);
        Add(e, "V [V] (for C-f and QE)", 17);
        Add(e, "f [Hz] (for CV)", 18);
        Add(e, "Rs [Ohm.cm2]", 19);
        Add(e, "Rsh [Ohm.cm2]", 22);
        Add(e, "Gsh [S/cm2]", 23);
        Add(e, "illumination...", 20);
    }
    if (Offered(24)) {
        Separator(e);
        Add(e, "complete initial workpoint", 24);
    }
    return e;
}

// Returns 0 with an empty list if the first choice has no second level, as for a temperature. A
// result of 1 does not promise entries: an interface for which nothing is offered also returns 1.
int Ring2Entries(const CellDefinition& cell, int bp1, RingEntries& e) {
    e.clear();
    if (IsLayer(bp1)) {
        LayerParameters2(cell, bp1, e);
    } else if (bp1 == 7 || bp1 == 8) {
        ContactParameters2(cell, bp1, e);
    } else if (IsInterface(bp1)) {
        AddIf(e, Offered(bp1, 200), "IF defect 1", 200);
        AddIf(e, Offered(bp1, 201), "IF defect 2", 201);
        AddIf(e, Offered(bp1, 202), "IF defect 3", 202);
        AddIf(e, Offered(bp1, 205), "Intra-band tunneling off/on", 205);
        AddIf(e, Offered(bp1, 203), "Relative Mass of Electrons", 203);
        AddIf(e, Offered(bp1, 204), "Relative Mass of Holes", 204);
    } else if (bp1 == 20 || bp1 == 28) {
        Add(e, "off/on", 300);
        // With 0 the illumination is described by a spectrum, with 1 by a generation profile. Any
        // other value leaves only "off/on". Code 301 is in both lists under different labels.
        const int specified = WorkPointOf(bp1).generationspecified;
        if (specified == 0) {
            Add(e, "left/right", 301);
            Add(e, "ND filter", 302);
            Add(e, "ND filter transmission [-]", 303);
            Add(e, "Spectrum cut-off", 304);
            Add(e, "Monochromator (for QE)", 305);
            Add(e, "Spectrum file", 307);
            Add(e, "Spectrum model", 310);
        } else if (specified == 1) {
            Add(e, "left/right (for QE only)", 301);
            Add(e, "Generation file", 308);
            Add(e, "Transmission attenuation filter [%]", 306);
            Add(e, "Generation model", 311);
        }
    } else if (bp1 == 25) {
        Add(e, "Band to Band", 400);
        Add(e, "Intraband", 401);
        Add(e, "Interface defect", 402);
        Add(e, "Contact", 403);
    } else {
        return 0;
    }
    return 1;
}

int Ring3Entries(const CellDefinition& cell, int bp1, int bp2, RingEntries& e) {
    e.clear();
    // This first branch takes every second-level code below MAX_NUM_DEFECTS as a defect. That
    // constant must therefore stay at 9 or less, as code 9 is the electron thermal velocity.
    if (bp2 >= 0 && bp2 < MAX_NUM_DEFECTS) {
        // The code becomes an index into cell.layer in BulkDefect3, so anything but a layer has to
        // stop here.
        if (!IsLayer(bp1)) return 0;
        BulkDefect3(cell, bp1, bp2, e);
    } else if (bp2 >= 200 && bp2 <= 202) {
        if (!IsInterface(bp1)) return 0;
        InterfaceDefect3(cell, bp1, bp2, e);
    } else if (bp2 == 30 || bp2 == 31) {
        AddIf(e, Offered(bp1, bp2, 31), "allow metastable transition", 31);
        AddIf(e, Offered(bp1, bp2, 32), "E (EE) [eV]", 32);
        AddIf(e, Offered(bp1, bp2, 33), "E (HC) [eV]", 33);
        AddIf(e, Offered(bp1, bp2, 34), "E (EC) [eV]", 34);
        AddIf(e, Offered(bp1, bp2, 35), "E (HE) [eV]", 35);
        AddIf(e, Offered(bp1, bp2, 36), "E (TR) [eV]", 36);
        AddIf(e, Offered(bp1, bp2, 37), "total metastable defect density [1/cm\xB3]", 37);
    } else if (bp2 == BP2_ABSORPTION_MODEL_A || bp2 == BP2_ABSORPTION_MODEL_B) {
        // The six absorption models are the same for materials A and B; which of the two is meant
        // is kept in bp2.
        for (int code = 61; code <= 66; ++code) Add(e, ModelName(code), code);
    } else if (bp2 == 304) {
        Add(e, "off/on", 23);
        Add(e, "short lambda [nm]", 24);
        Add(e, "long lambda [nm]", 25);
    } else if (bp2 == 305) {
        Add(e, "photon flux [#/cm2.s]", 26);
        Add(e, "photon power [W/cm2]", 27);
    } else if (bp2 == 310) {
        for (int code = 41; code <= 45; ++code) Add(e, ModelName(code), code);
    } else if (bp2 == 311) {
        for (int code = 51; code <= 57; ++code) Add(e, ModelName(code), code);
    } else {
        return 0;
    }
    return 1;
}

// Works in three steps: find the profile that belongs to the codes or return 0, rename the labels
// to suit the profile's law, then add the codes that Offered accepts. Model parameters take
// another way, through ModelParameters4, and are not passed through Offered.
int Ring4Entries(const CellDefinition& cell, int bp1, int bp2, int bp3, RingEntries& e) {
    e.clear();
    // Indexed by the fourth-level code itself, 0 to 12; the blank texts at 0 and 9 keep the later
    // ones in place.
    std::string label[13] = {"",
                             "pure A (y=0)",
                             "pure B (y=1)",
                             "profile par 3",
                             "profile par 4",
                             "left side",
                             "right side",
                             "profile par 5",
                             "grading file",
                             "",
                             "measurement workpoint",
                             "initial workpoint",
                             "both materials"};
    const Profile* profile = nullptr;
    bool modelList = false;
    if (IsLayer(bp1)) {
        const LayerParameters& layer = cell.layer[static_cast<std::size_t>(bp1)];
        if ((bp2 >= 9 && bp2 <= 14) || (bp2 >= 19 && bp2 <= 25) || (bp2 >= 54 && bp2 <= 58)) {
            profile = LayerProfileOfBatchCode(layer, bp2);
        } else if (bp2 == 30 || bp2 == 31) {
            // Of the metastable parameters only 37, the total density, has a profile and so a
            // fourth level.
            if (bp3 != 37) return 0;
            profile = &layer.metadefect[static_cast<std::size_t>(bp2 - 30)].NtProfile;
        } else if (bp2 >= 0 && bp2 < MAX_NUM_DEFECTS) {
            const auto& first = layer.srh[static_cast<std::size_t>(bp2)][0];
            // The two densities, 3 and 4, use the profile of the first level. The other parameters
            // have no profile; for them a fourth level makes sense only to pick one of several
            // levels, so a defect with a single level returns 0.
            if (bp3 == 3 || bp3 == 4) {
                profile = &first.Nt;
            } else if (bp3 == 0 || bp3 == 1 || bp3 == 2 || (bp3 >= 7 && bp3 <= 14)) {
                if (first.numberoflevels < 2) return 0;
            } else {
                return 0;
            }
        } else if (bp2 == BP2_ABSORPTION_MODEL_A || bp2 == BP2_ABSORPTION_MODEL_B) {
            // Unlike the illumination models below, this does not return at once: codes that
            // Offered accepts may still follow the model's parameters.
            modelList = IsModelCode(bp1, bp2, bp3) && ModelParameters4(bp3, 301, e);
        } else if (bp2 != 40) {
            return 0;
        }
    } else if ((bp1 == 20 || bp1 == 28) && (bp2 == 310 || bp2 == 311)) {
        if (!IsModelCode(bp1, bp2, bp3)) return 0;
        return ModelParameters4(bp3, 201, e) ? 1 : 0;
    } else if (!(bp1 == 28 || bp1 == 10 || bp1 == 17 || bp1 == 26 || bp1 == 27)) {
        // What gets past this test are the work point codes, whose fourth level tells the
        // measurement from the initial work point. They keep a null profile and the default
        // labels.
        return 0;
    }

    if (profile != nullptr) {
        // The general parameters 3, 4 and 7 mean something different in each law, so only their
        // texts are replaced and their codes stay. A blank text does not hide an entry: whether a
        // code is listed rests with Offered alone.
        switch (profile->law) {
            case 1:
            case 3:
            case 6:
            case 12: label[3] = label[4] = ""; break;
            case 2: label[3] = "bowing factor", label[4] = "minimal value"; break;
            case 4:
                label[3] = "background", label[4] = "charact. length left (\xB5m)";
                label[7] = "charact. length right (\xB5m)";
                break;
            case 5: label[3] = "a", label[4] = "b"; break;
            case 7:
                label[1] = "cut-off lambda A (nm)", label[2] = "cut-off lambda B (nm)";
                label[3] = "short lambda peak A (nm)", label[4] = "short lambda peak B (nm)";
                break;
            case 8: label[3] = "exponent", label[4] = ""; break;
            case 9: label[3] = "x min (\xB5m)", label[4] = "y min"; break;
            case 14:
                label[3] = "total dose (\xB5m/cm3)", label[4] = "diffusion depth+side (\xB5m)";
                label[7] = "projection range (\xB5m)";
                break;
            case 15: label[3] = "surface density (1/cm3)", label[4] = "diffusion depth+side (\xB5m)"; break;
            default: break;
        }
        // Only for the composition, code 20: under law 11 the text "left side" gives way to
        // "uniform value".
        if (bp2 == 20 && profile->law == 11) label[5] = "uniform value";
    }
    bool added = false;
    // The sequence is that of the ring, not of the numbers: materials first, then the sides, the
    // profile parameters, the grading file and the work points.
    for (int code : {1, 2, 12, 5, 6, 3, 4, 7, 8, 10, 11}) {
        if (!Offered(bp1, bp2, bp3, code)) continue;
        Add(e, label[code], code);
        added = true;
    }
    for (int code = 101; code <= 104; ++code) {
        if (!Offered(bp1, bp2, bp3, code)) continue;
        Add(e, "Level " + std::to_string(code - 100), code);
        added = true;
    }
    // Zero tells the caller that this combination has no fourth level to choose.
    return added || modelList ? 1 : 0;
}

// Each default has to be a code that Ring2Entries lists for the same bp1: 53 is the thickness, 100
// a recombination velocity. For illumination the generation setting decides, since 303 is listed
// only with a spectrum and 306 only with a generation profile. -1 means that there is no second
// level.
void SetDefaultBP2(int* bp2, int bp1) {
    if (IsLayer(bp1))
        *bp2 = 53;
    else if (bp1 == 7 || bp1 == 8)
        *bp2 = 100;
    else if (IsInterface(bp1))
        *bp2 = 205;
    else if (bp1 == 20 || bp1 == 28)
        *bp2 = WorkPointOf(bp1).generationspecified == 0 ? 303 : 306;
    else if (bp1 == 25)
        *bp2 = 400;
    else
        *bp2 = -1;
}

// The defaults are entries Ring3Entries gives for the same bp2, such as 0, the electron capture
// cross section, for a bulk defect and 15, its counterpart, for an interface defect. Second-level
// codes without a third level get -1.
void SetDefaultBP3(int* bp3, int, int bp2) {
    if (bp2 >= 0 && bp2 <= 6)
        *bp3 = 0;
    else if (bp2 == 15 || bp2 == 16)
        *bp3 = 63;
    else if (bp2 == 30 || bp2 == 31)
        *bp3 = 31;
    else if (bp2 >= 200 && bp2 <= 202)
        *bp3 = 15;
    else if (bp2 == 304)
        *bp3 = 24;
    else if (bp2 == 305)
        *bp3 = 27;
    else if (bp2 == 310)
        *bp3 = 41;
    else if (bp2 == 311)
        *bp3 = 51;
    else
        *bp3 = -1;
}

// Takes the first candidate that Offered accepts, starting with the one typical for bp1. If none
// is accepted, *bp4 keeps its old value, so the caller cannot rely on a change.
void SetDefaultBP4(int* bp4, int bp1, int bp2, int bp3) {
    int first = 1;
    if (IsLayer(bp1))
        first = (bp2 == 15 || bp2 == 16) ? 301 : 1;
    else if (bp1 == 10 || bp1 == 17)
        first = 10;
    else if (bp1 == 26 || bp1 == 27)
        first = 11;
    else if (bp1 == 20 || bp1 == 28)
        first = 201;
    // The order is the preference. For bp1 10 the measurement work point, 10, is tried first; that
    // it comes up again later does no harm.
    for (int code : {first, 5, 8, 101, 102, 103, 104, 10, 11, 12, 2}) {
        if (Offered(bp1, bp2, bp3, code)) {
            *bp4 = code;
            return;
        }
    }
}

// Stores the new code at its level and then repairs that level and the ones below it. Lower codes
// that are still offered are kept, so moving a row from one layer to another does not lose its
// parameter.
void SettleBatchCodes(BatchParameter& row, int level, int code) {
    if (level == 1) {
        row.BP1 = code;
        // A separator or a code no longer offered becomes 20, the illumination.
        if (code < 0 || !Offered(code)) row.BP1 = 20;
    } else if (level == 2) {
        row.BP2 = code;
    } else if (level == 3) {
        row.BP3 = code;
    } else if (level == 4) {
        row.BP4 = code;
    }
    // The checks must run from the top down, since each one uses the codes settled before it.
    // Changing BP1 from layer 0 to contact 7 with BP2 at 53: if 53 is not offered there, BP2
    // becomes 100, and only then is BP3 judged against 100. A level above the changed one is left
    // alone.
    if (level <= 2 && (row.BP2 < 0 || !Offered(row.BP1, row.BP2))) SetDefaultBP2(&row.BP2, row.BP1);
    if (level <= 3 && (row.BP3 < 0 || !Offered(row.BP1, row.BP2, row.BP3))) SetDefaultBP3(&row.BP3, row.BP1, row.BP2);
    if (row.BP4 < 0 || !Offered(row.BP1, row.BP2, row.BP3, row.BP4)) SetDefaultBP4(&row.BP4, row.BP1, row.BP2, row.BP3);
}
