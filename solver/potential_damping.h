// The damping of the outer Gummel iteration's potential update (a last try), and the watch that
// tells, without it, where it would have acted.
#pragma once

struct CalculationVariables;

// While a `DampedOuterPotential` lives, the outer Gummel iteration damps its potential update once
// it has run `kDampedFrom` iterations: the new potential is the old one plus a fraction of the
// change the Poisson sub-iteration asks for, the fraction starting at 1 and halving each time that
// change reverses its direction (two successive changes with a negative scalar product), down to
// 1/64; the fraction is kept from one solve to the next while the object lives (the swing is the
// cell's, and each step of a sweep would meet it again). Where the light moves a large defect
// charge (high injection against compensating levels) the potential follows the carriers so
// strongly that the undamped loop swings between two states for good; the damped loop settles. A
// state solved so must hold the balance of its continuity rows. For a last try only: a solve that
// converges without it runs as before.
class DampedOuterPotential {
public:
    DampedOuterPotential();
    ~DampedOuterPotential();
    DampedOuterPotential(const DampedOuterPotential&) = delete;
    DampedOuterPotential& operator=(const DampedOuterPotential&) = delete;

private:
    bool before_;
};
inline constexpr int kDampedFrom = 20;

// Whether a `DampedOuterPotential` lives, and the number of outer iterations of the last solve
// whose potential update was damped (0 when none was).
bool OuterPotentialDamped();
int DampedOuterIterations();
// Outer Gummel iterations past `kDampedFrom`, without a `DampedOuterPotential`, whose potential
// update reversed the direction of the one before: where the damping would have cut the update.
// A run that counts none (and damps no alternation, `AlternationsDamped`) runs the same with the
// damping on, step for step.
long UndampedPotentialReversals();

// For the outer iteration: the potential before the Poisson sub-iteration of an outer iteration past
// `kDampedFrom` is kept; after it, the update is damped where a `DampedOuterPotential` lives, else a
// reversal is counted (`haveLast`: whether the update before is kept, for the run of the caller).
void KeepPotentialBeforeUpdate(const CalculationVariables& cv);
void DampOrWatchPotentialUpdate(CalculationVariables& cv, bool& haveLast);
// The count of DampedOuterIterations: set to `n` (0 at the start of a solve; a solve's own count
// put back after trials that solve within it).
void SetDampedOuterIterations(int n);
