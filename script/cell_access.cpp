#include "script/cell_access.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

#include "editor/cell_edit.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/energy_distribution.h"
#include "model/error_log.h"
#include "model/layer.h"
#include "model/metastable.h"
#include "model/profile.h"
#include "optics/absorption_models.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "script/script_values.h"
#include "ui/format.h"

namespace {

constexpr int SET = CELL_ACCESS_SET;

constexpr const char* SET_TITLE = "Error whilst processing set command in script";
constexpr const char* SETGET_TITLE = "Error whilst processing set/get command in script";
constexpr const char* NOT_POSITIVE_ECHAR = "Characteristic energy must be positive";

void Report(const char* title, const std::string& line, const std::string& detail) {
    VELDOErrorMessage(title, "Script command: " + line + "\n" + detail);
}

CellFieldLocation Refused(int* kind) {
    *kind = CELL_KIND_NONE;
    CellFieldLocation refused;
    refused.refused = true;
    return refused;
}

CellFieldLocation RefusedWith(int* kind, const char* title, const std::string& line, const std::string& detail) {
    Report(title, line, detail);
    return Refused(kind);
}

CellFieldLocation Nothing(int* kind) {
    *kind = CELL_KIND_NONE;
    return {};
}

// A field of the given kind.
template <typename Field>
CellFieldLocation At(int* kind, int k, Field field) {
    *kind = k;
    CellFieldLocation location;
    location.field = field;
    return location;
}

CellFieldLocation Text(int* kind, std::string* text, int capacity) {
    return At(kind, CELL_KIND_TEXT, CellTextField{text, static_cast<std::size_t>(capacity)});
}

// An integer field; a set stores `fixed` (-1: the number of the value text).
CellFieldLocation Integer(int* kind, int* integerValue, int* field, int fixed) {
    *integerValue = fixed;
    return At(kind, CELL_KIND_INTEGER, field);
}

bool Begins(const std::string& part, const char* keyword) { return BeginsWithKeyword(part, keyword); }

// The value text of a command line, comments removed.
std::string ValueOfLine(const std::string& line) {
    std::string copy = line;
    std::string value;
    DecomposeScriptCommandLine(copy, nullptr, nullptr, &value);
    RemoveCommentsFromValue(value);
    return value;
}

std::string Trimmed(const std::string& text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

// A plain decimal number taking the whole text (white space around it aside).
bool PlainNumber(const std::string& text, double& number) {
    std::string t = Trimmed(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty() || t[0] == '+') return false;
    const char* end = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(t.data(), end, number);
    return ec == std::errc() && ptr == end && std::isfinite(number);
}

// Reads the number a set stores: a plain number that takes the whole value text, or a script
// variable. An empty or unreadable value is reported and gives false.
bool ReadSetNumber(const std::string& valueText, const std::string& line, double& number) {
    const std::string text = Trimmed(valueText);
    if (text.empty()) {
        Report(SET_TITLE, line, "No value given");
        return false;
    }
    const char c = text[0];
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.') {
        if (PlainNumber(text, number)) return true;
        Report(SET_TITLE, line, "Value not recognised as a number: " + text);
        return false;
    }
    bool ok = false;
    number = ScriptValueToNumerical(text, &theScript, line, &ok);
    if (!ok) return false;  // reported by the reader
    if (!std::isfinite(number)) {
        Report(SET_TITLE, line, "Value not recognised as a finite number: " + text);
        return false;
    }
    return true;
}

bool ReadSetInteger(const std::string& valueText, const std::string& line, int& whole) {
    double number = 0.0;
    if (!ReadSetNumber(valueText, line, number)) return false;
    if (TruncateToInt(number, whole)) return true;
    Report(SET_TITLE, line, "Value not recognised as a whole number: " + Trimmed(valueText));
    return false;
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    const std::string other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The value of a graded property the script reaches: at the left end for a profile over
// position, else that of pure material A.
double& ReachedValue(Profile& profile) {
    return profile.dependence == DEPENDENCE_POSITION ? profile.left : profile.pureA;
}

// The value or the grading file of a graded property.
CellFieldLocation Graded(int* kind, Profile& profile, const std::string& part3, int accessMode) {
    if (Begins(part3, "file")) {
        CellFieldLocation location = Text(kind, &profile.gradingfile, MAX_FILENAME_LENGTH);
        location.scriptFileNameWord = true;
        if (accessMode == SET) {
            location.alsoSet(&profile.law, LAW_FROM_FILE);
            location.alsoSet(&profile.filestate, 0);
        }
        return location;
    }
    CellFieldLocation location = At(kind, CELL_KIND_REAL, &ReachedValue(profile));
    if (accessMode == SET && profile.law == LAW_FROM_FILE) location.alsoSet(&profile.law, LAW_UNIFORM);
    return location;
}

// A density written by script into a density profile, and into the pure-material value that a
// uniform composition takes it from.
void WriteDensity(Profile& nt, double density, int compositionLaw) {
    ReachedValue(nt) = density;
    if (compositionLaw == LAW_UNIFORM) nt.pureA = density;
    if (compositionLaw == LAW_UNIFORM_PURE_B) nt.pureB = density;
}

bool IsDistributed(int type) {
    return type == ENERGYDISTR_UNIFORM || type == ENERGYDISTR_GAUSS || type == ENERGYDISTR_CBTAIL ||
           type == ENERGYDISTR_VBTAIL;
}

// Distribution keywords of a set, in their order, with the type they choose.
struct DistributionKeyword {
    const char* keyword;
    int type;
};
constexpr std::array<DistributionKeyword, 5> DISTRIBUTIONS{{{"singlelevel", ENERGYDISTR_SINGLE},
                                                            {"uniform", ENERGYDISTR_UNIFORM},
                                                            {"gauss", ENERGYDISTR_GAUSS},
                                                            {"CBtail", ENERGYDISTR_CBTAIL},
                                                            {"VBtail", ENERGYDISTR_VBTAIL}}};

int DistributionOfKeyword(const std::string& part) {
    for (const DistributionKeyword& d : DISTRIBUTIONS)
        if (Begins(part, d.keyword)) return d.type;
    return -1;
}

// A peak-to-total ratio that turns a density into a peak density and back.
bool UsableRatio(double ratio) { return std::isfinite(ratio) && ratio > 0.0; }

// ---- contacts ------------------------------------------------------------------------------

constexpr const char* CONTACT_TITLE = "Error whilst processing set/get contact command in script";

}  // namespace

void CellFieldLocation::alsoSet(int* target, int value) {
    if (switchCount < static_cast<int>(switches.size()))
        switches[static_cast<std::size_t>(switchCount++)] = {target, value};
}

int NumberInPart(const std::string& part) {
    std::size_t i = 0;
    while (i < part.size() && !std::isdigit(static_cast<unsigned char>(part[i]))) ++i;
    if (i == part.size()) return -1;
    long long number = 0;
    for (; i < part.size() && std::isdigit(static_cast<unsigned char>(part[i])); ++i) {
        number = number * 10 + (part[i] - '0');
        if (number > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(number);
}

CellFieldLocation ArgumentToCellParameterValue(int* kind, const std::string& part1, const std::string& part2,
                                               const std::string& part3, const std::string& part4, int* integerValue,
                                               int accessMode, const std::string& commandLine,
                                               const std::string& valueText, int* refresh) {
    *integerValue = -1;
    *refresh = 0;
    if (Begins(part1, "contact"))
        return ArgumentToContactParameter(kind, part1, part2, part3, part4, integerValue, accessMode, commandLine,
                                          valueText);
    if (Begins(part1, "layer"))
        return ArgumentToLayerParameter(kind, part1, part2, part3, part4, integerValue, accessMode, commandLine,
                                        valueText, refresh);
    if (Begins(part1, "interface"))
        return ArgumentToInterfaceParameter(kind, part1, part2, part3, part4, integerValue, accessMode, commandLine,
                                            refresh);
    return Nothing(kind);
}

CellFieldLocation ArgumentToContactParameter(int* kind, const std::string& part1, const std::string& part2,
                                             const std::string& part3, const std::string& /*part4*/, int* integerValue,
                                             int accessMode, const std::string& commandLine,
                                             const std::string& /*valueText*/) {
    *integerValue = -1;
    const char side = part1.size() > 7 ? static_cast<char>(std::tolower(static_cast<unsigned char>(part1[7]))) : '\0';
    if (side != 'l' && side != 'r')
        return RefusedWith(kind, CONTACT_TITLE, commandLine, "contact side not recognised" + part1);
    ContactParameters& c = side == 'l' ? zonnecel.leftContact : zonnecel.rightContact;
    const bool set = accessMode == SET;
    if (Begins(part2, "sn")) return At(kind, CELL_KIND_REAL, &c.Sn);
    if (Begins(part2, "sp")) return At(kind, CELL_KIND_REAL, &c.Sp);
    if (Begins(part2, "work")) return At(kind, CELL_KIND_REAL, &c.Fi_m);
    if (Begins(part2, "flat")) {
        if (part3.empty()) return Integer(kind, integerValue, &c.flatband, c.flatband);
        if (Begins(part3, "off")) return Integer(kind, integerValue, &c.flatband, 0);
        if (Begins(part3, "on")) return Integer(kind, integerValue, &c.flatband, 1);
        if (Begins(part3, "always")) return Integer(kind, integerValue, &c.recalculate, 1);
        if (Begins(part3, "first")) return Integer(kind, integerValue, &c.recalculate, 0);
        return RefusedWith(kind, "Error whilst processing set/get flatband command in script", commandLine,
                           "Argument not recognised: " + part3);
    }
    if (Begins(part2, "tunneling")) {
        if (Begins(part3, "off")) return Integer(kind, integerValue, &c.tunnelingToContact, 0);
        if (Begins(part3, "on")) return Integer(kind, integerValue, &c.tunnelingToContact, 1);
        if (Begins(part3, "me")) return At(kind, CELL_KIND_REAL, &c.me);
        if (Begins(part3, "mh")) return At(kind, CELL_KIND_REAL, &c.mh);
        return RefusedWith(kind, "Error whilst processing set/get contact tunneling command in script", commandLine,
                           "Argument not recognised: " + part3);
    }
    if (Begins(part2, "optical")) {
        if (part3.empty()) return Integer(kind, integerValue, &c.opticalFilter, c.opticalFilter);
        if (Begins(part3, "off")) return Integer(kind, integerValue, &c.opticalFilter, 0);
        if (Begins(part3, "on")) return Integer(kind, integerValue, &c.opticalFilter, 1);
        CellFieldLocation location;
        if (Begins(part3, "trans"))
            location = Integer(kind, integerValue, &c.transmission, 1);
        else if (Begins(part3, "refl"))
            location = Integer(kind, integerValue, &c.transmission, 0);
        else if (Begins(part3, "value")) {
            location = At(kind, CELL_KIND_REAL, &c.filterValue);
            if (set) location.alsoSet(&c.wavelengthIndependent, 1);
        } else if (Begins(part3, "file")) {
            location = Text(kind, &c.filterfile, MAX_FILENAME_LENGTH);
            location.scriptFileNameWord = true;
            if (set) location.alsoSet(&c.wavelengthIndependent, 0);
        } else {
            return RefusedWith(kind, "Error whilst processing set/get contact.optical command in script", commandLine,
                               "Argument not recognised: " + part3);
        }
        if (set) location.alsoSet(&c.opticalFilter, 1);
        return location;
    }
    return RefusedWith(kind, CONTACT_TITLE, commandLine, "Argument not recognised" + part2 + "." + part3);
}

// ---- interfaces ----------------------------------------------------------------------------

namespace {

constexpr const char* IFDEFECT_TITLE = "Error whilst processing set/get IF defect command in script";

// The keywords of one interface defect.
CellFieldLocation InterfaceDefect(int* kind, InterfaceRecombinationParameters& d, const std::string& part3,
                                  const std::string& part4, int* integerValue, int accessMode,
                                  const std::string& commandLine) {
    const bool set = accessMode == SET;
    EnergyDistribution& e = d.energydistribution;
    if (set) {
        const int type = DistributionOfKeyword(part3);
        if (type >= 0) {
            if (IsDistributed(type) && !(e.Ekar > 0.0))
                return RefusedWith(kind, SET_TITLE, commandLine, NOT_POSITIVE_ECHAR);
            e.type = type;
            DeterminePeakToTotal(&e);
            return Nothing(kind);
        }
    }
    if (!set && Begins(part3, "energydistribution")) return Integer(kind, integerValue, &e.type, -1);
    if (set && Begins(part3, "neutral")) {
        d.defecttype = 0;
        return Nothing(kind);
    }
    if (set && Begins(part3, "singledonor")) {
        d.defecttype = 2;
        return Nothing(kind);
    }
    if (set && Begins(part3, "singleacceptor")) {
        d.defecttype = 1;
        return Nothing(kind);
    }
    if (!set && Begins(part3, "chargetype")) return Integer(kind, integerValue, &d.defecttype, -1);
    if (set) {
        static constexpr std::array<std::pair<const char*, int>, 7> references{{{"aboveHighestEV", 3},
                                                                                {"aboveEVLEFT", 7},
                                                                                {"aboveEVRIGHT", 8},
                                                                                {"belowLowestEC", 4},
                                                                                {"aboveEiLeft", 5},
                                                                                {"aboveEiRight", 6},
                                                                                {"aboveEiGap", 9}}};
        for (const auto& [keyword, reference] : references) {
            if (Begins(part3, keyword)) {
                e.reference = reference;
                return Nothing(kind);
            }
        }
    }
    if (!set && Begins(part3, "referencelevel")) return Integer(kind, integerValue, &e.reference, -1);
    if (set && Begins(part3, "Et")) return At(kind, CELL_KIND_REAL, &e.Et);
    if (Begins(part3, "Echar")) {
        CellFieldLocation location = At(kind, CELL_KIND_REAL, &e.Ekar);
        if (set) {
            location.mustBePositive = true;
            location.ratioOf = &e;
        }
        return location;
    }
    if (Begins(part3, "capture")) {
        if (set) {
            double v = 0.0;
            if (!ReadSetNumber(ValueOfLine(commandLine), commandLine, v)) return Refused(kind);
            if (Begins(part4, "electron")) d.sigma_nleft = d.sigma_nright = v;
            if (Begins(part4, "hole")) d.sigma_pleft = d.sigma_pright = v;
            return Nothing(kind);
        }
        if (Begins(part4, "electron")) return At(kind, CELL_KIND_REAL, &d.sigma_nright);
        if (Begins(part4, "hole")) return At(kind, CELL_KIND_REAL, &d.sigma_pright);
        return RefusedWith(kind, IFDEFECT_TITLE, commandLine, "Argument not recognised: " + part4);
    }
    if (Begins(part3, "Ntotal")) {
        if (!set) return At(kind, CELL_KIND_REAL, &d.Ntotal);
        double v = 0.0;
        if (!ReadSetNumber(ValueOfLine(commandLine), commandLine, v)) return Refused(kind);
        if (!std::isfinite(e.peaktototal))
            return RefusedWith(kind, SET_TITLE, commandLine, "The peak-to-total ratio of the defect is not finite");
        d.Ntotal = v;
        d.N = v * e.peaktototal;
        return Nothing(kind);
    }
    if (Begins(part3, "Npeak")) {
        if (!set) return At(kind, CELL_KIND_REAL, &d.N);
        double v = 0.0;
        if (!ReadSetNumber(ValueOfLine(commandLine), commandLine, v)) return Refused(kind);
        if (!UsableRatio(e.peaktototal))
            return RefusedWith(kind, SET_TITLE, commandLine, "The peak-to-total ratio of the defect must be positive");
        d.N = v;
        d.Ntotal = v / e.peaktototal;
        return Nothing(kind);
    }
    if (Begins(part3, "tunneling")) {
        if (Begins(part4, "off")) return Integer(kind, integerValue, &d.tunnelingToTrap, 0);
        if (Begins(part4, "on")) return Integer(kind, integerValue, &d.tunnelingToTrap, 1);
        if (Begins(part4, "me")) return At(kind, CELL_KIND_REAL, &d.me);
        if (Begins(part4, "mh")) return At(kind, CELL_KIND_REAL, &d.mh);
        return RefusedWith(kind, "Error whilst processing set/get IF defect tunneling command in script", commandLine,
                           "Argument not recognised: " + part4);
    }
    return RefusedWith(kind, IFDEFECT_TITLE, commandLine, "Argument not recognised: " + part3);
}

int LayerCount() { return std::clamp(zonnecel.numberoflayers, 0, MAX_NUM_LAYERS); }

}  // namespace

CellFieldLocation ArgumentToInterfaceParameter(int* kind, const std::string& part1, const std::string& part2,
                                               const std::string& part3, const std::string& part4, int* integerValue,
                                               int accessMode, const std::string& commandLine, int* refresh) {
    *integerValue = -1;
    const int interfaces = std::max(LayerCount() - 1, 0);
    const int number = NumberInPart(part1);
    if (number < 1 || number > interfaces)
        return RefusedWith(kind, SETGET_TITLE, commandLine,
                           ui::Format("Interface number %i should be positive and < %i", number, interfaces));
    InterfaceParameters& f = zonnecel.interface[static_cast<std::size_t>(number - 1)];
    if (Begins(part2, "name")) {
        if (accessMode == SET) *refresh = 1;
        return Text(kind, &f.interfacename, MAX_LAYERNAME_LENGTH);
    }
    if (Begins(part2, "IBtunneling")) {
        if (Begins(part3, "off")) return Integer(kind, integerValue, &f.IBtunneling, 0);
        if (Begins(part3, "on")) return Integer(kind, integerValue, &f.IBtunneling, 1);
        if (Begins(part3, "me")) return At(kind, CELL_KIND_REAL, &f.me);
        if (Begins(part3, "mh")) return At(kind, CELL_KIND_REAL, &f.mh);
        return RefusedWith(kind, "Error whilst processing set/get intraband tunneling command in script", commandLine,
                           "Argument not recognised: " + part3);
    }
    if (Begins(part2, "IFdefect")) {
        const int defects = std::clamp(f.numberofIFdefects, 0, MAX_NUM_IFDEFECTS);
        const int k = NumberInPart(part2);
        if (k < 1 || k > defects)
            return RefusedWith(kind, "Error whilst processing set/get interface defect command in script", commandLine,
                               ui::Format("IF defect number %i out of range (should be >0 and <= %i)", k, defects));
        return InterfaceDefect(kind, f.IFdefect[static_cast<std::size_t>(k - 1)], part3, part4, integerValue,
                               accessMode, commandLine);
    }
    return RefusedWith(kind, "Error whilst processing set/get interface command in script", commandLine,
                       "Argument not recognised: " + part2 + "." + part3);
}

// ---- layers --------------------------------------------------------------------------------

namespace {

// The graded properties of a layer by their keywords, in the order they are tried.
Profile* GradedProperty(LayerParameters& layer, const std::string& part2) {
    MaterialParameters& m = layer.material;
    const std::array<std::pair<const char*, Profile*>, 12> properties{{{"composition", &layer.composition},
                                                                       {"Eg", &m.Eg},
                                                                       {"chi", &m.chi},
                                                                       {"epsilon", &m.eps},
                                                                       {"NC", &m.Nc},
                                                                       {"NV", &m.Nv},
                                                                       {"vthn", &m.v_th_n},
                                                                       {"vthp", &m.v_th_p},
                                                                       {"mun", &m.mu_n},
                                                                       {"mup", &m.mu_p},
                                                                       {"NA", &m.Na},
                                                                       {"ND", &m.Nd}}};
    for (const auto& [keyword, profile] : properties)
        if (Begins(part2, keyword)) return profile;
    return nullptr;
}

Profile* RecombinationProperty(LayerParameters& layer, const std::string& part2) {
    MaterialParameters& m = layer.material;
    if (Begins(part2, "radiative")) return &m.K_rad;
    if (Begins(part2, "Augern")) return &m.c_n_auger;
    if (Begins(part2, "Augerp")) return &m.c_p_auger;
    return nullptr;
}

// An absorption submodel by its third-part name: model number and parameter keywords.
struct SubmodelKeywords {
    const char* name;
    int number;
    std::array<const char*, 4> parameters;
};
constexpr std::array<SubmodelKeywords, 6> SUBMODELS{{
    {"background", ABSMODEL_BACKGROUND, {"alpha_background", nullptr, nullptr, nullptr}},
    {"Egstep", ABSMODEL_CONSTANT, {"alpha_constant", nullptr, nullptr, nullptr}},
    {"Egsqrt", ABSMODEL_SQRT, {"alpha0", "beta0", nullptr, nullptr}},
    {"power1", ABSMODEL_POWER1, {"alpha1", "beta1", "Eg1", "exponent1"}},
    {"power2", ABSMODEL_POWER2, {"alpha2", "beta2", "Eg2", "exponent2"}},
    {"subbandgap", ABSMODEL_TAIL, {"E0", nullptr, nullptr, nullptr}},
}};

CellFieldLocation Absorption(int* kind, LayerParameters& layer, const std::string& part2, const std::string& part3,
                             const std::string& part4, int* integerValue, int accessMode,
                             const std::string& commandLine) {
    const bool set = accessMode == SET;
    LayerAbsorption& a = layer.material.absorption;
    if (Begins(part2, "absorptionfile")) {
        CellFieldLocation location;
        if (Begins(part2, "absorptionfileB")) {
            location = Text(kind, &a.absorptionfileB, MAX_FILENAME_LENGTH);
            if (set) location.alsoSet(&a.absorptionsourceB, 1);
        } else if (Begins(part2, "absorptionfileA")) {
            location = Text(kind, &a.absorptionfileA, MAX_FILENAME_LENGTH);
            if (set) location.alsoSet(&a.absorptionsourceA, 1);
        } else {
            return Nothing(kind);
        }
        return location;
    }
    if (Begins(part2, "absorptionmodel")) {
        AbsorptionModel* model = nullptr;
        int* source = nullptr;
        if (Begins(part2, "absorptionmodelA")) {
            model = &a.absorptionmodelA;
            source = &a.absorptionsourceA;
        } else if (Begins(part2, "absorptionmodelB")) {
            model = &a.absorptionmodelB;
            source = &a.absorptionsourceB;
        } else {
            return Nothing(kind);
        }
        if (part3.empty() || Begins(part3, "on")) return set ? Integer(kind, integerValue, source, 0) : Nothing(kind);
        if (Begins(part3, "of")) return Integer(kind, integerValue, source, 1);
        for (const SubmodelKeywords& s : SUBMODELS) {
            if (!Begins(part3, s.name)) continue;
            const int index =
                std::clamp(AbsorptionModelNumberToAbsorptionIndex(s.number), 0, NUMBER_OF_ABSORPTION_SUBMODELS - 1);
            ModelParameters& sub = model->submodels[static_cast<std::size_t>(index)];
            CellFieldLocation location;
            *kind = CELL_KIND_NONE;
            if (set) location = Integer(kind, integerValue, &sub.inuse, Begins(part4, "of") ? 0 : 1);
            for (std::size_t p = 0; p < s.parameters.size(); ++p) {
                if (s.parameters[p] != nullptr && Begins(part4, s.parameters[p])) {
                    *integerValue = -1;
                    return At(kind, CELL_KIND_REAL, &sub.values[p]);
                }
            }
            return location;
        }
        return Nothing(kind);
    }
    CellFieldLocation location;
    if (Begins(part3, "A")) {
        location = At(kind, CELL_KIND_REAL, &a.traditionalA_pureA);
        if (set) location.alsoSet(&a.absorptionsourceA, 0);
    } else if (Begins(part3, "B")) {
        location = At(kind, CELL_KIND_REAL, &a.traditionalB_pureA);
        if (set) location.alsoSet(&a.absorptionsourceA, 0);
    } else if (Begins(part3, "file")) {
        location = Text(kind, &a.absorptionfileA, MAX_FILENAME_LENGTH);
        if (set) location.alsoSet(&a.absorptionsourceA, 1);
    } else {
        return RefusedWith(kind,
                           "Error whilst processing traditional (VELDO<=3.3.06) set/get layer.absorptioncommand in "
                           "script",
                           commandLine, "Argument not recognised" + part3);
    }
    return location;
}

}  // namespace

CellFieldLocation ArgumentToLayerParameter(int* kind, const std::string& part1, const std::string& part2,
                                           const std::string& part3, const std::string& part4, int* integerValue,
                                           int accessMode, const std::string& commandLine,
                                           const std::string& /*valueText*/, int* refresh) {
    *integerValue = -1;
    *refresh = 0;
    const int layers = LayerCount();
    const int number = NumberInPart(part1);
    if (number < 1 || number > layers)
        return RefusedWith(kind, SETGET_TITLE, commandLine,
                           ui::Format("Layer number %i should be positive and < %i", number, layers));
    LayerParameters& layer = zonnecel.layer[static_cast<std::size_t>(number - 1)];
    if (Begins(part2, "defect"))
        return ArgumentToDefectParameter(&layer, kind, part2, part3, part4, accessMode, commandLine);
    if (Begins(part2, "metadefect"))
        return ArgumentToMetaDefectParameter(&layer, kind, part2, part3, part4, accessMode, commandLine);
    if (Begins(part2, "name")) {
        if (accessMode == SET) *refresh = 1;
        return Text(kind, &layer.name, MAX_LAYERNAME_LENGTH);
    }
    if (Begins(part2, "thickness")) return At(kind, CELL_KIND_REAL, &layer.material.d);
    if (Profile* graded = GradedProperty(layer, part2)) return Graded(kind, *graded, part3, accessMode);
    if (Begins(part2, "tunneling")) {
        MaterialParameters& m = layer.material;
        if (Begins(part3, "off")) return Integer(kind, integerValue, &m.TunnelingInLayer, 0);
        if (Begins(part3, "on")) return Integer(kind, integerValue, &m.TunnelingInLayer, 1);
        // The masses take the value rule of graded properties; their grading file is not named.
        if (Begins(part3, "me")) return Graded(kind, m.Massn, std::string(), accessMode);
        if (Begins(part3, "mh")) return Graded(kind, m.Massp, std::string(), accessMode);
        return RefusedWith(kind, "Error whilst processing set/get layer tunneling command in script", commandLine,
                           "Argument not recognised: " + part3);
    }
    if (Profile* graded = RecombinationProperty(layer, part2)) return Graded(kind, *graded, part3, accessMode);
    if (Begins(part2, "absorption"))
        return Absorption(kind, layer, part2, part3, part4, integerValue, accessMode, commandLine);
    return RefusedWith(kind, "Error whilst processing set/get layer command in script", commandLine,
                       "Argument not recognised: " + part2);
}

// ---- bulk defects and metastable transitions -----------------------------------------------

namespace {

constexpr const char* BULK_TITLE = "Error whilst processing set/get bulkdefect command in script";

int LevelCount(const std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>& defect) {
    return std::clamp(defect[0].numberoflevels, 1, MAX_NUM_LEVELS);
}

bool TakesPartInMetastableTransition(const BulkRecombinationParameters& first) {
    return first.metaTransition >= 0 && first.metaTransition < MAX_NUM_METATRANSITIONS;
}

}  // namespace

CellFieldLocation ArgumentToDefectParameter(LayerParameters* layer, int* kind, const std::string& part2,
                                            const std::string& part3, const std::string& part4, int accessMode,
                                            const std::string& commandLine) {
    *kind = CELL_KIND_NONE;
    const bool set = accessMode == SET;
    const int defects = std::clamp(layer->srhteller, 0, MAX_NUM_DEFECTS);
    const int k = NumberInPart(part2);
    if (k < 1 || k > defects)
        return RefusedWith(kind, SETGET_TITLE, commandLine,
                           ui::Format("Defect number %i out of range (should be >0 and <= %i)", k, defects));
    auto& defect = layer->srh[static_cast<std::size_t>(k - 1)];
    const int levels = LevelCount(defect);
    const auto each = [&](auto&& change) {
        for (int j = 0; j < levels; ++j) change(defect[static_cast<std::size_t>(j)]);
    };
    BulkRecombinationParameters& first = defect[0];
    int unused = -1;
    const auto value = [&](double& v) { return ReadSetNumber(ValueOfLine(commandLine), commandLine, v); };

    if (set) {
        const int type = DistributionOfKeyword(part3);
        if (type >= 0) {
            if (IsDistributed(type))
                for (int j = 0; j < levels; ++j)
                    if (!(defect[static_cast<std::size_t>(j)].energydistribution.Ekar > 0.0))
                        return RefusedWith(kind, SET_TITLE, commandLine, NOT_POSITIVE_ECHAR);
            each([&](BulkRecombinationParameters& l) {
                l.energydistribution.type = type;
                DeterminePeakToTotal(&l.energydistribution);
            });
            return Nothing(kind);
        }
    }
    if (!set && Begins(part3, "energydistribution")) return Integer(kind, &unused, &first.energydistribution.type, -1);
    if (set) {
        // Charge keywords: defect type and the level kinds of the first two level records.
        struct Charge {
            const char* keyword;
            int type;
            int kind0;
            int kind1;  // -1: the same as kind0 on every level
        };
        static constexpr std::array<Charge, 6> charges{
            {{"neutral", DEFTYPE_NEUTRAL, DEFLEVTYPE_NEUTRAL, -1},
             {"singledonor", DEFTYPE_DONOR, DEFLEVTYPE_PLUS_0, -1},
             {"doubledonor", DEFTYPE_DOUBLEDONOR, DEFLEVTYPE_PLUS_0, DEFLEVTYPE_2PLUS_PLUS},
             {"singleacceptor", DEFTYPE_ACCEPTOR, DEFLEVTYPE_0_MIN, -1},
             {"doubleacceptor", DEFTYPE_DOUBLEACCEPTOR, DEFLEVTYPE_MIN_2MIN, DEFLEVTYPE_0_MIN},
             {"amphoteric", DEFTYPE_AMPHOTERIC, DEFLEVTYPE_0_MIN, DEFLEVTYPE_PLUS_0}}};
        for (const Charge& c : charges) {
            if (!Begins(part3, c.keyword)) continue;
            each([&](BulkRecombinationParameters& l) {
                l.defecttype = c.type;
                if (c.kind1 < 0) l.aard = c.kind0;
            });
            if (c.kind1 >= 0) {
                defect[0].aard = c.kind0;
                defect[1].aard = c.kind1;
            }
            return Nothing(kind);
        }
    }
    if (!set && Begins(part3, "chargetype")) return Integer(kind, &unused, &first.defecttype, -1);
    if (set) {
        static constexpr std::array<std::pair<const char*, int>, 3> references{
            {{"aboveEV", EREF_ABOVE_EV}, {"belowEC", EREF_BELOW_EC}, {"aboveEi", EREF_ABOVE_EI}}};
        for (const auto& entry : references) {
            if (!Begins(part3, entry.first)) continue;
            const int reference = entry.second;
            each([&](BulkRecombinationParameters& l) { l.energydistribution.reference = reference; });
            return Nothing(kind);
        }
    }
    if (!set && Begins(part3, "referencelevel")) return Integer(kind, &unused, &first.energydistribution.reference, -1);
    if (Begins(part3, "Et")) {
        if (!set) return At(kind, CELL_KIND_REAL, &first.energydistribution.Et);
        double v = 0.0;
        if (!value(v)) return Refused(kind);
        each([&](BulkRecombinationParameters& l) { l.energydistribution.Et = v; });
        return Nothing(kind);
    }
    if (Begins(part3, "Echar")) {
        if (!set) return At(kind, CELL_KIND_REAL, &first.energydistribution.Ekar);
        double v = 0.0;
        if (!value(v)) return Refused(kind);
        if (!(v > 0.0)) return RefusedWith(kind, SET_TITLE, commandLine, NOT_POSITIVE_ECHAR);
        each([&](BulkRecombinationParameters& l) {
            l.energydistribution.Ekar = v;
            DeterminePeakToTotal(&l.energydistribution);
        });
        return Nothing(kind);
    }
    if (Begins(part3, "capture")) {
        const bool electron = Begins(part4, "electron");
        const bool hole = !electron && Begins(part4, "hole");
        if (!set) {
            if (electron) return At(kind, CELL_KIND_REAL, &first.sigma_n);
            if (hole) return At(kind, CELL_KIND_REAL, &first.sigma_p);
            return RefusedWith(kind, BULK_TITLE, commandLine, "Argument not recognised: " + part4);
        }
        double v = 0.0;
        if (!value(v)) return Refused(kind);
        if (!electron && !hole) return Nothing(kind);
        each([&](BulkRecombinationParameters& l) { (electron ? l.sigma_n : l.sigma_p) = v; });
        SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(layer, k - 1);
        return Nothing(kind);
    }
    const bool ntotal = Begins(part3, "Ntotal");
    if (ntotal || Begins(part3, "Npeak")) {
        if (!set) {
            if (ntotal) return At(kind, CELL_KIND_REAL, &ReachedValue(first.Nt));
            return At(kind, CELL_KIND_REAL,
                      CellComputedValue{first.energydistribution.peaktototal * ReachedValue(first.Nt)});
        }
        if (TakesPartInMetastableTransition(first))
            return RefusedWith(kind, SET_TITLE, commandLine,
                               ui::Format("Defect number %i is part of a metastable mechanism: setting of %s of this "
                                          "defect is not allowed",
                                          k, ntotal ? "Ntotal" : "Npeak"));
        double v = 0.0;
        if (!value(v)) return Refused(kind);
        if (!ntotal)
            for (int j = 0; j < levels; ++j)
                if (!UsableRatio(defect[static_cast<std::size_t>(j)].energydistribution.peaktototal))
                    return RefusedWith(kind, SET_TITLE, commandLine,
                                       ui::Format("The peak-to-total ratio of level %i must be positive", j + 1));
        const int law = layer->composition.law;
        each([&](BulkRecombinationParameters& l) {
            WriteDensity(l.Nt, ntotal ? v : v / l.energydistribution.peaktototal, law);
        });
        return Nothing(kind);
    }
    return RefusedWith(kind, BULK_TITLE, commandLine, "Argument not recognised: " + part3);
}

CellFieldLocation ArgumentToMetaDefectParameter(LayerParameters* layer, int* kind, const std::string& part2,
                                                const std::string& part3, const std::string& /*part4*/, int accessMode,
                                                const std::string& commandLine) {
    *kind = CELL_KIND_NONE;
    const bool set = accessMode == SET;
    const int m = NumberInPart(part2);
    if (m < 1 || m > MAX_NUM_METATRANSITIONS)
        return RefusedWith(
            kind, SETGET_TITLE, commandLine,
            ui::Format("metadefect number %i out of range (should be >0 and <= %i)", m, MAX_NUM_METATRANSITIONS));
    MetaStableDefectParameters& t = layer->metadefect[static_cast<std::size_t>(m - 1)];
    int unused = -1;
    double v = 0.0;
    const auto value = [&]() { return ReadSetNumber(ValueOfLine(commandLine), commandLine, v); };
    if (Begins(part3, "allowmeta")) {
        if (!set) return Integer(kind, &unused, &t.allowmeta, -1);
        if (!value()) return Refused(kind);
        int whole = 0;
        if (!TruncateToInt(v, whole))
            return RefusedWith(kind, SET_TITLE, commandLine, "Value not recognised as a whole number");
        t.allowmeta = whole;
        return Nothing(kind);
    }
    if (set) {
        static constexpr std::array<std::pair<const char*, int>, 3> references{
            {{"aboveEV", EREF_ABOVE_EV}, {"belowEC", EREF_BELOW_EC}, {"aboveEi", EREF_ABOVE_EI}}};
        for (const auto& [keyword, reference] : references) {
            if (!Begins(part3, keyword)) continue;
            t.referencelevel = reference;
            return Nothing(kind);
        }
    }
    if (!set && Begins(part3, "referencelevel")) return Integer(kind, &unused, &t.referencelevel, -1);
    const std::array<std::pair<const char*, double*>, 5> energies{
        {{"E_TR", &t.Eact_TR}, {"E_EC", &t.Eact_EC}, {"E_EE", &t.Eact_EE}, {"E_HC", &t.Eact_HC}, {"E_HE", &t.Eact_HE}}};
    for (const auto& [keyword, field] : energies) {
        if (!Begins(part3, keyword)) continue;
        if (!set) return At(kind, CELL_KIND_REAL, field);
        if (!value()) return Refused(kind);
        *field = v;
        return Nothing(kind);
    }
    if (Begins(part3, "Ntotal")) {
        if (!set) return At(kind, CELL_KIND_REAL, &ReachedValue(t.NtProfile));
        if (!value()) return Refused(kind);
        WriteDensity(t.NtProfile, v, layer->composition.law);
        return Nothing(kind);
    }
    return RefusedWith(kind, BULK_TITLE, commandLine, "Argument not recognised: " + part3);
}

// ---- storing a set and returning a get -------------------------------------------------------

int SetValueToCellParameter(int kind, const CellFieldLocation& location, int integerValue, const std::string& valueText,
                            const std::string& commandLine, int refresh) {
    if (location.refused || !location.reached()) return location.refused ? -1 : 0;
    if (kind == CELL_KIND_INTEGER) {
        int* field = std::get_if<int*>(&location.field) ? *std::get_if<int*>(&location.field) : nullptr;
        if (field == nullptr) return 0;
        int whole = integerValue;
        if (integerValue < 0 && !ReadSetInteger(valueText, commandLine, whole)) return -1;
        *field = whole;
    } else if (kind == CELL_KIND_REAL) {
        double* field = std::get_if<double*>(&location.field) ? *std::get_if<double*>(&location.field) : nullptr;
        if (field == nullptr) return 0;
        double v = 0.0;
        if (!ReadSetNumber(valueText, commandLine, v)) return -1;
        if (location.mustBePositive && !(v > 0.0)) {
            Report(SET_TITLE, commandLine, NOT_POSITIVE_ECHAR);
            return -1;
        }
        *field = v;
    } else if (kind == CELL_KIND_TEXT) {
        const CellTextField* field = std::get_if<CellTextField>(&location.field);
        if (field == nullptr || field->text == nullptr) return 0;
        std::string text = valueText;
        RemoveCommentsFromValue(text);
        if (location.scriptFileNameWord && EqualsIgnoringCase(text, "filename")) text = ScriptFileName(theScript);
        if (text.size() > field->capacity) {
            Report(SET_TITLE, commandLine,
                   ui::Format("Text longer than %i characters: %s", static_cast<int>(field->capacity), text));
            return -1;
        }
        *field->text = text;
    } else {
        return 0;
    }
    for (int i = 0; i < location.switchCount; ++i) {
        const CellSwitchWrite& w = location.switches[static_cast<std::size_t>(i)];
        if (w.target != nullptr) *w.target = w.value;
    }
    if (location.ratioOf != nullptr) DeterminePeakToTotal(location.ratioOf);
    if (refresh != 0) {
        current_cell = zonnecel;
        prepare_celldef_panel(&zonnecel);
    }
    return 0;
}

int CellParameterValueToGetVariable(int kind, const CellFieldLocation& location, CellGetDestination destination,
                                    const std::string& argument, const std::string& target, ScriptState* script) {
    if (location.refused || !location.reached()) return location.refused ? -1 : 0;
    if (kind == CELL_KIND_INTEGER || kind == CELL_KIND_REAL) {
        double number = 0.0;
        if (int* const* i = std::get_if<int*>(&location.field))
            number = **i;
        else if (double* const* d = std::get_if<double*>(&location.field))
            number = **d;
        else if (const CellComputedValue* c = std::get_if<CellComputedValue>(&location.field))
            number = c->value;
        else
            return 0;
        if (double* const* out = std::get_if<double*>(&destination); out != nullptr && *out != nullptr) **out = number;
        return PostProcesValue(number, target, script, argument) < 0 ? -1 : 0;
    }
    if (kind == CELL_KIND_TEXT) {
        const CellTextField* field = std::get_if<CellTextField>(&location.field);
        if (field == nullptr || field->text == nullptr) return 0;
        std::string copy = *field->text;
        RemoveCommentsFromValue(copy);
        if (std::string* const* out = std::get_if<std::string*>(&destination); out != nullptr && *out != nullptr)
            **out = copy;
        SetScriptFileName(*script, copy);
    }
    return 0;
}
