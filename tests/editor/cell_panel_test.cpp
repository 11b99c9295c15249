// The cell and layer panels driven as a user drives them: the layer buttons, the layer-operations
// popup, the layer panel's thickness, kind and read-back, and committing the edit with OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "control/set_problem.h"
#include "editor/cell_edit.h"
#include "editor/cell_panel.h"
#include "editor/control_maps.h"
#include "editor/layer_edit.h"
#include "editor/layer_panel.h"
#include "editor/service_stack.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_editmenupanel.h"
#include "model/ids_gradingpanel.h"
#include "model/ids_layerdefpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "problemfiles/definition_file.h"
#include "tests/editor/cell_edit_fixture.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

// Thermal energy in eV at 300 K, used in the hand-calculated contact values; it belongs with the
// wp.T = 300 set in the fixture.
constexpr double kT300 = 0.0259;

// Drives the panels without a screen. Tests queue user actions with Act, Type and Click, then
// start a callback or runLoop, which takes them in order. zonnecel is the committed cell and
// current_cell the copy under edit.
class CellPanelTest : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        ErrorMessageMode = 0;
        // Both sets of callbacks are needed: the cell panel's buttons open the layer panel, whose
        // own controls must respond as well.
        RegisterCellPanelCallbacks();
        RegisterLayerPanelCallbacks();
        editorPanelHooks.checkFiles = [](int, CellDefinition* cell) {
            // Every grading file the cell's layers name must exist.
            for (int n = 0; n < cell->numberoflayers; ++n)
                for (int i = 0; i < NUMBER_OF_MATERIAL_PROFILES; ++i) {
                    const Profile& p = *MaterialProfile(cell->layer[static_cast<std::size_t>(n)].material, i);
                    // This replacement does not look at the disk: a material profile graded from a
                    // file counts as missing at once. The assignment sets the global AllFilesFound
                    // and returns the same value.
                    if (p.law == LAW_FROM_FILE) return AllFilesFound = 0;
                }
            return AllFilesFound = 1;
        };
        auto input = std::make_unique<InputParameters>();
        // The reader reports failure with a negative number. Without the example cell no test
        // below makes sense, so the set-up stops here.
        ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
        parameterset1_to_2(&zonnecel, input.get());
        // The numerical settings of the loaded problem, as the program holds them after loading it.
        savedSettings_ = parameterset1.convParas;
        // parameterset1 is global and outlives the test, which is why its settings were saved
        // first and are put back in TearDown.
        parameterset1.convParas = input->convParas;
        wp.T = 300.0;
        prepare_celldef_panel(&zonnecel);
        // Messages from loading and preparing are dropped, so that a test can count just the
        // messages it causes itself.
        ui::Headless()->clearTranscript();
    }
    // Removes the replaced hooks and restores the settings before the base class ends the program,
    // so the next test starts without either.
    void TearDown() override {
        editorPanelHooks = EditorPanelHooks{};
        parameterset1.convParas = savedSettings_;
        programtest::ProgramTest::TearDown();
    }
    ConvergenceParameters savedSettings_{};
    // Only queues the action. Nothing reacts until something runs the event loop, so a test can
    // line up clicks for a panel that is not open yet.
    static void Act(int panel, int control, int event = ui::EVENT_COMMIT) {
        ui::HeadlessBackend::UserAction a;
        a.panel = panel;
        a.control = control;
        a.event = event;
        ui::Headless()->pushUserAction(a);
    }
    // Queues the entry of a value in a control. A law or mode typed into a ring goes the same way
    // as a number or a name.
    template <class T>
    static void Type(int panel, int control, T value) {
        ui::HeadlessBackend::UserAction a;
        a.panel = panel;
        a.control = control;
        a.hasValue = true;
        a.value = ui::Value(value);
        ui::Headless()->pushUserAction(a);
    }
    static void Click(int control) { Act(cellpanelhandle, control, ui::EVENT_LEFT_CLICK); }
    // Starts the edit as the action panel's button does. The call returns when the edit has ended,
    // so the actions for it, up to OK or Cancel, must be queued beforehand.
    static void SetProblemNow() { SetProblem(actiepanelhandle, ACTIEPANEL_SET_PROBLEM, ui::EVENT_COMMIT, nullptr, 0, 0); }
    static std::string Label(int panel, int control) {
        std::string s;
        ui::GetCtrlAttributeString(panel, control, ui::ATTR_LABEL_TEXT, s);
        return s;
    }
    static int Attr(int panel, int control, int attr) {
        int v = 0;
        ui::GetCtrlAttributeInt(panel, control, attr, v);
        return v;
    }
    template <class T>
    static T Val(int panel, int control) {
        T v{};
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    // Returns the stored values of a ring in their order, not the texts shown. It expects
    // integers; std::get throws if an item holds another type.
    static std::vector<int> RingValues(int panel, int ring) {
        int count = 0;
        ui::GetNumListItems(panel, ring, count);
        std::vector<int> values;
        for (int i = 0; i < count; ++i) {
            ui::Value v;
            ui::GetValueFromIndex(panel, ring, i, v);
            values.push_back(std::get<int>(v));
        }
        return values;
    }
    // A cell of `count` copies of the example's absorber.
    static void StackOf(int count) {
        // Starts from the whole committed cell so that contacts and settings are sensible, then
        // overwrites the first `count` layers with the absorber, named L1, L2 and so on.
        current_cell = zonnecel;
        for (int n = 0; n < count; ++n) {
            current_cell.layer[static_cast<std::size_t>(n)] = zonnecel.layer[0];
            current_cell.layer[static_cast<std::size_t>(n)].name = std::string("L").append(std::to_string(n + 1));
        }
        current_cell.numberoflayers = count;
        // Comes last, because the buttons take their labels and dimming from the names and the
        // number of layers.
        prepare_celldef_panel(&current_cell);
    }
};

