// A small, strict reader for the common case of the program's own JSON files: well-formed text
// read in one pass straight into the document, without the general parser's token buffer and
// per-event calls. It builds the very document the general parser builds (members in file order, a
// repeated key's last value in the place of its first, the same number types and values, the same
// string escapes), and gives up - returning false - on anything it is not sure of: malformed text,
// a byte order mark, nesting beyond the limit, numbers beyond 18 digits or out of double's normal
// range. The caller then parses with the general parser, which gives the error message.
#pragma once

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>
#include <algorithm>

#include <nlohmann/json.hpp>

namespace ui::detail {

template <class Json>
class WellFormedReader {
public:
    WellFormedReader(std::string_view text, int maxDepth)
        : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth),
          pending_(static_cast<std::size_t>(std::max(maxDepth, 0)) + 2) {}

    // The whole text as one value into `out`; false (and `out` unspecified) on any doubt.
    bool read(Json& out) {
        space();
        if (!value(out, 0)) return false;
        space();
        return p_ == end_;
    }

private:
    using string_t = typename Json::string_t;
    using array_t = typename Json::array_t;
    using object_t = typename Json::object_t;

    void space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    // A value with `depth` arrays and objects open around it.
    bool value(Json& out, int depth) {
        if (depth > maxDepth_ || p_ == end_) return false;
        switch (*p_) {
            case '{': return object(out, depth);
            case '[': return array(out, depth);
            case '"': {
                out = string_t();
                ++p_;
                return string(out.template get_ref<string_t&>());
            }
            case 't':
                out = true;
                return literal("true");
            case 'f':
                out = false;
                return literal("false");
            case 'n':
                out = nullptr;
                return literal("null");
            default: return number(out);
        }
    }

    bool object(Json& out, int depth) {
        ++p_;
        out = Json(nlohmann::json::value_t::object);
        auto& members = out.template get_ref<object_t&>();
        space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        // A member list kept in one block (the ordered document) is gathered first and then moved
        // into a block of its final size: one allocation per object instead of one per growth.
        constexpr bool gathered = requires(object_t& o) { o.reserve(1); };
        auto& pending = pending_[static_cast<std::size_t>(std::clamp(depth, 0, maxDepth_))];
        if constexpr (gathered) pending.clear();
        for (;;) {
            // A key lies inside the object, one level deeper than the object itself.
            if (depth + 1 > maxDepth_ || p_ == end_ || *p_ != '"') return false;
            ++p_;
            key_.clear();
            if (!string(key_)) return false;
            space();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            space();
            // A repeated key keeps its first place and takes the new value.
            Json* target = nullptr;
            if constexpr (gathered) {
                for (auto& m : pending)
                    if (m.first == key_) {
                        target = &m.second;
                        break;
                    }
                if (target == nullptr) target = &pending.emplace_back(key_, Json()).second;
            } else {
                target = &members[key_];
            }
            if (!value(*target, depth + 1)) return false;
            space();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                if constexpr (gathered) {
                    members.reserve(pending.size());
                    for (auto& m : pending) members.emplace_back(std::move(m.first), std::move(m.second));
                    pending.clear();
                }
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            space();
        }
    }

