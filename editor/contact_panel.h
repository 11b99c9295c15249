// The contact panel: a modal popup on which the user edits one contact of the edit copy of the
// cell (work function or flat band with the barrier and the band bending that follow, the surface
// recombination velocities, tunnelling to the contact and an optical filter at the contact).
#pragma once

// Left click on the cell panel's left or right contact button: opens the panel on a working copy
// of that contact and waits for OK or Cancel. OK stores the copy into current_cell (refused values
// are reported and the panel stays open); Cancel leaves the contact as it was. Returns 0.
int EditContact(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Commit of the flat-band switch or of one of the three energies: the contact being edited takes
// the shown values, the other energies follow from the adjacent layer, and the energies are dimmed
// while flat band is on. Returns 0.
int Toggleflatband(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Commit of the filter switch or of the wavelength-independent switch: dims the filter controls
// that do not apply. Returns 0.
int Togglefilter(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Left click on the browse button: chooses a filter file; a cancelled choice keeps the name the
// box held. Returns 1 (the click is consumed).
int SelectFilterFile(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Commit of the filter value or of its complement: the other one shows 1 minus it. Returns 0.
int ChangeReflectionAtContact(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the callbacks above, and the contact's tunnelling switch, to their names.
void RegisterContactPanelCallbacks();
