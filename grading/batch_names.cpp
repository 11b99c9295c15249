// Batch names and batch values of graded layer properties.
#include "grading/batch_names.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "datafiles/paths.h"
#include "model/batch_setup.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/error_log.h"

namespace {

// Maps a level-2 code to the address of the matching profile. Being a template on the layer type,
// one switch serves both constnesses: a const layer makes m const and the result a pointer to
// const Profile. Each returned field must have the same type, or the auto* return type cannot be
// deduced.
template <typename Layer>
auto* profileOfCode(Layer& layer, int level2) {
    auto& m = layer.material;
    switch (level2) {
        case 9: return &m.v_th_n;
        case 10: return &m.v_th_p;
        case 11: return &m.mu_n;
        case 12: return &m.mu_p;
        case 13: return &m.Nd;
        case 14: return &m.Na;
        case 19: return &m.absorption.absorptiongrading;
        case 20: return &layer.composition;
        case 21: return &m.K_rad;
        case 22: return &m.c_n_auger;
        case 23: return &m.c_p_auger;
        case 24: return &m.Massn;
        case 25: return &m.Massp;
        case 54: return &m.Eg;
        case 55: return &m.chi;
        case 56: return &m.eps;
        case 57: return &m.Nc;
        case 58: return &m.Nv;
        // A bare nullptr would not match the type deduced from the other returns, so the null is
        // cast to the pointer type of m.Eg, const or not.
        default: return static_cast<decltype(&m.Eg)>(nullptr);
    }
}

// Has to stay equal to the case in profileOfCode that returns layer.composition; levelFourNames
// uses it to rename the two sides.
constexpr int kLevel2Composition = 20;

// Names of the level-4 codes 1 to 12 (index = code) under a grading law.
std::array<std::string, 13> levelFourNames(int law, int level2) {
    // Entries that are not assigned stay empty strings: 0, 9, 10 and 11. The general names come
    // first and the law then replaces or blanks those that mean something else under it, so a law
    // without a case keeps them all.
    std::array<std::string, 13> n{};
    n[BP4_PURE_A] = "pure A (y=0)";
    n[BP4_PURE_B] = "pure B (y=1)";
    n[BP4_PROFILE_PAR3] = "profile par 3";
    n[BP4_PROFILE_PAR4] = "profile par 4";
    n[BP4_LEFT_SIDE] = "left side";
    n[BP4_RIGHT_SIDE] = "right side";
    n[BP4_PROFILE_PAR5] = "profile par 5";
    n[BP4_GRADING_FILE] = "grading file";
    n[BP4_BOTH_MATERIALS] = "both materials";
    switch (law) {
        case LAW_LINEAR:
        case LAW_LOGARITHMIC:
        case LAW_EFFECTIVE_MEDIUM:
        case LAW_FROM_FILE:
            n[BP4_PROFILE_PAR3] = "";
            n[BP4_PROFILE_PAR4] = "";
            break;
        case LAW_PARABOLIC:
            n[BP4_PROFILE_PAR3] = "bowing factor";
            n[BP4_PROFILE_PAR4] = "minimal value";
            break;
        case LAW_EXPONENTIAL:
            n[BP4_PROFILE_PAR3] = "background";
            n[BP4_PROFILE_PAR4] = "charact. length L (\xB5m)";
            n[BP4_PROFILE_PAR5] = "charact. length R (\xB5m)";
            break;
        case LAW_BETA:
            n[BP4_PROFILE_PAR3] = "a";
            n[BP4_PROFILE_PAR4] = "b";
            break;
        case LAW_ALPHA_INTERPOLATION:
            n[BP4_PURE_A] = "cut-off lambda A (nm)";
            n[BP4_PURE_B] = "cut-off lambda B (nm)";
            n[BP4_PROFILE_PAR3] = "short lambda peak A (nm)";
            n[BP4_PROFILE_PAR4] = "short lambda peak B (nm)";
            break;
        case LAW_POWER:
            n[BP4_PROFILE_PAR3] = "exponent";
            n[BP4_PROFILE_PAR4] = "";
            break;
        case LAW_PARABOLIC2:
            n[BP4_PROFILE_PAR3] = "x min/max (\xB5m)";
            n[BP4_PROFILE_PAR4] = "y min/max";
            break;
        case LAW_DIFFUSION_GAUSS:
            n[BP4_PROFILE_PAR3] = "total dose (\xB5m/cm3)";
            n[BP4_PROFILE_PAR4] = "diffusion depth+side (\xB5m)";
            n[BP4_PROFILE_PAR5] = "projection range (\xB5m)";
            break;
        case LAW_DIFFUSION_ERFC:
            n[BP4_PROFILE_PAR3] = "surface density (1/cm3)";
            n[BP4_PROFILE_PAR4] = "diffusion depth+side (\xB5m)";
            break;
        default: break;
    }
    if (level2 == kLevel2Composition) {
        n[BP4_LEFT_SIDE] = "composition left";
        n[BP4_RIGHT_SIDE] = "composition right";
    }
    return n;
}

}  // namespace

