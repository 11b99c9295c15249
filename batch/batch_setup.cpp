// The batch set-up records.
#include "batch/batch_setup.h"

BatchSetup theBatch;

void InitialiseBatchParameters(BatchParameter* row) {
    // A row gives up its lists here; they are released with it.
    *row = BatchParameter{};
}

void InitialiseBatch(BatchSetup* batch) {
    batch->nbp = 0;
    batch->stepnumber = 0;
    batch->totalsteps = 0;
    batch->deffileindex = -1;
    batch->ndeffiles = 0;
    batch->deflistsaved = 0;
    batch->deflistpath.clear();
    batch->deflistname.clear();
    batch->deffilenamelist.clear();
    batch->deffilenamelist.shrink_to_fit();
    // No label of an earlier run survives into a new set-up.
    for (std::string& label : batch->bpstring) label.clear();
    batch->steptext.clear();
    for (BatchParameter& row : batch->bp) InitialiseBatchParameters(&row);
}

void copyBatchParameters(BatchParameter* dst, const BatchParameter* src) {
    if (dst != src) *dst = *src;
}
