// A p absorber (1.979 eV), an n window (2.203 eV) with a donor interface defect at their junction
// and an n+ top layer at 372.7 K, lit from the back: under the fully coupled scheme the short circuit,
// with the whole light switched on from the dark state, failed (neither the coupled iteration nor the
// Gummel iterations before the coupling reached it, in one step or in the light ramp), so the lit
// sweep gave no point, while the Gummel scheme converges there; under Gummel iterations before the
// coupling it failed as well, which had none of the other schemes' retries. The cell runs in-process through
// its scripts (no script or definition-file line chooses the scheme: it is set on the input set
// once the definition file is loaded), lit around the short circuit under both schemes. Both must
// give every point; the schemes solve the same equations, so their currents agree, and every lit
// point is recombination minus generation (the current counts as consumed).
// A second cell, an n absorber (1.18 eV, ND 7.4e14 cm^-3, two donor levels) under a p window
// (3.39 eV, NA 1.4e18 cm^-3, a neutral level) with a fixed front contact, carries only a dark current
// of rounding size near 0 V; there the coupled iteration ended on states whose current disagreed
// with the balance of their own terms, which the sweep refuses, and the dark sweep was cut a few
// steps from 0 V. Under both schemes every point must be computed, with the same current within
// the tolerances of the current test.
// A third cell, an n absorber (1.10 eV, ND 7.3e14 cm^-3) between windows of 3.46 and 3.12 eV whose
// valence bands lie 2.7 eV below the absorber's, at 376.3 K: the coupled iteration's step was cut to
// nothing at every step by carrier updates many times their variables, and every other way of
// solving failed as well (the Gummel scheme fails there too), so the dark sweep was cut at 0.06 V.
// Every point must be computed, the current must be the recombination (the balance, in the dark)
// and rise as a diode's between the ideal diffusion law and the recombination law of the depleted
// region.
// A fourth cell at 242.7 K, a p window (3.16 eV) on an n absorber (1.95 eV, ND 1.8e14 cm^-3, two
// levels) whose valence band lies 1.8 eV above both neighbours', then n+ layers and a fixed front
// contact, lit from the right: the absorber's holes have no exit but their recombination, and the
// hole run of the Gummel scheme jumped by its clamp to and fro over the level that balances it at
// one node of the box, a thousand steps long, whichever way the light was switched on (at once, in
// steps, under either scheme), so the lit short circuit had no point. Only a failed carrier run made
// once more, closing in on that level, carries it, and only where the light switches on no other
// way. The short circuit must be computed, its current must be the balance of recombination and
// generation, and it may not exceed the photon current of the light.
// A fifth cell, an n absorber (1.115 eV, 0.31 um) under a p window (1.785 eV) with an acceptor
// interface defect and a back contact of work function 4.46 eV, in the dark at 300 K: under Gummel
// iterations before the coupling the coupled iteration failed at the switch-over from 0.78 V on, and
// the scheme had no other way, so the dark sweep was cut there while the Gummel scheme and the fully
// coupled one both complete it. Every point must be computed under it, its current the
// recombination (in the dark) and rising with the forward bias.
// A sixth cell, a p absorber (1.69 eV, 1.1 um) without any bulk recombination under a 15 nm n buffer
// and a 20 nm n window, in the dark at 300 K: its forward current is the electrons that cross the
// absorber to the back contact, below 1e-6 mA/cm2 at 0.72 V. More than half the mesh's nodes lie in
// the two thin n layers, where the electron fluxes are so large that a node's current is rounding (0
// or a quantum of some 1e-5 mA/cm2); their median, zero, was written as the point's current
// (1.6e-29 mA/cm2 at 0.72 V between 3.6e-7 and 1.7e-6 at its neighbours) without a message. Every
// point must be the balance (the back contact's minority current) and rise as a diode's.
// A seventh cell, an n absorber (1.156 eV, 4.4 um, ND 1.4e16 cm^-3) under two p windows (2.33 and
// 1.72 eV) with a donor interface defect at the junction, in the dark at 264.4 K: near 0 V its
// currents lie many orders below the absolute current tolerance of the iterations; the node totals
// scatter by some 1e-9 mA/cm2 about a balance of 1e-15, and their median, one of those quanta, was
// refused against the balance at the current check's floor of 1e-15, so the dark sweep was cut at
// -0.02 V. Every point must be computed, and its current must be negligible.
// An eighth cell, a p absorber (1.85 eV, 12 um, NA 5.5e14 cm^-3, two neutral levels) under an n+
// window (3.11 eV) with a fixed front contact, in the dark at 393 K near 1.1 V: under the Gummel
// scheme some solves ran to the outer limit while their adaptive mesh swung between two node
// counts and the state came back with it, the same two outer iterations again and again (hundreds
// of them at several times the cost of a converging solve) before the walk's retries could start.
// Such a run is ended as soon as it has cycled ten times; the sweep must still give every point,
// its current the recombination and rising as a diode's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "characteristics/bias_steps.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/input_set.h"
#include "script/interpreter.h"
#include "solver/mesh_refinement.h"
#include "solver/outer_iteration.h"
#include "tests/support/program_run.h"
#include "tests/support/rescues_since.h"
#include "tests/support/run_modes.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

const char* const kInterfaceDefectCell = R"(> VELDO 3.3.07 Problem definition file
> p absorber, n window with a donor interface defect, n+ top layer
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  7.110e+03 [m/s]
Sp :  4.539e+04 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-absorber1
d : 5.071e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 13.840000	 13.840000	 13.840000	 1.000000	 1.000000	 13.840000	 13.840000	 0	 2	[-]
chi :	 4.443000	 4.443000	 4.443000	 1.000000	 1.000000	 4.443000	 4.443000	 0	 2	[eV]
Eg :	 1.979000	 1.979000	 1.979000	 1.000000	 1.000000	 1.979000	 1.979000	 0	 2	[eV]
Nc :	 5.087440e+25	 5.087440e+25	 5.087440e+25	 1.000000e+00	 1.000000e+00	 5.087440e+25	 5.087440e+25	 0	 2	[/m^3]
Nv :	 1.496648e+24	 1.496648e+24	 1.496648e+24	 1.000000e+00	 1.000000e+00	 1.496648e+24	 1.496648e+24	 0	 2	[/m^3]
mu_n :	 2.785652e-03	 2.785652e-03	 2.785652e-03	 1.000000e+00	 1.000000e+00	 2.785652e-03	 2.785652e-03	 0	 2	[m^2/Vs]
mu_p :	 2.152757e-05	 2.152757e-05	 2.152757e-05	 1.000000e+00	 1.000000e+00	 2.152757e-05	 2.152757e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 7.300530e+21	 7.300530e+21	 7.300530e+21	 1.000000e+00	 1.000000e+00	 7.300530e+21	 7.300530e+21	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   3.444214e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   3.444214e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : p-absorber1/n-windo
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00

interface recombination

type : donor
sigma_nleft :  2.086e-18 [m^2]
sigma_nright :  2.086e-18 [m^2]
sigma_pleft :  3.204e-18 [m^2]
sigma_pright :  3.204e-18 [m^2]
Tunneling to trap: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass : 1.00e+00
Relative hole mass : 1.00e+00
energy distribution : single
Reference for defect energy :  3 ; 3 = above highest EV
Et :  0.69 [eV]
Ekar :  0.10 [eV]
N :  3.897e+15 [/m^2]


layer

name : n-window2
d : 1.226e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 4.380000	 4.380000	 4.380000	 1.000000	 1.000000	 4.380000	 4.380000	 0	 2	[-]
chi :	 3.601000	 3.601000	 3.601000	 1.000000	 1.000000	 3.601000	 3.601000	 0	 2	[eV]
Eg :	 2.203000	 2.203000	 2.203000	 1.000000	 1.000000	 2.203000	 2.203000	 0	 2	[eV]
Nc :	 5.513138e+25	 5.513138e+25	 5.513138e+25	 1.000000e+00	 1.000000e+00	 5.513138e+25	 5.513138e+25	 0	 2	[/m^3]
Nv :	 7.454300e+24	 7.454300e+24	 7.454300e+24	 1.000000e+00	 1.000000e+00	 7.454300e+24	 7.454300e+24	 0	 2	[/m^3]
mu_n :	 7.488307e-03	 7.488307e-03	 7.488307e-03	 1.000000e+00	 1.000000e+00	 7.488307e-03	 7.488307e-03	 0	 2	[m^2/Vs]
mu_p :	 1.138512e-03	 1.138512e-03	 1.138512e-03	 1.000000e+00	 1.000000e+00	 1.138512e-03	 1.138512e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 8.931100e+22	 8.931100e+22	 8.931100e+22	 1.000000e+00	 1.000000e+00	 8.931100e+22	 8.931100e+22	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.144691e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.144691e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : n-window2/n-tco3
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-tco3
d : 2.771e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 11.980000	 11.980000	 11.980000	 1.000000	 1.000000	 11.980000	 11.980000	 0	 2	[-]
chi :	 3.990000	 3.990000	 3.990000	 1.000000	 1.000000	 3.990000	 3.990000	 0	 2	[eV]
Eg :	 3.494000	 3.494000	 3.494000	 1.000000	 1.000000	 3.494000	 3.494000	 0	 2	[eV]
Nc :	 1.361552e+24	 1.361552e+24	 1.361552e+24	 1.000000e+00	 1.000000e+00	 1.361552e+24	 1.361552e+24	 0	 2	[/m^3]
Nv :	 3.146749e+24	 3.146749e+24	 3.146749e+24	 1.000000e+00	 1.000000e+00	 3.146749e+24	 3.146749e+24	 0	 2	[/m^3]
mu_n :	 4.510057e-04	 4.510057e-04	 4.510057e-04	 1.000000e+00	 1.000000e+00	 4.510057e-04	 4.510057e-04	 0	 2	[m^2/Vs]
mu_p :	 1.001140e-04	 1.001140e-04	 1.001140e-04	 1.000000e+00	 1.000000e+00	 1.001140e-04	 1.001140e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 1.838277e+25	 1.838277e+25	 1.838277e+25	 1.000000e+00	 1.000000e+00	 1.838277e+25	 1.838277e+25	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   3.709583e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   3.709583e+04
absorption model B, value of parameter 2 :   0.000000e+00

front contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  6.281e+06 [m/s]
Sp :  6.281e+06 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : left
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : -1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) ))";

const char* const kDarkCell = R"(> VELDO 3.3.07 Problem definition file
> n absorber with two donor levels under a p window with a neutral level, fixed front contact
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  5.871e+05 [m/s]
Sp :  9.758e+04 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-absorber1
d : 4.598e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 1.239131e+01	 1.239131e+01	 1.239131e+01	 1.000000e+00	 1.000000e+00	 1.239131e+01	 1.239131e+01	 0	 2	[-]
chi :	 3.691120e+00	 3.691120e+00	 3.691120e+00	 1.000000e+00	 1.000000e+00	 3.691120e+00	 3.691120e+00	 0	 2	[eV]
Eg :	 1.179085e+00	 1.179085e+00	 1.179085e+00	 1.000000e+00	 1.000000e+00	 1.179085e+00	 1.179085e+00	 0	 2	[eV]
Nc :	 3.766532e+24	 3.766532e+24	 3.766532e+24	 1.000000e+00	 1.000000e+00	 3.766532e+24	 3.766532e+24	 0	 2	[/m^3]
Nv :	 5.893203e+24	 5.893203e+24	 5.893203e+24	 1.000000e+00	 1.000000e+00	 5.893203e+24	 5.893203e+24	 0	 2	[/m^3]
mu_n :	 3.588982e-03	 3.588982e-03	 3.588982e-03	 1.000000e+00	 1.000000e+00	 3.588982e-03	 3.588982e-03	 0	 2	[m^2/Vs]
mu_p :	 6.371767e-05	 6.371767e-05	 6.371767e-05	 1.000000e+00	 1.000000e+00	 6.371767e-05	 6.371767e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 7.382594e+20	 7.382594e+20	 7.382594e+20	 1.000000e+00	 1.000000e+00	 7.382594e+20	 7.382594e+20	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.249213e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.249213e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : donor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 1.261001e+18	 1.261001e+18	 1.261001e+18	 1.000000e+00	 1.000000e+00	 1.261001e+18	 1.261001e+18	 0	 2	[/m^3]
leveltype : +/0	
sigma_n : 3.575e-18	[m^2]
sigma_p : 3.023e-19	[m^2]
Et :  -0.372	[eV]

next

type : donor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 3.439361e+18	 3.439361e+18	 3.439361e+18	 1.000000e+00	 1.000000e+00	 3.439361e+18	 3.439361e+18	 0	 2	[/m^3]
leveltype : +/0	
sigma_n : 1.685e-20	[m^2]
sigma_p : 1.268e-18	[m^2]
Et :  0.133	[eV]

interface properties

interfacename : n-absorber1/p-window2
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-window2
d : 2.073e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 7.965475e+00	 7.965475e+00	 7.965475e+00	 1.000000e+00	 1.000000e+00	 7.965475e+00	 7.965475e+00	 0	 2	[-]
chi :	 3.880937e+00	 3.880937e+00	 3.880937e+00	 1.000000e+00	 1.000000e+00	 3.880937e+00	 3.880937e+00	 0	 2	[eV]
Eg :	 3.393100e+00	 3.393100e+00	 3.393100e+00	 1.000000e+00	 1.000000e+00	 3.393100e+00	 3.393100e+00	 0	 2	[eV]
Nc :	 1.308987e+25	 1.308987e+25	 1.308987e+25	 1.000000e+00	 1.000000e+00	 1.308987e+25	 1.308987e+25	 0	 2	[/m^3]
Nv :	 2.477454e+24	 2.477454e+24	 2.477454e+24	 1.000000e+00	 1.000000e+00	 2.477454e+24	 2.477454e+24	 0	 2	[/m^3]
mu_n :	 1.205765e-03	 1.205765e-03	 1.205765e-03	 1.000000e+00	 1.000000e+00	 1.205765e-03	 1.205765e-03	 0	 2	[m^2/Vs]
mu_p :	 1.684373e-03	 1.684373e-03	 1.684373e-03	 1.000000e+00	 1.000000e+00	 1.684373e-03	 1.684373e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 1.446670e+24	 1.446670e+24	 1.446670e+24	 1.000000e+00	 1.000000e+00	 1.446670e+24	 1.446670e+24	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   2.097746e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   2.097746e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : neutral ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 6.958427e+20	 6.958427e+20	 6.958427e+20	 1.000000e+00	 1.000000e+00	 6.958427e+20	 6.958427e+20	 0	 2	[/m^3]
leveltype : neutral	
sigma_n : 1.617e-20	[m^2]
sigma_p : 3.874e-19	[m^2]
Et :  -0.647	[eV]

front contact

flatband : 0 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 0 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Fi_m :  7.2161 [eV]
Sn :  2.807e+06 [m/s]
Sp :  2.138e+02 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : right
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : -1 (+1: right contact; -1: left contact)cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) ))";

const char* const kBlockedHoleCell = R"(> VELDO 3.3.07 Problem definition file
> p window, n absorber, n window: the absorber's holes behind valence-band steps of 2.7 eV
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  4.876e+02 [m/s]
Sp :  1.214e+06 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-htl1
d : 5.244e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 6.844034e+00	 6.844034e+00	 6.844034e+00	 1.000000e+00	 1.000000e+00	 6.844034e+00	 6.844034e+00	 0	 2	[-]
chi :	 3.853853e+00	 3.853853e+00	 3.853853e+00	 1.000000e+00	 1.000000e+00	 3.853853e+00	 3.853853e+00	 0	 2	[eV]
Eg :	 3.455243e+00	 3.455243e+00	 3.455243e+00	 1.000000e+00	 1.000000e+00	 3.455243e+00	 3.455243e+00	 0	 2	[eV]
Nc :	 1.718123e+25	 1.718123e+25	 1.718123e+25	 1.000000e+00	 1.000000e+00	 1.718123e+25	 1.718123e+25	 0	 2	[/m^3]
Nv :	 2.872467e+24	 2.872467e+24	 2.872467e+24	 1.000000e+00	 1.000000e+00	 2.872467e+24	 2.872467e+24	 0	 2	[/m^3]
mu_n :	 8.542911e-02	 8.542911e-02	 8.542911e-02	 1.000000e+00	 1.000000e+00	 8.542911e-02	 8.542911e-02	 0	 2	[m^2/Vs]
mu_p :	 6.720662e-03	 6.720662e-03	 6.720662e-03	 1.000000e+00	 1.000000e+00	 6.720662e-03	 6.720662e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 5.972846e+24	 5.972846e+24	 5.972846e+24	 1.000000e+00	 1.000000e+00	 5.972846e+24	 5.972846e+24	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.411804e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.411804e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : donor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 1.648314e+21	 1.648314e+21	 1.648314e+21	 1.000000e+00	 1.000000e+00	 1.648314e+21	 1.648314e+21	 0	 2	[/m^3]
leveltype : +/0	
sigma_n : 1.065e-18	[m^2]
sigma_p : 1.872e-19	[m^2]
Et :  -0.455	[eV]

