// The small-signal response of one bulk defect with one to four levels at one node: how the
// probabilities of its charge states follow a small change of the potential and of the two
// quasi-Fermi levels at angular frequency omega, and from them its trapped charge and the net
// electron and hole capture through it.
//
// The chain of the N + 1 charge states is solved as one small complex linear system (the linearised
// rate equations with the condition that the probabilities keep their sum, partial pivoting), so
// the digits hold at any ratio of omega to the rates. Work space is fixed; nothing is allocated.
#pragma once

#include <array>

#include "ac/complex_arithmetic.h"
#include "model/capacities.h"

constexpr int MAX_DEFECT_STATES = MAX_NUM_LEVELS + 1;

// One level k, linking the state with k electrons (above the emptiest) to the one with k + 1:
// capture coefficients, thermal and optical emission rates, scaled.
struct DefectLevelRates {
    double cn = 0.0, cp = 0.0;  // capture of electrons and holes
    double en = 0.0, ep = 0.0;  // thermal emission of electrons and holes
    double gn = 0.0, gp = 0.0;  // optical emission of electrons and holes
};

// The steady state at one node and the defect there.
struct DefectNodeState {
    int levels = 1;       // N, 1 to 4
    bool charged = true;  // false for a defect whose first level is neutral: no charge, no delay
    int q0 = 0;           // charge of the emptiest state, elementary charges
    double Nt = 0.0;      // defect density
    double n = 0.0, p = 0.0;
    double U = 0.0, V = 0.0;                      // u + an and v + ap
    double ni2 = 0.0;                             // Nc_ref Nv_ref
    double box = 0.0;                             // half the sum of the mesh steps beside the node
    std::array<double, MAX_DEFECT_STATES> phi{};  // steady probabilities of the states
    std::array<DefectLevelRates, MAX_NUM_LEVELS> level{};
};

// The response per unit of each variable (column 0 the potential, 1 the electron and 2 the hole
// quasi-Fermi level, kT/q): of the probability of every state, and per unit defect density of the
// net electron capture (B) and net hole capture (A) summed over the levels.
struct DefectResponse {
    std::array<std::array<Complex, MAX_DEFECT_STATES>, 3> Ns{};
    std::array<Complex, 3> B{}, A{};
};

// Fills `out` (optional) and returns the block of the node: row 0 the trapped charge density
// (Nt times the charges of the states times their responses; zero for a neutral defect), rows 1
// and 2 minus `box` x Nt x the net electron and hole capture. A neutral defect is taken at omega 0:
// its rows are the derivatives of the steady rate.
//
// A level that neither gains nor loses electrons (both rates 0) is absent and the states above it
// are empty; one that gains but cannot lose electrons leaves the states below it empty, as the
// steady-state terms hold them. No division by a vanishing rate occurs.
ComplexMatrix3x3 DefectNodeBlock(const DefectNodeState& s, double omega, DefectResponse* out = nullptr);
