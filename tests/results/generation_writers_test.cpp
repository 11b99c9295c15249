// The generation-recombination, occupation, two-column generation and absorption texts of the
// live state: legends and titles, the columns per defect level, the refusal before any
// calculation, the generation file read back, and the layer an absorption text describes.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "model/defect.h"
#include "model/energy_distribution.h"
#include "model/input_set.h"
#include "model/plot_arrays.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "results/profile_writers.h"
#include "tests/results/hand_state.h"
#include "tests/results/writer_fixture.h"

namespace {

using handstate::Build;
using handstate::HandState;
using writertest::DarkHeader;

// Empty parts are kept, also the one after a closing separator, so a text that ends with its
// separator gives one part more than it has fields: "a\tb\t" gives "a", "b" and "". An empty text
// gives no parts at all. The row and title counts in the tests below include this extra part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline reports the end of the stream instead of an empty field after the last separator, so
    // that field is added by hand.
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

// The writers take their input from program-wide state, so the fixture fills that state before a
// test and empties it afterwards. A test builds a HandState, passes it to MakeLive, adds defects
// if it needs them, and then compares the text returned by Generation.
class GenerationWriterTest : public writertest::WriterTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up leaves this function too, so no test runs on a
        // half-built fixture.
        ASSERT_NO_FATAL_FAILURE(writertest::WriterTest::SetUp());
        SuppressDisplayUpdating = 1;
        // A non-empty date marks that a calculation was made; with an empty one the writers
        // refuse. The absorption text also prints it.
        LastWorkPointSimulationDate = "5-7-2026 at 14:07:09";
    }
    void TearDown() override {
        // In most tests these pointers lead into a HandState local to the test body, which is
        // already destroyed here. They are overwritten without being followed.
        currentCalcVars.calcParas = nullptr;
        currentCalcVars.gp = nullptr;
        currentCalcVars.mesh = MeshData{};
        currentCalcVars.Va = 0.0;
        // The recombination records outlive a test, so levels left here would carry over into the
        // next one.
        for (auto& layer : currentCalcVars.rdata)
            for (auto& defect : layer)
                for (auto& level : defect) level.clear();
        for (auto& layer : currentCalcVars.mrdata)
            for (auto& t : layer) t.reset();
        LastWorkPointSimulationDate.clear();
        SuppressDisplayUpdating = 0;
        writertest::WriterTest::TearDown();
    }
    // The live state takes the mesh, calculation set and generation of `s`.
    static void MakeLive(HandState& s) {
        // The mesh and the voltage are copied, while the calculation set and the generation are
        // borrowed. Later changes to s.calc or s.gp therefore reach the writers, but changes to
        // s.cv do not, and s must live until the last write.
        currentCalcVars.mesh = s.cv->mesh;
        currentCalcVars.calcParas = s.calc.get();
        currentCalcVars.gp = s.gp.get();
        currentCalcVars.Va = s.cv->Va;
    }
    // A defect of `levels` levels in layer L of the live state, with `points` energy points per
    // level when `distribution` is not single; every record holds f_t = value.
    static void AddDefect(HandState& s, int L, int levels, int distribution, int points, double value) {
        // The old count is the index of the new defect, so the first defect of a layer gets index
        // 0 and appears as number 1 in the titles.
        const int D = s.calc->srhteller[L]++;
        // The number of levels and the distribution are stored with level 0 and hold for the whole
        // defect.
        BulkRecombinationParameters& first = s.calc->srh[L][D][0];
        first.numberoflevels = levels;
        first.energydistribution.type = distribution;
        const LayerNodes nodes = NodesOfLayer(s.cv->mesh, L);
        for (int V = 0; V < levels; ++V) {
            // Level 0 is the transition shown as {0/-} in the titles; a further level is shown as
            // {+/0}.
            s.calc->srh[L][D][V].aard = V == 0 ? DEFLEVTYPE_0_MIN : DEFLEVTYPE_PLUS_0;
            std::vector<RecData>& recs = currentCalcVars.rdata[L][D][V];
            // One record stands for one energy point. A single level has exactly one, whatever
            // `points` says.
            recs.resize(static_cast<std::size_t>(distribution == ENERGYDISTR_SINGLE ? 1 : points));
            for (RecData& r : recs) {
                // The arrays cover the nodes of this layer, not the whole mesh, and start at its
                // first node. The two fractions add up to 1, so 0.25 for electrons gives 0.75 for
                // holes.
                r.f_t.assign(static_cast<std::size_t>(nodes.count), value);
                r.een_min_f_t.assign(static_cast<std::size_t>(nodes.count), 1.0 - value);
            }
        }
    }
    std::string Generation(int type, int kind) {
        return Written([&](int mode, int h) { return WriteGenerationProfiles(mode, h, type, kind); });
    }
};