// The same edit is made twice, once through the panels and once directly on the record, and the
// two results are compared as text.
TEST_F(CellPanelTest, TheUserPathEditsTheBufferAndCommitsOnOK) {
    Click(layercontrol(1));
    Type(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS, 0.08);
    Type(layerdefpanelhandle, LAYERDEFPANEL_ND_A, 1e17);
    Type(layerdefpanelhandle, LAYERDEFPANEL_ND_B, 1e17);
    Act(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT);
    Act(cellpanelhandle, CELLPANEL_OK);
    // The clicks above are only queued, so zonnecel is still unedited here and byHand starts from
    // the same cell as the user's edit.
    CellDefinition byHand = zonnecel;
    SetProblemNow();
    // An empty script shows that every queued action was taken; an action left over would mean
    // that a panel closed early or did not open.
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(zonnecel.layer[1].material.d, 0.08);
    EXPECT_EQ(zonnecel.layer[1].material.Nd.pureA, 1e17);
    EXPECT_EQ(AllFilesFound, 1);
    // The same edit through the panel-free core gives the same definition text.
    LayerEdit e = ReadLayerEdit(byHand.layer[1]);
    e.thickness = 0.08;
    // Keeps the law that the property already has and replaces its two values, which is what
    // typing into the A and B fields did.
    e.property[PROPERTY_ND] = {e.property[PROPERTY_ND].law, 1e17, 1e17};
    ApplyLayerEdit(byHand.layer[1], e, byHand);
    EXPECT_EQ(celledit::CellText(zonnecel), celledit::CellText(byHand));
    // The contacts of the committed cell follow its outer layers (flat band, 300 K; with the loaded
    // settings the flat-band condition is solved with the defects' charge, to about 1e-9 eV).
    EXPECT_NEAR(zonnecel.leftContact.Fi_m, 4.30 + 1.20 - kT300 * std::log(1.5e25 / 5e21), 1e-8);
    // In numbers, the left contact is 5.50 - 0.0259 * ln(3000) = 5.2926 eV and the right one 4.40
    // + 0.0259 * ln 2 = 4.4180 eV. The 5e21 on the left is the absorber's 5e15 doping multiplied
    // by 1e6.
    EXPECT_NEAR(zonnecel.rightContact.Fi_m, 4.40 + kT300 * std::log(2.0), 1e-8);
}

