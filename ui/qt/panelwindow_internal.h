// What the parts of the panel window (widgets, layout, model to widgets, events) share: the
// property that ties a widget to its control, colours and attributes read from the model.
#pragma once

#include <QColor>
#include <QRect>
#include <QScreen>
#include <string>

#include "ui/ui.h"

namespace ui::qt::window_detail {

// The property a widget of a panel window carries: the id of its control.
inline const char* const kControlProperty = "veldoControl";
// Marks a ring in the narrow column beside graphs (its width is not forced there).
inline const char* const kNarrowRing = "veldoNarrowRing";

// The room a window's own area may take on the screen: the available area less what a window
// manager puts around a window (title bar above, borders around), so that the title bar and the
// window's bottom edge stay on the screen.
inline constexpr int kTitleBarRoom = 32, kBorderRoom = 4;
inline QRect WindowRoom(const QScreen* screen) {
    const QRect avail = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    return avail.adjusted(kBorderRoom, kTitleBarRoom, -kBorderRoom, -kBorderRoom);
}

inline QColor ToColor(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

inline int AttrInt(int panel, int control, int attr, int fallback) {
    int v = fallback;
    return GetCtrlAttributeInt(panel, control, attr, v) < 0 ? fallback : v;
}

inline std::string AttrText(int panel, int control, int attr) {
    std::string v;
    return GetCtrlAttributeString(panel, control, attr, v) < 0 ? std::string() : v;
}

}  // namespace ui::qt::window_detail
