// The program's own JSON files (panel resources, panel states) are read within bounds: nesting no
// deeper than their format needs (deeper content would be copied and written recursively), whole
// numbers checked before they become ints, and the table cells one file may bring capped.
#pragma once

#include <cmath>
#include <istream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace ui::detail {

// Table cells that one file may make, all its tables together (each cell takes some 40 bytes).
constexpr long long kMaxFileTableCells = 1'000'000;

// Parses `in`; throws std::runtime_error (or nlohmann's parse error) when the text is not JSON or
// nests deeper than `maxDepth` arrays and objects.
inline nlohmann::json ParseBounded(std::istream& in, int maxDepth) {
    return nlohmann::json::parse(in, [maxDepth](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > maxDepth) throw std::runtime_error("nested deeper than " + std::to_string(maxDepth) + " levels");
        return true;
    });
}
inline nlohmann::json ParseBounded(const std::string& text, int maxDepth) {
    return nlohmann::json::parse(text, [maxDepth](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > maxDepth) throw std::runtime_error("nested deeper than " + std::to_string(maxDepth) + " levels");
        return true;
    });
}

// A whole number that an int holds: true and `out` set; false for anything else.
inline bool IntOf(const nlohmann::json& j, int& out) {
    if (j.is_boolean()) {
        out = j.get<bool>() ? 1 : 0;
        return true;
    }
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || d != std::trunc(d) || d < -2147483648.0 || d > 2147483647.0) return false;
    out = static_cast<int>(d);
    return true;
}

// The int of `j`; throws std::runtime_error naming `what` when it holds none.
inline int IntAt(const nlohmann::json& j, const char* what) {
    int v = 0;
    if (!IntOf(j, v)) throw std::runtime_error(std::string("\"") + what + "\" is not a whole number in range");
    return v;
}

}  // namespace ui::detail