TEST_F(CellPanelTest, CancelOnTheLayerPanelLeavesTheEditCopyExactly) {
    current_cell = zonnecel;
    const std::string before = celledit::CellText(current_cell);
    Click(layercontrol(0));
    Type(layerdefpanelhandle, LAYERDEFPANEL_NAME, std::string("renamed"));
    Type(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS, 3.0);
    // Choosing this law opens the grading panel, so its OK has to be the next action in the queue.
    // Cancel on the layer panel must then discard a grading that had already been confirmed.
    Type(layerdefpanelhandle, LAYERDEFPANEL_COMPOSITION_LAW, LAW_LINEAR);
    Act(gradingpanelhandle, GRADINGPANEL_OK);
    Type(layerdefpanelhandle, LAYERDEFPANEL_NA_A, 1e18);
    Act(layerdefpanelhandle, LAYERDEFPANEL_CANCEL);
    ASSERT_EQ(ui::Headless()->runLoop(), 0);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    // Comparing the full text shows that not only the three fields typed here but every field of
    // the copy is as it was.
    EXPECT_EQ(celledit::CellText(current_cell), before);
}

TEST_F(CellPanelTest, CancelOnTheCellPanelCommitsNothingAndChecksNoContact) {
    const std::string before = celledit::CellText(zonnecel);
    parameterset1.convParas.allowedtunnelpaths = 0;  // the user allows tunnelling everywhere
    // Taken after the user's setting was made, so the last two checks compare with that choice and
    // not with the loaded file.
    const ConvergenceParameters settings = parameterset1.convParas;
    zonnecel.leftContact.Fi_m = 4.0;  // a flat-band check would change it
    Click(layercontrol(0));
    Type(layerdefpanelhandle, LAYERDEFPANEL_NA_A, 1e18);
    Act(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT);
    // The layer was accepted, then the whole cell is cancelled: the accepted value stays in
    // current_cell and must not reach zonnecel.
    Act(cellpanelhandle, CELLPANEL_CANCEL);
    SetProblemNow();
    EXPECT_EQ(current_cell.layer[0].material.Na.pureA, 1e18);  // edited in the copy only
    EXPECT_EQ(zonnecel.leftContact.Fi_m, 4.0);
    zonnecel.leftContact.Fi_m = current_cell.leftContact.Fi_m;
    EXPECT_EQ(zonnecel.layer[0].material.Na.pureA, 5e15);
    // Showing a layer whose tunnelling is off chooses no tunnel paths for the user.
    EXPECT_EQ(parameterset1.convParas.allowedtunnelpaths, settings.allowedtunnelpaths);
    EXPECT_EQ(parameterset1.convParas.TunnelBtoB_allowed, settings.TunnelBtoB_allowed);
}

TEST_F(CellPanelTest, OKWithAMissingGradingFileCommitsNothingButChecksTheContacts) {
    // The window's band gap is graded from a file that is not there.
    zonnecel.layer[2].material.Eg.law = LAW_FROM_FILE;
    zonnecel.layer[2].material.Eg.gradingfile = "missing-window.grd";
    zonnecel.leftContact.Fi_m = 4.0;  // the check of the unchanged cell sets it again
    // Brings the input set in line with the changed cell first, so that the later check on it can
    // only fail because of the edit.
    parameterset2_to_1(zonnecel);
    Click(layercontrol(0));
    Type(layerdefpanelhandle, LAYERDEFPANEL_NA_A, 1e18);
    Act(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT);
    Act(cellpanelhandle, CELLPANEL_OK);
    SetProblemNow();
    // The replaced file check has found the window's file-graded band gap and reported the files
    // as missing, which stops the commit.
    EXPECT_EQ(AllFilesFound, 0);
    EXPECT_EQ(zonnecel.layer[0].material.Na.pureA, 5e15);
    // The input set holds the density in other units: 5e15 in the cell is 5e21 here, a factor of
    // 1e6. Neither copy may have taken the typed 1e18.
    EXPECT_EQ(parameterset1.cellParas.layer[0].material.Na.pureA, 5e21);  // the input set as it was
    // The value has moved from 4.0 to about 5.2926 eV, calculated with the old doping, so the
    // contact check ran on the cell that was kept.
    EXPECT_NEAR(zonnecel.leftContact.Fi_m, 4.30 + 1.20 - kT300 * std::log(1.5e25 / 5e21), 1e-8);
}

