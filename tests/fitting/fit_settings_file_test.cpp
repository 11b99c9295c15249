// The curve-fitting settings file: its exact layout, a set-up written, read back and written
// again byte for byte, and a reader that takes outside input: what the present problem cannot do
// is reported and dropped, never half applied, and no count is taken from the file that the
// measured data do not bear out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "batch/batch_codes.h"
#include "fitting/settings_file.h"
#include "fitting/setup_panel.h"
#include "model/ids_addcommentpanel.h"
#include "tests/fitting/fit_setup_fixture.h"
#include "ui/files.h"

namespace {

using fitsetuptest::At;

// The tests share the global theCurveFitter and the batch rows. Each one prepares these, reads or
// saves a settings file under dir_, and then checks three things: the fitter, the messages shown
// and, in places, the controls of the panel. Settings files live in bdf, measured curves in
// measurements.
class FitSettingsFile : public fitsetuptest::FitSetupTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up only leaves that function, so it is checked here;
        // otherwise the test would go on with a half-made fixture.
        ASSERT_NO_FATAL_FAILURE(fitsetuptest::FitSetupTest::SetUp());
        // The user accepts the proposed comment header of a saved file.
        ui::Headless()->setDefaultWait(AddCommentpanelhandle, ADDCOMMENTPANEL_ACCEPT);
    }
    // Reads `text` as the settings file "t.scf" of the batch directory.
    void Read(const std::string& text) {
        Write("bdf/t.scf", text);
        // Cleared before each read, so that Messages() and Said() see only what this read reports.
        // Tests that read several times count messages and depend on it.
        ui::Headless()->clearTranscript();
        // The result code is dropped here; tests that need it call SetCurveFittingFromFile
        // themselves.
        SetCurveFittingFromFile("t.scf");
    }
    std::string Path() const { return (dir_ / "bdf" / "t.scf").string(); }
    // The full name that a bare file name in a settings file is expected to become, also in the
    // report of a file that was not found.
    std::string MeasPath(const std::string& bare) const { return (dir_ / "measurements" / bare).string(); }
    // Keywords are taken from the program's own table, so the tests hold for the codes and not for
    // a particular spelling. Level runs from 1 to 4, one for each label line of a parameter.
    static std::string Kw(int code, int level) { return BP_constantToBatchKeyWord(code, level); }
    // A measurement block of the I-V file `file` (type 1).
    static std::string Block(int number, const std::string& file, const std::string& extra = "") {
        // The leading newline lets blocks be joined one after the other. Lines in extra follow the
        // type line and must bring their own newlines.
        return "\nMeasurement to be fitted " + std::to_string(number) + " :\n\nmeasurement file : " + file +
               "\nmeasurement type :  1\n" + extra;
    }
    // Binary mode keeps the line ends as they are on disk, which a comparison byte for byte needs.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(FitSettingsFile, AnEmptyFitterWritesTheStopCriteriaOnly) {
    // The padding and the number of decimals are part of the comparison. The values are also the
    // defaults that later tests expect to survive, such as 25 steps and a step size of 0.1.
    EXPECT_EQ(
        "Max number of steps whilst curve fitting :   25\n"
        "Max step size whilst curve fitting :   1.00000000e-01\n"
        "Stop criterion for step size :   1.00000000e-10\n"
        "Stop criterion for Chi square :   1.00000000e-07\n",
        CurveFittingSettingsText(theCurveFitter));
}

