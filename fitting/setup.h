// The curve-fitting set-up without its panel: the characteristic each measurement type is fitted
// against, the dark and illuminated codes of a pair, which batch rows can be fitted and with
// which bounds, the start value of a range, the ranges of the stop criteria, and the services of
// the batch set-up that the set-up needs (keywords, availability, defaults, names, the batch
// panel's rows), which the program registers at start-up because the batch code stands above.
#pragma once

#include <array>
#include <string>

struct BatchParameter;

// What the set-up asks of the batch code and of the settings-file header. A routine left empty
// answers as if nothing were offered: no keyword ("nihil"), no code (-1), nothing available.
struct FitSetupServices {
    std::string (*keyword)(int code, int level) = nullptr;
    int (*code)(const std::string& keyword, int level) = nullptr;
    int (*available)(int allDefinitions, int bp1, int bp2, int bp3, int bp4) = nullptr;
    void (*defaultBP2)(int* bp2, int bp1) = nullptr;
    void (*defaultBP3)(int* bp3, int bp1, int bp2) = nullptr;
    void (*defaultBP4)(int* bp4, int bp1, int bp2, int bp3) = nullptr;
    // The one-line name of a batch parameter with the active cell's names, with or without value.
    void (*name)(std::string& out, const BatchParameter& bp, double value, int withValue) = nullptr;
    // The comment header of a settings file into an open file; 0 or -1.
    int (*commentHeader)(int file, const std::string& title) = nullptr;
    // The label that the batch panel's ring of `level` (1 to 4) in batch row `row` shows; 0 when
    // that ring holds no items.
    int (*batchRingLabel)(int row, int level, std::string& label) = nullptr;
    // The batch panel's logarithmic-variation switch of a batch row.
    int (*batchLogSwitch)(int row) = nullptr;
    void (*setBatchLogSwitch)(int row, int value) = nullptr;
    // Re-evaluates the calculate buttons of the action panel.
    void (*actionButtons)() = nullptr;
};
extern FitSetupServices fitSetupServices;

// The service calls with their empty answers.
std::string FitKeyword(int code, int level);
int FitCode(const std::string& keyword, int level);
int FitAvailable(int bp1, int bp2, int bp3, int bp4);

// The simulated characteristic a measurement type is fitted against, as the index of the
// measurement requests: 1 and 2 give 1 (I-V), 3 to 8 give 2 (C-V), 9 to 16 give 3 (C-f), 17 to
// 20 give 0 (QE); any other code gives -1.
int CurveFitMeasurementTypeToSimulationMeasurementType(int type);
// The code of the same pair that is illuminated (`illumination` 1: the even code) or dark (the
// odd one); a code outside 1 to 20 is returned unchanged.
int CurveFitTypeWithIllumination(int type, int illumination);

// 1 when batch row `bp` can be a fit parameter: neither a list of file names nor an on/off choice.
int CanBeFitParameter(const BatchParameter& bp);
// The bounds of a fit parameter taken from its batch row: the smallest and largest list value,
// or the start and stop values in ascending order.
void FitParameterBounds(const BatchParameter& bp, double& minimum, double& maximum);
// The start value in the middle of a range: the mean for a linear variation, the geometric mean
// for a logarithmic one.
double MiddleOfRange(double minimum, double maximum, bool logarithmic);

// The ranges of the stop criteria: 1 to CF_MAX_STEPS steps, a step size above 0 and at most 1.
inline constexpr int CF_MAX_STEPS = 10000;
bool ValidMaxSteps(double value);
bool ValidMaxStepSize(double value);
