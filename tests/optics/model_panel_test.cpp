// The model panels: the curves they draw and their colours, the axis quantities, the curves of data
// files in the units of the models, OK and Cancel on the working point and on a layer's absorption
// model, the rules of the absorption submodels' check boxes and the show-data text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/workpoint_files.h"
#include "editor/layer_panel.h"
#include "model/absorption_model.h"
#include "model/cell.h"
#include "model/ids_actiepanel.h"
#include "model/ids_layerdefpanel.h"
#include "model/ids_secondwppanel.h"
#include "model/layer.h"
#include "model/layer_absorption.h"
#include "model/model_table.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "optics/absorption_models.h"
#include "optics/illumination_panel.h"
#include "optics/model_curves.h"
#include "optics/model_panel.h"
#include "optics/model_table_panel.h"
#include "optics_fixture.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Photon energy in eV is this constant divided by the wavelength in nm, so the 1.5 eV gap used
// below for pure A has its edge at 1239.977 / 1.5 = 826.65 nm.
constexpr double kHc = 1239.977;  // eV nm

// The fixture saves the program's global state, sets a known start and puts the state back
// afterwards. Tests queue their user actions first and open the panel last: SetupModel works
// through the queue while the panel is open, so a script has to end with Cancel or OK, and the
// checks read what the closed panel left behind.
class ModelPanels : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        RegisterIlluminationCallbacks();
        RegisterModelPanelCallbacks();
        savedColours = kleur;
        // Gives each index a colour of its own, from 0x010101 for index 0 upwards, so that a
        // curve's colour tells its place in the cycle. None of them is 0, which leaves black free
        // to mark the curves of data files.
        for (int i = 0; i < NUMBER_OF_PLOT_COLOURS; ++i) kleur[static_cast<std::size_t>(i)] = 0x010101 * (i + 1);
        savedPoint = wp;
        savedSecond = secondwp;
        InitialiseWorkPoint(&wp);  // spectrum model 42, generation model 21
        savedCell = zonnecel;
        // The table is copied before InitialiseModelParameters overwrites it. It is a plain array,
        // so it is copied entry by entry here and in TearDown.
        for (int k = 0; k < NUMBER_OF_MODELS; ++k) savedTable[k] = ActualModelParameters[k];
        InitialiseModelParameters();                        // the table as the program starts with it
        LoadActualModelParameterValues(&wp.spectrummodel);  // as reading the working point does
        LoadActualModelParameterValues(&wp.generationmodel);
        savedCheck = illuminationFileCheck;
        illuminationFileCheck = [](int) { return 1; };
        FillStartUpModelRings();
        ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_SPECTRUM_MODEL, wp.spectrummodel.modelnumber);
        ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL, wp.generationmodel.modelnumber);
        ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_DARK, 0);
        // The process number keeps test processes that run side by side from sharing a directory,
        // which the first one to finish would remove under the others.
        dir = opticstest::ScratchDirectory("veldo_model_panel_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        // The globals outlive the test, so anything SetUp changes in them must be put back here,
        // or later tests in the same process start from altered colours, models or working points.
        // The base class is torn down last, after the state built on top of it.
        kleur = savedColours;
        wp = savedPoint;
        secondwp = savedSecond;
        zonnecel = savedCell;
        for (int k = 0; k < NUMBER_OF_MODELS; ++k) ActualModelParameters[k] = savedTable[k];
        illuminationFileCheck = savedCheck;
        std::filesystem::remove_all(dir);
        programtest::ProgramTest::TearDown();
    }
    // Queues the entry of a value in a control. Nothing happens at this point: the action runs
    // when a panel opened later takes it from the queue, in the order of queueing.
    static void Act(int panel, int control, const ui::Value& value) {
        ui::HeadlessBackend::UserAction a;
        a.panel = panel;
        a.control = control;
        a.hasValue = true;
        a.value = value;
        ui::Headless()->pushUserAction(a);
    }
    // Queues a plain press, such as a button. hasValue keeps its default, so the control's own
    // value is not replaced.
    static void Press(int panel, int control) {
        ui::HeadlessBackend::UserAction a;
        a.panel = panel;
        a.control = control;
        ui::Headless()->pushUserAction(a);
    }
    // Opens the model panel from the action panel; the scripted actions run while it is open.
    static void OpenFromActionPanel() {
        // A fatal assertion ends just this helper, not the test that called it, which is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(0, SetupModel(actiepanelhandle, ACTIEPANEL_SET_MODEL, ui::EVENT_COMMIT, nullptr, 0, 0));
        // An action left in the queue would mean that the panel closed before the script was
        // through, and it would then run in the next panel that opens.
        EXPECT_TRUE(ui::Headless()->scriptEmpty());
    }
    // Returns the curves in the order of the graph's plot list, which the tests take as the order
    // of drawing: entry 0 is the curve drawn on opening. The records belong to the user interface,
    // so read them before the graph is changed again.
    static std::vector<const ui::PlotInfo*> Curves(int panel, int graph) {
        std::vector<const ui::PlotInfo*> curves;
        for (int plot : ui::GetGraphPlots(panel, graph)) curves.push_back(ui::GetPlotInfo(panel, graph, plot));
        return curves;
    }
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::filesystem::path path = dir / name;
        // The stream is a temporary, destroyed at the end of this statement. The text is therefore
        // written and the file closed before the path is handed to a panel.
        std::ofstream(path) << text;
        return path.string();
    }
    std::array<int, NUMBER_OF_PLOT_COLOURS> savedColours{};
    WorkPoint savedPoint, savedSecond;
    CellDefinition savedCell;
    ModelParameters savedTable[NUMBER_OF_MODELS];
    int (*savedCheck)(int) = nullptr;
    std::filesystem::path dir;
};

