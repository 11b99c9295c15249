// The action panel's buttons and status from the state of the problem. The file check and the
// settings readers call these after a change; they need nothing else of the action panel.
#pragma once

// 1 when the cell under edit admits the MIS mode (exactly one insulating layer, the first or the
// last, in a cell of two layers or more); sets the insulator flags of its layers.
int IsMISModeAllowed();

// Enables or dims the calculate buttons of the action panel from the state of the problem, the
// batch, the recorder and the curve fitter; shows or hides the MIS controls; sets the status.
void DimUnDimActionButtons();
