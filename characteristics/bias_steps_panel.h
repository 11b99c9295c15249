// The result panels' side of a solved bias step.
#pragma once

// Undims the controls of the result panels that need a solved state.
void EnableSolvedStateControls();
