// Helpers of the small-signal tests: a headless back end that counts beeps, block builders and
// a dense complex LU solve (Crout, implicit scaling, partial pivoting) as the oracle of the block
// solve.
#pragma once

#include <complex>
#include <memory>
#include <vector>

#include "ac/ac_terms.h"
#include "ui/headless.h"

namespace actest {

class CountingBackend : public ui::HeadlessBackend {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

// Installs a counting back end for the life of the object, then the plain headless one again.
struct BeepCounter {
    CountingBackend* backend;
    BeepCounter() {
        auto b = std::make_unique<CountingBackend>();
        backend = b.get();
        ui::InstallBackend(std::move(b));
    }
    ~BeepCounter() { ui::InstallBackend(std::make_unique<ui::HeadlessBackend>()); }
    int beeps() const { return backend->beeps; }
};

inline ComplexMatrix3x3 Diagonal(Complex x, Complex y, Complex z) {
    ComplexMatrix3x3 m;
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    return m;
}

inline std::complex<double> Z(Complex c) { return {c.re, c.im}; }

// Factorises the n x n matrix `A` (row by row) in place; `perm` receives the pivot row of every
// column. Returns 1, or -1 for a zero row or an exactly zero pivot.
inline int PLUdecompositie_complex(std::vector<Complex>& A, int n, std::vector<int>& perm) {
    auto at = [&](int r, int c) -> Complex& { return A[static_cast<size_t>(r) * n + c]; };
    std::vector<double> scale(n);
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j) big = std::max(big, c_norm(at(i, j)));
        if (big == 0.0) return -1;
        scale[i] = 1.0 / big;
    }
    perm.assign(n, 0);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            Complex sum = at(i, j);
            for (int k = 0; k < i; ++k) sum = cmin(sum, cproduct(at(i, k), at(k, j)));
            at(i, j) = sum;
        }
        double best = 0.0;
        int pivot = j;
        for (int i = j; i < n; ++i) {
            Complex sum = at(i, j);
            for (int k = 0; k < j; ++k) sum = cmin(sum, cproduct(at(i, k), at(k, j)));
            at(i, j) = sum;
            const double merit = scale[i] * c_norm(sum);
            if (merit >= best) {
                best = merit;
                pivot = i;
            }
        }
        if (pivot != j) {
            for (int k = 0; k < n; ++k) std::swap(at(pivot, k), at(j, k));
            scale[pivot] = scale[j];
        }
        perm[j] = pivot;
        if (at(j, j).re == 0.0 && at(j, j).im == 0.0) return -1;
        if (j != n - 1) {
            const Complex f = cdeling({1.0, 0.0}, at(j, j));
            for (int i = j + 1; i < n; ++i) at(i, j) = cproduct(at(i, j), f);
        }
    }
    return 1;
}

// Solves with the factors of PLUdecompositie_complex; `x` holds the right-hand side and receives
// the solution.
inline void solvePLU_complex(const std::vector<Complex>& A, int n, const std::vector<int>& perm,
                             std::vector<Complex>& x) {
    auto at = [&](int r, int c) { return A[static_cast<size_t>(r) * n + c]; };
    int firstNonZero = -1;
    for (int i = 0; i < n; ++i) {
        Complex sum = x[perm[i]];
        x[perm[i]] = x[i];
        if (firstNonZero >= 0) {
            for (int k = firstNonZero; k < i; ++k) sum = cmin(sum, cproduct(at(i, k), x[k]));
        } else if (sum.re != 0.0 || sum.im != 0.0) {
            firstNonZero = i;
        }
        x[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        Complex sum = x[i];
        for (int k = i + 1; k < n; ++k) sum = cmin(sum, cproduct(at(i, k), x[k]));
        x[i] = cdeling(sum, at(i, i));
    }
}

}  // namespace actest
