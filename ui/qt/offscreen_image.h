// Pictures of graphs without a display: the headless back end's image writer.
#pragma once

#include <string>

namespace ui::qt {

// Draws the model's graph control off screen, with its label above it, and writes the picture
// in the format asked (ui::IMAGE_...). When no application runs, one is started on Qt's
// off-screen platform for the rest of the process. UI_OK, or UI_ERR_IO when the file could not
// be written.
int SaveOffscreenGraphImage(int panel, int control, const std::string& path, int format, int quality);

}  // namespace ui::qt