TEST_F(ModelPanels, EveryRedrawAddsACurveInTheNextColourOfTheCycle) {
    const int m = modelpanelhandle;
    // Sixteen changes of the number of points, 41 to 56, and the curve drawn on opening make
    // seventeen curves, one more than there are colours. The first change asks for the 41 points
    // already set and must still add a curve.
    for (int i = 0; i < 16; ++i) Act(m, MODELPANEL_POINTS, 41 + i);
    Press(m, MODELPANEL_CANCEL);
    ASSERT_NO_FATAL_FAILURE(OpenFromActionPanel());
    const auto curves = Curves(m, MODELPANEL_GRAPH);
    ASSERT_EQ(17u, curves.size());
    // Opening draws in colour 1; the index runs 1 ... 15, 0, 1: the seventeenth repeats the first.
    for (std::size_t k = 0; k < curves.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(kleur[(k + 1) % NUMBER_OF_PLOT_COLOURS], curves[k]->color);
        // Curves 0 and 1 both have 41 points, since the first change repeats the starting number.
        // From there the count rises by one per curve, to 41 + 15 = 56 for curve 16.
        EXPECT_EQ(static_cast<std::size_t>(41 + (k == 0 ? 0 : k - 1)), curves[k]->x.size());
    }
    EXPECT_EQ(curves.front()->color, curves.back()->color);
    int shown = -1;
    ui::GetCtrlVal(m, MODELPANEL_COLOUR, shown);
    // The colour control shows the colour of the last curve drawn, index 1 after the full cycle,
    // and not the one that comes next.
    EXPECT_EQ(kleur[1], shown);
    // Each curve is the constant-power white spectrum: 1 sun (0.1 W/cm2) spread over 400 to 800 nm.
    for (const ui::PlotInfo* c : curves) {
        double total = 0.0;
        // Trapezoid rule over the drawn points. The power density in W/cm2/nm times nm gives
        // W/cm2, and the 5 % margin leaves room for the coarse sampling.
        for (std::size_t i = 1; i < c->x.size(); ++i) total += 0.5 * (c->y[i] + c->y[i - 1]) * (c->x[i] - c->x[i - 1]);
        EXPECT_NEAR(0.1, total, 0.1 * 0.05);
    }
}

