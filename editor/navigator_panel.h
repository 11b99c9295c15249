// The navigator's callbacks: the blue buttons of the cell, layer and interface panels, the
// accept-all and cancel-all buttons of the navigator panel, and the keys F1 and F2.
#pragma once

// Left click on a blue button: pops up the tree of the open requests and shows the one chosen.
int BlueButton(int panel, int control, int event, void* data, int eventData1, int eventData2);
// Commit of the accept-all or cancel-all button: queues the closing events of every request.
int BlueButtonExitAll(int panel, int control, int event, void* data, int eventData1, int eventData2);
// Panel callback of the cell, layer and interface panels: F1 brings the cell panel forward, F2
// the layer or interface panel, while requests are open. Always 0: the key goes on.
int BlueButtonEmergencyCall(int panel, int event, void* data, int eventData1, int eventData2);

void RegisterNavigatorCallbacks();
