// The words of the set and get commands' cell-field arguments, as one tree: the first parts
// ("contact", "layer", "interface") and, under each word, the words that the next part may take.
// The cell-field access (script/cell_access.cpp) matches an argument's parts against this tree, and
// the script editor's language description lists every combination it names, so the two cannot
// drift apart.
#pragma once

#include <span>
#include <string>
#include <vector>

// What a word does; the access turns it into the field it reaches.
enum class CellWordId : int {
    Contact,
    Layer,
    Interface,
    // contacts
    Sn,
    Sp,
    WorkFunction,
    FlatBand,
    OpticalFilter,
    FilterMode,  // value: 1 transmission, 0 reflection
    FilterValue,
    // switches and masses (contacts, layers, interfaces, interface defects)
    Tunneling,
    Switch,       // value: 0 off, 1 on
    Recalculate,  // value: the recalculate switch of a flat-band contact
    ElectronMass,
    HoleMass,
    File,
    Name,
    // interfaces
    IntrabandTunneling,
    InterfaceDefect,
    // defects of layers and interfaces, metastable transitions
    Distribution,  // value: the distribution type
    EnergyDistribution,
    Charge,  // value: index into the access's charge table
    ChargeType,
    Reference,  // value: the energy reference
    ReferenceLevel,
    Et,
    Echar,
    Capture,
    Electron,
    Hole,
    Ntotal,
    Npeak,
    AllowMeta,
    ActivationEnergy,  // value: 0 E_TR, 1 E_EC, 2 E_EE, 3 E_HC, 4 E_HE
    // layers
    Defect,
    MetaDefect,
    Thickness,
    Graded,           // value: index of the graded property
    Recombination,    // value: 0 radiative, 1 Auger electrons, 2 Auger holes
    AbsorptionFile,   // value: 0 pure material A, 1 pure material B, -1 neither
    AbsorptionModel,  // value: 0 pure material A, 1 pure material B, -1 neither
    ModelOn,
    ModelOff,
    Submodel,           // value: the absorption model number
    SubmodelParameter,  // value: index of the parameter
    Absorption,
    TraditionalA,
    TraditionalB,
};

// The mode in which a word is matched; in the other mode the following words are tried.
enum class CellWordMode : unsigned char { Both, SetOnly, GetOnly };

// How a part names its record: not at all, by a number ("layer2", "IFdefect3") or by a side
// letter right after the word ("contactl", "contactR").
enum class CellWordIndex : unsigned char { None, Number, Side };

// One word. A part matches it when the part begins with `keyword`, case ignored; the words of a
// list are tried in their order and the first match wins.
struct CellWord {
    const char* keyword = "";
    CellWordId id = CellWordId::Name;
    int value = 0;
    CellWordMode mode = CellWordMode::Both;
    // Value type (script/editor_tables.h) that "set" and "get" take when the argument ends with
    // this word; -1 when that command reaches nothing with it.
    int setType = -1;
    int getType = -1;
    // Words of the next part.
    std::span<const CellWord> next{};
    // The word as the editor proposes it, when longer than the keyword ("workfunction").
    const char* spelled = nullptr;
    CellWordIndex index = CellWordIndex::None;
    // A set that takes no value and reaches no readable field of its own: the argument (this
    // word's part replaced by `readBack`) whose get returns `readBackValue` after the set.
    const char* readBack = nullptr;
    int readBackValue = 0;

    const char* shown() const { return spelled != nullptr ? spelled : keyword; }
};

// The first parts of a cell-field argument.
std::span<const CellWord> CellFirstWords();

// The first word of `words` that `part` begins with (case ignored) and that acts in the access
// mode (3 get, 4 set); nullptr when none does.
const CellWord* MatchCellWord(std::span<const CellWord> words, const std::string& part, int accessMode);

// One combination the tree names: the command ("set" or "get"), the words of the argument's
// parts as the editor proposes them and the value type.
struct CellFieldCombination {
    std::string command;
    std::vector<std::string> parts;
    int valueType = 0;
    // The words themselves, first part first.
    std::vector<const CellWord*> words;
};

// Every combination, depth first in the tree's order: for each word its "set" then its "get".
std::vector<CellFieldCombination> CellFieldCombinations();
