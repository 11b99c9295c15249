/*
 * Translates between batch codes, model numbers and table rows, converts parameter values between
 * their stored and bis forms, and copies parameter sets between records and the global table
 * ActualModelParameters. A conversion starts in BisRuleOf, which finds the kDisplay entry for the
 * record's number and the parameter index; a switch on its rule then does the arithmetic. Rules
 * that need a band gap read it from the last value slot of the same record. Row lookups and copies
 * rely on InitialiseModelParameters having filled the table first.
 */
#include "model/model_table.h"

#include <cmath>
#include <cstddef>

#include "model/absorption_model.h"

// Holds only the member defaults of ModelParameters until InitialiseModelParameters assigns it.
ModelParameters DefaultAbsorptionModel;

// The identifiers are not consecutive, so go through these arrays instead of computing one from
// the index. The two panels number their controls differently: 28 is parameter 1 in
// parametercontrol but parameter 0 in absparametercontrol. The extern declarations in the header
// give these const arrays external linkage; without that include they would be local to this file.
const int parametercontrol[MAX_MODEL_PARAMETERS] = {29, 28, 21, 27, 26};
const int parabiscontrol[MAX_MODEL_PARAMETERS] = {25, 24, 23, 22, 7};
const int absparametercontrol[MAX_MODEL_PARAMETERS] = {28, 27, 20, 26, 25};
const int absparabiscontrol[MAX_MODEL_PARAMETERS] = {24, 23, 22, 21, 6};
const int absmodelcheckboxcontrol[NUMBER_OF_ABSORPTION_SUBMODELS] = {32, 33, 34, 35, 36, 37};
const int absmodeldisplaycontrol[NUMBER_OF_ABSORPTION_SUBMODELS] = {38, 39, 40, 41, 42, 43};

// A search is needed because the rows do not follow number order throughout: 45 sits in row 10 and
// 44 in row 11. Before InitialiseModelParameters has run, the rows still carry number -1, so
// looking up -1 would then match row 0.
int ModelNumberToActualParametersIndex(int number) {
    for (int k = 0; k < NUMBER_OF_MODELS; ++k)
        if (ActualModelParameters[k].modelnumber == number) return k;
    return NUMBER_OF_MODELS;
}

// Codes 51-57 lie 30 above the generation numbers, so 53 gives 23, while 23 itself is no batch
// code and gives -1. Code 1000 is a second way to reach 61, so converting back yields 61 and not
// 1000.
int BP_ModelNumberToModelNumber(int code) {
    if (code >= 41 && code <= 45) return code;
    if (code >= 51 && code <= 57) return code - 30;
    if (code >= 61 && code <= 66) return code;
    if (code == 1000) return 61;
    return -1;
}

int ModelNumberToBP_ModelNumber(int number) {
    if (number >= 21 && number <= 27) return number + 30;
    if (number >= 41 && number <= 45) return number;
    if (number >= 61 && number <= 66) return number;
    return -1;
}

// An unknown code becomes -1, which no filled row carries, so the result is NUMBER_OF_MODELS, one
// past the last row. Test for it before indexing the table.
int BP_ModelNumberToActualParametersIndex(int code) {
    return ModelNumberToActualParametersIndex(BP_ModelNumberToModelNumber(code));
}

int ModelNumberToKind(int number) {
    if (number >= 21 && number <= 27) return MODELKIND_GENERATION;
    if (number >= 41 && number <= 45) return MODELKIND_SPECTRUM;
    if (number >= 61 && number <= 66) return MODELKIND_ABSORPTION;
    return MODELKIND_NONE;
}

// These counts must agree with the parameter lists in InitialiseModelParameters and
// InitialiseAbsorptionModelParameters and with the number of kDisplay entries per model. Changing
// the parameters of a model means changing all three places.
int ModelNumberOfParameters(int number) {
    switch (number) {
        case 21: return 1;
        case 22:
        case 23: return 2;
        case 24:
        case 25: return 3;
        case 26:
        case 27: return 4;
        case 41:
        case 42:
        case 44:
        case 45: return 3;
        case 43: return 4;
        case 61:
        case 62: return 1;
        case 63: return 2;
        case 64:
        case 65: return 4;
        case 66: return 1;
        default: return 0;
    }
}

