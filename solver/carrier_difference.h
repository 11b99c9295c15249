// Differences of the solver's carrier variables between two nodes, formed so that they keep their
// digits when the two values are close.
#pragma once

struct CalculationVariables;

// u(i) - u(j) of the state. With U = u + an and d = EFn(i) - EFn(j): 2 sqrt(U(i) U(j)) sinh(d / 2)
// when U(i) U(j) > 0 and |d| > 1e-4, otherwise the plain difference.
double u_difference(const CalculationVariables* cv, int i, int j);
// v(i) - v(j) of the state. With V = v + ap and d = EFp(j) - EFp(i): 2 sqrt(V(i) V(j)) sinh(d / 2)
// when V(i) V(j) > 0 and |d| > 1e-4, otherwise the plain difference.
double v_difference(const CalculationVariables* cv, int i, int j);
