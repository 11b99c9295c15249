// Thermal equilibrium of an abrupt p-n junction read from a definition file in the program's own
// format (SI units in the file): the built-in voltage between the neutral regions is kT ln(NA ND /
// ni^2), and the depletion charge on either side matches the depletion approximation with the
// majority-carrier tails, W = sqrt(2 eps (Vbi - 2kT/q) (1/NA + 1/ND) / q).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "characteristics/equilibrium.h"
#include "editor/flatband_contacts.h"
#include "model/defaults.h"
#include "model/input_set.h"
#include "model/profile.h"
#include "problemfiles/definition_file.h"
#include "tests/support/device_fixture.h"
#include "tests/support/program_run.h"
#include "tests/validation/cell_text.h"
#include "tests/validation/junction_theory.h"
#include "ui/headless.h"

namespace {

namespace fs = std::filesystem;

TEST(JunctionFromDefinitionFile, BuiltInVoltageAndDepletionWidth) {
    const fs::path dir = fs::temp_directory_path() / ("veldo_junction_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "junction.def";
    // p 3 um (NA 1e16 cm^-3) on n 1 um (ND 1e18 cm^-3), silicon-like, flat-band contacts.
    junction::Cell cell;
    cell.base = 3e-6;
    cell.emitter = 1e-6;
    cell.srh = false;
    programrun::WriteAll(path, junction::DefinitionText(cell));
    SetDefaultValues();  // the numerical settings a new problem starts from, as at the program's start
    auto input = std::make_unique<InputParameters>();
    InitialiseInputParameters(input.get());
    const int read = lees_structuurfile(path.string(), input.get());
    fs::remove_all(dir);
    ASSERT_EQ(1, read) << (ui::Headless()->transcript().empty() ? "" : ui::Headless()->transcript()[0]);
    ASSERT_EQ(2, input->cellParas.numberoflayers);
    // Flat-band contacts take the Fermi level at the edge of their layer, as the program does before
    // a run.
    CellDefinition& records = input->cellParas;
    for (int l = 0; l < 2; ++l) RecalculateLeftRightValues(records.layer[l], -1);
    ContactEnergiesAtTemperature(-1, records.leftContact, records.layer[0], CONTACTPANEL_WORKFUNCTION, 300.0,
                                 input->convParas);
    ContactEnergiesAtTemperature(1, records.rightContact, records.layer[1], CONTACTPANEL_WORKFUNCTION, 300.0,
                                 input->convParas);

    devicetest::Device dev(std::move(input));
    ASSERT_EQ(0, dev.Build(300.0));
    equilibrium(*dev.cv);
    ASSERT_GE(dev.cv->iter_all, 0);
    EXPECT_EQ(0, EquilibriumConvergenceFailure);
    const CalculationVariables& cv = *dev.cv;
    const MeshData& m = cv.mesh;

    junction::Diode d;  // NA 1e16, ND 1e18 cm^-3, 300 K
    const double kT = d.kT();
    // Neutral regions: 1 um from the left contact, 0.5 um past the junction.
    int p = 0, n = 0;
    for (int k = 0; k < m.N; ++k) {
        if (std::fabs(m.x_um[k] - 1.0) < std::fabs(m.x_um[p] - 1.0)) p = k;
        if (std::fabs(m.x_um[k] - 3.5) < std::fabs(m.x_um[n] - 3.5)) n = k;
    }
    EXPECT_NEAR(d.Vbi(), 0.8538, 1e-4);  // 0.0259 ln(1e34 / 4.83e19)
    EXPECT_NEAR((cv.psi[n] - cv.psi[p]) * kT, d.Vbi(), 1e-4);

    // The field at the junction from the first integral of Poisson's equation with all four carrier
    // terms: the potential step splits into u on the p side and w on the n side such that the two
    // sides give the same field (one permittivity).
    const double Vt = d.Vbi() / kT, np0 = d.ni2() / d.NA, pn0 = d.ni2() / d.ND;
    auto side = [](double N, double minority, double x) {
        return N * (std::exp(-x) + x - 1.0) + minority * (std::expm1(x) - x);
    };
    double lo = 0.0, hi = Vt;
    for (int i = 0; i < 200; ++i) {
        const double u = 0.5 * (lo + hi);
        (side(d.NA, np0, u) < side(d.ND, pn0, Vt - u) ? lo : hi) = u;
    }
    const double u = 0.5 * (lo + hi);
    const double field = std::sqrt(2.0 * junction::q * kT * side(d.NA, np0, u) / d.eps());  // V/cm
    const int last = m.lastPoint[0], first = m.firstPoint[1];
    EXPECT_EQ(cv.psi[last], cv.psi[first]);
    EXPECT_NEAR((cv.psi[last] - cv.psi[p]) / u, 1.0, 2e-3);
    auto fieldIn = [&](int k) { return (cv.psi[k + 1] - cv.psi[k]) * kT / ((m.x_m[k + 1] - m.x_m[k]) * 100.0); };
    EXPECT_NEAR(fieldIn(last - 1) / field, 1.0, 0.01);
    EXPECT_NEAR(fieldIn(first) / field, 1.0, 0.01);

    // Depletion widths: the missing majority carriers of each side, int (NA - p) / NA and int (ND - n)
    // / ND, from the Boltzmann densities about the neutral potentials (flat Fermi level), against the
    // depletion approximation with the majority-carrier tails.
    double width = 0.0;  // cm
    for (int l = 0; l < 2; ++l)
        for (int k = m.firstPoint[l]; k < m.lastPoint[l]; ++k) {
            const double h = (m.x_m[k + 1] - m.x_m[k]) * 100.0;
            auto missing = [&](int i) {
                return l == 0 ? 1.0 - std::exp(-(cv.psi[i] - cv.psi[p])) : 1.0 - std::exp(cv.psi[i] - cv.psi[n]);
            };
            width += 0.5 * h * (missing(k) + missing(k + 1));
        }
    const double tails = std::sqrt(2.0 * d.eps() * (d.Vbi() - 2.0 * kT) * (1.0 / d.NA + 1.0 / d.ND) / junction::q);
    EXPECT_NEAR(width / tails, 1.0, 0.015) << "W = " << width * 1e4 << " um";
    // The plain depletion approximation, without the tails, is 3 % wider.
    EXPECT_NEAR(d.W(0.0) * 1e4, 0.3368, 1e-3);
    EXPECT_GT(d.W(0.0) / width, 1.02);
}

}  // namespace
