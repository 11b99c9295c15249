// The graded absorption of a layer between its pure materials and its text table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/directories.h"
#include "model/ids_gradingpanel.h"
#include "model/layer.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "optics/absorption_models.h"
#include "optics/graded_absorption.h"
#include "optics/graded_absorption_panel.h"
#include "tests/support/program_fixture.h"
#include "ui/ui.h"

namespace {

class GradedAbsorptionTable : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        dir_ = std::filesystem::temp_directory_path() / ("veldo_graded_alpha_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // Graded from pure A (1.0 eV) to pure B (1.6 eV); both pure materials from files.
        InitialiseLayerParameters(&layer_, 0, 0);
        Profile& eg = layer_.material.Eg;
        eg.law = LAW_LINEAR;
        eg.dependence = DEPENDENCE_COMPOSITION;
        eg.pureA = eg.left = 1.0;
        eg.pureB = eg.right = 1.6;
        WriteEgInAbsorptionModel(&layer_.material.absorption.absorptionmodelA, 1.0);
        WriteEgInAbsorptionModel(&layer_.material.absorption.absorptionmodelB, 1.6);
        layer_.compositionMode = 1;
        layer_.composition.law = LAW_LINEAR;
        LayerAbsorption& a = layer_.material.absorption;
        a.absorptionsourceA = a.absorptionsourceB = 1;
        // Flat tables (1/m): whatever wavelength each pure material is taken at, its value is the same.
        a.absorptionfileA = Write("a.abs", "wavelength(nm)\tabsorption constant (1/m)\n200 1e8\n2000 1e8\n");
        a.absorptionfileB = Write("b.abs", "wavelength(nm)\tabsorption constant (1/m)\n200 1e6\n2000 1e6\n");
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        ProgramTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = (dir_ / name).string();
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path dir_;
    LayerParameters layer_;
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, '\t');) out.push_back(f);
    return out;
}

// 101 wavelengths over the range, eleven compositions: the pure materials in 1/cm and between them
// the geometric interpolation alphaA^(1-y) alphaB^y.
TEST_F(GradedAbsorptionTable, ListsElevenCompositionsAtOneHundredAndOneWavelengths) {
    const std::vector<std::string> lines = GradedAbsorptionTableLines(layer_, 300.0, 800.0, "cell.def");
    ASSERT_EQ(9u + GRADED_ABSORPTION_TABLE_ROWS, lines.size());
    EXPECT_EQ(VERSION, lines[0]);
    EXPECT_EQ(" Overview of graded absorption constants", lines[1]);
    EXPECT_EQ("problem definition file :\t", lines[2]);
    EXPECT_EQ("cell.def", lines[3]);
    EXPECT_EQ(0u, lines[4].find("last saved: \t"));
    EXPECT_EQ("", lines[5]);
    EXPECT_EQ(12u, Fields(lines[6]).size());
    EXPECT_EQ("lambda(nm)", Fields(lines[6])[0]);
    EXPECT_EQ("alpha (1/cm)", Fields(lines[6])[11]);
    EXPECT_EQ("composition y\t0.0\t0.1\t0.2\t0.3\t0.4\t0.5\t0.6\t0.7\t0.8\t0.9\t1.0", lines[8]);
    for (int i = 0; i < GRADED_ABSORPTION_TABLE_ROWS; ++i) {
        const std::vector<std::string> f = Fields(lines[9 + static_cast<std::size_t>(i)]);
        ASSERT_EQ(12u, f.size()) << i;
        EXPECT_EQ(9u, f[0].size()) << i;
        EXPECT_NEAR(300.0 + 5.0 * i, std::stod(f[0]), 1e-9) << i;
        for (int k = 0; k < GRADED_ABSORPTION_COMPOSITIONS; ++k) {
            const double y = 0.1 * k;
            const double expected = std::pow(1e6, 1.0 - y) * std::pow(1e4, y);  // 1/cm
            EXPECT_NEAR(expected, std::stod(f[static_cast<std::size_t>(k) + 1]), 5e-5 * expected) << i << " " << k;
        }
    }
    EXPECT_EQ("   300.00\t  1.0000e+06", lines[9].substr(0, 22));
}

