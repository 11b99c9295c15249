// The list button of a batch row and the two list panels: the file-name list and the table of values
// a row steps through, loaded from and saved to list files.
#pragma once

// Callbacks of the list button and the two list panels.
int SelectBatchFile(int panel, int control, int event, void* data, int eventData1, int eventData2);
int LoadFileNameList(int panel, int control, int event, void* data, int eventData1, int eventData2);
int SaveFileNameList(int panel, int control, int event, void* data, int eventData1, int eventData2);
int InsertFileInBatch(int panel, int control, int event, void* data, int eventData1, int eventData2);
int RemoveFileFromBatch(int panel, int control, int event, void* data, int eventData1, int eventData2);
int CloseBatchFilePanel(int panel, int control, int event, void* data, int eventData1, int eventData2);
int LoadBatchParameterList(int panel, int control, int event, void* data, int eventData1, int eventData2);
int SaveBatchParameterList(int panel, int control, int event, void* data, int eventData1, int eventData2);
int UpdateTable(int panel, int control, int event, void* data, int eventData1, int eventData2);
int CloseBatchParameterInputPanel(int panel, int control, int event, void* data, int eventData1, int eventData2);
