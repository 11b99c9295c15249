// A cell whose minority carriers meet a large band offset, run headless through a script from
// -0.5 V to 0.96 V in the dark and under AM1.5G: an n absorber (Eg 0.955 eV, 0.44 um, ND 7.8e21
// m^-3) under a p window (Eg 3.137 eV, NA 1.4e24 m^-3) whose valence band lies 3.0 eV below the
// absorber's, no recombination in the bulk, flat-band contacts, light entering the absorber. Behind
// the depleted zones at the interface the holes of the absorber are tied to the rest of the cell
// only through rounding-sized terms; once the carrier solves lost that tie, neither sweep gave a
// point. Both sweeps must complete, and the points obey the physics of a blocked minority carrier:
// - dark: the holes cannot cross 3.0 eV, so the only current is the electrons' recombination at the
//   window's contact, q Sn n_i,w^2 / NA exp(V / kT) with n_i,w^2 = Nc Nv exp(-Eg / kT) of the window,
//   about 1e-25 mA/cm2 at 0.96 V: every dark current is zero to rounding;
// - light: the pairs generated in the absorber cannot be separated (the holes stay), so the
//   terminal current is a vanishing share of the generation, the generation stays below the photon
//   current of the spectrum above the absorber's gap, and the terminal current is recombination
//   minus generation (the current counts as consumed) within 0.1 % of the generation.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

constexpr double kAbsorberGap = 0.955;  // eV
constexpr int kPoints = 74;             // -0.50 V to 0.96 V in steps of 0.02 V

const char* const kDefinition = R"(> VELDO 3.3.07 Problem definition file
> n absorber under a p window, 3.0 eV valence-band offset
> 
back contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  7.993e+04 [m/s]
Sp :  1.068e+04 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : n-absorber1
d : 4.436e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 11.360000	 11.360000	 11.360000	 1.000000	 1.000000	 11.360000	 11.360000	 0	 2	[-]
chi :	 3.609000	 3.609000	 3.609000	 1.000000	 1.000000	 3.609000	 3.609000	 0	 2	[eV]
Eg :	 0.955000	 0.955000	 0.955000	 1.000000	 1.000000	 0.955000	 0.955000	 0	 2	[eV]
Nc :	 2.302899e+24	 2.302899e+24	 2.302899e+24	 1.000000e+00	 1.000000e+00	 2.302899e+24	 2.302899e+24	 0	 2	[/m^3]
Nv :	 1.808761e+25	 1.808761e+25	 1.808761e+25	 1.000000e+00	 1.000000e+00	 1.808761e+25	 1.808761e+25	 0	 2	[/m^3]
mu_n :	 5.988661e-03	 5.988661e-03	 5.988661e-03	 1.000000e+00	 1.000000e+00	 5.988661e-03	 5.988661e-03	 0	 2	[m^2/Vs]
mu_p :	 1.018377e-05	 1.018377e-05	 1.018377e-05	 1.000000e+00	 1.000000e+00	 1.018377e-05	 1.018377e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
Nd(uniform) :	 7.792418e+21	 7.792418e+21	 7.792418e+21	 1.000000e+00	 1.000000e+00	 7.792418e+21	 7.792418e+21	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   8.082929e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   8.082929e+04
absorption model B, value of parameter 2 :   0.000000e+00

interface properties

interfacename : n-absorber1/p-windo
Intraband tunneling : 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


layer

name : p-window2
d : 1.879e-07 [m]
composition grading :	  0.00000	  1.00000	  0.00000	  1.00000	  1.00000	  0.00000	  0.00000	 0	 1	[-]
v_th_n :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
v_th_p :	 1.000e+05	 1.000e+05	 1.000e+05	 1.000e+00	 1.000e+00	 1.000e+05	 1.000e+05	 0	 2	[m/s]
eps :	 6.550000	 6.550000	 6.550000	 1.000000	 1.000000	 6.550000	 6.550000	 0	 2	[-]
chi :	 4.467000	 4.467000	 4.467000	 1.000000	 1.000000	 4.467000	 4.467000	 0	 2	[eV]
Eg :	 3.137000	 3.137000	 3.137000	 1.000000	 1.000000	 3.137000	 3.137000	 0	 2	[eV]
Nc :	 2.172482e+25	 2.172482e+25	 2.172482e+25	 1.000000e+00	 1.000000e+00	 2.172482e+25	 2.172482e+25	 0	 2	[/m^3]
Nv :	 2.017261e+24	 2.017261e+24	 2.017261e+24	 1.000000e+00	 1.000000e+00	 2.017261e+24	 2.017261e+24	 0	 2	[/m^3]
mu_n :	 1.660752e-02	 1.660752e-02	 1.660752e-02	 1.000000e+00	 1.000000e+00	 1.660752e-02	 1.660752e-02	 0	 2	[m^2/Vs]
mu_p :	 9.939732e-05	 9.939732e-05	 9.939732e-05	 1.000000e+00	 1.000000e+00	 9.939732e-05	 9.939732e-05	 0	 2	[m^2/Vs]
Tunneling in layer: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
Relative hole mass :	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 1.000000e+00	 0	 2	[-]
K_rad :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^3/s]
c_n_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
c_p_auger :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[m^6/s]
Na(uniform) :	 1.382294e+24	 1.382294e+24	 1.382294e+24	 1.000000e+00	 1.000000e+00	 1.382294e+24	 1.382294e+24	 0	 2	[/m^3]
Nd(uniform) :	 0.000000e+00	 0.000000e+00	 0.000000e+00	 1.000000e+00	 1.000000e+00	 0.000000e+00	 0.000000e+00	 0	 2	[/m^3]
absorptionmodel pure A material (y=0) : from model
absorption model A, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model A, value of parameter 1 :   5.519781e+04
absorption model A, value of parameter 2 :   0.000000e+00
absorption pure B material (y=1), model : from model
absorption model B, model : sqrt(hv-Eg) law (VELDO traditional)
absorption model B, value of parameter 1 :   5.519781e+04
absorption model B, value of parameter 2 :   0.000000e+00