TEST_F(FitSettingsFile, AFullSetUpWrittenReadAndWrittenAgainGivesTheSameBytes) {
    BatchParameter& t = BatchRow(0, 10);
    t.startvalue = 250.0, t.stopvalue = 350.0;
    BatchParameter& d = BatchRow(1, 0);
    SettleBatchCodes(d, 2, 53);
    d.startvalue = 0.1, d.stopvalue = 10.0;
    SetBatchLog(1, 1);
    // Carries the batch rows over into the fit parameters, so it has to come after the rows are
    // complete: start and stop value of row 0 become minimum 250 and maximum 350.
    UpdateCurveFitting(theBatch);
    ASSERT_EQ(2, theCurveFitter.nparameters);

    Write("measurements/c.cv", "VELDO\n-0.5 10\n0 20\n");
    // One row per measurement. The number of points must match the data in the file, because a
    // differing count is reported on reading and this test expects no message.
    struct M {
        const char* file;
        int type, points, fixedtype;
        std::array<int, 4> codes;
        double weight;
    };
    // The three rows cover the three kinds of fixed value: 1 an integer, 2 a double, 3 a file
    // name. Unused code levels hold -1.
    const M ms[3] = {{"a.iv", 1, 21, 1, {20, 301, -1, -1}, 1.0},
                     {"b.iv", 2, 21, 2, {10, -1, -1, -1}, 2.5},
                     {"c.cv", 3, 2, 3, {20, 307, -1, -1}, 0.5}};
    for (int i = 0; i < 3; ++i) {
        if (ms[i].type != 3) MeasuredIV(ms[i].file, 21);
        CurveFitMeasurement& m = theCurveFitter.measurement[At(i)];
        // The fitter holds the full path, but the settings text holds only a.iv; reading puts the
        // measurement directory in front again.
        m.file = MeasPath(ms[i].file);
        m.type = ms[i].type;
        // Even types count as illuminated, so only b.iv of type 2 gets 1. The show and linlog
        // flags below are each set for a different measurement, so that a mix-up between blocks or
        // flags changes the text.
        m.illumination = ms[i].type % 2 == 0 ? 1 : 0;
        m.show = i == 1 ? 1 : 0;
        m.linlog = i == 2 ? 1 : 0;
        m.npoints = ms[i].points;
        m.weight = ms[i].weight;
        m.fixed = 1;
        m.fixedBP_constant = ms[i].codes;
        m.fixedtype = ms[i].fixedtype;
    }
    theCurveFitter.measurement[0].fixedint = -1;
    theCurveFitter.measurement[1].fixeddouble = 320.0;
    // The directory is lost on writing, so red.spe is what comes back. The second text still
    // equals the first, since both hold the bare name only.
    theCurveFitter.measurement[2].fixedfile = "/elsewhere/red.spe";
    theCurveFitter.nmeasurements = 3;
    // All four criteria differ from their defaults, so finding them after the reset proves that
    // they came from the file.
    theCurveFitter.maxsteps = 40;
    theCurveFitter.maxstepsize = 0.05;
    theCurveFitter.stepstop = 1e-8;
    theCurveFitter.chisqstop = 1e-5;

    const std::string first = CurveFittingSettingsText(theCurveFitter);
    // Each fragment is searched for anywhere in the text and a missing one does not stop the loop,
    // so one run names every line that is wrong.
    for (const std::string& line : std::vector<std::string>{
             "\nCurve fitting parameter  0 :\n\nlabel 1 : " + Kw(10, 1) + "\n",
             std::string("\nlogarithmic variation :  1\n"), std::string("\nCurve fitting parameter  1 :\n"),
             std::string("\nmeasurement file : a.iv\nmeasurement type :  1\n"),
             std::string(
                 "\nmeasurement number of points :  21\nmeasurement linlog mode : 0\nmeasurement weight : 2.500000\n"),
             std::string("\nfixed parameter type : integer (right=+1 / left=-1)\nfixed parameter value : -1\n"),
             std::string("\nfixed parameter type : double (a value)\nfixed parameter value :   3.200000e+02\n"),
             std::string("\nfixed parameter type : string (a filename)\nfixed parameter value : red.spe\n"),
             std::string("minimum value :   2.50000000e+02\n")})
        EXPECT_NE(std::string::npos, first.find(line)) << line << "\nin\n" << first;

    // Saved with its header, then read into a fitter that has forgotten everything.
    ASSERT_EQ(0, SaveCurveFittingSettingsToPath((dir_ / "bdf" / "full.scf").string()));
    const std::string saved = Slurp((dir_ / "bdf" / "full.scf").string());
    // Position 0 means that the file opens with a comment line; a missing header would give npos.
    EXPECT_EQ(0u, saved.find("> "));
    // Compared from the end, so the length of the header does not matter.
    EXPECT_EQ(first, saved.substr(saved.size() - first.size()));
    // The batch rows are left as they were. They must be, because parameters in the file are
    // accepted only when they are batch parameters too.
    theCurveFitter = CurveFitter{};
    // Drops anything the save has shown, so that an empty list below speaks for the read alone.
    ui::Headless()->clearTranscript();
    ASSERT_EQ(0, SetCurveFittingFromFile("full.scf"));
    // The text after << is evaluated only when the check fails, so entry 0 is never taken from an
    // empty list.
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
    const CurveFitter& cf = theCurveFitter;
    EXPECT_EQ(40, cf.maxsteps);
    EXPECT_EQ(0.05, cf.maxstepsize);
    EXPECT_EQ(1e-8, cf.stepstop);
    EXPECT_EQ(1e-5, cf.chisqstop);
    ASSERT_EQ(3, cf.nmeasurements);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(MeasPath(ms[i].file), cf.measurement[At(i)].file);
        EXPECT_EQ(ms[i].points, cf.measurement[At(i)].npoints);
        // The curves themselves are loaded again from the measurement files; the settings file
        // holds only their names and counts.
        EXPECT_EQ(static_cast<std::size_t>(ms[i].points), cf.measurement[At(i)].xdata.size());
        EXPECT_EQ(ms[i].codes, cf.measurement[At(i)].fixedBP_constant);
    }
    EXPECT_EQ(-1, cf.measurement[0].fixedint);
    // The value -1 means left, so the panel must show the left arrow for this measurement.
    EXPECT_TRUE(Shown(LeftArrows[0]));
    EXPECT_EQ(320.0, cf.measurement[1].fixeddouble);
    EXPECT_EQ("red.spe", cf.measurement[2].fixedfile);
    EXPECT_EQ(2.5, Number(MeasControl(1, CFMEAS_WEIGHT)));
    ASSERT_EQ(2, cf.nparameters);
    EXPECT_EQ(250.0, cf.minimum[0]);
    EXPECT_EQ(1, cf.logarithmic[1]);
    EXPECT_EQ(first, CurveFittingSettingsText(cf));
}

