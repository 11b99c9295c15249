// The second working-point file: a saved file loads back into fresh panels and saves again to the
// same bytes, the reader's keyword rules, and files that break off or are no text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/second_workpoint_file.h"
#include "model/error_log.h"
#include "model/ids_secondwppanel.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "optics/model_table_panel.h"
#include "tests/support/settings_file_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// Checks that second working-point files survive loading and saving, and that refused files leave
// no trace. A file is read into lines, which are applied to the panel, the global secondwp and the
// table of model parameters; saving turns that state back into text. The tests compare saved files
// byte by byte and compare the state through one digest string. The control lists are split by
// value type, because the digest reads each control into a variable of its own type.
constexpr int kNumbers[] = {SECONDWPPANEL_TEMPERATURE, SECONDWPPANEL_VOLTAGE, SECONDWPPANEL_CUTOFF_SHORT,
                            SECONDWPPANEL_CUTOFF_LONG, SECONDWPPANEL_ND,      SECONDWPPANEL_TRANSMISSION,
                            SECONDWPPANEL_ATTENUATION};
constexpr int kIntegers[] = {SECONDWPPANEL_NUMBER_OF_POINTS, SECONDWPPANEL_DARK,
                             SECONDWPPANEL_CUTOFF,           SECONDWPPANEL_GENERATION_MODE,
                             SECONDWPPANEL_SPECTRUM_SOURCE,  SECONDWPPANEL_GENERATION_SOURCE,
                             SECONDWPPANEL_SPECTRUM_MODEL,   SECONDWPPANEL_GENERATION_MODEL};

class SecondWorkpointFile : public programtest::SettingsFileTest {
protected:
    SecondWorkpointFile() : SettingsFileTest("veldo_wp2_") {}
    // The panel, secondwp's light fields and the catalogue, as one text.
    static std::string Digest() {
        std::ostringstream o;
        // Twelve significant digits show far smaller changes than the file's own formats, such as
        // the two decimals of the temperature.
        o.precision(12);
        const int p = secondwppanelhandle;
        for (int c : kNumbers) {
            double v = 0.0;
            ui::GetCtrlVal(p, c, v);
            o << v << ' ';
        }
        for (int c : kIntegers) {
            int v = 0;
            ui::GetCtrlVal(p, c, v);
            o << v << ' ';
        }
        for (int c : {SECONDWPPANEL_SPECTRUM_FILE, SECONDWPPANEL_GENERATION_FILE}) {
            std::string v;
            ui::GetCtrlVal(p, c, v);
            o << '[' << v << "] ";
        }
        const WorkPoint& w = secondwp;
        o << "| " << w.generationspecified << ' ' << w.generationfromfile << ' ' << w.spectrumfromfile << ' '
          << w.generationfile << ' ' << w.spectrumfile << ' ' << w.generationmodel.modelnumber << ' '
          << w.spectrummodel.modelnumber << " |";
        // The parameters of every model are included, not just those of the selected one, so a
        // value stored under the wrong model changes the digest too.
        for (const ModelParameters& m : ActualModelParameters)
            for (double v : m.values) o << ' ' << v;
        return o.str();
    }
    // Looks through generation models 21 to 27 for the longest parameter list, so that the round
    // trip covers as many parameter lines as one model can give. On a tie the lowest number stays,
    // as only a larger count replaces it.
    static int GenerationModelWithMostParameters() {
        int best = 21;
        for (int n = 21; n <= 27; ++n)
            if (ModelNumberOfParameters(n) > ModelNumberOfParameters(best)) best = n;
        return best;
    }
};

