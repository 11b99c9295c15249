// A cell whose holes reach its absorber only over a large valence-band step, swept headless in the
// dark from 0 to 0.3 V of forward bias (negative: the voltage is applied to the absorber's contact)
// at 202.8 K: an n absorber (Eg 1.856 eV, 5.39 um, ND 6.9e21 m^-3, no recombination in its bulk)
// behind a p window (Eg 2.879 eV, 73 nm) whose valence band lies 1.42 eV below the absorber's. The
// holes of the absorber are tied to the window's only by terms far below the rounding of the fluxes
// inside the absorber: the carrier solve took a step of that rounding divided by the weak tie, and
// the sweep stopped after 0 V. Every point must be computed, and the recombination current must be
// that of the holes injected into the absorber's neutral zone and carried by diffusion to its
// contact (whose recombination velocity is far above D / W):
//   J = q n_i^2 / ND * Dp / W * (exp(q |V| / kT) - 1),
// with the model's temperature dependences (kT = 25.9 mV T / 300 K, Nc and Nv as (T / 300 K)^1.5,
// the diffusion constant mu kT (T / 300 K)^0.5) and W between the absorber's thickness and that less
// the widest depleted zone the junction can have (its built-in voltage at most the window's valence
// band below the absorber's conduction band, 3.28 V): 0 to 12 % above the value for the whole
// thickness. The total current is some 1e-32 mA/cm2 at most, zero to rounding.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPoints = 16;  // 0 to -0.30 V in steps of 0.02 V

const char* const kDefinition = R"(> VELDO 3.3.07 Problem definition file
> n absorber under a p window, 1.42 eV valence-band offset, 202.8 K
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  1.600e+02 [m/s]
Sp :  6.685e+06 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-absorber1
d : 5.388e-06 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 5.544101e+00	 5.544101e+00	 5.544101e+00	 1.000000e+00	 1.000000e+00	 5.544101e+00	 5.544101e+00	 0	 2	[-]
chi :	 3.882080e+00	 3.882080e+00	 3.882080e+00	 1.000000e+00	 1.000000e+00	 3.882080e+00	 3.882080e+00	 0	 2	[eV]
Eg :	 1.856309e+00	 1.856309e+00	 1.856309e+00	 1.000000e+00	 1.000000e+00	 1.856309e+00	 1.856309e+00	 0	 2	[eV]
Nc :	 2.293066e+24	 2.293066e+24	 2.293066e+24	 1.000000e+00	 1.000000e+00	 2.293066e+24	 2.293066e+24	 0	 2	[/m^3]
Nv :	 1.088049e+24	 1.088049e+24	 1.088049e+24	 1.000000e+00	 1.000000e+00	 1.088049e+24	 1.088049e+24	 0	 2	[/m^3]
mu_n :	 7.880794e-03	 7.880794e-03	 7.880794e-03	 1.000000e+00	 1.000000e+00	 7.880794e-03	 7.880794e-03	 0	 2	[m^2/Vs]
mu_p :	 1.690780e-03	 1.690780e-03	 1.690780e-03	 1.000000e+00	 1.000000e+00	 1.690780e-03	 1.690780e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 6.924922e+21	 6.924922e+21	 6.924922e+21	 1.000000e+00	 1.000000e+00	 6.924922e+21	 6.924922e+21	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   5.894913e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   5.894913e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : n-absorber1/p-window2
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-window2
d : 7.269e-08 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
v_th_p :	 1.000000e+05	 1.000000e+05	 1.000000e+05	 1.000000e+00	 1.000000e+00	 1.000000e+05	 1.000000e+05	 0	 2	[m/s]
eps :	 9.302546e+00	 9.302546e+00	 9.302546e+00	 1.000000e+00	 1.000000e+00	 9.302546e+00	 9.302546e+00	 0	 2	[-]
chi :	 4.282385e+00	 4.282385e+00	 4.282385e+00	 1.000000e+00	 1.000000e+00	 4.282385e+00	 4.282385e+00	 0	 2	[eV]
Eg :	 2.879157e+00	 2.879157e+00	 2.879157e+00	 1.000000e+00	 1.000000e+00	 2.879157e+00	 2.879157e+00	 0	 2	[eV]
Nc :	 1.719662e+25	 1.719662e+25	 1.719662e+25	 1.000000e+00	 1.000000e+00	 1.719662e+25	 1.719662e+25	 0	 2	[/m^3]
Nv :	 8.299095e+24	 8.299095e+24	 8.299095e+24	 1.000000e+00	 1.000000e+00	 8.299095e+24	 8.299095e+24	 0	 2	[/m^3]
mu_n :	 2.349089e-04	 2.349089e-04	 2.349089e-04	 1.000000e+00	 1.000000e+00	 2.349089e-04	 2.349089e-04	 0	 2	[m^2/Vs]
mu_p :	 2.802111e-03	 2.802111e-03	 2.802111e-03	 1.000000e+00	 1.000000e+00	 2.802111e-03	 2.802111e-03	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 1.317218e+24	 1.317218e+24	 1.317218e+24	 1.000000e+00	 1.000000e+00	 1.317218e+24	 1.317218e+24	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   5.708861e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   5.708861e+04
absorption model B, value of parameter 2 :   0.000000e+00

