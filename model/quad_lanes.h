// Four doubles in one value, for the hot loops over the nodes: every operation acts on each lane as
// the same operation on a double does (nothing fused, nothing reassociated), so a lane holds the
// bits the scalar code forms for its node. Used inside functions compiled twice (VELDO_VECTOR_CLONES):
// the helpers are always inlined into them, so each compiled version holds the values in its own
// encoding and no call passes them between encodings. The compiler's note on passing such values
// (-Wpsabi) therefore does not apply: the pragma below turns it off where a compiler honours it,
// and the build turns off GCC's, which no pragma reaches.
#pragma once

#include <cstring>

#pragma GCC diagnostic ignored "-Wpsabi"

typedef double Quad __attribute__((vector_size(32)));
typedef long long QuadMask __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Quad Load4(const double* p) {
    Quad q;
    std::memcpy(&q, p, sizeof q);
    return q;
}

[[gnu::always_inline]] inline void Store4(double* p, Quad q) { std::memcpy(p, &q, sizeof q); }

[[gnu::always_inline]] inline Quad Broadcast(double x) { return Quad{x, x, x, x}; }

// Whether every lane of a comparison's result holds.
[[gnu::always_inline]] inline bool AllLanes(QuadMask m) { return (m[0] & m[1] & m[2] & m[3]) != 0; }