// Both overloads go through profileOfCode, so a code added there works for reading and writing
// alike. Callers must test for null.
Profile* LayerProfileOfBatchCode(LayerParameters& layer, int level2) { return profileOfCode(layer, level2); }

const Profile* LayerProfileOfBatchCode(const LayerParameters& layer, int level2) {
    return profileOfCode(layer, level2);
}

// The name depends on the law the property has now. For level1 2, level2 54 (band gap) and level4
// 3, a parabolic law gives "bowing factor", while a linear law gives an empty name.
void MakeBatchParaString4(std::string& name, int level1, int level2, int level4, const CellDefinition& cell) {
    if (level1 == BP1_TEMPERATURE || level1 == BP1_VOLTAGE || level1 == BP1_ILLUMINATION) {
        name = level4 == BP4_INITIAL_WORKPOINT ? "initial workpoint" : "";
        return;
    }
    // Guards the index into cell.layer. The name is deliberately not cleared here, so a caller
    // sees its previous text for other object codes.
    if (level1 < 0 || level1 >= MAX_NUM_LAYERS) return;

    const Profile* profile = LayerProfileOfBatchCode(cell.layer[static_cast<std::size_t>(level1)], level2);
    // A code that selects no profile is treated like a uniform one and ends with an empty name.
    const int law = profile != nullptr ? profile->law : LAW_UNIFORM;
    // The range test keeps level4 inside the 13-entry array; 9, 10 and 11 lie within the range but
    // have no profile name.
    if (law == LAW_UNIFORM || level4 < 1 || level4 > 12 || level4 == 9 || level4 == 10 ||
        level4 == BP4_INITIAL_WORKPOINT) {
        name.clear();
        return;
    }
    name = levelFourNames(law, level2)[static_cast<std::size_t>(level4)];
}

// Stores one number or one file name and does not recompute the end values that follow from it.
int SetBatchParaInProfile(Profile& profile, double value, int level4, const std::vector<std::string>& fileNames) {
    int k = level4;
    // A uniform law overrules level4 before the file test below. Even code 8 then stores a plain
    // number: in left for a position-dependent profile, otherwise in pureA.
    if (profile.law == LAW_UNIFORM) k = profile.dependence == DEPENDENCE_POSITION ? BP4_LEFT_SIDE : BP4_PURE_A;

    if (profile.law == LAW_FROM_FILE || k == BP4_GRADING_FILE) {
        // The fraction is cut off and the range is checked while the index is still a double, so a
        // huge value is refused before the cast. With three names, 2.9 picks the third and 3 is
        // refused; NaN and infinity become -1 and are refused too.
        const double index = std::isfinite(value) ? std::trunc(value) : -1.0;
        if (index < 0.0 || index >= static_cast<double>(fileNames.size())) {
            char number[64];
            std::snprintf(number, sizeof number, "%g", value);
            VELDOErrorMessage("Error whilst setting a batch value", std::string("Grading file number ") + number +
                                                                        " is not in the batch parameter's list of " +
                                                                        std::to_string(fileNames.size()) +
                                                                        " grading files; the value is not used.");
            return -1;
        }
        CheckVELDOPaths(&profile.gradingfile, nullptr, fileNames[static_cast<std::size_t>(index)], FILEKIND_GRADING);
        // State 0 marks the file as not yet read. Without the reset, a composition whose ends were
        // already taken from the previous file would keep them, since CompositionEndsFromFile
        // skips states 1 and 3.
        profile.filestate = 0;
        if (profile.law != LAW_FROM_FILE) {
            // The new law is set before the scale parameters are renewed, and both steps are
            // skipped when the profile already used a file.
            profile.law = LAW_FROM_FILE;
            SetProfileScaleParameters(profile);
        }
        return 0;
    }

    switch (k) {
        case BP4_PURE_B: profile.pureB = value; break;
        case BP4_PROFILE_PAR3: profile.par3 = value; break;
        case BP4_PROFILE_PAR4: profile.par4 = value; break;
        case BP4_PROFILE_PAR5: profile.par5 = value; break;
        case BP4_LEFT_SIDE: profile.left = value; break;
        case BP4_RIGHT_SIDE: profile.right = value; break;
        case BP4_PURE_A:
        default: profile.pureA = value; break;
    }
    return 0;
}

void MakeBatchParaString4(std::string& name, const BatchParameter& row, const CellDefinition& cell) {
    MakeBatchParaString4(name, row.BP1, row.BP2, row.BP4, cell);
}

// The row supplies only the code and the file list; the value comes separately, so the caller
// steps through the batch values.
int SetBatchParaInProfile(Profile& profile, double value, const BatchParameter& row) {
    return SetBatchParaInProfile(profile, value, row.BP4, row.valuelistChartype);
}
