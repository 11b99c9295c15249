// The material files on the panels: the save and load dialogues and their callbacks.
#pragma once

#include "problemfiles/material_file.h"

// Callbacks of the layer panel's save and load commands and of the options panel's choice ring.
int SaveMaterial(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

int LoadMaterial(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

int UpdateMatchoice(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

void RegisterMaterialFileCallbacks();