// Compared character for character, with its tabs, spelling and empty lines, so a change in the
// writer's legend must be made here as well.
const char* const kGenerationLegend =
    "\n"
    "> Legend:\n"
    "> =======\n"
    "> Geh\tDirect band-to-band excitation of electron-hole pairs by light (this equals zero in dark)\n"
    "\n"
    "> All following properties are split up per layer, per defect in this layer and per charge state in this "
    "defect\n"
    "> (first index = layer, second index = mechanism, third index = defectlevel (0 is the most positively charged "
    "and hence the closest to the valence band))\n"
    "> (IPV = Impurity Photovoltaic Effect)\n"
    "\n"
    "> IPV Gn\tGros IPV electron effect: direct optical excitation from defect to conduction band\n"
    "> net Gn\tnet electron generation: IPV Gn + thermal generation - thermal recombination\n"
    "> Gnth\tthermal electron generation (thermal emission of electron from defect to conduction band)\n"
    "> Rnth\thermal electron recombination (capture by defect of conduction band electron)\n"
    "> IPV Gp\tGros IPV hole effect: direct optical excitation from defect to valence band\n"
    "> net Gp\tnet hole generation: IPV Gp + thermal generation - thermal recombination\n"
    "> Gpth\tthermal hole generation (thermal emission of hole from defect to valence band)\n"
    "> Rpth\thermal hole recombination (capture by defect of valence band hole)\n"
    "\n";

// The two empty lines at the end belong to the legend; the test of the occupation columns looks
// for them to find where the table starts.
const char* const kOccupationLegend =
    "\n"
    "> Legend:\n"
    "> =======\n"
    "\n"
    "> All following properties are split up per layer and per defect in this layer, per charge state transition in "
    "this defect and per energy if there is an energydistribution\n"
    "> \tthe first  index = layer  number\n"
    "> \tthe second index = defect number\n"
    "> \tthe third  index = level number (1 is the most positively charged level and hence the closest to the "
    "valence band)\n"
    "> \tthe fourth index = energy sub-level (if the defect has an energy distribution of levels (uniform, "
    "gauss...), it is divided in a limited number of sublavels)\n"
    "> The two charge states of each energylevel is given as well, between acolades {}\n"
    "\n"
    "\n";