TEST_F(SecondWorkpointFile, SavedFileLoadsIntoFreshPanelsAndSavesTheSameBytes) {
    const int model = GenerationModelWithMostParameters();
    const int count = ModelNumberOfParameters(model);
    const int p = secondwppanelhandle;
    ui::SetCtrlVal(p, SECONDWPPANEL_TEMPERATURE, 310.5);
    ui::SetCtrlVal(p, SECONDWPPANEL_VOLTAGE, -0.25);
    ui::SetCtrlVal(p, SECONDWPPANEL_NUMBER_OF_POINTS, 17);
    ui::SetCtrlVal(p, SECONDWPPANEL_DARK, 0);
    ui::SetCtrlVal(p, SECONDWPPANEL_CUTOFF, 1);
    ui::SetCtrlVal(p, SECONDWPPANEL_CUTOFF_SHORT, 350.0);
    ui::SetCtrlVal(p, SECONDWPPANEL_CUTOFF_LONG, 1100.0);
    ui::SetCtrlVal(p, SECONDWPPANEL_ND, 2.0);
    // Matches the optical density of 2 set above: 100 * 10^-2 = 1 %. The file carries both values,
    // and on loading a transmission that disagreed would replace the density.
    ui::SetCtrlVal(p, SECONDWPPANEL_TRANSMISSION, 1.0);
    ui::SetCtrlVal(p, SECONDWPPANEL_ATTENUATION, 80.0);
    // Mode 1 with source 0 selects a generation profile that comes from a model, which gives the
    // three generation lines expected in the file.
    ui::SetCtrlVal(p, SECONDWPPANEL_GENERATION_MODE, 1);
    ui::SetCtrlVal(p, SECONDWPPANEL_GENERATION_SOURCE, 0);
    ui::SetCtrlVal(p, SECONDWPPANEL_GENERATION_MODEL, model);
    ModelParameters& entry = ActualModelParameters[ModelNumberToActualParametersIndex(model)];
    // Each parameter gets a value of its own, 1500.125, 3000.125 and so on, so that two swapped or
    // shifted parameters cannot go unnoticed.
    for (int i = 0; i < count; ++i) entry.values[static_cast<std::size_t>(i)] = 1.5e3 * (i + 1) + 0.125;
    ASSERT_EQ(0, SaveWP2File(Path("first.wp2"), 1));
    const std::string first = Bytes(Path("first.wp2"));
    const std::string before = Digest();
    EXPECT_NE(std::string::npos, first.find("Secondworkpoint generation G(x) specified\n"
                                            "Secondworkpoint generation G(x) from model\n"
                                            "Secondworkpoint generation model :"));
    // Parameters are numbered from 1 in the file, so the last line carries the count itself.
    EXPECT_NE(std::string::npos,
              first.find("Secondworkpoint generation model, value of parameter " + std::to_string(count) + " : "));

    // Panels, model table, rings and record all go back to their start-up state. Without this the
    // digest would match even if the load did nothing, because the values set above would still be
    // there.
    ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
    InitialiseModelParameters();
    FillStartUpModelRings();
    secondwp = WorkPoint{};
    SetWP2FromFile(Path("first.wp2"));
    ASSERT_EQ(0, SaveWP2File(Path("second.wp2"), 1));
    EXPECT_EQ(first, Bytes(Path("second.wp2")));
    // Equal files alone would not reveal a field that the writer leaves out; the digest compares
    // the loaded state itself.
    EXPECT_EQ(before, Digest());
    double nd = 0.0;
    ui::GetCtrlVal(secondwppanelhandle, SECONDWPPANEL_ND, nd);
    EXPECT_NEAR(2.0, nd, 1e-9);
}

