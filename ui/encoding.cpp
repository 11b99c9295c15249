// Windows-1252 <-> UTF-8.
#include <cstdint>

#include "ui/ui.h"

namespace ui {

namespace {

// Code points of the bytes 0x80..0x9F; the five bytes without a character keep their own value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// ASCII and 0xA0..0xFF have the same number in both encodings; the rest is searched in the table,
// where the index gives the byte. The euro sign, 0x20AC, is entry 0 and becomes 0x80. A character
// with no counterpart becomes '?'.
char fromCodePoint(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::string Utf8ToCp1252(std::string_view s) {
    // A text of plain ASCII, the common case, is the same in both.
    std::size_t ascii = 0;
    while (ascii < s.size() && static_cast<unsigned char>(s[ascii]) < 0x80) ++ascii;
    if (ascii == s.size()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    out.append(s.substr(0, ascii));
    for (std::size_t i = ascii; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The leading bits give the sequence length; 0 marks a byte that cannot start one, such as
        // a stray continuation byte.
        int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t cp = 0;
        bool ok = len > 0 && i + len <= s.size();
        if (ok) {
            // Keeps the payload bits of the first byte; each continuation byte then adds six. For
            // E2 82 AC the value goes 0x2, 0x82, 0x20AC.
            cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
            for (int k = 1; k < len; ++k) {
                auto c = static_cast<unsigned char>(s[i + k]);
                if ((c & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (c & 0x3F);
            }
        }
        if (!ok) {
            // Not UTF-8: the byte is taken as it is (a file already in Windows-1252).
            out += static_cast<char>(b);
            // Only one byte is skipped, so a valid sequence beginning at the next byte is still
            // recognised. A lone 0xE9 before a space is thus copied unchanged and the space is
            // decoded normally.
            ++i;
            continue;
        }
        out += fromCodePoint(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        auto b = static_cast<unsigned char>(ch);
        // Only 0x80..0x9F need the table; other bytes are their own code points. No table entry
        // exceeds 0xFFFF, so three bytes suffice below. For example, 0xE9 becomes C3 A9.
        char32_t cp = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace ui