TEST_F(GenerationWriterTest, GenerationFileWithHeaderAndLegend) {
    HandState s = Build({{1e-6, 4}});
    // Set before MakeLive, which copies the voltage; a later change would not reach the bias line.
    s.cv->Va = 0.5;
    s.Finish();
    MakeLive(s);
    AddRecord();
    const std::string text = Generation(GENERATION_OUTPUT_TABLE, PROFILE_GENERATION_RECOMBINATION);
    // The escape \xB5 stops before the m, which is no hexadecimal digit. It is a single byte, the
    // micro sign of Latin-1, and not its two-byte UTF-8 form.
    const std::string start = DarkHeader("Simulation of generation - recombination profiles") +
                              "Generation-recombination at actual bias voltage\t    0.5000\tVolt\n" +
                              kGenerationLegend +
                              "x (\xB5m)\tGeh (#/cm3.s)\tTotal recombination (#/cm3.s)\tSRH recombination (#/cm3.s)\t"
                              "Radiative recombination (#/cm3.s)\tAuger recombination (#/cm3.s)\t\n";
    // This must stop the test on a mismatch: the rows below are cut off at the length of `start`,
    // which is meaningful only if the text begins with it.
    ASSERT_EQ(start, text.substr(0, start.size()));
    const std::vector<std::string> rows = Split(text.substr(start.size()), '\n');
    // Four nodes give four lines, and the line end of the last one gives the empty fifth part.
    ASSERT_EQ(5u, rows.size());
    for (int i = 0; i < 4; ++i) {
        // Six columns of 16 characters, each closed by a tab, make 96 + 6 = 102 characters. The
        // values themselves are not compared here.
        EXPECT_EQ(6u * 16u + 6u, rows[i].size()) << rows[i];
        EXPECT_EQ('\t', rows[i].back());
    }
}

TEST_F(GenerationWriterTest, BatchBlockIsWrittenTwice) {
    HandState s = Build({{1e-6, 3}});
    s.Finish();
    MakeLive(s);
    SimulationRecord& r = AddRecord();
    r.numberofbatchparameters = 1;
    r.batchparameterstrings[0] = "layer 1 thickness\t1.0";
    const std::string text = Generation(GENERATION_OUTPUT_TABLE, PROFILE_OCCUPATION);
    const std::string block = "**Batch parameters**\nlayer 1 thickness\t1.0\n\n";
    const std::size_t first = text.find(block);
    ASSERT_NE(std::string::npos, first);
    // The search starts one character further on, as it would otherwise find the first block
    // again.
    const std::size_t second = text.find(block, first + 1);
    ASSERT_NE(std::string::npos, second);
    const std::string bias = "Generation-recombination at actual bias voltage\t    0.0000\tVolt\n";
    // The first block closes the header, so the bias line follows it directly and the second block
    // comes after that line.
    EXPECT_EQ(bias, text.substr(first + block.size(), bias.size()));
    EXPECT_EQ(std::string::npos, text.find(block, second + 1));
}

TEST_F(GenerationWriterTest, OccupationFileWithoutDefects) {
    HandState s = Build({{1e-6, 3}});
    s.Finish();
    MakeLive(s);
    const std::string text = Generation(GENERATION_OUTPUT_TABLE, PROFILE_OCCUPATION);
    // No record: no header, the bias line first.
    const std::string start = "Generation-recombination at actual bias voltage\t    0.0000\tVolt\n" +
                              std::string(kOccupationLegend) + "i\tx (\xB5m)\t\n";
    ASSERT_EQ(start, text.substr(0, start.size()));
    const std::vector<std::string> rows = Split(text.substr(start.size()), '\n');
    // Three nodes and the empty part after the last line end. Without defects the table has just
    // the node number and the position, and no lines about distributions precede its titles.
    ASSERT_EQ(4u, rows.size());
    // Node 1 is the middle one of three in a layer of 1 um, at 1 * 1/2 = 0.5 um. The node number
    // is printed in the same exponent format as the position.
    EXPECT_EQ("  1.00000000e+00\t  5.00000000e-01\t", rows[1]);
}

