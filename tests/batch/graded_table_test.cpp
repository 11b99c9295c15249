// The table of graded variables on the example cell: the solver's scaled, temperature-laden
// per-node values turned back into the definition's values, as text and as recorded profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "batch/graded_table.h"
#include "batch/recorder_codes.h"
#include "batch/recording_files.h"
#include "batch/recording_store.h"
#include "grading/mesh_properties.h"
#include "grading/view_grading_panel.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_cellpanel.h"
#include "model/input_set.h"
#include "model/profile.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "physics/recombination_data.h"
#include "problemfiles/definition_file.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// The parameter is the temperature in kelvin. The three structures form a chain: input holds the
// definition, calc the set derived from it at one temperature, and cv the mesh and the variables
// that point to calc. A test that changes input has to do so before Build, which fills the other
// two.
class GradedTable : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        ErrorMessageMode = 0;
        input = std::make_unique<InputParameters>();
        calc = std::make_unique<CalculationParameters>();
        cv = std::make_unique<CalculationVariables>();
        // Only a negative result counts as failure; zero and positive values are accepted.
        ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
    }
    void TearDown() override {
        // The recording is released while resultsofrecording still describes it. The plain reset
        // comes after that, as it would otherwise wipe the description first.
        ForgetRecording(&resultsofrecording);
        resultsofrecording = RecordingResults{};
    }
    // The example cell at temperature T on a mesh of equally spaced nodes per layer.
    void Build(double T, int perLayer = 11) {
        // The order matters: the calculation set comes first, the mesh is laid out from its layer
        // count, and Full_x_Dependence runs last because it works out the properties at the mesh
        // nodes.
        ASSERT_EQ(0, parameterset1_to_3(input.get(), calc.get(), T, nullptr, 0));
        cv->calcParas = calc.get();
        MeshData& mesh = cv->mesh;
        mesh.numberOfLayers = calc->numberoflayers;
        int next = 0;
        double start = 0.0;
        for (int l = 0; l < calc->numberoflayers; ++l) {
            // The thickness is in metres in the definition and is turned into micrometres here for
            // x_um.
            const double d = input->cellParas.layer[static_cast<std::size_t>(l)].material.d * 1e6;
            // Each layer has its own first and last node, so an interface carries two nodes at the
            // same position. With 11 nodes per layer, layer 0 has nodes 0 to 10 and layer 1 nodes
            // 11 to 21, and nodes 10 and 11 share one x. The spacing divides by perLayer - 1, so
            // perLayer must be at least 2.
            mesh.firstPoint[static_cast<std::size_t>(l)] = next;
            mesh.lastPoint[static_cast<std::size_t>(l)] = next + perLayer - 1;
            mesh.pointsInLayer[static_cast<std::size_t>(l)] = perLayer;
            for (int k = 0; k < perLayer; ++k)
                mesh.x_um[static_cast<std::size_t>(next + k)] = start + d * k / (perLayer - 1);
            start += d;
            next += perLayer;
        }
        mesh.N = next;
        // The same positions are kept in three units: micrometres, metres, and x in units of the
        // solver's scaling length. They must stay in step, so the last two are derived from the
        // first.
        for (int k = 0; k < mesh.N; ++k) {
            mesh.x_m[static_cast<std::size_t>(k)] = 1e-6 * mesh.x_um[static_cast<std::size_t>(k)];
            mesh.x[static_cast<std::size_t>(k)] = mesh.x_m[static_cast<std::size_t>(k)] / schaal.length;
        }
        ASSERT_EQ(0, Full_x_Dependence(*cv));
    }
    // The recorded profile of a cell-definition property over the mesh.
    std::vector<double> Recorded(int property, double T) {
        Recorder r;
        // A recorder row starts with the code 7 for a cell-definition property, followed by the
        // property. The -1 entries leave layer, defect and transition unspecified, as these
        // properties need none of them.
        r.rp[0] = RecorderParameter{7, property, -1, -1, -1};
        r.rpteller = 1;
        BatchSetup b;
        // One step in total, with currentstep 0 below, so the profile is read back from steps[0].
        b.totalsteps = 1;
        InitialiseRecordResults(b, r, &resultsofrecording);
        resultsofrecording.currentstep = 0;
        SimulationRecord record;
        // This has to be the temperature that was given to Build, because the temperature laws can
        // only be undone with the same T that applied them.
        record.workpoint.T = T;
        EXPECT_EQ(0, recceldef_naar_file(GRADED_RECORDER, -1, cv.get(), &resultsofrecording, &record));
        RecordView view;
        getRecordData(r.rp[0], resultsofrecording.steps[0], &view);
        EXPECT_EQ(1, view.assigned);
        // The values are copied out, so that a test can hold several profiles side by side
        // although each call initialises the shared resultsofrecording anew.
        return view.assigned != 0 ? std::vector<double>(view.data, view.data + view.count) : std::vector<double>();
    }
    // The recorded profile of one recorder row, empty when nothing was stored.
    std::vector<double> RecordedRow(const RecorderParameter& row, double T) {
        Recorder r;
        r.rp[0] = row;
        r.rpteller = 1;
        BatchSetup b;
        b.totalsteps = 1;
        InitialiseRecordResults(b, r, &resultsofrecording);
        resultsofrecording.currentstep = 0;
        SimulationRecord record;
        record.workpoint.T = T;
        EXPECT_EQ(0, recceldef_naar_file(GRADED_RECORDER, -1, cv.get(), &resultsofrecording, &record));
        RecordView view;
        getRecordData(r.rp[0], resultsofrecording.steps[0], &view);
        return view.assigned != 0 ? std::vector<double>(view.data, view.data + view.count) : std::vector<double>();
    }
    const MaterialParameters& Material(int l) const {
        return input->cellParas.layer[static_cast<std::size_t>(l)].material;
    }
    std::unique_ptr<InputParameters> input;
    std::unique_ptr<CalculationParameters> calc;
    std::unique_ptr<CalculationVariables> cv;
};