TEST_F(CellPanelTest, TheLayerOperationsOfferWhatTheCellHasRoomFor) {
    struct Row {
        int layers, n;
        double d;
        const char *split, *duplicate, *remove;
    };
    // Seven layers leave no room for a split or a copy, a single layer cannot be removed, and a
    // thickness of 3e-5 um is still too thin to split while 3.1e-5 um is enough.
    const Row rows[] = {
        {7, 3, 1.0, "No room for splitting", "No room for duplicating", "remove layer"},
        {1, 0, 1.0, "split layer", "duplicate layer", "cannot delete unique layer"},
        {2, 1, 3e-5, "Layer too thin to split", "duplicate layer", "remove layer"},
        {2, 1, 3.1e-5, "split layer", "duplicate layer", "remove layer"},
    };
    const int p = editmenupanelhandle;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.layers) + " layers, d " + std::to_string(r.d));
        StackOf(r.layers);
        // Set after StackOf, which overwrites every layer, and before the labels are written,
        // because they depend on this thickness.
        current_cell.layer[static_cast<std::size_t>(r.n)].material.d = r.d;
        LabelLayerOperations(r.n);
        const std::pair<int, const char*> buttons[] = {
            {EDITMENUPANEL_SPLIT, r.split}, {EDITMENUPANEL_DUPLICATE, r.duplicate}, {EDITMENUPANEL_REMOVE, r.remove}};
        for (auto [control, text] : buttons) {
            // Derives the expected state from the wording: usable buttons read "split layer",
            // "duplicate layer" or "remove layer". "cannot delete unique layer" contains " layer"
            // too, so it has to be excluded by its beginning.
            const bool enabled = std::string(text).find(" layer") != std::string::npos &&
                                 std::string(text).rfind("cannot", 0) != 0 && std::string(text).rfind("Layer", 0) != 0;
            EXPECT_EQ(Label(p, control), text);
            EXPECT_EQ(Attr(p, control, ui::ATTR_DIMMED), enabled ? 0 : 1) << text;
            // A usable button has a larger label, 17 points against 13 for the longer texts that
            // explain a refusal.
            EXPECT_EQ(Attr(p, control, ui::ATTR_LABEL_POINT_SIZE), enabled ? 17 : 13) << text;
        }
        // The popup names the layer it acts on.
        std::string layer;
        // The popup counts from 1 while the index counts from 0: index 3 is shown as "4: L4".
        ui::GetCtrlVal(p, EDITMENUPANEL_LAYER_NAME, layer);
        EXPECT_EQ(layer, std::to_string(r.n + 1) + ": " + current_cell.layer[static_cast<std::size_t>(r.n)].name);
    }
    // A full cell has no "add layer".
    StackOf(7);
    // All seven buttons show the names of their layers, so none is left over to offer an addition.
    for (int n = 0; n < 7; ++n) EXPECT_EQ(Label(cellpanelhandle, layercontrol(n)), "L" + std::to_string(n + 1));
}

TEST_F(CellPanelTest, DuplicatingInAFullCellIsRefusedWithAMessage) {
    StackOf(7);
    const std::string before = celledit::CellText(current_cell);
    ui::SetCtrlAttribute(editmenupanelhandle, EDITMENUPANEL_DUPLICATE, ui::ATTR_DIMMED, 0);
    // Queued before Editlayers is called, because the popup handles its actions inside that call.
    Act(editmenupanelhandle, EDITMENUPANEL_DUPLICATE);
    // A right click on a layer button opens the layer operations. Index 2 is the layer that the
    // message calls layer 3.
    Editlayers(cellpanelhandle, layercontrol(2), ui::EVENT_RIGHT_CLICK, nullptr, 0, 0);
    EXPECT_EQ(celledit::CellText(current_cell), before);
    const auto& t = ui::Headless()->transcript();
    // Asserted first, since back() on an empty transcript is undefined.
    ASSERT_FALSE(t.empty());
    EXPECT_NE(t.back().find("Layer not duplicated"), std::string::npos) << t.back();
    EXPECT_NE(t.back().find("There is no room to duplicate layer 3: maximum number of 7 layers already in use!"),
              std::string::npos)
        << t.back();
}

