/*
 * Feeds action lines, and a few set lines, to the script command processor and checks what arrives
 * in the panel controls, the working-point records and the message transcript. Direct calls to
 * ProcessActionCommand return 0 for an accepted line and -1 for a refused one; script text goes
 * through run(), which gives a nonzero result when a line fails. The panels, wp, secondwp and
 * theScript are shared state, and messages pile up until the transcript is cleared, so the order
 * of steps inside a test matters. The second fixture compares a snapshot of panels and records
 * after each bad line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/model_table.h"
#include "model/ids_secondwppanel.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "script/action_command.h"
#include "tests/script/script_fixture.h"
#include "ui/format.h"

namespace {

using scripttest::ScriptTest;

// Key and value are passed already split, so these cases do not depend on how a script line is
// taken apart. The last argument is the line that messages quote; without a value it ends in a
// space.
class ScriptAction : public ScriptTest {
protected:
    int action(const std::string& key, const std::string& value = "") {
        return ProcessActionCommand(key, value, &theScript, "action " + key + " " + value);
    }
    double temperature() const { return number(actiepanelhandle, ACTIEPANEL_TEMPERATURE); }
};

TEST_F(ScriptAction, ThermalEnergySetsTheTemperature) {
    // The expected values fix the conversion at T = 300 K * kT / 0.0259: 0.0518 is twice 0.0259
    // and gives 600 K. Dividing by the Boltzmann constant would give about 300.56 K for 0.0259 and
    // miss the tolerance of 1e-9.
    EXPECT_EQ(action("workingpoint.kT", "0.0518"), 0);
    EXPECT_NEAR(temperature(), 600.0, 1e-9);
    EXPECT_EQ(action("workingpoint.kT", "0.0259"), 0);
    EXPECT_NEAR(temperature(), 300.0, 1e-9);
    EXPECT_EQ(action("initialwp.kT", "0.0518"), 0);
    EXPECT_NEAR(number(secondwppanelhandle, SECONDWPPANEL_TEMPERATURE), 600.0, 1e-9);
}

TEST_F(ScriptAction, KeysIgnoreCaseAndMayGoOn) {
    EXPECT_EQ(action("WorkingPoint.Temperature", "310"), 0);
    EXPECT_EQ(temperature(), 310.0);
    // A key may be longer than the keyword it starts with: the extra K is ignored.
    EXPECT_EQ(action("workingpoint.temperatureK", "320"), 0);
    EXPECT_EQ(temperature(), 320.0);
    // Zero passes as positive here; the check turns away negative numbers.
    EXPECT_EQ(action("workingpoint.temperature", "0"), 0);
    EXPECT_EQ(temperature(), 0.0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptAction, NegativeValueOfAPositiveKeyIsRefused) {
    // A refused value leaves the control as it was, here at the starting 300 K. The message quotes
    // the line first and then gives the reason.
    EXPECT_EQ(action("workingpoint.temperature", "-4"), -1);
    EXPECT_EQ(temperature(), 300.0);
    EXPECT_TRUE(
        said("Error whilst processing action command in script: Script command: action "
             "workingpoint.temperature -4\nValue not recognised as a positive number"));
    // The sign check depends on the key: a start frequency must not be negative, while a start
    // voltage of -1 V is stored as it is.
    EXPECT_EQ(action("cf.startf", "-1"), -1);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_CF_START), 100.0);
    EXPECT_EQ(action("cv.startV", "-1"), 0);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_CV_START), -1.0);
}

TEST_F(ScriptAction, UnknownKeysAreNotRecognised) {
    // A key may go on past its keyword but may not stop short of it, so temp does not reach
    // temperature.
    EXPECT_EQ(action("workingpoint.temp", "300"), -1);
    EXPECT_TRUE(said("Script command: action workingpoint.temp 300\nCommand not recognised"));
    EXPECT_EQ(action(""), -1);
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(ScriptAction, UnreadableNumberChangesNothing) {
    // The starting value is not zero, so a bad text that was read as 0 and stored would show.
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.3);
    EXPECT_EQ(action("workingpoint.voltage", ""), -1);
    EXPECT_EQ(action("workingpoint.voltage", "abc"), -1);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_VOLTAGE), 0.3);
    EXPECT_TRUE(said("Value not recognised as a number"));
    // A count has to be a whole number: 2.5 is refused and not cut to 2, and the control keeps its
    // starting 21 points.
    EXPECT_EQ(action("iv.points", "2.5"), -1);
    EXPECT_EQ(action("iv.points", ""), -1);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_IV_POINTS), 21);
    EXPECT_TRUE(said("Value not recognised as a whole number"));
}

TEST_F(ScriptAction, VoltageWithACommentInAScript) {
    // The text after // is not part of the value. The second line fails and makes the result 1,
    // yet the 0.5 stored by the first line stays.
    EXPECT_EQ(run("action workingpoint.voltage 0.5 // bias\naction workingpoint.temp 300\n"), 1);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_VOLTAGE), 0.5);
    EXPECT_EQ(run("action workingpoint.voltage -0.4\n"), 0);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_VOLTAGE), -0.4);
}

TEST_F(ScriptAction, DarkAndLight) {
    // The light and dark keys need no value. They write one switch, 0 for light and 1 for dark;
    // with the prefix initialwp the switch is that of the second panel.
    EXPECT_EQ(action("light"), 0);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_DARK), 0);
    EXPECT_EQ(action("darkness"), 0);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_DARK), 1);
    EXPECT_EQ(action("initialwp.light"), 0);
    EXPECT_EQ(whole(secondwppanelhandle, SECONDWPPANEL_DARK), 0);
}

TEST_F(ScriptAction, SweepKeys) {
    EXPECT_EQ(run("action iv.startV -0.2\naction iv.stopV 0.8\naction iv.points 51\naction iv.doiv\n"), 0);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_IV_START), -0.2);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_IV_STOP), 0.8);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_IV_POINTS), 51);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_IV_ON), 1);
    EXPECT_EQ(action("qe.checkaction", "0"), 0);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_QE_ON), 0);
    EXPECT_EQ(action("qe.qe"), 0);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_QE_ON), 1);
    // Points per decade are a real number, so 7.5 is stored where iv.points would refuse it.
    EXPECT_EQ(action("cf.pointsperdecade", "7.5"), 0);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_CF_PER_DECADE), 7.5);
    EXPECT_EQ(action("iv.stopafterVoc"), 0);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_IV_STOP_AFTER_VOC), 1);
}

TEST_F(ScriptAction, AttenuationKeyGoesOnPastTheWholeKeyEntry) {
    // generationfromfile is a key of its own that switches the panel to generation mode, and the
    // attenuation key begins with the same text. With a file name in the box that does not exist,
    // a mistaken match would show as a message or as mode 1.
    ui::ResetTextBox(actiepanelhandle, ACTIEPANEL_GENERATION_FILE, "missing.gen");
    EXPECT_EQ(action("generationfromfile.attenuation", "50"), 0);
    EXPECT_EQ(number(actiepanelhandle, ACTIEPANEL_ATTENUATION), 50.0);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_GENERATION_MODE), 0);  // entry 28 did not act
    EXPECT_TRUE(messages().empty());
}

TEST_F(ScriptAction, MissingSpectrumFileKeepsTheSpectrum) {
    wp.spectrumfile = "old.spe";
    EXPECT_EQ(action("spectrumfile", "nothere.spe"), -1);
    EXPECT_EQ(wp.spectrumfile, "old.spe");
    EXPECT_TRUE(said("Action commant: action spectrumfile nothere.spe\nSpectrumfile not found: " +
                     (dir_ / "spectrum" / "nothere.spe").string()));
    // The key succeeds once the file exists in the spectrum directory. The record then holds the
    // full path and, separately, the bare name.
    std::ofstream(dir_ / "spectrum" / "mine.spe") << "500 1\n";
    EXPECT_EQ(action("spectrumfile", "mine.spe"), 0);
    EXPECT_EQ(wp.spectrumfile, (dir_ / "spectrum" / "mine.spe").string());
    EXPECT_EQ(wp.spectrumfilename, "mine.spe");
}

TEST_F(ScriptAction, GenerationFileNamedInTheCommand) {
    // The working points' standard spectrum is there, so that the source switch's check of every
    // file of the problem keeps the generation file.
    std::ofstream(dir_ / "spectrum" / DEFAULT_SPECTRUM_NAME) << "500 1\n";
    wp.spectrumfile = secondwp.spectrumfile = DEFAULT_SPECTRUM_NAME;
    wp.generationfile = "old.gen";
    EXPECT_EQ(action("generationfile", "nothere.gen"), -1);
    EXPECT_EQ(wp.generationfile, "old.gen");
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_GENERATION_MODE), 0);
    std::ofstream(dir_ / "generation" / "g.gen") << "0 1\n";
    EXPECT_EQ(action("generation_defined.file", "g.gen"), 0);
    EXPECT_EQ(wp.generationfile, (dir_ / "generation" / "g.gen").string());
    // Naming a file also selects it as the source, so the flag in the record and both controls on
    // the panel have to follow.
    EXPECT_EQ(wp.generationfromfile, 1);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_GENERATION_MODE), 1);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE), 1);
}

TEST_F(ScriptAction, NamedGenerationFileGivesItsIdealCurrent) {
    // 1e27 /m3/s over 1 um: q x 1e21 /m2/s = 16.02 mA/cm2.
    std::ofstream(dir_ / "generation" / "two.gen") << "0 1e27\n1 1e27\n";
    std::ofstream(dir_ / "spectrum" / DEFAULT_SPECTRUM_NAME) << "500 1\n";  // every file is found
    wp.spectrumfile = secondwp.spectrumfile = DEFAULT_SPECTRUM_NAME;
    // Cleared first, so that the current must come from the command. The tolerance of 1e-10 holds
    // q to 1.602e-19 C; with 1.602177e-19 the result would be 16.02177.
    wp.idealcurrent = 0.0;
    EXPECT_EQ(action("generationfile", "two.gen"), 0);
    EXPECT_NEAR(wp.idealcurrent, 16.02, 1e-10);
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

TEST_F(ScriptAction, GenerationFromFileTakesTheFirstFileOfTheDirectory) {
    ui::ResetTextBox(actiepanelhandle, ACTIEPANEL_GENERATION_FILE, "missing.gen");
    EXPECT_EQ(action("generationfromfile"), -1);  // no file at all: nothing changes
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_GENERATION_MODE), 0);
    std::ofstream(dir_ / "generation" / "first.gen") << "0 1\n";
    // Drops the messages of the failed try, so the warning found below belongs to the second one.
    ui::Headless()->clearTranscript();
    // Falling back on another file is a warning and not a failure, so the command returns 0. With
    // a single file in the directory the test fixes no order among several.
    EXPECT_EQ(action("generationfromfile"), 0);
    EXPECT_TRUE(said("Warning whilst processing action command in script"));
    EXPECT_EQ(wp.generationfilename, "first.gen");
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_GENERATION_MODE), 1);
}

TEST_F(ScriptAction, SecondPanelGenerationFileOnlyWhileOnGeneration) {
    std::ofstream(dir_ / "generation" / "g.gen") << "0 1\n";
    // The command returns 0 although the file is not taken, because the second panel is not on
    // generation yet. After the switch below the same line stores it.
    EXPECT_EQ(action("initialwp.generationfile", "g.gen"), 0);
    EXPECT_TRUE(secondwp.generationfile.empty() || secondwp.generationfile != (dir_ / "generation" / "g.gen").string());
    EXPECT_EQ(action("initialwp.generation_specified"), 0);
    EXPECT_EQ(action("initialwp.generationfile", "g.gen"), 0);
    EXPECT_EQ(secondwp.generationfile, (dir_ / "generation" / "g.gen").string());
}

TEST_F(ScriptAction, IlluminationSide) {
    // The side is part of the key, so the value is ignored. The record holds 0 for left and 1 for
    // right.
    EXPECT_EQ(action("illumination.fromleft", "anything"), 0);
    EXPECT_EQ(wp.illuminatedfrom, 0);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_ILLUMINATION_SIDE), 0);
    EXPECT_EQ(action("illumination.fromright"), 0);
    EXPECT_EQ(wp.illuminatedfrom, 1);
    // This function gets the word behind the dot of the key by itself; the last argument supplies
    // the full line for the message.
    EXPECT_EQ(ProcessSetIlluminationCommand("top", "", &theScript, "set illumination.top"), -1);
    EXPECT_TRUE(said("Script command: set illumination.top\nillumination variable not recognised"));
}

TEST_F(ScriptAction, ModelKeysReachTheModelTable) {
    EXPECT_EQ(action("generationmodel.gaussian.width", "1"), 0);
    EXPECT_EQ(whole(actiepanelhandle, ACTIEPANEL_GENERATION_MODE), 1);
    EXPECT_EQ(action("spectrummodel.nwavelengths", "-3"), -1);
    EXPECT_TRUE(said("Value not recognised as a positive number"));
}

// Every action and set key that takes a number, each with every hostile value: the line is
// refused with a message that quotes it, nothing the script can set changes, and the script ends
// with a failed line (exit status 1 on the command line).
class HostileNumbers : public ScriptTest {
protected:
    // What a script can set: the states of the panels it writes, and the records behind them.
    std::string State() {
        std::string state;
        int index = 0;
        for (int panel : {actiepanelhandle, secondwppanelhandle, numericalpanelhandle, cellpanelhandle}) {
            const std::string file = (dir_ / ("state" + std::to_string(index++))).string();
            // The file names repeat from one call to the next, so an old file is removed first:
            // after a failed save it would be read as the current state.
            std::filesystem::remove(file);
            ui::SavePanelState(panel, file, 0);
            std::ifstream in(file, std::ios::binary);
            state += std::string(std::istreambuf_iterator<char>(in), {}) + "|";
        }
        for (const ModelParameters& m : ActualModelParameters) {
            state += std::to_string(m.npoints) + ",";
            for (double v : m.values) state += std::to_string(v) + ",";
        }
        // The set keys in the test below reach records such as these, so the panels alone would
        // not show a wrong write.
        state += ui::Format("%f[e9] %f[e9] %f[e9] %f[e9] %i", Rfront, Tfront, generatieparameters.numberofphotons,
                            generatieparameters.incidentpower, generatieparameters.QEmode);
        state += ui::Format(" %i %i %i %i %f[e9]", NW.side, NW.layer, NW.points, NW.order_middle, NW.constant_epsilon);
        const ConvergenceParameters& c = parameterset1.convParas;
        state += ui::Format(" %i %i %f[e9] %f[e9] %f[e9] %f[e9]", c.recalculate_mesh, c.maxmeshchanges, c.min_ratio,
                            c.max_ratio, c.generation_limit, c.recombination_limit);
        return state;
    }
};

TEST_F(HostileNumbers, AreRefusedAtTheirLineAndChangeNothing) {
    // An empty value is no error for keys such as light or iv.doiv, so those have no place in this
    // list.
    const char* actionKeys[] = {
        "workingpoint.temperature", "workingpoint.kT", "workingpoint.voltage", "workingpoint.frequency",
        "workingpoint.numberofpoints", "spectrumcutoff.shortlambda", "spectrumcutoff.longlambda", "intensity.ND",
        "intensity.T", "generationfromfile.attenuation", "generationfrommodel.attenuation", "generationattenuation",
        "generation.attenuation", "generationmodel.nx", "spectrummodel.nwavelengths",
        "generationmodel.constantG.generation", "generationmodel.gaussian.standard_deviation",
        "generationmodel.rect_exponentialtails.decaylength", "spectrummodel.blackbody.temperature",
        "spectrummodel.white_constant_power.long_wavelength", "initialwp.generationmodel.nx",
        "initialwp.spectrummodel.nwavelengths", "initialwp.generationmodel.rectangular.full_width",
        "initialwp.spectrummodel.monochromatic_constant_flux.total_flux", "initialwp.temperature", "initialwp.kT",
        "initialwp.voltage", "initialwp.numberofpoints", "initialwp.spectrumcutoff.shortlambda",
        "initialwp.spectrumcutoff.longlambda", "initialwp.intensity.ND", "initialwp.intensity.T",
        "initialwp.generationattenuation", "iv.startV", "iv.stopV", "iv.points", "iv.increment", "cv.startV",
        "cv.stopV", "cv.points", "cv.increment", "cf.startf", "cf.stopf", "cf.totalpoints", "cf.pointsperdecade",
        "qe.startlambda", "qe.stoplambda", "qe.points", "qe.increment"};
    const char* setKeys[] = {"external.Rs", "external.Rsh", "external.Gsh", "internal.reflection",
                             "internal.transmission", "qe.photonflux", "qe.photonpower",
                             "numerical.CV-analysis.side", "numerical.CV-analysis.layer",
                             "numerical.CV-analysis.points", "numerical.CV-analysis.order_middle",
                             "numerical.CV-analysis.order_edge", "numerical.CV-analysis.constant_epsilon",
                             "numerical.Cf-analysis.layer", "numerical.Cf-analysis.defect",
                             "numerical.Cf-analysis.level", "numerical.recalculate_mesh",
                             "numerical.recalculate_mesh.points", "numerical.recalculate_mesh.min_ratio",
                             "numerical.recalculate_mesh.max_ratio", "numerical.recalculate_mesh.generation_limit",
                             "numerical.recalculate_mesh.recombination_limit"};
    // 1e400 is beyond the range of a double, which ends near 1.8e308. The C library's number
    // reading accepts inf and nan, so the command has to turn them away itself; the last two hold
    // no number at all.
    const char* values[] = {"1e400", "-1e400", "inf", "nan", "", "abc"};
    std::vector<std::string> lines;
    for (const char* key : actionKeys)
        for (const char* value : values) lines.push_back(std::string("action ") + key + " " + value);
    for (const char* key : setKeys)
        for (const char* value : values) lines.push_back(std::string("set ") + key + " " + value);
    // Finite numbers beyond what the key sets.
    for (const char* line : {"action iv.startV 1e300", "action workingpoint.temperature 1e300",
                             "action workingpoint.voltage -1e5", "action cf.stopf 1e300", "action qe.stoplambda 1e300",
                             "action intensity.ND 1e300", "action iv.points 0", "action iv.points -5",
                             "action iv.points 1", "action cv.points 1", "action generationmodel.nx 1e9",
                             "set external.Rs 1e300", "set external.Gsh 1e300", "set external.Rsh 1e-300"})
        lines.push_back(line);
    // Taken once: since none of the lines may change anything, the state after each of them is
    // compared with this first one.
    const std::string before = State();
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        ui::Headless()->clearTranscript();
        EXPECT_EQ(1, run(line + "\n"));
        EXPECT_FALSE(messages().empty());
        bool quoted = false;
        // The quote has to hold the whole line, including the space that is left at its end when
        // the value is empty.
        for (const std::string& m : messages()) quoted = quoted || m.find(line) != std::string::npos;
        EXPECT_TRUE(quoted) << (messages().empty() ? std::string() : messages().back());
        // Compared inside EXPECT_TRUE, so that a failure does not print the two long strings.
        EXPECT_TRUE(State() == before);
    }
    // The same keys take a good number.
    ui::Headless()->clearTranscript();
    // Two points are enough for a sweep, while 1 was refused above.
    EXPECT_EQ(0, run("action iv.startV -0.5\nset external.Rs 2.5\naction iv.points 2\n"));
    EXPECT_TRUE(messages().empty());
}

}  // namespace