TEST_F(FitSettingsFile, FitParametersFollowTheBatchSetUpNotTheFile) {
    BatchRow(0, 10).startvalue = 200.0;
    // The block leaves out labels 2 to 4, which the report shows with the keywords of code -1.
    Read("Curve fitting parameter  0 :\nlabel 1 : " + Kw(17, 1) +
         "\nminimum value : 5\nmaximum value : 9\nstart value = actual value : 1\nlogarithmic variation : 1\n"
         "Max number of steps whilst curve fitting : 77\n");
    // V is available but no batch parameter: reported with its keywords, and replaced.
    EXPECT_TRUE(Said({CF_SETTINGS_READ_TITLE, "Curve fitting parameter 0 not found as a batch parameter",
                      "Curve fitting parameter: " + Kw(17, 1) + "; " + Kw(-1, 2) + "; " + Kw(-1, 3) + "; " + Kw(-1, 4),
                      "Curve fitting parameters from file replaced with present batch parameters", Path()}));
    ASSERT_EQ(1, theCurveFitter.nparameters);
    // Code 10 comes from the batch row, not 17 from the file, and the start flag of the file is
    // dropped along with its block.
    EXPECT_EQ(10, theCurveFitter.BP_constant[0][0]);
    EXPECT_EQ(0, theCurveFitter.startisactual[0]);
    EXPECT_EQ(25, theCurveFitter.maxsteps);  // a stop criterion inside a block has no effect
}

TEST_F(FitSettingsFile, UnavailableParametersAndFixedParametersAreReportedAndDropped) {
    // Layer 7 does not exist in a cell of three layers.
    Read("Curve fitting parameter  3 :\nlabel 1 : " + Kw(6, 1) + "\nlabel 2 : " + Kw(53, 2) +
         "\nlabel 3 : nihil\nlabel 4 : nihil\n" +
         Block(4, MeasuredIV("a.iv", 5),
               "measurement fixed parameter :  1\nfixed parameter label 1 : " + Kw(6, 1) +
                   "\nfixed parameter label 2 : " + Kw(13, 2) +
                   "\nfixed parameter label 3 : nihil\nfixed parameter label 4 : nihil\n"));
    const std::string keywords = Kw(6, 1) + "; " + Kw(53, 2) + "; nihil; nihil";
    EXPECT_TRUE(Said({"Curve Fitting Settings File: " + Path(),
                      "Curve fitting parameter 3 not available with actual definitionfile(s) or action list",
                      "Curve fitting parameter properties: " + keywords, "Curve fitting parameter discarded"}));
    EXPECT_TRUE(Said({"Fixed parameter for measurement 4 not available with actual definitionfile(s) or action list",
                      "Fixed parameter properties: " + Kw(6, 1) + "; " + Kw(13, 2) + "; nihil; nihil",
                      "Fixed parameter discarded"}));
    EXPECT_EQ(0, theCurveFitter.nparameters);
    ASSERT_EQ(1, theCurveFitter.nmeasurements);  // the measurement stays, without fixed parameter
    EXPECT_EQ(0, theCurveFitter.measurement[0].fixed);
    // All four codes go back to -1, so no part of the refused parameter stays behind.
    EXPECT_EQ((std::array<int, 4>{-1, -1, -1, -1}), theCurveFitter.measurement[0].fixedBP_constant);
}