TEST_F(ModelPanels, AnotherAxisQuantityClearsAndDrawsTheModelAlone) {
    const int m = modelpanelhandle;
    // This press and the change to 81 points put curves on the graph before the axis changes, so
    // the single curve found at the end shows that the axis change cleared them.
    Press(m, MODELPANEL_CLEAR_AND_RECALCULATE);
    Act(m, MODELPANEL_POINTS, 81);
    Act(m, MODELPANEL_Y_AXIS, static_cast<int>(MODELAXIS_CUMULATIVE_POWER));
    Press(m, MODELPANEL_CANCEL);
    ASSERT_NO_FATAL_FAILURE(OpenFromActionPanel());
    const auto curves = Curves(m, MODELPANEL_GRAPH);
    ASSERT_EQ(1u, curves.size());
    // Colour 1 again, although earlier curves had moved the cycle on: clearing the graph starts
    // the colours anew. The 81 points below show that the chosen number survives the change of
    // axis.
    EXPECT_EQ(kleur[1], curves[0]->color);
    // The cumulative power of 1 sun ends at 0.1 W/cm2 and never falls.
    ASSERT_EQ(81u, curves[0]->y.size());
    EXPECT_NEAR(0.1, curves[0]->y.back(), 0.1 * 0.05);
    for (std::size_t i = 1; i < curves[0]->y.size(); ++i) EXPECT_GE(curves[0]->y[i], curves[0]->y[i - 1]);
    ui::AxisInfo axis;
    ui::GetAxisInfo(m, MODELPANEL_GRAPH, ui::YAXIS, axis);
    EXPECT_EQ(std::string("cumulative power spect., W/cm2"), axis.name);
    // Counts the same text once more: 10 + 1 + 5 + 1 + 7 + 1 + 5 = 30 characters. Another axis
    // name needs both lines changed.
    EXPECT_EQ(30u, axis.name.size());
}

TEST_F(ModelPanels, AFileSwitchWithoutANameAsksAndACancelReturnsToTheModel) {
    const int m = modelpanelhandle;
    Press(m, MODELPANEL_SHOW_DATA);  // a second curve would tell that the switch drew without a file
    // The answer to the file dialog, here a cancel, is queued apart from the user actions. It must
    // be there before the panel opens, because the dialog comes up in the middle of the script.
    ui::Headless()->pushFile(ui::FILE_NONE, "");
    Act(m, MODELPANEL_SOURCE, 1);
    Press(m, MODELPANEL_CANCEL);
    ASSERT_NO_FATAL_FAILURE(OpenFromActionPanel());
    // The start value -1 is no valid source, so a read that fails to fill it cannot pass for the
    // expected 0.
    int source = -1;
    ui::GetCtrlVal(m, MODELPANEL_SOURCE, source);
    EXPECT_EQ(0, source);
    std::string file;
    ui::GetCtrlVal(m, MODELPANEL_FILE, file);
    EXPECT_EQ("", file);
    const auto curves = Curves(m, MODELPANEL_GRAPH);
    ASSERT_EQ(1u, curves.size());
    EXPECT_EQ(kleur[1], curves[0]->color);
}

