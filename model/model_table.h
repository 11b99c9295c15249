// The table of analytical models: model numbers, batch codes and table rows, the display of
// every model parameter (range, notation, second "bis" display), and the copies between the
// table, the model records of the working points and absorption models, and the model panels.
#pragma once

#include <string>

#include "model/capacities.h"
#include "model/models.h"

struct AbsorptionModel;

// Photon energy (eV) times wavelength (nm).
inline constexpr double MODEL_HC = 1239.977;
// Ideal light current (mA/cm2) of one photon per cm2 and s, and its reciprocal.
inline constexpr double PHOTONFLUX_TO_MILLIAMPERE = 1.602e-16;
inline constexpr double MILLIAMPERE_TO_PHOTONFLUX = 6.242197253433209e15;
// Wien's constant, nm K.
inline constexpr double WIEN_CONSTANT = 2897770.0;

// ---------------------------------------------------------------------------------------------
// Number lookups and batch codes
// ---------------------------------------------------------------------------------------------

// Row (0 to 17) of the table whose model number is `number`; NUMBER_OF_MODELS when none.
int ModelNumberToActualParametersIndex(int number);
// Model number of a batch model number: 41-45 and 61-66 unchanged, 51-57 give 21-27, 1000
// gives 61; every other code gives -1.
int BP_ModelNumberToModelNumber(int code);
// Batch model number of a model number: 21-27 give 51-57, 41-45 and 61-66 unchanged; -1 else.
int ModelNumberToBP_ModelNumber(int number);
int BP_ModelNumberToActualParametersIndex(int code);

// Kind of a model number (MODELKIND_SPECTRUM, _GENERATION, _ABSORPTION), MODELKIND_NONE else.
int ModelNumberToKind(int number);
// Parameters that a model number uses (1 to 5); 0 for a number that is no model.
int ModelNumberOfParameters(int number);

// ---------------------------------------------------------------------------------------------
// Display of the parameters
// ---------------------------------------------------------------------------------------------

// Notation of a parameter control: scientific or floating-point, and its digits.
struct ModelNumberDisplay {
    double minimum;
    double maximum;
    int scientific;  // 1 scientific notation, 0 floating-point
    int digits;      // digits after the point
};

// How a bis value follows from the stored value v (and back).
enum BisRule {
    BIS_NONE = 0,
    BIS_LIGHT_CURRENT,   // v x 1.602e-16 mA/cm2; back: bis x 6.242197253433209e15
    BIS_PHOTON_ENERGY,   // 1239.977 / v, both ways
    BIS_TIMES_100,       // v x 100; back: bis x 0.01
    BIS_WIEN,            // 2897770 / v, both ways
    BIS_TIMES_1000,      // v x 1000; back: bis x 0.001
    BIS_TRADITIONAL_A,   // v / sqrt(Eg); back: bis x sqrt(Eg)
    BIS_TRADITIONAL_B,   // v x sqrt(Eg); back: bis / sqrt(Eg)
    BIS_GAP_WAVELENGTH,  // 1239.977 / v for v > 0, 1239.977 / (v x Eg) for v <= 0, both ways
};

// How the parameter with index i of a model is shown: its value control, and, when it has one,
// its bis control (label, range, notation).
struct ModelParameterDisplay {
    int number;
    int index;
    ModelNumberDisplay value;
    int bisRule;           // BisRule; BIS_NONE: the parameter has no bis value
    const char* bisLabel;  // nullptr when there is no bis value
    ModelNumberDisplay bis;
};

// The display entry of parameter `i` of model `number`; nullptr when the model has no such
// parameter.
const ModelParameterDisplay* FindModelParameterDisplay(int number, int i);

// The bis value of the parameter with index i of `model` for the stored value `value`; 0.0 for
// a kind, model number or index without a bis value (or a band gap of 0 where one divides by it).
double BisParameterValueToParameterValue(double value, const ModelParameters* model, int i);
// The stored value for the bis value `bis`; 0.0 in the same cases.
double ParameterValueToBisParameterValue(double bis, const ModelParameters* model, int i);

// ---------------------------------------------------------------------------------------------
// Copies between the table, records and panels
// ---------------------------------------------------------------------------------------------

// Copy of row 14 (submodel 63 with its defaults), made at start-up.
extern ModelParameters DefaultAbsorptionModel;

// Control identifiers of the model panel (kinds 0 and 1) and the absorption-model panel (kind 2):
// entry k belongs to the parameter with index k.
extern const int parametercontrol[MAX_MODEL_PARAMETERS];
extern const int parabiscontrol[MAX_MODEL_PARAMETERS];
extern const int absparametercontrol[MAX_MODEL_PARAMETERS];
extern const int absparabiscontrol[MAX_MODEL_PARAMETERS];
// In-use check boxes and name buttons of submodels 61 to 66 on the absorption-model panel.
extern const int absmodelcheckboxcontrol[NUMBER_OF_ABSORPTION_SUBMODELS];
extern const int absmodeldisplaycontrol[NUMBER_OF_ABSORPTION_SUBMODELS];

// Other controls of the two model panels that the table operations write.
inline constexpr int MODELPANEL_RING = 2;
inline constexpr int MODELPANEL_TITLE = 9;
inline constexpr int MODELPANEL_MESSAGE = 14;
inline constexpr int MODELPANEL_POINTS_MADE = 15;
inline constexpr int MODELPANEL_POINTS = 16;
inline constexpr int ABSMODELPANEL_RING = 15;
inline constexpr int ABSMODELPANEL_TITLE = 8;
inline constexpr int ABSMODELPANEL_POINTS_MADE = 13;
inline constexpr int ABSMODELPANEL_POINTS = 14;

// The model rings that the table fills at start-up.

// Copies `nparameters`, both point counts and the five values into the table row of the
// record's number. Nothing for an unknown number.
void SaveActualModelParameterValues(const ModelParameters* model);
// Submodels 0 to 5 of an absorption model to and from table rows 12 to 17 (`nparameters`, both
// point counts, `inuse` and the five values; names and numbers stay).
void SaveActualAbsorptionModelParameterValuesInAbsorptionModel(AbsorptionModel* absorptionModel);
void LoadActualAbsorptionModelParameterValuesFromAbsorptionModel(const AbsorptionModel* absorptionModel);