// Columns per level and sub-level, the distribution line, and the metastable columns after the
// defects of their layer.
TEST_F(GenerationWriterTest, OccupationColumnsOfDistributedAndMetastableDefects) {
    // Layer 1 has nodes 0 to 2 and layer 2 has nodes 3 to 6, so N is 7.
    HandState s = Build({{1e-6, 3}, {1e-6, 4}});
    s.Finish();
    MakeLive(s);
    // Equal to the number of energy points given to the gauss defect below. It can be set after
    // MakeLive because the calculation set is shared.
    s.calc->defectdiscretisations = 10;
    AddDefect(s, 0, 2, ENERGYDISTR_SINGLE, 1, 0.25);
    AddDefect(s, 1, 1, ENERGYDISTR_GAUSS, 10, 0.75);
    auto meta = std::make_unique<MetaRecData>();
    meta->inuse = 1;
    // Three values, one for each node of layer 1. The record sits in slot 1 of that layer, which
    // the titles show as 1,2.
    meta->acceptorFraction.assign(3, 0.125);
    meta->donorFraction.assign(3, 0.875);
    currentCalcVars.mrdata[0][1] = std::move(meta);
    // A record that is present but not in use must add no columns; the title count below would be
    // 2 higher if it did.
    auto unused = std::make_unique<MetaRecData>();
    unused->inuse = 0;
    currentCalcVars.mrdata[1][0] = std::move(unused);

    std::string table;
    {
        const std::string text = Generation(GENERATION_OUTPUT_TABLE, PROFILE_OCCUPATION);
        const std::string legendEnd = "between acolades {}\n\n\n";
        table = text.substr(text.find(legendEnd) + legendEnd.size());
    }
    const std::vector<std::string> lines = Split(table, '\n');
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("The energydistribution of the defects which are not single level are:", lines[0]);
    EXPECT_EQ("layer 2, defect 1: gauss", lines[1]);
    const std::vector<std::string> titles = Split(lines[2], '\t');
    // 2 + layer 1: 2 levels x 2 + metastable 2 + layer 2: 1 level x 2 x 10, and the closing tab.
    ASSERT_EQ(2u + 4u + 2u + 20u + 1u, titles.size());
    EXPECT_EQ("f_t(electrons)1,1,1,1 {0/-}", titles[2]);
    EXPECT_EQ("f_t(holes)1,1,1,1 {0/-}", titles[3]);
    // Each level takes a pair of columns, electrons before holes, so level 2 starts two columns
    // after level 1.
    EXPECT_EQ("f_t(electrons)1,1,2,1 {+/0}", titles[4]);
    EXPECT_EQ("f_t(metastable acceptor config.)1,2", titles[6]);
    EXPECT_EQ("f_t(metastable donor config.)1,2", titles[7]);
    EXPECT_EQ("f_t(electrons)2,1,1,1 {0/-}", titles[8]);
    // The pairs of the ten sub-levels start at column 8, so the holes of sub-level 10 are in
    // column 8 + 2 * 9 + 1 = 27.
    EXPECT_EQ("f_t(holes)2,1,1,10 {0/-}", titles[27]);
    EXPECT_EQ("", titles.back());
    const int N = s.cv->mesh.N;
    // Two lines on the distributions, the titles, seven nodes and the empty part after the last
    // line end: 11 in all.
    ASSERT_EQ(static_cast<std::size_t>(3 + N + 1), lines.size());
    for (int i = 0; i < N; ++i) {
        const std::string& row = lines[3 + i];
        ASSERT_EQ('\t', row.back());
        std::vector<double> v;
        // The closing tab yields an empty field, which is skipped so that it does not count as a
        // zero.
        for (const std::string& f : Split(row, '\t'))
            if (!f.empty()) v.push_back(std::strtod(f.c_str(), nullptr));
        ASSERT_EQ(28u, v.size());
        // Nodes 2 and 3 share the position 1 um but belong to different layers, so the values
        // change over between these two rows. Columns of the other layer hold 0.
        const bool first = i <= 2, second = i >= 3;
        // Exact comparison works because these values are short binary and decimal fractions,
        // which survive printing with eight decimals unchanged.
        EXPECT_EQ(first ? 0.25 : 0.0, v[2]) << i;
        EXPECT_EQ(first ? 0.75 : 0.0, v[3]) << i;
        EXPECT_EQ(first ? 0.125 : 0.0, v[6]) << i;
        EXPECT_EQ(first ? 0.875 : 0.0, v[7]) << i;
        // The block starts at an even column, so even columns are electrons (0.75) and odd ones
        // are holes (0.25).
        for (int c = 8; c < 28; ++c) EXPECT_EQ(second ? (c % 2 == 0 ? 0.75 : 0.25) : 0.0, v[c]) << i << " " << c;
    }
}

