/*
 * Converts cells and their records between display and SI units, in place. Both directions run
 * through the same Convert helpers, and a Direction selects which step of a factor pair is
 * applied, so a field handled in one direction is handled in the other. Going to SI, the cell is
 * first copied into parameterset1 and its pure-material layers are flattened; going back, the copy
 * is converted by the single-record functions. No record notes which units it holds, so the caller
 * must convert it exactly once per direction.
 */
#include "model/conversions.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "model/defaults.h"
#include "model/meta_mode.h"

namespace {

// One unit step: a product with, or a quotient by, a constant. Each direction states which of
// the two it uses, so that the floating-point result is the same wherever a field is converted.
struct Step {
    // True means v / constant, false means v * constant.
    bool divide;
    double constant;
    double operator()(double v) const { return divide ? v / constant : v * constant; }
};
constexpr Step Times(double c) { return {false, c}; }
constexpr Step DividedBy(double c) { return {true, c}; }

// The factor pairs of both directions.
struct Conversion {
    // The two steps of a pair must undo each other apart from rounding.
    Step toSI;
    Step toDisplay;
};
// For example, 1e7 cm/s becomes 1e5 m/s.
constexpr Conversion kVelocity{DividedBy(100.0), Times(100.0)};    // cm/s <-> m/s
constexpr Conversion kLength{Times(1e-6), Times(1e6)};             // um <-> m
constexpr Conversion kDensity{Times(1e6), DividedBy(1e6)};         // cm^-3 <-> m^-3
constexpr Conversion kMobility{Times(1e-4), Times(1e4)};           // cm^2/Vs <-> m^2/Vs
// Dividing by 1e-6 is kept apart from multiplying by 1e6: 1e-6 has no exact binary form, so the
// two results can differ in the last bit.
constexpr Conversion kRadiative{Times(1e-6), DividedBy(1e-6)};     // cm^3/s <-> m^3/s
constexpr Conversion kAuger{Times(1e-12), DividedBy(1e-12)};       // cm^6/s <-> m^6/s
constexpr Conversion kAbsorption{Times(100.0), DividedBy(100.0)};  // per cm <-> per m
constexpr Conversion kCrossSection{Times(1e-4), Times(1e4)};       // cm^2 <-> m^2
// Same scale as kDensity, but the way back is a product instead of a quotient, so merging the two
// could change last digits.
constexpr Conversion kDefectDensity{Times(1e6), Times(1e-6)};      // cm^-3 <-> m^-3
constexpr Conversion kInterfaceDensity{Times(1e4), Times(1e-4)};   // cm^-2 <-> m^-2

enum class Direction { ToSI, ToDisplay };

Step StepOf(const Conversion& c, Direction d) { return d == Direction::ToSI ? c.toSI : c.toDisplay; }

// A profile's values: pure A, pure B, left and right always; the first and second law
// parameters where their scale flags say they are values of the property; the third never; the
// table values only when asked for and the law is a table.
void ConvertProfile(Profile& p, Step step, bool table) {
    // Each call scales again whatever is there, so a profile must pass through here once per
    // direction.
    p.pureA = step(p.pureA);
    p.pureB = step(p.pureB);
    p.left = step(p.left);
    p.right = step(p.right);
    if (p.scalepar3 == 1) p.par3 = step(p.par3);
    if (p.scalepar4 == 1) p.par4 = step(p.par4);
    // Only ConvertLevel asks for the table; for other profiles the table values stay as they are
    // in both directions.
    if (table && p.law == LAW_TABLE)
        for (double& y : p.ylist) y = step(y);
}

void ConvertValues(std::vector<double>& values, Step step) {
    for (double& v : values) v = step(v);
}

// The clamps keep loops inside the fixed arrays even when a stored count is out of range: a count
// of 9 layers is treated as 7, and -1 as 0.
int LayerCount(const CellDefinition& cell) { return std::clamp(cell.numberoflayers, 0, MAX_NUM_LAYERS); }
int DefectCount(const LayerParameters& layer) { return std::clamp(layer.srhteller, 0, MAX_NUM_DEFECTS); }
int LevelCount(const std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>& defect) {
    // The count for the whole defect is read from its first level; the numberoflevels of the other
    // levels is ignored.
    return std::clamp(defect[0].numberoflevels, 0, MAX_NUM_LEVELS);
}
// Three layers have two interfaces; the lower bound makes an empty cell give 0 instead of -1.
int InterfaceCount(const CellDefinition& cell) { return std::max(LayerCount(cell) - 1, 0); }
int IFDefectCount(const InterfaceParameters& interface) {
    return std::clamp(interface.numberofIFdefects, 0, MAX_NUM_IFDEFECTS);
}

// Only the recombination velocities change units; energies in eV and relative masses are the same
// in both systems.
void ConvertContact(ContactParameters& c, Direction d) {
    const Step s = StepOf(kVelocity, d);
    c.Sn = s(c.Sn);
    c.Sp = s(c.Sp);
}

// The material fields of a layer, thickness excepted.
void ConvertMaterial(MaterialParameters& m, Direction d) {
    // The thickness is left to the callers, which convert it beforehand and refresh the profiles
    // with it. Eg, chi and the masses do not appear because their numbers are the same in both
    // unit systems.
    ConvertProfile(m.v_th_n, StepOf(kVelocity, d), false);
    ConvertProfile(m.v_th_p, StepOf(kVelocity, d), false);
    ConvertProfile(m.Nc, StepOf(kDensity, d), false);
    ConvertProfile(m.Nv, StepOf(kDensity, d), false);
    ConvertProfile(m.mu_n, StepOf(kMobility, d), false);
    ConvertProfile(m.mu_p, StepOf(kMobility, d), false);
    ConvertProfile(m.K_rad, StepOf(kRadiative, d), false);
    ConvertProfile(m.c_n_auger, StepOf(kAuger, d), false);
    ConvertProfile(m.c_p_auger, StepOf(kAuger, d), false);
    ConvertProfile(m.Na, StepOf(kDensity, d), false);
    ConvertProfile(m.Nd, StepOf(kDensity, d), false);
    // One factor serves all four coefficients: 1e5 per cm becomes 1e7 per m.
    const Step a = StepOf(kAbsorption, d);
    LayerAbsorption& abs = m.absorption;
    abs.traditionalA_pureA = a(abs.traditionalA_pureA);
    abs.traditionalB_pureA = a(abs.traditionalB_pureA);
    abs.traditionalA_pureB = a(abs.traditionalA_pureB);
    abs.traditionalB_pureB = a(abs.traditionalB_pureB);
}

void ConvertLevel(BulkRecombinationParameters& level, Direction d) {
    const Step sigma = StepOf(kCrossSection, d);
    level.sigma_n = sigma(level.sigma_n);
    level.sigma_p = sigma(level.sigma_p);
    // The tabulated optical cross sections use the same factor as the thermal ones, so the two
    // stay comparable.
    ConvertValues(level.optCaptHoles.sigmas, sigma);
    ConvertValues(level.optCaptElectrons.sigmas, sigma);
    level.Lkar = StepOf(kLength, d)(level.Lkar);
    const Step density = StepOf(kDefectDensity, d);
    level.Nleft = density(level.Nleft);
    level.Nright = density(level.Nright);
    // The density table is scaled together with Nleft, Nright and the law parameters; leaving it
    // out would mix units within one profile.
    ConvertProfile(level.Nt, density, true);
}

// Both directions scale a transition's density by the same rule as every other profile: the
// law parameters only where their scale flags are set, and never its table.
void ConvertMetastable(MetaStableDefectParameters& meta, Direction d) {
    const Step sigma = StepOf(kCrossSection, d);
    meta.sigma_acc_n = sigma(meta.sigma_acc_n);
    meta.sigma_acc_p = sigma(meta.sigma_acc_p);
    meta.sigma_don_n = sigma(meta.sigma_don_n);
    meta.sigma_don_p = sigma(meta.sigma_don_p);
    ConvertProfile(meta.NtProfile, StepOf(kDefectDensity, d), false);
}

void ConvertInterfaceDefect(InterfaceRecombinationParameters& def, Direction d) {
    const Step sigma = StepOf(kCrossSection, d);
    def.sigma_nleft = sigma(def.sigma_nleft);
    def.sigma_nright = sigma(def.sigma_nright);
    def.sigma_pleft = sigma(def.sigma_pleft);
    def.sigma_pright = sigma(def.sigma_pright);
    // Interface densities are per area, hence a factor of 1e4 and not the 1e6 of bulk densities.
    const Step density = StepOf(kInterfaceDensity, d);
    def.N = density(def.N);
    def.Ntotal = density(def.Ntotal);
}

// Gives the graded properties of a layer of one pure material (or of one uniform mixture) the
// values of that material; properties that depend on position keep their own values.
void FlattenPureMaterial(LayerParameters& layer) {
    int mode;
    // The mode tells MakeUniform which composition to use; any other material choice leaves the
    // layer untouched.
    switch (layer.material.materialchoice) {
        case MATERIAL_PURE_A: mode = 0; break;
        case MATERIAL_PURE_B: mode = 1; break;
        case MATERIAL_PURE_Y: mode = 2; break;
        default: return;
    }
    MaterialParameters& m = layer.material;
    // These properties are made uniform whatever their dependence, unlike the dopings and defect
    // densities below.
    for (Profile* p : {&m.v_th_n, &m.v_th_p, &m.Nc, &m.Nv, &m.mu_n, &m.mu_p, &m.Massn, &m.Massp, &m.Eg, &m.K_rad,
                       &m.c_n_auger, &m.c_p_auger, &m.chi})
        MakeUniform(p, mode);
    for (Profile* p : {&m.Na, &m.Nd})
        if (p->dependence != DEPENDENCE_POSITION) MakeUniform(p, mode);
    for (int i = 0; i < DefectCount(layer); ++i) {
        auto& defect = layer.srh[static_cast<std::size_t>(i)];
        for (int j = 0; j < LevelCount(defect); ++j) {
            Profile& nt = defect[static_cast<std::size_t>(j)].Nt;
            if (nt.dependence != DEPENDENCE_POSITION) MakeUniform(&nt, mode);
        }
    }
}

}  // namespace

