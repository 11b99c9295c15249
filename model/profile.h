// The graded description of one property of a layer, one defect density or the
// composition grading of a layer's absorption.
#pragma once

#include <string>
#include <vector>

struct BulkRecombinationParameters;
struct EnergyDistribution;
struct LayerParameters;

// Grading laws (`law`).
enum GradingLaw {
    LAW_UNIFORM = 0,
    LAW_LINEAR = 1,
    LAW_PARABOLIC = 2,
    LAW_LOGARITHMIC = 3,
    LAW_EXPONENTIAL = 4,
    LAW_BETA = 5,
    LAW_EFFECTIVE_MEDIUM = 6,
    LAW_ALPHA_INTERPOLATION = 7,
    LAW_POWER = 8,
    LAW_PARABOLIC2 = 9,
    LAW_UNIFORM_PURE_B = 10,
    LAW_UNIFORM_Y = 11,
    LAW_FROM_FILE = 12,
    LAW_TABLE = 13,
    LAW_DIFFUSION_GAUSS = 14,
    LAW_DIFFUSION_ERFC = 15,
};
constexpr int NUMBER_OF_GRADING_LAWS = 16;

// What a profile depends on (`dependence`).
enum GradingDependence {
    DEPENDENCE_COMPOSITION = 0,
    DEPENDENCE_POSITION = 1,
    DEPENDENCE_UNIFORM = 2,
};

// Quantity identifiers (`quantity`).
enum GradingQuantity {
    QUANTITY_NONE = -1,
    QUANTITY_COMPOSITION = 0,
    QUANTITY_EG = 10,
    QUANTITY_CHI = 11,
    QUANTITY_EPS = 12,
    QUANTITY_NC = 13,
    QUANTITY_NV = 14,
    QUANTITY_VTH_N = 15,
    QUANTITY_VTH_P = 16,
    QUANTITY_MU_N = 17,
    QUANTITY_MU_P = 18,
    QUANTITY_ND = 19,
    QUANTITY_NA = 20,
    QUANTITY_NT = 21,
    QUANTITY_KRAD = 22,
    QUANTITY_CN_AUGER = 23,
    QUANTITY_CP_AUGER = 24,
    QUANTITY_MASSN = 25,
    QUANTITY_MASSP = 26,
    QUANTITY_ALPHA = 30,
};

struct Profile {
    int law = 0;                // grading law, 0 to 15
    int dependence = 0;         // 0 on composition y, 1 on position x, 2 uniform
    double pureA = 0.0;         // value in pure material A (y = 0); the value of a uniform property
    double pureB = 0.0;         // value in pure material B (y = 1)
    double par3 = 0.0;          // first law parameter
    double par4 = 0.0;          // second law parameter
    double par5 = 0.0;          // third law parameter
    double left = 0.0;          // value at the left edge of the layer (x = 0)
    double right = 0.0;         // value at the right edge of the layer (x = d)
    int scalepar3 = 0;          // 1 when par3 is a value of the property and scales with its unit
    int scalepar4 = 0;          // 1 when par4 is a value of the property and scales with its unit
    std::string gradingfile;    // grading file (law 12), at most MAX_FILENAME_LENGTH characters
    std::vector<double> xlist;  // abscissae of the table (law 13), strictly increasing
    std::vector<double> ylist;  // values of the table (law 13)
    int nf = 0;                 // number of table points; xlist and ylist hold nf values each
    int filestate = 0;          // 0 nothing done with the grading file, 1 end values taken, 2 keywords read, 3 both
    int loginterpolation = 0;   // 1: the grading file is interpolated logarithmically
    int relativeposition = 0;   // 1: positions in the grading file are fractions of its range
    int layer = 0;              // index of the layer that owns the profile
    int quantity = -1;          // quantity identifier; -1 none
    double thickness = 1e-6;    // thickness of the owning layer, in the length unit of its cell
    int sharedrange = 0;        // 1: the grading file is shared with adjacent layers
    int firstlayer = 0;         // first layer of the range the grading file covers
    int lastlayer = 0;          // last layer of that range
};

// Law and dependence of a profile, as the short cell definition keeps them.
struct ShortProfile {
    int law = 0;
    int dependence = 0;
};

void InitialiseProfile(Profile& profile);
void CopyProfile(Profile& dst, const Profile& src, double factor);
void CopyShortProfile(ShortProfile& dst, ShortProfile& src);
void SetProfileScaleParameters(Profile& profile);
void ConvertTotalProfile_to_PeakProfile(Profile& profile, double factor);
void ConvertPeakProfile_to_TotalProfile(Profile& profile, double factor);
void CopyNtProfile_to_VELDO27Data(BulkRecombinationParameters& level);
void CopyVELDO27Data_to_NtProfile(BulkRecombinationParameters& level);
void CopyEtype(EnergyDistribution& dst, const EnergyDistribution& src);
LayerParameters& CopyLayer(LayerParameters& dst, const LayerParameters& src);
Profile* SelectGradingProfile(int layer, int quantity);

// Recomputes from their laws the end values (`left` and `right`, and for a profile graded on the
// composition also `pureA` and `pureB`) of the layer's property profiles, in the units of the cell
// that holds the layer: all sixteen for a negative quantity, else the profile of that identifier
// (10 to 20, 22 to 26); any other identifier does nothing. Each profile's `thickness` becomes the
// layer's. A composition graded by a grading file takes its own end values from the file once.
// Values from grading files (SI) are turned into display units.
void RecalculateLeftRightValues(LayerParameters& layer, int quantity);
// The same for the Nt profile of a defect level or metastable transition of the layer; an Nt
// profile graded on x by a grading file also gets `pureA` = `left` and `pureB` = `right`.
void RecalculateLeftRightNtValue(Profile& nt, LayerParameters& layer);

// Table of the quantity identifiers: label, display unit and the factor that turns the
// SI value into the display value. Null for an identifier without an entry.
struct GradingQuantityInfo {
    int quantity;
    const char* label;
    const char* unit;
    double siToDisplay;
};
const GradingQuantityInfo* FindGradingQuantity(int quantity);
