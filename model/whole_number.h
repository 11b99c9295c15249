// Whole numbers from numbers read in files: a cast of a double beyond an int is undefined, so
// every reader goes through these.
#pragma once

#include <climits>
#include <cmath>

// `v` cut toward zero, held within the range of an int; a number that is not a number gives 0.
inline int SaturatedInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// True, with `out` set, when `v` is finite and its whole part lies from `low` to `high`.
inline bool WholeNumberWithin(double v, int low, int high, int& out) {
    if (!std::isfinite(v)) return false;
    const double t = std::trunc(v);
    if (t < static_cast<double>(low) || t > static_cast<double>(high)) return false;
    out = static_cast<int>(t);
    return true;
}