TEST_F(ModelPanels, ASpectrumFileOfTheLongestLengthIsShownWholeAsAPowerDensity) {
    // 2500 bands of 1 nm, each carrying 1 W/m2: a power density of 1e-4 W/cm2/nm.
    std::ostringstream text;
    for (int i = 0; i < 2500; ++i) text << 300 + i << " 1\n";
    const std::string path = WriteFile("flat.spe", text.str());
    const int m = modelpanelhandle;
    ui::Headless()->pushFile(ui::FILE_EXISTING, path);
    Press(m, MODELPANEL_BROWSE);
    Press(m, MODELPANEL_CANCEL);
    ASSERT_NO_FATAL_FAILURE(OpenFromActionPanel());
    const auto curves = Curves(m, MODELPANEL_GRAPH);
    // The file's curve is added to the model curve drawn on opening, so the model is entry 0 and
    // the file entry 1.
    ASSERT_EQ(2u, curves.size());
    const ui::PlotInfo& file = *curves[1];
    EXPECT_EQ(0, file.color);  // black, and the colour cycle does not move
    ASSERT_EQ(2500u, file.x.size());
    EXPECT_EQ(300.0, file.x.front());
    EXPECT_EQ(2799.0, file.x.back());
    for (double y : file.y) EXPECT_NEAR(1e-4, y, 1e-4 * 1e-12);
    int source = -1;
    ui::GetCtrlVal(m, MODELPANEL_SOURCE, source);
    EXPECT_EQ(1, source);
    std::string message;
    ui::GetCtrlVal(m, MODELPANEL_MESSAGE, message);
    EXPECT_EQ("Some data manipulation was needed\nto show a spectrum file of the traditional format", message);
}

TEST_F(ModelPanels, AGenerationFileIsShownInTheUnitsOfTheModels) {
    // G = 1e27 /(m3 s) at 0 and 1 um: 1e21 /(cm3 s) at x = 0 and 1 um.
    const std::string path = WriteFile("flat.gen", "0 1e27\n1 1e27\n");
    // Generation mode 1 makes the set-up button open the generation model. The tests that leave
    // the mode alone work on the spectrum model.
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 1);
    const int m = modelpanelhandle;
    ui::Headless()->pushFile(ui::FILE_EXISTING, path);
    Press(m, MODELPANEL_BROWSE);
    Press(m, MODELPANEL_CANCEL);
    ASSERT_NO_FATAL_FAILURE(OpenFromActionPanel());
    const auto curves = Curves(m, MODELPANEL_GRAPH);
    ASSERT_EQ(2u, curves.size());
    ASSERT_EQ(2u, curves[1]->x.size());
    // The expected value is 0, so the margin has to be absolute; a relative one would shrink to
    // nothing.
    EXPECT_NEAR(0.0, curves[1]->x[0], 1e-12);
    EXPECT_NEAR(1.0, curves[1]->x[1], 1e-12);
    EXPECT_NEAR(1e21, curves[1]->y[0], 1e21 * 1e-12);
    EXPECT_NEAR(1e21, curves[1]->y[1], 1e21 * 1e-12);
}

TEST_F(ModelPanels, TheIdealCurrentOfAGenerationFileIsTheChargeOfItsPhotons) {
    const std::string path = WriteFile("flat.gen", "0 1e27\n1 1e27\n");
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 1);
    const int m = modelpanelhandle;
    // The axis is chosen before the file is loaded. A change of axis clears the graph and draws
    // the model alone, so the other order would lose the file's curve.
    Act(m, MODELPANEL_Y_AXIS, static_cast<int>(MODELAXIS_LIGHT_CURRENT_LR));
    ui::Headless()->pushFile(ui::FILE_EXISTING, path);
    Press(m, MODELPANEL_BROWSE);
    Press(m, MODELPANEL_CANCEL);
    ASSERT_NO_FATAL_FAILURE(OpenFromActionPanel());
    const auto curves = Curves(m, MODELPANEL_GRAPH);
    ASSERT_EQ(2u, curves.size());
    ASSERT_EQ(2u, curves[1]->y.size());
    EXPECT_EQ(0.0, curves[1]->y[0]);
    // 1e21 /(cm3 s) over 1 um, which is 1e-4 cm, gives 1e17 photons/(cm2 s). Times 1.602e-19 C
    // that is 0.01602 A/cm2, and the factor 1e3 makes it 16.02 mA/cm2. The integral starts at the
    // left edge, hence the exact 0 at the first point.
    EXPECT_NEAR(1.602e-19 * 1e17 * 1e3, curves[1]->y[1], 16.02 * 1e-3);
}