TEST_F(FitSettingsFile, MeasurementBlocksAndTheirFiles) {
    const std::string a = MeasuredIV("a.iv", 4), b = MeasuredIV("b.iv", 5), c = MeasuredIV("c.iv", 6);
    // This file lies beside the measurement directory, not in it: block 3 with the bare name must
    // fail, while block 6 with the full path finds it.
    Write("elsewhere.iv", "lab\n0 1\n0.1 2\n0.2 3\n");
    const std::string outside = (dir_ / "elsewhere.iv").string();
    const std::string longName(120, 'n');
    // Kept measurements close up whatever their number in the file: blocks 0, 2, 5 and 6 land at
    // 0, 1, 2 and 3, while reports use the number from the file. Block 2 also shows that capitals
    // and an equals sign are accepted, and block 9 has no file line at all.
    Read(Block(0, a) + Block(2, b, "Max number of steps whilst curve fitting : 99\nMEASUREMENT WEIGHT = 2.5\n") +
         Block(3, "elsewhere.iv") +
         Block(5, c, "measurement fixed parameter : 0\nfixed parameter label 1 : " + Kw(10, 1) + "\n") +
         Block(6, outside) + Block(7, "C:\\data\\x.iv") + Block(8, longName) +
         "\nMeasurement to be fitted 9 :\nmeasurement type : 1\n");
    const CurveFitter& cf = theCurveFitter;
    ASSERT_EQ(4, cf.nmeasurements);
    EXPECT_EQ(MeasPath(a), cf.measurement[0].file);
    EXPECT_EQ(MeasPath(b), cf.measurement[1].file);
    EXPECT_EQ(MeasPath(c), cf.measurement[2].file);
    EXPECT_EQ(outside, cf.measurement[3].file);  // a name with a directory is taken whole
    EXPECT_EQ(2.5, cf.measurement[1].weight);
    EXPECT_EQ(25, cf.maxsteps);
    EXPECT_EQ((std::array<int, 4>{-1, -1, -1, -1}), cf.measurement[2].fixedBP_constant);
    EXPECT_EQ(6, cf.measurement[2].npoints);
    EXPECT_TRUE(Said({"Measurement file 3 not found:", MeasPath("elsewhere.iv"), "Measurement discarded"}));
    EXPECT_TRUE(Said({"Measurement file 7 not found:", "C:", "x.iv"}));
    // A name is cut to 100 characters, so the report holds 100 of the 120 and the check below
    // finds the whole name nowhere.
    EXPECT_TRUE(Said({"Measurement file 8 not found:", MeasPath(longName.substr(0, 100))}));
    EXPECT_FALSE(Said({longName}));
    EXPECT_TRUE(Said({"Measurement file 9 not found:", "Measurement discarded"}));
    // The rows show what was read.
    EXPECT_EQ("Remove", Caption(MeasControl(3, CFMEAS_BUTTON)));
    EXPECT_EQ("Add", Caption(MeasControl(4, CFMEAS_BUTTON)));
    EXPECT_EQ(2.5, Number(MeasControl(1, CFMEAS_WEIGHT)));
}

TEST_F(FitSettingsFile, AValueLineBeforeItsTypeLineIsReadAsADouble) {
    Read(Block(0, MeasuredIV("a.iv", 3),
               "measurement fixed parameter : 1\nfixed parameter label 1 : " + Kw(10, 1) +
                   "\nfixed parameter value : 7.5\nfixed parameter type : integer (on=1 / off=0)\n"));
    ASSERT_EQ(1, theCurveFitter.nmeasurements);
    // With no type known yet, 7.5 is stored as a double; the integer type that follows does not
    // convert it, and fixedint stays 0.
    EXPECT_EQ(7.5, theCurveFitter.measurement[0].fixeddouble);
    EXPECT_EQ(0, theCurveFitter.measurement[0].fixedint);
}

