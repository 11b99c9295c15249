// The current of a solved state from the carrier balance that the discretised continuity equations
// hold on the mesh: what recombines in the boxes of the nodes and at the interfaces, less what is
// generated there, plus the minority-carrier currents that leave through the two contacts' surfaces.
//
// The balance does not depend on the fluxes across the mesh intervals. Where those are differences
// of fluxes much larger than the current itself (majority carriers, and both carriers in a depletion
// region of a diode near or below zero bias), each interval's current is rounding noise, while the
// recombination and generation integrals and the minority-carrier surface currents keep their digits.
#pragma once

#include <array>

#include "model/capacities.h"

struct CalculationVariables;

// The balance of one state, current densities in mA/cm2. The parts are oriented as the I-V result
// file carries them: recombination and generation as rates integrated over the boxes, the interface
// recombination, and at each contact the minority-carrier current towards it. `current` is the
// total current density in the solver's sign, `sign` times the sum of the parts with the generation
// taken off: +1 when the minority carriers are electrons at the left contact and holes at the right
// (a p-type or neutral left contact with an n-type or neutral right one), -1 the other way round.
struct CurrentBalance {
    int applicable = 0;                // 1 when `current` is the state's current (see below)
    int sign = 1;                      // +1 or -1, see above
    int leftMinorityIsHoles = 0;       // 1: the left contact's minority carriers are holes
    int rightMinorityIsElectrons = 0;  // 1: the right contact's minority carriers are electrons
    double recombination = 0.0;        // bulk recombination of all mechanisms over the boxes
    double generation = 0.0;           // generation over the same boxes
    double interfaceRecombination = 0.0;
    // The interface recombination as the other carrier's capture terms give it: in a steady state
    // the same, and a state whose interfaces capture electrons and holes at different rates is not
    // one (its total current jumps across those interfaces).
    double interfaceRecombinationOther = 0.0;
    double leftContact = 0.0;   // minority-carrier surface current at the left contact
    double rightContact = 0.0;  // ... at the right contact
    double current = 0.0;       // total current density, the solver's sign
};

// The balance of the state `cv` with its terms (recombination, interface recombination and
// generation) as they stand. Not applicable, with every value 0, when the state has no calculation
// set or fewer than two nodes, when the two contacts have minority carriers of the same kind (the
// balance of one carrier kind alone does not give the total), when tunnelling terms were evaluated
// for the state, or when the continuity equations take their MIS form. Touches nothing and
// allocates nothing.
CurrentBalance BalanceCurrent(const CalculationVariables& cv);

// The integral over the boxes of layer `layer`'s nodes of a per-node rate (scaled), weighed as the
// continuity rows weigh the recombination: an inner node its whole box with its own rate, a layer's
// end node (when the rows carry its half box) the half interval next to it with the rate
// interpolated linearly. The recombination currents of a result use it, so that they add up to the
// current the state carries. 0 for a layer of fewer than two nodes.
double LayerRateIntegral(const CalculationVariables& cv, const std::array<double, MAX_NUM_MESHPOINTS>& rate,
                         int layer);

// The generation over the boxes of layer `layer`'s nodes (scaled), as the continuity rows weigh it:
// each node holds the mean of the generation over its box (an end node, when the rows carry it,
// over the half interval next to it). 0 without generation or for a layer of fewer than two nodes.
double LayerGenerationIntegral(const CalculationVariables& cv, int layer);

// The minority-carrier currents through the surfaces of the two contacts (mA/cm2): the recombination
// velocity times the excess density of the contact's node, with the contact tunnelling term, as
// the boundary rows of the continuity equations hold them; oriented as the I-V result file carries
// them (the electron current towards a contact whose minority carriers are electrons, minus the
// hole current where they are holes, in the solver's sign). The current of the first interval
// differs from it by the net generation of the contact node's half box.
struct ContactSurfaceCurrents {
    int valid = 0;             // 0: no calculation set or fewer than two nodes
    int leftIsHoles = 0;       // 1: the left contact's minority carriers are holes
    int rightIsElectrons = 0;  // 1: the right contact's minority carriers are electrons
    double left = 0.0;
    double right = 0.0;
};
ContactSurfaceCurrents MinoritySurfaceCurrents(const CalculationVariables& cv);

// How far a state misses the carrier balance of its continuity rows, in mA/cm2: the running sums of
// the electron and of the hole rows' residues from the left contact, each row taken back from its
// weight to the carrier flux it balances (the change of that carrier's current across the node's box
// that no rate accounts for). At a solution every running sum vanishes; where the current of a
// solved state jumps between two parts of the device, one of them shows the jump. The rows keep
// their digits where the node currents do not (the fluxes enter them as differences of the carrier
// levels), so the sums are limited only by the rounding of the fluxes themselves: `rounding` adds
// one rounding unit of every interval's electron and hole flux.
struct ContinuityImbalance {
    double electrons = 0.0;  // largest |running sum| of the electron rows
    double holes = 0.0;      // ... of the hole rows
    double rounding = 0.0;   // the summed rounding of the fluxes the running sums are made of
};

// The imbalance of `cv` with its terms as they stand (the residues read the term records and the
// tunnelling arrays). All zero when the state has no calculation set or fewer than two nodes.
// Not for the inner loops: it forms the residue vectors of both carriers.
ContinuityImbalance ContinuityImbalanceOf(const CalculationVariables& cv);

// The running sum of the residues of one carrier's rows (`kind`: KIND_ELECTRONS or KIND_HOLES) from
// the left contact up to and including node `last`, in mA/cm2 and with its sign, each row taken back
// to the flux it balances as above: what the rates of the boxes up to `last` add of that carrier
// beyond what the state's fluxes carry away (positive; negative when they carry away more). 0 when
// the state has no calculation set, fewer than two nodes, or `last` lies outside the mesh. Not for
// the inner loops.
double RowsRunningSum(const CalculationVariables& cv, int kind, int last);