TEST_F(ModelPanels, CancelLeavesTheWorkingPointAndOkStoresTheModelWithItsIdealCurrent) {
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 1);
    // The control and the working point must both say that the generation comes from the model and
    // not from a file, so that the panel opens on model 21.
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE, 0);
    wp.generationfromfile = 0;
    const ModelParameters before = wp.generationmodel;
    const int m = modelpanelhandle;
    Act(m, parametercontrol[0], 1e17);
    Press(m, MODELPANEL_CANCEL);
    ASSERT_NO_FATAL_FAILURE(OpenFromActionPanel());
    EXPECT_EQ(before.modelnumber, wp.generationmodel.modelnumber);
    EXPECT_EQ(before.values, wp.generationmodel.values);

    // OK: the constant generation of 1e17 photons/(cm2 s) gives q S = 16.02 mA/cm2.
    Act(m, parametercontrol[0], 1e17);
    Press(m, MODELPANEL_ACCEPT);
    ASSERT_NO_FATAL_FAILURE(OpenFromActionPanel());
    EXPECT_EQ(21, wp.generationmodel.modelnumber);
    EXPECT_EQ(1e17, wp.generationmodel.values[0]);
    EXPECT_NEAR(16.02, wp.idealcurrent, 16.02 * 1e-3);
    double shown = 0.0;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_IDEAL_CURRENT, shown);
    EXPECT_NEAR(16.02, shown, 16.02 * 1e-3);
    // After OK the action panel must be usable again, so its dimmed attribute has to read 0.
    ui::Value dimmed;
    ui::GetPanelAttribute(actiepanelhandle, ui::PATTR_DIMMED, dimmed);
    EXPECT_EQ(ui::Value(0), dimmed);
}

TEST_F(ModelPanels, AnotherModelInTheRingKeepsTheEditedValuesOfThePrevious) {
    const int m = modelpanelhandle;
    // The new value must differ from the model's starting limit of 400 nm; otherwise the test
    // could not tell a kept edit from values loaded afresh on the return to model 42.
    Act(m, parametercontrol[1], 500.0);  // short wavelength limit of model 42
    Act(m, MODELPANEL_RING, 43);
    Act(m, MODELPANEL_RING, 42);
    Press(m, MODELPANEL_ACCEPT);
    ASSERT_NO_FATAL_FAILURE(OpenFromActionPanel());
    EXPECT_EQ(42, wp.spectrummodel.modelnumber);
    EXPECT_EQ(500.0, wp.spectrummodel.values[1]);
    // The edit survives the detour through model 43 because it is held in the table of actual
    // parameters. That table has an order of its own, so a model number must be converted to an
    // index first.
    EXPECT_EQ(500.0, ActualModelParameters[ModelNumberToActualParametersIndex(42)].values[1]);
    int ring = 0;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_SPECTRUM_MODEL, ring);
    EXPECT_EQ(42, ring);
}

