/*
 * C-named entry points that forward to the Qt back end.
 */
#include "ui/qt/desktop_module.h"

#include "ui/qt/offscreen_image.h"
#include "ui/qt/qtbackend.h"

extern "C" {

// argc must not be null, as it is dereferenced here.
int veldo_desktop_open(int* argc, char** argv) { return ui::qt::OpenDesktop(*argc, argv) ? 1 : 0; }

void veldo_desktop_close() { ui::qt::CloseDesktop(); }

int veldo_offscreen_image(int panel, int control, const char* path, int format, int quality) {
    return ui::qt::SaveOffscreenGraphImage(panel, control, path, format, quality);
}
}
