// The batch parameters that the cells in use offer, level by level.
#include "batch/availability.h"

#include <algorithm>
#include <cstddef>

#include "batch/batch_codes.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/light_settings.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/profile.h"
#include "problemfiles/short_cell.h"
#include "problemfiles/definition_file.h"

// Works out which codes a batch parameter may have at each of its four levels for a given cell,
// where the choices at the upper levels decide what the lower ones offer. Each AvailableBP
// function fills one fixed-size list through Candidates, and CheckAvailability builds all four
// lists per cell and looks the codes up. It reads the cells from cellinfo, so SetShortCellInfoFor
// has to run first. The illumination choices depend on the global generation modes and the model
// table as well, not on the cell alone.
std::vector<ShortCellDefinition> cellinfo;

namespace {

// Appends codes to a candidate list; a list never grows past its room.
template <std::size_t N>
class Candidates {
public:
    // Wipes whatever the caller's array held and puts BP_ANY first, so a level that offers nothing
    // else still accepts BP_ANY. The count starts at 1 for that entry.
    explicit Candidates(std::array<int, N>& list) : list_(list) {
        list_.fill(-1);
        list_[0] = BP_ANY;
    }
    void Add(int code) {
        // Codes beyond the room of the list are dropped silently; the list sizes must cover the
        // longest case.
        if (count_ < N) list_[count_++] = code;
    }
    // Both ends are included, and a last below first adds nothing. Callers rely on this for empty
    // counts, such as 0 to -1 for a cell without layers.
    void AddRange(int first, int last) {
        for (int c = first; c <= last; ++c) Add(c);
    }
    // Drops every code added after the first `keep` entries.
    void TruncateTo(std::size_t keep) {
        // The freed places get -1 again because the lists are searched over their full size, and
        // the count is not passed on to the caller.
        for (std::size_t i = keep; i < count_; ++i) list_[i] = -1;
        count_ = std::min(count_, keep);
    }
    std::size_t Count() const { return count_; }

private:
    std::array<int, N>& list_;
    std::size_t count_ = 1;
};

constexpr int kLayerObjects = MAX_NUM_LAYERS;  // BP1 0 to 6
constexpr int kFirstInterfaceObject = 11;      // BP1 11 to 16

bool IsLayer(int bp1) { return bp1 >= 0 && bp1 < kLayerObjects; }
bool IsInterface(int bp1) { return bp1 >= kFirstInterfaceObject && bp1 < kFirstInterfaceObject + MAX_NUM_INTERFACES; }
bool IsIllumination(int bp1) { return bp1 == 20 || bp1 == 28; }

// Only meaningful for codes that pass IsIllumination: 28 follows the second generation mode, 20
// the first.
int GenerationModeOf(int bp1) { return bp1 == 28 ? secondGeneration_Mode : Generation_Mode; }

int Clamp(int value, int high) { return std::clamp(value, 0, high); }

// A profile without dependence counts as uniform.
int LawOf(const ShortProfile& p) { return p.dependence == DEPENDENCE_UNIFORM ? LAW_UNIFORM : p.law; }

// Parameters of the model that a level-3 model code selects; 0 for a code that selects none.
int ModelParameterCount(int bp3) {
    // A code has to pass both conversions, and the index is checked before the table is read. A
    // result of 0 makes the callers' ranges empty, so no parameter codes are offered.
    if (BP_ModelNumberToModelNumber(bp3) < 0) return 0;
    const int index = BP_ModelNumberToActualParametersIndex(bp3);
    if (index < 0 || index >= NUMBER_OF_MODELS) return 0;
    return Clamp(ActualModelParameters[index].nparameters, MAX_MODEL_PARAMETERS);
}

// The level-4 codes of a grading law beyond the sides or materials: `sides` is where those begin.
void AddLawCodes(Candidates<BP4_LIST_SIZE>& c, int law, std::size_t sides) {
    switch (law) {
        case LAW_PARABOLIC:
        case LAW_BETA:
        case LAW_ALPHA_INTERPOLATION:
        case LAW_PARABOLIC2:
        case LAW_DIFFUSION_ERFC:
            c.Add(3);
            c.Add(4);
            break;
        case LAW_EXPONENTIAL:
        case LAW_DIFFUSION_GAUSS:
            c.Add(3);
            c.Add(4);
            c.Add(7);
            break;
        case LAW_POWER: c.Add(3); break;
        case LAW_FROM_FILE:
            // A profile from a file has no side values, so those just added are removed: BP_ANY,
            // 5, 6 with `sides` 1 becomes BP_ANY, 8.
            c.TruncateTo(sides);
            c.Add(8);
            break;
        default: break;
    }
}

// The level-4 codes of a graded property of a layer.
void ProfileRule(Candidates<BP4_LIST_SIZE>& c, const ShortLayer& layer, const ShortProfile& profile) {
    const int law = LawOf(profile);
    if (law == LAW_UNIFORM) return;
    // A property that follows the composition does not vary in a layer whose composition is
    // uniform, so it offers no grading codes.
    if (profile.dependence == DEPENDENCE_COMPOSITION && layer.compositionLaw == LAW_UNIFORM) return;
    // Taken before the two side or material codes are added, so that AddLawCodes can remove
    // exactly those. An exponential law that does not depend on composition ends as BP_ANY, 5, 6,
    // 3, 4, 7.
    const std::size_t sides = c.Count();
    if (profile.dependence == DEPENDENCE_COMPOSITION) {
        c.Add(1);
        c.Add(2);
    } else {
        c.Add(5);
        c.Add(6);
    }
    AddLawCodes(c, law, sides);
}

// The level-4 codes of the composition of a layer.
void CompositionRule(Candidates<BP4_LIST_SIZE>& c, int law) {
    if (law == LAW_UNIFORM || law == LAW_UNIFORM_PURE_B) return;
    // One value describes this composition, so only the first of the two side codes is offered.
    if (law == LAW_UNIFORM_Y) {
        c.Add(5);
        return;
    }
    const std::size_t sides = c.Count();
    c.Add(5);
    c.Add(6);
    AddLawCodes(c, law, sides);
}

// Null tells AvailableBP4_Constants that the code is not one of these graded properties and that
// its other cases apply. The pointer leads into `layer` and is valid only as long as that is. A
// new graded property needs its code here and in LayerCodes.
const ShortProfile* GradedProfileOf(const ShortLayer& layer, int bp2) {
    switch (bp2) {
        case 9: return &layer.v_th_n;
        case 10: return &layer.v_th_p;
        case 11: return &layer.mu_n;
        case 12: return &layer.mu_p;
        case 13: return &layer.Nd;
        case 14: return &layer.Na;
        case 21: return &layer.K_rad;
        case 22: return &layer.c_n_auger;
        case 23: return &layer.c_p_auger;
        case 54: return &layer.Eg;
        case 55: return &layer.chi;
        case 56: return &layer.eps;
        case 57: return &layer.Nc;
        case 58: return &layer.Nv;
        default: return nullptr;
    }
}

// The number of levels of a defect is kept in its first level; it is limited to the room of the
// array before being used as a loop bound.
int LevelsOf(const ShortLayer& layer, int defect) {
    return Clamp(layer.srh[static_cast<std::size_t>(defect)][0].numberoflevels, MAX_NUM_LEVELS);
}

// A defect on either side of an active metastable pair counts as linked. BulkDefectCodes then
// withholds codes 3 and 4 for it, whose grading would come from the defect's own Nt.
bool LinkedByMetastable(const ShortLayer& layer, int defect) {
    for (const ShortMetaDefect& m : layer.metadefect)
        if (m.active == 1 && (m.DonorDefect == defect || m.AcceptorDefect == defect)) return true;
    return false;
}

void ContactCodes(Candidates<BP2_LIST_SIZE>& c, const ShortContact& contact) {
    c.Add(100);
    c.Add(101);
    if (contact.flatband == 0) c.Add(102);
    if (contact.tunnelingToContact != 0) {
        c.Add(107);
        c.Add(105);
        c.Add(106);
    }
    // The two filter kinds exclude each other. A contact with flatband 0, no tunnelling and a
    // wavelength-dependent filter offers 100, 101, 102 and 108.
    if (contact.opticalFilter != 0) {
        if (contact.wavelengthIndependent != 0) {
            c.Add(103);
            c.Add(104);
        } else {
            c.Add(108);
        }
    }
}

void LayerCodes(Candidates<BP2_LIST_SIZE>& c, const ShortLayer& layer) {
    // At most one composition code is offered: 29 for a composition from a file, 20 for another
    // non-uniform law, none for a uniform one.
    if (layer.compositionLaw == LAW_FROM_FILE)
        c.Add(29);
    else if (layer.compositionLaw != LAW_UNIFORM)
        c.Add(20);
    for (int code : {53, 40, 54, 55, 56, 57, 58, 9, 10, 11, 12, 21, 22, 23, 13, 14}) c.Add(code);
    if (layer.TunnelingInLayer != 0) {
        c.Add(26);
        c.Add(24);
        c.Add(25);
    }
    c.Add(layer.fromfileA == 0 ? 15 : 27);
    // The second absorption needs both a non-uniform composition and a non-uniform absorption law;
    // otherwise neither its code nor the law's code 19 is offered.
    if (layer.compositionLaw != LAW_UNIFORM && layer.absorptionLaw != LAW_UNIFORM) {
        c.Add(layer.fromfileB == 0 ? 16 : 28);
        c.Add(19);
    }
    // Defects use their own index as level-2 code: three defects give 0, 1 and 2, none gives an
    // empty range.
    c.AddRange(0, Clamp(layer.srhteller, MAX_NUM_DEFECTS) - 1);
    if (layer.metadefect[0].active == 1) c.Add(30);
    if (layer.metadefect[1].active == 1) c.Add(31);
}

void BulkDefectCodes(Candidates<BP3_LIST_SIZE>& c, const ShortLayer& layer, int defect) {
    const auto& levels = layer.srh[static_cast<std::size_t>(defect)];
    // The first level's distribution type decides for the whole defect.
    const bool distributed = levels[0].distributiontype != 0;
    if (!LinkedByMetastable(layer, defect)) {
        c.Add(3);
        if (distributed) c.Add(4);
    }
    c.Add(2);
    if (distributed) c.Add(5);
    c.Add(0);
    c.Add(1);
    // Collected over all levels before adding, so a group appears once however many levels use it.
    // One level with electron data from the model and another from a file give both 7 to 10 and
    // 29.
    bool electronsModel = false, electronsFile = false, holesModel = false, holesFile = false;
    for (int l = 0; l < LevelsOf(layer, defect); ++l) {
        const ShortLevel& level = levels[static_cast<std::size_t>(l)];
        if (level.optCaptElectronsEnabled != 0) {
            (level.optCaptElectronsFromModel != 0 ? electronsModel : electronsFile) = true;
        }
        if (level.optCaptHolesEnabled != 0) (level.optCaptHolesFromModel != 0 ? holesModel : holesFile) = true;
    }
    if (electronsModel) c.AddRange(7, 10);
    if (electronsFile) c.Add(29);
    if (holesModel) c.AddRange(11, 14);
    if (holesFile) c.Add(30);
}

void DefectLevelCodes(Candidates<BP4_LIST_SIZE>& c, const ShortLayer& layer, int defect, int bp3) {
    const int n = LevelsOf(layer, defect);
    // With a single level there is nothing to choose between, so only BP_ANY remains.
    if (n < 2) return;
    const auto& levels = layer.srh[static_cast<std::size_t>(defect)];
    for (int l = 0; l < n; ++l) {
        const ShortLevel& level = levels[static_cast<std::size_t>(l)];
        const bool electrons = level.optCaptElectronsEnabled == 1 && level.optCaptElectronsFromModel == 1;
        const bool holes = level.optCaptHolesEnabled == 1 && level.optCaptHolesFromModel == 1;
        // Codes 0 to 2 apply to every level, the optical ones only to levels that take that
        // capture from the model. The level keeps its index: if only levels 0 and 2 qualify, the
        // list gets 101 and 103, not 102.
        if ((bp3 >= 0 && bp3 <= 2) || (bp3 >= 7 && bp3 <= 10 && electrons) || (bp3 >= 11 && bp3 <= 14 && holes))
            c.Add(101 + l);
    }
}

}  // namespace

