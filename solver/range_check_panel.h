// Range check of a numeric control with the warning colour.
#pragma once

// Reads the value of `control` on `panel` and paints the control in the warning colour when the
// value lies outside [lower, upper] (bounds in either order), else white. With `clamp` set an
// outside value is replaced by the bound it passed and 1 is returned; otherwise 0.
int CheckRangeWithWarningColor(int panel, int control, double lower, double upper, int clamp);