interface properties

interfacename : p-htl1/i-absorber2
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : i-absorber2
d : 2.790e-06 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 9.780642e+00	 9.780642e+00	 9.780642e+00	 1.000000e+00	 1.000000e+00	 9.780642e+00	 9.780642e+00	 0	 2	[-]
chi :	 3.527045e+00	 3.527045e+00	 3.527045e+00	 1.000000e+00	 1.000000e+00	 3.527045e+00	 3.527045e+00	 0	 2	[eV]
Eg :	 1.099580e+00	 1.099580e+00	 1.099580e+00	 1.000000e+00	 1.000000e+00	 1.099580e+00	 1.099580e+00	 0	 2	[eV]
Nc :	 1.620246e+25	 1.620246e+25	 1.620246e+25	 1.000000e+00	 1.000000e+00	 1.620246e+25	 1.620246e+25	 0	 2	[/m^3]
Nv :	 2.851024e+25	 2.851024e+25	 2.851024e+25	 1.000000e+00	 1.000000e+00	 2.851024e+25	 2.851024e+25	 0	 2	[/m^3]
mu_n :	 3.384337e-04	 3.384337e-04	 3.384337e-04	 1.000000e+00	 1.000000e+00	 3.384337e-04	 3.384337e-04	 0	 2	[m^2/Vs]
mu_p :	 5.833749e-03	 5.833749e-03	 5.833749e-03	 1.000000e+00	 1.000000e+00	 5.833749e-03	 5.833749e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 7.312374e+20	 7.312374e+20	 7.312374e+20	 1.000000e+00	 1.000000e+00	 7.312374e+20	 7.312374e+20	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.259426e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.259426e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : i-absorber2/n-etl3
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-etl3
d : 2.597e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 1.063833e+01	 1.063833e+01	 1.063833e+01	 1.000000e+00	 1.000000e+00	 1.063833e+01	 1.063833e+01	 0	 2	[-]
chi :	 4.256726e+00	 4.256726e+00	 4.256726e+00	 1.000000e+00	 1.000000e+00	 4.256726e+00	 4.256726e+00	 0	 2	[eV]
Eg :	 3.118790e+00	 3.118790e+00	 3.118790e+00	 1.000000e+00	 1.000000e+00	 3.118790e+00	 3.118790e+00	 0	 2	[eV]
Nc :	 1.658527e+24	 1.658527e+24	 1.658527e+24	 1.000000e+00	 1.000000e+00	 1.658527e+24	 1.658527e+24	 0	 2	[/m^3]
Nv :	 2.135998e+25	 2.135998e+25	 2.135998e+25	 1.000000e+00	 1.000000e+00	 2.135998e+25	 2.135998e+25	 0	 2	[/m^3]
mu_n :	 1.009996e-04	 1.009996e-04	 1.009996e-04	 1.000000e+00	 1.000000e+00	 1.009996e-04	 1.009996e-04	 0	 2	[m^2/Vs]
mu_p :	 3.324020e-04	 3.324020e-04	 3.324020e-04	 1.000000e+00	 1.000000e+00	 3.324020e-04	 3.324020e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 8.260786e+23	 8.260786e+23	 8.260786e+23	 1.000000e+00	 1.000000e+00	 8.260786e+23	 8.260786e+23	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.762134e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.762134e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : donor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 8.774269e+21	 8.774269e+21	 8.774269e+21	 1.000000e+00	 1.000000e+00	 8.774269e+21	 8.774269e+21	 0	 2	[/m^3]
leveltype : +/0	
sigma_n : 1.037e-18	[m^2]
sigma_p : 1.494e-20	[m^2]
Et :  1.245	[eV]

next

type : neutral ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 1.426961e+20	 1.426961e+20	 1.426961e+20	 1.000000e+00	 1.000000e+00	 1.426961e+20	 1.426961e+20	 0	 2	[/m^3]
leveltype : neutral	
sigma_n : 1.058e-18	[m^2]
sigma_p : 5.981e-20	[m^2]
Et :  -1.115	[eV]

front contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  4.345e+03 [m/s]
Sp :  6.960e+05 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : right
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : -1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) ))";

const char* const kHoleBoxCell = R"(> VELDO 3.3.07 Problem definition file
> p window, n absorber between valence-band steps of 1.8 eV, n+ layers, fixed front contact
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  1.113e+04 [m/s]
Sp :  5.692e+04 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-htl1
d : 1.827e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 1.121295e+01	 1.121295e+01	 1.121295e+01	 1.000000e+00	 1.000000e+00	 1.121295e+01	 1.121295e+01	 0	 2	[-]
chi :	 4.140640e+00	 4.140640e+00	 4.140640e+00	 1.000000e+00	 1.000000e+00	 4.140640e+00	 4.140640e+00	 0	 2	[eV]
Eg :	 3.163854e+00	 3.163854e+00	 3.163854e+00	 1.000000e+00	 1.000000e+00	 3.163854e+00	 3.163854e+00	 0	 2	[eV]
Nc :	 1.838531e+24	 1.838531e+24	 1.838531e+24	 1.000000e+00	 1.000000e+00	 1.838531e+24	 1.838531e+24	 0	 2	[/m^3]
Nv :	 1.226311e+25	 1.226311e+25	 1.226311e+25	 1.000000e+00	 1.000000e+00	 1.226311e+25	 1.226311e+25	 0	 2	[/m^3]
mu_n :	 7.659018e-02	 7.659018e-02	 7.659018e-02	 1.000000e+00	 1.000000e+00	 7.659018e-02	 7.659018e-02	 0	 2	[m^2/Vs]
mu_p :	 3.217174e-04	 3.217174e-04	 3.217174e-04	 1.000000e+00	 1.000000e+00	 3.217174e-04	 3.217174e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 1.053182e+23	 1.053182e+23	 1.053182e+23	 1.000000e+00	 1.000000e+00	 1.053182e+23	 1.053182e+23	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   3.556390e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   3.556390e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : p-htl1/i-absorber2
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : i-absorber2
d : 1.608e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 7.117495e+00	 7.117495e+00	 7.117495e+00	 1.000000e+00	 1.000000e+00	 7.117495e+00	 7.117495e+00	 0	 2	[-]
chi :	 3.553046e+00	 3.553046e+00	 3.553046e+00	 1.000000e+00	 1.000000e+00	 3.553046e+00	 3.553046e+00	 0	 2	[eV]
Eg :	 1.952428e+00	 1.952428e+00	 1.952428e+00	 1.000000e+00	 1.000000e+00	 1.952428e+00	 1.952428e+00	 0	 2	[eV]
Nc :	 4.625627e+24	 4.625627e+24	 4.625627e+24	 1.000000e+00	 1.000000e+00	 4.625627e+24	 4.625627e+24	 0	 2	[/m^3]
Nv :	 1.985029e+25	 1.985029e+25	 1.985029e+25	 1.000000e+00	 1.000000e+00	 1.985029e+25	 1.985029e+25	 0	 2	[/m^3]
mu_n :	 2.982213e-02	 2.982213e-02	 2.982213e-02	 1.000000e+00	 1.000000e+00	 2.982213e-02	 2.982213e-02	 0	 2	[m^2/Vs]
mu_p :	 1.087519e-03	 1.087519e-03	 1.087519e-03	 1.000000e+00	 1.000000e+00	 1.087519e-03	 1.087519e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 1.844068e+20	 1.844068e+20	 1.844068e+20	 1.000000e+00	 1.000000e+00	 1.844068e+20	 1.844068e+20	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   8.707128e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   8.707128e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : donor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 1.543457e+21	 1.543457e+21	 1.543457e+21	 1.000000e+00	 1.000000e+00	 1.543457e+21	 1.543457e+21	 0	 2	[/m^3]
leveltype : +/0	
sigma_n : 1.927e-19	[m^2]
sigma_p : 3.585e-20	[m^2]
Et :  -0.007	[eV]

next

type : neutral ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 2.180593e+21	 2.180593e+21	 2.180593e+21	 1.000000e+00	 1.000000e+00	 2.180593e+21	 2.180593e+21	 0	 2	[/m^3]
leveltype : neutral	
sigma_n : 1.616e-18	[m^2]
sigma_p : 5.321e-19	[m^2]
Et :  -0.111	[eV]

interface properties

interfacename : i-absorber2/n-etl3
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-etl3
d : 3.659e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 1.333633e+01	 1.333633e+01	 1.333633e+01	 1.000000e+00	 1.000000e+00	 1.333633e+01	 1.333633e+01	 0	 2	[-]
chi :	 4.435211e+00	 4.435211e+00	 4.435211e+00	 1.000000e+00	 1.000000e+00	 4.435211e+00	 4.435211e+00	 0	 2	[eV]
Eg :	 2.932262e+00	 2.932262e+00	 2.932262e+00	 1.000000e+00	 1.000000e+00	 2.932262e+00	 2.932262e+00	 0	 2	[eV]
Nc :	 1.363561e+25	 1.363561e+25	 1.363561e+25	 1.000000e+00	 1.000000e+00	 1.363561e+25	 1.363561e+25	 0	 2	[/m^3]
Nv :	 1.062213e+24	 1.062213e+24	 1.062213e+24	 1.000000e+00	 1.000000e+00	 1.062213e+24	 1.062213e+24	 0	 2	[/m^3]
mu_n :	 5.422725e-03	 5.422725e-03	 5.422725e-03	 1.000000e+00	 1.000000e+00	 5.422725e-03	 5.422725e-03	 0	 2	[m^2/Vs]
mu_p :	 1.953071e-04	 1.953071e-04	 1.953071e-04	 1.000000e+00	 1.000000e+00	 1.953071e-04	 1.953071e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 6.903816e+25	 6.903816e+25	 6.903816e+25	 1.000000e+00	 1.000000e+00	 6.903816e+25	 6.903816e+25	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   2.821139e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   2.821139e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : neutral ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 5.824499e+20	 5.824499e+20	 5.824499e+20	 1.000000e+00	 1.000000e+00	 5.824499e+20	 5.824499e+20	 0	 2	[/m^3]
leveltype : neutral	
sigma_n : 3.377e-19	[m^2]
sigma_p : 4.299e-18	[m^2]
Et :  -1.140	[eV]

interface properties

interfacename : n-etl3/n-tco4
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-tco4
d : 1.093e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 1.211158e+01	 1.211158e+01	 1.211158e+01	 1.000000e+00	 1.000000e+00	 1.211158e+01	 1.211158e+01	 0	 2	[-]
chi :	 3.898764e+00	 3.898764e+00	 3.898764e+00	 1.000000e+00	 1.000000e+00	 3.898764e+00	 3.898764e+00	 0	 2	[eV]
Eg :	 3.147785e+00	 3.147785e+00	 3.147785e+00	 1.000000e+00	 1.000000e+00	 3.147785e+00	 3.147785e+00	 0	 2	[eV]
Nc :	 9.218360e+24	 9.218360e+24	 9.218360e+24	 1.000000e+00	 1.000000e+00	 9.218360e+24	 9.218360e+24	 0	 2	[/m^3]
Nv :	 5.048117e+24	 5.048117e+24	 5.048117e+24	 1.000000e+00	 1.000000e+00	 5.048117e+24	 5.048117e+24	 0	 2	[/m^3]
mu_n :	 3.505901e-02	 3.505901e-02	 3.505901e-02	 1.000000e+00	 1.000000e+00	 3.505901e-02	 3.505901e-02	 0	 2	[m^2/Vs]
mu_p :	 1.554977e-04	 1.554977e-04	 1.554977e-04	 1.000000e+00	 1.000000e+00	 1.554977e-04	 1.554977e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 2.024464e+24	 2.024464e+24	 2.024464e+24	 1.000000e+00	 1.000000e+00	 2.024464e+24	 2.024464e+24	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   8.629402e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   8.629402e+04
absorption model B, value of parameter 2 :   0.000000e+00

front contact

flatband : 0 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 0 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Fi_m :  4.2350 [eV]
Sn :  2.324e+02 [m/s]
Sp :  1.024e+04 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : right
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : -1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) ))";

// A nearly dead cell (convergence-cells/c0197): three layers, an absorber compensated by donor defects
// (both contacts then take holes as their minority carriers), an acceptor interface defect, 349.1 K;
// 0.0024 of 39 mA/cm2 is collected under light.
const char* const kNearlyDeadCell = R"DEF(> VELDO 3.3.07 Problem definition file
> convergence cell c0197, class pn, 3 layer(s)
> 
back contact

flatband : 0 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 0 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Fi_m :  5.1600 [eV]
Sn :  5.346e+03 [m/s]
Sp :  1.156e+04 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-absorber1
d : 1.557e-05 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 10.740000	 10.740000	 10.740000	 1.000000	 1.000000	 10.740000	 10.740000	 0	 2	[-]
chi :	 3.944000	 3.944000	 3.944000	 1.000000	 1.000000	 3.944000	 3.944000	 0	 2	[eV]
Eg :	 1.214000	 1.214000	 1.214000	 1.000000	 1.000000	 1.214000	 1.214000	 0	 2	[eV]
Nc :	 9.219585e+24	 9.219585e+24	 9.219585e+24	 1.000000e+00	 1.000000e+00	 9.219585e+24	 9.219585e+24	 0	 2	[/m^3]
Nv :	 5.122836e+25	 5.122836e+25	 5.122836e+25	 1.000000e+00	 1.000000e+00	 5.122836e+25	 5.122836e+25	 0	 2	[/m^3]
mu_n :	 8.921355e-03	 8.921355e-03	 8.921355e-03	 1.000000e+00	 1.000000e+00	 8.921355e-03	 8.921355e-03	 0	 2	[m^2/Vs]
mu_p :	 1.027824e-05	 1.027824e-05	 1.027824e-05	 1.000000e+00	 1.000000e+00	 1.027824e-05	 1.027824e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 2.427578e-17	 2.427578e-17	 2.427578e-17	 1.000000e+00	 1.000000e+00	 2.427578e-17	 2.427578e-17	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 1.193460e+20	 1.193460e+20	 1.193460e+20	 1.000000e+00	 1.000000e+00	 1.193460e+20	 1.193460e+20	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   2.604069e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   2.604069e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : donor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 5.868378e+22	 5.868378e+22	 5.868378e+22	 1.000000e+00	 1.000000e+00	 5.868378e+22	 5.868378e+22	 0	 2	[/m^3]
leveltype : +/0	
sigma_n : 2.978e-19	[m^2]
sigma_p : 9.105e-21	[m^2]
Et :   0.110	[eV]

interface properties

interfacename : p-absorber1/n-windo
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00

interface recombination

type : acceptor
sigma_nleft :  9.129e-18 [m^2]
sigma_nright :  9.129e-18 [m^2]
sigma_pleft :  6.833e-18 [m^2]
sigma_pright :  6.833e-18 [m^2]
Tunneling to trap: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass : 1.00e+00
Relative hole mass : 1.00e+00
energy distribution : single
Reference for defect energy :  3 ; 3 = above highest EV
Et :  1.11 [eV]
Ekar :  0.10 [eV]
N :  1.385e+15 [/m^2]


layer

