// The grading panel's absorption table button.
#pragma once

// On commit, lists the graded absorption of the layer (callback data; null: the layer under edit)
// over the grading graph's wavelength range in the text window, which is cleared first.
int ShowAlphaData(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

void RegisterGradedAbsorptionCallbacks();
