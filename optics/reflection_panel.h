// The front reflection and transmission of the cell panel: two controls that hold fractions
// summing to 1, mirrored in Rfront and Tfront.
#pragma once

// Commit of the cell panel's front-reflection control (the transmission becomes 1 minus it) or
// front-transmission control (the reflection becomes 1 minus it); both values go into Rfront and
// Tfront. Returns 0.
int ChangeReflectionAtFront(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the callback above to its name for the panel resource.
void RegisterReflectionPanelCallbacks();
