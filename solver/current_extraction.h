// Current densities of a solved state: electron, hole, electron and hole tunnelling and total
// current density at every node, the terminal current (median of the total) and the test that the
// total current is the same along the device.
#pragma once

struct CalculationVariables;

// Fills `j_n`, `j_p`, `jn_tunnel`, `jp_tunnel` and `j_tot` (mA/cm2, the solver's sign) for the
// state, and its `J_median`, `J_deviation` (largest distance of a node's total from the median of
// `j_tot`) and `J_converged` (1 when that distance is at most the larger of `currentcheck_abs` and
// `currentcheck_rel` times |median|, or within the rounding floor of the node's intervals).
// `J_median`, the state's current, is the median of `j_tot`, except where the totals scatter beyond
// those tolerances, or where the fluxes they are differences of are so large that their rounding
// exceeds the current's relative tolerance and the totals scatter beyond that (however small the
// scatter is beside the absolute tolerance), in both cases only within the precision of those
// fluxes: there it is the current of the carrier balance (current_balance.h), when the balance
// applies to the state and lies within the scatter. The node currents follow `calculation_of_current`: 0 the
// current of the interval to the right of each node (a layer's last node takes its last
// interval's, tunnelling fluxes included), 2 the mean of the two intervals of a node corrected by the recombination and
// generation of its half boxes, any other value the mean of the two intervals. Mode 0 also copies
// the currents into `EBplots` and plots them on the energy-band panel; any other mode, and every
// call while `SuppressDisplayUpdating` is set, computes only. Computing touches no panel and
// allocates nothing.
void extraheer_stroom(CalculationVariables* cv, int mode);

// How far the current of some layer of the last extraction lies from the state's current `J_median`
// beyond `tolerance` and that layer's own precision (mA/cm2; 0 when every layer carries the state's
// current). A layer's current is the median of its node totals; its precision is the larger of
// their scatter about it and a few hundred rounding units of its intervals' fluxes. Layers of fewer
// than two nodes are not compared; 0 when the last extraction was of a state on another mesh.
double LayerCurrentOffset(const CalculationVariables& cv, double tolerance);

// The current of a solved state after the extraction of `cv` (the last one): where its node totals
// are not uniform about their median but are about the current of the carrier balance, each node
// within its tolerance or a few hundred rounding units of its intervals' fluxes, `J_median` becomes
// that balance, `J_deviation` the largest distance from it and `J_converged` 1. More than half the
// nodes can lie where the fluxes are many orders larger than the current (thin, heavily doped
// layers, finely meshed): there the node totals are rounding, their median can be any of its
// quanta (zero among them), and only the nodes of fine fluxes, and the balance, resolve the
// current. Not used by the iterations, whose stops are those of extraheer_stroom.
// Where the balance is itself negligible (within kNegligibleCurrentShare of the iterations' absolute
// current tolerance `termination_J_abs`), a node within that much of it agrees with it as well: in a
// cell whose carriers are shut in by band steps the dark current lies tens of orders below it, and
// the node totals are the rounding of fluxes many orders larger, which no node resolves. Their
// median is then one of those quanta, not a current, while the balance of the rates is.
void TakeTheBalanceWhereTheNodesAgreeWithIt(CalculationVariables* cv);

// Share of the iterations' absolute current tolerance (`termination_J_abs`) below which a current
// counts as negligible.
inline constexpr double kNegligibleCurrentShare = 1.0 / 64.0;