int isAvailable(int code, const int* list, int count) {
    if (list == nullptr) return 0;
    for (int i = 0; i < count; ++i)
        if (list[i] == code) return 1;
    return 0;
}

void AvailableBP1_Constants(const ShortCellDefinition& info, BP1List& list) {
    Candidates c(list);
    for (int code : {7, 8, 10, 17, 18, 9, 21, 19, 22, 23, 20, 25}) c.Add(code);
    if (CheckMETAModeShort(&info) == 1)
        for (int code : {26, 27, 28, 24}) c.Add(code);
    const int layers = Clamp(info.numberoflayers, MAX_NUM_LAYERS);
    c.AddRange(0, layers - 1);
    // Interface i lies between layers i and i + 1 and so needs more than i + 1 layers. Three
    // layers can offer 11 and 12, each only if defined.
    for (int i = 0; i < MAX_NUM_INTERFACES; ++i)
        if (layers > i + 1 && info.interface[static_cast<std::size_t>(i)].defined != 0)
            c.Add(kFirstInterfaceObject + i);
}

void AvailableBP2_Constants(const ShortCellDefinition& info, BP2List& list, int bp1) {
    Candidates c(list);
    if (IsLayer(bp1)) {
        LayerCodes(c, info.layer[static_cast<std::size_t>(bp1)]);
    } else if (bp1 == 7 || bp1 == 8) {
        ContactCodes(c, bp1 == 7 ? info.leftContact : info.rightContact);
    } else if (IsInterface(bp1)) {
        const ShortInterface& iface = info.interface[static_cast<std::size_t>(bp1 - kFirstInterfaceObject)];
        if (iface.defined == 0) return;
        // The upper end is 199 plus the number of defects: two give 200 and 201, none gives an
        // empty range.
        c.AddRange(200, 199 + Clamp(iface.numberofIFdefects, MAX_NUM_IFDEFECTS));
        for (int code : {205, 203, 204}) c.Add(code);
    } else if (IsIllumination(bp1)) {
        c.Add(300);
        // A mode other than 0 or 1 leaves only code 300.
        const int mode = GenerationModeOf(bp1);
        if (mode == 0)
            for (int code : {301, 302, 303, 304, 305, 307, 310}) c.Add(code);
        else if (mode == 1)
            for (int code : {301, 308, 311, 306}) c.Add(code);
    } else if (bp1 == 25) {
        for (int code : {400, 403, 402, 401}) c.Add(code);
    }
}

