// Newton iterations on coupled block systems: the electron and hole equations together at a
// fixed potential (2x2 blocks), and the potential with both carriers (3x3 blocks).
#pragma once

struct CalculationVariables;

// Solves both continuity equations together at fixed psi. `steps` receives the summed trial
// count of the line searches. Returns 0 when both carriers converged or the limit is tolerated
// by the settings, -1 when the iteration failed; leaves the same record in iter_u and iter_v
// (the converging step, -1 after a failure, the limit + 1 when tolerated).
int dc_Gummel_iteration_uv(CalculationVariables& cv, int* steps);

// Solves the Poisson and both continuity equations together; after every step that has not
// converged refines the mesh (when the adaptive mesh is on, read as the outer iteration reads it)
// and runs the trap loop. `steps` receives the trial count of the last hole update. Returns 0 or
// -1 as above and leaves the same record in iter_psi, iter_u and iter_v. A failed step keeps the
// last finite iterate.
int fully_coupled_iteration(CalculationVariables& cv, int* steps);

// Whether the last step of the last fully coupled iteration took intraband or contact tunnelling
// elements into its Jacobian.
bool CoupledStepHadIntrabandTunnelling();

// Whether the last fully coupled iteration refined the mesh at one of its steps.
bool CoupledIterationRefinedTheMesh();

// While a `CarriersClampedOnTheirOwn` lives, the one factor of a fully coupled step keeps only the
// potential step within the clamp, and each carrier's change is limited by its own level clamp
// instead of shortening the whole step. With the factor, a carrier whose Newton update at some node
// is many times its variable (a negligible density behind a band step) cuts every step to nothing;
// a solve that has failed every other way may still converge without it.
class CarriersClampedOnTheirOwn {
public:
    CarriersClampedOnTheirOwn();
    ~CarriersClampedOnTheirOwn();
    CarriersClampedOnTheirOwn(const CarriersClampedOnTheirOwn&) = delete;
    CarriersClampedOnTheirOwn& operator=(const CarriersClampedOnTheirOwn&) = delete;

private:
    bool before_;
};
// Whether a `CarriersClampedOnTheirOwn` lives.
bool CarriersAreClampedOnTheirOwn();