name : n-window2
d : 4.787e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 12.340000	 12.340000	 12.340000	 1.000000	 1.000000	 12.340000	 12.340000	 0	 2	[-]
chi :	 3.584000	 3.584000	 3.584000	 1.000000	 1.000000	 3.584000	 3.584000	 0	 2	[eV]
Eg :	 2.666000	 2.666000	 2.666000	 1.000000	 1.000000	 2.666000	 2.666000	 0	 2	[eV]
Nc :	 7.261635e+25	 7.261635e+25	 7.261635e+25	 1.000000e+00	 1.000000e+00	 7.261635e+25	 7.261635e+25	 0	 2	[/m^3]
Nv :	 1.607343e+24	 1.607343e+24	 1.607343e+24	 1.000000e+00	 1.000000e+00	 1.607343e+24	 1.607343e+24	 0	 2	[/m^3]
mu_n :	 8.534933e-03	 8.534933e-03	 8.534933e-03	 1.000000e+00	 1.000000e+00	 8.534933e-03	 8.534933e-03	 0	 2	[m^2/Vs]
mu_p :	 2.662660e-04	 2.662660e-04	 2.662660e-04	 1.000000e+00	 1.000000e+00	 2.662660e-04	 2.662660e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 9.238256e+23	 9.238256e+23	 9.238256e+23	 1.000000e+00	 1.000000e+00	 9.238256e+23	 9.238256e+23	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.525764e+05
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.525764e+05
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : n-window2/n-tco3
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-tco3
d : 4.344e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 3.940000	 3.940000	 3.940000	 1.000000	 1.000000	 3.940000	 3.940000	 0	 2	[-]
chi :	 4.014000	 4.014000	 4.014000	 1.000000	 1.000000	 4.014000	 4.014000	 0	 2	[eV]
Eg :	 3.204000	 3.204000	 3.204000	 1.000000	 1.000000	 3.204000	 3.204000	 0	 2	[eV]
Nc :	 4.749772e+25	 4.749772e+25	 4.749772e+25	 1.000000e+00	 1.000000e+00	 4.749772e+25	 4.749772e+25	 0	 2	[/m^3]
Nv :	 1.225772e+25	 1.225772e+25	 1.225772e+25	 1.000000e+00	 1.000000e+00	 1.225772e+25	 1.225772e+25	 0	 2	[/m^3]
mu_n :	 2.558927e-04	 2.558927e-04	 2.558927e-04	 1.000000e+00	 1.000000e+00	 2.558927e-04	 2.558927e-04	 0	 2	[m^2/Vs]
mu_p :	 8.774750e-05	 8.774750e-05	 8.774750e-05	 1.000000e+00	 1.000000e+00	 8.774750e-05	 8.774750e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 4.849576e-17	 4.849576e-17	 4.849576e-17	 1.000000e+00	 1.000000e+00	 4.849576e-17	 4.849576e-17	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 6.384678e+25	 6.384678e+25	 6.384678e+25	 1.000000e+00	 1.000000e+00	 6.384678e+25	 6.384678e+25	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.209085e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.209085e+04
absorption model B, value of parameter 2 :   0.000000e+00

front contact

flatband : 0 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 0 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Fi_m :  4.0100 [eV]
Sn :  4.568e+05 [m/s]
Sp :  4.568e+05 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : right
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : -1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) ))DEF";

// Auger recombination at high injection (convergence-cells/f0052): a p absorber of 0.65 um with
// Cn = Cp = 3.4e-31 cm^6/s and an n window, flat-band contacts, 300 K, no defects.
const char* const kAugerCell = R"DEF(> VELDO 3.3.07 Problem definition file
> convergence cell f0052, class pn, 2 layer(s)
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  8.402e+03 [m/s]
Sp :  8.402e+03 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-absorber1
d : 6.492e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 14.880000	 14.880000	 14.880000	 1.000000	 1.000000	 14.880000	 14.880000	 0	 2	[-]
chi :	 3.618000	 3.618000	 3.618000	 1.000000	 1.000000	 3.618000	 3.618000	 0	 2	[eV]
Eg :	 1.084000	 1.084000	 1.084000	 1.000000	 1.000000	 1.084000	 1.084000	 0	 2	[eV]
Nc :	 1.379563e+25	 1.379563e+25	 1.379563e+25	 1.000000e+00	 1.000000e+00	 1.379563e+25	 1.379563e+25	 0	 2	[/m^3]
Nv :	 1.094023e+24	 1.094023e+24	 1.094023e+24	 1.000000e+00	 1.000000e+00	 1.094023e+24	 1.094023e+24	 0	 2	[/m^3]
mu_n :	 5.357683e-04	 5.357683e-04	 5.357683e-04	 1.000000e+00	 1.000000e+00	 5.357683e-04	 5.357683e-04	 0	 2	[m^2/Vs]
mu_p :	 3.832313e-05	 3.832313e-05	 3.832313e-05	 1.000000e+00	 1.000000e+00	 3.832313e-05	 3.832313e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 3.377704e-43	 3.377704e-43	 3.377704e-43	 1.000000e+00	 1.000000e+00	 3.377704e-43	 3.377704e-43	 0	 2	[m^6/s]
c_p_auger :	 3.377704e-43	 3.377704e-43	 3.377704e-43	 1.000000e+00	 1.000000e+00	 3.377704e-43	 3.377704e-43	 0	 2	[m^6/s]
Na(uniform) :	 1.753176e+21	 1.753176e+21	 1.753176e+21	 1.000000e+00	 1.000000e+00	 1.753176e+21	 1.753176e+21	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   2.699395e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   2.699395e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : p-absorber1/n-windo
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-window3
d : 3.205e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 11.190000	 11.190000	 11.190000	 1.000000	 1.000000	 11.190000	 11.190000	 0	 2	[-]
chi :	 4.242000	 4.242000	 4.242000	 1.000000	 1.000000	 4.242000	 4.242000	 0	 2	[eV]
Eg :	 3.106000	 3.106000	 3.106000	 1.000000	 1.000000	 3.106000	 3.106000	 0	 2	[eV]
Nc :	 5.767086e+24	 5.767086e+24	 5.767086e+24	 1.000000e+00	 1.000000e+00	 5.767086e+24	 5.767086e+24	 0	 2	[/m^3]
Nv :	 1.483815e+24	 1.483815e+24	 1.483815e+24	 1.000000e+00	 1.000000e+00	 1.483815e+24	 1.483815e+24	 0	 2	[/m^3]
mu_n :	 2.643407e-03	 2.643407e-03	 2.643407e-03	 1.000000e+00	 1.000000e+00	 2.643407e-03	 2.643407e-03	 0	 2	[m^2/Vs]
mu_p :	 2.753159e-04	 2.753159e-04	 2.753159e-04	 1.000000e+00	 1.000000e+00	 2.753159e-04	 2.753159e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 4.060874e+24	 4.060874e+24	 4.060874e+24	 1.000000e+00	 1.000000e+00	 4.060874e+24	 4.060874e+24	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.470871e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.470871e+04
absorption model B, value of parameter 2 :   0.000000e+00

front contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  3.764e+03 [m/s]
Sp :  5.251e+05 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : right
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : -1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) ))DEF";

const char* const kSwitchOverCell = R"(> VELDO 3.3.07 Problem definition file
> n absorber under a p window with an acceptor interface defect
> 
back contact

flatband : 0 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 0 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Fi_m :  4.4600 [eV]
Sn :  1.942e+04 [m/s]
Sp :  1.942e+04 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-absorber1
d : 3.135e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 14.110000	 14.110000	 14.110000	 1.000000	 1.000000	 14.110000	 14.110000	 0	 2	[-]
chi :	 4.459000	 4.459000	 4.459000	 1.000000	 1.000000	 4.459000	 4.459000	 0	 2	[eV]
Eg :	 1.115000	 1.115000	 1.115000	 1.000000	 1.000000	 1.115000	 1.115000	 0	 2	[eV]
Nc :	 1.396655e+24	 1.396655e+24	 1.396655e+24	 1.000000e+00	 1.000000e+00	 1.396655e+24	 1.396655e+24	 0	 2	[/m^3]
Nv :	 1.138891e+25	 1.138891e+25	 1.138891e+25	 1.000000e+00	 1.000000e+00	 1.138891e+25	 1.138891e+25	 0	 2	[/m^3]
mu_n :	 1.769101e-03	 1.769101e-03	 1.769101e-03	 1.000000e+00	 1.000000e+00	 1.769101e-03	 1.769101e-03	 0	 2	[m^2/Vs]
mu_p :	 1.598932e-04	 1.598932e-04	 1.598932e-04	 1.000000e+00	 1.000000e+00	 1.598932e-04	 1.598932e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 8.008701e+20	 8.008701e+20	 8.008701e+20	 1.000000e+00	 1.000000e+00	 8.008701e+20	 8.008701e+20	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   5.600661e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   5.600661e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : n-absorber1/p-windo
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00

interface recombination

type : acceptor
sigma_nleft :  1.231e-18 [m^2]
sigma_nright :  1.231e-18 [m^2]
sigma_pleft :  2.504e-20 [m^2]
sigma_pright :  2.504e-20 [m^2]
Tunneling to trap: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass : 1.00e+00
Relative hole mass : 1.00e+00
energy distribution : single
Reference for defect energy :  3 ; 3 = above highest EV
Et :  0.53 [eV]
Ekar :  0.10 [eV]
N :  1.221e+15 [/m^2]


layer

name : p-window2
d : 4.503e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 5.940000	 5.940000	 5.940000	 1.000000	 1.000000	 5.940000	 5.940000	 0	 2	[-]
chi :	 3.500000	 3.500000	 3.500000	 1.000000	 1.000000	 3.500000	 3.500000	 0	 2	[eV]
Eg :	 1.785000	 1.785000	 1.785000	 1.000000	 1.000000	 1.785000	 1.785000	 0	 2	[eV]
Nc :	 1.487341e+25	 1.487341e+25	 1.487341e+25	 1.000000e+00	 1.000000e+00	 1.487341e+25	 1.487341e+25	 0	 2	[/m^3]
Nv :	 4.153225e+25	 4.153225e+25	 4.153225e+25	 1.000000e+00	 1.000000e+00	 4.153225e+25	 4.153225e+25	 0	 2	[/m^3]
mu_n :	 1.234168e-02	 1.234168e-02	 1.234168e-02	 1.000000e+00	 1.000000e+00	 1.234168e-02	 1.234168e-02	 0	 2	[m^2/Vs]
mu_p :	 1.068711e-04	 1.068711e-04	 1.068711e-04	 1.000000e+00	 1.000000e+00	 1.068711e-04	 1.068711e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 8.214933e+22	 8.214933e+22	 8.214933e+22	 1.000000e+00	 1.000000e+00	 8.214933e+22	 8.214933e+22	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   2.580768e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   2.580768e+04
absorption model B, value of parameter 2 :   0.000000e+00

front contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  2.705e+05 [m/s]
Sp :  3.529e+02 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : left
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : 1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) ))";

const char* const kRoundingQuantaCell = R"(> VELDO 3.3.07 Problem definition file
> p absorber without bulk recombination, thin n buffer and n window
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  1.308e+06 [m/s]
Sp :  1.998e+04 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-absorber1
d : 1.117e-06 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 7.630000	 7.630000	 7.630000	 1.000000	 1.000000	 7.630000	 7.630000	 0	 2	[-]
chi :	 3.502000	 3.502000	 3.502000	 1.000000	 1.000000	 3.502000	 3.502000	 0	 2	[eV]
Eg :	 1.692000	 1.692000	 1.692000	 1.000000	 1.000000	 1.692000	 1.692000	 0	 2	[eV]
Nc :	 8.755737e+24	 8.755737e+24	 8.755737e+24	 1.000000e+00	 1.000000e+00	 8.755737e+24	 8.755737e+24	 0	 2	[/m^3]
Nv :	 4.898424e+24	 4.898424e+24	 4.898424e+24	 1.000000e+00	 1.000000e+00	 4.898424e+24	 4.898424e+24	 0	 2	[/m^3]
mu_n :	 4.164949e-03	 4.164949e-03	 4.164949e-03	 1.000000e+00	 1.000000e+00	 4.164949e-03	 4.164949e-03	 0	 2	[m^2/Vs]
mu_p :	 2.526473e-05	 2.526473e-05	 2.526473e-05	 1.000000e+00	 1.000000e+00	 2.526473e-05	 2.526473e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 4.864771e+21	 4.864771e+21	 4.864771e+21	 1.000000e+00	 1.000000e+00	 4.864771e+21	 4.864771e+21	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   5.837719e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   5.837719e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : p-absorber1/n-buffe
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-buffer2
d : 1.507e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 12.860000	 12.860000	 12.860000	 1.000000	 1.000000	 12.860000	 12.860000	 0	 2	[-]
chi :	 4.094000	 4.094000	 4.094000	 1.000000	 1.000000	 4.094000	 4.094000	 0	 2	[eV]
Eg :	 2.144000	 2.144000	 2.144000	 1.000000	 1.000000	 2.144000	 2.144000	 0	 2	[eV]
Nc :	 3.332474e+25	 3.332474e+25	 3.332474e+25	 1.000000e+00	 1.000000e+00	 3.332474e+25	 3.332474e+25	 0	 2	[/m^3]
Nv :	 1.178159e+25	 1.178159e+25	 1.178159e+25	 1.000000e+00	 1.000000e+00	 1.178159e+25	 1.178159e+25	 0	 2	[/m^3]
mu_n :	 1.423006e-03	 1.423006e-03	 1.423006e-03	 1.000000e+00	 1.000000e+00	 1.423006e-03	 1.423006e-03	 0	 2	[m^2/Vs]
mu_p :	 4.746828e-04	 4.746828e-04	 4.746828e-04	 1.000000e+00	 1.000000e+00	 4.746828e-04	 4.746828e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 1.715809e+24	 1.715809e+24	 1.715809e+24	 1.000000e+00	 1.000000e+00	 1.715809e+24	 1.715809e+24	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.122387e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.122387e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : n-buffer2/n-window3
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-window3
d : 2.048e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 7.650000	 7.650000	 7.650000	 1.000000	 1.000000	 7.650000	 7.650000	 0	 2	[-]
chi :	 3.960000	 3.960000	 3.960000	 1.000000	 1.000000	 3.960000	 3.960000	 0	 2	[eV]
Eg :	 3.001000	 3.001000	 3.001000	 1.000000	 1.000000	 3.001000	 3.001000	 0	 2	[eV]
Nc :	 4.887397e+25	 4.887397e+25	 4.887397e+25	 1.000000e+00	 1.000000e+00	 4.887397e+25	 4.887397e+25	 0	 2	[/m^3]
Nv :	 7.619396e+24	 7.619396e+24	 7.619396e+24	 1.000000e+00	 1.000000e+00	 7.619396e+24	 7.619396e+24	 0	 2	[/m^3]
mu_n :	 2.907277e-03	 2.907277e-03	 2.907277e-03	 1.000000e+00	 1.000000e+00	 2.907277e-03	 2.907277e-03	 0	 2	[m^2/Vs]
mu_p :	 5.549381e-05	 5.549381e-05	 5.549381e-05	 1.000000e+00	 1.000000e+00	 5.549381e-05	 5.549381e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 2.501732e+24	 2.501732e+24	 2.501732e+24	 1.000000e+00	 1.000000e+00	 2.501732e+24	 2.501732e+24	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   3.082527e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   3.082527e+04
absorption model B, value of parameter 2 :   0.000000e+00

front contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  1.189e+06 [m/s]
Sp :  1.224e+05 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : left
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : -1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) ))";

