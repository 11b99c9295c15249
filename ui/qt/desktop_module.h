// The desktop back end as a module the program loads only when it opens its windows: a run
// without windows then never loads Qt. The entry points have C names so that the program finds
// them by name; their meaning is that of the functions of ui/qt/qtbackend.h they call.
#pragma once

// File name of the module, beside the program.
inline constexpr const char* DESKTOP_MODULE_FILE = "libveldo_desktop.so";

// Names of the entry points.
inline constexpr const char* DESKTOP_OPEN_ENTRY = "veldo_desktop_open";
inline constexpr const char* DESKTOP_CLOSE_ENTRY = "veldo_desktop_close";
inline constexpr const char* OFFSCREEN_IMAGE_ENTRY = "veldo_offscreen_image";

extern "C" {
// OpenDesktop: 1 when the desktop was opened, 0 when it could not be (the headless back end stays).
using DesktopOpenFunction = int (*)(int* argc, char** argv);
// CloseDesktop.
using DesktopCloseFunction = void (*)();

int veldo_desktop_open(int* argc, char** argv);
void veldo_desktop_close();
// ui::qt::SaveOffscreenGraphImage, for a run without windows; the path is a NUL-terminated text.
using OffscreenImageFunction = int (*)(int panel, int control, const char* path, int format, int quality);
int veldo_offscreen_image(int panel, int control, const char* path, int format, int quality);
}
