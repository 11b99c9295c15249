// The panel resource's compact form: the panels as loading builds them from the JSON resource,
// written at build time beside it (gui3307.json -> gui3307.panels) and read instead of the JSON
// when it was made from the very same text. Only ui/ and its build-time tool use these.
#pragma once

#include <string>

namespace ui::detail {

// The compact form of the JSON resource at `path`; throws with the reason when the resource does
// not load (every panel is built as LoadPanel builds it).
std::string compactResource(const std::string& path);
// The compact bytes of a loaded panel (empty for no panel): equal for equal panels.
std::string compactPanel(int panel);
// Whether the loaded resource at `path` is read from its compact form.
bool resourceReadCompact(const std::string& path);

}  // namespace ui::detail
