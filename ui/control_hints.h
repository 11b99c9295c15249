// Control attributes that only the desktop draws. They live apart from ui/ui.h so that adding one
// does not rebuild every file of the program.
#pragma once

namespace ui {

// Text (Windows-1252) shown when the pointer rests on the control; from the resource's "tooltip".
// Empty or absent: no hint.
constexpr int ATTR_TOOLTIP_TEXT = 29001;

// A graph that is a drawing (a picture of the cell made of rectangles, lines and texts) shows no
// axes: 0 from the resource's "axes": false. Absent: the axes are shown.
constexpr int ATTR_AXES_SHOWN = 29002;

}  // namespace ui
