/*
 * Copies, rescales and converts grading profiles, and finds the profile and display unit that
 * belong to a quantity identifier. The flags scalepar3 and scalepar4 link the functions:
 * SetProfileScaleParameters derives them from the law, and CopyProfile and the two total/peak
 * converters read them to decide whether par3 and par4 follow the factor. After a change of law
 * the flags must therefore be set before anything is scaled. A second pair of functions translates
 * a defect level's Nt profile to and from end densities with one parameter Lkar.
 */
#include "model/profile.h"

#include "model/cell.h"
#include "model/defect.h"
#include "model/energy_distribution.h"
#include "model/layer.h"

// Afterwards the profile has no quantity (-1), layer 0 and the default thickness, so the caller
// still has to enter its owner.
void InitialiseProfile(Profile& profile) {
    // The table is emptied along with the rest; the vectors own their storage.
    profile = Profile{};
}

// Multiplies by `factor` only what is a value of the property: with 1e-6, a left value of 1e22
// becomes 1e16. Positions, thickness and par5 are copied as they are.
void CopyProfile(Profile& dst, const Profile& src, double factor) {
    dst.law = src.law;
    dst.dependence = src.dependence;

    dst.pureA = src.pureA * factor;
    dst.pureB = src.pureB * factor;
    dst.left = src.left * factor;
    dst.right = src.right * factor;
    dst.par3 = src.par3;
    dst.par4 = src.par4;
    dst.par5 = src.par5;
    dst.scalepar3 = src.scalepar3;
    dst.scalepar4 = src.scalepar4;
    // Relies on the flags copied just above, so it is the source's law that decides, not what the
    // destination held before.
    if (dst.scalepar3 == 1) dst.par3 *= factor;
    if (dst.scalepar4 == 1) dst.par4 *= factor;

    // Under any other law the destination keeps the file name it already had.
    if (src.law == LAW_FROM_FILE) dst.gradingfile = src.gradingfile;

    dst.filestate = src.filestate;
    dst.loginterpolation = src.loginterpolation;
    dst.relativeposition = src.relativeposition;
    dst.sharedrange = src.sharedrange;
    dst.quantity = src.quantity;
    dst.thickness = src.thickness;
    dst.layer = src.layer;
    dst.firstlayer = src.firstlayer;
    dst.lastlayer = src.lastlayer;

    if (src.law == LAW_TABLE) {
        // Copy through temporaries so that copying a profile onto itself stays sound.
        std::vector<double> x(src.xlist.begin(), src.xlist.end());
        std::vector<double> y(src.ylist.begin(), src.ylist.end());
        const std::size_t n = src.nf > 0 ? static_cast<std::size_t>(src.nf) : 0;
        // Cuts or pads both lists to nf entries, so that they agree with the count stored below; a
        // negative nf counts as 0.
        x.resize(n, 0.0);
        y.resize(n, 0.0);
        for (double& v : y) v *= factor;
        dst.xlist = std::move(x);
        dst.ylist = std::move(y);
        dst.nf = static_cast<int>(n);
    } else {
        // A destination that held a table before gives up its points, and nf goes to 0 to match
        // the empty lists.
        dst.xlist.clear();
        dst.xlist.shrink_to_fit();
        dst.ylist.clear();
        dst.ylist.shrink_to_fit();
        dst.nf = 0;
    }
}

// The source is not const because it can change too: with uniform dependence the law is set to 0
// in both records.
void CopyShortProfile(ShortProfile& dst, ShortProfile& src) {
    dst.law = src.law;
    dst.dependence = src.dependence;
    if (dst.dependence == DEPENDENCE_UNIFORM) {
        dst.law = 0;
        src.law = 0;
    }
}