const char* const kCooledWindowCell = R"(> VELDO 3.3.07 Problem definition file
> p absorber, n buffer, n window with its conduction band 0.75 eV below the n+ top layer's
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  7.753e+05 [m/s]
Sp :  7.988e+06 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-absorber1
d : 5.846e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 9.920000	 9.920000	 9.920000	 1.000000	 1.000000	 9.920000	 9.920000	 0	 2	[-]
chi :	 3.977000	 3.977000	 3.977000	 1.000000	 1.000000	 3.977000	 3.977000	 0	 2	[eV]
Eg :	 1.971000	 1.971000	 1.971000	 1.000000	 1.000000	 1.971000	 1.971000	 0	 2	[eV]
Nc :	 2.564776e+25	 2.564776e+25	 2.564776e+25	 1.000000e+00	 1.000000e+00	 2.564776e+25	 2.564776e+25	 0	 2	[/m^3]
Nv :	 4.638720e+24	 4.638720e+24	 4.638720e+24	 1.000000e+00	 1.000000e+00	 4.638720e+24	 4.638720e+24	 0	 2	[/m^3]
mu_n :	 7.842482e-04	 7.842482e-04	 7.842482e-04	 1.000000e+00	 1.000000e+00	 7.842482e-04	 7.842482e-04	 0	 2	[m^2/Vs]
mu_p :	 4.771481e-05	 4.771481e-05	 4.771481e-05	 1.000000e+00	 1.000000e+00	 4.771481e-05	 4.771481e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 3.993946e+21	 3.993946e+21	 3.993946e+21	 1.000000e+00	 1.000000e+00	 3.993946e+21	 3.993946e+21	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   3.760666e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   3.760666e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : p-absorber1/n-buffe
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00

interface recombination

type : neutral
sigma_nleft :  2.741e-19 [m^2]
sigma_nright :  2.741e-19 [m^2]
sigma_pleft :  4.556e-21 [m^2]
sigma_pright :  4.556e-21 [m^2]
Tunneling to trap: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass : 1.00e+00
Relative hole mass : 1.00e+00
energy distribution : single
Reference for defect energy :  3 ; 3 = above highest EV
Et :  0.42 [eV]
Ekar :  0.10 [eV]
N :  1.221e+14 [/m^2]


layer

name : n-buffer2
d : 1.601e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 14.920000	 14.920000	 14.920000	 1.000000	 1.000000	 14.920000	 14.920000	 0	 2	[-]
chi :	 3.759000	 3.759000	 3.759000	 1.000000	 1.000000	 3.759000	 3.759000	 0	 2	[eV]
Eg :	 2.936000	 2.936000	 2.936000	 1.000000	 1.000000	 2.936000	 2.936000	 0	 2	[eV]
Nc :	 1.947016e+24	 1.947016e+24	 1.947016e+24	 1.000000e+00	 1.000000e+00	 1.947016e+24	 1.947016e+24	 0	 2	[/m^3]
Nv :	 2.332613e+24	 2.332613e+24	 2.332613e+24	 1.000000e+00	 1.000000e+00	 2.332613e+24	 2.332613e+24	 0	 2	[/m^3]
mu_n :	 7.222272e-03	 7.222272e-03	 7.222272e-03	 1.000000e+00	 1.000000e+00	 7.222272e-03	 7.222272e-03	 0	 2	[m^2/Vs]
mu_p :	 6.685862e-03	 6.685862e-03	 6.685862e-03	 1.000000e+00	 1.000000e+00	 6.685862e-03	 6.685862e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 2.270559e+23	 2.270559e+23	 2.270559e+23	 1.000000e+00	 1.000000e+00	 2.270559e+23	 2.270559e+23	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.337191e+05
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.337191e+05
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : n-buffer2/n-window3
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-window3
d : 1.427e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 12.500000	 12.500000	 12.500000	 1.000000	 1.000000	 12.500000	 12.500000	 0	 2	[-]
chi :	 4.445000	 4.445000	 4.445000	 1.000000	 1.000000	 4.445000	 4.445000	 0	 2	[eV]
Eg :	 3.445000	 3.445000	 3.445000	 1.000000	 1.000000	 3.445000	 3.445000	 0	 2	[eV]
Nc :	 1.114885e+24	 1.114885e+24	 1.114885e+24	 1.000000e+00	 1.000000e+00	 1.114885e+24	 1.114885e+24	 0	 2	[/m^3]
Nv :	 2.066761e+25	 2.066761e+25	 2.066761e+25	 1.000000e+00	 1.000000e+00	 2.066761e+25	 2.066761e+25	 0	 2	[/m^3]
mu_n :	 1.598200e-02	 1.598200e-02	 1.598200e-02	 1.000000e+00	 1.000000e+00	 1.598200e-02	 1.598200e-02	 0	 2	[m^2/Vs]
mu_p :	 9.196074e-03	 9.196074e-03	 9.196074e-03	 1.000000e+00	 1.000000e+00	 9.196074e-03	 9.196074e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 1.387957e+22	 1.387957e+22	 1.387957e+22	 1.000000e+00	 1.000000e+00	 1.387957e+22	 1.387957e+22	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   3.820545e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   3.820545e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : n-window3/n-tco4
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-tco4
d : 1.159e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 11.220000	 11.220000	 11.220000	 1.000000	 1.000000	 11.220000	 11.220000	 0	 2	[-]
chi :	 3.697000	 3.697000	 3.697000	 1.000000	 1.000000	 3.697000	 3.697000	 0	 2	[eV]
Eg :	 3.224000	 3.224000	 3.224000	 1.000000	 1.000000	 3.224000	 3.224000	 0	 2	[eV]
Nc :	 3.885173e+25	 3.885173e+25	 3.885173e+25	 1.000000e+00	 1.000000e+00	 3.885173e+25	 3.885173e+25	 0	 2	[/m^3]
Nv :	 2.740790e+25	 2.740790e+25	 2.740790e+25	 1.000000e+00	 1.000000e+00	 2.740790e+25	 2.740790e+25	 0	 2	[/m^3]
mu_n :	 1.167731e-03	 1.167731e-03	 1.167731e-03	 1.000000e+00	 1.000000e+00	 1.167731e-03	 1.167731e-03	 0	 2	[m^2/Vs]
mu_p :	 5.546438e-05	 5.546438e-05	 5.546438e-05	 1.000000e+00	 1.000000e+00	 5.546438e-05	 5.546438e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 4.040562e+25	 4.040562e+25	 4.040562e+25	 1.000000e+00	 1.000000e+00	 4.040562e+25	 4.040562e+25	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.863669e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.863669e+04
absorption model B, value of parameter 2 :   0.000000e+00

front contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  3.655e+04 [m/s]
Sp :  4.856e+02 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : right
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : -1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) )
)";

const char* const kNegligibleDarkCurrentCell = R"(> VELDO 3.3.07 Problem definition file
> n absorber under two p windows, a donor interface defect behind the first
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  2.870e+05 [m/s]
Sp :  6.157e+05 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-absorber1
d : 4.405e-06 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 1.394230e+01	 1.394230e+01	 1.394230e+01	 1.000000e+00	 1.000000e+00	 1.394230e+01	 1.394230e+01	 0	 2	[-]
chi :	 4.233987e+00	 4.233987e+00	 4.233987e+00	 1.000000e+00	 1.000000e+00	 4.233987e+00	 4.233987e+00	 0	 2	[eV]
Eg :	 1.156014e+00	 1.156014e+00	 1.156014e+00	 1.000000e+00	 1.000000e+00	 1.156014e+00	 1.156014e+00	 0	 2	[eV]
Nc :	 3.568178e+24	 3.568178e+24	 3.568178e+24	 1.000000e+00	 1.000000e+00	 3.568178e+24	 3.568178e+24	 0	 2	[/m^3]
Nv :	 6.893901e+24	 6.893901e+24	 6.893901e+24	 1.000000e+00	 1.000000e+00	 6.893901e+24	 6.893901e+24	 0	 2	[/m^3]
mu_n :	 1.122312e-04	 1.122312e-04	 1.122312e-04	 1.000000e+00	 1.000000e+00	 1.122312e-04	 1.122312e-04	 0	 2	[m^2/Vs]
mu_p :	 8.960918e-04	 8.960918e-04	 8.960918e-04	 1.000000e+00	 1.000000e+00	 8.960918e-04	 8.960918e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 1.428641e+22	 1.428641e+22	 1.428641e+22	 1.000000e+00	 1.000000e+00	 1.428641e+22	 1.428641e+22	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   3.784422e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   3.784422e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : n-absorber1/p-window2
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00

interface recombination

type : donor
sigma_nleft :  7.710e-18 [m^2]
sigma_nright :  7.710e-18 [m^2]
sigma_pleft :  4.656e-18 [m^2]
sigma_pright :  4.656e-18 [m^2]
Tunneling to trap: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass : 1.00e+00
Relative hole mass : 1.00e+00
energy distribution : single
Reference for defect energy :  3 ; 3 = above highest EV
Et :  0.13 [eV]
Ekar :  0.10 [eV]
N :  5.017e+15 [/m^2]

layer

name : p-window2
d : 2.486e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 7.023143e+00	 7.023143e+00	 7.023143e+00	 1.000000e+00	 1.000000e+00	 7.023143e+00	 7.023143e+00	 0	 2	[-]
chi :	 4.482278e+00	 4.482278e+00	 4.482278e+00	 1.000000e+00	 1.000000e+00	 4.482278e+00	 4.482278e+00	 0	 2	[eV]
Eg :	 2.331998e+00	 2.331998e+00	 2.331998e+00	 1.000000e+00	 1.000000e+00	 2.331998e+00	 2.331998e+00	 0	 2	[eV]
Nc :	 6.194354e+24	 6.194354e+24	 6.194354e+24	 1.000000e+00	 1.000000e+00	 6.194354e+24	 6.194354e+24	 0	 2	[/m^3]
Nv :	 2.142090e+24	 2.142090e+24	 2.142090e+24	 1.000000e+00	 1.000000e+00	 2.142090e+24	 2.142090e+24	 0	 2	[/m^3]
mu_n :	 7.450491e-04	 7.450491e-04	 7.450491e-04	 1.000000e+00	 1.000000e+00	 7.450491e-04	 7.450491e-04	 0	 2	[m^2/Vs]
mu_p :	 4.127955e-05	 4.127955e-05	 4.127955e-05	 1.000000e+00	 1.000000e+00	 4.127955e-05	 4.127955e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 1.773886e+23	 1.773886e+23	 1.773886e+23	 1.000000e+00	 1.000000e+00	 1.773886e+23	 1.773886e+23	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   4.124658e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   4.124658e+04
absorption model B, value of parameter 2 :   0.000000e+00


interface properties

interfacename : p-window2/p-window3
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-window3
d : 1.564e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 1.249826e+01	 1.249826e+01	 1.249826e+01	 1.000000e+00	 1.000000e+00	 1.249826e+01	 1.249826e+01	 0	 2	[-]
chi :	 3.783613e+00	 3.783613e+00	 3.783613e+00	 1.000000e+00	 1.000000e+00	 3.783613e+00	 3.783613e+00	 0	 2	[eV]
Eg :	 1.724260e+00	 1.724260e+00	 1.724260e+00	 1.000000e+00	 1.000000e+00	 1.724260e+00	 1.724260e+00	 0	 2	[eV]
Nc :	 2.115176e+24	 2.115176e+24	 2.115176e+24	 1.000000e+00	 1.000000e+00	 2.115176e+24	 2.115176e+24	 0	 2	[/m^3]
Nv :	 2.082100e+24	 2.082100e+24	 2.082100e+24	 1.000000e+00	 1.000000e+00	 2.082100e+24	 2.082100e+24	 0	 2	[/m^3]
mu_n :	 2.863194e-02	 2.863194e-02	 2.863194e-02	 1.000000e+00	 1.000000e+00	 2.863194e-02	 2.863194e-02	 0	 2	[m^2/Vs]
mu_p :	 8.078313e-04	 8.078313e-04	 8.078313e-04	 1.000000e+00	 1.000000e+00	 8.078313e-04	 8.078313e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 2.653947e+24	 2.653947e+24	 2.653947e+24	 1.000000e+00	 1.000000e+00	 2.653947e+24	 2.653947e+24	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   7.306679e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   7.306679e+04
absorption model B, value of parameter 2 :   0.000000e+00


front contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  2.781e+03 [m/s]
Sp :  8.883e+03 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : right
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : 1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) )
)";

const char* const kCyclingMeshCell = R"(> VELDO 3.3.07 Problem definition file
> p absorber under an n+ window, fixed front contact
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  3.363e+06 [m/s]
Sp :  1.077e+03 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-absorber1
d : 1.200e-05 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 6.595944e+00	 6.595944e+00	 6.595944e+00	 1.000000e+00	 1.000000e+00	 6.595944e+00	 6.595944e+00	 0	 2	[-]
chi :	 3.876261e+00	 3.876261e+00	 3.876261e+00	 1.000000e+00	 1.000000e+00	 3.876261e+00	 3.876261e+00	 0	 2	[eV]
Eg :	 1.847216e+00	 1.847216e+00	 1.847216e+00	 1.000000e+00	 1.000000e+00	 1.847216e+00	 1.847216e+00	 0	 2	[eV]
Nc :	 1.967367e+25	 1.967367e+25	 1.967367e+25	 1.000000e+00	 1.000000e+00	 1.967367e+25	 1.967367e+25	 0	 2	[/m^3]
Nv :	 1.826872e+25	 1.826872e+25	 1.826872e+25	 1.000000e+00	 1.000000e+00	 1.826872e+25	 1.826872e+25	 0	 2	[/m^3]
mu_n :	 1.317978e-03	 1.317978e-03	 1.317978e-03	 1.000000e+00	 1.000000e+00	 1.317978e-03	 1.317978e-03	 0	 2	[m^2/Vs]
mu_p :	 2.741577e-05	 2.741577e-05	 2.741577e-05	 1.000000e+00	 1.000000e+00	 2.741577e-05	 2.741577e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 5.515102e+20	 5.515102e+20	 5.515102e+20	 1.000000e+00	 1.000000e+00	 5.515102e+20	 5.515102e+20	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   8.776038e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   8.776038e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : neutral ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 5.704331e+21	 5.704331e+21	 5.704331e+21	 1.000000e+00	 1.000000e+00	 5.704331e+21	 5.704331e+21	 0	 2	[/m^3]
leveltype : neutral	
sigma_n : 3.243e-20	[m^2]
sigma_p : 1.889e-19	[m^2]
Et :  -0.685	[eV]

next

type : neutral ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 6.875237e+20	 6.875237e+20	 6.875237e+20	 1.000000e+00	 1.000000e+00	 6.875237e+20	 6.875237e+20	 0	 2	[/m^3]
leveltype : neutral	
sigma_n : 1.380e-20	[m^2]
sigma_p : 1.046e-20	[m^2]
Et :  0.273	[eV]

interface properties

interfacename : p-absorber1/n-window2
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-window2
d : 3.473e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 7.221186e+00	 7.221186e+00	 7.221186e+00	 1.000000e+00	 1.000000e+00	 7.221186e+00	 7.221186e+00	 0	 2	[-]
chi :	 3.787740e+00	 3.787740e+00	 3.787740e+00	 1.000000e+00	 1.000000e+00	 3.787740e+00	 3.787740e+00	 0	 2	[eV]
Eg :	 3.114740e+00	 3.114740e+00	 3.114740e+00	 1.000000e+00	 1.000000e+00	 3.114740e+00	 3.114740e+00	 0	 2	[eV]
Nc :	 9.923675e+24	 9.923675e+24	 9.923675e+24	 1.000000e+00	 1.000000e+00	 9.923675e+24	 9.923675e+24	 0	 2	[/m^3]
Nv :	 1.877734e+24	 1.877734e+24	 1.877734e+24	 1.000000e+00	 1.000000e+00	 1.877734e+24	 1.877734e+24	 0	 2	[/m^3]
mu_n :	 4.805310e-02	 4.805310e-02	 4.805310e-02	 1.000000e+00	 1.000000e+00	 4.805310e-02	 4.805310e-02	 0	 2	[m^2/Vs]
mu_p :	 5.385085e-03	 5.385085e-03	 5.385085e-03	 1.000000e+00	 1.000000e+00	 5.385085e-03	 5.385085e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 9.088037e+25	 9.088037e+25	 9.088037e+25	 1.000000e+00	 1.000000e+00	 9.088037e+25	 9.088037e+25	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   3.287841e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   3.287841e+04
absorption model B, value of parameter 2 :   0.000000e+00

front contact

