// The QE panel's display controls: abscissa, ordinate quantity, absolute values and the fast-scale
// switch of the plain QE quantities.
#pragma once

// Titles both axes of the QE graph, sets its y scaling, shows or hides the fast-scale switch and
// draws every curve again: the measured ones, then the QE curve of every record that holds one in
// the record's colour. When the abscissa control fired, the ordinate ring's last entry becomes the
// derivative with respect to the new abscissa. Commit only; returns 0.
int ToggleQEmode(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The fast-scale switch: automatic y scaling when on, else 0 to 100 (QE in %) or 0 to 1 (QE as a
// fraction). Commit only; returns 0.
int fastScaleQE(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the callbacks of this file by name; `measurements` draws the loaded measurements again
// (none: not drawn).
void RegisterQEModeCallbacks(void (*measurements)());
