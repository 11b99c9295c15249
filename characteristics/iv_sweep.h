// The I-V sweep of a calculation: the voltage grid, the two branches of a sweep that starts inside
// its range, the current, the terminal voltage and the recombination and contact components of
// every point, and the curve stored in the current simulation record with its parameters.
#pragma once

#include <vector>

#include <array>
#include <string>

#include "model/capacities.h"
#include "model/simulation_record.h"

struct CalculationVariables;

// Elementary charge of the sweeps and the current extraction, C.
inline constexpr double SWEEP_CHARGE = 1.602e-19;

// 1 when the I-V sweep of the present calculation met a convergence failure (and before it ran).
extern int IVConvergenceFailure;
// 1 when the starting point of the I-V sweep of the present calculation was not reached.
extern int FirstIVPointConvergenceFailure;
// The voltage (solver's sign, V) of the last point of the I-V sweep that did not converge; it
// tells where the sweep stopped while IVConvergenceFailure is 1.
extern double IVFailureVoltage;

// Start codes of a sweep: the live state stands at the first voltage; the sweep starts from the
// short-circuit state (0 V inside the range) or from the working-point state (its voltage inside).
enum SweepStartCode : int { START_AT_FIRST_VOLTAGE = 1, START_FROM_SHORT_CIRCUIT = 6, START_FROM_WORKING_POINT = 7 };

// Per layer: q D0 N0(l) / L0, turning a scaled rate integrated over the scaled position into A/m2.
std::array<double, MAX_NUM_LAYERS> CurrentFactors(int layers);

// The values of one solved point, extracted from the state and the current-density arrays.
struct IVPointValues {
    double current = 0.0;                            // mA/cm2, with the shunt current
    double terminalVoltage = 0.0;                    // V, with the series-resistance drop
    double interfaceRec = 0.0;                       // A/m2
    double bulkRec = 0.0;                            // A/m2, all mechanisms
    double SRH = 0.0, radiative = 0.0, Auger = 0.0;  // A/m2
    double generation = 0.0;                         // mA/cm2, over the boxes of the state's mesh
    double leftMinority = 0.0;                       // mA/cm2
    double rightMinority = 0.0;                      // mA/cm2
    int leftMinorityIsHoles = 0;                     // 1: the left contact's minority carriers are holes
    int rightMinorityIsElectrons = 0;
};
// Extracts the point solved at `vcell` from `cv`: its terms and current densities up to date, and
// its current `J_median` as their extraction left it.
IVPointValues ExtractIVPoint(const CalculationVariables& cv, double vcell,
                             const std::array<double, MAX_NUM_LAYERS>& stroomfactor);

// The sweep over the I-V request of `requests`, from the live state as the start code leaves it.
// Returns 1 when the sweep ran (the request's points done tell how many points were stored), 0
// when more than MAX_NUM_CALCULATION_STEPS or no points were asked or the user stopped in a pause,
// 2 when the user quit in a pause.
// A sweep that starts from a stored state inside its range runs in two branches, upward from the
// stored state's voltage and then downward from it. A point that does not converge ends its
// branch: a failure on the first branch is reported and the sweep goes on with the second, so
// that the points on both sides of the stored voltage are kept; a failure on the second branch
// (or in a sweep of one branch) ends the sweep. Every failure is reported with the voltages in
// the displayed sign, as the result file gives them, and sets IVConvergenceFailure.
int calciv(CalculationVariables* cv, MeasurementRequests& requests, int startCode);

// While one lives, each branch of an I-V sweep that runs under another coupling scheme than
// `scheme` (one that a retry of the light switched the calculation to, for the rest of it) starts
// under `scheme`, as if that had carried the branch's last walk: its walks go on under whichever
// scheme carries them, the sweep's own the first retry of a walk that `scheme` loses. The state
// the light's retry found is the start of the branches, not the scheme of their every point: under
// the Gummel scheme a lit point can need many times the work it needs under a coupled one. 0: none.
class BranchesStartUnder {
public:
    explicit BranchesStartUnder(int scheme);
    ~BranchesStartUnder();
    BranchesStartUnder(const BranchesStartUnder&) = delete;
    BranchesStartUnder& operator=(const BranchesStartUnder&) = delete;

private:
    int before_;
};

// The thirteen work arrays of a sweep, one element per planned point.
struct IVWorkArrays {
    std::vector<double> v_as, v_cell, i_as, dcstroom, ifrdcstroom, recdcstroom, left_contact_minority_current,
        right_contact_minority_current, recSRH, recRadiative, recAuger, TotalRec, TotalGen;
    explicit IVWorkArrays(int n);
};

// The ten arrays of a curve's current and its components, as the work arrays and the record name
// them, pair by pair.
struct CurveComponent {
    std::vector<double> IVWorkArrays::*work;
    std::vector<double> SimulationRecord::*record;
};
inline const std::array<CurveComponent, 10> kCurveComponents{{
    {&IVWorkArrays::dcstroom, &SimulationRecord::ivcurrent},
    {&IVWorkArrays::left_contact_minority_current, &SimulationRecord::ivleftcontact},
    {&IVWorkArrays::right_contact_minority_current, &SimulationRecord::ivrightcontact},
    {&IVWorkArrays::recdcstroom, &SimulationRecord::ivbulk},
    {&IVWorkArrays::ifrdcstroom, &SimulationRecord::ivifr},
    {&IVWorkArrays::recSRH, &SimulationRecord::recSRH},
    {&IVWorkArrays::recRadiative, &SimulationRecord::recRadiative},
    {&IVWorkArrays::recAuger, &SimulationRecord::recAuger},
    {&IVWorkArrays::TotalRec, &SimulationRecord::TotalRec},
    {&IVWorkArrays::TotalGen, &SimulationRecord::TotalGen},
}};

// Stores the values extracted at one point as point i of `w` (current, terminal voltage, the
// recombination components and the generation; the total recombination is the caller's).
void StoreIVPoint(IVWorkArrays& w, int i, const IVPointValues& p);
// Puts the k points of `w` into ascending order of `v_as`, every array along (an exchange sort,
// equal voltages never exchanged with each other).
void SortCurveByVoltage(IVWorkArrays& w, int k);
// The record's twelve I-V arrays, `size` entries each, from the k displayed points of `w` (the
// voltage of both axes from `v_as`, the components as the work arrays hold them).
void CopyCurveToRecord(SimulationRecord& record, const IVWorkArrays& w, int k, int size);
// The five recombination components of k points from A/m2 into mA/cm2, for the graphs.
void ScaleComponentsForDisplay(IVWorkArrays& w, int k);
