// The rows of the batch panel laid out anew, as the definition-file and list panels ask after a
// change; the rest of the batch panel is in batch_panel.h.
#pragma once

struct BatchSetup;
struct CellDefinition;

// Lays out every row of the batch panel from `batch`, testing each against the cells in use.
void UpdateBatch(BatchSetup* batch, const CellDefinition* cell);
