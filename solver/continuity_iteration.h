// Newton iteration of one carrier's continuity equation with the potential and the other carrier
// held fixed.
#pragma once

#include <vector>

#include "solver/matrix_kit.h"

struct CalculationVariables;
struct OffBandElements;

// Solves the continuity equation of electrons (kind -1, variable u) or holes (+1, v). `steps`
// receives the summed trial count of the line search. Returns 0 when the carrier converged or its
// failure at the limit is tolerated (failure modes 3, 4), -1 when it failed. Leaves in `iter_u`
// (`iter_v`) the step that converged, -1 after a failed solve or term update, or the limit + 1;
// a failure at the limit also sets `iter_all` to -1. A step whose solve gives no finite update is
// not applied.
int dc_Gummel_iteration_u_or_v(CalculationVariables& cv, int kind, int* steps);

// The linear solve of a carrier's Newton step with the off-band tunnelling elements: the
// tridiagonal band and the off-band elements factorised together in their envelope (see
// solver/envelope_solve.h); with no off-band element, the plain tridiagonal solve, which may leave
// J and F scaled. `delta` is written only on success.
int calculate_dc_delta_u_or_v_sparse(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F,
                                     const OffBandElements& offBand, std::vector<double>& delta);
