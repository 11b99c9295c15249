// The names under which callbacks are registered (for checks of the panel resource against the
// program's handlers).
#pragma once

#include <string>
#include <vector>

namespace ui {

// The names of the registered control and panel callbacks, in alphabetical order.
std::vector<std::string> RegisteredControlCallbacks();
std::vector<std::string> RegisteredPanelCallbacks();

}  // namespace ui