front contact

flatband : 1 (1: flatband contact imposed; 0: fixed Phi_m value)
recalculate : 1 (1 = do or 0 = do not recalculate phi_m to set flatband in each batch step)
Sn :  1.968e+06 [m/s]
Sp :  7.179e+06 [m/s]
Tunneling to contact: 0 (0: no tunneling, 1: with tunneling)
Relative electron mass :  1.00e+00
Relative hole mass :  1.00e+00


working point

illuminated from : left
internal Rfront :   0.00000000
internal Tfront :  1.0000e+00
voltage V applied to : 1 (+1: right contact; -1: left contact)
cell reference system :  1 (1: as a consumer (consumed power = +VJ; 0: as a generator (generated power = +VJ) ))";

const char* const kSweep =
    "set errorhandling.overwritefile\nset errorhandling.outputlist.truncate\nset quitscript.quitveldo\n"
    "set script_display_mode.fully_suppressed\nload definition offset.def\naction workingpoint.temperature 300.0\n"
    "action workingpoint.voltage 0\naction illumination.fromleft\naction illumination_specified\n"
    "action spectrum_defined.fromfile\naction spectrumfile AM1_5G 1 sun.spe\naction spectrumcutoff.off\n"
    "action iv.startV -0.5\naction iv.stopV 0.96\naction iv.increment 0.02\naction iv.points 74\n"
    "action iv.continueafterVoc\naction iv.doiv 1\naction cv.docv 0\naction cf.docf 0\naction qe.doqe 0\n"
    "action dark\ncalculate\nsave result.iv offset_dark.iv\naction light\ncalculate\nsave result.iv "
    "offset_light.iv\n";

// Photon current density (mA/cm2) of the spectrum's bands at photon energies at or above `gap`.
double PhotonCurrentAbove(const fs::path& spectrum, double gap) {
    constexpr double q = 1.602176634e-19, h = 6.62607015e-34, c = 2.99792458e8;
    std::ifstream in(spectrum);
    double current = 0.0;  // A/m2
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        double lambda = 0.0, power = 0.0;
        if (!(s >> lambda >> power)) continue;
        if (h * c / (lambda * 1e-9) / q < gap) continue;
        current += q * power * lambda * 1e-9 / (h * c);
    }
    return current / 10.0;
}

using LargeOffsetRun = programrun::ProgramDirectory;

TEST_F(LargeOffsetRun, BothSweepsCompleteWithTheCurrentsOfABlockedMinorityCarrier) {
    programrun::WriteAll(dir_ / "def" / "offset.def", kDefinition);
    programrun::WriteAll(dir_ / "script" / "offset.script", kSweep);
    EXPECT_EQ(0, Run("offset.script")) << errors_;

    const auto dark = programrun::ReadBlocks(programrun::ReadAll(dir_ / "results" / "offset_dark.iv"));
    ASSERT_EQ(1u, dark.count("dark"));
    const auto& darkRows = dark.at("dark").rows;
    ASSERT_EQ(static_cast<std::size_t>(kPoints), darkRows.size()) << errors_;
    for (const auto& r : darkRows) EXPECT_LT(std::fabs(r[1]), 1e-15) << "dark, at " << r[0] << " V";

    const auto light = programrun::ReadBlocks(programrun::ReadAll(dir_ / "results" / "offset_light.iv"));
    ASSERT_EQ(1u, light.count("light"));
    const auto& lightRows = light.at("light").rows;
    ASSERT_EQ(static_cast<std::size_t>(kPoints), lightRows.size()) << errors_;
    const double photons = PhotonCurrentAbove(dir_ / "spectrum" / "AM1_5G 1 sun.spe", kAbsorberGap);
    for (const auto& r : lightRows) {
        ASSERT_GE(r.size(), 4u);
        const double J = r[1], recombination = r[2], generation = r[3];
        EXPECT_GT(generation, 0.0) << "light, at " << r[0] << " V";
        EXPECT_LE(generation, photons) << "light, at " << r[0] << " V";
        EXPECT_LT(std::fabs(J), 1e-3 * generation) << "light, at " << r[0] << " V";
        EXPECT_NEAR(J, recombination - generation, 1e-3 * generation) << "light, at " << r[0] << " V";
    }
}

}  // namespace
