// The fixed parameter of a fitted measurement without its panel.
#include "fitting/fixed_parameter.h"

#include <cstddef>
#include <cstdio>

#include "datafiles/paths.h"
#include "fitting/setup.h"
#include "model/batch_object_codes.h"
#include "model/batch_setup.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/curve_fitter.h"

namespace {

using namespace batchobject;

// Works out, without touching a control, what can be chosen as a fixed parameter and what the
// choice means. A choice is four codes, the object first and each further one narrowing it; the
// ring functions list the entries of one level from the codes above it, asking FitAvailable where
// the present problem matters. Settling repairs the codes from the top down, and the type, file
// kind and name are then read from them. Defaults and names come from `fitSetupServices`, whose
// pointers may be null.
constexpr int kAny = 1000;  // a level that is not asked
constexpr std::size_t kLabelLength = 255;

bool IsLayer(int c1) { return c1 >= 0 && c1 < MAX_NUM_LAYERS; }
bool IsContact(int c1) { return c1 == kLeftContact || c1 == kRightContact; }

void Add(FixedRingEntries& ring, std::string label, int value) {
    if (label.size() > kLabelLength) label.resize(kLabelLength);
    ring.push_back({std::move(label), value});
}

// Returns a pointer into `cell`, valid no longer than the cell itself. Null means a property
// without a grading law, such as the thickness (53), and ring 4 then stays empty.
const Profile* GradedProperty(const CellDefinition& cell, int c1, int c2) {
    if (!IsLayer(c1)) return nullptr;
    const LayerParameters& layer = cell.layer[static_cast<std::size_t>(c1)];
    switch (c2) {
        case 11: return &layer.material.mu_n;
        case 12: return &layer.material.mu_p;
        case 13: return &layer.material.Nd;
        case 14: return &layer.material.Na;
        case 20: return &layer.composition;
        default: return nullptr;
    }
}

}  // namespace

FixedRingEntries FixedParameterRing1(const CellDefinition& cell) {
    FixedRingEntries ring;
    Add(ring, "left contact...", kLeftContact);
    const int n = cell.numberoflayers;
    // A count outside 1 to MAX_NUM_LAYERS gives a ring without layers. Labels count from 1 and
    // codes from 0: the second layer shows "(L2)" and stands for code 1.
    if (n >= 1 && n <= MAX_NUM_LAYERS)
        for (int i = 1; i <= n; ++i)
            if (FitAvailable(i - 1, kAny, kAny, kAny) != 0)
                Add(ring, cell.layer[static_cast<std::size_t>(i - 1)].name + " (L" + std::to_string(i) + ")", i - 1);
    Add(ring, "right contact...", kRightContact);
    // The value 2000 is no code: GetAndCheckParameter skips it when it looks for a first entry,
    // and SettleFixedParameterCodes turns it into the temperature.
    Add(ring, FIXED_RING_SEPARATOR_LABEL, FIXED_RING_SEPARATOR);
    Add(ring, FIXED_RING_SEPARATOR_LABEL, FIXED_RING_SEPARATOR);
    Add(ring, "T [K]", kTemperature);
    Add(ring, "V [V] (for C-f and QE)", kVoltage);
    Add(ring, "f [Hz] (for CV)", kFrequency);
    Add(ring, "Rs [Ohm.cm2]", kSeriesResistance);
    Add(ring, "Rsh [Ohm.cm2]", kShuntResistance);
    Add(ring, "Gsh [S/cm2]", kShuntConductance);
    Add(ring, "illumination...", kIllumination);
    return ring;
}

