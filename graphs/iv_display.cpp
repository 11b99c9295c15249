#include "graphs/iv_display.h"

std::string J_ModeWarningText;