flatband : 0 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 0 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Fi_m :  3.6365 [eV]
Sn :  3.213e+04 [m/s]
Sp :  6.555e+03 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : right
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : -1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) )
)";

// A compensated absorber behind a large conduction-band offset (convergence-cells/f0019): a p absorber
// of 1.42 um (1.99 eV, NA 3.4e14 cm^-3) turned n by a donor defect of 2.8e16 cm^-3, an n window whose
// conduction band lies 0.80 eV above it, flat-band contacts, 300 K. Its lit short circuit failed, so
// the lit sweep had no point; the damped potential update solves it.
const char* const kCompensatedBehindOffsetCell = R"DEF(> VELDO 3.3.07 Problem definition file
> convergence cell f0019, class pn, 2 layer(s)
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  2.354e+02 [m/s]
Sp :  2.354e+02 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-absorber1
d : 1.422e-06 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 12.390000	 12.390000	 12.390000	 1.000000	 1.000000	 12.390000	 12.390000	 0	 2	[-]
chi :	 4.377000	 4.377000	 4.377000	 1.000000	 1.000000	 4.377000	 4.377000	 0	 2	[eV]
Eg :	 1.987000	 1.987000	 1.987000	 1.000000	 1.000000	 1.987000	 1.987000	 0	 2	[eV]
Nc :	 5.521992e+24	 5.521992e+24	 5.521992e+24	 1.000000e+00	 1.000000e+00	 5.521992e+24	 5.521992e+24	 0	 2	[/m^3]
Nv :	 8.097853e+24	 8.097853e+24	 8.097853e+24	 1.000000e+00	 1.000000e+00	 8.097853e+24	 8.097853e+24	 0	 2	[/m^3]
mu_n :	 1.316015e-04	 1.316015e-04	 1.316015e-04	 1.000000e+00	 1.000000e+00	 1.316015e-04	 1.316015e-04	 0	 2	[m^2/Vs]
mu_p :	 2.057346e-05	 2.057346e-05	 2.057346e-05	 1.000000e+00	 1.000000e+00	 2.057346e-05	 2.057346e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 3.354742e+20	 3.354742e+20	 3.354742e+20	 1.000000e+00	 1.000000e+00	 3.354742e+20	 3.354742e+20	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.050541e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.050541e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : donor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 2.766571e+22	 2.766571e+22	 2.766571e+22	 1.000000e+00	 1.000000e+00	 2.766571e+22	 2.766571e+22	 0	 2	[/m^3]
leveltype : +/0	
sigma_n : 7.248e-18	[m^2]
sigma_p : 3.406e-20	[m^2]
Et :  -0.596	[eV]

interface properties

interfacename : p-absorber1/n-windo
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-window3
d : 3.361e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 5.160000	 5.160000	 5.160000	 1.000000	 1.000000	 5.160000	 5.160000	 0	 2	[-]
chi :	 3.575000	 3.575000	 3.575000	 1.000000	 1.000000	 3.575000	 3.575000	 0	 2	[eV]
Eg :	 2.381000	 2.381000	 2.381000	 1.000000	 1.000000	 2.381000	 2.381000	 0	 2	[eV]
Nc :	 2.966563e+25	 2.966563e+25	 2.966563e+25	 1.000000e+00	 1.000000e+00	 2.966563e+25	 2.966563e+25	 0	 2	[/m^3]
Nv :	 6.643169e+25	 6.643169e+25	 6.643169e+25	 1.000000e+00	 1.000000e+00	 6.643169e+25	 6.643169e+25	 0	 2	[/m^3]
mu_n :	 3.012515e-04	 3.012515e-04	 3.012515e-04	 1.000000e+00	 1.000000e+00	 3.012515e-04	 3.012515e-04	 0	 2	[m^2/Vs]
mu_p :	 8.808822e-05	 8.808822e-05	 8.808822e-05	 1.000000e+00	 1.000000e+00	 8.808822e-05	 8.808822e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 5.375247e+24	 5.375247e+24	 5.375247e+24	 1.000000e+00	 1.000000e+00	 5.375247e+24	 5.375247e+24	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   7.296142e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   7.296142e+04
absorption model B, value of parameter 2 :   0.000000e+00

front contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  1.151e+02 [m/s]
Sp :  6.907e+02 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : left
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : -1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) )
)DEF";


// A cell whose Gummel iterations step to and fro between two states: an n absorber (Nd 1.4e14 cm^-3)
// under two p windows (1.3e16 and 3.2e18 cm^-3) with a donor and an acceptor defect in the outer one,
// a flat-band back contact and a front contact of work function 6.43 eV, 219.7 K. Under light, at
// the short circuit, two states 4.5 kT apart at a few nodes followed each other on a fixed mesh
// until the current test began averaging.
const char* const kAlternatingCell = R"DEF(> VELDO 3.3.07 Problem definition file
> n absorber under two p windows, defects in the third layer
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  3.312e+04 [m/s]
Sp :  5.533e+04 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-absorber1
d : 1.125e-05 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 6.460926e+00	 6.460926e+00	 6.460926e+00	 1.000000e+00	 1.000000e+00	 6.460926e+00	 6.460926e+00	 0	 2	[-]
chi :	 3.692315e+00	 3.692315e+00	 3.692315e+00	 1.000000e+00	 1.000000e+00	 3.692315e+00	 3.692315e+00	 0	 2	[eV]
Eg :	 1.936040e+00	 1.936040e+00	 1.936040e+00	 1.000000e+00	 1.000000e+00	 1.936040e+00	 1.936040e+00	 0	 2	[eV]
Nc :	 6.439269e+24	 6.439269e+24	 6.439269e+24	 1.000000e+00	 1.000000e+00	 6.439269e+24	 6.439269e+24	 0	 2	[/m^3]
Nv :	 1.378298e+25	 1.378298e+25	 1.378298e+25	 1.000000e+00	 1.000000e+00	 1.378298e+25	 1.378298e+25	 0	 2	[/m^3]
mu_n :	 2.720227e-04	 2.720227e-04	 2.720227e-04	 1.000000e+00	 1.000000e+00	 2.720227e-04	 2.720227e-04	 0	 2	[m^2/Vs]
mu_p :	 3.073335e-03	 3.073335e-03	 3.073335e-03	 1.000000e+00	 1.000000e+00	 3.073335e-03	 3.073335e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 1.406375e+20	 1.406375e+20	 1.406375e+20	 1.000000e+00	 1.000000e+00	 1.406375e+20	 1.406375e+20	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.677332e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.677332e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : neutral ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 1.256105e+21	 1.256105e+21	 1.256105e+21	 1.000000e+00	 1.000000e+00	 1.256105e+21	 1.256105e+21	 0	 2	[/m^3]
leveltype : neutral	
sigma_n : 4.300e-20	[m^2]
sigma_p : 3.504e-19	[m^2]
Et :  0.300	[eV]

interface properties

interfacename : n-absorber1/p-window2
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-window2
d : 1.938e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 9.504527e+00	 9.504527e+00	 9.504527e+00	 1.000000e+00	 1.000000e+00	 9.504527e+00	 9.504527e+00	 0	 2	[-]
chi :	 3.621876e+00	 3.621876e+00	 3.621876e+00	 1.000000e+00	 1.000000e+00	 3.621876e+00	 3.621876e+00	 0	 2	[eV]
Eg :	 2.029537e+00	 2.029537e+00	 2.029537e+00	 1.000000e+00	 1.000000e+00	 2.029537e+00	 2.029537e+00	 0	 2	[eV]
Nc :	 8.328678e+24	 8.328678e+24	 8.328678e+24	 1.000000e+00	 1.000000e+00	 8.328678e+24	 8.328678e+24	 0	 2	[/m^3]
Nv :	 1.086494e+25	 1.086494e+25	 1.086494e+25	 1.000000e+00	 1.000000e+00	 1.086494e+25	 1.086494e+25	 0	 2	[/m^3]
mu_n :	 2.346908e-04	 2.346908e-04	 2.346908e-04	 1.000000e+00	 1.000000e+00	 2.346908e-04	 2.346908e-04	 0	 2	[m^2/Vs]
mu_p :	 7.507304e-04	 7.507304e-04	 7.507304e-04	 1.000000e+00	 1.000000e+00	 7.507304e-04	 7.507304e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 1.272111e+22	 1.272111e+22	 1.272111e+22	 1.000000e+00	 1.000000e+00	 1.272111e+22	 1.272111e+22	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   2.093770e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   2.093770e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : p-window2/p-window3
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-window3
d : 1.492e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 7.387800e+00	 7.387800e+00	 7.387800e+00	 1.000000e+00	 1.000000e+00	 7.387800e+00	 7.387800e+00	 0	 2	[-]
chi :	 4.020582e+00	 4.020582e+00	 4.020582e+00	 1.000000e+00	 1.000000e+00	 4.020582e+00	 4.020582e+00	 0	 2	[eV]
Eg :	 2.477607e+00	 2.477607e+00	 2.477607e+00	 1.000000e+00	 1.000000e+00	 2.477607e+00	 2.477607e+00	 0	 2	[eV]
Nc :	 1.101759e+25	 1.101759e+25	 1.101759e+25	 1.000000e+00	 1.000000e+00	 1.101759e+25	 1.101759e+25	 0	 2	[/m^3]
Nv :	 2.346948e+25	 2.346948e+25	 2.346948e+25	 1.000000e+00	 1.000000e+00	 2.346948e+25	 2.346948e+25	 0	 2	[/m^3]
mu_n :	 4.517070e-03	 4.517070e-03	 4.517070e-03	 1.000000e+00	 1.000000e+00	 4.517070e-03	 4.517070e-03	 0	 2	[m^2/Vs]
mu_p :	 3.690866e-05	 3.690866e-05	 3.690866e-05	 1.000000e+00	 1.000000e+00	 3.690866e-05	 3.690866e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 3.223421e+24	 3.223421e+24	 3.223421e+24	 1.000000e+00	 1.000000e+00	 3.223421e+24	 3.223421e+24	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   6.086653e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   6.086653e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : donor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 6.786134e+18	 6.786134e+18	 6.786134e+18	 1.000000e+00	 1.000000e+00	 6.786134e+18	 6.786134e+18	 0	 2	[/m^3]
leveltype : +/0	
sigma_n : 3.499e-19	[m^2]
sigma_p : 2.839e-18	[m^2]
Et :  0.334	[eV]

next

type : acceptor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 8.757618e+21	 8.757618e+21	 8.757618e+21	 1.000000e+00	 1.000000e+00	 8.757618e+21	 8.757618e+21	 0	 2	[/m^3]
leveltype : 0/-	
sigma_n : 2.872e-18	[m^2]
sigma_p : 5.113e-18	[m^2]
Et :  -0.319	[eV]

front contact

flatband : 0 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 0 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Fi_m :  6.4292 [eV]
Sn :  9.176e+03 [m/s]
Sp :  7.391e+06 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : left
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : 1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) )
)DEF";


// A p window (2.40 eV, NA 4.9e17 cm^-3), an n absorber (0.93 eV, ND 2.2e14 cm^-3) whose valence band
// lies 1.98 eV above the window's, and a thin n layer with an interface defect at the absorber's
// far side. In the dark at forward bias the holes cross from the window into the absorber, where
// they are a minority some 18 kT below the electrons' level, and recombine at the far interface.
const char* const kHolesOverAValenceStepCell = R"(> VELDO 3.3.07 Problem definition file
> p window, n absorber behind a 2.0 eV valence-band step, thin n layer
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  4.675e+06 [m/s]
Sp :  1.171e+03 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-htl1
d : 4.020e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 9.313422e+00	 9.313422e+00	 9.313422e+00	 1.000000e+00	 1.000000e+00	 9.313422e+00	 9.313422e+00	 0	 2	[-]
chi :	 4.106025e+00	 4.106025e+00	 4.106025e+00	 1.000000e+00	 1.000000e+00	 4.106025e+00	 4.106025e+00	 0	 2	[eV]
Eg :	 2.397447e+00	 2.397447e+00	 2.397447e+00	 1.000000e+00	 1.000000e+00	 2.397447e+00	 2.397447e+00	 0	 2	[eV]
Nc :	 6.162243e+24	 6.162243e+24	 6.162243e+24	 1.000000e+00	 1.000000e+00	 6.162243e+24	 6.162243e+24	 0	 2	[/m^3]
Nv :	 1.195720e+24	 1.195720e+24	 1.195720e+24	 1.000000e+00	 1.000000e+00	 1.195720e+24	 1.195720e+24	 0	 2	[/m^3]
mu_n :	 4.540876e-04	 4.540876e-04	 4.540876e-04	 1.000000e+00	 1.000000e+00	 4.540876e-04	 4.540876e-04	 0	 2	[m^2/Vs]
mu_p :	 6.231582e-03	 6.231582e-03	 6.231582e-03	 1.000000e+00	 1.000000e+00	 6.231582e-03	 6.231582e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 4.929096e+23	 4.929096e+23	 4.929096e+23	 1.000000e+00	 1.000000e+00	 4.929096e+23	 4.929096e+23	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   7.418868e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   7.418868e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : donor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 1.210335e+19	 1.210335e+19	 1.210335e+19	 1.000000e+00	 1.000000e+00	 1.210335e+19	 1.210335e+19	 0	 2	[/m^3]
leveltype : +/0	
sigma_n : 2.025e-18	[m^2]
sigma_p : 8.804e-20	[m^2]
Et :  0.620	[eV]

interface properties

interfacename : p-htl1/i-absorber2
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : i-absorber2
d : 2.354e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 1.271440e+01	 1.271440e+01	 1.271440e+01	 1.000000e+00	 1.000000e+00	 1.271440e+01	 1.271440e+01	 0	 2	[-]
chi :	 3.597798e+00	 3.597798e+00	 3.597798e+00	 1.000000e+00	 1.000000e+00	 3.597798e+00	 3.597798e+00	 0	 2	[eV]
Eg :	 9.280142e-01	 9.280142e-01	 9.280142e-01	 1.000000e+00	 1.000000e+00	 9.280142e-01	 9.280142e-01	 0	 2	[eV]
Nc :	 2.670271e+25	 2.670271e+25	 2.670271e+25	 1.000000e+00	 1.000000e+00	 2.670271e+25	 2.670271e+25	 0	 2	[/m^3]
Nv :	 1.792341e+24	 1.792341e+24	 1.792341e+24	 1.000000e+00	 1.000000e+00	 1.792341e+24	 1.792341e+24	 0	 2	[/m^3]
mu_n :	 1.286694e-02	 1.286694e-02	 1.286694e-02	 1.000000e+00	 1.000000e+00	 1.286694e-02	 1.286694e-02	 0	 2	[m^2/Vs]
mu_p :	 1.326152e-03	 1.326152e-03	 1.326152e-03	 1.000000e+00	 1.000000e+00	 1.326152e-03	 1.326152e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 2.177822e+20	 2.177822e+20	 2.177822e+20	 1.000000e+00	 1.000000e+00	 2.177822e+20	 2.177822e+20	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   2.808739e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   2.808739e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : acceptor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 3.621625e+20	 3.621625e+20	 3.621625e+20	 1.000000e+00	 1.000000e+00	 3.621625e+20	 3.621625e+20	 0	 2	[/m^3]
leveltype : 0/-	
sigma_n : 3.824e-19	[m^2]
sigma_p : 2.917e-19	[m^2]
Et :  0.036	[eV]

next

type : donor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 3.362515e+19	 3.362515e+19	 3.362515e+19	 1.000000e+00	 1.000000e+00	 3.362515e+19	 3.362515e+19	 0	 2	[/m^3]
leveltype : +/0	
sigma_n : 3.877e-20	[m^2]
sigma_p : 7.932e-19	[m^2]
Et :  0.224	[eV]

interface properties

interfacename : i-absorber2/n-etl3
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00

interface recombination

type : donor
sigma_nleft :  7.894e-20 [m^2]
sigma_nright :  7.894e-20 [m^2]
sigma_pleft :  5.917e-20 [m^2]
sigma_pright :  5.917e-20 [m^2]
Tunneling to trap: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass : 1.00e+00
Relative hole mass : 1.00e+00
energy distribution : single
Reference for defect energy :  3 ; 3 = above highest EV
Et :  0.18 [eV]
Ekar :  0.10 [eV]
N :  3.941e+15 [/m^2]