// The occupations are those of the written state also while the display is not redrawn.
TEST_F(GenerationWriterTest, OccupationsFollowTheStateWithoutARedraw) {
    HandState s = Build({{1e-6, 3}});
    s.Finish();
    MakeLive(s);
    AddDefect(s, 0, 1, ENERGYDISTR_SINGLE, 1, 0.25);
    const std::string before = Generation(GENERATION_OUTPUT_TABLE, PROFILE_OCCUPATION);
    EXPECT_NE(std::string::npos, before.find("  2.50000000e-01\t  7.50000000e-01\t"));
    // The records are changed in place, with no call that would refresh a display. A writer that
    // used values kept from the first call would print the old ones again.
    for (RecData& r : currentCalcVars.rdata[0][0][0]) {
        r.f_t.assign(3, 0.625);
        r.een_min_f_t.assign(3, 0.375);
    }
    const std::string after = Generation(GENERATION_OUTPUT_TABLE, PROFILE_OCCUPATION);
    // The positions are 0, 0.5 and 1 um and the node numbers 0 to 2, so no other column can
    // produce this number.
    EXPECT_EQ(std::string::npos, after.find("2.50000000e-01"));
    EXPECT_NE(std::string::npos, after.find("  6.25000000e-01\t  3.75000000e-01\t"));
}

TEST_F(GenerationWriterTest, RefusedBeforeAnyCalculation) {
    HandState s = Build({{1e-6, 3}});
    s.Finish();
    MakeLive(s);
    // The rest of the live state stays valid, so the empty date alone causes the refusal.
    LastWorkPointSimulationDate.clear();
    EXPECT_EQ("", Generation(GENERATION_OUTPUT_TABLE, PROFILE_GENERATION_RECOMBINATION));
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ(
        "Generation/recombination not saved or shown: No calculation is made yet: nothing to save or to show !",
        Popups()[0]);
    // No layer has this name, yet the message is about the missing calculation: that check comes
    // before the search for the layer.
    EXPECT_EQ(-1, WriteAbsorptionData(0, "any"));
    ASSERT_EQ(2u, Popups().size());
    EXPECT_EQ("Absorption not shown: Sorry, alpha can only be shown after at least one calculation", Popups()[1]);
}

