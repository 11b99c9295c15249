// The batch set-up records.
#include "model/batch_setup.h"

BatchSetup theBatch;

void InitialiseBatchParameters(BatchParameter* row) {
    // A row gives up its lists here; they are released with it.
    *row = BatchParameter{};
}

void InitialiseBatch(BatchSetup* batch) {
    // Every field at its default: no label or list of an earlier run survives into a new set-up.
    *batch = BatchSetup{};
}

void copyBatchParameters(BatchParameter* dst, const BatchParameter* src) {
    if (dst != src) *dst = *src;
}
