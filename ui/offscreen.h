// Pictures without a display: nothing is drawn headless, so the headless back end writes the
// picture of a graph control through a writer the program installs (one that draws the graph off
// screen). Without a writer, or for a whole panel (an image or a print), it writes nothing and
// says so.
#pragma once

#include <string>

namespace ui {

// The status of an image save or a print that found no picture to write (headless).
inline constexpr int UI_ERR_NO_PICTURE = -11;

using OffscreenImageWriter = int (*)(int panel, int control, const std::string& path, int format, int quality);
// Installs the writer; nullptr removes it.
void SetOffscreenImageWriter(OffscreenImageWriter writer);

}  // namespace ui
