// Differences of the solver's carrier variables between two nodes, formed so that they keep their
// digits when the two values are close, and the form in which a carrier's variable is held.
#pragma once

struct CalculationVariables;

// u(i) - u(j) of the state. With U = u + an and d = EFn(i) - EFn(j): 2 sqrt(U(i) U(j)) sinh(d / 2)
// when U(i) U(j) > 0 and |d| > 1e-4, otherwise the plain difference. In the stored form of the
// electrons the plain difference is taken wherever u(i) and u(j) are both at least 0.
double u_difference(const CalculationVariables* cv, int i, int j);
// v(i) - v(j) of the state. With V = v + ap and d = EFp(j) - EFp(i): 2 sqrt(V(i) V(j)) sinh(d / 2)
// when V(i) V(j) > 0 and |d| > 1e-4, otherwise the plain difference. In the stored form of the
// holes the plain difference is taken wherever v(i) and v(j) are both at least 0.
double v_difference(const CalculationVariables* cv, int i, int j);
// The differences of every interval of the first N nodes at once: diff[k] = u_difference(cv, k - 1, k)
// (electrons) or v_difference(cv, k - 1, k) (holes) for k = 1 .. N - 1; diff[0] is left alone.
void IntervalCarrierDifferences(const CalculationVariables* cv, bool electrons, int N, double* diff);
// Both carriers at once, the same values as the call above for each.
void IntervalCarrierDifferencesOfBoth(const CalculationVariables* cv, int N, double* diffN, double* diffP);

// The form of a carrier's variable. Normally the quasi-Fermi level leads: an update changes the
// level, u (or v) follows as exp(level) less the reference density, and a difference of two nodes
// is formed from their levels. A level some hundreds of kT from zero holds its exponential only to
// |level| times the rounding unit, while a continuity solve across a wide depletion layer can need
// the variable of a node to a finer part of itself (a common shift of the variable over the nodes
// that carry the current, small against the largest of them). In the stored form the variable
// leads: an update is applied to the stored value itself, the level following, and where the
// variable exceeds the reference density differences are taken of the stored values, so that the
// residue is the very function the Jacobian differentiates. `electrons` picks the carrier. A
// carrier is moved to its stored form only within a steady-state solve (a CarrierFormScope), which
// keeps it for the rest of the solve.
void SetStoredCarrierForm(bool electrons, bool stored);
bool StoredCarrierForm(bool electrons);
bool StoredCarrierFormAllowed();

// One steady-state solve: both carriers level-led at its start, a carrier may be moved to its
// stored form while it lasts, and the forms in use before it are back at its end.
class CarrierFormScope {
public:
    CarrierFormScope();
    ~CarrierFormScope();
    CarrierFormScope(const CarrierFormScope&) = delete;
    CarrierFormScope& operator=(const CarrierFormScope&) = delete;

private:
    bool electrons_, holes_, allowed_;
};