srhrecombination

type : acceptor ( 1 level(s) )
energy distribution : single
Reference for defect energy :  1 ; 0 = above EV (VELDO<2.7); 1 = above Ei; 2 = below EC
Ekar :  0.1000 [eV]
Nt(uniform) :	 1.504012e+18	 1.504012e+18	 1.504012e+18	 1.000000e+00	 1.000000e+00	 1.504012e+18	 1.504012e+18	 0	 2	[/m^3]
leveltype : 0/-	
sigma_n : 3.644e-19	[m^2]
sigma_p : 2.739e-18	[m^2]
Et :  0.664	[eV]

front contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  1.509e+02 [m/s]
Sp :  4.777e+04 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : right
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : -1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) ))";

const char* const kSweep =
    "set errorhandling.overwritefile\nset errorhandling.outputlist.truncate\nset quitscript.quitveldo\n"
    "set script_display_mode.fully_suppressed\nload definition blocked.def\nclear simulations\n"
    "action workingpoint.temperature 202.8\naction workingpoint.voltage 0\naction illumination.fromright\n"
    "action illumination_specified\naction spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\n"
    "action spectrumcutoff.off\naction iv.startV -0.30\naction iv.stopV 0.00\naction iv.increment 0.02\n"
    "action iv.points 16\naction iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\n"
    "action qe.doqe 0\naction dark\ncalculate\nsave result.iv blocked_dark.iv\n";

class BlockedHoleRun : public programrun::ProgramDirectory {};

TEST_F(BlockedHoleRun, DarkSweepBehindALargeValenceBandStepHasTheDiffusionCurrentOfTheInjectedHoles) {
    programrun::WriteAll(dir_ / "def" / "blocked.def", kDefinition);
    programrun::WriteAll(dir_ / "script" / "blocked.script", kSweep);
    ASSERT_EQ(0, RunWithDeadline("blocked.script", 240)) << errors_;

    const auto blocks = programrun::ReadBlocks(programrun::ReadAll(dir_ / "results" / "blocked_dark.iv"));
    ASSERT_EQ(1u, blocks.count("dark"));
    const auto& rows = blocks.at("dark").rows;
    ASSERT_EQ(static_cast<std::size_t>(kPoints), rows.size()) << errors_;

    // The absorber's parameters as the definition gives them (SI units).
    constexpr double q = 1.602176634e-19, eps0 = 8.8541878128e-12;
    constexpr double T = 202.8, Eg = 1.856309, Nc = 2.293066e24, Nv = 1.088049e24, ND = 6.924922e21;
    constexpr double mu_p = 1.690780e-3, d = 5.388e-6, epsAbsorber = 5.544101;
    // The largest built-in voltage: the window's valence band below the absorber's conduction band.
    constexpr double builtIn = 4.282385 + 2.879157 - 3.882080;
    const double t = T / 300.0, kT = 0.0259 * t;
    const double ni2 = Nc * Nv * t * t * t * std::exp(-Eg / kT);
    const double Dp = mu_p * kT * std::sqrt(t);
    const double J0 = q * ni2 / ND * Dp / d / 10.0;  // mA/cm2, for the whole thickness
    const double widest = std::sqrt(2.0 * eps0 * epsAbsorber * builtIn / (q * ND));
    const double most = d / (d - widest);
    for (const auto& r : rows) {
        ASSERT_GE(r.size(), 3u);
        const double V = r[0], J = r[1], recombination = r[2];
        EXPECT_LE(V, 1e-9);
        EXPECT_LT(std::fabs(J), 1e-20) << "at " << V << " V";
        if (V > -0.01) continue;
        const double diode = J0 * std::expm1(-V / kT);
        EXPECT_GE(recombination, 0.99 * diode) << "at " << V << " V";
        EXPECT_LE(recombination, 1.01 * most * diode) << "at " << V << " V";
    }
}

}  // namespace