layer

name : n-etl3
d : 1.747e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 1.249195e+01	 1.249195e+01	 1.249195e+01	 1.000000e+00	 1.000000e+00	 1.249195e+01	 1.249195e+01	 0	 2	[-]
chi :	 4.246003e+00	 4.246003e+00	 4.246003e+00	 1.000000e+00	 1.000000e+00	 4.246003e+00	 4.246003e+00	 0	 2	[eV]
Eg :	 2.310186e+00	 2.310186e+00	 2.310186e+00	 1.000000e+00	 1.000000e+00	 2.310186e+00	 2.310186e+00	 0	 2	[eV]
Nc :	 4.410559e+24	 4.410559e+24	 4.410559e+24	 1.000000e+00	 1.000000e+00	 4.410559e+24	 4.410559e+24	 0	 2	[/m^3]
Nv :	 5.773896e+24	 5.773896e+24	 5.773896e+24	 1.000000e+00	 1.000000e+00	 5.773896e+24	 5.773896e+24	 0	 2	[/m^3]
mu_n :	 4.947013e-02	 4.947013e-02	 4.947013e-02	 1.000000e+00	 1.000000e+00	 4.947013e-02	 4.947013e-02	 0	 2	[m^2/Vs]
mu_p :	 1.983149e-03	 1.983149e-03	 1.983149e-03	 1.000000e+00	 1.000000e+00	 1.983149e-03	 1.983149e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 5.273329e+22	 5.273329e+22	 5.273329e+22	 1.000000e+00	 1.000000e+00	 5.273329e+22	 5.273329e+22	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   5.452135e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   5.452135e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : donor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 9.473662e+20	 9.473662e+20	 9.473662e+20	 1.000000e+00	 1.000000e+00	 9.473662e+20	 9.473662e+20	 0	 2	[/m^3]
leveltype : +/0	
sigma_n : 3.011e-20	[m^2]
sigma_p : 1.050e-18	[m^2]
Et :  0.658	[eV]

front contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  6.593e+06 [m/s]
Sp :  8.225e+06 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : right
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : 1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) )
)";

struct SweepCase {
    const char* name;
    const char* definition;
    double T;  // K
};

constexpr int kPoints = 3;  // -0.1, 0 and 0.1 V

// The lit sweep around the short circuit.
std::string SweepLines(const SweepCase& c, int scheme) {
    const std::string name = std::string(c.name) + "_" + std::to_string(scheme);
    return "action workingpoint.temperature " + std::to_string(c.T) +
           "\naction workingpoint.voltage 0\naction illumination.fromleft\naction illumination_specified\n"
           "action spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\naction spectrumcutoff.off\n"
           "action iv.startV -0.1\naction iv.stopV 0.1\naction iv.increment 0.1\naction iv.points " +
           std::to_string(kPoints) +
           "\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\n"
           "action light\ncalculate\nsave result.iv " +
           name + "_light.iv\n";
}

class CoupledSchemeRun : public programrun::ProgramDirectory {
protected:
    void SetUp() override {
        programrun::ProgramDirectory::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ui::ResetModel();
        ui::SetProjectDirForTests(dir_.string());
        SetVELDODirectories(dir_.string());
        previousDir_ = ui::GetDir();
        ui::SetDir(VELDO_DIRECTORY);
        SetDefaultValues();
        Initialise();
        started_ = true;
    }
    void TearDown() override {
        if (started_) Terminate();
        programtest::ResetRunModes();  // the scripts' error handling and display modes
        ui::ResetModel();
        // Out of the program directory before it is removed: the cases after this one run in the
        // same process.
        if (!previousDir_.empty()) ui::SetDir(previousDir_);
        programrun::ProgramDirectory::TearDown();
    }
    // Loads the definition, sets the scheme and runs the script lines; returns the count of failed
    // script lines.
    int RunUnder(const char* definition, const std::string& lines, int scheme) {
        programrun::WriteAll(dir_ / "def" / "cell.def", definition);
        programrun::WriteAll(dir_ / "script" / "load.script",
                             "set errorhandling.overwritefile\nset errorhandling.outputlist.truncate\n"
                             "set script_display_mode.fully_suppressed\nload definition cell.def\n");
        programrun::WriteAll(dir_ / "script" / "sweep.script", lines);
        int running = 1;
        std::string load = "load.script", sweep = "sweep.script";
        int failed = RunScriptFile(load, &running);
        parameterset1.convParas.couplingscheme = scheme;
        running = 1;
        failed += RunScriptFile(sweep, &running);
        return failed;
    }
    programrun::Block Read(const std::string& file, const char* kind) {
        const auto blocks = programrun::ReadBlocks(programrun::ReadAll(dir_ / "results" / file));
        return blocks.count(kind) == 1 ? blocks.at(kind) : programrun::Block{};
    }
    bool started_ = false;
    std::string previousDir_;
};

// The script lines of the lit short circuit alone at the temperature `T` (K), lit from `side` ("left"
// or "right"), its I-V results saved to `file`.
std::string LitShortCircuitLines(const char* T, const char* side, const std::string& file) {
    return std::string("action workingpoint.temperature ") + T +
           "\naction workingpoint.voltage 0\naction illumination.from" + side +
           "\naction illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
           "action spectrumcutoff.off\naction iv.startV 0\naction iv.stopV 0\naction iv.increment 0.02\n"
           "action iv.points 2\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\n"
           "action qe.doqe 0\naction light\ncalculate\nsave result.iv " +
           file + "\n";
}

// The lit results hold the short circuit, balanced: its current is the recombination less the
// generation, and it delivers no more than the generation.
void ExpectABalancedShortCircuit(const programrun::Block& a) {
    ASSERT_FALSE(a.rows.empty());
    ASSERT_GE(a.rows[0].size(), 4u);
    const double V = a.rows[0][0], J = a.rows[0][1], recombination = a.rows[0][2], generation = a.rows[0][3];
    EXPECT_NEAR(0.0, V, 1e-9);
    EXPECT_GT(generation, 0.0);
    EXPECT_NEAR(J, recombination - generation, 1e-3 * generation);
    EXPECT_LE(std::fabs(J), generation);
}

TEST_F(CoupledSchemeRun, LightSwitchedOnOverAnInterfaceDefectAgreesWithTheGummelScheme) {
    const SweepCase c{"interfacedefect", kInterfaceDefectCell, 372.7};
    for (int scheme : {11, 13, 14})
        EXPECT_EQ(0, RunUnder(c.definition, SweepLines(c, scheme), scheme)) << "scheme " << scheme;
    const programrun::Block a = Read(std::string(c.name) + "_11_light.iv", "light");
    for (const char* other : {"_13_light.iv", "_14_light.iv"}) {
        SCOPED_TRACE(other);
        const programrun::Block b = Read(std::string(c.name) + other, "light");
        ASSERT_EQ(static_cast<std::size_t>(kPoints), a.rows.size());
        ASSERT_EQ(static_cast<std::size_t>(kPoints), b.rows.size());
        for (std::size_t i = 0; i < a.rows.size(); ++i) {
            ASSERT_EQ(a.rows[i][0], b.rows[i][0]);
            ASSERT_GE(b.rows[i].size(), 4u);
            const double J = b.rows[i][1], recombination = b.rows[i][2], generation = b.rows[i][3];
            EXPECT_GT(generation, 0.0) << "at " << b.rows[i][0] << " V";
            EXPECT_NEAR(J, a.rows[i][1], 1e-4 * std::fabs(a.rows[i][1])) << "at " << a.rows[i][0] << " V";
            EXPECT_NEAR(J, recombination - generation, 1e-3 * generation) << "at " << b.rows[i][0] << " V";
        }
    }
}

TEST_F(CoupledSchemeRun, DarkCurrentOfRoundingSizeIsComputedAtEveryPoint) {
    constexpr int kDarkPoints = 17;  // -0.2 V to 0.12 V in steps of 0.02 V
    for (int scheme : {11, 13}) {
        const std::string lines =
            "action workingpoint.temperature 359.9\naction workingpoint.voltage 0\naction iv.startV -0.2\n"
            "action iv.stopV 0.12\naction iv.increment 0.02\naction iv.points 17\naction iv.continueafterVoc\n"
            "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
            "save result.iv dark_" +
            std::to_string(scheme) + ".iv\n";
        EXPECT_EQ(0, RunUnder(kDarkCell, lines, scheme)) << "scheme " << scheme;
    }
    const programrun::Block a = Read("dark_11.iv", "dark"), b = Read("dark_13.iv", "dark");
    ASSERT_EQ(static_cast<std::size_t>(kDarkPoints), a.rows.size());
    ASSERT_EQ(static_cast<std::size_t>(kDarkPoints), b.rows.size());
    const ConvergenceParameters& s = parameterset1.convParas;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        ASSERT_EQ(a.rows[i][0], b.rows[i][0]);
        const double tolerance = std::max(s.termination_J_rel * std::fabs(a.rows[i][1]), s.termination_J_abs);
        EXPECT_NEAR(b.rows[i][1], a.rows[i][1], tolerance) << "at " << a.rows[i][0] << " V";
    }
}

TEST_F(CoupledSchemeRun, DarkSweepBehindLargeValenceBandStepsIsComputedAtEveryPoint) {
    constexpr int kPointsHere = 6;          // 0 V to 0.1 V in steps of 0.02 V
    constexpr double kTemperature = 376.3;  // K
    const std::string lines =
        "action workingpoint.temperature 376.3\naction workingpoint.voltage 0\naction iv.startV 0\n"
        "action iv.stopV 0.1\naction iv.increment 0.02\naction iv.points 6\naction iv.continueafterVoc\n"
        "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
        "save result.iv blocked_13.iv\n";
    EXPECT_EQ(0, RunUnder(kBlockedHoleCell, lines, 13));
    const programrun::Block b = Read("blocked_13.iv", "dark");
    ASSERT_EQ(static_cast<std::size_t>(kPointsHere), b.rows.size());
    const double kT = 8.617333e-5 * kTemperature;  // eV
    // J(V) / J(V1) of a diode J0 (e^(V / n kT) - 1) with ideality n.
    const auto ratio = [kT](double V, double V1, double n) {
        return std::expm1(V / (n * kT)) / std::expm1(V1 / (n * kT));
    };
    ASSERT_GE(b.rows[1].size(), 3u);
    const double V1 = b.rows[1][0], J1 = b.rows[1][1];
    ASSERT_GT(J1, 0.0);
    for (std::size_t i = 1; i < b.rows.size(); ++i) {
        ASSERT_GE(b.rows[i].size(), 3u);
        const double V = b.rows[i][0], J = b.rows[i][1], recombination = b.rows[i][2];
        EXPECT_NEAR(0.02 * static_cast<double>(i), V, 1e-9);
        EXPECT_NEAR(J, recombination, 1e-3 * std::fabs(J)) << "at " << V << " V";
        if (i > 1) {
            EXPECT_GE(J / J1, ratio(V, V1, 2.0)) << "at " << V << " V";
            EXPECT_LE(J / J1, ratio(V, V1, 1.0)) << "at " << V << " V";
        }
    }
}

TEST_F(CoupledSchemeRun, NegligibleDarkCurrentIsComputedAtEveryPoint) {
    constexpr int kPointsHere = 6;  // -0.1 V to 0 V in steps of 0.02 V
    for (int scheme : {11, 13}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        const std::string name = "negligible_" + std::to_string(scheme) + ".iv";
        const std::string lines =
            "action workingpoint.temperature 264.4\naction workingpoint.voltage 0\naction iv.startV -0.1\n"
            "action iv.stopV 0\naction iv.increment 0.02\naction iv.points 6\naction iv.continueafterVoc\n"
            "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
            "save result.iv " + name + "\n";
        EXPECT_EQ(0, RunUnder(kNegligibleDarkCurrentCell, lines, scheme));
        const programrun::Block b = Read(name, "dark");
        ASSERT_EQ(static_cast<std::size_t>(kPointsHere), b.rows.size());
        // Zero to the iterations' absolute current tolerance, and off the equilibrium (written as
        // zero) the recombination of the state's own terms (its balance, in the dark).
        const double negligible = parameterset1.convParas.termination_J_abs / 64.0;
        for (const auto& row : b.rows) {
            ASSERT_GE(row.size(), 3u);
            const double V = row[0], J = row[1], recombination = row[2];
            EXPECT_LE(std::fabs(J), negligible) << "at " << V << " V";
            if (std::fabs(V) > 1e-9) {
                EXPECT_NEAR(J, recombination, 1e-3 * std::fabs(J)) << "at " << V << " V";
            }
        }
    }
}

TEST_F(CoupledSchemeRun, OuterRunCyclingWithItsMeshEndsAndTheSweepGoesOn) {
    constexpr double kTemperature = 393.0;  // K
    // The run's mesh goes to and fro: the refinements are held to adding nodes (or, where that
    // does not settle it, the run ends as cycling) and the sweep goes on.
    const long cyclingBefore = RunsEndedCycling() + RefinementsHeldForChurn();
    const std::string lines =
        "action workingpoint.temperature 393.0\naction workingpoint.voltage 0\naction iv.startV 1.06\n"
        "action iv.stopV 1.1\naction iv.increment 0.02\naction iv.points 3\naction iv.continueafterVoc\n"
        "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
        "save result.iv cycling_11.iv\n";
    EXPECT_EQ(0, RunUnder(kCyclingMeshCell, lines, 11));
    EXPECT_GT(RunsEndedCycling() + RefinementsHeldForChurn(), cyclingBefore);
    const programrun::Block b = Read("cycling_11.iv", "dark");
    ASSERT_EQ(3u, b.rows.size());
    const double kT = 8.617333e-5 * kTemperature;  // eV
    // J(V) / J(V1) of a diode J0 (e^(V / n kT) - 1) with ideality n: at this injection (some
    // mA/cm2 through an absorber of 5.5e14 cm^-3) the rise is below the ideal law's, and above
    // none at all.
    const auto ratio = [kT](double V, double V1, double n) {
        return std::expm1(V / (n * kT)) / std::expm1(V1 / (n * kT));
    };
    ASSERT_GE(b.rows[0].size(), 3u);
    const double V1 = b.rows[0][0], J1 = b.rows[0][1];
    ASSERT_GT(J1, 0.0);
    double last = 0.0;
    for (const auto& row : b.rows) {
        ASSERT_GE(row.size(), 3u);
        const double V = row[0], J = row[1], recombination = row[2];
        EXPECT_NEAR(J, recombination, 1e-3 * std::fabs(J)) << "at " << V << " V";
        EXPECT_GT(J, last) << "at " << V << " V";
        last = J;
        if (V > V1 + 1e-9) {
            EXPECT_LE(J / J1, ratio(V, V1, 1.0)) << "at " << V << " V";
        }
    }
}

TEST_F(CoupledSchemeRun, LitShortCircuitOfABoxedMinorityIsComputed) {
    const std::string lines =
        "action workingpoint.temperature 242.7\naction workingpoint.voltage 0\naction illumination.fromright\n"
        "action illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
        "action spectrumcutoff.off\naction iv.startV 0\naction iv.stopV 0\naction iv.increment 0.1\n"
        "action iv.points 2\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\n"
        "action qe.doqe 0\naction light\ncalculate\nsave result.iv box_light.iv\n";
    EXPECT_EQ(0, RunUnder(kHoleBoxCell, lines, 11));
    const programrun::Block a = Read("box_light.iv", "light");
    ASSERT_FALSE(a.rows.empty());
    EXPECT_NEAR(0.0, a.rows[0][0], 1e-9);
    for (const auto& row : a.rows) {
        ASSERT_GE(row.size(), 4u);
        const double V = row[0], J = row[1], recombination = row[2], generation = row[3];
        EXPECT_GT(generation, 0.0) << "at " << V << " V";
        EXPECT_NEAR(J, recombination - generation, 1e-3 * generation) << "at " << V << " V";
        EXPECT_LE(std::fabs(J), generation) << "at " << V << " V";
    }
}

