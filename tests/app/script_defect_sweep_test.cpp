// A script that sweeps the density of a bulk defect with a calculation per value, run headless on
// a p/n cell whose only recombination path is one midgap level in the p layer: the open-circuit
// voltage falls as the density rises, by between one and two thermal voltages per decade (a
// saturation current proportional to the density, with an ideality between 1 and 2).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

// p 1 um NA 1e16 / n 1 um ND 1e17 cm^-3, silicon-like bands; the left contact takes holes only,
// the right electrons only; radiative recombination off; one neutral level at midgap in the p
// layer (sigma 1e-15 cm2, 1e13 cm^-3). Values in SI units.
constexpr const char* kCell = R"(> p/n cell, one midgap level in the p layer
back contact

flatband : 1
recalculate : 1
Sn :  0.000e+00 [m/s]
Sp :  1.000e+05 [m/s]

layer

name : p
d :  1.000e-06 [m]
v_th_n :	1.0e5	[m/s]
v_th_p :	1.0e5	[m/s]
eps :	11.9	[-]
chi :	4.05	[eV]
Eg :	1.12	[eV]
Nc :	2.8e25	[/m^3]
Nv :	1.0e25	[/m^3]
mu_n :	1.0e-2	[m^2/Vs]
mu_p :	1.0e-2	[m^2/Vs]
K_rad :	0	[m^3/s]
Na(uniform) :	1.0e22	[/m^3]
Nd(uniform) :	0	[/m^3]

srhrecombination

type : neutral ( 1 level(s) )
energy distribution : single
Reference for defect energy :  0 ; 0 = above EV
Ekar :  0.1000 [eV]
Nt(uniform) :	1.0e19	[/m^3]
leveltype : neutral	
sigma_n :  1.000e-19	[m^2]
sigma_p :  1.000e-19	[m^2]
Et :   0.560	[eV]

layer

name : n
d :  1.000e-06 [m]
v_th_n :	1.0e5	[m/s]
v_th_p :	1.0e5	[m/s]
eps :	11.9	[-]
chi :	4.05	[eV]
Eg :	1.12	[eV]
Nc :	2.8e25	[/m^3]
Nv :	1.0e25	[/m^3]
mu_n :	1.0e-2	[m^2/Vs]
mu_p :	1.0e-2	[m^2/Vs]
K_rad :	0	[m^3/s]
Na(uniform) :	0	[/m^3]
Nd(uniform) :	1.0e23	[/m^3]

front contact

flatband : 1
recalculate : 1
Sn :  1.000e+05 [m/s]
Sp :  0.000e+00 [m/s]

working point

illuminated from : right
)";

class ScriptDefectSweep : public programrun::ProgramDirectory {};

TEST_F(ScriptDefectSweep, OpenCircuitVoltageFallsWithTheDefectDensity) {
    programrun::WriteAll(dir_ / "def" / "pn.def", kCell);
    std::string script =
        "action iv.startV 0\n"
        "action iv.stopV 1.0\n"
        "action iv.points 21\n"
        "action iv.checkaction 1\n"
        "action cv.checkaction 0\n"
        "action cf.checkaction 0\n"
        "action qe.checkaction 0\n"
        "action light\n";
    for (const char* density : {"1e13", "1e14", "1e15"})
        script += std::string("set layer1.defect1.Ntotal ") + density + "\ncalculate\n";
    script += "save result.iv sweep.iv\nset quitscript.quitveldo\n";
    programrun::WriteAll(dir_ / "script" / "sweep.script", script);
    ASSERT_EQ(0, RunWithDeadline("pn.def sweep.script", 240)) << errors_;

    const std::string text = programrun::ReadAll(dir_ / "results" / "sweep.iv");
    const programrun::ResultFile file = programrun::ReadIVFile(text);
    std::vector<double> voc;
    for (std::size_t i = 0; i < file.blocks.size(); ++i) {
        if (file.dark[i]) continue;
        ASSERT_EQ(1u, file.blocks[i].parameters.count("Voc")) << text.substr(0, 2000);
        voc.push_back(file.blocks[i].parameters.at("Voc"));
    }
    ASSERT_EQ(3u, voc.size()) << text.substr(0, 2000);
    const double kTln10 = 8.617333e-5 * 300.0 * std::log(10.0);
    for (std::size_t i = 0; i < voc.size(); ++i) {
        EXPECT_TRUE(std::isfinite(voc[i]));
        EXPECT_GT(voc[i], 0.3) << i;
        EXPECT_LT(voc[i], 1.12) << i;
    }
    for (std::size_t i = 1; i < voc.size(); ++i) {
        const double drop = voc[i - 1] - voc[i];
        EXPECT_GT(drop, 0.8 * kTln10) << i << ": " << voc[i - 1] << " -> " << voc[i];
        EXPECT_LT(drop, 2.2 * kTln10) << i << ": " << voc[i - 1] << " -> " << voc[i];
    }
}

}  // namespace