TEST_F(FitSettingsFile, AMissingFileIsSilentAndChangesNothing) {
    theCurveFitter.maxsteps = 33;
    theCurveFitter.nmeasurements = 2;
    // Called directly, because Read would create the file and drop the result code.
    EXPECT_EQ(-1, SetCurveFittingFromFile("not there.scf"));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(33, theCurveFitter.maxsteps);
    EXPECT_EQ(2, theCurveFitter.nmeasurements);
}

TEST_F(FitSettingsFile, HostileFiles) {
    // A count of points that the measured file does not hold: the file's own count is used.
    Read(Block(0, MeasuredIV("a.iv", 21), "measurement number of points : 400\n"));
    ASSERT_EQ(1, theCurveFitter.nmeasurements);
    EXPECT_EQ(21, theCurveFitter.measurement[0].npoints);
    EXPECT_EQ(21u, theCurveFitter.measurement[0].xdata.size());
    EXPECT_EQ(21u, theCurveFitter.measurement[0].ydata.size());
    EXPECT_TRUE(Said({"400", "21"}));

    // Twelve measurement blocks: nine kept, three reported.
    std::string twelve;
    // Every block names a file that exists with three points, so only the limit of nine can cause
    // a discard.
    for (int i = 0; i < 12; ++i) twelve += Block(i, MeasuredIV("m" + std::to_string(i) + ".iv", 3));
    Read(twelve);
    EXPECT_EQ(9, theCurveFitter.nmeasurements);
    for (int i = 9; i < 12; ++i) EXPECT_TRUE(Said({"Measurement to be fitted " + std::to_string(i), "more than 9"}));
    EXPECT_EQ(3u, Messages().size());

    // Stop criteria outside their ranges are refused and the criteria in force kept.
    for (const std::string value : {"-5", "1e9", "0"}) {
        // Set again on each pass, so a value wrongly accepted in one pass cannot spoil the next.
        // Both lines of the file are refused, hence two messages.
        theCurveFitter.maxsteps = 25;
        Read("Max number of steps whilst curve fitting : " + value + "\nMax step size whilst curve fitting : -0.5\n");
        EXPECT_EQ(25, theCurveFitter.maxsteps) << value;
        EXPECT_EQ(0.1, theCurveFitter.maxstepsize) << value;
        EXPECT_EQ(2u, Messages().size()) << value;
    }
    // A line of no number, and one of 10,000 characters.
    Read("Max number of steps whilst curve fitting : many\n" + std::string(10000, 'x') + "\n" +
         Block(0, MeasuredIV("z.iv", 3) + std::string(9000, ' ') + "tail"));
    EXPECT_TRUE(Said({"No number can be read in the line:", "many"}));
    EXPECT_EQ(1, theCurveFitter.nmeasurements);  // the long name line cut back to its file name
    EXPECT_EQ(25, theCurveFitter.maxsteps);
    // Bounds what is quoted from the file, so the lines of thousands of characters do not reach a
    // message whole.
    for (const std::string& m : Messages()) EXPECT_LT(m.size(), 1000u);
    // A measured file that yields no point.
    Write("measurements/empty.iv", "lab\nnothing here\n");
    // The file exists, so the report is about missing data and not about a file that was not
    // found.
    Read(Block(0, "empty.iv"));
    EXPECT_EQ(0, theCurveFitter.nmeasurements);
    EXPECT_TRUE(Said({"empty.iv has no data: Measurement discarded"}));
}

TEST_F(FitSettingsFile, ASaveThatFailsKeepsTheOldFile) {
    const std::string path = Write("bdf/old.scf", "old contents\n");
    ui::FailNthWriteForTests(1);
    EXPECT_EQ(-1, SaveCurveFittingSettingsToPath(path));
    // Turns the forced failure off again, so that the last save below fails on its missing
    // directory alone.
    ui::FailNthWriteForTests(0);
    EXPECT_TRUE(Said({"Unable to write file " + path}));
    EXPECT_EQ("old contents\n", Slurp(path));
    EXPECT_EQ(-1, SaveCurveFittingSettingsToPath((dir_ / "no such directory" / "x.scf").string()));
}

}  // namespace