void AvailableBP3_Constants(const ShortCellDefinition& info, BP3List& list, int bp1, int bp2) {
    Candidates c(list);
    if (IsLayer(bp1)) {
        const ShortLayer& layer = info.layer[static_cast<std::size_t>(bp1)];
        if (bp2 >= 0 && bp2 < MAX_NUM_DEFECTS) {
            BulkDefectCodes(c, layer, bp2);
        } else if (bp2 == BP2_ABSORPTION_MODEL_A || bp2 == BP2_ABSORPTION_MODEL_B) {
            c.AddRange(61, 66);
        } else if (bp2 == 30 || bp2 == 31) {
            // Each nonzero flag withdraws one code, while 31 and 37 are offered regardless. The
            // flags are not in the order of the codes: flag 2 belongs to 32, flag 0 to 36.
            const auto& flags = layer.metadefect[static_cast<std::size_t>(bp2 - 30)].userdefinedEact;
            c.Add(31);
            if (flags[2] == 0) c.Add(32);
            if (flags[3] == 0) c.Add(33);
            if (flags[1] == 0) c.Add(34);
            if (flags[4] == 0) c.Add(35);
            if (flags[0] == 0) c.Add(36);
            c.Add(37);
        }
    } else if (IsInterface(bp1) && bp2 >= 200 && bp2 < 200 + MAX_NUM_IFDEFECTS) {
        const ShortInterface& iface = info.interface[static_cast<std::size_t>(bp1 - kFirstInterfaceObject)];
        const bool distributed = iface.IFdefect[static_cast<std::size_t>(bp2 - 200)].distributiontype != 0;
        c.Add(18);
        if (distributed) c.Add(28);
        c.Add(17);
        if (distributed) c.Add(19);
        for (int code : {15, 16, 22, 20, 21}) c.Add(code);
    } else if (IsIllumination(bp1)) {
        const int mode = GenerationModeOf(bp1);
        // The mode is not tested for 304 and 305. In mode 1 the level-2 list lacks both, so
        // CheckAvailability still refuses them.
        if (bp2 == 304) c.AddRange(23, 25);
        if (bp2 == 305) c.AddRange(26, 27);
        if (bp2 == 310 && mode == 0) c.AddRange(41, 45);
        if (bp2 == 311 && mode == 1) c.AddRange(51, 57);
    }
}

