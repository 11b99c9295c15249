// Band-to-band tunnelling: an electron crosses the band gap at constant energy between the
// conduction band at one node and the valence band at another, through the triangle of the gap.
// Electron paths start in the conduction band and end in the valence band; hole paths start in the
// valence band and end in the conduction band. Each transition is counted from both ends, with the
// velocity, density of states and mass of the band it starts in.
//
// The results are fixed source terms of the continuity equations, without Jacobian elements: per
// node the rates of the paths that start and end there (`b2b_n_electrons`, `b2b_n_holes` for the
// electron paths, `b2b_p_holes`, `b2b_p_electrons` for the hole paths), per interval the flux of
// the paths crossing it (`J_b2b_n`, `J_b2b_p`). The caller zeroes them (`InitialiseTunnelCurrent`);
// the routine only adds. Its work arrays are kept between calls: one evaluation runs on one thread.
#pragma once

struct CalculationVariables;

// Band-to-band tunnelling of both carriers for the present state, when the calculation set allows
// it and at least one layer has tunnelling switched on (else nothing, `tunneling_active` untouched).
void BandToBandTunneling(CalculationVariables& cv);