TEST_F(SecondWorkpointFile, KeywordRulesOfTheReader) {
    const int p = secondwppanelhandle;
    ui::SetCtrlVal(p, SECONDWPPANEL_VOLTAGE, 0.0);
    // With the generation mode at 0 the panel uses no G(x), which decides what happens to the file
    // name in the last line.
    ui::SetCtrlVal(p, SECONDWPPANEL_GENERATION_MODE, 0);
    // Nine lines, each for one rule: indentation, case, density against transmission, a model
    // chosen by name, parameter numbers outside and inside the range, and a generation file. The
    // value 9.0 marks the parameters that must not be stored.
    const std::string path = Write("rules.wp2",
                                   "  Secondworkpoint Voltage : 0.7\n"
                                   "SECONDWORKPOINT TEMPERATURE : 280\n"
                                   "Secondworkpoint neutral density : 1.0\n"
                                   "Secondworkpoint transmission : 50.0 %\n"
                                   "Secondworkpoint spectrum model :white spectrum constant power\n"
                                   "Secondworkpoint spectrum model, value of parameter 0 : 9.0\n"
                                   "Secondworkpoint spectrum model, value of parameter 6 : 9.0\n"
                                   "Secondworkpoint spectrum model, value of parameter 1 : 7.0\n"
                                   "Secondworkpoint generation G(x) from file :given.gen\n");
    std::vector<WP2Line> lines;
    ASSERT_EQ(0, ReadWP2File(path, lines));
    EXPECT_EQ(8u, lines.size()) << "the indented line is not one";
    const std::string generationBefore = secondwp.generationfile;
    ApplyWP2Lines(lines);
    double v = -1.0, t = 0.0, nd = 0.0, transmission = 0.0;
    ui::GetCtrlVal(p, SECONDWPPANEL_VOLTAGE, v);
    ui::GetCtrlVal(p, SECONDWPPANEL_TEMPERATURE, t);
    ui::GetCtrlVal(p, SECONDWPPANEL_ND, nd);
    ui::GetCtrlVal(p, SECONDWPPANEL_TRANSMISSION, transmission);
    // The 0.7 stood on the indented line, so the voltage keeps the value set at the start.
    EXPECT_EQ(0.0, v);
    EXPECT_EQ(280.0, t);
    EXPECT_DOUBLE_EQ(50.0, transmission);
    // 50 % gives a density of about 0.301. The density line before it asked for 1.0, which would
    // be 10 %.
    EXPECT_NEAR(-std::log10(0.5), nd, 1e-9) << "the transmission wins and sets the optical density";
    const ModelParameters& white = ActualModelParameters[ModelNumberToActualParametersIndex(42)];
    EXPECT_EQ(42, secondwp.spectrummodel.modelnumber);
    // Parameter 1 of the file is element 0 of the array. Numbers 0 and 6 store nothing, neither
    // here nor in the elements checked next.
    EXPECT_EQ(7.0, white.values[0]);
    for (std::size_t i = 1; i < white.values.size(); ++i) EXPECT_NE(9.0, white.values[i]);
    // The choice of a file as source is still recorded, although its name is dropped.
    EXPECT_EQ(1, secondwp.generationfromfile);
    EXPECT_EQ(generationBefore, secondwp.generationfile) << "no G(x) light source: the name is not stored";
}