TEST_F(ModelPanels, ShowDataWritesTheCurveAsTextInsteadOfDrawing) {
    const int m = modelpanelhandle;
    Press(m, MODELPANEL_SHOW_DATA);
    Press(m, MODELPANEL_CANCEL);
    ASSERT_NO_FATAL_FAILURE(OpenFromActionPanel());
    EXPECT_EQ(1u, Curves(m, MODELPANEL_GRAPH).size());
    std::string all = ui::TextWindowContents();
    // A CR LF pair is taken out altogether and does not end a line: "ab\r\ncd\n" reads as the one
    // line "abcd". Lines are split below at the newlines that remain.
    for (std::size_t at; (at = all.find("\r\n")) != std::string::npos;) all.erase(at, 2);
    std::istringstream text(all);
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 16u);
    EXPECT_EQ(VERSION, lines[0]);
    // Finding the text at position 0 with rfind tests the start of the line, so whatever follows
    // the last tab is left open.
    EXPECT_EQ(0u, lines[1].rfind("Actual VELDO model parameters and data\tof\t", 0));
    EXPECT_EQ("Model for the incident spectrum", lines[3]);
    EXPECT_EQ("spectrum model:\tWhite spectrum, constant photon power", lines[4]);
    EXPECT_EQ("parameter 2:\tShort wavelength limit, nm\t  4.00000000e+02", lines[6]);
    int points = 0;
    ui::GetCtrlVal(m, MODELPANEL_POINTS_MADE, points);
    ASSERT_GT(points, 1);
    // The header, a blank line and one line per point close the text.
    ASSERT_GE(lines.size(), static_cast<std::size_t>(points) + 2);
    // Counts back from the end, so the length of the parameter part does not matter: with 60 lines
    // and 41 points the data start at index 19 and the header is at 17. The check above keeps
    // first at 2 or more, without which the unsigned first - 2 would wrap around.
    const std::size_t first = lines.size() - static_cast<std::size_t>(points);
    EXPECT_EQ(0u, lines[first - 2].rfind("i\twavelength, nm\tpower spectrum, W/cm2/nm\t", 0));
    double x = 0.0, y = 0.0, xs = 0.0, ys = 0.0;
    int i = 0;
    // The five fields are the point's number, counted from 1, and two pairs of x and y, which must
    // be equal here.
    ASSERT_EQ(5, std::sscanf(lines[first].c_str(), "%d %lf %lf %lf %lf", &i, &x, &y, &xs, &ys));
    EXPECT_EQ(1, i);
    EXPECT_EQ(x, xs);
    EXPECT_EQ(y, ys);
}

TEST_F(ModelPanels, TheSetUpButtonsAreDimmedInTheDarkAndTheSecondPanelEditsItsOwnWorkingPoint) {
    for (int panel : {actiepanelhandle, secondwppanelhandle}) {
        const bool action = panel == actiepanelhandle;
        const int dark = action ? ACTIEPANEL_DARK : SECONDWPPANEL_DARK;
        const int button = action ? ACTIEPANEL_SET_MODEL : SECONDWPPANEL_SET_MODEL;
        // The order matters: ending with 0 leaves both panels out of the dark, as the set-up of
        // the second working point further down needs.
        for (int on : {1, 0}) {
            SCOPED_TRACE(testing::Message() << panel << " dark " << on);
            ui::SetCtrlVal(panel, dark, on);
            DimLightSourceBlocks(0, panel);
            int dimmed = -1;
            ui::GetCtrlAttributeInt(panel, button, ui::ATTR_DIMMED, dimmed);
            EXPECT_EQ(on, dimmed);
        }
    }
    // The second working point's generation model: 21 with 1e17 photons/(cm2 s) gives 16.02 mA/cm2.
    InitialiseWorkPoint(&secondwp);
    LoadActualModelParameterValues(&secondwp.generationmodel);
    const WorkPoint first = wp;
    ui::SetCtrlVal(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODEL, 21);
    ui::SetCtrlVal(secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE, 1);
    // Both working points are edited in the same model panel. The panel handle given to SetupModel
    // decides which one OK writes to, and the copy in first shows that the other is left as it
    // was.
    Act(modelpanelhandle, parametercontrol[0], 1e17);
    Press(modelpanelhandle, MODELPANEL_ACCEPT);
    ASSERT_EQ(0, SetupModel(secondwppanelhandle, SECONDWPPANEL_SET_MODEL, ui::EVENT_COMMIT, nullptr, 0, 0));
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(1e17, secondwp.generationmodel.values[0]);
    EXPECT_NEAR(16.02, secondwp.idealcurrent, 16.02 * 1e-3);
    EXPECT_EQ(first.generationmodel.values, wp.generationmodel.values);
}

