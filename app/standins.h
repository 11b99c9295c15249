// Start-up and shut-down steps whose subsystems are not built yet. Each is a small stand-in with
// the final name and signature; the subsystem that owns it replaces it (and removes it here).
#pragma once

// Resets the cell editor's navigator. Stand-in: no navigator yet, so nothing is open.
void InitialiseBlueButton();
