// The program's own JSON files (panel resources, panel states) are read within bounds: nesting no
// deeper than their format needs (deeper content would be copied and written recursively), whole
// numbers checked before they become ints, and the table cells one file may bring capped.
#pragma once

#include <cmath>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace ui::detail {

// Table cells that one file may make, all its tables together (each cell takes some 40 bytes).
constexpr long long kMaxFileTableCells = 1'000'000;

// Builds the document of a parse, refusing anything that lies inside more than `maxDepth` arrays
// and objects: a value, a key, or an array or object that opens there. The document is built as
// the plain parser builds it, without a callback per event. `Json` is the document type (the plain
// one, or nlohmann::ordered_json, whose objects keep their members in one block).
template <class Json = nlohmann::json>
class BoundedDocumentBuilder {
public:
    using json = Json;
    using number_integer_t = typename json::number_integer_t;
    using number_unsigned_t = typename json::number_unsigned_t;
    using number_float_t = typename json::number_float_t;
    using string_t = typename json::string_t;
    using binary_t = typename json::binary_t;

    BoundedDocumentBuilder(json& root, int maxDepth) : dom_(root), maxDepth_(maxDepth) {}

    bool null() {
        inside();
        return dom_.null();
    }
    bool boolean(bool v) {
        inside();
        return dom_.boolean(v);
    }
    bool number_integer(number_integer_t v) {
        inside();
        return dom_.number_integer(v);
    }
    bool number_unsigned(number_unsigned_t v) {
        inside();
        return dom_.number_unsigned(v);
    }
    bool number_float(number_float_t v, const string_t& s) {
        inside();
        return dom_.number_float(v, s);
    }
    bool string(string_t& v) {
        inside();
        return dom_.string(v);
    }
    bool binary(binary_t& v) {
        inside();
        return dom_.binary(v);
    }
    bool key(string_t& v) {
        inside();
        return dom_.key(v);
    }
    bool start_object(std::size_t n) {
        inside();
        ++depth_;
        return dom_.start_object(n);
    }
    bool start_array(std::size_t n) {
        inside();
        ++depth_;
        return dom_.start_array(n);
    }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        return dom_.parse_error(position, token, e);
    }

private:
    void inside() const {
        if (depth_ > maxDepth_) throw std::runtime_error("nested deeper than " + std::to_string(maxDepth_) + " levels");
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int maxDepth_;
    int depth_ = 0;  // arrays and objects open around the next event
};

// Parses `text`; throws std::runtime_error (or nlohmann's parse error) when the text is not JSON or
// nests deeper than `maxDepth` arrays and objects.
template <class Json = nlohmann::json>
Json ParseBounded(const std::string& text, int maxDepth) {
    Json doc;
    BoundedDocumentBuilder<Json> builder(doc, maxDepth);
    Json::sax_parse(text, &builder);
    return doc;
}

// The whole rest of a stream as one text: a stream that tells its length is read into one block of
// that size, any other (or anything past that length) piece by piece.
inline std::string RestOfStream(std::istream& in) {
    std::string text;
    const std::istream::pos_type here = in.tellg();
    if (here != std::istream::pos_type(-1) && in.seekg(0, std::ios::end)) {
        const std::istream::pos_type end = in.tellg();
        in.seekg(here);
        if (end != std::istream::pos_type(-1) && end > here && in) {
            text.resize(static_cast<std::size_t>(end - here));
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<std::size_t>(in.gcount()));
        }
    }
    in.clear(in.rdstate() & ~std::ios::failbit);
    if (in.good() && in.peek() != std::istream::traits_type::eof()) {
        std::ostringstream more;
        more << in.rdbuf();
        text += std::move(more).str();
    }
    return text;
}

// The same for the whole rest of a stream, read at once (parsing from memory is several times
// faster than character by character from the stream).
template <class Json = nlohmann::json>
Json ParseBounded(std::istream& in, int maxDepth) {
    return ParseBounded<Json>(RestOfStream(in), maxDepth);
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
