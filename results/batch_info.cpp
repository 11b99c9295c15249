/*
 * Writes at most one of two blocks from a record: batch data come first, and fit parameters are
 * considered just when the record has no batch rows and no definition file. The stored texts go
 * out unchanged and in their stored order.
 */
#include "results/batch_info.h"

#include <algorithm>

#include "model/line_writer.h"
#include "model/simulation_record.h"

void WriteBatchInfo(int file, const SimulationRecord* record) {
    if (record == nullptr) return;
    const SimulationRecord& r = *record;
    if (r.numberofbatchparameters > 0 || r.deffilebatch != 0) {
        WriteLine_RTE_dependent(file, "**Batch parameters**");
        if (r.deffilebatch != 0) WriteLine_RTE_dependent(file, "Definition file:\t" + r.deffilename);
        // The cap keeps the loop inside the stored rows. A definition-file batch with no rows
        // still gets its title and file name.
        const int rows = std::min(r.numberofbatchparameters, MAX_NUM_BATCHPARAMETERS);
        for (int i = 0; i < rows; ++i)
            WriteLine_RTE_dependent(file, r.batchparameterstrings[static_cast<std::size_t>(i)]);
        WriteLine_RTE_dependent(file, "");
    } else if (r.numberoffitparameters >= 1) {
        WriteLine_RTE_dependent(file, "**Curve fitting parameters**");
        const int rows = std::min(r.numberoffitparameters, MAX_NUM_FITPARAMETERS);
        for (int i = 0; i < rows; ++i)
            WriteLine_RTE_dependent(file, r.fitparameterstrings[static_cast<std::size_t>(i)]);
        WriteLine_RTE_dependent(file, r.measurementfile);
        if (r.fixedparameter != 0) {
            WriteLine_RTE_dependent(file, "**Fixed parameter for this measurement**");
            WriteLine_RTE_dependent(file, r.fixedparameterline);
        }
        WriteLine_RTE_dependent(file, "");
    }
}
