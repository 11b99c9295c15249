// The whole chain as a user drives it: a definition file written in the program's own format, a
// script, `veldo --headless cell.def script`, and the I-V result file, checked against the closed-
// form theory of an abrupt silicon-like p-n junction with one midgap recombination level (see
// junction_theory.h): dark diffusion and depletion-region currents of short and long bases, the
// collection of a uniform generation and of Beer-Lambert absorption of the shipped spectrum, the
// open-circuit voltage, the units and signs of the result file and the reference lines of the
// definition file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/validation/cell_text.h"
#include "tests/validation/junction_theory.h"

namespace {

namespace fs = std::filesystem;
using junction::Cell;
using junction::DefinitionText;
using junction::Diode;
using junction::Number;
using programrun::Block;
using programrun::ReadAll;
using programrun::ReadIVFile;
using programrun::ResultFile;
using programrun::WriteAll;

// Columns of a data line of the I-V file.
constexpr int kV = 0, kJ = 1, kJgen = 3;

// The theory's diode for a cell of the file.
Diode TheoryOf(const Cell& c, double T = 300.0) {
    Diode d;
    d.T = T;
    d.base = c.base * 100.0;
    d.emitter = c.emitter * 100.0;
    d.sigma = c.sigma * 1e4;
    d.Sback = c.pContactSn * 100.0;
    d.Sfront = c.nContactSp * 100.0;
    return d;
}

// Script lines of an I-V sweep from 0 V to `stop` in `points` points.
std::string Sweep(double stop, int points) {
    return "action iv.startV 0\naction iv.stopV " + Number(stop) + "\naction iv.points " + std::to_string(points) +
           "\naction iv.checkaction 1\naction cv.checkaction 0\naction cf.checkaction 0\naction qe.checkaction 0\n";
}

// Local ideality between two points of a curve.
double Ideality(double V1, double J1, double V2, double J2, double kT) { return (V2 - V1) / (kT * std::log(J2 / J1)); }

class DiodeAgainstTheory : public programrun::ProgramDirectory {
protected:
    // Writes the cell and the script, runs them and reads the result file the script saves.
    ResultFile RunCell(const Cell& cell, const std::string& script) {
        WriteAll(dir_ / "def" / "cell.def", DefinitionText(cell));
        WriteAll(dir_ / "script" / "run.script", script + "save result.iv run.iv\nset quitscript.quitveldo\n");
        EXPECT_EQ(0, Run("cell.def run.script")) << errors_;
        return ReadIVFile(ReadAll(dir_ / "results" / "run.iv"));
    }
    // Writes the cells as <name>.def and runs one script that sets up with `before`, then loads and
    // calculates each cell in turn; reads the result file that holds all the calculations.
    ResultFile RunCells(const std::vector<std::pair<std::string, Cell>>& cells, const std::string& before) {
        std::string script = before;
        for (const auto& [name, cell] : cells) {
            WriteAll(dir_ / "def" / (name + ".def"), DefinitionText(cell));
            script += "load definition " + name + ".def\ncalculate\n";
        }
        WriteAll(dir_ / "script" / "run.script", script + "save result.iv run.iv\nset quitscript.quitveldo\n");
        EXPECT_EQ(0, Run("run.script")) << errors_;
        return ReadIVFile(ReadAll(dir_ / "results" / "run.iv"));
    }
    // The dark current of the theory at terminal voltage V with the base's series resistance
    // (Ohm cm2) taken off the junction: J (A/cm2) such that J = Jdark(V - J R).
    static double DarkWithBaseResistance(const Diode& d, double V) {
        const double R = d.base / (junction::q * d.NA * d.mup * std::sqrt(d.t()));
        double lo = 0.0, hi = d.Jdark(V);
        for (int i = 0; i < 100; ++i) {
            const double mid = 0.5 * (lo + hi);
            (d.Jdark(V - mid * R) > mid ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    }
};

struct DarkCase {
    const char* name;
    double base;       // m
    double sigma;      // m2
    double from, to;   // V: the range where the diffusion current is compared (ideality 1)
    double tolerance;  // relative
    double T = 300.0;  // K
};

class DarkDiode : public DiodeAgainstTheory, public ::testing::WithParamInterface<DarkCase> {};

// Short base (5 um << Ln = 59 um) and long base (150 um = 2.5 Ln) with ohmic contacts, tau = 1e-6 s:
// where the diffusion current dominates, the file's current follows q ni^2 (Dn/NA Ln coth(W/Ln) +
// emitter) (exp(V/kT) - 1) plus the small depletion-region term within a percent. Above the
// range the long base's own resistance, with the base's minority current sharing the flow, is no
// longer a plain series resistance; below it the depletion approximation limits the theory. At
// 350 K the flat-band contacts, ni, the diffusion constants and the lifetime follow the model's
// temperature laws (see junction_theory.h).
TEST_P(DarkDiode, CurrentFollowsTheDiffusionTheory) {
    const DarkCase& c = GetParam();
    Cell cell;
    cell.base = c.base;
    cell.sigma = c.sigma;
    const std::string temperature = "action workingpoint.temperature " + Number(c.T) + "\n";
    const ResultFile file = RunCell(cell, Sweep(0.6, 31) + temperature + "action dark\ncalculate\n");
    ASSERT_EQ(1u, file.blocks.size());
    ASSERT_TRUE(file.dark[0]);
    const Block& dark = file.blocks[0];
    ASSERT_EQ(31u, dark.rows.size());
    const Diode d = TheoryOf(cell, c.T);
    EXPECT_NEAR(d.tau() * std::sqrt(d.t()), 1e-6, 1e-12);
    EXPECT_EQ(0.0, dark.rows[0][kJ]);
    int compared = 0;
    for (std::size_t i = 0; i + 1 < dark.rows.size(); ++i) {
        const double V = dark.rows[i][kV];
        if (V < c.from - 1e-9 || V > c.to + 1e-9) continue;
        const double theory = 1e3 * DarkWithBaseResistance(d, V);  // mA/cm2
        EXPECT_NEAR(dark.rows[i][kJ] / theory, 1.0, c.tolerance) << "at " << V << " V";
        // Ideality: the file's slope against the theory's over the same step.
        const double V2 = dark.rows[i + 1][kV];
        const double nFile = Ideality(V, dark.rows[i][kJ], V2, dark.rows[i + 1][kJ], d.kT());
        const double nTheory = Ideality(V, theory, V2, 1e3 * DarkWithBaseResistance(d, V2), d.kT());
        EXPECT_NEAR(nFile, nTheory, 0.01) << "at " << V << " V";
        EXPECT_LT(nFile, 1.12) << "at " << V << " V";
        ++compared;
    }
    EXPECT_GE(compared, 6);
}

INSTANTIATE_TEST_SUITE_P(Bases, DarkDiode,
                         ::testing::Values(DarkCase{"ShortBase", 5e-6, 1e-19, 0.30, 0.56, 0.015},
                                           DarkCase{"LongBase", 150e-6, 1e-19, 0.36, 0.56, 0.015},
                                           DarkCase{"ShortBaseAt350K", 5e-6, 1e-19, 0.20, 0.46, 0.015, 350.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// tau = 1e-8 s: at low bias the recombination in the depletion region dominates, with an ideality
// between 1.5 and 2. The theory integrates the midgap rate over the depletion-approximation
// potential, which holds to several percent only (the carrier tails at the depletion edges are
// cut off), hence the tolerance.
TEST_F(DiodeAgainstTheory, DepletionRegionRecombinationAtLowBias) {
    Cell cell;
    cell.base = 30e-6;
    cell.sigma = 1e-17;
    const ResultFile file = RunCell(cell, Sweep(0.3, 16) + "action dark\ncalculate\n");
    ASSERT_EQ(1u, file.blocks.size());
    const Block& dark = file.blocks[0];
    ASSERT_EQ(16u, dark.rows.size());
    const Diode d = TheoryOf(cell);
    EXPECT_NEAR(d.tau(), 1e-8, 1e-14);
    for (std::size_t i = 5; i + 1 < dark.rows.size(); ++i) {  // 0.1 V to 0.3 V
        const double V = dark.rows[i][kV];
        const double theory = 1e3 * d.Jdark(V);
        ASSERT_GT(d.Jdepletion(V), 0.8 * d.Jdark(V)) << "the depletion term dominates";
        EXPECT_NEAR(dark.rows[i][kJ] / theory, 1.0, 0.10) << "at " << V << " V";
        const double V2 = dark.rows[i + 1][kV];
        const double nFile = Ideality(V, dark.rows[i][kJ], V2, dark.rows[i + 1][kJ], d.kT());
        const double nTheory = Ideality(V, theory, V2, 1e3 * d.Jdark(V2), d.kT());
        EXPECT_NEAR(nFile, nTheory, 0.05) << "at " << V << " V";
        EXPECT_GT(nFile, 1.5) << "at " << V << " V";
    }
}

// Radiative and Auger recombination alone, both contacts reflecting minority carriers: with flat
// quasi-Fermi levels n p = ni^2 exp(V/kT) everywhere, so the radiative current is q B ni^2 (exp(V/kT) - 1)
// d and the Auger current q (Cp NA d_p + Cn ND d_n) ni^2 (exp(V/kT) - 1) where the quasi-neutral
// regions hold the majority density. The units of the file (m3/s, m6/s) reach the solver. The
// minority current across the base lowers n p by about 0.4 % at its far end (0.2 % on average);
// the depletion region, with fewer majority carriers, recombines less by Auger (2 % at 0.4 V).
// The recombination columns of the file hold the integrals of the rates; the total current equals
// them.
TEST_F(DiodeAgainstTheory, RadiativeAndAugerRecombination) {
    Cell radiative;
    radiative.srh = false;
    radiative.pContactSn = 0.0;
    radiative.nContactSp = 0.0;
    radiative.Krad = 1e-16;
    Cell auger = radiative;
    auger.Krad = 0.0;
    auger.auger = 1e-42;
    const ResultFile file = RunCells({{"radiative", radiative}, {"auger", auger}}, Sweep(0.6, 7) + "action dark\n");
    ASSERT_EQ(2u, file.blocks.size());
    const Diode d = TheoryOf(radiative);
    constexpr int kRadiative = 9, kAuger = 10;
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "radiative" : "Auger");
        const Block& b = file.blocks[static_cast<std::size_t>(kind)];
        ASSERT_EQ(7u, b.rows.size());
        ASSERT_GE(b.rows[0].size(), 11u);
        for (const auto& row : b.rows) {
            const double V = row[kV];
            if (V < (kind == 0 ? 0.19 : 0.39)) continue;
            const double excess = d.ni2() * std::expm1(V / d.kT());
            const double theory = kind == 0 ? 1e3 * junction::q * 1e-10 * excess * (d.base + d.emitter)
                                            : 1e3 * junction::q * 1e-30 * excess * (d.NA * d.base + d.ND * d.emitter);
            const double recombination = row[kind == 0 ? kRadiative : kAuger];
            EXPECT_NEAR(recombination / theory, 1.0, kind == 0 ? 0.005 : 0.03) << "at " << V << " V";
            // The terminal current carries the recombination, to the precision of the converged
            // majority-carrier quasi-Fermi levels (about 1e-8 mA/cm2 here).
            EXPECT_NEAR(row[kJ], recombination, 1e-7 + 1e-3 * recombination) << "at " << V << " V";
        }
    }
}

// A radiative-only diode in the dark from -0.2 to 0.6 V: a p base of 70 um (NA 1e17 cm^-3) and an
// n emitter of 10 um (ND 1e18 cm^-3), K 1e-10 cm3/s, contacts of minority-carrier recombination
// velocity 1e7 m/s. Near and below 0 V the current is far smaller than the majority-carrier fluxes
// across the mesh intervals, yet the file's current follows the closed form at every voltage:
// q K ni^2 (Ln f(dp/Ln) + Lp f(dn/Lp) + W) (exp(V/kT) - 1). In a quasi-neutral region the radiative
// rate is linear in the minority excess, K N (n - n0) in the base, so the minority carriers diffuse
// with the lifetime 1/(K N) (Ln 18.7 um, Lp 3.4 um) and Dn / (NA Ln) = K Ln; f is the geometry
// factor of a region of width w between the depletion edge and a contact of velocity S, (a cosh +
// sinh) / (a sinh + cosh) of w / L with a = S L / D, within 1e-4 of coth here. Across the depletion
// region the quasi-Fermi levels are flat, so n p - ni^2 = ni^2 (exp(V/kT) - 1) and the region adds
// q K ni^2 W. The cell keeps the closed form honest to well below 0.5 %: both regions are several
// diffusion lengths long, so f hardly depends on where the depletion edges lie; W (0.07 to 0.13 um)
// is 0.5 % of the sum, so the depletion approximation's width suffices; at 0.6 V the current of
// 20 mA/cm2 drops 2e-5 V over the base, and the base stays at low injection (n 6e12 cm^-3).
TEST_F(DiodeAgainstTheory, RadiativeDiodeCurrentAtTheRoundingFloor) {
    Cell radiative;
    radiative.srh = false;
    radiative.Krad = 1e-16;
    const double base = 70e-6, emitter = 10e-6;  // m
    const std::string definition = "> radiative-only p-n junction\n" +
                                   junction::ContactText("back contact", radiative.pContactSn, 1e7) +
                                   junction::LayerText("base", base, 1e23, 0.0, radiative) +
                                   junction::LayerText("emitter", emitter, 0.0, 1e24, radiative) +
                                   junction::ContactText("front contact", 1e7, radiative.nContactSp) +
                                   "working point\n\nilluminated from : right\n";
    WriteAll(dir_ / "def" / "cell.def", definition);
    WriteAll(dir_ / "script" / "run.script",
             "action iv.startV -0.2\naction iv.stopV 0.6\naction iv.points 17\naction iv.checkaction 1\n"
             "action cv.checkaction 0\naction cf.checkaction 0\naction qe.checkaction 0\naction dark\ncalculate\n"
             "save result.iv run.iv\nset quitscript.quitveldo\n");
    ASSERT_EQ(0, Run("cell.def run.script")) << errors_;
    const ResultFile file = ReadIVFile(ReadAll(dir_ / "results" / "run.iv"));
    ASSERT_EQ(1u, file.blocks.size());
    const Block& dark = file.blocks[0];
    ASSERT_EQ(17u, dark.rows.size());

    Diode d;  // the program's constants, ni and depletion widths (cm)
    d.NA = 1e17;
    d.ND = 1e18;
    const double K = 1e-10;                                                                 // cm3/s
    const double Ln = std::sqrt(d.Dn() / (K * d.NA)), Lp = std::sqrt(d.Dp() / (K * d.ND));  // cm
    ASSERT_NEAR(Ln, 18.7e-4, 0.1e-4);
    ASSERT_NEAR(Lp, 3.4e-4, 0.1e-4);
    const auto theory = [&](double V) {  // mA/cm2
        const double baseTerm = Diode::Shape(d.Dn(), Ln, 1e2 * base - d.xp(V), 1e2 * radiative.pContactSn) / d.NA;
        const double emitterTerm = Diode::Shape(d.Dp(), Lp, 1e2 * emitter - d.xn(V), 1e2 * radiative.nContactSp) / d.ND;
        return 1e3 * junction::q * d.ni2() * (baseTerm + emitterTerm + K * d.W(V)) * std::expm1(V / d.kT());
    };
    for (const auto& row : dark.rows) {
        const double V = row[kV];
        if (std::fabs(V) < 1e-9) {
            EXPECT_NEAR(row[kJ], 0.0, 1e-3 * std::fabs(theory(0.05))) << "equilibrium";
            continue;
        }
        EXPECT_NEAR(row[kJ] / theory(V), 1.0, 0.005) << "at " << V << " V: " << row[kJ] << " mA/cm2";
    }
}

// Radiative-only diodes in the dark, -0.2 to 0.6 V in the diode's forward sense, each swept from
// three starts: -0.2 V upward, 0 V both ways and 0.6 V downward. Near and below 0 V the current is far
// below the majority-carrier fluxes across the mesh intervals (down to 1e-17 mA/cm2 in the short
// base), and there it is the current of the carrier balance; every point follows the closed form
// q K ni^2 (Ln f_n + Lp f_p + W)(exp(V/kT) - 1) within 0.5 % whatever the start, and the three sweeps
// give the same numbers. f is the geometry factor of a quasi-neutral region between the depletion
// edge and its contact (see RadiativeDiodeCurrentAtTheRoundingFloor).
struct RadiativeDiode {
    const char* name;
    double sign;                // the file's voltage and current per forward volt and forward current
    double NA, ND;              // cm^-3
    double Eg, Nc, Nv;          // eV, cm^-3
    double mun, mup, epsr;      // cm2/Vs
    double dp, dn;              // cm: p and n region
    double Sp_contact, Sn_contact;  // cm/s: minority velocity at the n and at the p contact
    std::string definition;
};

std::string RadiativeLayer(const char* name, double d, double Na, double Nd, double Eg, double Nc, double Nv,
                           double mun, double mup, double epsr) {
    return "layer\n\nname : " + std::string(name) + "\nd : " + Number(d) +
           " [m]\nv_th_n : 1.0e5 [m/s]\nv_th_p : 1.0e5 [m/s]\neps : " + Number(epsr) + " [-]\nchi : 4.07 [eV]\nEg : " +
           Number(Eg) + " [eV]\nNc : " + Number(Nc) + " [/m^3]\nNv : " + Number(Nv) + " [/m^3]\nmu_n : " + Number(mun) +
           " [m^2/Vs]\nmu_p : " + Number(mup) +
           " [m^2/Vs]\nK_rad : 1.0e-16 [m^3/s]\nc_n_auger : 0 [m^6/s]\nc_p_auger : 0 [m^6/s]\nNa(uniform) : " +
           Number(Na) + " [/m^3]\nNd(uniform) : " + Number(Nd) + " [/m^3]\n\n";
}

RadiativeDiode LongBase() {
    RadiativeDiode d{"LongBasePN", 1.0, 1e17, 1e18, 1.12, 2.8e19, 1.04e19, 1350.0, 450.0, 11.9, 70e-4, 10e-4, 1e9, 1e9, ""};
    d.definition = "> radiative-only p-n junction, long base\n" + junction::ContactText("back contact", 1e7, 1e7) +
                   RadiativeLayer("base", 70e-6, 1e23, 0.0, 1.12, 2.8e25, 1.04e25, 0.135, 0.045, 11.9) +
                   RadiativeLayer("emitter", 10e-6, 0.0, 1e24, 1.12, 2.8e25, 1.04e25, 0.135, 0.045, 11.9) +
                   junction::ContactText("front contact", 1e7, 1e7) + "working point\n\nilluminated from : right\n";
    return d;
}

// n base of 3 um at the left contact, which reflects holes (Sp 1 m/s), p+ emitter of 2 um: the voltage
// is applied to the n side, so the forward sense is the negative voltage.
RadiativeDiode ShortBase() {
    RadiativeDiode d{"ShortBaseNP", -1.0, 1e18, 1e17, 1.42, 2e18, 2e18, 400.0, 100.0, 12.9, 2e-4, 3e-4, 1e2, 1e9, ""};
    d.definition = "> radiative-only n-p junction, short base with a reflecting back contact\n" +
                   junction::ContactText("back contact", 1e7, 1.0) +
                   RadiativeLayer("n-base", 3e-6, 0.0, 1e23, 1.42, 2e24, 2e24, 0.04, 0.01, 12.9) +
                   RadiativeLayer("p-emitter", 2e-6, 1e24, 0.0, 1.42, 2e24, 2e24, 0.04, 0.01, 12.9) +
                   junction::ContactText("front contact", 1e7, 1e7) +
                   "working point\n\nilluminated from : right\nvoltage V applied to : -1 (+1: right contact; -1: left "
                   "contact)\n";
    return d;
}

class RadiativeDiodeSweeps : public DiodeAgainstTheory, public ::testing::WithParamInterface<RadiativeDiode> {};

TEST_P(RadiativeDiodeSweeps, FollowTheClosedFormFromEveryStart) {
    const RadiativeDiode& c = GetParam();
    WriteAll(dir_ / "def" / "cell.def", c.definition);
    // Forward-sense start and stop voltages of the sweeps, 0.05 V apart.
    const std::vector<std::pair<double, double>> sweeps = {{-0.2, 0.6}, {0.0, 0.6}, {0.0, -0.2}, {0.6, -0.2}};
    std::string script;
    for (const auto& [from, to] : sweeps)
        script += "action iv.startV " + Number(c.sign * from) + "\naction iv.stopV " + Number(c.sign * to) +
                  "\naction iv.points " + std::to_string(1 + static_cast<int>(std::lround(std::fabs(to - from) / 0.05))) +
                  "\naction iv.checkaction 1\naction iv.continueafterVoc\naction cv.checkaction 0\n"
                  "action cf.checkaction 0\naction qe.checkaction 0\naction dark\ncalculate\n";
    WriteAll(dir_ / "script" / "run.script", script + "save result.iv run.iv\nset quitscript.quitveldo\n");
    ASSERT_EQ(0, Run("cell.def run.script")) << errors_;
    const ResultFile file = ReadIVFile(ReadAll(dir_ / "results" / "run.iv"));
    ASSERT_EQ(sweeps.size(), file.blocks.size());

    // The closed form, cm and cgs units, with the program's constants.
    const double q = junction::q, kT = 0.0259, K = 1e-10;  // cm3/s
    const double ni2 = c.Nc * c.Nv * std::exp(-c.Eg / kT);
    const double Dn = c.mun * kT, Dp = c.mup * kT;
    const double Ln = std::sqrt(Dn / (K * c.NA)), Lp = std::sqrt(Dp / (K * c.ND));
    const double eps = c.epsr * junction::eps0, Vbi = kT * std::log(c.NA * c.ND / ni2);
    const auto theory = [&](double V) {  // mA/cm2, forward sense
        const double W = std::sqrt(2.0 * eps * (Vbi - V) * (1.0 / c.NA + 1.0 / c.ND) / q);
        const double xp = W * c.ND / (c.NA + c.ND), xn = W * c.NA / (c.NA + c.ND);
        return 1e3 * q * ni2 *
               (Diode::Shape(Dn, Ln, c.dp - xp, c.Sn_contact) / c.NA + Diode::Shape(Dp, Lp, c.dn - xn, c.Sp_contact) / c.ND +
                K * W) *
               std::expm1(V / kT);
    };
    std::map<long, double> first;  // mV -> current of the first sweep that has the point
    int compared = 0;
    for (std::size_t b = 0; b < file.blocks.size(); ++b) {
        SCOPED_TRACE("sweep " + std::to_string(b));
        for (const auto& row : file.blocks[b].rows) {
            const double V = c.sign * row[kV], J = c.sign * row[kJ];
            const long mV = std::lround(1e3 * V);
            if (mV == 0) {
                EXPECT_NEAR(J, 0.0, 1e-3 * std::fabs(theory(0.05))) << "equilibrium";
                continue;
            }
            EXPECT_NEAR(J / theory(V), 1.0, 0.005) << "at " << V << " V: " << J << " mA/cm2";
            const auto [at, added] = first.emplace(mV, J);
            if (!added) {
                EXPECT_NEAR(J, at->second, 1e-6 * std::fabs(at->second)) << "at " << V << " V";
            }
            ++compared;
        }
    }
    EXPECT_GE(compared, 30);
}

INSTANTIATE_TEST_SUITE_P(Orientations, RadiativeDiodeSweeps, ::testing::Values(LongBase(), ShortBase()),
                         [](const auto& info) { return std::string(info.param.name); });

// A radiative-only n-p diode under reverse bias, 0.2 to 0.86 V: a thin n+ emitter (0.5 um, ND 1e18
// cm^-3) at the left contact, where the voltage is applied, on a p base of 69.5 um (NA 1e16), both
// contacts at 1e5 m/s for either carrier. The saturation current, some 2e-10 mA/cm2, lies many
// orders below the majority-carrier fluxes of the mesh intervals, whose levels stand up to 33 kT
// from zero, so that the node currents are noise and the written current must be the carrier
// balance's. It follows the closed form q K ni^2 (Ln f_n + Lp f_p + W) (1 - exp(-V/kT)) within
// 0.5 % at every point (f as in RadiativeDiodeCurrentAtTheRoundingFloor; both regions are long
// against the depletion width of 0.35 to 0.44 um, which adds 2 %).
TEST_F(DiodeAgainstTheory, ReverseSaturationCurrentFarBelowTheMajorityFluxes) {
    const double Nc = 2.2e18, Nv = 1.8e19, mun = 100.0, mup = 25.0, epsr = 10.0;  // cm^-3, cm2/Vs
    const double NA = 1e16, ND = 1e18, dp = 69.5e-4, dn = 0.5e-4, S = 1e7;      // cm^-3, cm, cm/s
    WriteAll(dir_ / "def" / "cell.def",
             "> radiative-only n-p diode under reverse bias\n" + junction::ContactText("back contact", 1e5, 1e5) +
                 RadiativeLayer("emitter", 1e-2 * dn, 0.0, 1e6 * ND, 1.12, 1e6 * Nc, 1e6 * Nv, 1e-4 * mun, 1e-4 * mup,
                                epsr) +
                 RadiativeLayer("base", 1e-2 * dp, 1e6 * NA, 0.0, 1.12, 1e6 * Nc, 1e6 * Nv, 1e-4 * mun, 1e-4 * mup,
                                epsr) +
                 junction::ContactText("front contact", 1e5, 1e5) + "working point\n\nilluminated from : right\n");
    WriteAll(dir_ / "script" / "run.script",
             "action iv.startV 0.2\naction iv.stopV 0.86\naction iv.points 34\naction iv.checkaction 1\n"
             "action cv.checkaction 0\naction cf.checkaction 0\naction qe.checkaction 0\naction dark\ncalculate\n"
             "save result.iv run.iv\nset quitscript.quitveldo\n");
    ASSERT_EQ(0, Run("cell.def run.script")) << errors_;
    const ResultFile file = ReadIVFile(ReadAll(dir_ / "results" / "run.iv"));
    ASSERT_EQ(1u, file.blocks.size());
    ASSERT_EQ(34u, file.blocks[0].rows.size());

    const double q = junction::q, kT = 0.0259, K = 1e-10;  // cm3/s
    const double ni2 = Nc * Nv * std::exp(-1.12 / kT);
    const double Dn = mun * kT, Dp = mup * kT;
    const double Ln = std::sqrt(Dn / (K * NA)), Lp = std::sqrt(Dp / (K * ND));
    const double eps = epsr * junction::eps0, Vbi = kT * std::log(NA * ND / ni2);
    const auto theory = [&](double V) {  // mA/cm2 entering the left (n) contact at reverse bias V
        const double W = std::sqrt(2.0 * eps * (Vbi + V) * (1.0 / NA + 1.0 / ND) / q);
        const double xp = W * ND / (NA + ND), xn = W * NA / (NA + ND);
        return 1e3 * q * ni2 * (Diode::Shape(Dn, Ln, dp - xp, S) / NA + Diode::Shape(Dp, Lp, dn - xn, S) / ND + K * W) *
               -std::expm1(-V / kT);
    };
    for (const auto& row : file.blocks[0].rows) {
        const double V = row[kV];
        EXPECT_NEAR(row[kJ] / theory(V), 1.0, 0.005) << "at " << V << " V: " << row[kJ] << " mA/cm2";
    }
}

// A uniform generation over the whole cell from a G(x) file, both contacts reflecting minority
// carriers: the generation column is q G d, the short-circuit current q G (W + Ln tanh + Lp tanh),
// the lit curve is the dark curve shifted by Jsc, and Voc is where the dark current equals Jsc.
// Thicknesses 5 and 10 um: the thickness of the file reaches the solver.
class UniformGeneration : public DiodeAgainstTheory, public ::testing::WithParamInterface<double> {};

TEST_P(UniformGeneration, ShortCircuitCurrentAndOpenCircuitVoltage) {
    Cell cell;
    cell.base = GetParam();
    cell.pContactSn = 0.0;
    cell.nContactSp = 0.0;
    const double G = 1e27;  // 1/(m3 s)
    WriteAll(dir_ / "generation" / "uniform.gen", "x (um)\tG (1/m3s)\n0\t1e27\n20\t1e27\n");
    // Dark, under G, under G attenuated to 10 %.
    const std::string script = Sweep(0.7, 71) +
                               "action dark\ncalculate\naction generationfile uniform.gen\n"
                               "action light\ncalculate\naction generationfromfile.attenuation 10\ncalculate\n";
    const ResultFile file = RunCell(cell, script);
    ASSERT_EQ(3u, file.blocks.size());
    ASSERT_TRUE(file.dark[0]);
    ASSERT_FALSE(file.dark[1]);
    ASSERT_FALSE(file.dark[2]);
    const Diode d = TheoryOf(cell);
    const double thickness = cell.base + cell.emitter;
    const double qGd = 1.602e-19 * G * thickness / 10.0;  // mA/cm2
    const double gCm = G * 1e-6;                          // 1/(cm3 s)

    for (int lit : {1, 2}) {
        SCOPED_TRACE(lit == 1 ? "full generation" : "generation at 10 %");
        const Block& b = file.blocks[static_cast<std::size_t>(lit)];
        const double share = lit == 1 ? 1.0 : 0.1;
        ASSERT_EQ(71u, b.rows.size());
        // Units: the generation current is in mA/cm2 and holds the whole thickness.
        EXPECT_NEAR(b.rows[0][kJgen] / (share * qGd), 1.0, 1e-6);
        // Signs: the cell delivers current at 0 V (negative in the consumer convention); the
        // parameter lines give Jsc as a magnitude.
        ASSERT_LT(b.rows[0][kJ], 0.0);
        ASSERT_EQ(1u, b.parameters.count("Jsc"));
        EXPECT_NEAR(b.parameters.at("Jsc"), -b.rows[0][kJ], 1e-6 * share * qGd);
        const double jsc = 1e3 * d.JscUniform(share * gCm);
        EXPECT_NEAR(b.parameters.at("Jsc") / jsc, 1.0, 2e-3);
        EXPECT_GT(b.parameters.at("Jsc") / (share * qGd), 0.99);
    }

    // Low injection at 10 %: Voc where the dark current (diffusion and depletion terms) equals Jsc,
    // and the lit curve is the dark curve minus Jsc up to Voc (superposition).
    const Block& dark = file.blocks[0];
    const Block& tenth = file.blocks[2];
    const double jsc = tenth.parameters.at("Jsc");
    ASSERT_EQ(1u, tenth.parameters.count("Voc"));
    EXPECT_NEAR(tenth.parameters.at("Voc"), d.Voc(1e-3 * jsc), 0.002);
    for (std::size_t i = 0; i < dark.rows.size(); ++i) {
        if (dark.rows[i][kV] > tenth.parameters.at("Voc")) break;
        EXPECT_NEAR(tenth.rows[i][kJ], dark.rows[i][kJ] - jsc, 0.01 * jsc) << "at " << dark.rows[i][kV] << " V";
    }
    // Fill factor against the empirical ideal-diode form, a sanity check only.
    const double voc = tenth.parameters.at("Voc") / d.kT();
    const double ffIdeal = 100.0 * (voc - std::log(voc + 0.72)) / (voc + 1.0);
    ASSERT_EQ(1u, tenth.parameters.count("FF"));
    EXPECT_NEAR(tenth.parameters.at("FF"), ffIdeal, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Thicknesses, UniformGeneration, ::testing::Values(5e-6, 10e-6), [](const auto& info) {
    return info.param < 7e-6 ? std::string("Base5um") : std::string("Base10um");
});

// Positions in a G(x) file count from the left contact whatever the side of illumination: a
// generation in the first micrometre only (the base, at the reflecting p contact) gives the same
// generation and short-circuit current lit from either side, q G 1 um collected with the base's
// collection probability.
TEST_F(DiodeAgainstTheory, GenerationFilePositionsFromTheLeftContact) {
    Cell cell;
    cell.pContactSn = 0.0;
    cell.nContactSp = 0.0;
    WriteAll(dir_ / "generation" / "step.gen", "0\t1e27\n1\t1e27\n1.001\t0\n20\t0\n");
    const std::string script = Sweep(0.1, 2) +
                               "action generationfile step.gen\naction light\n"
                               "action illumination.fromright\ncalculate\naction illumination.fromleft\ncalculate\n";
    const ResultFile file = RunCell(cell, script);
    ASSERT_EQ(2u, file.blocks.size());
    const Diode d = TheoryOf(cell);
    const double G = 1e21;           // 1/(cm3 s)
    const double depth = 1.0005e-4;  // cm: 1 um and half the 1 nm ramp
    double collected = 0.0;
    const int steps = 1000;
    for (int i = 0; i < steps; ++i) collected += G * depth / steps * d.Collection((i + 0.5) * depth / steps);
    for (const Block& b : file.blocks) {
        EXPECT_NEAR(b.rows[0][kJgen], 1e3 * junction::q * G * depth, 1e-6 * b.rows[0][kJgen]);
        EXPECT_NEAR(b.parameters.at("Jsc") / (1e3 * junction::q * collected), 1.0, 1e-3);
    }
}

// A G(x) file that repeats a position three times inside the 0.2 um emitter (layer 2) describes the
// same uniform generation: the repeated positions give one mesh node, the cell calculates, and the
// generation column is q G d and the short-circuit current that of the uniform theory.
TEST_F(DiodeAgainstTheory, GenerationFileRepeatingAPosition) {
    Cell cell;
    cell.pContactSn = 0.0;
    cell.nContactSp = 0.0;
    WriteAll(dir_ / "generation" / "repeated.gen", "0\t1e27\n5.1\t1e27\n5.1\t1e27\n5.1\t1e27\n20\t1e27\n");
    const ResultFile file =
        RunCell(cell, Sweep(0.1, 2) + "action generationfile repeated.gen\naction light\ncalculate\n");
    ASSERT_EQ(1u, file.blocks.size());
    const Block& b = file.blocks[0];
    const Diode d = TheoryOf(cell);
    const double G = 1e27;                                                 // 1/(m3 s)
    const double qGd = 1.602e-19 * G * (cell.base + cell.emitter) / 10.0;  // mA/cm2
    ASSERT_FALSE(b.rows.empty());
    EXPECT_NEAR(b.rows[0][kJgen] / qGd, 1.0, 1e-6);
    ASSERT_EQ(1u, b.parameters.count("Jsc"));
    EXPECT_NEAR(b.parameters.at("Jsc") / (1e3 * d.JscUniform(G * 1e-6)), 1.0, 2e-3);
}

// The absorption of both layers in the Beer-Lambert checks: alpha(lambda) = 1e7 exp(-(lambda - 250 nm)/120 nm)
// 1/m, written as an absorption file (exact under the logarithmic interpolation of its table).
double Alpha(double lambda) { return 1e7 * std::exp(-(lambda - 250.0) / 120.0); }

std::string AbsorptionTable() {
    std::string table = "wavelength (nm)\tabsorption (1/m)\n";
    for (double l = 200.0; l <= 4500.0; l += 50.0) table += Number(l) + "\t" + Number(Alpha(l)) + "\n";
    return table;
}

// The photon flux of each band of a spectrum file (nm, 1/(m2 s)), with the program's photons per
// watt and nanometre.
std::vector<std::pair<double, double>> PhotonBands(const fs::path& spectrumFile) {
    std::vector<std::pair<double, double>> bands;
    std::istringstream spectrum(ReadAll(spectrumFile));
    for (std::string line; std::getline(spectrum, line);) {
        std::istringstream s(line);
        double lambda = 0.0, power = 0.0;
        if (s >> lambda >> power) bands.emplace_back(lambda, power * lambda * 5.035e15);
    }
    return bands;
}

constexpr double kMilliampPerPhoton = 1.602e-19 / 10.0;  // mA/cm2 per 1/(m2 s)

// Beer-Lambert absorption of the shipped AM1.5G spectrum, no reflection, reflecting minority
// contacts: the generation current is q sum Phi (1 - exp(-alpha d)), the short-circuit current the
// same with the collection probability of each depth, for light from the right and from the left.
TEST_F(DiodeAgainstTheory, SpectrumAbsorbedByBeerLambert) {
    WriteAll(dir_ / "absorption" / "expo.abs", AbsorptionTable());
    Cell cell;
    cell.pContactSn = 0.0;
    cell.nContactSp = 0.0;
    cell.absorption = "expo.abs";
    const std::string script = Sweep(0.1, 2) +
                               "action light\naction illumination.fromright\ncalculate\n"
                               "action illumination.fromleft\ncalculate\n";
    const ResultFile file = RunCell(cell, script);
    ASSERT_EQ(2u, file.blocks.size());
    const auto bands = PhotonBands(dir_ / "spectrum" / "AM1_5G 1 sun.spe");
    ASSERT_EQ(2002u, bands.size());
    const Diode d = TheoryOf(cell);
    const double thickness = cell.base + cell.emitter;  // m
    for (int side : {0, 1}) {
        SCOPED_TRACE(side == 0 ? "light from the right" : "light from the left");
        double absorbed = 0.0, collected = 0.0;  // 1/(m2 s)
        const int steps = 4000;
        for (const auto& [lambda, flux] : bands) {
            const double a = Alpha(lambda);
            absorbed += flux * -std::expm1(-a * thickness);
            const double h = thickness / steps;
            for (int i = 0; i < steps; ++i) {
                const double x = (i + 0.5) * h;                      // from the left contact
                const double depth = side == 0 ? thickness - x : x;  // from the illuminated contact
                // Exact integral of the absorption over the slice.
                const double slice = flux * std::exp(-a * (depth - 0.5 * h)) * -std::expm1(-a * h);
                collected += slice * d.Collection(100.0 * x);
            }
        }
        const Block& b = file.blocks[static_cast<std::size_t>(side)];
        EXPECT_NEAR(b.rows[0][kJgen] / (absorbed * kMilliampPerPhoton), 1.0, 3e-3);
        ASSERT_EQ(1u, b.parameters.count("Jsc"));
        EXPECT_NEAR(b.parameters.at("Jsc") / (collected * kMilliampPerPhoton), 1.0, 3e-3);
    }
}

// A G(x) file that steps at a position it repeats (1e27 m^-3 s^-1 up to 1 um, 0 beyond): the box of
// the node on the step receives the generation of its half below the step only, so the generation
// column is the ideal light current q G 1 um within 1e-6, and the total current is the recombination
// less that generation.
TEST_F(DiodeAgainstTheory, GenerationFileWithAStepGivesTheIdealLightCurrent) {
    Cell cell;
    cell.pContactSn = 0.0;
    cell.nContactSp = 0.0;
    WriteAll(dir_ / "generation" / "step.gen", "0\t1e27\n1\t1e27\n1\t0\n20\t0\n");
    const ResultFile file = RunCell(cell, Sweep(0.1, 2) + "action generationfile step.gen\naction light\ncalculate\n");
    ASSERT_EQ(1u, file.blocks.size());
    ASSERT_EQ(2u, file.blocks[0].rows.size());
    const double ideal = 1e3 * junction::q * 1e21 * 1e-4;  // mA/cm2: q G 1 um
    for (const auto& row : file.blocks[0].rows) {
        EXPECT_NEAR(row[kJgen], ideal, 1e-6 * ideal) << "at " << row[kV] << " V";
        EXPECT_NEAR(row[kJ], row[2] - row[kJgen], 1e-6 * ideal) << "at " << row[kV] << " V";
    }
}

// The (lambda, QE %) lines of a QE result file.
std::vector<std::pair<double, double>> ReadQE(const std::string& text) {
    std::vector<std::pair<double, double>> points;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        double lambda = 0.0, qe = 0.0, energy = 0.0;
        std::string rest;
        if (s >> lambda >> qe >> energy && !(s >> rest)) points.emplace_back(lambda, qe);
    }
    return points;
}

// A cell that collects every carrier (no recombination, contacts reflecting minority carriers) of
// 2 um, its front reflecting 10 %: the QE is the light it absorbs, (1 - R)(1 - exp(-alpha d)), to 0.05
// points at 400, 700 and 1000 nm and never above it, on the adaptive and on a fixed mesh (each box
// receives the photon flux entering it less the flux leaving it); and under a spectrum of those
// wavelengths (13 lines of 10 W/m2, 400 to 1000 nm) the short-circuit current is the sum of QE times
// the photon flux within 0.1 %.
class FullCollectionQE : public DiodeAgainstTheory, public ::testing::WithParamInterface<bool> {};

TEST_P(FullCollectionQE, IsTheAbsorbedFractionAndAddsUpToJsc) {
    const bool fixedMesh = GetParam();
    WriteAll(dir_ / "absorption" / "expo.abs", AbsorptionTable());
    std::string spectrum;
    for (int l = 400; l <= 1000; l += 50) spectrum += std::to_string(l) + "\t10\n";
    WriteAll(dir_ / "spectrum" / "lines.spe", spectrum);
    Cell cell;
    cell.srh = false;
    cell.base = 1.8e-6;
    cell.emitter = 0.2e-6;
    cell.pContactSn = 0.0;
    cell.nContactSp = 0.0;
    cell.absorption = "expo.abs";
    cell.nContactLines = "optical filter : reflection\nwavelength independent: 1\nfilter value:  1.0000000e-01\n";
    WriteAll(dir_ / "def" / "cell.def", DefinitionText(cell));
    const std::string script = std::string(fixedMesh ? "set numerical.recalculate_mesh 0\n" : "") +
                               "load definition cell.def\naction spectrum_defined.fromfile\naction spectrumfile lines.spe\n"
                               "action illumination.fromright\naction qe.startlambda 400\naction qe.stoplambda 1000\n"
                               "action qe.points 13\naction qe.checkaction 1\naction iv.checkaction 0\n"
                               "action cv.checkaction 0\naction cf.checkaction 0\naction dark\ncalculate\n"
                               "save result.qe run.qe\naction qe.checkaction 0\n" +
                               Sweep(0.1, 2) + "action light\ncalculate\nsave result.iv run.iv\nset quitscript.quitveldo\n";
    WriteAll(dir_ / "script" / "run.script", script);
    ASSERT_EQ(0, Run("run.script")) << errors_;
    const auto qe = ReadQE(ReadAll(dir_ / "results" / "run.qe"));
    ASSERT_EQ(13u, qe.size());
    double collected = 0.0;  // mA/cm2
    for (const auto& [lambda, value] : qe) {
        // The absorption as the table gives it (seven digits); the QE file holds seven digits too.
        const double absorbed = 90.0 * -std::expm1(-std::stod(Number(Alpha(lambda))) * 2e-6);
        if (std::lround(lambda) == 400 || std::lround(lambda) == 700 || std::lround(lambda) == 1000) {
            EXPECT_NEAR(value, absorbed, 0.05) << lambda << " nm";
            EXPECT_LE(value, absorbed * (1.0 + 5e-7)) << std::setprecision(10) << lambda << " nm: " << value
                                                      << " against " << absorbed;
        }
        collected += value / 100.0 * 10.0 * lambda * 5.035e15 * kMilliampPerPhoton;
    }
    const ResultFile file = ReadIVFile(ReadAll(dir_ / "results" / "run.iv"));
    ASSERT_EQ(1u, file.blocks.size());
    ASSERT_EQ(1u, file.blocks[0].parameters.count("Jsc"));
    EXPECT_NEAR(file.blocks[0].parameters.at("Jsc") / collected, 1.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Meshes, FullCollectionQE, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "FixedMesh" : "AdaptiveMesh"); });

// Optical filters of the contacts from the definition file: a front reflection R = 0.3 takes 30 %
// of the light away, (1 - R) sum Phi (1 - exp(-alpha d)); a back contact reflecting fully sends the
// rest through the cell again, sum Phi (1 - exp(-2 alpha d)).
TEST_F(DiodeAgainstTheory, ReflectionAtTheContacts) {
    WriteAll(dir_ / "absorption" / "expo.abs", AbsorptionTable());
    Cell front;
    front.absorption = "expo.abs";
    front.nContactLines = "optical filter : reflection\nwavelength independent: 1\nfilter value:  3.0000000e-01\n";
    Cell back = front;
    back.nContactLines.clear();
    back.pContactLines = "optical filter : reflection\nwavelength independent: 1\nfilter value:  1.0000000e+00\n";
    const ResultFile file =
        RunCells({{"front", front}, {"back", back}}, Sweep(0.1, 2) + "action light\naction illumination.fromright\n");
    ASSERT_EQ(2u, file.blocks.size());
    const double thickness = front.base + front.emitter;  // m
    double single = 0.0, twice = 0.0;
    for (const auto& [lambda, flux] : PhotonBands(dir_ / "spectrum" / "AM1_5G 1 sun.spe")) {
        single += flux * -std::expm1(-Alpha(lambda) * thickness);
        twice += flux * -std::expm1(-2.0 * Alpha(lambda) * thickness);
    }
    EXPECT_NEAR(file.blocks[0].rows[0][kJgen] / (0.7 * single * kMilliampPerPhoton), 1.0, 3e-3);
    EXPECT_NEAR(file.blocks[1].rows[0][kJgen] / (twice * kMilliampPerPhoton), 1.0, 3e-3);
}

// The reference lines of the definition file: the same junction mirrored (emitter at the left
// contact) with the voltage applied to the right contact gives the curve of the original cell; as a
// generator the currents change sign.
TEST_F(DiodeAgainstTheory, ReferenceLinesOfTheDefinitionFile) {
    Cell plain;
    plain.pContactSn = 0.0;
    plain.nContactSp = 0.0;
    Cell mirrored = plain;
    mirrored.mirrored = true;
    mirrored.workPoint = "voltage V applied to :  1 (+1: right contact; -1: left contact)\n";
    Cell generator = mirrored;
    generator.workPoint += "cell reference system :  0\n";
    WriteAll(dir_ / "generation" / "uniform.gen", "0\t1e27\n20\t1e27\n");
    const ResultFile file = RunCells({{"plain", plain}, {"mirrored", mirrored}, {"generator", generator}},
                                     Sweep(0.7, 8) + "action generationfile uniform.gen\naction light\n");
    ASSERT_EQ(3u, file.blocks.size());
    const Block &p = file.blocks[0], &m = file.blocks[1], &g = file.blocks[2];
    ASSERT_EQ(8u, p.rows.size());
    ASSERT_EQ(8u, m.rows.size());
    ASSERT_EQ(8u, g.rows.size());
    const double jsc = p.parameters.at("Jsc");
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        SCOPED_TRACE(p.rows[i][kV]);
        EXPECT_EQ(p.rows[i][kV], m.rows[i][kV]);
        EXPECT_EQ(p.rows[i][kV], g.rows[i][kV]);
        // The mirrored mesh is built from the other contact: equal to rounding of the solution.
        const double tolerance = 1e-5 * (jsc + std::fabs(p.rows[i][kJ]));
        EXPECT_NEAR(m.rows[i][kJ], p.rows[i][kJ], tolerance);
        EXPECT_NEAR(g.rows[i][kJ], -p.rows[i][kJ], tolerance);
    }
    EXPECT_LT(p.rows[0][kJ], 0.0);
    EXPECT_GT(p.rows[7][kJ], 0.0);  // beyond Voc
    EXPECT_NEAR(m.parameters.at("Voc"), p.parameters.at("Voc"), 1e-6);
    EXPECT_NEAR(g.parameters.at("Voc"), p.parameters.at("Voc"), 1e-6);
    EXPECT_NEAR(m.parameters.at("Jsc"), jsc, 1e-6 * jsc);
    EXPECT_NEAR(g.parameters.at("Jsc"), jsc, 1e-6 * jsc);
}

// Series resistance and shunt conductance from the definition file (Ohm m2, S/m2): the terminal
// voltage is the junction voltage plus J Rs, and the shunt across the junction adds Gsh times the
// junction voltage: J(V) = Jcell(Vj) + Gsh Vj with V = Vj + J Rs, Jcell the curve without them.
TEST_F(DiodeAgainstTheory, SeriesResistanceAndShuntOfTheDefinitionFile) {
    Cell plain;
    plain.pContactSn = 0.0;
    plain.nContactSp = 0.0;
    Cell lossy = plain;
    lossy.workPoint =
        "Series resistance :  1 (1: Rs enabled; 0: Rs disabled)\nRs [Ohm.m2] :  1.000000e-04\n"
        "Shunt conductance :  1 (1: Gsh enabled; 0: Gsh disabled)\nGsh [S/m2] :  1.000000e+01\n";
    const double Rs = 1.0, Gsh = 1e-3;  // Ohm cm2, S/cm2
    WriteAll(dir_ / "generation" / "uniform.gen", "0\t1e27\n20\t1e27\n");
    const ResultFile file = RunCells({{"plain", plain}, {"lossy", lossy}},
                                     Sweep(0.7, 71) + "action generationfile uniform.gen\naction light\n");
    ASSERT_EQ(2u, file.blocks.size());
    const auto cell = file.blocks[0].Points();
    const auto lossyCurve = file.blocks[1].Points();
    ASSERT_EQ(71u, cell.size());
    ASSERT_EQ(71u, lossyCurve.size());
    int compared = 0;
    for (const auto& [V, J] : lossyCurve) {
        const double Vj = V - 1e-3 * J * Rs;
        if (Vj < 0.0 || Vj > 0.5) continue;  // where the curve is nearly straight between its samples
        std::size_t k = 1;
        while (k + 1 < cell.size() && cell[k].first < Vj) ++k;
        const double Jcell = cell[k - 1].second + (cell[k].second - cell[k - 1].second) * (Vj - cell[k - 1].first) /
                                                      (cell[k].first - cell[k - 1].first);
        EXPECT_NEAR(J, Jcell + 1e3 * Gsh * Vj, 0.005) << "at " << V << " V";
        ++compared;
    }
    EXPECT_GE(compared, 40);
}

// A Schottky contact of work function 4.75 eV on the n layer (barrier 0.70 eV above the conduction
// band, contact velocity Sn = 1e5 m/s) and an ohmic flat-band contact: the thermionic-emission-
// diffusion current q Nc vR exp(-phiB/kT) / (1 + vR/vD) (exp(Vj/kT) - 1), with vR = Sn and the
// effective diffusion velocity vD = 1 / int exp(-(Ec(0) - Ec(x))/kT) / D dx over the depletion-
// approximation band profile, the neutral layer's resistance taken off the junction.
TEST_F(DiodeAgainstTheory, SchottkyContactFollowsThermionicEmissionDiffusion) {
    Cell layer;
    layer.srh = false;
    const std::string text =
        "> Schottky diode\nback contact\n\nflatband : 0\nFi_m :  4.7500 [eV]\nSn :  1.000e+05 [m/s]\n"
        "Sp :  1.000e+05 [m/s]\n\n" +
        junction::LayerText("n", 2e-6, 0.0, 1e22, layer) + junction::ContactText("front contact", 1e7, 1e7) +
        "working point\n\nilluminated from : right\n";
    WriteAll(dir_ / "def" / "cell.def", text);
    WriteAll(dir_ / "script" / "run.script",
             "action iv.startV -0.3\naction iv.stopV 0.3\naction iv.points 31\n"
             "action iv.checkaction 1\naction cv.checkaction 0\naction cf.checkaction 0\n"
             "action qe.checkaction 0\naction dark\ncalculate\nsave result.iv run.iv\n"
             "set quitscript.quitveldo\n");
    ASSERT_EQ(0, Run("cell.def run.script")) << errors_;
    const ResultFile file = ReadIVFile(ReadAll(dir_ / "results" / "run.iv"));
    ASSERT_EQ(1u, file.blocks.size());
    ASSERT_EQ(31u, file.blocks[0].rows.size());

    const double q = junction::q, kT = 0.0259, Nc = 2.8e19, ND = 1e16, mu = 1350.0, vR = 1e7;  // cgs
    const double eps = 11.9 * junction::eps0, phiB = 4.75 - 4.05, Vbi = phiB - kT * std::log(Nc / ND);
    const double R = 2e-4 / (q * ND * mu);  // Ohm cm2
    auto vD = [&](double Vj) {
        const double Vd = Vbi - Vj, W = std::sqrt(2.0 * eps * Vd / (q * ND));
        const int n = 4000;
        double integral = 0.0;
        for (int i = 0; i < n; ++i) {
            const double x = (i + 0.5) * W / n;
            const double drop = Vd - q * ND / (2.0 * eps) * (W - x) * (W - x);
            integral += std::exp(-drop / kT) / (mu * kT) * W / n;
        }
        return 1.0 / integral;
    };
    int compared = 0;
    for (const auto& row : file.blocks[0].rows) {
        const double V = row[kV], J = row[kJ];
        if (V > 0.161 || std::fabs(V) < 1e-9) continue;
        const double Vj = V - 1e-3 * J * R;
        const double theory = 1e3 * q * Nc * vR * std::exp(-phiB / kT) / (1.0 + vR / vD(Vj)) * std::expm1(Vj / kT);
        EXPECT_NEAR(J / theory, 1.0, 0.01) << "at " << V << " V";
        ++compared;
    }
    EXPECT_EQ(23, compared);
}

}  // namespace