// The lit sweep of a nearly dead cell around the short circuit, -0.1 to 0.1 V, and its reverse side
// alone: the Gummel iterations stopped with every step below their tolerances while the total
// current of one part of the cell differed from that of another by more than the current itself
// (0.003 against 0.002 mA/cm2), and the point was stored: -0.005 mA/cm2 at -0.02 V where the
// reverse side alone and the fully coupled scheme give -0.0023. Such a state is refused now, and the
// sweep finds the solution by its other means: both schemes and the reverse side alone agree within
// 1 % at every point, and the open-circuit voltage (0.10 V) lies beyond the sweep under both.
TEST_F(CoupledSchemeRun, NearlyDeadCellGivesOneCurveUnderBothSchemesAndAlone) {
    const auto lines = [](const char* name, double from, double to, int points) {
        return std::string(
                   "action workingpoint.temperature 349.1\naction workingpoint.voltage 0\n"
                   "action illumination.fromright\naction illumination_specified\naction spectrum_defined.fromfile\n"
                   "action spectrumfile AM1_5G 1 sun.spe\naction spectrumcutoff.off\naction iv.startV ") +
               std::to_string(from) + "\naction iv.stopV " + std::to_string(to) + "\naction iv.points " +
               std::to_string(points) +
               "\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\n"
               "action light\ncalculate\nsave result.iv " + name + ".iv\n";
    };
    EXPECT_EQ(0, RunUnder(kNearlyDeadCell, lines("dead_11", -0.1, 0.1, 11), 11));
    EXPECT_EQ(0, RunUnder(kNearlyDeadCell, lines("dead_13", -0.1, 0.1, 11), 13));
    EXPECT_EQ(0, RunUnder(kNearlyDeadCell, lines("dead_reverse", -0.1, -0.02, 5), 11));
    const programrun::Block a = Read("dead_11.iv", "light");
    const programrun::Block b = Read("dead_13.iv", "light");
    const programrun::Block r = Read("dead_reverse.iv", "light");
    ASSERT_EQ(11u, a.rows.size());
    ASSERT_EQ(11u, b.rows.size());
    ASSERT_EQ(5u, r.rows.size());
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const double V = a.rows[i][0], J = a.rows[i][1];
        ASSERT_NEAR(V, b.rows[i][0], 1e-9);
        EXPECT_LT(J, 0.0) << "at " << V << " V";
        EXPECT_NEAR(J, b.rows[i][1], 0.01 * std::fabs(b.rows[i][1])) << "at " << V << " V";
        for (const auto& row : r.rows)
            if (std::fabs(row[0] - V) < 1e-9) {
                EXPECT_NEAR(J, row[1], 0.01 * std::fabs(row[1])) << "at " << V << " V";
            }
    }
}

// Auger recombination at high injection, 0.9 to 1.08 V (4 points) in the dark and under light, under both
// schemes: the Auger rate rises steeply towards the absorber's last node, and the recombination
// columns weighed that node's half interval otherwise than the continuity equations do (the stored
// total current missed a quarter of the Auger current). The total current is the recombination
// columns less the generation within 1e-6 at every point.
TEST_F(CoupledSchemeRun, AugerAtHighInjectionIsInTheTotalCurrent) {
    for (int scheme : {11, 13}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        const std::string name = "auger_" + std::to_string(scheme);
        const std::string lines =
            "action workingpoint.temperature 300\naction workingpoint.voltage 0\naction illumination.fromright\n"
            "action illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
            "action spectrumcutoff.off\naction iv.startV 0.9\naction iv.stopV 1.08\naction iv.points 4\n"
            "action iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\n"
            "action dark\ncalculate\nsave result.iv " + name + "_dark.iv\naction light\ncalculate\nsave result.iv " +
            name + "_light.iv\n";
        EXPECT_EQ(0, RunUnder(kAugerCell, lines, scheme));
        for (const char* kind : {"dark", "light"}) {
            const programrun::Block b = Read(name + "_" + kind + ".iv", kind);
            ASSERT_EQ(4u, b.rows.size()) << kind;
            for (const auto& row : b.rows) {
                ASSERT_GE(row.size(), 11u);
                const double V = row[0], J = row[1], recombination = row[2], generation = row[3], auger = row[10];
                EXPECT_GT(auger, 1e-3 * J) << kind << " at " << V << " V";
                EXPECT_NEAR(J, recombination - generation, 1e-6 * std::fabs(J)) << kind << " at " << V << " V";
            }
        }
    }
}

TEST_F(CoupledSchemeRun, GummelIterationsBeforeTheCouplingGoOnWhereTheCouplingFails) {
    constexpr int kPointsHere = 3;  // 0.76 V to 0.80 V
    const std::string lines =
        "action workingpoint.temperature 300.0\naction workingpoint.voltage 0\naction iv.startV 0.76\n"
        "action iv.stopV 0.80\naction iv.increment 0.02\naction iv.points 3\naction iv.continueafterVoc\n"
        "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
        "save result.iv switch_14.iv\n";
    EXPECT_EQ(0, RunUnder(kSwitchOverCell, lines, 14));
    const programrun::Block b = Read("switch_14.iv", "dark");
    ASSERT_EQ(static_cast<std::size_t>(kPointsHere), b.rows.size());
    for (std::size_t i = 0; i < b.rows.size(); ++i) {
        ASSERT_GE(b.rows[i].size(), 3u);
        const double V = b.rows[i][0], J = b.rows[i][1], recombination = b.rows[i][2];
        EXPECT_NEAR(0.76 + 0.02 * static_cast<double>(i), V, 1e-9);
        EXPECT_NEAR(J, recombination, 1e-3 * std::fabs(J)) << "at " << V << " V";
        if (i > 0) {
            EXPECT_GT(J, b.rows[i - 1][1]) << "at " << V << " V";  // a forward diode's current rises
        }
    }
}

TEST_F(CoupledSchemeRun, DarkCurrentBelowTheThinLayersRoundingIsTheBalanceAtEveryPoint) {
    constexpr int kPointsHere = 5;          // 0.68 V to 0.76 V in steps of 0.02 V
    constexpr double kTemperature = 300.0;  // K
    const double kT = 8.617333e-5 * kTemperature;  // eV
    for (int scheme : {11, 13, 14}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        const std::string file = "quanta_" + std::to_string(scheme) + ".iv";
        const std::string lines =
            "action workingpoint.temperature 300.0\naction workingpoint.voltage 0\naction iv.startV 0.68\n"
            "action iv.stopV 0.76\naction iv.increment 0.02\naction iv.points 5\naction iv.continueafterVoc\n"
            "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
            "save result.iv " +
            file + "\n";
        EXPECT_EQ(0, RunUnder(kRoundingQuantaCell, lines, scheme));
        const programrun::Block b = Read(file, "dark");
        ASSERT_EQ(static_cast<std::size_t>(kPointsHere), b.rows.size());
        for (std::size_t i = 0; i < b.rows.size(); ++i) {
            ASSERT_GE(b.rows[i].size(), 3u);
            const double V = b.rows[i][0], J = b.rows[i][1], balance = b.rows[i][2];
            EXPECT_NEAR(0.68 + 0.02 * static_cast<double>(i), V, 1e-9);
            EXPECT_GT(balance, 1e-8) << "at " << V << " V";
            EXPECT_NEAR(J, balance, 1e-3 * balance) << "at " << V << " V";
            if (i > 0) {
                // One step of a diode J0 (e^(V / n kT) - 1) of ideality n between 1 and 2.
                const double ratio = J / b.rows[i - 1][1], dV = V - b.rows[i - 1][0];
                EXPECT_GE(ratio, std::exp(dV / (2.0 * kT))) << "at " << V << " V";
                EXPECT_LE(ratio, std::exp(dV / kT)) << "at " << V << " V";
            }
        }
    }
}


// The lit short circuit of kCompensatedBehindOffsetCell under each scheme: balanced (the current is
// the recombination less the generation), a delivered current no larger than the generation, and
// one answer from the three schemes.
TEST_F(CoupledSchemeRun, LitShortCircuitOfACompensatedAbsorberBehindALargeOffsetIsComputed) {
    const auto lines = [](int scheme) {
        return "action workingpoint.temperature 300.0\naction workingpoint.voltage 0\naction illumination.fromleft\n"
               "action illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
               "action spectrumcutoff.off\naction iv.startV 0\naction iv.stopV 0\naction iv.increment 0.1\n"
               "action iv.points 2\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\n"
               "action qe.doqe 0\naction light\ncalculate\nsave result.iv offset_" +
               std::to_string(scheme) + ".iv\n";
    };
    std::vector<double> currents;
    for (const int scheme : {11, 13, 14}) {
        SCOPED_TRACE(scheme);
        EXPECT_EQ(0, RunUnder(kCompensatedBehindOffsetCell, lines(scheme), scheme));
        const programrun::Block a = Read("offset_" + std::to_string(scheme) + ".iv", "light");
        ASSERT_FALSE(a.rows.empty());
        for (const auto& row : a.rows) {
            ASSERT_GE(row.size(), 4u);
            const double V = row[0], J = row[1], recombination = row[2], generation = row[3];
            EXPECT_NEAR(0.0, V, 1e-9);
            EXPECT_GT(generation, 0.0);
            EXPECT_LT(J, 0.0);
            EXPECT_NEAR(J, recombination - generation, 1e-3 * generation);
            EXPECT_LE(std::fabs(J), generation);
        }
        currents.push_back(a.rows[0][1]);
    }
    for (const double J : currents) EXPECT_NEAR(currents[0], J, 1e-2 * std::fabs(currents[0]));
}


// The lit short circuit and the next point of kAlternatingCell: its Gummel runs halve their outer
// iterations once they step between two states, and end where the current test finds the state;
// each point is its own balance, and the fully coupled scheme, which takes another road, gives the
// same currents.
TEST_F(CoupledSchemeRun, GummelRunsSteppingBetweenTwoStatesFindTheStateBetweenThem) {
    const auto lines = [](int scheme) {
        return "action workingpoint.temperature 219.7\naction workingpoint.voltage 0\naction illumination.fromleft\n"
               "action illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
               "action spectrumcutoff.off\naction iv.startV 0\naction iv.stopV 0.02\naction iv.increment 0.02\n"
               "action iv.points 2\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\n"
               "action qe.doqe 0\naction light\ncalculate\nsave result.iv alternating_" +
               std::to_string(scheme) + ".iv\n";
    };
    const long halvedBefore = AlternationsDamped();
    EXPECT_EQ(0, RunUnder(kAlternatingCell, lines(11), 11));
    EXPECT_GT(AlternationsDamped(), halvedBefore) << "the case no longer steps between two states";
    EXPECT_EQ(0, RunUnder(kAlternatingCell, lines(13), 13));
    const programrun::Block gummel = Read("alternating_11.iv", "light"), coupled = Read("alternating_13.iv", "light");
    ASSERT_EQ(gummel.rows.size(), 2u);
    ASSERT_EQ(coupled.rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        for (const auto* b : {&gummel, &coupled}) {
            const auto& row = b->rows[i];
            ASSERT_GE(row.size(), 4u);
            const double J = row[1], recombination = row[2], generation = row[3];
            EXPECT_GT(generation, 0.0);
            EXPECT_NEAR(J, recombination - generation, 1e-3 * generation) << "at " << row[0] << " V";
        }
        EXPECT_NEAR(gummel.rows[i][0], coupled.rows[i][0], 1e-9);
        EXPECT_NEAR(gummel.rows[i][1], coupled.rows[i][1], 1e-2 * std::fabs(coupled.rows[i][1]))
            << "at " << gummel.rows[i][0] << " V";
    }
}

// The dark forward current of kHolesOverAValenceStepCell is the absorber's interface recombination
// (1e-8 to 1e-7 mA/cm2 from -0.62 V to -0.66 V). Most nodes round it away: the window's neutral
// nodes hold their hole fluxes to a quantum of about the current, the absorber's holes next to the
// step, 18 kT below the electrons' level, theirs to a quantum of their own, and the n layer's
// electron fluxes round to zero; only the window's depletion nodes resolve it. The median of the
// node currents lay outside the precision of the resolving nodes, and the state was refused at
// -0.62 V under every scheme. Every
// node agrees with the balance of the state's own terms within its precision: the points must be
// that balance, and follow the diode law of holes injected into an n-type region, whose ideality
// is 1 in low injection (a tenth more allows for the voltage the window and the steps take).
TEST_F(CoupledSchemeRun, DarkCurrentThatFewNodesResolveIsTheBalanceWhereEveryNodeAgrees) {
    constexpr int kPointsHere = 3;          // -0.66 V to -0.62 V in steps of 0.02 V
    constexpr double kTemperature = 386.9;  // K
    const double kT = 8.617333e-5 * kTemperature;  // eV
    for (int scheme : {11, 13}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        const std::string file = "valence_step_" + std::to_string(scheme) + ".iv";
        const std::string lines =
            "action workingpoint.temperature 386.9\naction workingpoint.voltage 0\naction iv.startV -0.66\n"
            "action iv.stopV -0.62\naction iv.increment 0.02\naction iv.points 3\naction iv.continueafterVoc\n"
            "action iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\naction dark\ncalculate\n"
            "save result.iv " +
            file + "\n";
        EXPECT_EQ(0, RunUnder(kHolesOverAValenceStepCell, lines, scheme));
        const programrun::Block b = Read(file, "dark");
        ASSERT_EQ(static_cast<std::size_t>(kPointsHere), b.rows.size());
        for (std::size_t i = 0; i < b.rows.size(); ++i) {
            ASSERT_GE(b.rows[i].size(), 3u);
            // Forward bias is negative here; the current enters the left contact.
            const double V = b.rows[i][0], J = -b.rows[i][1], recombination = b.rows[i][2];
            EXPECT_GT(recombination, 1e-9) << "at " << V << " V";
            EXPECT_NEAR(J, recombination, 1e-3 * recombination) << "at " << V << " V";
            if (i > 0) {
                const double ratio = J / -b.rows[i - 1][1], dV = std::fabs(V - b.rows[i - 1][0]);
                EXPECT_NEAR(0.02, dV, 1e-9);
                EXPECT_LE(ratio, std::exp(dV / kT)) << "at " << V << " V";
                EXPECT_GE(ratio, std::exp(dV / (1.1 * kT))) << "at " << V << " V";
            }
        }
    }
}

// A p absorber (1.971 eV, NA 4e15 cm^-3) with a neutral interface defect under an n buffer, an n
// window whose conduction band lies 0.69 eV below the buffer's and 0.75 eV below that of the n+ top
// layer, at 264.3 K, lit from the right. The window has no recombination and no level at its
// interfaces, so the electrons the light generates in it leave only by emission over those two
// steps; at 264.3 K these carry 0.008 mA/cm2 even at the conduction band's effective density of
// states, a seventh of the 0.055 mA/cm2 the whole light generates there. Under the whole light the
// cell has no steady state within the model's Boltzmann statistics: the light is refused at once,
// with the reason, and no lit point is written. Under a hundredth of the
// light the steps carry the window's generation, and the short circuit is computed: its current is
// the balance of recombination and generation and at most the photon current.
TEST_F(CoupledSchemeRun, CooledCellWhoseWindowShutsInTheLightsElectronsIsRefusedUnderTheWholeLight) {
    const auto lines = [](const char* name, double nd) {
        return "action workingpoint.temperature 264.3\naction workingpoint.voltage 0\naction illumination.fromright\n"
               "action illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
               "action spectrumcutoff.off\naction intensity.ND " +
               std::to_string(nd) +
               "\naction iv.startV 0\naction iv.stopV 0\naction iv.increment 0.1\naction iv.points 2\n"
               "action iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\n"
               "action light\ncalculate\nsave result.iv " +
               name + ".iv\n";
    };
    for (const int scheme : {11, 13, 14}) {
        SCOPED_TRACE(scheme);
        ui::Headless()->clearTranscript();
        EXPECT_GT(RunUnder(kCooledWindowCell, lines("cooled_full", 0.0), scheme), 0);
        std::string said;
        for (const std::string& line : ui::Headless()->transcript()) said += line + "\n";
        EXPECT_NE(said.find("The electrons that the light generates in 'n-window3' cannot leave"), std::string::npos)
            << said;
        EXPECT_NE(said.find("conduction band steps 0.69 eV and 0.75 eV"), std::string::npos) << said;
        EXPECT_NE(said.find("no steady state under this light"), std::string::npos) << said;
        EXPECT_TRUE(Read("cooled_full.iv", "light").rows.empty());
    }
    // The refusal comes before any solve, whatever the scheme; the dimmed light is solved under one.
    EXPECT_EQ(0, RunUnder(kCooledWindowCell, lines("cooled_dim", 2.0), 11));
    ExpectABalancedShortCircuit(Read("cooled_dim.iv", "light"));
}

