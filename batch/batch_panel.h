// The batch panel and its list panels: the rows of the batch set-up with their rings, ranges and
// lists, the definition-file list of a batch over definition files, and the list files they load
// and save. The rules live in batch_layout.h, batch_rings.h and batch_lists.h; these functions
// move values between them and the controls.
#pragma once

#include <string>
#include <vector>

#include "batch/batch_rows_panel.h"  // UpdateBatch
#include "batch/deffile_panel.h"
#include "batch/list_panel.h"

struct BatchSetup;
struct CellDefinition;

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

// Callbacks of the batch panel.
int ChangeBatchParas(int panel, int control, int event, void* data, int eventData1, int eventData2);
int CustomRangeCB(int panel, int control, int event, void* data, int eventData1, int eventData2);
int AddBatchParas(int panel, int control, int event, void* data, int eventData1, int eventData2);
int SetBatchDisplayMode(int panel, int control, int event, void* data, int eventData1, int eventData2);
int ShowBatch(int panel, int control, int event, void* data, int eventData1, int eventData2);
int HideBatchInput(int panel, int control, int event, void* data, int eventData1, int eventData2);

// Binds the callbacks of the batch panel, the definition-file panel and the list panels to their names
// in the panel resource (batch_callbacks_panel.cpp).
void RegisterBatchPanelCallbacks();
