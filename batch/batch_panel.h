// The batch panel and its list panels: the rows of the batch set-up with their rings, ranges and
// lists, the definition-file list of a batch over definition files, and the list files they load
// and save. The rules live in batch_layout.h, batch_rings.h and batch_lists.h; these functions
// move values between them and the controls.
#pragma once

#include <string>
#include <vector>

#include "batch/batch_rows_panel.h"
#include "batch/deffile_panel.h"
#include "batch/list_panel.h"

struct BatchSetup;
struct CellDefinition;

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
