// The batch over definition files: the switch on the batch panel and the panel listing the files.
#pragma once

// Callbacks of the definition-file variation and its panel.
int BatchWithDefinitionFiles(int panel, int control, int event, void* data, int eventData1, int eventData2);
int DefineBatchDefFiles(int panel, int control, int event, void* data, int eventData1, int eventData2);
int CloseBatchDefFilePanel(int panel, int control, int event, void* data, int eventData1, int eventData2);
int RemoveDeffileFromBatch(int panel, int control, int event, void* data, int eventData1, int eventData2);
int InsertDeffileInBatch(int panel, int control, int event, void* data, int eventData1, int eventData2);
