// Attributes of the text appearance of controls and of a panel's recorded size. The model keeps
// them like any other attribute; the desktop back end presents them.
#pragma once

namespace ui {

// The font family of a control's label; its size is ATTR_LABEL_POINT_SIZE, as the text's family and
// size are ATTR_TEXT_FONT and ATTR_TEXT_POINT_SIZE (a graph's: those of its title, axis names and
// tick labels). Empty: the panel's font, as the resource leaves it. The sizes are pixel sizes.
inline constexpr int ATTR_LABEL_FONT = 20101;

// The family of the program's dialog font: the desktop's default sans-serif family.
inline constexpr const char* DIALOG_FONT = "Sans Serif";

// A panel attribute: 1 when the program gave the panel its size from the recorded panel sizes; the
// desktop then opens the window at that size instead of the size its contents need.
inline constexpr int PATTR_SIZE_FROM_FILE = 30101;

}  // namespace ui