    bool array(Json& out, int depth) {
        ++p_;
        out = Json(nlohmann::json::value_t::array);
        auto& elements = out.template get_ref<array_t&>();
        space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            elements.emplace_back();
            if (!value(elements.back(), depth + 1)) return false;
            space();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            space();
        }
    }

    static bool within(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

    // The bytes after `lead` of a well-formed UTF-8 sequence, appended to `s`.
    bool multibyte(string_t& s) {
        const auto lead = static_cast<unsigned char>(*p_);
        unsigned char lo = 0x80, hi = 0xBF;
        int more = 0;
        if (within(lead, 0xC2, 0xDF)) {
            more = 1;
        } else if (lead == 0xE0) {
            more = 2, lo = 0xA0;
        } else if (within(lead, 0xE1, 0xEC) || within(lead, 0xEE, 0xEF)) {
            more = 2;
        } else if (lead == 0xED) {
            more = 2, hi = 0x9F;
        } else if (lead == 0xF0) {
            more = 3, lo = 0x90;
        } else if (within(lead, 0xF1, 0xF3)) {
            more = 3;
        } else if (lead == 0xF4) {
            more = 3, hi = 0x8F;
        } else {
            return false;
        }
        if (end_ - p_ <= more) return false;
        if (!within(static_cast<unsigned char>(p_[1]), lo, hi)) return false;
        for (int i = 2; i <= more; ++i)
            if (!within(static_cast<unsigned char>(p_[i]), 0x80, 0xBF)) return false;
        s.append(p_, static_cast<std::size_t>(more + 1));
        p_ += more + 1;
        return true;
    }

    // Four hex digits after "\u".
    bool hex4(unsigned& code) {
        if (end_ - p_ < 4) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = p_[i];
            unsigned d;
            if (c >= '0' && c <= '9') {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
            code = code * 16 + d;
        }
        p_ += 4;
        return true;
    }

    bool escape(string_t& s) {
        if (p_ == end_) return false;
        const char c = *p_++;
        switch (c) {
            case '"': s.push_back('"'); return true;
            case '\\': s.push_back('\\'); return true;
            case '/': s.push_back('/'); return true;
            case 'b': s.push_back('\b'); return true;
            case 'f': s.push_back('\f'); return true;
            case 'n': s.push_back('\n'); return true;
            case 'r': s.push_back('\r'); return true;
            case 't': s.push_back('\t'); return true;
            case 'u': break;
            default: return false;
        }
        unsigned code = 0;
        if (!hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
        if (code >= 0xD800 && code <= 0xDBFF) {
            unsigned low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (code < 0x80) {
            s.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            s.push_back(static_cast<char>(0xC0 | (code >> 6)));
            s.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            s.push_back(static_cast<char>(0xE0 | (code >> 12)));
            s.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            s.push_back(static_cast<char>(0xF0 | (code >> 18)));
            s.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        return true;
    }

    // The rest of a string after its opening quote, appended to `s`.
    bool string(string_t& s) {
        for (;;) {
            const char* run = p_;
            while (p_ != end_ && kPlain.byte[static_cast<unsigned char>(*p_)]) ++p_;
            s.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                ++p_;
                if (!escape(s)) return false;
            } else if (!multibyte(s)) {
                return false;
            }
        }
    }

    // The bytes that stand for themselves inside a string: ASCII from the space on, but the quote and
    // the backslash.
    struct PlainBytes {
        bool byte[256] = {};
        constexpr PlainBytes() {
            for (int c = 0x20; c < 0x80; ++c) byte[c] = c != '"' && c != '\\';
        }
    };
    static constexpr PlainBytes kPlain{};

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool number(Json& out) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !digit(*p_)) return false;
        const char* digits = p_;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        const std::ptrdiff_t wholeDigits = p_ - digits;
        bool isFloat = false;
        if (p_ != end_ && *p_ == '.') {
            isFloat = true;
            ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            isFloat = true;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (!isFloat) {
            if (wholeDigits > 18) return false;
            std::uint64_t v = 0;
            for (const char* q = digits; q != p_; ++q) v = v * 10 + static_cast<std::uint64_t>(*q - '0');
            if (negative) {
                out = static_cast<typename Json::number_integer_t>(-static_cast<std::int64_t>(v));
            } else {
                out = static_cast<typename Json::number_unsigned_t>(v);
            }
            return true;
        }
        double d = 0.0;
        const auto [at, ec] = std::from_chars(start, p_, d);
        if (ec != std::errc() || at != p_ || !std::isfinite(d)) return false;
        if (d != 0.0 && std::fabs(d) < DBL_MIN) return false;  // subnormal: left to the general parser
        if (d == 0.0)
            for (const char* q = digits; q != p_ && *q != 'e' && *q != 'E'; ++q)
                if (*q >= '1' && *q <= '9') return false;  // underflow to zero: likewise
        out = static_cast<typename Json::number_float_t>(d);
        return true;
    }

    const char* p_;
    const char* end_;
    int maxDepth_;
    string_t key_;
    std::vector<std::vector<std::pair<string_t, Json>>> pending_;  // the members of an open object, by depth
};

// Reads well-formed `text` into `out` as the general bounded parse would; false when the text is
// anything else or in any doubt (the caller then takes the general parse and its message).
template <class Json>
bool ReadWellFormed(std::string_view text, int maxDepth, Json& out) {
    WellFormedReader<Json> reader(text, maxDepth);
    return reader.read(out);
}

}  // namespace ui::detail
