// Short names of simulation records.
#include "characteristics/curve_names.h"

#include "model/simulation_record.h"
#include "ui/format.h"

// Names a record, testing batch before fit, so a record with both kinds of parameters counts as a
// batch; fitstepnumber 0 of 5 reads "step 1/5".
std::string MakeShortcurvename(const SimulationRecord& r) {
    if (r.numberofbatchparameters > 0 || r.deffilebatch == 1)
        return ui::Format("Batch %i: step %i/%i", r.simulationnumber, r.batchstepnumber, r.batchtotalnumberofsteps);
    if (r.numberoffitparameters > 0)
        return ui::Format("CurveFit %i: step %i/%i", r.simulationnumber, r.fitstepnumber + 1, r.fittotalnumberofsteps);
    return ui::Format("Singleshot %i", r.simulationnumber);
}