TEST_F(CellPanelTest, ANewLayerIsOfferedItsNumberAndCancelAddsNothing) {
    StackOf(2);
    // The first free slot offers the addition, and the slots after it are dimmed, so layers can
    // only be added without gaps.
    EXPECT_EQ(Label(cellpanelhandle, layercontrol(2)), "add layer");
    EXPECT_EQ(Attr(cellpanelhandle, layercontrol(3), ui::ATTR_DIMMED), 1);
    // The answer is queued before the click, because the call to Editlayers returns only after the
    // panel has closed.
    Act(layerdefpanelhandle, LAYERDEFPANEL_CANCEL);
    Editlayers(cellpanelhandle, layercontrol(2), ui::EVENT_LEFT_CLICK, nullptr, 0, 0);
    // The panel's controls keep their contents after it closes, so the proposed name and the
    // button's label can still be read here.
    EXPECT_EQ(Val<std::string>(layerdefpanelhandle, LAYERDEFPANEL_NAME), "layer 3");
    EXPECT_EQ(Label(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT), "Add");
    EXPECT_EQ(current_cell.numberoflayers, 2);
    // The same slot is clicked again; the cancelled attempt must not have used up the number 3.
    Act(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT);
    Editlayers(cellpanelhandle, layercontrol(2), ui::EVENT_LEFT_CLICK, nullptr, 0, 0);
    ASSERT_EQ(current_cell.numberoflayers, 3);
    EXPECT_EQ(current_cell.layer[2].name, "layer 3");
    EXPECT_EQ(Label(cellpanelhandle, layercontrol(2)), "layer 3");
}

TEST_F(CellPanelTest, InterfacesAreNamedOnlyWhileTheyCarrySomething) {
    // The example's interface has a defect and keeps its own name.
    EXPECT_EQ(current_cell.interface[0].interfacename, "absorber/buffer");
    EXPECT_EQ(Label(cellpanelhandle, interfacecontrol(0)), "absorber/buffer");
    // The buffer/window interface has nothing: no name, but its button is usable.
    CellDefinition c = zonnecel;
    // The two interfaces are given opposite faults: the one without defects has a leftover name,
    // and the one with a defect has none.
    c.interface[1].interfacename = "old name";
    c.interface[0].interfacename.clear();
    // Preparing the panel corrects the record itself: the leftover name is erased, and the missing
    // one is made from the two layer names as "absorber / buffer".
    prepare_celldef_panel(&c);
    EXPECT_EQ(c.interface[1].interfacename, "");
    EXPECT_EQ(Label(cellpanelhandle, interfacecontrol(1)), "");
    EXPECT_EQ(Attr(cellpanelhandle, interfacecontrol(1), ui::ATTR_DIMMED), 0);
    EXPECT_EQ(c.interface[0].interfacename, "absorber / buffer");
    // Interface 2 would follow the third and last layer, so there is nothing to edit there.
    EXPECT_EQ(Attr(cellpanelhandle, interfacecontrol(2), ui::ATTR_DIMMED), 1);
}