class AbsorptionModelPanel : public ModelPanels {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ModelPanels::SetUp());
        // This one call prepares pure A and pure B alike, both with the square-root law in use, so
        // a test can open either of them.
        SetDefaultAbsorptionModel(&absorption, 0, 2, ABSMODEL_SQRT);
        absorption.absorptionmodelA.layer = 0;
        ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_NAME, "absorber");
        // The layer's name and gaps are entered in the layer panel because SetupModel takes them
        // from there: the tests find these gaps in the curve, the graph label and the stored
        // model.
        ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_EG_A, 1.5);
        ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_EG_B, 1.2);
    }
    void Open(AbsorptionModel* model) {
        // The model travels as the callback data, and the control number is 0. The scripted
        // actions for this case go to the absorption model panel, not to the general model panel.
        ASSERT_EQ(0, SetupModel(layerdefpanelhandle, 0, ui::EVENT_COMMIT, model, 0, 0));
        EXPECT_TRUE(ui::Headless()->scriptEmpty());
    }
    static std::string Label(int panel) {
        std::string label;
        ui::GetCtrlAttributeString(panel, ABSMODELPANEL_GRAPH, ui::ATTR_LABEL_TEXT, label);
        return label;
    }
    LayerAbsorption absorption;
};

TEST_F(AbsorptionModelPanel, TheDefaultModelIsDrawnAsTheSquareRootLaw) {
    const int a = absmodelpanelhandle;
    Press(a, ABSMODELPANEL_CANCEL);
    ASSERT_NO_FATAL_FAILURE(Open(&absorption.absorptionmodelA));
    const auto curves = Curves(a, ABSMODELPANEL_GRAPH);
    ASSERT_EQ(1u, curves.size());
    EXPECT_EQ(kleur[1], curves[0]->color);
    const ui::PlotInfo& c = *curves[0];
    ASSERT_GT(c.x.size(), 10u);
    // Counting the points on either side of the gap makes sure that both branches of the law were
    // really tested.
    int below = 0, above = 0;
    for (std::size_t i = 0; i < c.x.size(); ++i) {
        SCOPED_TRACE(c.x[i]);
        const double hv = kHc / c.x[i];
        // At 600 nm the photon energy is 2.0666 eV, so the law gives 1e5 x sqrt(2.0666 / 1.5 - 1),
        // about 6.15e4. Below the gap the law is 0 and so is the margin, which means that the
        // curve must be exactly 0 there.
        const double law = hv > 1.5 ? 1e5 * std::sqrt(hv / 1.5 - 1.0) : 0.0;
        (law > 0.0 ? above : below) += 1;
        EXPECT_NEAR(law, c.y[i], 1e-12 * law);
        const double single = CalculateAbsorptionFromModel(c.x[i], 0);
        EXPECT_NEAR(single, c.y[i], 1e-12 * single);
    }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);  // the curve reaches beyond the gap
    EXPECT_EQ("Optical absorption of layer \"absorber\", pure A material, Eg =  1.500 eV", Label(a));
    // Opening the panel copies the gap and the name from the layer panel into the cell's layer,
    // and Cancel does not take them back.
    EXPECT_EQ(1.5, current_cell.layer[0].material.Eg.pureA);
    EXPECT_EQ("absorber", current_cell.layer[0].name);
}