// The two-column generation file: x in um and G in m^-3 s^-1, every data line after its line end,
// none after the last; read back by the program's generation-file reader.
TEST_F(GenerationWriterTest, TwoColumnGenerationFileReadsBack) {
    HandState s = Build({{0.4e-6, 5}, {0.6e-6, 7}});
    s.Finish();
    const int N = s.cv->mesh.N;
    std::vector<double> G(static_cast<std::size_t>(N));  // m^-3 s^-1
    for (int i = 0; i < N; ++i) {
        // The last node gets a value far below the floor that the writer applies.
        G[i] = i == N - 1 ? 1e-30 : 3e27 * std::exp(-s.cv->mesh.x_m[i] / 2e-7);
        // The solver's unit of generation is density * diffusion / length^2, with the density unit
        // of the node's own layer. The writer has to undo this conversion to give back G.
        s.gp->G[i] = G[i] * schaal.length * schaal.length / (schaal.density[s.Layer(i)] * schaal.diffusion);
    }
    MakeLive(s);
    const std::string text = Generation(GENERATION_OUTPUT_TWO_COLUMN, PROFILE_GENERATION_RECOMBINATION);
    const std::string start = "Actual bias voltage\t    0.0000\tVolt\n\nx (\xB5m)\tGeh (#/m3.s)\n";
    ASSERT_EQ(start, text.substr(0, start.size()));
    // With no line end at the end, Split adds no empty part and the number of rows is exactly N.
    EXPECT_NE('\n', text.back());
    const std::vector<std::string> rows = Split(text.substr(start.size()), '\n');
    ASSERT_EQ(static_cast<std::size_t>(N), rows.size());
    EXPECT_EQ("      0.000000\t 3.000000e+27", rows[0]);
    // The floor of 1e-20 cm^-3 s^-1 before the factor to m^-3.
    EXPECT_EQ("      1.000000\t 1.000000e-14", rows[N - 1]);

    // Binary mode keeps the line ends as they are. The temporary stream closes at the end of its
    // statement, so the file is complete before the reader opens it.
    const std::string path = (dir_ / "g.gen").string();
    { std::ofstream(path, std::ios::binary) << text; }
    std::vector<double> x, y;
    // N is 12 and includes the two nodes at 0.4 um, so the reader must keep both rows of a
    // repeated position.
    ASSERT_EQ(N, ReadVELDOFile(path, x, y, FILEKIND_GENERATION));
    // The last node is left out because it reads back as the floor and not as its G. Positions
    // have six decimals in um, which rounds by at most 5e-13 m; G has seven digits, a relative
    // error of at most 5e-7.
    for (int i = 0; i < N - 1; ++i) {
        EXPECT_NEAR(s.cv->mesh.x_m[i], x[i], 1e-12) << i;
        EXPECT_NEAR(G[i], y[i], G[i] * 1e-6) << i;
    }
}

// ---- the absorption text ----

class AbsorptionTest : public GenerationWriterTest {
protected:
    // Layers "CdS" (absorption from a file) and "CdS:O" (from a model) with their own absorption
    // at two wavelengths; CdS graded, so its first node differs from its second.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GenerationWriterTest::SetUp());
        // Held by the fixture because MakeLive borrows pointers from it that must stay valid
        // through the test body.
        s_ = std::make_unique<HandState>(Build({{1e-6, 3}, {1e-6, 3}}));
        s_->Finish();
        MakeLive(*s_);
        zonnecel.numberoflayers = 2;
        zonnecel.layer[0].name = "CdS";
        // The first name is contained in the second, which lets the tests tell an exact match from
        // a partial one.
        zonnecel.layer[1].name = "CdS:O";
        zonnecel.layer[0].material.absorption.absorptionsourceA = 1;
        zonnecel.layer[0].material.absorption.absorptionfileA = "CdS.abs";
        zonnecel.layer[1].material.absorption.absorptionsourceA = 0;
        GenerationParameters& gp = *s_->gp;
        gp.nlambda = 2;
        gp.lambda = {400.0, 500.0};
        for (int i = 0; i < s_->cv->mesh.N; ++i) {
            // In 1/m, while the text is in 1/cm: 1e7 at node 0 is printed as 1.000000e+05. The
            // factor grows by 0.1 per node, so a printed value shows which node it came from; node
            // 3 gives 1.300000e+05.
            gp.alfa_us[i] = {1e7 * (1.0 + 0.1 * i), 2e6 * (1.0 + 0.1 * i)};
            gp.alfa[i] = gp.alfa_us[i];
        }
        // The rows belong to the state's mesh, as the calculation leaves them.
        gp.alfaMesh.assign(s_->cv->mesh.x_m.begin(), s_->cv->mesh.x_m.begin() + s_->cv->mesh.N);
        wp.deffilename = NEW_PROBLEM_TEXT;
        // No such file is created, so the text gives its date and time as unknown.
        wp.spectrumfile = (dir_ / "AM1_5G 1 sun.spe").string();
        wp.spectrumfilename = "\\AM1_5G 1 sun.spe";
    }
    void TearDown() override {
        // The live state still points into s_ for a moment, which is harmless since the base
        // TearDown first overwrites those pointers.
        s_.reset();
        GenerationWriterTest::TearDown();
    }
    std::string Shown(const std::string& name) {
        // Drops the popups and other records of an earlier call, as a test may call this twice.
        ui::Headless()->clearTranscript();
        const std::string path = (dir_ / "a.abs").string();
        // The answer to the file dialog has to be queued before the writer opens it.
        ui::Headless()->pushFile(ui::FILE_NEW, path);
        // A non-fatal check, since the fatal ones of GoogleTest cannot be used in a function that
        // returns a value.
        EXPECT_EQ(0, WriteAbsorptionData(1, name));
        return Read(path);
    }
    std::unique_ptr<HandState> s_;
};

