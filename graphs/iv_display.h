// State of the I-V panel's current display mode shared by the sweeps and the panel's redraws.
#pragma once

#include <string>

// The warning of the I-V panel's current mode about curves that the J/Jsc or J+Jsc mode does not
// draw; shown by the panel's warning button.
extern std::string J_ModeWarningText;