// The temperature laws of the calculation set (NC, NV times (T/300)^1.5, D = mu kT sqrt(T/300))
// are undone: the definition's values come back at any temperature; the thermal velocities carry
// the sqrt(T/300) of the set at 300 K only.
TEST_P(GradedTable, DefinitionValuesComeBack) {
    const double T = GetParam();
    ASSERT_NO_FATAL_FAILURE(Build(T));
    const std::vector<double> NC = Recorded(134, T);
    const std::vector<double> NV = Recorded(135, T);
    const std::vector<double> mun = Recorded(138, T);
    const std::vector<double> mup = Recorded(139, T);
    const std::vector<double> vthn = Recorded(136, T);
    const MeshData& mesh = cv->mesh;
    ASSERT_EQ(static_cast<std::size_t>(mesh.N), NC.size());
    for (int l = 0; l < calc->numberoflayers; ++l)
        for (int k = mesh.firstPoint[static_cast<std::size_t>(l)]; k <= mesh.lastPoint[static_cast<std::size_t>(l)];
             ++k) {
            const auto K = static_cast<std::size_t>(k);
            const MaterialParameters& m = Material(l);
            // The definition is in SI units and the table in centimetres: 1/m3 times 1e-6, m2/Vs
            // times 1e4 and m/s times 100. A density of 1e24 per m3 is thus expected as 1e18 per
            // cm3. The tolerance is relative, 1e-12 of the value, which leaves room for rounding
            // only.
            EXPECT_NEAR(m.Nc.pureA * 1e-6, NC[K], 1e-12 * m.Nc.pureA * 1e-6) << "layer " << l;
            EXPECT_NEAR(m.Nv.pureA * 1e-6, NV[K], 1e-12 * m.Nv.pureA * 1e-6);
            EXPECT_NEAR(m.mu_n.pureA * 1e4, mun[K], 1e-12 * m.mu_n.pureA * 1e4);
            EXPECT_NEAR(m.mu_p.pureA * 1e4, mup[K], 1e-12 * m.mu_p.pureA * 1e4);
            // At 350 K the factor sqrt(350/300) is about 1.080, far outside the tolerance, so the
            // velocity is compared with the definition only where the factor is 1.
            if (T == 300.0) {
                EXPECT_NEAR(m.v_th_n.pureA * 100.0, vthn[K], 1e-12 * m.v_th_n.pureA * 100.0);
            }
        }
}