TEST_F(AbsorptionTest, FileSourceAndTheExactLayer) {
    const std::string text = Shown("CdS");
    const std::string expected =
        ">Interpolated absorption curve used for layer\tCdS.\n"
        ">\n"
        ">When grading is present, the absorption alpha(position, wavelength)\n"
        ">is only shown at one position, this is the leftmost point of the layer\n"
        ">\n"
        ">Problem definition file :\n"
        ">new problem  last saved: \t5-7-2026 at 14:07:09\n"
        ">\n"
        ">Absorption characteristics calculated from file:\n"
        ">CdS.abs\n"
        ">The alpha values from the alpha-file are interpolated at the wavelengths from spectrumfile:\n"
        ">\\AM1_5G 1 sun.spe  last saved: \tunknown at unknown\n"
        ">\n"
        ">wavelength (nm)\t absorption (1/cm)\n"
        "    400.000000\t 1.000000e+05\n"
        "    500.000000\t 2.000000e+04\n";
    EXPECT_EQ(expected, text);
}

TEST_F(AbsorptionTest, ModelSourceOfTheLayerContainingTheName) {
    // "S:O" is contained in "CdS:O" only; its first node is node 3.
    const std::string text = Shown("S:O");
    EXPECT_NE(std::string::npos, text.find(">Interpolated absorption curve used for layer\tCdS:O.\n"));
    EXPECT_NE(std::string::npos, text.find(">\nabsorption pure A material (y=0), model : from model\n"));
    EXPECT_EQ(std::string::npos, text.find("calculated from file"));
    EXPECT_NE(std::string::npos, text.find("    400.000000\t 1.300000e+05\n    500.000000\t 2.600000e+04\n"));
    // The exact name wins over a later layer that contains it.
    zonnecel.layer[1].name = "CdS";
    zonnecel.layer[0].name = "CdS:O";
    // The layer that merely contains the name now comes first. Taking the first match would give
    // 1.000000e+05 from node 0 instead of the value of node 3.
    const std::string exact = Shown("CdS");
    EXPECT_NE(std::string::npos, exact.find("1.300000e+05"));
}

TEST_F(AbsorptionTest, UnknownLayerOrLayerOutsideTheMeshWritesNothing) {
    ui::Headless()->clearTranscript();
    EXPECT_EQ(-1, WriteAbsorptionData(0, "ZnO"));
    ASSERT_EQ(1u, Popups().size());
    // The name is now found, but as a third layer, while the mesh has two. This refusal gives a
    // popup as well.
    zonnecel.numberoflayers = 3;
    zonnecel.layer[2].name = "ZnO";
    EXPECT_EQ(-1, WriteAbsorptionData(0, "ZnO"));
    ASSERT_EQ(2u, Popups().size());
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(AbsorptionTest, CancelledDialogWritesNothing) {
    ui::Headless()->pushFile(ui::FILE_NONE, "");
    // A cancelled dialog returns 1, apart from 0 for a written text and -1 for a refusal.
    EXPECT_EQ(1, WriteAbsorptionData(1, "CdS"));
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
