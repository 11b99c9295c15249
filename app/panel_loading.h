// Loading the panels of the program at start-up.
#pragma once

#include "model/panels.h"

// Loads, titles and prepares all panels; applies the panel sizes and the text appearance.
void InitialisePanels();