// A transmission alone (0.098250 %, density 3.007668): the file writes the transmission of the
// written density (3.0077 gives 0.0982 %), which its reload skips as a repeat; the panel's 0.0983 %
// was applied on reload and the next save wrote the density 3.0074.
TEST_F(SecondWorkpointFile, ATransmissionAloneGoesRoundUnchanged) {
    // 0.098250 %: density 3.007668, written 3.0077 with its own transmission 0.0982 %. 100.0020 %:
    // a density of -8.7e-6, which its digits show as zero, written without a sign (a "-0.0000" read
    // back as zero and written "0.0000").
    const struct {
        const char* transmission;
        const char* density;
        const char* written;
    } cases[] = {{"0.098250", "3.0077", "0.0982"}, {"100.0020", "0.0000", "100.0000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transmission);
        // Zero or more means that the file was accepted; a refused file gives -1.
        ASSERT_GE(SetWP2FromFile(Write("alone.wp2", std::string("Secondworkpoint transmission :  ") + c.transmission + "\n")),
                  0);
        ASSERT_EQ(0, SaveWP2File(Path("alone-first.wp2"), 0));
        const std::string first = Bytes(Path("alone-first.wp2"));
        char density[80], transmission[80];
        // The number is padded to ten characters, so the search checks the column layout along
        // with the digits.
        std::snprintf(density, sizeof density, "Secondworkpoint neutral density : %10s\n", c.density);
        std::snprintf(transmission, sizeof transmission, "Secondworkpoint transmission : %10s %%\n", c.written);
        EXPECT_NE(std::string::npos, first.find(density)) << first;
        EXPECT_NE(std::string::npos, first.find(transmission)) << first;
        // Loads the program's own output, which holds a density and a transmission where the file
        // written by hand had the transmission alone.
        ASSERT_GE(SetWP2FromFile(Path("alone-first.wp2")), 0);
        ASSERT_EQ(0, SaveWP2File(Path("alone-second.wp2"), 0));
        EXPECT_EQ(first, Bytes(Path("alone-second.wp2")));
    }
}

// Small negative values of every real line (a temperature of -0.0001 K was written "-0.00 K",
// read back as zero and written "0.00 K"): each is written without its sign and goes round.
TEST_F(SecondWorkpointFile, ValuesShownAsZeroAreWrittenWithoutASign) {
    // Each value is too small for the decimals of its line and would print as a zero with a minus
    // sign.
    ASSERT_GE(SetWP2FromFile(Write("signed-zeros.wp2", "Secondworkpoint Temperature : -0.0001\n"
                                                       "Secondworkpoint Voltage : -0.00001\n"
                                                       "Secondworkpoint short wavelength cut off : -0.001\n"
                                                       "Secondworkpoint long wavelength cut off : -0.004\n"
                                                       "Secondworkpoint attenuation : -0.00002\n")),
              0);
    ASSERT_EQ(0, SaveWP2File(Path("signed-zeros-first.wp2"), 0));
    const std::string first = Bytes(Path("signed-zeros-first.wp2"));
    // Matches a negative zero with any number of decimals, whichever line it stands on.
    EXPECT_EQ(std::string::npos, first.find("-0.0")) << first;
    EXPECT_NE(std::string::npos, first.find("Secondworkpoint Temperature :     0.00 K\n")) << first;
    ASSERT_GE(SetWP2FromFile(Path("signed-zeros-first.wp2")), 0);
    ASSERT_EQ(0, SaveWP2File(Path("signed-zeros-second.wp2"), 0));
    EXPECT_EQ(first, Bytes(Path("signed-zeros-second.wp2")));
}

TEST_F(SecondWorkpointFile, ParameterLineOfAnUnknownModelWritesNothing) {
    const std::string before = Digest();
    const std::string path = Write("unknown.wp2",
                                   "Secondworkpoint generation model :no such model\n"
                                   "Secondworkpoint generation model, value of parameter 1 : 5.0\n");
    std::vector<WP2Line> lines;
    ASSERT_EQ(0, ReadWP2File(path, lines));
    ApplyWP2Lines(lines);
    // An unknown name leaves -1 as the model number, so the parameter line that follows has no
    // model to go to.
    EXPECT_EQ(-1, secondwp.generationmodel.modelnumber);
    // Parameter 1 would land in element 0, so that element is checked for every model in the
    // table.
    for (const ModelParameters& m : ActualModelParameters) EXPECT_NE(5.0, m.values[0]) << m.modelnumber;
}

TEST_F(SecondWorkpointFile, HostileFilesChangeNothing) {
    // A valid line in front of the bad ones. If lines took effect while the file was still being
    // read, the temperature would change and the digest with it.
    const std::string good = "Secondworkpoint Temperature : 250\n";
    // Files without a single usable line are refused just like damaged ones. The length of 29
    // counts the 27 visible characters, the zero byte and the newline, which a plain literal would
    // lose from the zero byte on.
    const struct {
        const char* name;
        std::string bytes;
        bool directory;
    } cases[] = {
        {"empty.wp2", "", false},
        {"comments.wp2", "> a comment\n* another\n\n", false},
        {"long.wp2", good + std::string(10 * 1024 * 1024, 'x') + "\n", false},
        {"nul.wp2", good + std::string("Secondworkpoint Voltage : 1\0\n", 29), false},
        {"truncated.wp2", good + "Secondworkpoint spectrum model, value of parameter 2 :\n", false},
        // 100 * 10^2000 % has no double: such a density could not be written back as it was read.
        {"overflowing-density.wp2", good + "Secondworkpoint neutral density : -2000.0\n", false},
        {"folder.wp2", "", true},
    };
    for (const auto& c : cases) {
        // Taken afresh for each case, so that one file that does change something is not blamed on
        // those after it.
        const std::string before = Digest();
        ui::Headless()->clearTranscript();
        std::string path = Path(c.name);
        if (c.directory)
            fs::create_directories(path);
        else
            Write(c.name, c.bytes);
        EXPECT_EQ(-1, SetWP2FromFile(path)) << c.name;
        EXPECT_EQ(before, Digest()) << c.name;
        // Fatal on a mismatch, because front() below needs at least one entry.
        ASSERT_EQ(1u, ui::Headless()->transcript().size()) << c.name;
        EXPECT_NE(std::string::npos, ui::Headless()->transcript().front().find(c.name))
            << ui::Headless()->transcript().front();
    }
}

}  // namespace
