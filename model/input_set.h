// The input set: the problem as the definition file holds it, with the cell in SI units.
#pragma once

#include <string>

#include "model/cell.h"
#include "model/defaults.h"

struct InputParameters {
    std::string deffilename;            // definition file without drive and directory; "" when new
    std::string deffilepath;            // full path of that file; "" when new
    ConvergenceParameters convParas{};  // numerical settings of the problem
    CellDefinition cellParas;           // the cell in SI units
};

extern InputParameters parameterset1;  // the problem's input set

// Empties both names, resets the remarks boxes ("new problem") and the N(W) settings, sets the
// default numerical settings and an empty cell. Releases nothing the cell may still own.
void InitialiseInputParameters(InputParameters* set);
// Resets a display-unit cell to the empty cell of a fresh input set (with the side effects of
// InitialiseInputParameters); parameterset1 is not touched.
void InitialiseParameterset2(CellDefinition* cell);
