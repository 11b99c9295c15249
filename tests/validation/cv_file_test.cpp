// The C-V characteristic as a user gets it: a definition file of a Schottky diode and a script that
// calculates a C-V sweep and saves it, run headless; the .cv file's header, its N(W) columns and
// the doping the Mott-Schottky analysis reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/validation/cell_text.h"

namespace {

using programrun::ReadAll;
using programrun::WriteAll;

class CVFile : public programrun::ProgramDirectory {};

// The lines of a text that hold numbers only, as rows of numbers.
std::vector<std::vector<double>> NumberRows(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::vector<double> row;
        bool numbers = true;
        for (std::string word; s >> word;) {
            char* end = nullptr;
            const double v = std::strtod(word.c_str(), &end);
            if (end == word.c_str() || *end != '\0') {
                numbers = false;
                break;
            }
            row.push_back(v);
        }
        if (numbers && row.size() >= 10) rows.push_back(row);
    }
    return rows;
}

TEST_F(CVFile, SchottkyDiodeSweepIsSavedWithItsApparentDoping) {
    junction::Cell layer;
    layer.srh = false;
    // n 2 um, ND 1e16 cm^-3, under a contact of work function 4.85 eV (barrier 0.80 eV).
    const std::string text =
        "> Schottky diode\nback contact\n\nflatband : 0\nFi_m :  4.8500 [eV]\nSn :  1.000e+07 [m/s]\n"
        "Sp :  1.000e+07 [m/s]\n\n" +
        junction::LayerText("n", 2e-6, 0.0, 1e22, layer) + junction::ContactText("front contact", 1e7, 1e7) +
        "working point\n\nilluminated from : right\n";
    WriteAll(dir_ / "def" / "cell.def", text);
    WriteAll(dir_ / "script" / "run.script",
             "action cv.startV 0\naction cv.stopV -1\naction cv.points 11\n"
             "action iv.checkaction 0\naction cv.checkaction 1\naction cf.checkaction 0\n"
             "action qe.checkaction 0\naction dark\ncalculate\nsave result.cv run.cv\n"
             "set quitscript.quitveldo\n");
    ASSERT_EQ(0, Run("cell.def run.script")) << errors_;
    const std::string file = ReadAll(dir_ / "results" / "run.cv");
    ASSERT_FALSE(file.empty());

    // The analysis settings and the column heads of a curve long enough for N(W).
    const std::string settings = "is done with a constant value of epsilon\t";
    const std::size_t at = file.find(settings);
    ASSERT_NE(std::string::npos, at) << file;
    const double eps = std::strtod(file.c_str() + at + settings.size(), nullptr);
    ASSERT_GT(eps, 0.0);
    EXPECT_NE(std::string::npos, file.find("Napp(/cm3)"));
    EXPECT_NE(std::string::npos, file.find("eps_s to determine N"));

    const std::vector<std::vector<double>> rows = NumberRows(file);
    ASSERT_EQ(11u, rows.size()) << file;
    std::vector<double> N;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<double>& r = rows[i];
        ASSERT_EQ(12u, r.size());
        EXPECT_NEAR(-0.1 * i, r[0], 1e-6);
        // C in nF/cm2 falls with reverse bias; W = eps0 eps / C in um.
        EXPECT_GT(r[1], 0.0);
        if (i > 0) {
            EXPECT_LT(r[1], rows[i - 1][1]);
        }
        EXPECT_NEAR(8.854e-12 * eps / (r[1] * 1e-5) * 1e6, r[3], 1e-4 * r[3]);
        EXPECT_EQ(eps, r[10]);
        EXPECT_EQ(eps, r[11]);
        N.push_back(r[4]);
    }
    // The apparent doping of a uniform layer, seen through the analysis' permittivity: the
    // layer's 11.9 against eps scales it by 11.9 / eps. The middle of the curve is read, within the
    // ripple of the mesh.
    std::sort(N.begin(), N.end());
    EXPECT_NEAR(1e16 * 11.9 / eps, N[N.size() / 2], 0.05e16 * 11.9 / eps);
}

}  // namespace
