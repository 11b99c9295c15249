// Complex values, 3x3 complex blocks and complex 3-vectors of the small-signal solver, and the
// arithmetic on them. Every operand and result travels by value; nothing allocates or keeps
// state. Blocks and vectors are ordered psi, u, v: in a block, row r is the equation (Poisson,
// electrons, holes) and column c the variable.
#pragma once

#include <array>

struct Complex {
    double re = 0.0;
    double im = 0.0;
};

struct ComplexMatrix3x3 {
    std::array<std::array<Complex, 3>, 3> m{};  // m[row][column]
};

struct ComplexVector3 {
    std::array<Complex, 3> v{};
};

inline Complex cplus(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }

inline Complex cmin(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }

inline Complex cproduct(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + b.re * a.im}; }

// a / b through the reciprocal of b; a zero divisor gives non-finite parts.
Complex cdeling(Complex a, Complex b);
// The squared modulus re^2 + im^2 (no square root).
double c_norm(Complex a);

inline ComplexMatrix3x3 cplus3x3(const ComplexMatrix3x3& a, const ComplexMatrix3x3& b) {
    ComplexMatrix3x3 s;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s.m[r][c] = cplus(a.m[r][c], b.m[r][c]);
    return s;
}

inline ComplexMatrix3x3 cmin3x3(const ComplexMatrix3x3& a, const ComplexMatrix3x3& b) {
    ComplexMatrix3x3 s;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) s.m[r][c] = cmin(a.m[r][c], b.m[r][c]);
    return s;
}

// Element [r][c] = a[r][0] b[0][c] + (a[r][1] b[1][c] + a[r][2] b[2][c]).
inline ComplexMatrix3x3 cproduct3x3(const ComplexMatrix3x3& a, const ComplexMatrix3x3& b) {
    ComplexMatrix3x3 p;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.m[r][c] = cplus(cproduct(a.m[r][0], b.m[0][c]),
                              cplus(cproduct(a.m[r][1], b.m[1][c]), cproduct(a.m[r][2], b.m[2][c])));
    return p;
}

// Element r = m[r][0] x[0] + (m[r][1] x[1] + m[r][2] x[2]).
inline ComplexVector3 cproduct3x1(const ComplexMatrix3x3& m, const ComplexVector3& x) {
    ComplexVector3 p;
    for (int r = 0; r < 3; ++r)
        p.v[r] = cplus(cproduct(m.m[r][0], x.v[0]), cplus(cproduct(m.m[r][1], x.v[1]), cproduct(m.m[r][2], x.v[2])));
    return p;
}

inline ComplexVector3 cplus3x1(const ComplexVector3& a, const ComplexVector3& b) {
    ComplexVector3 s;
    for (int r = 0; r < 3; ++r) s.v[r] = cplus(a.v[r], b.v[r]);
    return s;
}

inline ComplexVector3 cmin3x1(const ComplexVector3& a, const ComplexVector3& b) {
    ComplexVector3 s;
    for (int r = 0; r < 3; ++r) s.v[r] = cmin(a.v[r], b.v[r]);
    return s;
}

// The inverse of a block: the transposed cofactors over the determinant (rule of Sarrus). When
// the determinant is exactly 0 + 0i the platform beeps once and the inverse of the block's
// diagonal is returned instead (reciprocals on the diagonal, zeros elsewhere). `singular`, when
// given, is set to true for such a block and for one whose determinant is not finite, else false:
// the result is then no inverse and must not be trusted.
ComplexMatrix3x3 comkering3x3(const ComplexMatrix3x3& m, bool* singular = nullptr);

// The identity block.
ComplexMatrix3x3 IdentityBlock();