// Call this after each change of `law`; the scaling functions trust the flags and do not look at
// the law themselves.
void SetProfileScaleParameters(Profile& profile) {
    switch (profile.law) {
        case LAW_PARABOLIC:
            profile.scalepar3 = 1;
            profile.scalepar4 = 1;
            break;
        case LAW_EXPONENTIAL:
        case LAW_DIFFUSION_GAUSS:
        case LAW_DIFFUSION_ERFC:
            profile.scalepar3 = 1;
            // par4 stays unscaled: under the exponential law it can carry Lkar, which is not a
            // value of the property.
            profile.scalepar4 = 0;
            break;
        case LAW_PARABOLIC2:
            profile.scalepar3 = 0;
            profile.scalepar4 = 1;
            break;
        case LAW_TABLE: break;
        case LAW_UNIFORM:
        case LAW_LINEAR:
        case LAW_LOGARITHMIC:
        case LAW_BETA:
        case LAW_EFFECTIVE_MEDIUM:
        case LAW_ALPHA_INTERPOLATION:
        case LAW_POWER:
        case LAW_UNIFORM_PURE_B:
        case LAW_UNIFORM_Y:
        case LAW_FROM_FILE:
            profile.scalepar3 = 0;
            profile.scalepar4 = 0;
            break;
        default: break;  // unknown law: flags unchanged
    }
}

// `factor` is the peak value for a total of 1: a total of 1e14 with factor 5 gives a peak of 5e14.
// The flags must already match the law.
void ConvertTotalProfile_to_PeakProfile(Profile& profile, double factor) {
    profile.pureA *= factor;
    profile.pureB *= factor;
    profile.left *= factor;
    profile.right *= factor;
    if (profile.scalepar3 == 1) profile.par3 *= factor;
    if (profile.scalepar4 == 1) profile.par4 *= factor;
}

// Undoes the conversion above when given the same factor, which must not be 0.
void ConvertPeakProfile_to_TotalProfile(Profile& profile, double factor) {
    profile.pureA /= factor;
    profile.pureB /= factor;
    profile.left /= factor;
    profile.right /= factor;
    if (profile.scalepar3 == 1) profile.par3 /= factor;
    if (profile.scalepar4 == 1) profile.par4 /= factor;
}

// Only linear and exponential grading on position survive the conversion; every other law, and
// grading on composition, is reduced to a homogeneous density with the value at the left edge.
void CopyNtProfile_to_VELDO27Data(BulkRecombinationParameters& level) {
    const Profile& nt = level.Nt;
    const double pt = level.energydistribution.peaktototal;

    level.Lkar = 1.0;
    if (nt.dependence == DEPENDENCE_POSITION) {
        if (nt.law == LAW_LINEAR)
            level.spatialprofile = SPATIAL_LINEAR;
        else if (nt.law == LAW_EXPONENTIAL)
            level.spatialprofile = SPATIAL_EXPONENTIAL;
        else
            level.spatialprofile = SPATIAL_HOMOGENOUS;
        // Nt holds totals while Nleft and Nright hold peak values, hence the factor peaktototal.
        level.Nleft = pt * nt.left;
        level.Nright = pt * nt.right;
        if (level.spatialprofile == SPATIAL_HOMOGENOUS) level.Nright = level.Nleft;
    } else {
        level.spatialprofile = SPATIAL_HOMOGENOUS;
        level.Nleft = pt * nt.left;
        level.Nright = level.Nleft;
    }
    // A profile that rises to the right keeps its parameter in par5, a falling one in par4. This
    // test must stay the same as the one in CopyVELDO27Data_to_NtProfile, or Lkar is read from the
    // wrong field.
    if (level.spatialprofile == SPATIAL_EXPONENTIAL) level.Lkar = (level.Nright >= level.Nleft) ? nt.par5 : nt.par4;
}

// Rebuilds the Nt profile from the end densities. Since these are divided by peaktototal, that
// ratio must be set and nonzero beforehand.
void CopyVELDO27Data_to_NtProfile(BulkRecombinationParameters& level) {
    Profile& nt = level.Nt;
    const double pt = level.energydistribution.peaktototal;

    nt.dependence = DEPENDENCE_POSITION;
    nt.left = level.Nleft / pt;
    nt.right = level.Nright / pt;
    nt.pureA = nt.left;
    nt.pureB = nt.right;
    // These three are defaults for the linear and homogeneous cases; the exponential branch
    // overwrites them.
    nt.par3 = nt.left;
    nt.par4 = 1.0;
    nt.par5 = 1.0;

    if (level.spatialprofile == SPATIAL_LINEAR) {
        nt.law = LAW_LINEAR;
    } else if (level.spatialprofile == SPATIAL_EXPONENTIAL) {
        nt.law = LAW_EXPONENTIAL;
        // par3 takes the smaller end value, and the parameter not in use gets 1000 times Lkar.
        // With Nleft 2, Nright 8, peaktototal 1 and Lkar 0.1, par3 is 2, par5 is 0.1 and par4 is
        // 100.
        if (level.Nright >= level.Nleft) {
            nt.par3 = nt.left;
            nt.par5 = level.Lkar;
            nt.par4 = 1000.0 * level.Lkar;
        } else {
            nt.par3 = nt.right;
            nt.par4 = level.Lkar;
            nt.par5 = 1000.0 * level.Lkar;
        }
    } else {
        nt.law = LAW_UNIFORM;
        // Replaces the position dependence set at the top; pureA already holds the value of the
        // uniform property.
        nt.dependence = DEPENDENCE_UNIFORM;
    }
    // Has to come last, once the law is known, or the flags would still be those of the previous
    // law.
    SetProfileScaleParameters(nt);
}