TEST_F(CellPanelTest, TheThicknessIsShownInItsUnit) {
    struct Row {
        double t, unit, shown;
        int digits;
        bool magenta;
    };
    // The shown number is t divided by the unit, both counted in um: 0.005 appears as 5 nm and
    // 2000 as 2 mm. The values 0.01 and 1000 still appear in um, so they fix the two limits from
    // inside.
    for (const Row& r : {Row{0.005, 0.001, 5.0, 2, true}, Row{2.0, 1.0, 2.0, 3, false},
                         Row{2000.0, 1000.0, 2.0, 3, true}, Row{0.01, 1.0, 0.01, 3, false},
                         Row{1000.0, 1.0, 1000.0, 3, false}}) {
        SCOPED_TRACE(r.t);
        // A unit of 0 means that none has been chosen yet, so the function selects one from the
        // thickness. Without this reset the unit of the previous row would be kept.
        current_layer.material.thicknessunit = 0.0;
        SetThicknessToInterface(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS, LAYERDEFPANEL_THICKNESS_UNIT, r.t);
        EXPECT_EQ(current_layer.material.thicknessunit, r.unit);
        EXPECT_EQ(Val<double>(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS_UNIT), r.unit);
        EXPECT_NEAR(Val<double>(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS), r.shown, 1e-12 * r.shown);
        EXPECT_EQ(Attr(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS, ui::ATTR_PRECISION), r.digits);
        // Any unit other than um is shown in magenta, so that a 5 meaning nm is not taken for 5
        // um.
        EXPECT_EQ(Attr(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS, ui::ATTR_TEXT_COLOR),
                  r.magenta ? 0xFF00FF : 0x000000);
        double back = 0.0;
        GetThicknessFromInterface(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS, LAYERDEFPANEL_THICKNESS_UNIT, &back);
        // Compared for equality on purpose: dividing by the unit and multiplying again can change
        // the last digit, so a thickness that was merely shown and accepted would otherwise drift.
        EXPECT_EQ(back, r.t);  // not typed over: exactly as stored
    }
    // Switching 1 um to nm turns 0.5 into 500; the record keeps its thickness.
    current_layer.material.thicknessunit = 0.0;
    current_layer.material.d = 0.5;
    SetThicknessToInterface(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS, LAYERDEFPANEL_THICKNESS_UNIT, 0.5);
    ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS_UNIT, 0.001);
    // The unit has been changed in the control first, and the callback then converts the displayed
    // number, 0.5 / 0.001 = 500.
    ThicknessUnit(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS_UNIT, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_NEAR(Val<double>(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS), 500.0, 1e-9);
    EXPECT_EQ(current_layer.material.d, 0.5);
    double lo = 0.0, hi = 0.0;
    ui::GetCtrlAttributeDouble(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS, ui::ATTR_MIN_VALUE, lo);
    ui::GetCtrlAttributeDouble(layerdefpanelhandle, LAYERDEFPANEL_THICKNESS, ui::ATTR_MAX_VALUE, hi);
    // The limits are converted with the unit: 0.01 to 1e9 nm is 1e-5 to 1e6 um. With unconverted
    // limits, valid entries in nm could be refused.
    EXPECT_NEAR(lo, 1e-2, 1e-15);
    EXPECT_NEAR(hi, 1e9, 1e-3);
}

TEST_F(CellPanelTest, ARefusedValueKeepsThePanelOpenWithNothingStored) {
    current_cell = zonnecel;
    const std::string before = celledit::CellText(current_cell);
    Click(layercontrol(1));
    // 70 characters are more than a layer name may have. The doping typed next is acceptable in
    // itself, yet it must not be stored when the name is refused.
    Type(layerdefpanelhandle, LAYERDEFPANEL_NAME, std::string(70, 'n'));
    Type(layerdefpanelhandle, LAYERDEFPANEL_ND_A, 7e18);
    Act(layerdefpanelhandle, LAYERDEFPANEL_ACCEPT);  // refused: the panel stays
    // This Cancel can only be taken if the panel is still open after the refusal; the empty script
    // below confirms that it was.
    Act(layerdefpanelhandle, LAYERDEFPANEL_CANCEL);
    ASSERT_EQ(ui::Headless()->runLoop(), 0);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(celledit::CellText(current_cell), before);
    const auto& t = ui::Headless()->transcript();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NE(t[0].find("name"), std::string::npos) << t[0];
}

TEST_F(CellPanelTest, KindRingsOfferContactKindsOnlyToOuterLayers) {
    struct Row {
        int n, stored, shown;
        std::vector<int> offered;
    };
    // A layer that touches a contact offers the kinds 11 to 13, an inner layer 1 to 3, and both
    // offer 0.
    const std::vector<int> contact = {0, 11, 12, 13}, inner = {0, 1, 2, 3};
    // The last row is an inner layer that still has the contact kind 13, as can happen when layers
    // are moved. The ring cannot show it and falls back to 0.
    for (const Row& r : {Row{0, 12, 12, contact}, Row{2, 0, 0, contact}, Row{1, 2, 2, inner}, Row{1, 13, 0, inner}}) {
        SCOPED_TRACE(r.n);
        LayerParameters l = zonnecel.layer[static_cast<std::size_t>(r.n)];
        l.functionalLayer = r.stored;
        current_layer = l;
        prepare_layerdef_panel(&current_layer, r.n);
        EXPECT_EQ(RingValues(layerdefpanelhandle, LAYERDEFPANEL_FUNCTIONAL_LAYER), r.offered);
        EXPECT_EQ(Val<int>(layerdefpanelhandle, LAYERDEFPANEL_FUNCTIONAL_LAYER), r.shown);
        // Merely showing the panel must not overwrite the stored kind, even if the ring displays
        // another one.
        EXPECT_EQ(current_layer.functionalLayer, r.stored);  // kept until the user chooses
    }
}

