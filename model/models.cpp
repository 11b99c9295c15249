/*
 * Fills the global table of analytical models with names, default parameters and point counts.
 * InitialiseModelParameters first resets every row with InitialiseModel, then writes the
 * generation and spectrum rows through SetModel, lets InitialiseAbsorptionModelParameters write
 * the absorption rows, and finally copies one of those into DefaultAbsorptionModel. The reset has
 * to come first, because SetModel writes only part of a record. Row positions matter to other
 * code, which reaches the absorption submodels by offset from FIRST_ABSORPTION_MODEL_INDEX.
 */
#include "model/models.h"

#include "model/model_table.h"

#include <initializer_list>
#include <utility>

ModelParameters ActualModelParameters[NUMBER_OF_MODELS];

// The pointer must not be null. Kind and number become -1, which makes the bis conversions return
// 0.0 for the record until it is given a model.
void InitialiseModel(ModelParameters* model) {
    model->kind = MODELKIND_NONE;
    model->modelnumber = -1;
    model->nparameters = 1;
    model->npointsmade = 41;
    model->npoints = 41;
    model->inuse = 0;
    model->modelname.clear();
    for (int i = 0; i < MAX_MODEL_PARAMETERS; ++i) {
        model->values[static_cast<std::size_t>(i)] = 1.0;
        model->bisparameter[static_cast<std::size_t>(i)] = 0;
        model->parametername[static_cast<std::size_t>(i)].clear();
    }
}

namespace {

using Parameter = std::pair<const char*, double>;

// Sets kind, number, name, parameter count, number of points and the listed parameters.
void SetModel(ModelParameters& m, int kind, int number, const char* name, int npoints,
              std::initializer_list<Parameter> parameters) {
    // Fields not set here keep what they had: `npointsmade`, `inuse`, the bis flags and the slots
    // beyond the list. The black body row thus starts with 101 points to compute but 41 as made.
    m.kind = kind;
    m.modelnumber = number;
    m.modelname = name;
    m.nparameters = static_cast<int>(parameters.size());
    m.npoints = npoints;
    std::size_t k = 0;
    // The index is not checked, so a list may hold at most MAX_MODEL_PARAMETERS entries.
    for (const Parameter& p : parameters) {
        m.parametername[k] = p.first;
        m.values[k] = p.second;
        ++k;
    }
}

// Corresponds to an ideal light current of about 10 mA/cm2; it also serves as the default photon
// flux of spectra 41 and 44.
constexpr double kGenerationTotal = 6.242e16;

}  // namespace

