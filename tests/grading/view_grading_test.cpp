// The view of the graded variables on the example cell (three layers, mesh properties as the
// solver uses them): the families in display units, the panel's graph and table, and the save of
// the table of graded variables.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "grading/mesh_properties.h"
#include "grading/view_grading.h"
#include "grading/view_grading_panel.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/ids_cellpanel.h"
#include "model/ids_viewgradingpanel.h"
#include "model/input_set.h"
#include "model/line_writer.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "problemfiles/definition_file.h"
#include "tests/support/program_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Runs the example cell from its definition through the mesh properties to the displayed curves,
// and compares them with the solver state and with the definition's own numbers. Build must come
// before the curves are asked for, since it fills the parameters, the mesh and the properties per
// node that the view reads. The panel tests first open the view with the calculation variables and
// then send control events without them. The save tests install their own table writer and queue
// the answer of the file dialog before calling the save. Temperature, scale factors, cell and
// table writer are globals shared with the program, so the order of set-up matters.
std::size_t Z(int i) { return static_cast<std::size_t>(i); }

// An empty field between two tabs is kept as an empty string, but an empty field after a final tab
// is dropped, so the column counts checked below depend on the last column being filled.
std::vector<std::string> Columns(const std::string& line) {
    std::vector<std::string> c;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, '\t');) c.push_back(f);
    return c;
}

