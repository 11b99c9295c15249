// The desktop back end is a module beside the program, loaded only when the program opens its
// windows; a run without windows never loads Qt and its libraries.
#pragma once

#include <string>

// True when a desktop can be reached: DISPLAY or WAYLAND_DISPLAY is set (and not empty).
bool DesktopReachable();

// Loads the desktop module from `directory` and opens the desktop (Qt takes its own options out of
// argc/argv). False when the module cannot be loaded (said in one line on standard error) or the
// desktop cannot be opened; the headless back end then stays.
bool OpenDesktopModule(const std::string& directory, int& argc, char** argv);

// Ends the desktop opened by OpenDesktopModule before the program returns; nothing without one.
// The module stays loaded until the process ends.
void CloseDesktopModule();

// For a run without windows: the headless back end writes the pictures of graphs through the
// desktop module, loaded when the first picture is asked for. Nothing is loaded here.
void EnableOffscreenImages(const std::string& directory);
