// Text helpers: pattern search, copying and comparing with the indices the program uses.
#include <algorithm>
#include <cctype>

#include "ui/files.h"

namespace ui {

namespace {
// The cast to unsigned char keeps bytes of 128 and up non-negative where char is signed;
// std::tolower is undefined for other negative values.
char fold(char c, bool caseSensitive) {
    return caseSensitive ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
}  // namespace

// Gives the match's index in the whole text, not relative to start, or -1. The range of n bytes
// bounds the entire match: in "abcabc" from 0 with n = 5, a search from the right for "bc" gives
// 1, since the match at 4 would end past the range.
int FindPattern(std::string_view text, int start, int n, std::string_view pattern, bool caseSensitive, bool fromRight) {
    const int size = static_cast<int>(text.size());
    if (pattern.empty() || start < 0 || start > size) return -1;
    // Comparing n with size - start avoids the overflow that start + n could cause for a huge n.
    int end = n < 0 || n > size - start ? size : start + n;
    const int plen = static_cast<int>(pattern.size());
    auto matchAt = [&](int i) {
        for (int k = 0; k < plen; ++k)
            if (fold(text[static_cast<std::size_t>(i + k)], caseSensitive) !=
                fold(pattern[static_cast<std::size_t>(k)], caseSensitive))
                return false;
        return true;
    };
    if (fromRight) {
        for (int i = end - plen; i >= start; --i)
            if (matchAt(i)) return i;
    } else {
        for (int i = start; i + plen <= end; ++i)
            if (matchAt(i)) return i;
    }
    return -1;
}

// Whatever dest held from destIndex on is dropped, not kept behind the copied part: "abcdef" at 2
// with "XYZ" from 1, n = 1, becomes "abY".
void CopyString(std::string& dest, int destIndex, std::string_view source, int sourceIndex, int n) {
    auto di = static_cast<std::size_t>(std::clamp(destIndex, 0, static_cast<int>(dest.size())));
    auto si = static_cast<std::size_t>(std::clamp(sourceIndex, 0, static_cast<int>(source.size())));
    std::string_view part = source.substr(si, n < 0 ? std::string_view::npos : static_cast<std::size_t>(n));
    // The result is built apart, so source may be a view into dest itself.
    std::string out = dest.substr(0, di);
    out += part;
    dest = std::move(out);
}

int StringLength(std::string_view text) { return static_cast<int>(text.size()); }

int CompareStrings(std::string_view a, int aIndex, std::string_view b, int bIndex, bool caseSensitive) {
    auto ai = static_cast<std::size_t>(std::clamp(aIndex, 0, static_cast<int>(a.size())));
    auto bi = static_cast<std::size_t>(std::clamp(bIndex, 0, static_cast<int>(b.size())));
    for (;; ++ai, ++bi) {
        bool ae = ai >= a.size(), be = bi >= b.size();
        // A text that ends first sorts lower; both ending together means equal.
        if (ae || be) return ae && be ? 0 : ae ? -1 : 1;
        auto x = static_cast<unsigned char>(fold(a[ai], caseSensitive));
        auto y = static_cast<unsigned char>(fold(b[bi], caseSensitive));
        if (x != y) return x < y ? -1 : 1;
    }
}

}  // namespace ui
