#include "solver/matrix_kit.h"

#include <algorithm>
#include <cstddef>

namespace {

std::size_t Count(int n) { return static_cast<std::size_t>(std::max(n, 0)); }

}  // namespace

uv_row::uv_row(int n) : row(Count(n)) {}
Phiuv_row::Phiuv_row(int n) : row(Count(n)) {}
uv_trimatrix::uv_trimatrix(int n) : diagonal(Count(n)), lower(Count(n)), upper(Count(n)) {}
Phiuv_trimatrix::Phiuv_trimatrix(int n) : diagonal(Count(n)), lower(Count(n)), upper(Count(n)) {}
trimatrix::trimatrix(int n) : rows_(Count(n)) {}