// Pure A from the default model (square-root law, 1e5 /cm above its gap) and pure B from a flat
// file of 1e6 /m: every column is in 1/cm, pure A the model, pure B 1e4, and between them the
// geometric interpolation of the two in one unit. A band gap that is not graded keeps each pure
// material at the wavelength itself, so the closed form holds at every listed wavelength.
TEST_F(GradedAbsorptionTable, AModelAndAFileSourceGiveOneUnit) {
    constexpr double hc = 1239.977;
    auto model = [](double lambda, double Eg) {  // 1/cm
        const double hv = hc / lambda;
        return hv > Eg ? 1e5 * std::sqrt(hv / Eg - 1.0) : 0.0;
    };
    Profile& eg = layer_.material.Eg;
    eg.law = LAW_UNIFORM;
    eg.pureB = eg.right = 1.0;
    layer_.material.absorption.absorptionsourceA = 0;
    std::vector<double> lambda(GRADED_ABSORPTION_TABLE_ROWS);
    for (std::size_t k = 0; k < lambda.size(); ++k) lambda[k] = 300.0 + 5.0 * static_cast<double>(k);
    std::array<std::vector<double>, GRADED_ABSORPTION_COMPOSITIONS> alpha;
    ASSERT_EQ(0, GradedAbsorption(layer_, lambda, alpha));
    int aboveGap = 0;
    for (std::size_t k = 0; k < lambda.size(); ++k) {
        const double a = model(lambda[k], 1.0);
        if (a <= 0.0) continue;
        ++aboveGap;
        EXPECT_NEAR(a, alpha[0][k], 1e-9 * a) << lambda[k];
        EXPECT_NEAR(1e4, alpha[10][k], 1e-9 * 1e4) << lambda[k];
        for (std::size_t i = 1; i < 10; ++i) {
            const double y = 0.1 * static_cast<double>(i);
            const double expected = std::pow(a, 1.0 - y) * std::pow(1e4, y);
            EXPECT_NEAR(expected, alpha[i][k], 1e-9 * expected) << lambda[k] << " y " << y;
        }
    }
    EXPECT_GT(aboveGap, 50);
}

// A pure material whose file is missing: reported, and no table.
TEST_F(GradedAbsorptionTable, AMissingFileGivesNoTable) {
    layer_.material.absorption.absorptionfileB = (dir_ / "missing.abs").string();
    EXPECT_TRUE(GradedAbsorptionTableLines(layer_, 300.0, 800.0, "cell.def").empty());
}

// The grading panel's table button lists the table over the graph's wavelength range in the
// cleared text window.
TEST_F(GradedAbsorptionTable, TheButtonWritesTheTableOverTheGraphRange) {
    ui::WriteTextWindow("earlier text");
    ASSERT_EQ(0, ui::SetAxisRange(gradingpanelhandle, GRADINGPANEL_GRAPH, ui::XAXIS, ui::MANUAL, 400.0, 900.0));
    ShowAlphaData(gradingpanelhandle, GRADINGPANEL_DATA, ui::EVENT_COMMIT, &layer_, 0, 0);
    const std::string text = ui::TextWindowContents();
    EXPECT_EQ(std::string::npos, text.find("earlier text"));
    EXPECT_NE(std::string::npos, text.find(" Overview of graded absorption constants"));
    EXPECT_NE(std::string::npos, text.find("   400.00\t"));
    EXPECT_NE(std::string::npos, text.find("   900.00\t"));
    EXPECT_EQ(std::string::npos, text.find("   905.00\t"));
}

// The curves on the grading graph: pure A red and pure B blue with a marker on every tenth point,
// y = 0.1 to 0.9 in the plot colours 3 to 11, each the geometric interpolation of the pure ones.
TEST_F(GradedAbsorptionTable, TheGraphShowsElevenCompositions) {
    const int p = gradingpanelhandle, g = GRADINGPANEL_GRAPH;
    const double stale[2] = {1.0, 2.0};
    ui::PlotXY(p, g, stale, stale, 2, ui::THIN_LINE, ui::POINT_EMPTY_SQUARE, ui::LINE_SOLID, 0);
    std::vector<double> lambda(501);
    for (std::size_t k = 0; k < lambda.size(); ++k) lambda[k] = 300.0 + static_cast<double>(k);
    DrawAbsorptionGrading(p, g, &layer_, lambda.data(), 501);
    std::vector<const ui::PlotInfo*> curves, markers;
    for (int h : ui::GetGraphPlots(p, g)) {
        const ui::PlotInfo* info = ui::GetPlotInfo(p, g, h);
        ASSERT_NE(nullptr, info);
        ASSERT_NE(2u, info->x.size()) << "the earlier plot is deleted";
        (info->x.size() == 501u ? curves : markers).push_back(info);
    }
    ASSERT_EQ(11u, curves.size());
    ASSERT_EQ(2u, markers.size());
    EXPECT_EQ(0xFF0000, curves[0]->color);
    EXPECT_EQ(0x0000FF, curves[1]->color);
    for (std::size_t m = 0; m < 2; ++m) {
        EXPECT_EQ(curves[m]->color, markers[m]->color);
        ASSERT_EQ(51u, markers[m]->x.size());
        EXPECT_EQ(lambda[490], markers[m]->x[49]);
    }
    const double y[11] = {0.0, 1.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    for (std::size_t c = 0; c < curves.size(); ++c) {
        if (c >= 2) {
            EXPECT_EQ(kleur[c + 1], curves[c]->color) << c;
        }
        const double expected = std::pow(1e6, 1.0 - y[c]) * std::pow(1e4, y[c]);
        for (std::size_t k = 0; k < 501; k += 50) EXPECT_NEAR(expected, curves[c]->y[k], 1e-9 * expected) << c;
    }
}

}  // namespace
