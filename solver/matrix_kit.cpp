/*
 * Sizes the tridiagonal holders, lends each Newton run its thread's kept storage or, when that is
 * held, a fresh one, and scales or adds arrays four entries at a time.
 */
#include "solver/matrix_kit.h"

#include <algorithm>
#include <cstddef>

#include "model/quad_lanes.h"
#include "physics/vector_clones.h"

namespace {

// A negative count becomes 0 here; cast directly, -1 would wrap to a huge size.
std::size_t Count(int n) { return static_cast<std::size_t>(std::max(n, 0)); }

}  // namespace

uv_row::uv_row(int n) : row(Count(n)) {}
Phiuv_row::Phiuv_row(int n) : row(Count(n)) {}
uv_trimatrix::uv_trimatrix(int n) : diagonal(Count(n)), lower(Count(n)), upper(Count(n)) {}
Phiuv_trimatrix::Phiuv_trimatrix(int n) : diagonal(Count(n)), lower(Count(n)), upper(Count(n)) {}
trimatrix::trimatrix(int n) : rows_(Count(n)) {}

void trimatrix::Resize(int n) { rows_.resize(Count(n)); }

namespace {

thread_local RunWork::Storage keptRunWork;
thread_local bool keptRunWorkHeld = false;

}  // namespace

RunWork::RunWork(int n, int extra) {
    if (keptRunWorkHeld) {
        own_ = std::make_unique<Storage>();
        work_ = own_.get();
    } else {
        keptRunWorkHeld = true;
        work_ = &keptRunWork;
    }
    work_->J.Resize(n);
    work_->residue.resize(Count(n));
    work_->update.resize(Count(n));
    // Uses assign because resize would keep the last run's values.
    work_->extra.assign(Count(extra), 0.0);
}

RunWork::~RunWork() {
    // A nested run leaves the flag set, since the outer run still holds the kept storage.
    if (own_ == nullptr) keptRunWorkHeld = false;
}

VELDO_VECTOR_CLONES void ScaleEntries(double* x, double f, int n) {
    int i = 0;
    // With n = 10 this covers entries 0 to 7, and the scalar loop takes 8 and 9.
    for (; i + 4 <= n; i += 4) Store4(x + i, Load4(x + i) * Broadcast(f));
    for (; i < n; ++i) x[i] *= f;
}

VELDO_VECTOR_CLONES void AddEntries(double* x, const double* y, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) Store4(x + i, Load4(x + i) + Load4(y + i));
    for (; i < n; ++i) x[i] += y[i];
}