// The fixture owns the three large structures, while cv->calcParas is a plain pointer into calc.
// Build sets that pointer, so cv can be used for the view only after Build and while calc lives.
class ViewGrading : public programtest::ProgramTest {
protected:
    void SetUp() override {
        // A fatal assertion leaves only the function it stands in. The wrapper makes this SetUp
        // stop as well, so that nothing below runs on a half-prepared program.
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        ErrorMessageMode = 0;
        ui::Headless()->clearTranscript();
        input = std::make_unique<InputParameters>();
        calc = std::make_unique<CalculationParameters>();
        cv = std::make_unique<CalculationVariables>();
        // A negative return means that the definition could not be read; zero and positive returns
        // are accepted.
        ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
        zonnecel = input->cellParas;
        // The graph type is a global that outlives a test, so it is reset to keep the result
        // independent of test order.
        previous_grading_graph_type = 0;
    }
    void TearDown() override {
        // The writer and the working point are reset before the base fixture shuts down, so that
        // no later test inherits a test writer or a temperature of 600 K.
        gradedTableWriter = nullptr;
        wp = WorkPoint{};
        programtest::ProgramTest::TearDown();
    }
    // The example cell at temperature T on equally spaced nodes, with its properties on the mesh.
    void Build(double T, int perLayer = 7) {
        wp.T = T;
        // This call has to precede the mesh loop, which reads the number of layers from calc.
        ASSERT_EQ(0, parameterset1_to_3(input.get(), calc.get(), T, nullptr, 0));
        cv->calcParas = calc.get();
        MeshData& mesh = cv->mesh;
        mesh.numberOfLayers = calc->numberoflayers;
        int next = 0;
        double start = 0.0;
        for (int l = 0; l < calc->numberoflayers; ++l) {
            const double d = input->cellParas.layer[Z(l)].material.d * 1e6;
            mesh.firstPoint[Z(l)] = next;
            mesh.lastPoint[Z(l)] = next + perLayer - 1;
            mesh.pointsInLayer[Z(l)] = perLayer;
            // Both ends of a layer carry a node, so perLayer must be at least 2 or the division
            // fails. Neighbouring layers share the interface position but keep separate nodes
            // there.
            for (int k = 0; k < perLayer; ++k) mesh.x_um[Z(next + k)] = start + d * k / (perLayer - 1);
            start += d;
            next += perLayer;
        }
        mesh.N = next;
        for (int k = 0; k < mesh.N; ++k) {
            // The same position is held in um, in m and in units of schaal.length. All three are
            // filled before the properties are computed, so that they describe one mesh.
            mesh.x_m[Z(k)] = 1e-6 * mesh.x_um[Z(k)];
            mesh.x[Z(k)] = mesh.x_m[Z(k)] / schaal.length;
        }
        ASSERT_EQ(0, Full_x_Dependence(*cv));
    }
    const MaterialParameters& Material(int l) const { return input->cellParas.layer[Z(l)].material; }
    // Goes by node index, since two nodes at an interface have the same position but belong to
    // different layers. The -1 for a node outside the mesh must not be passed to Z, which would
    // turn it into a huge index.
    int LayerOf(int k) const {
        for (int l = 0; l < calc->numberoflayers; ++l)
            if (k >= cv->mesh.firstPoint[Z(l)] && k <= cv->mesh.lastPoint[Z(l)]) return l;
        return -1;
    }
    // Returns a pointer into g, valid only while that graph exists, so callers keep the graph in a
    // named variable. The legend must match exactly.
    const GradingViewCurve* Curve(const GradingViewGraph& g, const std::string& legend) {
        for (const GradingViewCurve& c : g.curves)
            if (c.legend == legend) return &c;
        return nullptr;
    }
    // Passes no calculation variables, so the view must have been opened with them before.
    void Press(int control) {
        ASSERT_EQ(0, UpdateGradingGraph(viewgradingpanelhandle, control, ui::EVENT_COMMIT, nullptr, 0, 0));
    }
    std::vector<const ui::PlotInfo*> Plots() {
        std::vector<const ui::PlotInfo*> plots;
        for (int h : ui::GetGraphPlots(viewgradingpanelhandle, VIEWGRADINGPANEL_GRAPH))
            plots.push_back(ui::GetPlotInfo(viewgradingpanelhandle, VIEWGRADINGPANEL_GRAPH, h));
        return plots;
    }
    std::vector<std::string> TextLines() {
        std::vector<std::string> lines;
        std::stringstream s(ui::TextWindowContents());
        for (std::string line; std::getline(s, line);) {
            // Dropping the carriage return lets whole-line comparisons such as the one with "Layer
            // sequence" work for both kinds of line end.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    std::unique_ptr<InputParameters> input;
    std::unique_ptr<CalculationParameters> calc;
    std::unique_ptr<CalculationVariables> cv;
};

// NC and NV are shown at 300 K: at 600 K the state's values divided by 2^1.5, which are the
// definition's own densities (1/m3 in the input set, 1/cm3 shown).
TEST_F(ViewGrading, DensitiesOfStatesAreShownAtTheirRoomTemperatureValues) {
    ASSERT_NO_FATAL_FAILURE(Build(600.0));
    GradingViewSettings s;
    // Must equal the temperature given to Build, because the conversion to 300 K divides by
    // (600/300)^1.5 = 2.83.
    s.temperature = 600.0;
    const GradingViewGraph g = GradingViewCurves(*cv, GRADINGVIEW_DENSITIES, s);
    EXPECT_TRUE(g.logarithmic);
    const GradingViewCurve* nc = Curve(g, "eff. density of states NC");
    const GradingViewCurve* nv = Curve(g, "eff. density of states NV");
    ASSERT_NE(nullptr, nc);
    ASSERT_NE(nullptr, nv);
    // The length is checked before the loop indexes the curve by node.
    ASSERT_EQ(Z(cv->mesh.N), nc->y.size());
    int compared = 0;
    for (int k = 0; k < cv->mesh.N; ++k) {
        const int l = LayerOf(k);
        // Undoes the layer's density scaling and converts from 1/m3 to 1/cm3.
        const double S = schaal.density[Z(l)] * 1e-6;
        EXPECT_NEAR(calc->NC_x[Z(k)] * S / std::pow(2.0, 1.5), nc->y[Z(k)], 1e-12 * nc->y[Z(k)]);
        EXPECT_NEAR(calc->NV_x[Z(k)] * S / std::pow(2.0, 1.5), nv->y[Z(k)], 1e-12 * nv->y[Z(k)]);
        // The definition's number can be compared directly only where NC follows law 0 and its
        // dependence is not 1; other nodes are still checked against the state above.
        if (Material(l).Nc.law == 0 && Material(l).Nc.dependence != 1) {
            EXPECT_NEAR(Material(l).Nc.pureA * 1e-6, nc->y[Z(k)], 1e-9 * nc->y[Z(k)]);
            ++compared;
        }
    }
    // Without the count, the comparison with the definition could pass by skipping all nodes.
    EXPECT_GT(compared, 0);
}

// An affinity offset shifts the curve and names itself in the legend; the table keeps chi.
TEST_F(ViewGrading, AffinityOffsetShiftsTheCurveNotTheTable) {
    ASSERT_NO_FATAL_FAILURE(Build(300.0));
    GradingViewSettings s;
    s.affinityOffset = 0.5;
    const GradingViewGraph g = GradingViewCurves(*cv, GRADINGVIEW_ENERGIES, s);
    const GradingViewCurve* chi = Curve(g, "electron affinity - 0.500 eV");
    ASSERT_NE(nullptr, chi);
    EXPECT_EQ(0x0000FF, chi->color);
    for (int k = 0; k < cv->mesh.N; ++k) EXPECT_DOUBLE_EQ(calc->Chi_x[Z(k)] - 0.5, chi->y[Z(k)]);
    const std::vector<std::string> table = GradingViewTable(*cv, GRADINGVIEW_ENERGIES, s, "example.def");
    std::size_t h = 0;
    while (h < table.size() && table[h].rfind("i\t", 0) != 0) ++h;
    // If the header row was not found, h equals the table size and this fails before any row is
    // read. Otherwise exactly one row per node must follow the header.
    ASSERT_EQ(h + 1 + Z(cv->mesh.N), table.size());
    // \xB5 is the micro sign as a single Latin-1 byte. The escape ends there because m is not a
    // hexadecimal digit.
    EXPECT_EQ("i\tx [\xB5m]\tEg [eV]\tchi [eV]", table[h]);
    for (int k = 0; k < cv->mesh.N; ++k) {
        const std::vector<std::string> c = Columns(table[h + 1 + Z(k)]);
        ASSERT_EQ(4u, c.size());
        EXPECT_NEAR(calc->Chi_x[Z(k)], std::stod(c[3]), 1e-8);
        EXPECT_NEAR(calc->Eg_x[Z(k)], std::stod(c[2]), 1e-8);
    }
    // With both curves switched off the graph is empty but still names its axis.
    s.bandGap = s.affinity = false;
    const GradingViewGraph none = GradingViewCurves(*cv, GRADINGVIEW_ENERGIES, s);
    EXPECT_TRUE(none.curves.empty());
    EXPECT_EQ("E [eV]", none.yName);
}

// The mobilities come back from the scaled diffusion constants by Einstein's relation.
TEST_F(ViewGrading, MobilitiesAreTheDefinitionsAtAnyTemperature) {
    // Einstein's relation gives mu = D / (kT/q). A view that took 300 K for both cases would be
    // wrong by a factor of 1.5 at 450 K.
    for (double T : {300.0, 450.0}) {
        ASSERT_NO_FATAL_FAILURE(Build(T));
        GradingViewSettings s;
        s.temperature = T;
        const GradingViewGraph g = GradingViewCurves(*cv, GRADINGVIEW_MOBILITIES, s);
        ASSERT_EQ(2u, g.curves.size());
        int compared = 0;
        for (int k = 0; k < cv->mesh.N; ++k) {
            const Profile& mun = Material(LayerOf(k)).mu_n;
            if (mun.law != 0 || mun.dependence == 1) continue;
            // Curve 1 is the one compared with mu_n; the factor 1e4 converts m2 to cm2.
            EXPECT_NEAR(mun.pureA * 1e4, g.curves[1].y[Z(k)], 1e-9 * mun.pureA * 1e4) << T;
            ++compared;
        }
        EXPECT_GT(compared, 0);
    }
}

// The panel: the unit switch set to nm multiplies every position by 1000 in graph and table; the
// density graph's bottom is the minimum field, until another family resets the axis.
TEST_F(ViewGrading, PanelUnitsAndDensityMinimum) {
    ASSERT_NO_FATAL_FAILURE(Build(300.0));
    // Opening from the cell panel hands over cv, which the later presses rely on.
    ASSERT_EQ(0, UpdateGradingGraph(cellpanelhandle, CELLPANEL_VIEW_GRADING, ui::EVENT_COMMIT, cv.get(), 0, 0));
    EXPECT_EQ(GRADINGVIEW_ENERGIES, previous_grading_graph_type);
    ASSERT_EQ(2u, Plots().size());
    const double lastUm = cv->mesh.x_um[Z(cv->mesh.N - 1)];
    EXPECT_DOUBLE_EQ(lastUm, Plots()[0]->x.back());

    // Value 0 of the switch selects nm. The control is set first and the event sent afterwards,
    // since the callback reads the new value.
    ui::SetCtrlVal(viewgradingpanelhandle, VIEWGRADINGPANEL_UNIT, 0);
    ASSERT_NO_FATAL_FAILURE(Press(VIEWGRADINGPANEL_UNIT));
    ASSERT_EQ(2u, Plots().size());
    EXPECT_DOUBLE_EQ(lastUm * 1000.0, Plots()[0]->x.back());
    ui::AxisInfo axis;
    ui::GetAxisInfo(viewgradingpanelhandle, VIEWGRADINGPANEL_GRAPH, ui::XAXIS, axis);
    EXPECT_EQ("x [nm]", axis.name);
    ASSERT_NO_FATAL_FAILURE(Press(VIEWGRADINGPANEL_TABLE));
    const std::vector<std::string> text = TextLines();
    std::size_t layers = 0;
    while (layers < text.size() && text[layers] != "Layer sequence") ++layers;
    ASSERT_LT(layers + 4, text.size());
    // The fourth line below the heading is the row of the third and last layer, whose fourth
    // column must be the far end of the cell in nm.
    const std::vector<std::string> third = Columns(text[layers + 4]);
    ASSERT_EQ(5u, third.size());
    EXPECT_NEAR(lastUm * 1000.0, std::stod(third[3]), 1e-5);
    const std::vector<std::string> last = Columns(text.back());
    ASSERT_EQ(4u, last.size());
    EXPECT_NEAR(lastUm * 1000.0, std::stod(last[1]), 1e-5);

    ui::SetCtrlVal(viewgradingpanelhandle, VIEWGRADINGPANEL_DENSITY_MINIMUM, 1e10);
    // Committing the minimum field is enough to get the logarithmic axis with a manual range; no
    // other button is pressed first.
    ASSERT_NO_FATAL_FAILURE(Press(VIEWGRADINGPANEL_DENSITY_MINIMUM));
    int scaling = -1;
    double lo = 0.0, hi = 0.0;
    ui::GetAxisRange(viewgradingpanelhandle, VIEWGRADINGPANEL_GRAPH, ui::YAXIS, scaling, lo, hi);
    EXPECT_EQ(ui::MANUAL, scaling);
    EXPECT_DOUBLE_EQ(1e10, lo);
    int log = 0;
    ui::GetCtrlVal(viewgradingpanelhandle, VIEWGRADINGPANEL_LOG, log);
    EXPECT_EQ(1, log);
    // A bottom of 1e10 left over from the densities would push the mobility curves out of sight,
    // so both the range and the logarithmic switch must go back.
    ASSERT_NO_FATAL_FAILURE(Press(VIEWGRADINGPANEL_MOBILITIES));
    ui::GetAxisRange(viewgradingpanelhandle, VIEWGRADINGPANEL_GRAPH, ui::YAXIS, scaling, lo, hi);
    EXPECT_EQ(ui::AUTOSCALE, scaling);
    ui::GetCtrlVal(viewgradingpanelhandle, VIEWGRADINGPANEL_LOG, log);
    EXPECT_EQ(0, log);

    ASSERT_EQ(0, CloseViewGrading(viewgradingpanelhandle, VIEWGRADINGPANEL_CLOSE, ui::EVENT_COMMIT, nullptr, 0, 0));
    int visible = 1;
    ui::Value v;
    ui::GetPanelAttribute(viewgradingpanelhandle, ui::PATTR_VISIBLE, v);
    visible = std::get<int>(v);
    EXPECT_EQ(0, visible);
}

// A writer of the table that counts its calls and writes two lines.
int shown = 0;
// Mode 0 asks for the table to be shown, which is counted here; any other mode writes to the open
// file handle.
int TestWriter(int mode, int file, CalculationVariables*) {
    if (mode == 0) {
        ++shown;
        return 0;
    }
    WriteLine_RTE_dependent(file, "first line");
    WriteLine_RTE_dependent(file, "second line");
    return 0;
}

// A writer whose writes fail after the file was opened.
int FailingWriter(int mode, int file, CalculationVariables*) {
    if (mode == 0) {
        ++shown;
        return 0;
    }
    WriteLine_RTE_dependent(file, "first line");
    ui::CloseFile(file);  // the handle goes away under the writer: its next line cannot be written
    WriteLine_RTE_dependent(file, "second line");
    // Reports success although the second line was lost, so the save has to notice the failed
    // write itself and cannot rely on the writer's return value.
    return 0;
}

class GradingSave : public ViewGrading {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ViewGrading::SetUp());
        shown = 0;
        // Test name and process number make the directory unique, so tests running in parallel do
        // not remove each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("veldo_grading_save_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        ViewGrading::TearDown();
    }
    // The dialog's answer must be queued before the callback asks for it. The callback returns 0
    // even when saving fails, so the tests judge the outcome by the file, the count of shown
    // tables and the messages.
    int Save(const std::string& path) {
        ui::Headless()->pushFile(ui::FILE_NEW, path);
        return ShowGradingData(cellpanelhandle, CELLPANEL_GRADING_SAVE, ui::EVENT_COMMIT, cv.get(), 0, 0);
    }
    std::filesystem::path dir_;
};