TEST_F(AbsorptionModelPanel, WithoutAnAboveGapLawTheTailGoesAndTheBackgroundComes) {
    const int a = absmodelpanelhandle;
    const AbsorptionModel before = absorption.absorptionmodelA;
    Act(a, absmodelcheckboxcontrol[5], 1);  // the tail joins the square-root law
    Act(a, absmodelcheckboxcontrol[2], 0);  // no above-gap law is left
    Press(a, ABSMODELPANEL_CANCEL);
    ASSERT_NO_FATAL_FAILURE(Open(&absorption.absorptionmodelA));
    // The expected end state by submodel index: the background, 0, has come into use by itself,
    // and both the square-root law, 2, and the tail, 5, are out although the script never unticked
    // the tail.
    const int inUse[] = {1, 0, 0, 0, 0, 0};
    for (int i = 0; i < NUMBER_OF_ABSORPTION_SUBMODELS; ++i) {
        SCOPED_TRACE(i);
        // The absorption submodels stand in the table from index 12 on. The table keeps the edited
        // choice even after Cancel, whereas the layer's own model, compared further down, must not
        // follow it.
        EXPECT_EQ(inUse[i], ActualModelParameters[12 + i].inuse);
        int box = -1, dimmed = -1;
        ui::GetCtrlVal(a, absmodelcheckboxcontrol[i], box);
        ui::GetCtrlAttributeInt(a, absmodeldisplaycontrol[i], ui::ATTR_DIMMED, dimmed);
        EXPECT_EQ(inUse[i], box);
        EXPECT_EQ(1 - inUse[i], dimmed);
        // Cancel: the layer's model stays as it was.
        EXPECT_EQ(before.submodels[static_cast<std::size_t>(i)].inuse,
                  absorption.absorptionmodelA.submodels[static_cast<std::size_t>(i)].inuse);
    }
    // The ring has moved to the background as well, and the background's display carries the
    // colour that marks the submodel being shown.
    int ring = 0;
    ui::GetCtrlVal(a, ABSMODELPANEL_RING, ring);
    EXPECT_EQ(ABSMODEL_BACKGROUND, ring);
    int colour = -1;
    ui::GetCtrlAttributeInt(a, absmodeldisplaycontrol[0], ui::ATTR_TEXT_BGCOLOR, colour);
    EXPECT_EQ(MakeColour(215, 255, 255), colour);
}

TEST_F(AbsorptionModelPanel, OkStoresTheEditedSubmodelsAndWritesTheSummary) {
    const int a = absmodelpanelhandle;
    // This press must come before the edit: the parameter controls belong to the submodel being
    // shown, so without it the value would not reach power law 1.
    Press(a, absmodeldisplaycontrol[3]);  // power law 1 comes into use and is shown
    Act(a, absparametercontrol[0], 2e5);  // its alpha_1
    Press(a, ABSMODELPANEL_ACCEPT);
    AbsorptionModel& model = absorption.absorptionmodelB;
    ASSERT_NO_FATAL_FAILURE(Open(&model));
    // The gap comes from the layer panel's field for pure B, and OK stores it with the model.
    EXPECT_EQ(1.2, model.Eg);
    EXPECT_EQ(1, model.submodels[3].inuse);
    EXPECT_EQ(2e5, model.submodels[3].values[0]);
    EXPECT_EQ(1, model.submodels[2].inuse);
    std::string summary;
    ui::GetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_ABSORPTION_TEXT_B, summary);
    EXPECT_EQ("List of absorption submodels present:\n   sqrt(hv-Eg) law (VELDO traditional)\n   power law 1", summary);
    EXPECT_EQ("Optical absorption of layer '\"absorber\"', pure B material, Eg =  1.200 eV", Label(a));
}

}  // namespace

namespace {

TEST_F(AbsorptionModelPanel, TheLayerPanelShowsTheSummaryOfAModel) {
    LayerParameters layer;
    // The layer is a local one, and its tail is switched on directly in the data. The summary must
    // therefore come from the layer passed as callback data and not from an earlier edit in the
    // model panel.
    SetDefaultAbsorptionModel(&layer.material.absorption, 0, 2, ABSMODEL_SQRT);
    layer.material.absorption.absorptionmodelA.submodels[5].inuse = 1;
    // Source 0 selects the model rather than a file. It is set before the callback is called by
    // hand, as it would be after a user's choice.
    ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_ABSORPTION_SOURCE_A, 0);
    SetAbsorptionMode(layerdefpanelhandle, LAYERDEFPANEL_ABSORPTION_SOURCE_A, ui::EVENT_COMMIT, &layer, 0, 0);
    std::string summary;
    ui::GetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_ABSORPTION_TEXT_A, summary);
    EXPECT_EQ("List of absorption submodels present:\n   sqrt(hv-Eg) law (VELDO traditional)\n   sub bandgap tail",
              summary);
}

}  // namespace