TEST_F(CellPanelTest, DensityModeRingsOfAPureLayerOfferNoComposition) {
    current_layer = zonnecel.layer[0];
    // With a uniform composition a grading over composition has no meaning. The ring leaves that
    // mode out and shows the uniform one, while the record keeps its mode, so it is available
    // again once the layer is graded.
    current_layer.composition.law = LAW_UNIFORM;
    current_layer.material.Nd.dependence = DEPENDENCE_COMPOSITION;
    prepare_layerdef_panel(&current_layer, 0);
    EXPECT_EQ(RingValues(layerdefpanelhandle, LAYERDEFPANEL_ND_MODE),
              (std::vector<int>{DEPENDENCE_POSITION, DEPENDENCE_UNIFORM}));
    EXPECT_EQ(Val<int>(layerdefpanelhandle, LAYERDEFPANEL_ND_MODE), DEPENDENCE_UNIFORM);
    EXPECT_EQ(current_layer.material.Nd.dependence, DEPENDENCE_COMPOSITION);
    current_layer.composition.law = LAW_LINEAR;
    prepare_layerdef_panel(&current_layer, 0);
    EXPECT_EQ(RingValues(layerdefpanelhandle, LAYERDEFPANEL_ND_MODE),
              (std::vector<int>{DEPENDENCE_COMPOSITION, DEPENDENCE_POSITION, DEPENDENCE_UNIFORM}));
}

// A layer graded linearly in composition from y = 0.2 to 0.8, shown on the layer panel.
void ShowGradedAbsorber() {
    current_layer = zonnecel.layer[0];
    Profile& y = current_layer.composition;
    y.law = LAW_LINEAR, y.dependence = DEPENDENCE_POSITION;
    // The pure values and the end values are set alike, so the panel shows 0.2 and 0.8 whichever
    // pair it reads.
    y.left = y.pureA = 0.2;
    y.right = y.pureB = 0.8;
    current_layer.compositionMode = 1;
    // Gives Eg = 1.0 + 0.6 y, from which the tests below calculate the values at the two ends of
    // the layer.
    current_layer.material.Eg.pureA = 1.0;
    current_layer.material.Eg.pureB = 1.6;
    current_layer.material.Eg.dependence = DEPENDENCE_COMPOSITION;
    current_layer.material.Eg.law = LAW_LINEAR;
    prepare_layerdef_panel(&current_layer, 0);
}

TEST_F(CellPanelTest, ALawRingGradesItsPropertyThroughTheGradingPanel) {
    ShowGradedAbsorber();
    // Choosing a law in the ring opens the grading panel, whose OK is queued next; runLoop then
    // handles both.
    Type(layerdefpanelhandle, LAYERDEFPANEL_EG_LAW, LAW_PARABOLIC);
    Act(gradingpanelhandle, GRADINGPANEL_OK);
    ASSERT_EQ(ui::Headless()->runLoop(), 0);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    const Profile& eg = current_layer.material.Eg;
    EXPECT_EQ(eg.law, LAW_PARABOLIC);
    EXPECT_EQ(Val<int>(layerdefpanelhandle, LAYERDEFPANEL_EG_LAW), LAW_PARABOLIC);
    // Changing the law must leave the two typed values alone: they are the band gaps at the pure
    // compositions, not at the layer's ends.
    EXPECT_EQ(Val<double>(layerdefpanelhandle, LAYERDEFPANEL_EG_A), 1.0);
    EXPECT_EQ(Val<double>(layerdefpanelhandle, LAYERDEFPANEL_EG_B), 1.6);
    // Back to linear: the end values follow the composition, Eg = 1.0 + 0.6 y.
    Type(layerdefpanelhandle, LAYERDEFPANEL_EG_LAW, LAW_LINEAR);
    Act(gradingpanelhandle, GRADINGPANEL_OK);
    ASSERT_EQ(ui::Headless()->runLoop(), 0);
    // At the left end y = 0.2 gives 1.0 + 0.12 = 1.12, and at the right end y = 0.8 gives 1.0 +
    // 0.48 = 1.48.
    EXPECT_NEAR(current_layer.material.Eg.left, 1.12, 1e-12);
    EXPECT_NEAR(current_layer.material.Eg.right, 1.48, 1e-12);
}

