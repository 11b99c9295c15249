/*
 * Divides complex numbers and inverts the 3x3 blocks of the small-signal solver. The inversion
 * takes the determinant first, falls back to the block's diagonal when that is exactly zero, and
 * otherwise divides the nine cofactors by it.
 */
#include "ac/complex_arithmetic.h"

#include <cmath>

#include "ui/ui.h"

Complex cdeling(Complex a, Complex b) {
    // Multiplying by the conjugate over g replaces the complex division: for b = 3 + 4i, g is 25
    // and the factor is 0.12 - 0.16i.
    const double g = b.re * b.re + b.im * b.im;
    return cproduct(a, {b.re / g, -b.im / g});
}

double c_norm(Complex a) { return a.re * a.re + a.im * a.im; }

ComplexMatrix3x3 IdentityBlock() {
    ComplexMatrix3x3 I;
    for (int r = 0; r < 3; ++r) I.m[r][r] = {1.0, 0.0};
    return I;
}

ComplexMatrix3x3 comkering3x3(const ComplexMatrix3x3& M, bool* singular) {
    const auto& m = M.m;
    const auto p = [](Complex a, Complex b, Complex c) { return cproduct(a, cproduct(b, c)); };
    const Complex S1 =
        cplus(p(m[0][2], m[1][1], m[2][0]), cplus(p(m[0][1], m[1][0], m[2][2]), p(m[0][0], m[1][2], m[2][1])));
    const Complex S2 =
        cplus(p(m[0][0], m[1][1], m[2][2]), cplus(p(m[0][1], m[1][2], m[2][0]), p(m[0][2], m[1][0], m[2][1])));
    const Complex det = cmin(S2, S1);
    if (singular != nullptr) *singular = false;

    ComplexMatrix3x3 inverse;
    if (det.re == 0.0 && det.im == 0.0) {
        ui::Beep();
        if (singular != nullptr) *singular = true;
        for (int r = 0; r < 3; ++r) inverse.m[r][r] = cdeling({1.0, 0.0}, m[r][r]);
        return inverse;
    }
    // A determinant that is infinite or NaN only raises the flag; the cofactors are still computed
    // and a result is returned.
    if (singular != nullptr && !(std::isfinite(det.re) && std::isfinite(det.im))) *singular = true;

    const auto minor = [&](int r1, int c1, int r2, int c2) {
        return cmin(cproduct(m[r1][c1], m[r2][c2]), cproduct(m[r1][c2], m[r2][c1]));
    };
    // The signs are folded in: where row + column is odd the two products are swapped instead of
    // the minor being negated.
    std::array<std::array<Complex, 3>, 3> cof;
    cof[0][0] = minor(1, 1, 2, 2);
    cof[0][1] = cmin(cproduct(m[1][2], m[2][0]), cproduct(m[1][0], m[2][2]));
    cof[0][2] = minor(1, 0, 2, 1);
    cof[1][0] = cmin(cproduct(m[0][2], m[2][1]), cproduct(m[0][1], m[2][2]));
    cof[1][1] = minor(0, 0, 2, 2);
    cof[1][2] = cmin(cproduct(m[0][1], m[2][0]), cproduct(m[0][0], m[2][1]));
    cof[2][0] = minor(0, 1, 1, 2);
    cof[2][1] = cmin(cproduct(m[0][2], m[1][0]), cproduct(m[0][0], m[1][2]));
    cof[2][2] = minor(0, 0, 1, 1);
    // Reading cof[c][r] for element [r][c] does the transposing.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) inverse.m[r][c] = cdeling(cof[c][r], det);
    return inverse;
}