void AvailableBP4_Constants(const ShortCellDefinition& info, BP4List& list, int bp1, int bp2, int bp3) {
    Candidates c(list);
    if (bp1 == 10 || bp1 == 17) {
        if (CheckMETAModeShort(&info) == 1) {
            c.Add(10);
            c.Add(11);
        }
    } else if (bp1 == 26 || bp1 == 27) {
        c.Add(11);
    } else if (IsLayer(bp1)) {
        const ShortLayer& layer = info.layer[static_cast<std::size_t>(bp1)];
        if (const ShortProfile* profile = GradedProfileOf(layer, bp2)) {
            ProfileRule(c, layer, *profile);
        } else if (bp2 == 19) {
            // The absorption law is wrapped as a profile that depends on composition, so it gets
            // the material codes 1 and 2 under the same rules as other properties.
            ProfileRule(c, layer, ShortProfile{layer.absorptionLaw, DEPENDENCE_COMPOSITION});
        } else if (bp2 == 20) {
            CompositionRule(c, layer.compositionLaw);
        } else if (bp2 == 40) {
            // A uniform composition offers 1 alone, pure B offers 2 alone, and any other law
            // offers 1, 2 and 12.
            if (layer.compositionLaw != LAW_UNIFORM_PURE_B) c.Add(1);
            if (layer.compositionLaw != LAW_UNIFORM) c.Add(2);
            if (layer.compositionLaw != LAW_UNIFORM && layer.compositionLaw != LAW_UNIFORM_PURE_B) c.Add(12);
        } else if (bp2 == BP2_ABSORPTION_MODEL_A || bp2 == BP2_ABSORPTION_MODEL_B) {
            // A model with three parameters gives 301 to 303; an unknown model code gives none.
            c.AddRange(301, 300 + ModelParameterCount(bp3));
        } else if (bp2 == 30 || bp2 == 31) {
            if (bp3 == 37) ProfileRule(c, layer, layer.metadefect[static_cast<std::size_t>(bp2 - 30)].Nt);
        } else if (bp2 >= 0 && bp2 < MAX_NUM_DEFECTS) {
            // For the density codes the first level's profile stands for the whole defect; other
            // codes choose among the levels.
            if (bp3 == 3 || bp3 == 4)
                ProfileRule(c, layer, layer.srh[static_cast<std::size_t>(bp2)][0].Nt);
            else
                DefectLevelCodes(c, layer, bp2, bp3);
        }
    } else if (IsIllumination(bp1) && (bp2 == 310 || bp2 == 311)) {
        c.AddRange(201, 200 + ModelParameterCount(bp3));
    }
}