// The order matters: copy, flatten, convert the thickness, refresh the profiles, then scale the
// material. Layers and defects beyond the counts are copied but not scaled.
void parameterset2_to_1(const CellDefinition& cell) {
    CellDefinition& si = parameterset1.cellParas;
    CopyCellParameters(&si, &cell);

    ConvertContact(si.leftContact, Direction::ToSI);
    ConvertContact(si.rightContact, Direction::ToSI);

    const int layers = LayerCount(si);
    for (int i = 0; i < layers; ++i) {
        LayerParameters& layer = si.layer[static_cast<std::size_t>(i)];
        // Flattening works on the copy, so the caller's cell keeps its grading.
        FlattenPureMaterial(layer);
        // Converted before the profiles are refreshed, so they are updated from metres: 2 um is
        // 2e-6 m by then.
        layer.material.d = kLength.toSI(layer.material.d);
        UpdateThicknessInProfiles_Layer(&layer);
        ConvertMaterial(layer.material, Direction::ToSI);
    }
    for (int i = 0; i < layers; ++i) {
        LayerParameters& layer = si.layer[static_cast<std::size_t>(i)];
        for (int k = 0; k < DefectCount(layer); ++k) {
            auto& defect = layer.srh[static_cast<std::size_t>(k)];
            for (int j = 0; j < LevelCount(defect); ++j) {
                BulkRecombinationParameters& level = defect[static_cast<std::size_t>(j)];
                ConvertLevel(level, Direction::ToSI);
                // Nleft is already in SI here, so Nright receives a value in the same units.
                if (level.spatialprofile == SPATIAL_HOMOGENOUS) level.Nright = level.Nleft;
            }
        }
        // Transitions have no count here, so every slot is converted, used or not.
        for (MetaStableDefectParameters& meta : layer.metadefect) ConvertMetastable(meta, Direction::ToSI);
    }

    // The mode is determined from the display-unit source, not from the converted copy.
    META_Mode = CheckMETAMode(&cell);

    for (int i = 0; i < InterfaceCount(si); ++i) {
        InterfaceParameters& interface = si.interface[static_cast<std::size_t>(i)];
        for (int k = 0; k < IFDefectCount(interface); ++k)
            ConvertInterfaceDefect(interface.IFdefect[static_cast<std::size_t>(k)], Direction::ToSI);
    }
}

