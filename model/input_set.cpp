/*
 * Holds the problem's input set and brings input sets and display-unit cells back to their empty
 * starting state.
 */
#include "model/input_set.h"

#include <memory>

#include "model/conversions.h"
#include "model/remarks.h"

InputParameters parameterset1;

void InitialiseInputParameters(InputParameters* set) {
    set->deffilename.clear();
    set->deffilepath.clear();
    InitializeRemarks("new problem");
    NW = DefaultParameters.nw;
    // Set together with the copy above, so that the flag agrees with NW.
    DefaultParameters.nwAtDefaults = 1;
    InitialiseConvergenceParameters(set->convParas);
    InitialiseCellDefinition(&set->cellParas);
}

void InitialiseParameterset2(CellDefinition* cell) {
    // On the heap: a cell is a large record.
    auto temporary = std::make_unique<InputParameters>();
    InitialiseInputParameters(temporary.get());
    InitialiseCellDefinition(cell);
    // Comes last, because it needs the temporary set already filled.
    parameterset1_to_2(cell, temporary.get());
}