// A metastable transition of the absorber with a uniform density and given activation energies:
// its density comes back in 1/cm3 on the absorber's nodes, its energies as given, the transition
// level (given below the conduction band) as the node's band gap minus it; zero on other layers,
// and, for "all layers", zero for a transition that is not in use.
TEST_P(GradedTable, MetastableDensityAndActivationEnergies) {
    const double T = GetParam();
    // Fills transition t of the absorber. Both sides and both pure values get the same density, so
    // the profile is flat whichever of them is read. The derived flags are cleared so that the
    // energies count as given, and these differ from each other so that a mix-up of kinds shows.
    auto set = [&](int t, double Nt, int inUse) {
        MetaStableDefectParameters& m = input->cellParas.layer[0].metadefect[static_cast<std::size_t>(t)];
        m.allowmeta = inUse;
        m.NtProfile.law = LAW_UNIFORM;
        m.NtProfile.dependence = 2;
        m.NtProfile.pureA = m.NtProfile.pureB = m.NtProfile.left = m.NtProfile.right = Nt;  // 1/m3
        m.Eactderived.fill(0);
        m.Eact_EE = 0.9;
        m.Eact_HC = 0.7;
        m.Eact_EC = 0.5;
        m.Eact_HE = 0.3;
        m.Eact_TR = 0.2;
        m.referencelevel = 2;  // below the conduction band
    };
    set(0, 1e21, 1);
    set(1, 5e20, 0);
    // The transitions must be in input before this call, since the calculation set is made from
    // it. The data structure for the metastable recording comes next, as it is built from the
    // finished cv and has to exist before the first row is recorded.
    ASSERT_NO_FATAL_FAILURE(Build(T));
    CreateMetaRecDataStructure(cv.get(), nullptr);
    const MeshData& mesh = cv->mesh;
    // Both ends belong to the absorber. The buffer's first node lies at the same position as the
    // absorber's last one but is outside.
    auto inAbsorber = [&](int k) { return k >= mesh.firstPoint[0] && k <= mesh.lastPoint[0]; };

    const std::vector<double> first = RecordedRow({7, 145, 0, REC_DEFECT_METADEFECT1, -1}, T);
    // The second transition is not in use, yet asking for it by its layer still gives its density.
    // Only the row for all layers, below, turns it into zero.
    const std::vector<double> second = RecordedRow({7, 145, 0, REC_DEFECT_METADEFECT2, -1}, T);
    const std::vector<double> allSecond = RecordedRow({7, 145, REC_LAYER_ALL, REC_DEFECT_METADEFECT2, -1}, T);
    const std::vector<double> allFirst = RecordedRow({7, 145, REC_LAYER_ALL, REC_DEFECT_METADEFECT1, -1}, T);
    const std::vector<double> buffer = RecordedRow({7, 145, 1, REC_DEFECT_METADEFECT1, -1}, T);
    ASSERT_EQ(static_cast<std::size_t>(mesh.N), first.size());
    ASSERT_EQ(first.size(), second.size());
    ASSERT_EQ(first.size(), allSecond.size());
    ASSERT_EQ(first.size(), allFirst.size());
    ASSERT_EQ(first.size(), buffer.size());
    for (int k = 0; k < mesh.N; ++k) {
        const auto K = static_cast<std::size_t>(k);
        // 1e21 per m3 is 1e15 per cm3 and 5e20 is 5e14. The allowed deviation for the first is
        // 1e15 times 1e-12, or 1e3 per cm3.
        EXPECT_NEAR(inAbsorber(k) ? 1e15 : 0.0, first[K], 1e15 * 1e-12) << k;
        EXPECT_NEAR(inAbsorber(k) ? 5e14 : 0.0, second[K], 5e14 * 1e-12) << k;
        EXPECT_EQ(0.0, allSecond[K]) << k;  // not in use
        EXPECT_NEAR(inAbsorber(k) ? 1e15 : 0.0, allFirst[K], 1e15 * 1e-12) << k;
        if (inAbsorber(k)) {
            EXPECT_EQ(0.0, buffer[K]) << k;  // the buffer's transition: zero on the absorber
        }
    }

    // Transition kinds 20 to 24: "TR", "EC", "EE", "HC", "HE".
    const double given[5] = {-1.0, 0.5, 0.9, 0.7, 0.3};
    // given is indexed by kind - 20. Its first entry is never used, because kind 20 is worked out
    // per node from the band gap.
    for (int kind = 20; kind <= 24; ++kind) {
        const std::vector<double> e = RecordedRow({7, 150, 0, REC_DEFECT_METADEFECT1, kind}, T);
        const std::vector<double> all = RecordedRow({7, 150, REC_LAYER_ALL, REC_DEFECT_METADEFECT1, kind}, T);
        ASSERT_EQ(static_cast<std::size_t>(mesh.N), e.size()) << kind;
        ASSERT_EQ(e.size(), all.size());
        for (int k = 0; k < mesh.N; ++k) {
            const auto K = static_cast<std::size_t>(k);
            // Outside the absorber the energy is zero. Kind 20 was entered as 0.2 below the
            // conduction band and comes back measured from the valence band, so a node with a gap
            // of 1.5 eV would give 1.3 eV. The other kinds return the entered number. Both the
            // absorber row and the row for all layers must agree with this, as the first
            // transition is in use.
            const double expected = !inAbsorber(k) ? 0.0 : kind == 20 ? calc->Eg_x[K] - 0.2 : given[kind - 20];
            EXPECT_NEAR(expected, e[K], 1e-12) << kind << " " << k;
            EXPECT_NEAR(expected, all[K], 1e-12) << kind << " " << k;
        }
    }
    // A defect code other than the two metastable ones has no activation energy: nothing stored.
    EXPECT_TRUE(RecordedRow({7, 150, 0, 2, 20}, T).empty());
}