namespace {

// Fills the bis column of entries whose rule is BIS_NONE. Its range is empty, so look at the rule
// before using it.
constexpr ModelNumberDisplay kNoBis{0.0, 0.0, 0, 3};

// Value displays used by several rows.
constexpr ModelNumberDisplay kFlux{1e9, 1e35, 1, 3};
constexpr ModelNumberDisplay kSuns{1e-12, 1e5, 1, 3};
constexpr ModelNumberDisplay kWavelength2{1, 1e6, 0, 2};
constexpr ModelNumberDisplay kWavelength3{1, 1e6, 0, 3};
constexpr ModelNumberDisplay kCentralWavelength{1, 1e5, 0, 2};
constexpr ModelNumberDisplay kBandWidth{0.01, 1e4, 0, 2};
constexpr ModelNumberDisplay kLength{1e-4, 1e4, 0, 3};
constexpr ModelNumberDisplay kPosition{1e-4, 1e5, 0, 3};
constexpr ModelNumberDisplay kAlpha{1e-12, 1e10, 1, 3};
// Negative values are allowed because a gap at or below zero is read as a multiple of the layer's
// band gap.
constexpr ModelNumberDisplay kGap{-100, 100, 0, 3};
constexpr ModelNumberDisplay kExponent{1e-30, 1e30, 0, 3};
constexpr ModelNumberDisplay kDecayEnergy{1e-12, 100, 0, 6};

// Bis displays used by several rows.
constexpr ModelNumberDisplay kBisCurrent{1e-10, 1e10, 1, 3};
constexpr ModelNumberDisplay kBisGenerationCurrent{1e-10, 1e15, 1, 3};
constexpr ModelNumberDisplay kBisEnergy4{1e-4, 1e4, 0, 3};
constexpr ModelNumberDisplay kBisEnergy6{1e-4, 1e6, 0, 3};
constexpr ModelNumberDisplay kBisLength{0.1, 1e7, 0, 1};
constexpr ModelNumberDisplay kBisPosition{0.1, 1e8, 0, 1};
constexpr ModelNumberDisplay kBisAlphaPerMetre{1e-10, 1e12, 1, 3};

const char* const kLightCurrent = "Ideal light current, mA/cm2";
const char* const kHighEnergy = "High photon energy limit, eV";
const char* const kLowEnergy = "Low photon energy limit, eV";
const char* const kPowerMilliwatt = "Total photon power, mW/cm2";

// One entry per model number and parameter index. The order is free, since the search compares
// both fields, but a parameter left out here gets no display and its bis conversions return 0.0.
const ModelParameterDisplay kDisplay[] = {
    // White spectra.
    {41, 0, kFlux, BIS_LIGHT_CURRENT, kLightCurrent, kBisCurrent},
    {41, 1, kWavelength2, BIS_PHOTON_ENERGY, kHighEnergy, kBisEnergy4},
    {41, 2, kWavelength2, BIS_PHOTON_ENERGY, kLowEnergy, kBisEnergy4},
    {42, 0, kSuns, BIS_TIMES_100, kPowerMilliwatt, {1e-12, 1e6, 1, 3}},
    {42, 1, kWavelength2, BIS_PHOTON_ENERGY, kHighEnergy, kBisEnergy4},
    {42, 2, kWavelength2, BIS_PHOTON_ENERGY, kLowEnergy, kBisEnergy4},
    // Black body.
    {43, 0, kSuns, BIS_TIMES_100, kPowerMilliwatt, {1e-12, 1e6, 1, 3}},
    {43, 1, kWavelength2, BIS_WIEN, "Wavelength at max photon flux, nm", {1, 1e8, 0, 2}},
    {43, 2, kWavelength3, BIS_PHOTON_ENERGY, kHighEnergy, kBisEnergy6},
    {43, 3, kWavelength3, BIS_PHOTON_ENERGY, kLowEnergy, kBisEnergy6},
    // Monochromatic spectra.
    {44, 0, kFlux, BIS_LIGHT_CURRENT, kLightCurrent, kBisCurrent},
    {44, 1, kCentralWavelength, BIS_PHOTON_ENERGY, "Central photon energy, eV", kBisEnergy6},
    {44, 2, kBandWidth, BIS_NONE, nullptr, kNoBis},
    {45, 0, kSuns, BIS_TIMES_100, kPowerMilliwatt, {1e-10, 1e7, 1, 3}},
    {45, 1, kCentralWavelength, BIS_PHOTON_ENERGY, "Central photon energy, eV", kBisEnergy6},
    {45, 2, kBandWidth, BIS_NONE, nullptr, kNoBis},
    // Generation profiles.
    {21, 0, kFlux, BIS_LIGHT_CURRENT, kLightCurrent, kBisGenerationCurrent},
    {22, 0, kFlux, BIS_LIGHT_CURRENT, kLightCurrent, kBisGenerationCurrent},
    {22, 1, kLength, BIS_TIMES_1000, "Exponential decay distance, nm", kBisLength},
    {23, 0, kFlux, BIS_LIGHT_CURRENT, kLightCurrent, kBisGenerationCurrent},
    {23, 1, kLength, BIS_TIMES_1000, "Exponential decay distance, nm", kBisLength},
    {24, 0, kFlux, BIS_LIGHT_CURRENT, kLightCurrent, kBisGenerationCurrent},
    {24, 1, kPosition, BIS_TIMES_1000, "Central position, nm", kBisPosition},
    {24, 2, kLength, BIS_TIMES_1000, "Full width of rectangle, nm", kBisLength},
    {25, 0, kFlux, BIS_LIGHT_CURRENT, kLightCurrent, kBisGenerationCurrent},
    {25, 1, kPosition, BIS_TIMES_1000, "Central position, nm", kBisPosition},
    {25, 2, kLength, BIS_TIMES_1000, "Standard deviation, nm", kBisLength},
    {26, 0, kFlux, BIS_LIGHT_CURRENT, kLightCurrent, kBisGenerationCurrent},
    {26, 1, kPosition, BIS_TIMES_1000, "Central position, nm", kBisPosition},
    {26, 2, kLength, BIS_TIMES_1000, "Full width of rectangle, nm", kBisLength},
    {26, 3, kLength, BIS_TIMES_1000, "Exponential decay distance, nm", kBisLength},
    {27, 0, kFlux, BIS_LIGHT_CURRENT, kLightCurrent, kBisGenerationCurrent},
    {27, 1, kPosition, BIS_TIMES_1000, "Central position, nm", kBisPosition},
    {27, 2, kLength, BIS_TIMES_1000, "Full width of rectangle, nm", kBisLength},
    {27, 3, kLength, BIS_TIMES_1000, "Standard deviation of gaussian tail, nm", kBisLength},
    // Absorption submodels.
    {61, 0, kAlpha, BIS_TIMES_100, "Background absorption, 1/m", kBisAlphaPerMetre},
    {62, 0, kAlpha, BIS_TIMES_100, "constant alpha for hv>Eg, 1/m", kBisAlphaPerMetre},
    {63, 0, kAlpha, BIS_TRADITIONAL_A, "A, 1/cm.sqrt(eV) (VELDO traditional)", {1e-12, 1e10, 1, 3}},
    {63, 1, kAlpha, BIS_TRADITIONAL_B, "B, sqrt(eV)/cm (VELDO traditional)", {1e-12, 1e10, 1, 3}},
    {64, 0, kAlpha, BIS_TIMES_100, "alpha_1, 1/m", kBisAlphaPerMetre},
    {64, 1, kAlpha, BIS_TIMES_100, "beta_1, 1/m", kBisAlphaPerMetre},
    {64, 2, kGap, BIS_GAP_WAVELENGTH, "lambda_g1, nm", {-1e5, 1e5, 0, 3}},
    {64, 3, kExponent, BIS_NONE, nullptr, kNoBis},
    {65, 0, kAlpha, BIS_TIMES_100, "alpha_2, 1/m", kBisAlphaPerMetre},
    {65, 1, kAlpha, BIS_TIMES_100, "beta_2, 1/m", kBisAlphaPerMetre},
    {65, 2, kGap, BIS_GAP_WAVELENGTH, "lambda_g2, nm", {-1e5, 1e5, 0, 3}},
    {65, 3, kExponent, BIS_NONE, nullptr, kNoBis},
    {66, 0, kDecayEnergy, BIS_TIMES_1000, "tail decay energy E0, meV", {1e-9, 1e5, 0, 3}},
};

// The bis rule that applies to parameter i of the record, BIS_NONE when none does (also when
// the record's kind is not the kind of its number).
int BisRuleOf(const ModelParameters* model, int i) {
    if (model == nullptr || model->kind == MODELKIND_NONE) return BIS_NONE;
    if (ModelNumberToKind(model->modelnumber) != model->kind) return BIS_NONE;
    // Index 4 has no entry for any model, so the band gap kept in that slot of the absorption
    // submodels has no bis form of its own.
    const ModelParameterDisplay* d = FindModelParameterDisplay(model->modelnumber, i);
    return d ? d->bisRule : BIS_NONE;
}

// a / b, or 0.0 where b is zero.
double SafeQuotient(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

// 1239.977 / v for v > 0; 1239.977 / (v x Eg) for v <= 0 (a multiple of the band gap keeps its
// negative sign). Both directions use the same rule.
double GapWavelengthRule(double v, double Eg) {
    // With v = -1.2 and Eg = 1.5 the product is -1.8 and the result about -688.9 nm. Feeding
    // -688.9 back gives 1239.977 / (-688.9 x 1.5), again about -1.2. The sign survives, which is
    // what lets the return trip pick the same branch.
    if (v > 0.0) return MODEL_HC / v;
    if (Eg <= 0.0) return 0.0;
    return SafeQuotient(MODEL_HC, v * Eg);
}

// Slot 4 is the band gap only in absorption submodels, and the rules that call this occur only in
// their kDisplay entries. The record cannot be null here, because BisRuleOf gives BIS_NONE for a
// null one.
double BandGapOf(const ModelParameters* model) { return model->values[4]; }

}  // namespace

// The pointer refers to an element of the constant table, so it stays valid for the whole run and
// is not to be freed.
const ModelParameterDisplay* FindModelParameterDisplay(int number, int i) {
    for (const ModelParameterDisplay& d : kDisplay)
        if (d.number == number && d.index == i) return &d;
    return nullptr;
}

// Goes from the stored value to the bis value. The stored value comes in as an argument and
// model->values[i] is not read, so a caller can convert a value it has not stored yet; the record
// supplies only kind, number and band gap.
double BisParameterValueToParameterValue(double value, const ModelParameters* model, int i) {
    switch (BisRuleOf(model, i)) {
        // The default flux of 6.242e16 photons/cm2/s gives about 10 mA/cm2.
        case BIS_LIGHT_CURRENT: return value * PHOTONFLUX_TO_MILLIAMPERE;
        case BIS_PHOTON_ENERGY: return SafeQuotient(MODEL_HC, value);
        case BIS_TIMES_100: return value * 100.0;
        // A temperature of 6000 K gives a wavelength of about 483 nm.
        case BIS_WIEN: return SafeQuotient(WIEN_CONSTANT, value);
        case BIS_TIMES_1000: return value * 1000.0;
        // With Eg = 1.44 the root is 1.2, so a stored 1e5 shows as about 83333 here and as 1.2e5
        // under rule B. While the gap slot is still 0.0, both rules return 0.0.
        case BIS_TRADITIONAL_A: {
            const double Eg = BandGapOf(model);
            return Eg > 0.0 ? value / std::sqrt(Eg) : 0.0;
        }
        case BIS_TRADITIONAL_B: {
            const double Eg = BandGapOf(model);
            return Eg > 0.0 ? value * std::sqrt(Eg) : 0.0;
        }
        case BIS_GAP_WAVELENGTH: return GapWavelengthRule(value, BandGapOf(model));
        default: return 0.0;
    }
}

// Mirrors the switch above case by case; a rule changed in one must be changed in the other, or a
// value would shift each time it is shown and read back. The factors are rounded decimals, so a
// round trip can differ in the last digits.
double ParameterValueToBisParameterValue(double bis, const ModelParameters* model, int i) {
    switch (BisRuleOf(model, i)) {
        case BIS_LIGHT_CURRENT: return bis * MILLIAMPERE_TO_PHOTONFLUX;
        case BIS_PHOTON_ENERGY: return SafeQuotient(MODEL_HC, bis);
        case BIS_TIMES_100: return bis * 0.01;
        case BIS_WIEN: return SafeQuotient(WIEN_CONSTANT, bis);
        case BIS_TIMES_1000: return bis * 0.001;
        case BIS_TRADITIONAL_A: {
            const double Eg = BandGapOf(model);
            return Eg > 0.0 ? bis * std::sqrt(Eg) : 0.0;
        }
        case BIS_TRADITIONAL_B: {
            const double Eg = BandGapOf(model);
            return Eg > 0.0 ? bis / std::sqrt(Eg) : 0.0;
        }
        // The same function serves both directions because the rule is its own inverse for a fixed
        // positive band gap.
        case BIS_GAP_WAVELENGTH: return GapWavelengthRule(bis, BandGapOf(model));
        default: return 0.0;
    }
}

// Leaves the row's `inuse`, names and bis flags alone, so saving a submodel this way does not
// switch it on or off.
void SaveActualModelParameterValues(const ModelParameters* model) {
    if (model == nullptr) return;
    const int k = ModelNumberToActualParametersIndex(model->modelnumber);
    // An unknown number arrives as NUMBER_OF_MODELS and is stopped here, before it can index past
    // the end of the table.
    if (k < 0 || k >= NUMBER_OF_MODELS) return;
    ModelParameters& row = ActualModelParameters[k];
    row.nparameters = model->nparameters;
    row.npointsmade = model->npointsmade;
    row.npoints = model->npoints;
    row.values = model->values;
}

// Copies from the table into the absorption model. Submodels and rows are paired by position, not
// by number: submodel 2 takes row 14, so both sides must keep the order 61 to 66.
void SaveActualAbsorptionModelParameterValuesInAbsorptionModel(AbsorptionModel* absorptionModel) {
    if (absorptionModel == nullptr) return;
    for (int k = 0; k < NUMBER_OF_ABSORPTION_SUBMODELS; ++k) {
        const ModelParameters& row = ActualModelParameters[FIRST_ABSORPTION_MODEL_INDEX + k];
        ModelParameters& sub = absorptionModel->submodels[static_cast<std::size_t>(k)];
        sub.nparameters = row.nparameters;
        sub.npointsmade = row.npointsmade;
        sub.npoints = row.npoints;
        sub.inuse = row.inuse;
        // The whole array is copied, so the band gap slot is overwritten along with the
        // parameters.
        sub.values = row.values;
    }
}

// The reverse copy, from the absorption model into the table; the rows lose their previous values.
void LoadActualAbsorptionModelParameterValuesFromAbsorptionModel(const AbsorptionModel* absorptionModel) {
    if (absorptionModel == nullptr) return;
    for (int k = 0; k < NUMBER_OF_ABSORPTION_SUBMODELS; ++k) {
        ModelParameters& row = ActualModelParameters[FIRST_ABSORPTION_MODEL_INDEX + k];
        const ModelParameters& sub = absorptionModel->submodels[static_cast<std::size_t>(k)];
        row.nparameters = sub.nparameters;
        row.npointsmade = sub.npointsmade;
        row.npoints = sub.npoints;
        row.inuse = sub.inuse;
        // This brings the model's band gap into the row too, and later bis conversions on that row
        // use it.
        row.values = sub.values;
    }
}