int CheckAvailability(int allDefinitions, int bp1, int bp2, int bp3, int bp4) {
    if (cellinfo.empty()) return 0;
    const int level4 = AbsorptionModelLevel4(bp2, bp4);
    // Without `allDefinitions` only the first cell is tested. Otherwise the parameter must be
    // offered by every cell, and the first that lacks a code at any level ends the test.
    const std::size_t tested = allDefinitions != 0 ? cellinfo.size() : 1;
    BP1List l1;
    BP2List l2;
    BP3List l3;
    BP4List l4;
    for (std::size_t k = 0; k < tested; ++k) {
        const ShortCellDefinition& info = cellinfo[k];
        AvailableBP1_Constants(info, l1);
        AvailableBP2_Constants(info, l2, bp1);
        AvailableBP3_Constants(info, l3, bp1, bp2);
        AvailableBP4_Constants(info, l4, bp1, bp2, bp3);
        if (isAvailable(bp1, l1.data(), BP1_LIST_SIZE) == 0 || isAvailable(bp2, l2.data(), BP2_LIST_SIZE) == 0 ||
            isAvailable(bp3, l3.data(), BP3_LIST_SIZE) == 0 || isAvailable(level4, l4.data(), BP4_LIST_SIZE) == 0)
            return 0;
    }
    return 1;
}

void SetShortCellInfoFor(const std::vector<std::string>& definitionPaths, bool vary) {
    const std::size_t n = vary && definitionPaths.size() > 1 ? definitionPaths.size() : 1;
    // Starts from blank definitions, so nothing of an earlier selection survives. Varying with no
    // paths leaves one blank entry and cell_for_batch as it was.
    cellinfo.assign(n, ShortCellDefinition{});
    if (vary) {
        if (definitionPaths.empty()) return;
        // The first file is read twice: in full into cell_for_batch, and in short form as the
        // first entry of cellinfo.
        ReadCeldefVariableFromDefFile(definitionPaths[0], &cell_for_batch);
        for (std::size_t i = 0; i < n; ++i) ReadShortCeldefVariableFromDefFile(definitionPaths[i], &cellinfo[i]);
    } else {
        // Without varying, the current cell supplies both the full copy and the single short
        // entry, so this must be called again after that cell changes.
        CopyCellParameters(&cell_for_batch, &zonnecel);
        LongToShortCellDefinition(&zonnecel, &cellinfo[0]);
    }
}
