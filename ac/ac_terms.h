// The small-signal term records, the kit that clears, adds and scales them, and the block arrays
// of the small-signal system.
//
// A bulk term record holds one block per mesh node: the coefficients with which the small-signal
// changes of the node's own potential, electron and hole quasi-Fermi levels enter the node's
// Poisson, electron and hole equations. An interface term record holds, per interface, the
// coefficients of the interface defects in the equations of the interface's two nodes.
#pragma once

#include <array>

#include "ac/complex_arithmetic.h"
#include "model/capacities.h"

struct ACTerms {
    std::array<ComplexMatrix3x3, MAX_NUM_MESHPOINTS> block{};  // block i for mesh node i

    ComplexMatrix3x3& operator[](int i) { return block[i]; }
    const ComplexMatrix3x3& operator[](int i) const { return block[i]; }
};

// Interface i lies between layers i and i + 1; node L is the last node of layer i, node R the
// first node of layer i + 1. Five groups of five: the Poisson row of L, the electron rows of L
// and R, the hole rows of L and R; within a group the coefficients of the potential of L, the
// electron variable of L and of R, the hole variable of L and of R.
struct InterfaceACTerms {
    using PerInterface = std::array<Complex, MAX_NUM_INTERFACES>;
    PerInterface dQ_dpsi{}, dQ_duL{}, dQ_duR{}, dQ_dvL{}, dQ_dvR{};
    PerInterface dRnL_dpsi{}, dRnL_duL{}, dRnL_duR{}, dRnL_dvL{}, dRnL_dvR{};
    PerInterface dRnR_dpsi{}, dRnR_duL{}, dRnR_duR{}, dRnR_dvL{}, dRnR_dvR{};
    PerInterface dRpL_dpsi{}, dRpL_duL{}, dRpL_duR{}, dRpL_dvL{}, dRpL_dvR{};
    PerInterface dRpR_dpsi{}, dRpR_duL{}, dRpR_duR{}, dRpR_dvL{}, dRpR_dvR{};
};

// The 25 members in their order: member k is group k / 5, variable k % 5.
inline constexpr std::array<InterfaceACTerms::PerInterface InterfaceACTerms::*, 25> kInterfaceACTermMembers = {
    &InterfaceACTerms::dQ_dpsi,   &InterfaceACTerms::dQ_duL,    &InterfaceACTerms::dQ_duR,
    &InterfaceACTerms::dQ_dvL,    &InterfaceACTerms::dQ_dvR,    &InterfaceACTerms::dRnL_dpsi,
    &InterfaceACTerms::dRnL_duL,  &InterfaceACTerms::dRnL_duR,  &InterfaceACTerms::dRnL_dvL,
    &InterfaceACTerms::dRnL_dvR,  &InterfaceACTerms::dRnR_dpsi, &InterfaceACTerms::dRnR_duL,
    &InterfaceACTerms::dRnR_duR,  &InterfaceACTerms::dRnR_dvL,  &InterfaceACTerms::dRnR_dvR,
    &InterfaceACTerms::dRpL_dpsi, &InterfaceACTerms::dRpL_duL,  &InterfaceACTerms::dRpL_duR,
    &InterfaceACTerms::dRpL_dvL,  &InterfaceACTerms::dRpL_dvR,  &InterfaceACTerms::dRpR_dpsi,
    &InterfaceACTerms::dRpR_duL,  &InterfaceACTerms::dRpR_duR,  &InterfaceACTerms::dRpR_dvL,
    &InterfaceACTerms::dRpR_dvR,
};

// (x re, x im).
inline Complex cmaald(double x, Complex z) { return {x * z.re, x * z.im}; }

// The kit. Records are handled in place; the destination may be one of the sources. `n` is the
// number of mesh nodes (blocks 0 .. n-1 are touched), `nlayers` the number of layers (interfaces
// 0 .. nlayers-2 are touched); counts are cut to the capacities and nothing else changes.
void nul3x3xn(ACTerms& t);         // all 1000 blocks to zero
void nul3x3xn(ACTerms& t, int n);  // blocks 0 .. n-1 to zero
void cplus3x3xn(const ACTerms& a, const ACTerms& b, ACTerms& sum, int n);
void cmaal3x3xn(double x, const ACTerms& src, ACTerms& dst, int n);
void ifracnulbijdrage(InterfaceACTerms& t, int nlayers);
void tel_ifracbijdragen_op(const InterfaceACTerms& a, const InterfaceACTerms& b, InterfaceACTerms& sum, int nlayers);
void maal_ifracbijdrage(double x, const InterfaceACTerms& src, InterfaceACTerms& dst, int nlayers);

// The small-signal system and its elimination, module-level storage of the solver. Row j of the
// system: b[j] X[j-1] + a[j] X[j] + c[j] X[j+1] = R[j], and in the row of the last node of layer l
// (every layer but the last) also d[l] X[j+2].
namespace acsystem {
using Blocks = std::array<ComplexMatrix3x3, MAX_NUM_MESHPOINTS>;
using Vectors = std::array<ComplexVector3, MAX_NUM_MESHPOINTS>;
using InterfaceBlocks = std::array<ComplexMatrix3x3, MAX_NUM_LAYERS>;
extern Blocks a;               // diagonal blocks
extern Blocks b;               // coefficients of the node before
extern Blocks c;               // coefficients of the node after
extern Blocks S;               // inverses of the diagonal blocks
extern Blocks GAMMA;           // eliminated coefficients of the node after
extern Blocks ALFA_1;          // inverses of the eliminated diagonal blocks
extern InterfaceBlocks d;      // per interface: coefficient of two nodes on in the left node's row
extern InterfaceBlocks DELTA;  // per interface: its eliminated form
extern Vectors R;              // right-hand side
extern Vectors TUSSEN;         // forward-substituted right-hand side
extern Vectors KLEIN_X;        // solution

// Marks nodes 0 .. n-1 of a, b, c, S, GAMMA and ALFA_1 as possibly written since the last clear_ac.
void NoteBlocksWritten(int n);
}  // namespace acsystem

// Empties a, b, c, S, GAMMA and ALFA_1: every block that may hold anything since the last
// clearing is set to zero (all blocks beyond have stayed zero), so the arrays are as if all 1000
// blocks were cleared. d, DELTA, R, TUSSEN and KLEIN_X are left alone.
void clear_ac();

// Empties a, b and c as clear_ac does and leaves S, GAMMA and ALFA_1 as they are: the solve writes
// every block of those three that it reads before reading it. What a point needs before its
// assembly. With `from`, blocks 0 .. from-1 are left to the assembly, which sets them itself.
void clear_ac_system(int from = 0);
