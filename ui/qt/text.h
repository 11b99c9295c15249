// Texts at the widget boundary: the model keeps Windows-1252 bytes, Qt speaks Unicode. Only the
// back end's widget code calls these.
#pragma once

#include <QString>
#include <string>

#include "ui/ui.h"

namespace ui::qt {

inline QString FromCp1252(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }
// Characters that Windows-1252 cannot hold become '?'.
inline std::string ToCp1252(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

}  // namespace ui::qt
