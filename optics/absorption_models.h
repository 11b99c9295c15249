// Absorption models: the six absorption submodels, their evaluation on the working rows 12 to 17
// of ActualModelParameters, the join of the sub-band-gap tail, the band gaps, the traditional
// coefficients A and B, and the model lines of definition and material files.
//
// Wavelengths in nm, photon energies hv = 1239.977 / lambda in eV, absorption in 1/cm.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/absorption_model.h"

struct CellDefinition;

// Submodel numbers.
enum AbsorptionSubmodelNumber {
    ABSMODEL_BACKGROUND = 61,
    ABSMODEL_CONSTANT = 62,
    ABSMODEL_SQRT = 63,
    ABSMODEL_POWER1 = 64,
    ABSMODEL_POWER2 = 65,
    ABSMODEL_TAIL = 66,
};

// ---------------------------------------------------------------------------------------------
// Conversions between absorption index (0 to 5), model number (61 to 66) and table row (12 to 17)
// ---------------------------------------------------------------------------------------------

// Row of the first table entry with that number; 14 (the square-root law) when none.
int AbsorptionModelNumberToModelIndex(int number);
// Absorption rows up to and including the first row with that number, minus 1; 2 when none.
int AbsorptionModelNumberToAbsorptionIndex(int number);
// Number of table row i + 12; -1 for an index outside 0 to 5.
int AbsorptionIndexToAbsorptionModelNumber(int i);
int AbsorptionIndexToModelIndex(int i);
// k - 12, or 0 when that is negative.
int ModelIndexToAbsorptionIndex(int k);

// ---------------------------------------------------------------------------------------------
// Evaluation on the working table
// ---------------------------------------------------------------------------------------------

// Contribution (1/cm) of the submodel in table row `tableIndex` (number `number`) at `lambda` nm.
// flag 1 leaves out the background and the tail. The absorption index is not used.
double AbsorptionContributionOfModel(double lambda, int flag, int number, int tableIndex, int absorptionIndex);
// Absorption (1/cm) of the model in the working table at one wavelength: beyond the tail's join
// wavelength the tail (unless withoutTail), else the above-gap submodels; plus the background.
double CalculateAbsorptionFromModel(double lambda, int withoutTail);
// The above-gap submodels in use (62 to 65) alone: no background, no tail.
double CalculateAboveGapAbsorptionFromModel(double lambda);
// Joins the tail to a curve of n points (wavelengths ascending) in place and stores the join
// point (absorption and wavelength) in the tail's table row.
void AddSubbandgapAbsorption(const double* lambda, double* alpha, int n);
// Adds the background to every entry; returns n, or 0 when the background is not in use.
int AddBackgroundAbsorption(const double* lambda, double* alpha, int n);

// Effective gap E1 of a power-law row: p2, or -p2 x Eg when p2 is zero or negative.
double PowerLawGap(const ModelParameters& row);

// ---------------------------------------------------------------------------------------------
// On a model record
// ---------------------------------------------------------------------------------------------

// The band gap into the model and into value 5 of submodels 62 to 65.
void WriteEgInAbsorptionModel(AbsorptionModel* model, double Eg);
// For every layer: model A gets the pure-A band gap, model B the pure-B band gap.
void WriteEgInAllAbsorptionModels(CellDefinition* cell);
// The traditional coefficients A (1/(m sqrt(eV))) and B (sqrt(eV)/m) of a model.
void ExtractBestAandBFromAbsorptionModel(const AbsorptionModel* model, double* A, double* B);

// Number (61 to 66) of the first submodel name found in `text` (any case), -1 when none; the
// table row and absorption index follow from it (14 and 2 for -1). Null outputs are skipped.
int AbsorptionModelKeywordToIndices(std::string_view text, int* number, int* tableIndex, int* absorptionIndex);

// ---------------------------------------------------------------------------------------------
// Model lines of definition and material files
// ---------------------------------------------------------------------------------------------

// The lines of a model: per submodel in use "absorption model A, model : <name>" and its
// parameters "absorption model A, value of parameter <j> : <value>" (B for material 1). None for
// another material.
std::vector<std::string> AbsorptionModelLines(const AbsorptionModel& model);
// Writes those lines through the line writer into an open file (handle 1: the text window).
void OutputAbsorptionModelInformation(int file, const AbsorptionModel* model);

// Takes one line of a definition or material file into `model` (A or B by its material):
// a model line puts the named submodel in use and makes it the current one (result 1); a value
// line sets value k of the current submodel for k = 1 to 5 (result 2); any other line, or a value
// line with no current submodel, changes nothing (result 0). `currentSubmodel` is an absorption
// index, -1 before the first model line.
int ReadAbsorptionModelLine(std::string_view line, AbsorptionModel* model, int* currentSubmodel);
