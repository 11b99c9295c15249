/*
 * Compares the number in a panel control with two bounds, then recolours the control and, on
 * request, writes back the bound that was passed.
 */
#include "solver/range_check_panel.h"

#include <utility>

#include "model/run_flags.h"
#include "ui/ui.h"

namespace {
constexpr int WHITE = 0xFFFFFF;
}  // namespace

int CheckRangeWithWarningColor(int panel, int control, double lower, double upper, int clamp) {
    double value = 0.0;
    ui::GetCtrlVal(panel, control, value);
    if (!(upper >= lower)) std::swap(lower, upper);
    int colour = WHITE;
    int result = 0;
    if (value < lower) {
        colour = WARNING_COLOR;
        if (clamp) {
            value = lower;
            result = 1;
        }
    } else if (value > upper) {
        colour = WARNING_COLOR;
        if (clamp) {
            value = upper;
            result = 1;
        }
    }
    // Bounds 5 and 1 are swapped first, so with clamping an entry of 7 becomes 5.
    if (result == 1) ui::SetCtrlVal(panel, control, value);
    // A clamped value keeps the warning colour until a later check finds it inside.
    ui::SetCtrlAttribute(panel, control, ui::ATTR_TEXT_BGCOLOR, colour);
    return result;
}