TEST_F(GradingSave, ASavedTableReplacesTheFile) {
    gradedTableWriter = TestWriter;
    const std::string path = (dir_ / "cell.grad").string();
    EXPECT_EQ(0, Save(path));
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("first line\nsecond line\n", text);
    // A successful save neither shows the table nor gives a message.
    EXPECT_EQ(0, shown);
    EXPECT_TRUE(ui::Headless()->transcript().empty());
}

// A directory that cannot take the file: no file, one message naming it, the table shown.
TEST_F(GradingSave, AnUnwritableDirectoryGivesTheMessageAndShowsTheTable) {
    gradedTableWriter = TestWriter;
    const std::filesystem::path path = dir_ / "no such directory" / "cell.grad";
    EXPECT_EQ(0, Save(path.string()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(1, shown);
    ASSERT_EQ(1u, ui::Headless()->transcript().size());
    EXPECT_NE(std::string::npos, ui::Headless()->transcript()[0].find("cell.grad"));
}

// A write that fails after the file was opened leaves the old file byte for byte.
TEST_F(GradingSave, AFailedWriteKeepsTheOldFile) {
    gradedTableWriter = FailingWriter;
    const std::filesystem::path path = dir_ / "cell.grad";
    const std::string old = "old table\r\nkept\n";
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the save starts. Its mixed line ends would expose any rewriting of the file.
    std::ofstream(path, std::ios::binary) << old;
    EXPECT_EQ(0, Save(path.string()));
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, text);
    EXPECT_EQ(1, shown);
    EXPECT_EQ(1u, ui::Headless()->transcript().size());
    // One directory entry means that the old file is there and no partly written file was left
    // beside it.
    EXPECT_EQ(1, static_cast<int>(
                     std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator())));
}

TEST_F(GradingSave, ACancelledDialogShowsTheTable) {
    gradedTableWriter = TestWriter;
    // A result of 0 stands for a cancelled dialog, which is not an error: the table is shown
    // without a message.
    ui::Headless()->pushFile(0, "");
    EXPECT_EQ(0, ShowGradingData(cellpanelhandle, CELLPANEL_GRADING_SAVE, ui::EVENT_COMMIT, cv.get(), 0, 0));
    EXPECT_EQ(1, shown);
    EXPECT_TRUE(ui::Headless()->transcript().empty());
}

}  // namespace