FixedRingEntries FixedParameterRing2(const CellDefinition& cell, int c1, int generationMode) {
    FixedRingEntries ring;
    if (IsLayer(c1)) {
        // The escapes are single Latin-1 bytes, the micro sign and the superscript three. A digit
        // or a letter from a to f right after one would be read as part of it.
        Add(ring, "thickness[\xB5m]", 53);
        Add(ring, "shallow donor density[1/cm\xB3]", 13);
        Add(ring, "shallow acceptor density[1/cm\xB3]", 14);
        // Code 29 is asked only when 20 is not available, so the ring holds at most one of the
        // two.
        if (FitAvailable(c1, 20, kAny, kAny) != 0)
            Add(ring, "composition...", 20);
        else if (FitAvailable(c1, 29, kAny, kAny) != 0)
            Add(ring, "composition file", 29);
    } else if (IsContact(c1)) {
        if (FitAvailable(c1, 102, kAny, kAny) != 0) Add(ring, "Metal work function[eV]", 102);
        if (FitAvailable(c1, 108, kAny, kAny) != 0) Add(ring, "filter file", 108);
        // If 103 is available, its complement 104 is offered too. `transmission` changes only the
        // words: a stored 103 means T or R according to that flag.
        if (FitAvailable(c1, 103, kAny, kAny) != 0) {
            const ContactParameters& contact = c1 == kLeftContact ? cell.leftContact : cell.rightContact;
            if (contact.transmission != 0) {
                Add(ring, "Transmission T", 103);
                Add(ring, "1 - T", 104);
            } else {
                Add(ring, "Reflection R", 103);
                Add(ring, "1 - R", 104);
            }
        }
    } else if (c1 == kIllumination) {
        // The two lists share only code 301. A stored 303 is no longer offered once the mode is
        // not 0, and GetAndCheckParameter then puts the first entry, 301, in its place.
        if (generationMode == 0) {
            Add(ring, "left/right", 301);
            Add(ring, "ND filter", 302);
            Add(ring, "ND filter transmission [-]", 303);
            Add(ring, "Spectrum cut-off", 304);
            Add(ring, "Monochromator (for QE)", 305);
            Add(ring, "Spectrum file", 307);
        } else {
            Add(ring, "left/right (for QE only)", 301);
            Add(ring, "Generation file", 308);
            Add(ring, "Transmission attenuation filter [%]", 306);
        }
    }
    return ring;
}

FixedRingEntries FixedParameterRing3(int c2) {
    FixedRingEntries ring;
    if (c2 == 304) {
        Add(ring, "off/on", 23);
        Add(ring, "short lambda [nm]", 24);
        Add(ring, "long lambda [nm]", 25);
    } else if (c2 == 305) {
        Add(ring, "photon flux [#/cm2.s]", 26);
        Add(ring, "photon power [W/cm2]", 27);
    }
    return ring;
}

FixedRingEntries FixedParameterRing4(const CellDefinition& cell, int c1, int c2, int c3) {
    FixedRingEntries ring;
    // General words that the grading law replaces in part below. The law picks only the wording;
    // FitAvailable decides in the loop at the end which entries appear.
    std::string pureA = "pure A (y=0)", pureB = "pure B (y=1)", both = "pure B (y=1)", left = "left side",
                right = "right side", par3 = "profile par 3", par4 = "profile par 4", par5 = "profile par 5";
    if (IsLayer(c1)) {
        const Profile* graded = GradedProperty(cell, c1, c2);
        if (graded == nullptr) return ring;
        Profile profile;
        CopyProfile(profile, *graded, 1.0);
        switch (profile.law) {
            case 1:
            case 3:
            case 6:
            case 12: par3.clear(), par4.clear(); break;
            case 2: par3 = "bowing factor", par4 = "minimal value"; break;
            case 4:
                par3 = "background", par4 = "charact. length left (\xB5m)", par5 = "charact. length right (\xB5m)";
                break;
            case 5: par3 = "a", par4 = "b"; break;
            case 7:
                pureA = "cut-off lambda A (nm)", pureB = "cut-off lambda B (nm)", par3 = "short lambda peak A (nm)",
                par4 = "short lambda peak B (nm)";
                break;
            case 8: par3 = "exponent", par4.clear(); break;
            case 9: par3 = "x min (\xB5m)", par4 = "y min"; break;
            case 14:
                par3 = "total dose (\xB5m/cm3)", par4 = "diffusion depth+side (\xB5m)",
                par5 = "projection range (\xB5m)";
                break;
            case 15: par3 = "surface density (1/cm3)", par4 = "diffusion depth+side (\xB5m)"; break;
            default: break;
        }
        if (c2 == 20 && profile.law == 11) left = "uniform value";
    } else if (c1 != kTemperature && c1 != kVoltage && c1 != kIllumination) {
        // Contacts, frequency and the resistances have no fourth level. Temperature, voltage and
        // illumination go on with the labels unchanged.
        return ring;
    }
    // The order of the pairs is the order in the ring, while the number is the code that gets
    // stored: code 12 comes third, before 5.
    const std::pair<int, const std::string*> order[] = {{1, &pureA}, {2, &pureB}, {12, &both}, {5, &left},
                                                        {6, &right}, {3, &par3},  {4, &par4},  {7, &par5}};
    for (const auto& [code, label] : order)
        if (FitAvailable(c1, c2, c3, code) != 0) Add(ring, *label, code);
    if (FitAvailable(c1, c2, c3, 10) != 0) Add(ring, "measurement workpoint", 10);
    if (FitAvailable(c1, c2, c3, 11) != 0) Add(ring, "initial workpoint", 11);
    return ring;
}