// Undoes the scaling of parameterset2_to_1 but not its other changes: flattened properties and an
// overwritten Nright come back as they were stored. Slots beyond the counts are unscaled both
// ways, so their numbers survive a round trip.
void parameterset1_to_2(CellDefinition* cell, const InputParameters* set) {
    CopyCellParameters(cell, &set->cellParas);
    ContactParameters1_to_2(&cell->leftContact);
    ContactParameters1_to_2(&cell->rightContact);
    const int layers = LayerCount(*cell);
    for (int i = 0; i < layers; ++i) LayerParameters1_to_2(&cell->layer[static_cast<std::size_t>(i)]);
    for (int i = 0; i < InterfaceCount(*cell); ++i)
        InterfaceParameters1_to_2(&cell->interface[static_cast<std::size_t>(i)]);
}

void ContactParameters1_to_2(ContactParameters* contact) { ConvertContact(*contact, Direction::ToDisplay); }

void LayerParameters1_to_2(LayerParameters* layer) {
    // As on the way to SI, the thickness goes first so that the profiles are refreshed with the
    // new unit, here um.
    layer->material.d = kLength.toDisplay(layer->material.d);
    UpdateThicknessInProfiles_Layer(layer);
    ConvertMaterial(layer->material, Direction::ToDisplay);
    for (int k = 0; k < DefectCount(*layer); ++k) {
        auto& defect = layer->srh[static_cast<std::size_t>(k)];
        for (int j = 0; j < LevelCount(defect); ++j)
            BulkRecombinationParameters1_to_2(&defect[static_cast<std::size_t>(j)]);
    }
    for (MetaStableDefectParameters& meta : layer->metadefect) ConvertMetastable(meta, Direction::ToDisplay);
}

// Calling this twice on one level scales it twice: a density of 1e22 m^-3 becomes 1e16 cm^-3, then
// 1e10.
void BulkRecombinationParameters1_to_2(BulkRecombinationParameters* level) {
    ConvertLevel(*level, Direction::ToDisplay);
}

void InterfaceParameters1_to_2(InterfaceParameters* interface) {
    // Defects beyond numberofIFdefects keep their numbers unconverted.
    for (int k = 0; k < IFDefectCount(*interface); ++k)
        InterfaceRecombinationParameters1_to_2(&interface->IFdefect[static_cast<std::size_t>(k)]);
}

void InterfaceRecombinationParameters1_to_2(InterfaceRecombinationParameters* defect) {
    ConvertInterfaceDefect(*defect, Direction::ToDisplay);
}