// peaktototal is copied, not recomputed, so it must already fit the source's distribution; the Nt
// conversions above depend on it.
void CopyEtype(EnergyDistribution& dst, const EnergyDistribution& src) {
    dst.type = src.type;
    dst.Ekar = src.Ekar;
    dst.Ecor = src.Ecor;
    dst.Et = src.Et;
    dst.reference = src.reference;
    dst.peaktototal = src.peaktototal;
}

LayerParameters& CopyLayer(LayerParameters& dst, const LayerParameters& src) {
    // Every table of the layer is owned by its record, so the copy is deep: the
    // destination never shares storage with the source.
    if (&dst != &src) dst = src;
    return dst;
}

// The result points into current_cell, so writing through it changes the cell itself. A layer
// index out of range gives null.
Profile* SelectGradingProfile(int layer, int quantity) {
    if (layer < 0 || layer >= MAX_NUM_LAYERS) return nullptr;
    LayerParameters& l = current_cell.layer[static_cast<std::size_t>(layer)];
    if (quantity == QUANTITY_COMPOSITION) return &l.composition;
    return MaterialProfileOfQuantity(l.material, quantity);
}

namespace {
// The last column multiplies an SI value: an NC of 1e24 per m3 times 1e-6 shows as 1e18 per cm3,
// and an absorption of 1e6 per m times 0.01 as 1e4 per cm.
constexpr GradingQuantityInfo kQuantities[] = {
    {QUANTITY_COMPOSITION, "composition y(x)", "", 1.0},
    {QUANTITY_EG, "band gap Eg", "eV", 1.0},
    {QUANTITY_CHI, "electron affinity", "eV", 1.0},
    {QUANTITY_EPS, "epsilon", "-", 1.0},
    {QUANTITY_NC, "eff density of states NC", "1/cm3", 1e-6},
    {QUANTITY_NV, "eff density of states NV", "1/cm3", 1e-6},
    {QUANTITY_VTH_N, "thermal velocity vth_n", "cm/s", 100.0},
    {QUANTITY_VTH_P, "thermal velocity vth_p", "cm/s", 100.0},
    {QUANTITY_MU_N, "electron mobility", "cm2/Vs", 1e4},
    {QUANTITY_MU_P, "hole mobility", "cm2/Vs", 1e4},
    {QUANTITY_ND, "shallow doping ND", "1/cm3", 1e-6},
    {QUANTITY_NA, "shallow doping NA", "1/cm3", 1e-6},
    {QUANTITY_NT, "defect density Nt", "1/cm3", 1e-6},
    {QUANTITY_KRAD, "radiative recombination coefficient", "cm\xB3/s", 1e6},
    {QUANTITY_CN_AUGER, "Auger capture coefficient for electrons", "cm^6/s", 1e12},
    {QUANTITY_CP_AUGER, "Auger capture coefficient for holes", "cm^6/s", 1e12},
    {QUANTITY_MASSN, "relative electrons mass", "-", 1.0},
    {QUANTITY_MASSP, "relative holes mass", "-", 1.0},
    {QUANTITY_ALPHA, "absorption alpha", "1/cm", 0.01},
};
}  // namespace

// Searches by identifier because the numbers have gaps (0, 10 to 26, 30) and cannot serve as an
// index. The entry returned is static, so the caller may keep the pointer but must check it for
// null, as with QUANTITY_NONE.
const GradingQuantityInfo* FindGradingQuantity(int quantity) {
    for (const GradingQuantityInfo& q : kQuantities)
        if (q.quantity == quantity) return &q;
    return nullptr;
}
