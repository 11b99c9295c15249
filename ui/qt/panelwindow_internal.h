// What the parts of the panel window (widgets, layout, model to widgets, events) share: the
// property that ties a widget to its control, colours and attributes read from the model.
#pragma once

#include <QColor>
#include <string>

#include "ui/ui.h"

namespace ui::qt::window_detail {

// The property a widget of a panel window carries: the id of its control.
inline const char* const kControlProperty = "veldoControl";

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