// `c3` counts only for the spectrum cut-off: 304 with 23 is an off/on switch, type 1, while 304
// with 24 or 25 is a wavelength, type 2.
int FixedParameterTypeOfCodes(int c1, int c2, int c3) {
    if (IsLayer(c1)) return c2 == 29 ? 3 : 2;
    if (IsContact(c1)) return c2 == 108 ? 3 : 2;
    if (c1 == kIllumination) {
        if (c2 == 301 || (c2 == 304 && c3 == 23)) return 1;
        if (c2 == 307 || c2 == 308) return 3;
    }
    return 2;
}

// These four pairs are the ones for which FixedParameterTypeOfCodes gives 3, so a new file-name
// code belongs in both functions.
void DetermineFixedParameterFileType(int& kind, int c1, int c2) {
    if (IsLayer(c1) && c2 == 29) kind = FILEKIND_GRADING;
    if (IsContact(c1) && c2 == 108) kind = FILEKIND_FILTER;
    if (c1 == kIllumination && c2 == 307) kind = FILEKIND_SPECTRUM;
    if (c1 == kIllumination && c2 == 308) kind = FILEKIND_GENERATION;
}

std::string FixedParameterFilePattern(int kind) {
    switch (kind) {
        case FILEKIND_GRADING: return "*.grd";
        case FILEKIND_FILTER: return "*.ftr";
        case FILEKIND_SPECTRUM: return "*.spe";
        case FILEKIND_GENERATION: return "*.gen";
        default: return "";
    }
}

void SettleFixedParameterCodes(std::array<int, 4>& codes, int startLevel) {
    int& c1 = codes[0];
    int& c2 = codes[1];
    int& c3 = codes[2];
    int& c4 = codes[3];
    // The order from the top down matters, as each level is tested with the settled levels above
    // it. If `c1` comes in as 2000 it becomes the temperature, and an old `c2` of 11 is then
    // tested for the temperature, not for a layer.
    if (startLevel <= 1 && (c1 < 0 || c1 == FIXED_RING_SEPARATOR || FitAvailable(c1, kAny, kAny, kAny) == 0))
        c1 = kTemperature;
    if (startLevel <= 2 && (c2 < 0 || FitAvailable(c1, c2, kAny, kAny) == 0)) {
        // The -1 remains when no service is set. A default is not tested again, and the change of
        // 100 to 102 applies to defaults alone: a stored 100 that is available never gets here.
        c2 = -1;
        if (fitSetupServices.defaultBP2 != nullptr) fitSetupServices.defaultBP2(&c2, c1);
        if (c2 == 100) c2 = 102;
    }
    if (startLevel <= 3 && (c3 < 0 || FitAvailable(c1, c2, c3, kAny) == 0)) {
        c3 = -1;
        if (fitSetupServices.defaultBP3 != nullptr) fitSetupServices.defaultBP3(&c3, c1, c2);
    }
    if (startLevel <= 4 && (c4 < 0 || FitAvailable(c1, c2, c3, c4) == 0)) {
        c4 = -1;
        if (fitSetupServices.defaultBP4 != nullptr) fitSetupServices.defaultBP4(&c4, c1, c2, c3);
    }
}

std::string FixedParameterName(const CurveFitMeasurement& m, int intValue, double doubleValue,
                               const std::string& file) {
    BatchParameter bp;
    InitialiseBatchParameters(&bp);
    bp.BP1 = m.fixedBP_constant[0];
    bp.BP2 = m.fixedBP_constant[1];
    bp.BP3 = m.fixedBP_constant[2];
    bp.BP4 = m.fixedBP_constant[3];
    double value = 0.0;
    int withValue = 1;
    switch (m.fixedtype) {
        case 1: value = intValue; break;
        case 3:
            // A file name travels as a list with one entry, picked by index 0. With no file the
            // list is not filled and `withValue` 0 asks for the name alone.
            bp.fromlist = 1;
            bp.filenamevalues = 1;
            bp.actualindex = 0;
            if (file.empty()) {
                withValue = 0;
            } else {
                bp.valuelistChartype.assign(1, file.substr(0, kLabelLength));
                bp.nfilenames = bp.nvalues = 1;
            }
            break;
        default: value = doubleValue; break;
    }
    std::string name;
    if (fitSetupServices.name != nullptr) fitSetupServices.name(name, bp, value, withValue);
    return name;
}

std::string FixedParameterIncompatibilityText(int row, const std::array<int, 4>& codes) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d", row);
    std::string text = std::string("fixed parameter for measurement ") + number +
                       "\nnot compatible with actual definition file(s) or action settings\nasked: ";
    for (int level = 1; level <= 4; ++level) {
        // The level goes along because one number can mean different things: 11 is a layer
        // property at level 2 and the initial workpoint at level 4.
        text += FitKeyword(codes[static_cast<std::size_t>(level - 1)], level);
        if (level == 1)
            text += " ; ";
        else if (level < 4)
            text += "; ";
    }
    return text + "\nFixed parameter replaced with an available one";
}