// Discards any parameter values saved in the table since the last call.
void InitialiseModelParameters(void) {
    for (ModelParameters& m : ActualModelParameters) InitialiseModel(&m);

    ModelParameters* t = ActualModelParameters;
    const int gen = MODELKIND_GENERATION;
    const int spe = MODELKIND_SPECTRUM;
    SetModel(t[0], gen, 21, "Constant generation G", 11, {{"Total generation, photons/cm2/s", kGenerationTotal}});
    // \xB5 is the micro sign as a single Latin-1 byte. The escape ends at the "m" because that is
    // no hexadecimal digit; a following digit or a letter from a to f would be taken into it.
    SetModel(t[1], gen, 22, "Generation G(x) exponentially decaying from left", 41,
             {{"Total generation, photons/cm2/s", kGenerationTotal}, {"Exponential decay distance, \xB5m", 1.0}});
    SetModel(t[2], gen, 23, "Generation G(x) exponentially decaying from right", 41,
             {{"Total generation, photons/cm2/s", kGenerationTotal}, {"Exponential decay distance, \xB5m", 1.0}});
    SetModel(t[3], gen, 24, "Rectangular generation profile G(x)", 41,
             {{"Total generation, photons/cm2/s", kGenerationTotal},
              {"Central position, \xB5m", 1.0},
              {"Full width of rectangle, \xB5m", 1.0}});
    SetModel(t[4], gen, 25, "Gaussian generation profile G(x)", 41,
             {{"Total generation, photons/cm2/s", kGenerationTotal},
              {"Central position, \xB5m", 1.0},
              {"Standard deviation, \xB5m", 0.2}});
    SetModel(t[5], gen, 26, "Rectangular G(x) with exponential tails", 41,
             {{"Total generation, photons/cm2/s", kGenerationTotal},
              {"Central position, \xB5m", 1.0},
              {"Full width of rectangle, \xB5m", 0.2},
              {"Exponential decay distance, \xB5m", 0.1}});
    SetModel(t[6], gen, 27, "Rectangular G(x) with gaussian tails", 41,
             {{"Total generation, photons/cm2/s", kGenerationTotal},
              {"Central position, \xB5m", 1.0},
              {"Full width of rectangle, \xB5m", 0.2},
              {"Standard deviation of gaussian tail, \xB5m", 0.1}});
    SetModel(t[7], spe, 41, "White spectrum, constant photon flux", 41,
             {{"Total photon flux, photons/cm2/s", kGenerationTotal},
              {"Short wavelength limit, nm", 400.0},
              {"Long wavelength limit, nm", 800.0}});
    SetModel(t[8], spe, 42, "White spectrum, constant photon power", 41,
             {{"Total photon power, suns", 1.0},
              {"Short wavelength limit, nm", 400.0},
              {"Long wavelength limit, nm", 800.0}});
    SetModel(t[9], spe, 43, "Black body spectrum", 101,
             {{"Total power, suns", 1.0},
              {"Black body temperature, K", 6000.0},
              {"Short wavelength limit, nm", 300.0},
              {"Long wavelength limit, nm", 4000.0}});
    // Model 45 comes before 44, so these two rows cannot be found by counting up from 41.
    SetModel(t[10], spe, 45, "Monochromatic spectrum, constant power", 41,
             {{"Total power, suns", 1.0}, {"Central wavelength, nm", 600.0}, {"Total band width, nm", 10.0}});
    SetModel(t[11], spe, 44, "Monochromatic spectrum, constant flux", 41,
             {{"Total photon flux, photons/cm2/s", kGenerationTotal},
              {"Central wavelength, nm", 600.0},
              {"Total band width, nm", 10.0}});

    InitialiseAbsorptionModelParameters();
    // Must follow the call above, or the copy would hold a blank record. It is a copy by value, so
    // later edits of the row do not reach it.
    DefaultAbsorptionModel = ActualModelParameters[FIRST_ABSORPTION_MODEL_INDEX + 2];
}

void InitialiseAbsorptionModelParameters(void) {
    ModelParameters* t = ActualModelParameters + FIRST_ABSORPTION_MODEL_INDEX;
    const int abs = MODELKIND_ABSORPTION;
    SetModel(t[0], abs, 61, "constant background alpha", 101, {{"background absorption, 1/cm", 1.0}});
    SetModel(t[1], abs, 62, "constant alpha for hv > Eg", 101, {{"constant alpha for hv > Eg, 1/cm", 1e5}});
    SetModel(t[2], abs, 63, "sqrt(hv-Eg) law (VELDO traditional)", 101,
             {{"alpha_0, 1/cm", 1e5}, {"beta_0, 1/cm", 0.0}});
    // The negative Eg1 stands for 1.2 times the layer's band gap: 1.8 eV for a gap of 1.5 eV.
    SetModel(t[3], abs, 64, "power law 1", 101,
             {{"alpha_1, 1/cm", 1e5}, {"beta_1, 1/cm", 0.0}, {"Eg1, eV", -1.2}, {"exponent n1", 1.0}});
    SetModel(t[4], abs, 65, "power law 2", 101,
             {{"alpha_2, 1/cm", 1e5}, {"beta_2, 1/cm", 0.0}, {"Eg2, eV", -1.5}, {"exponent n2", 2.0}});
    SetModel(t[5], abs, 66, "sub bandgap tail", 101, {{"tail decay energy E0, eV", 0.1}});
    for (int k = 0; k < NUMBER_OF_ABSORPTION_SUBMODELS; ++k) {
        // The reset left 1.0 in this slot, which the bis rules would take for a real gap of 1 eV;
        // with 0.0 those that depend on it return 0.0. No submodel lists more than four
        // parameters, so the slot is free.
        t[k].values[4] = 0.0;  // reserved for the band gap of the layer
        // Only submodel 63 contributes by default.
        t[k].inuse = (t[k].modelnumber == 63) ? 1 : 0;
    }
}
