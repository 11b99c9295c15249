// The rows of the batch panel: laid out anew (as the definition-file and list panels ask after a
// change), one row laid out or removed, and the rings of a row filled. The panel's callbacks are in
// batch_panel.h.
#pragma once

struct BatchSetup;
struct CellDefinition;

// Lays out every row of the batch panel from `batch`, testing each against the cells in use.
void UpdateBatch(BatchSetup* batch, const CellDefinition* cell);
// Lays out one row; 0, or -1 when the row did not fit and was removed.
int UpdateBatchParameters(BatchSetup* batch, int row, const CellDefinition* cell);
// Removes a row that no longer fits and hides the controls of the line it frees.
int RemoveBatchParameter(BatchSetup* batch, int row);
// Removes a row for the user; the rows below move up.
void RemoveBatchParas(BatchSetup* batch, int row);

// Fill a ring control of the batch panel; rings 2 to 4 answer whether they have choices.
void PopulateRing1(const CellDefinition* cell, int control);
int PopulateRing2(const CellDefinition* cell, int control, int bp1);
int PopulateRing3(const CellDefinition* cell, int control, int bp1, int bp2);
int PopulateRing4(const CellDefinition* cell, int control, int bp1, int bp2, int bp3);
