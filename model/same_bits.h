// Equality of doubles bit for bit (a NaN equals only the same NaN, +0 not -0): where a value formed
// before is taken over because everything it is formed from is the same.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

inline bool SameBits(const double* a, const double* b, std::size_t n) {
    return n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0;
}