// At 300 K all factors in T/300 equal 1, so a law that is not undone would go unnoticed; 350 K
// brings it to light. Every TEST_P of the fixture runs once for each value.
INSTANTIATE_TEST_SUITE_P(Temperatures, GradedTable, ::testing::Values(300.0, 350.0));

TEST(GradedTableFactors, TemperatureFactorAt350K) {
    // 1/(r s) with r = 350/300, s = sqrt(r): the factor that undoes (T/300)^1.5.
    const double r = 350.0 / 300.0;
    EXPECT_NEAR(0.7935601, 1.0 / (r * std::sqrt(r)), 1e-7);
}

TEST_P(GradedTable, FileFormHasOneAlphaColumnPerWavelength) {
    // The cell is always built at 300 K with three nodes per layer, which makes nine nodes for the
    // three layers. The parameter serves only to give each of the two runs its own file name.
    ASSERT_NO_FATAL_FAILURE(Build(300.0, 3));
    GenerationParameters gp;
    gp.nlambda = 3;
    gp.lambda = {400.0, 600.0, 800.0};
    // The three coefficients differ by factors of ten, so a column in the wrong place shows up in
    // the checks at the end. gp is a local variable that cv points to, and it has to live until
    // the table is written.
    for (int k = 0; k < cv->mesh.N; ++k) gp.alfa_us[static_cast<std::size_t>(k)] = {1e7, 1e6, 1e5};
    cv->gp = &gp;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("veldo_graded_" + std::to_string(GetParam()) + ".grad")).string();
    const int h = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE);
    ASSERT_GE(h, 2);
    // The file form needs only the open handle and cv. The recording results and the simulation
    // record belong to the recorder form and are null here.
    EXPECT_EQ(0, recceldef_naar_file(GRADED_FILE, h, cv.get(), nullptr, nullptr));
    // Closed before the file is read back, so that all of the text has reached it.
    ui::CloseFile(h);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(path);
    // Splits at tabs. An empty field between two tabs counts as a column, whereas a tab at the
    // very end of a line adds none.
    auto columns = [](const std::string& line) {
        std::vector<std::string> c;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, '\t');) c.push_back(f);
        return c;
    };
    // rfind with position 0 tests whether the line starts with the given text. The heading is
    // searched for, so the number of explanatory lines above it may change.
    std::size_t heading = 0;
    while (heading < lines.size() && lines[heading].rfind("i\tx(", 0) != 0) ++heading;
    // Covers two cases: no heading was found, which leaves heading equal to the number of lines,
    // or the second heading line and the first node are missing.
    ASSERT_LT(heading + 2, lines.size());
    const std::vector<std::string> h1 = columns(lines[heading]);
    // The columns add up to 27. The seven Nt columns follow the first 13 and take indices 13 to
    // 19, and the alphas begin at 13 + 7 + 3 + 1 = 24 and end at 26.
    ASSERT_EQ(13u + 7u + 3u + 1u + 3u, h1.size());
    EXPECT_EQ("Nt1 (1/cm3)", h1[13]);
    EXPECT_EQ("Nt7 (1/cm3)", h1[19]);
    EXPECT_EQ(" 400.0", h1[24]);
    const std::vector<std::string> h2 = columns(lines[heading + 1]);
    ASSERT_EQ(h1.size(), h2.size());
    EXPECT_EQ("   3.0999", h2[24]);  // 1239.977 / 400 eV
    const std::vector<std::string> node = columns(lines[heading + 2]);
    ASSERT_EQ(h1.size(), node.size());
    EXPECT_EQ("  1.0000e+05", node[24]);  // 1e7 /m in 1/cm
    // The third wavelength has 1e5 per metre, which is 1e3 per cm.
    EXPECT_EQ("  1.0000e+03", node[26]);
    // After the lines above the heading come two heading lines and one line per node, nine here,
    // and nothing may follow them.
    EXPECT_EQ(static_cast<std::size_t>(heading + 2 + cv->mesh.N), lines.size());
}

TEST_P(GradedTable, SaveControlOfTheCellPanelWritesTheFileForm) {
    ASSERT_NO_FATAL_FAILURE(Build(GetParam(), 3));
    // Sets gradedTableWriter, through which the cell panel reaches the table, so it must precede
    // the click on the save control.
    RegisterGradedTable();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("veldo_graded_save_" + std::to_string(GetParam()) + ".grad"))
            .string();
    // Queues the answer to the file dialog. It has to be waiting before the callback runs, because
    // the headless interface has nobody to ask.
    ui::Headless()->pushFile(ui::FILE_NEW, path);
    // The variables travel as the callback data of the control. This test sets no generation
    // parameters, and the note about the alpha columns is still expected in the text.
    EXPECT_EQ(0, ShowGradingData(0, CELLPANEL_GRADING_SAVE, ui::EVENT_COMMIT, cv.get(), 0, 0));
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    EXPECT_NE(std::string::npos, text.find(" Overview of graded variables\n"));
    EXPECT_NE(std::string::npos, text.find("rightmost columns of the table: alpha [1/cm]"));
    // The writer is a global pointer and the fixture does not reset it, so it is cleared here to
    // keep it from reaching later tests.
    gradedTableWriter = nullptr;
}

}  // namespace
