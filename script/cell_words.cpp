/*
 * Holds the vocabulary of the dotted cell arguments as a tree of constant tables, in which a word
 * points to the table for the next part. MatchCellWord resolves one part against one table, so a
 * caller descends from CellFirstWords through the `next` of each match. CellFieldCombinations
 * walks the same tree and lists the set and get forms it allows, so a row added to a table shows
 * up in both. Matching is by beginning, blind to case, and the first match wins, which makes the
 * row order part of the meaning wherever one keyword begins another.
 */
#include "script/cell_words.h"

#include "model/defect.h"
#include "model/energy_distribution.h"
#include "optics/absorption_models.h"
#include "script/editor_tables.h"
#include "script/script_text.h"

namespace {

using enum CellWordId;
// Short names for modes and value types keep a table row readable on one line.
constexpr CellWordMode SET_ONLY = CellWordMode::SetOnly;
constexpr CellWordMode GET_ONLY = CellWordMode::GetOnly;
constexpr CellWordMode BOTH = CellWordMode::Both;
constexpr CellWordIndex NUMBERED = CellWordIndex::Number;

// Value types: a number set, a number got into a script scalar, a name or file name set, a text
// got (it becomes the script's file-name variable; the get takes no value), a set without value.
constexpr int NUMBER = VALUE_TYPE_NUMBER;
constexpr int SCALAR = VALUE_TYPE_SCRIPT_SCALAR;
constexpr int NAME = VALUE_TYPE_NAME;
constexpr int FILENAME = VALUE_TYPE_FILENAME;
constexpr int NONE = VALUE_TYPE_NONE;
constexpr int NOT = -1;

// A field that a set writes from a number and a get returns.
constexpr CellWord Number(const char* keyword, CellWordId id, int value = 0, const char* spelled = nullptr) {
    // Words that share an id are told apart by `value`. `spelled` gives the full word where the
    // keyword is just its beginning: "work" matches "workfunction" and shorter forms such as
    // "workf".
    return {.keyword = keyword, .id = id, .value = value, .setType = NUMBER, .getType = SCALAR, .spelled = spelled};
}
// A switch word: a set stores the word's value, a get returns the switch.
constexpr CellWord Fixed(const char* keyword, CellWordId id, int value, const char* spelled = nullptr) {
    // Words with the same id address the same switch, so a get through "on" and one through "off"
    // return the same number, not whether that word applies.
    return {.keyword = keyword, .id = id, .value = value, .setType = NONE, .getType = SCALAR, .spelled = spelled};
}
// A set-only word that stores its value in a field that the get word `readBack` returns.
constexpr CellWord SetWord(const char* keyword, CellWordId id, int value, const char* readBack, int readBackValue) {
    // Being set-only, such a word cannot be read back under its own name. `readBack` names the get
    // word to ask and `readBackValue` the number expected: after "gauss" the word
    // "energydistribution" should return ENERGYDISTR_GAUSS.
    return {.keyword = keyword,
            .id = id,
            .value = value,
            .mode = SET_ONLY,
            .setType = NONE,
            .readBack = readBack,
            .readBackValue = readBackValue};
}
constexpr CellWord GetWord(const char* keyword, CellWordId id) {
    // The counterpart of the set-only words: several of them store into one field, and this word
    // returns it.
    return {.keyword = keyword, .id = id, .mode = GET_ONLY, .getType = SCALAR};
}
// A word that only leads to the words of the next part.
constexpr CellWord Branch(const char* keyword, CellWordId id, std::span<const CellWord> next, int value = 0,
                          CellWordIndex index = CellWordIndex::None, const char* spelled = nullptr) {
    // No value type is given, so an argument that stops at this word is not offered as a form of
    // its own.
    return {.keyword = keyword, .id = id, .value = value, .next = next, .spelled = spelled, .index = index};
}
constexpr CellWord FileWord(const char* keyword, CellWordId id, int value = 0, const char* spelled = nullptr) {
    return {.keyword = keyword, .id = id, .value = value, .setType = FILENAME, .getType = NONE, .spelled = spelled};
}

// Shared by the tunneling words of contacts, layers, interfaces and interface defects; a change
// here alters the four of them.
constexpr CellWord SWITCH_AND_MASSES[] = {
    Fixed("off", Switch, 0),
    Fixed("on", Switch, 1),
    Number("me", ElectronMass),
    Number("mh", HoleMass),
};

// ---- contacts ----

constexpr CellWord FLAT_BAND[] = {
    Fixed("off", Switch, 0),
    Fixed("on", Switch, 1),
    Fixed("always", Recalculate, 1),
    Fixed("first", Recalculate, 0),
};

// Two separate switches live here: "on" and "off" turn the filter on or off, while "trans" (1) and
// "refl" (0) choose how its value or file is read.
constexpr CellWord OPTICAL_FILTER[] = {
    Fixed("off", Switch, 0),
    Fixed("on", Switch, 1),
    Fixed("trans", FilterMode, 1, "transmission"),
    Fixed("refl", FilterMode, 0, "reflection"),
    Number("value", FilterValue),
    FileWord("file", File),
};

constexpr CellWord CONTACT[] = {
    Number("sn", Sn),
    Number("sp", Sp),
    Number("work", WorkFunction, 0, "workfunction"),
    // Without a third part a get returns the switch; a set stores it unchanged.
    {.keyword = "flat", .id = FlatBand, .getType = SCALAR, .next = FLAT_BAND, .spelled = "flatband"},
    Branch("tunneling", Tunneling, SWITCH_AND_MASSES),
    {.keyword = "optical", .id = OpticalFilter, .getType = SCALAR, .next = OPTICAL_FILTER},
};

// ---- defects ----

constexpr CellWord CAPTURE[] = {
    Number("electron", Electron),
    Number("hole", Hole),
};

// In the set-only rows the stored value and the value read back are the same constant. The bulk
// table differs for charges: there "singleacceptor" stores the table index 3 but reads back as
// DEFTYPE_ACCEPTOR.
constexpr CellWord INTERFACE_DEFECT[] = {
    SetWord("singlelevel", Distribution, ENERGYDISTR_SINGLE, "energydistribution", ENERGYDISTR_SINGLE),
    SetWord("uniform", Distribution, ENERGYDISTR_UNIFORM, "energydistribution", ENERGYDISTR_UNIFORM),
    SetWord("gauss", Distribution, ENERGYDISTR_GAUSS, "energydistribution", ENERGYDISTR_GAUSS),
    SetWord("CBtail", Distribution, ENERGYDISTR_CBTAIL, "energydistribution", ENERGYDISTR_CBTAIL),
    SetWord("VBtail", Distribution, ENERGYDISTR_VBTAIL, "energydistribution", ENERGYDISTR_VBTAIL),
    GetWord("energydistribution", EnergyDistribution),
    SetWord("neutral", Charge, DEFTYPE_NEUTRAL, "chargetype", DEFTYPE_NEUTRAL),
    SetWord("singledonor", Charge, DEFTYPE_DONOR, "chargetype", DEFTYPE_DONOR),
    SetWord("singleacceptor", Charge, DEFTYPE_ACCEPTOR, "chargetype", DEFTYPE_ACCEPTOR),
    GetWord("chargetype", ChargeType),
    SetWord("aboveHighestEV", Reference, EREF_ABOVE_HIGHEST_EV, "referencelevel", EREF_ABOVE_HIGHEST_EV),
    SetWord("aboveEVLEFT", Reference, EREF_ABOVE_EV_LEFT, "referencelevel", EREF_ABOVE_EV_LEFT),
    SetWord("aboveEVRIGHT", Reference, EREF_ABOVE_EV_RIGHT, "referencelevel", EREF_ABOVE_EV_RIGHT),
    SetWord("belowLowestEC", Reference, EREF_BELOW_LOWEST_EC, "referencelevel", EREF_BELOW_LOWEST_EC),
    SetWord("aboveEiLeft", Reference, EREF_ABOVE_EI_LEFT, "referencelevel", EREF_ABOVE_EI_LEFT),
    SetWord("aboveEiRight", Reference, EREF_ABOVE_EI_RIGHT, "referencelevel", EREF_ABOVE_EI_RIGHT),
    SetWord("aboveEiGap", Reference, EREF_ABOVE_MIDGAP, "referencelevel", EREF_ABOVE_MIDGAP),
    GetWord("referencelevel", ReferenceLevel),
    // The level energy of an interface defect is set only.
    {.keyword = "Et", .id = Et, .mode = SET_ONLY, .setType = NUMBER},
    Number("Echar", Echar),
    Branch("capture", Capture, CAPTURE),
    Number("Ntotal", Ntotal),
    Number("Npeak", Npeak),
    Branch("tunneling", Tunneling, SWITCH_AND_MASSES),
};

// The charge words of a bulk defect; their values index the access's charge table.
constexpr CellWord BULK_DEFECT[] = {
    SetWord("singlelevel", Distribution, ENERGYDISTR_SINGLE, "energydistribution", ENERGYDISTR_SINGLE),
    SetWord("uniform", Distribution, ENERGYDISTR_UNIFORM, "energydistribution", ENERGYDISTR_UNIFORM),
    SetWord("gauss", Distribution, ENERGYDISTR_GAUSS, "energydistribution", ENERGYDISTR_GAUSS),
    SetWord("CBtail", Distribution, ENERGYDISTR_CBTAIL, "energydistribution", ENERGYDISTR_CBTAIL),
    SetWord("VBtail", Distribution, ENERGYDISTR_VBTAIL, "energydistribution", ENERGYDISTR_VBTAIL),
    GetWord("energydistribution", EnergyDistribution),
    SetWord("neutral", Charge, 0, "chargetype", DEFTYPE_NEUTRAL),
    SetWord("singledonor", Charge, 1, "chargetype", DEFTYPE_DONOR),
    SetWord("doubledonor", Charge, 2, "chargetype", DEFTYPE_DOUBLEDONOR),
    SetWord("singleacceptor", Charge, 3, "chargetype", DEFTYPE_ACCEPTOR),
    SetWord("doubleacceptor", Charge, 4, "chargetype", DEFTYPE_DOUBLEACCEPTOR),
    SetWord("amphoteric", Charge, 5, "chargetype", DEFTYPE_AMPHOTERIC),
    GetWord("chargetype", ChargeType),
    SetWord("aboveEV", Reference, EREF_ABOVE_EV, "referencelevel", EREF_ABOVE_EV),
    SetWord("belowEC", Reference, EREF_BELOW_EC, "referencelevel", EREF_BELOW_EC),
    SetWord("aboveEi", Reference, EREF_ABOVE_EI, "referencelevel", EREF_ABOVE_EI),
    GetWord("referencelevel", ReferenceLevel),
    Number("Et", Et),
    Number("Echar", Echar),
    Branch("capture", Capture, CAPTURE),
    Number("Ntotal", Ntotal),
    Number("Npeak", Npeak),
};

// The five energies share one id, and `value` 0 to 4 is the index that selects among them, so it
// must keep step with the code that uses it.
constexpr CellWord META_DEFECT[] = {
    {.keyword = "allowmeta", .id = AllowMeta, .setType = VALUE_TYPE_BINARY, .getType = SCALAR},
    SetWord("aboveEV", Reference, EREF_ABOVE_EV, "referencelevel", EREF_ABOVE_EV),
    SetWord("belowEC", Reference, EREF_BELOW_EC, "referencelevel", EREF_BELOW_EC),
    SetWord("aboveEi", Reference, EREF_ABOVE_EI, "referencelevel", EREF_ABOVE_EI),
    GetWord("referencelevel", ReferenceLevel),
    Number("E_TR", ActivationEnergy, 0),
    Number("E_EC", ActivationEnergy, 1),
    Number("E_EE", ActivationEnergy, 2),
    Number("E_HC", ActivationEnergy, 3),
    Number("E_HE", ActivationEnergy, 4),
    Number("Ntotal", Ntotal),
};

// ---- interfaces ----

constexpr CellWord INTERFACE[] = {
    {.keyword = "name", .id = Name, .setType = NAME, .getType = NONE},
    Branch("IBtunneling", IntrabandTunneling, SWITCH_AND_MASSES),
    Branch("IFdefect", InterfaceDefect, INTERFACE_DEFECT, 0, NUMBERED),
};

// ---- layers ----

// A graded property: its value, or (third part "file") its grading file.
constexpr CellWord GRADING_FILE[] = {FileWord("file", File)};
// The word carries value types and a next table, so it works at two depths: "layer1.Eg" takes or
// returns the number, "layer1.Eg.file" the file name.
constexpr CellWord GradedWord(const char* keyword, CellWordId id, int value) {
    return {.keyword = keyword, .id = id, .value = value, .setType = NUMBER, .getType = SCALAR, .next = GRADING_FILE};
}

// A submodel of an absorption model: a set without fourth part uses it, with "off" leaves it out;
// its parameters are numbers. The value of "on" and "off" is what a set of them stores.
constexpr CellWord SubmodelOff{.keyword = "of", .id = ModelOff, .value = 0, .setType = NONE, .spelled = "off"};
// Parameter numbers start again at 0 in each submodel table, so a number identifies a parameter
// only together with the submodel word before it.
constexpr CellWord BACKGROUND[] = {SubmodelOff, Number("alpha_background", SubmodelParameter, 0)};
constexpr CellWord CONSTANT[] = {SubmodelOff, Number("alpha_constant", SubmodelParameter, 0)};
constexpr CellWord SQUARE_ROOT[] = {SubmodelOff, Number("alpha0", SubmodelParameter, 0),
                                    Number("beta0", SubmodelParameter, 1)};
// The suffix is part of the keyword: "alpha1" is known under "power1" but not under "power2",
// although both stand for parameter 0 of their submodel.
constexpr CellWord POWER1[] = {SubmodelOff, Number("alpha1", SubmodelParameter, 0),
                               Number("beta1", SubmodelParameter, 1), Number("Eg1", SubmodelParameter, 2),
                               Number("exponent1", SubmodelParameter, 3)};
constexpr CellWord POWER2[] = {SubmodelOff, Number("alpha2", SubmodelParameter, 0),
                               Number("beta2", SubmodelParameter, 1), Number("Eg2", SubmodelParameter, 2),
                               Number("exponent2", SubmodelParameter, 3)};
constexpr CellWord TAIL[] = {SubmodelOff, Number("E0", SubmodelParameter, 0)};
// `value` carries the submodel. There is no get type, so a get has to go one part further, to
// "off" or to a parameter.
constexpr CellWord SubmodelWord(const char* keyword, int model, std::span<const CellWord> next) {
    return {.keyword = keyword, .id = Submodel, .value = model, .setType = NONE, .next = next};
}

// The absorption model of a pure material: without third part or with "on" a set makes the
// material take its absorption from the model, with "off" from its file (a get returns that).
constexpr CellWord ABSORPTION_MODEL[] = {
    {.keyword = "on", .id = ModelOn, .value = 0, .setType = NONE, .readBack = "off", .readBackValue = 0},
    {.keyword = "of", .id = ModelOff, .value = 1, .setType = NONE, .getType = SCALAR, .spelled = "off"},
    SubmodelWord("background", ABSMODEL_BACKGROUND, BACKGROUND),
    SubmodelWord("Egstep", ABSMODEL_CONSTANT, CONSTANT),
    SubmodelWord("Egsqrt", ABSMODEL_SQRT, SQUARE_ROOT),
    SubmodelWord("power1", ABSMODEL_POWER1, POWER1),
    SubmodelWord("power2", ABSMODEL_POWER2, POWER2),
    SubmodelWord("subbandgap", ABSMODEL_TAIL, TAIL),
};
// `value` is 0 for material A and 1 for B. The read-back is a dotted path because the state is
// returned by the "off" word one level down: choosing the model stores 0 there, choosing the file
// stores 1.
constexpr CellWord ModelWord(const char* keyword, int material, const char* readBack) {
    return {.keyword = keyword,
            .id = AbsorptionModel,
            .value = material,
            .setType = NONE,
            .next = ABSORPTION_MODEL,
            .readBack = readBack,
            .readBackValue = 0};
}

// The absorption of pure material A as the first versions of the program knew it.
constexpr CellWord TRADITIONAL_ABSORPTION[] = {
    Number("A", TraditionalA),
    Number("B", TraditionalB),
    FileWord("file", File),
};

// Order matters in this table. "name" must precede "NA", since blind to case it begins with it.
// The absorption words run from long to short: placed earlier, "absorptionfile" would catch
// "absorptionfileB", and "absorption" would catch them all. The two rows with value -1 match an
// argument that lacks the material letter; they give no value types and are no fields of their
// own.
constexpr CellWord LAYER[] = {
    Branch("defect", Defect, BULK_DEFECT, 0, NUMBERED),
    Branch("metadefect", MetaDefect, META_DEFECT, 0, NUMBERED),
    {.keyword = "name", .id = Name, .setType = NAME, .getType = NONE},
    Number("thickness", Thickness),
    GradedWord("composition", Graded, 0),
    GradedWord("Eg", Graded, 1),
    GradedWord("chi", Graded, 2),
    GradedWord("epsilon", Graded, 3),
    GradedWord("NC", Graded, 4),
    GradedWord("NV", Graded, 5),
    GradedWord("vthn", Graded, 6),
    GradedWord("vthp", Graded, 7),
    GradedWord("mun", Graded, 8),
    GradedWord("mup", Graded, 9),
    GradedWord("NA", Graded, 10),
    GradedWord("ND", Graded, 11),
    Branch("tunneling", Tunneling, SWITCH_AND_MASSES),
    GradedWord("radiative", Recombination, 0),
    GradedWord("Augern", Recombination, 1),
    GradedWord("Augerp", Recombination, 2),
    FileWord("absorptionfileB", AbsorptionFile, 1),
    FileWord("absorptionfileA", AbsorptionFile, 0),
    {.keyword = "absorptionfile", .id = AbsorptionFile, .value = -1},
    ModelWord("absorptionmodelA", 0, "absorptionmodelA.off"),
    ModelWord("absorptionmodelB", 1, "absorptionmodelB.off"),
    {.keyword = "absorptionmodel", .id = AbsorptionModel, .value = -1},
    Branch("absorption", Absorption, TRADITIONAL_ABSORPTION),
};

// The index kind tells what follows the keyword in the part: a side for contacts, as in
// "contactr", a number counted from 1 for layers and interfaces, as in "layer2".
constexpr CellWord FIRST[] = {
    Branch("contact", Contact, CONTACT, 0, CellWordIndex::Side),
    Branch("layer", Layer, LAYER, 0, NUMBERED),
    Branch("interface", Interface, INTERFACE, 0, NUMBERED),
};

// The literals equal CELL_ACCESS_SET (4) and CELL_ACCESS_GET (3). A word for both modes acts
// whatever the access mode is.
bool Acts(CellWordMode mode, int accessMode) {
    if (mode == SET_ONLY) return accessMode == 4;
    if (mode == GET_ONLY) return accessMode == 3;
    return true;
}

// Goes depth first through the tables. `path` holds the words from the first part down to the
// current one and is shared by the whole recursion; a word without a next table ends it, since its
// span is empty.
void Walk(std::span<const CellWord> words, std::vector<const CellWord*>& path, std::vector<CellFieldCombination>& out) {
    for (const CellWord& w : words) {
        path.push_back(&w);
        for (const auto& [command, type] : {std::pair{"set", w.setType}, std::pair{"get", w.getType}}) {
            // A negative type means that the word has no form for this command. A graded word such
            // as "Eg" therefore gives a set and a get of its own, and its "file" word two more.
            if (type < 0) continue;
            CellFieldCombination c;
            c.command = command;
            c.valueType = type;
            // The path is copied, because the shared one changes as the walk goes on. The pointers
            // stay valid since they refer to the constant tables.
            c.words = path;
            for (const CellWord* p : path) c.parts.emplace_back(p->shown());
            out.push_back(std::move(c));
        }
        // Done for words with value types too, as a word can be a field and a branch at once.
        Walk(w.next, path, out);
        // Restores the path for the next word of this table; without it siblings would appear as
        // parts of one another.
        path.pop_back();
    }
}

}  // namespace

// The span refers to a table with static storage, so callers may keep it and the pointers into it.
std::span<const CellWord> CellFirstWords() { return FIRST; }

// A word that does not act in the access mode is passed over and the search goes on: a get of
// "gauss" finds nothing, while a set finds its row. The caller continues with the `next` table of
// the word returned and must expect a null pointer for an unknown part.
const CellWord* MatchCellWord(std::span<const CellWord> words, const std::string& part, int accessMode) {
    for (const CellWord& w : words)
        if (Acts(w.mode, accessMode) && BeginsWithKeyword(part, w.keyword)) return &w;
    return nullptr;
}

// Builds the list anew at each call, in table order with the set form before the get form of a
// word. An entry keeps the table words beside the printable parts, so index kind and read-back
// word can still be looked up from it.
std::vector<CellFieldCombination> CellFieldCombinations() {
    std::vector<CellFieldCombination> out;
    std::vector<const CellWord*> path;
    Walk(FIRST, path, out);
    return out;
}