TEST_F(CellPanelTest, UniformIsOfferedWhileBothValuesAgree) {
    ShowGradedAbsorber();
    struct Row {
        double a, b;
        bool uniform;
    };
    // The middle row makes the values equal and the last one makes them differ again, so the test
    // sees the uniform law both appear in the ring and disappear from it.
    for (const Row& r : {Row{1.0, 1.6, false}, Row{1.3, 1.3, true}, Row{1.3, 1.4, false}}) {
        SCOPED_TRACE(std::to_string(r.a) + " " + std::to_string(r.b));
        Type(layerdefpanelhandle, LAYERDEFPANEL_EG_A, r.a);
        Type(layerdefpanelhandle, LAYERDEFPANEL_EG_B, r.b);
        ASSERT_EQ(ui::Headless()->runLoop(), 0);
        const std::vector<int> laws = RingValues(layerdefpanelhandle, LAYERDEFPANEL_EG_LAW);
        ASSERT_FALSE(laws.empty());
        EXPECT_EQ(laws.front() == LAW_UNIFORM, r.uniform);
        // The ring is refilled after every entry. Counting the item catches one that was added a
        // second time or not taken out.
        EXPECT_EQ(std::count(laws.begin(), laws.end(), LAW_UNIFORM), r.uniform ? 1 : 0);
    }
}

TEST_F(CellPanelTest, AUniformDensityModeTakesTheUniformLawAndOneValue) {
    ShowGradedAbsorber();
    Type(layerdefpanelhandle, LAYERDEFPANEL_NA_MODE, DEPENDENCE_POSITION);
    ASSERT_EQ(ui::Headless()->runLoop(), 0);
    std::vector<int> laws = RingValues(layerdefpanelhandle, LAYERDEFPANEL_NA_LAW);
    // A diffusion profile needs a position to diffuse from, so it is offered for a density graded
    // over position, whereas the effective medium law is not.
    EXPECT_EQ(std::count(laws.begin(), laws.end(), LAW_DIFFUSION_GAUSS), 1);
    EXPECT_EQ(std::count(laws.begin(), laws.end(), LAW_EFFECTIVE_MEDIUM), 0);
    // B is made different from A first; otherwise the equality checked at the end could have
    // existed already.
    Type(layerdefpanelhandle, LAYERDEFPANEL_NA_B, 3e16);
    Type(layerdefpanelhandle, LAYERDEFPANEL_NA_MODE, DEPENDENCE_UNIFORM);
    ASSERT_EQ(ui::Headless()->runLoop(), 0);
    laws = RingValues(layerdefpanelhandle, LAYERDEFPANEL_NA_LAW);
    EXPECT_EQ(std::count(laws.begin(), laws.end(), LAW_DIFFUSION_GAUSS), 0);
    EXPECT_EQ(Val<int>(layerdefpanelhandle, LAYERDEFPANEL_NA_LAW), LAW_UNIFORM);
    // A uniform density has one value, so B takes over the value of A and the 3e16 typed before is
    // dropped.
    EXPECT_EQ(Val<double>(layerdefpanelhandle, LAYERDEFPANEL_NA_B), Val<double>(layerdefpanelhandle, LAYERDEFPANEL_NA_A));
}

TEST_F(CellPanelTest, TheGradingInformationIsWrittenOnce) {
    // Called twice on purpose: text boxes collect lines, so a routine that only appended would
    // show the message two times.
    InitialiseCellDefinition(&current_cell);
    InitialiseCellDefinition(&current_cell);
    int lines = 0;
    ui::GetNumTextBoxLines(cellpanelhandle, CELLPANEL_GRADING_INFO, lines);
    EXPECT_EQ(lines, 1);
    std::string text;
    ui::GetTextBoxLine(cellpanelhandle, CELLPANEL_GRADING_INFO, 0, text);
    EXPECT_EQ(text, "Info on graded parameters only available after a calculation");
}

}  // namespace