// A p-i-n cell whose absorber holds its holes behind valence-band steps of 1.4 eV towards the p layer
// and 1.7 eV towards the n layer, at 247 K, lit from the right: its lit short circuit is solved by
// the search along a drifting region (the absorber's hole level floats, and each outer iteration of
// the Gummel scheme shifts the region by a step that shrinks as one over the iteration count). Each
// trial of the search ran its Gummel solve to the limit of a thousand outer iterations to learn which
// way the region still drifted, some 6000 Newton steps a trial; a trial whose shifts shrink too
// slowly to converge within that limit now ends as soon as they show it. The short circuit is
// balanced (the current is the recombination less the generation) and costs well under the 228 000
// Newton steps it took when every trial ran to its limit.
const char* const kSealedAbsorberCell = R"DEF(> VELDO 3.3.07 Problem definition file
> convergence cell 0080, class pin, 3 layer(s)
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  8.248e+04 [m/s]
Sp :  3.223e+06 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-htl1
d : 2.572e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 9.053765e+00	 9.053765e+00	 9.053765e+00	 1.000000e+00	 1.000000e+00	 9.053765e+00	 9.053765e+00	 0	 2	[-]
chi :	 3.868765e+00	 3.868765e+00	 3.868765e+00	 1.000000e+00	 1.000000e+00	 3.868765e+00	 3.868765e+00	 0	 2	[eV]
Eg :	 2.277447e+00	 2.277447e+00	 2.277447e+00	 1.000000e+00	 1.000000e+00	 2.277447e+00	 2.277447e+00	 0	 2	[eV]
Nc :	 1.316588e+24	 1.316588e+24	 1.316588e+24	 1.000000e+00	 1.000000e+00	 1.316588e+24	 1.316588e+24	 0	 2	[/m^3]
Nv :	 4.409803e+24	 4.409803e+24	 4.409803e+24	 1.000000e+00	 1.000000e+00	 4.409803e+24	 4.409803e+24	 0	 2	[/m^3]
mu_n :	 9.275931e-03	 9.275931e-03	 9.275931e-03	 1.000000e+00	 1.000000e+00	 9.275931e-03	 9.275931e-03	 0	 2	[m^2/Vs]
mu_p :	 1.023990e-05	 1.023990e-05	 1.023990e-05	 1.000000e+00	 1.000000e+00	 1.023990e-05	 1.023990e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 2.097029e+23	 2.097029e+23	 2.097029e+23	 1.000000e+00	 1.000000e+00	 2.097029e+23	 2.097029e+23	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   3.501438e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   3.501438e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : p-htl1/i-absorber2
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00

interface recombination

type : neutral
sigma_nleft :  2.653e-18 [m^2]
sigma_nright :  2.653e-18 [m^2]
sigma_pleft :  2.367e-19 [m^2]
sigma_pright :  2.367e-19 [m^2]
Tunneling to trap: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass : 1.00e+00
Relative hole mass : 1.00e+00
energy distribution : single
Reference for defect energy :  3 ; 3 = above highest EV
Et :  0.41 [eV]
Ekar :  0.10 [eV]
N :  3.919e+14 [/m^2]

layer

name : i-absorber2
d : 2.561e-06 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 1.191758e+01	 1.191758e+01	 1.191758e+01	 1.000000e+00	 1.000000e+00	 1.191758e+01	 1.191758e+01	 0	 2	[-]
chi :	 3.529167e+00	 3.529167e+00	 3.529167e+00	 1.000000e+00	 1.000000e+00	 3.529167e+00	 3.529167e+00	 0	 2	[eV]
Eg :	 1.198203e+00	 1.198203e+00	 1.198203e+00	 1.000000e+00	 1.000000e+00	 1.198203e+00	 1.198203e+00	 0	 2	[eV]
Nc :	 3.873837e+24	 3.873837e+24	 3.873837e+24	 1.000000e+00	 1.000000e+00	 3.873837e+24	 3.873837e+24	 0	 2	[/m^3]
Nv :	 1.326240e+25	 1.326240e+25	 1.326240e+25	 1.000000e+00	 1.000000e+00	 1.326240e+25	 1.326240e+25	 0	 2	[/m^3]
mu_n :	 1.043077e-03	 1.043077e-03	 1.043077e-03	 1.000000e+00	 1.000000e+00	 1.043077e-03	 1.043077e-03	 0	 2	[m^2/Vs]
mu_p :	 3.189386e-04	 3.189386e-04	 3.189386e-04	 1.000000e+00	 1.000000e+00	 3.189386e-04	 3.189386e-04	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 2.537367e+20	 2.537367e+20	 2.537367e+20	 1.000000e+00	 1.000000e+00	 2.537367e+20	 2.537367e+20	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   8.911159e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   8.911159e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : acceptor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 1.471797e+21	 1.471797e+21	 1.471797e+21	 1.000000e+00	 1.000000e+00	 1.471797e+21	 1.471797e+21	 0	 2	[/m^3]
leveltype : 0/-	
sigma_n : 1.427e-20	[m^2]
sigma_p : 1.409e-19	[m^2]
Et :  -0.475	[eV]

next

type : neutral ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 1.215898e+18	 1.215898e+18	 1.215898e+18	 1.000000e+00	 1.000000e+00	 1.215898e+18	 1.215898e+18	 0	 2	[/m^3]
leveltype : neutral	
sigma_n : 9.804e-19	[m^2]
sigma_p : 2.443e-18	[m^2]
Et :  0.365	[eV]

interface properties

interfacename : i-absorber2/n-etl3
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-etl3
d : 3.420e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 1.206789e+01	 1.206789e+01	 1.206789e+01	 1.000000e+00	 1.000000e+00	 1.206789e+01	 1.206789e+01	 0	 2	[-]
chi :	 4.406195e+00	 4.406195e+00	 4.406195e+00	 1.000000e+00	 1.000000e+00	 4.406195e+00	 4.406195e+00	 0	 2	[eV]
Eg :	 2.021935e+00	 2.021935e+00	 2.021935e+00	 1.000000e+00	 1.000000e+00	 2.021935e+00	 2.021935e+00	 0	 2	[eV]
Nc :	 1.426443e+24	 1.426443e+24	 1.426443e+24	 1.000000e+00	 1.000000e+00	 1.426443e+24	 1.426443e+24	 0	 2	[/m^3]
Nv :	 8.174998e+24	 8.174998e+24	 8.174998e+24	 1.000000e+00	 1.000000e+00	 8.174998e+24	 8.174998e+24	 0	 2	[/m^3]
mu_n :	 5.038080e-04	 5.038080e-04	 5.038080e-04	 1.000000e+00	 1.000000e+00	 5.038080e-04	 5.038080e-04	 0	 2	[m^2/Vs]
mu_p :	 1.152339e-05	 1.152339e-05	 1.152339e-05	 1.000000e+00	 1.000000e+00	 1.152339e-05	 1.152339e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 1.854601e+25	 1.854601e+25	 1.854601e+25	 1.000000e+00	 1.000000e+00	 1.854601e+25	 1.854601e+25	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.163822e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.163822e+04
absorption model B, value of parameter 2 :   0.000000e+00

front contact

flatband : 0 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 0 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Fi_m :  4.6157 [eV]
Sn :  6.020e+03 [m/s]
Sp :  5.955e+02 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : right
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : 1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) )
)DEF";

TEST_F(CoupledSchemeRun, SearchTrialsWhoseRegionShiftsOnEndBeforeTheirLimit) {
    const long endedBefore = SearchTrialsEndedEarly();
    const long workBefore = SolverWork();
    EXPECT_EQ(0, RunUnder(kSealedAbsorberCell, LitShortCircuitLines("247.4", "right", "sealed.iv"), 13));
    const long work = SolverWork() - workBefore;
    EXPECT_GT(SearchTrialsEndedEarly(), endedBefore);
    EXPECT_LT(work, 120000);
    ExpectABalancedShortCircuit(Read("sealed.iv", "light"));
}

// A p-i-n cell at 252 K whose absorber holds its holes behind valence-band steps of 0.93 eV towards
// the p layer and 0.31 eV towards the n layer, lit from the left: its lit short circuit is found by
// the search along a drifting region alone. The retry before that search, second carrier runs under
// the Gummel scheme, ended its Gummel solves at their limit on the same drift, and the light's
// retries reached their bound (200 000 Newton steps) before the search came: the light was given up.
// Where a drift at the limit was met, the search now comes in place of the second runs alone (it
// makes them as well); the short circuit is balanced.
const char* const kDriftBeforeSecondRunsCell = R"DEF(> VELDO 3.3.07 Problem definition file
> convergence cell 0090s2, class pin, 3 layer(s)
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  5.261e+02 [m/s]
Sp :  2.196e+06 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-htl1
d : 3.108e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 9.932088e+00	 9.932088e+00	 9.932088e+00	 1.000000e+00	 1.000000e+00	 9.932088e+00	 9.932088e+00	 0	 2	[-]
chi :	 4.424216e+00	 4.424216e+00	 4.424216e+00	 1.000000e+00	 1.000000e+00	 4.424216e+00	 4.424216e+00	 0	 2	[eV]
Eg :	 2.614643e+00	 2.614643e+00	 2.614643e+00	 1.000000e+00	 1.000000e+00	 2.614643e+00	 2.614643e+00	 0	 2	[eV]
Nc :	 8.612263e+24	 8.612263e+24	 8.612263e+24	 1.000000e+00	 1.000000e+00	 8.612263e+24	 8.612263e+24	 0	 2	[/m^3]
Nv :	 3.390677e+24	 3.390677e+24	 3.390677e+24	 1.000000e+00	 1.000000e+00	 3.390677e+24	 3.390677e+24	 0	 2	[/m^3]
mu_n :	 2.843755e-02	 2.843755e-02	 2.843755e-02	 1.000000e+00	 1.000000e+00	 2.843755e-02	 2.843755e-02	 0	 2	[m^2/Vs]
mu_p :	 2.613411e-05	 2.613411e-05	 2.613411e-05	 1.000000e+00	 1.000000e+00	 2.613411e-05	 2.613411e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 2.130385e+22	 2.130385e+22	 2.130385e+22	 1.000000e+00	 1.000000e+00	 2.130385e+22	 2.130385e+22	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   7.017359e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   7.017359e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : donor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 1.921649e+18	 1.921649e+18	 1.921649e+18	 1.000000e+00	 1.000000e+00	 1.921649e+18	 1.921649e+18	 0	 2	[/m^3]
leveltype : +/0	
sigma_n : 7.513e-19	[m^2]
sigma_p : 1.546e-18	[m^2]
Et :  -0.667	[eV]

interface properties

interfacename : p-htl1/i-absorber2
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00

interface recombination

type : donor
sigma_nleft :  8.657e-20 [m^2]
sigma_nright :  8.657e-20 [m^2]
sigma_pleft :  2.808e-18 [m^2]
sigma_pright :  2.808e-18 [m^2]
Tunneling to trap: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass : 1.00e+00
Relative hole mass : 1.00e+00
energy distribution : single
Reference for defect energy :  3 ; 3 = above highest EV
Et :  0.86 [eV]
Ekar :  0.10 [eV]
N :  6.380e+13 [/m^2]

layer

name : i-absorber2
d : 8.649e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 5.562014e+00	 5.562014e+00	 5.562014e+00	 1.000000e+00	 1.000000e+00	 5.562014e+00	 5.562014e+00	 0	 2	[-]
chi :	 4.340640e+00	 4.340640e+00	 4.340640e+00	 1.000000e+00	 1.000000e+00	 4.340640e+00	 4.340640e+00	 0	 2	[eV]
Eg :	 1.768213e+00	 1.768213e+00	 1.768213e+00	 1.000000e+00	 1.000000e+00	 1.768213e+00	 1.768213e+00	 0	 2	[eV]
Nc :	 1.522293e+24	 1.522293e+24	 1.522293e+24	 1.000000e+00	 1.000000e+00	 1.522293e+24	 1.522293e+24	 0	 2	[/m^3]
Nv :	 7.494705e+24	 7.494705e+24	 7.494705e+24	 1.000000e+00	 1.000000e+00	 7.494705e+24	 7.494705e+24	 0	 2	[/m^3]
mu_n :	 7.467742e-03	 7.467742e-03	 7.467742e-03	 1.000000e+00	 1.000000e+00	 7.467742e-03	 7.467742e-03	 0	 2	[m^2/Vs]
mu_p :	 3.933669e-05	 3.933669e-05	 3.933669e-05	 1.000000e+00	 1.000000e+00	 3.933669e-05	 3.933669e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 3.244451e+20	 3.244451e+20	 3.244451e+20	 1.000000e+00	 1.000000e+00	 3.244451e+20	 3.244451e+20	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   3.563084e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   3.563084e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : acceptor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 5.936671e+21	 5.936671e+21	 5.936671e+21	 1.000000e+00	 1.000000e+00	 5.936671e+21	 5.936671e+21	 0	 2	[/m^3]
leveltype : 0/-	
sigma_n : 3.129e-18	[m^2]
sigma_p : 1.384e-20	[m^2]
Et :  0.705	[eV]

interface properties

interfacename : i-absorber2/n-etl3
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-etl3
d : 3.759e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 8.689356e+00	 8.689356e+00	 8.689356e+00	 1.000000e+00	 1.000000e+00	 8.689356e+00	 8.689356e+00	 0	 2	[-]
chi :	 3.523928e+00	 3.523928e+00	 3.523928e+00	 1.000000e+00	 1.000000e+00	 3.523928e+00	 3.523928e+00	 0	 2	[eV]
Eg :	 2.900101e+00	 2.900101e+00	 2.900101e+00	 1.000000e+00	 1.000000e+00	 2.900101e+00	 2.900101e+00	 0	 2	[eV]
Nc :	 3.750982e+24	 3.750982e+24	 3.750982e+24	 1.000000e+00	 1.000000e+00	 3.750982e+24	 3.750982e+24	 0	 2	[/m^3]
Nv :	 2.243069e+25	 2.243069e+25	 2.243069e+25	 1.000000e+00	 1.000000e+00	 2.243069e+25	 2.243069e+25	 0	 2	[/m^3]
mu_n :	 2.348751e-02	 2.348751e-02	 2.348751e-02	 1.000000e+00	 1.000000e+00	 2.348751e-02	 2.348751e-02	 0	 2	[m^2/Vs]
mu_p :	 3.102189e-03	 3.102189e-03	 3.102189e-03	 1.000000e+00	 1.000000e+00	 3.102189e-03	 3.102189e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 1.380550e+23	 1.380550e+23	 1.380550e+23	 1.000000e+00	 1.000000e+00	 1.380550e+23	 1.380550e+23	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   1.403032e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   1.403032e+04
absorption model B, value of parameter 2 :   0.000000e+00

front contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  7.951e+05 [m/s]
Sp :  1.509e+02 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : left
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : 1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) ))DEF";

TEST_F(CoupledSchemeRun, TheLightsSearchAlongADriftComesBeforeSecondRunsAlone) {
    const testsupport::RescuesSince rescues;
    EXPECT_EQ(0, RunUnder(kDriftBeforeSecondRunsCell, LitShortCircuitLines("252.3", "left", "drifting.iv"), 11));
    EXPECT_EQ(1, rescues(LastTry::DriftingRegionSearch));
    EXPECT_EQ(0, rescues(LastTry::LightSecondCarrierRuns));
    ExpectABalancedShortCircuit(Read("drifting.iv", "light"));
}

}  // namespace
