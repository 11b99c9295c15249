// The defect editors at the desktop, driven as a user's clicks drive them: the layer panel's
// defect buttons and summaries, the bulk-defect, multi-level, interface and interface-defect panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "editor/defect_edit.h"
#include "editor/defect_panels.h"
#include "editor/defect_summaries.h"
#include "editor/layer_panel.h"
#include "editor/level_insertion.h"
#include "model/conversions.h"
#include "model/defaults.h"
#include "model/ids_defectdef2panel.h"
#include "model/ids_defectdefpanel.h"
#include "model/ids_editmenu2panel.h"
#include "model/ids_gradingpanel.h"
#include "model/ids_ifpanel.h"
#include "model/ids_multileveldefpanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "problemfiles/definition_file.h"
#include "tests/editor/navigator_fixture.h"
#include "ui/format.h"

namespace {

// A file name in the temporary directory that no other test process uses at the same time.
std::string ProcessTempPath(const std::string& name) {
    // The process number is part of the name. Two calls with one name in the same process give the
    // same path, so a test removes its file when it is done with it.
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name)).string();
}

// The layer panel's defect controls, until the layer panel's own resource carries them.
std::string LayerPanelWithDefectControls() {
    std::string controls;
    // The separator goes in front of each entry but the first, because JSON allows no comma after
    // the last one.
    auto add = [&controls](const std::string& c) { controls += (controls.empty() ? "" : ",\n") + c; };
    for (int i = 0; i < MAX_NUM_DEFECTS; ++i) {
        // The ids of the seven defect buttons follow each other, and so do those of the remove
        // buttons, so slot i is reached as the first id plus i.
        add("{\"id\": " + std::to_string(LAYERDEFPANEL_DEFECT_1 + i) + ", \"kind\": \"command\", \"label\": \"\"}");
        add("{\"id\": " + std::to_string(LAYERDEFPANEL_REMOVE_DEFECT_1 + i) +
            ", \"kind\": \"command\", \"label\": \"x\"}");
    }
    for (int id : {LAYERDEFPANEL_SUMMARY_RING_1, LAYERDEFPANEL_SUMMARY_RING_2})
        add("{\"id\": " + std::to_string(id) + ", \"kind\": \"ring\", \"type\": \"int\", \"label\": \"\"}");
    for (int id : {LAYERDEFPANEL_SUMMARY_TEXT_1, LAYERDEFPANEL_SUMMARY_TEXT_2})
        add("{\"id\": " + std::to_string(id) + ", \"kind\": \"textbox\", \"label\": \"\"}");
    // The resource number 32 has to agree with the one given to LoadPanel in the set-up.
    return "{\"resource\": 32, \"name\": \"LAYERDEFPANEL\", \"title\": \"Layer\", \"controls\": [\n" + controls +
           "]}\n";
}

// Swaps the layer panel for one built from text and offers short helpers for clicks, values and
// labels. Clicks are queued first and used up by the panel that a later call opens, so a test
// prepares its answers before it makes the call. The state lives in the program's globals, such as
// current_layer and current_defect.
class DefectEditors : public navtest::EditorNavigator {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(navtest::EditorNavigator::SetUp());
        RegisterDefectPanelCallbacks();
        // Test processes run side by side: each writes its own panel file.
        const std::string path = ProcessTempPath("defect_editors_layer_panel.json");
        // The stream is a temporary that is closed at the end of this statement, so the text is
        // fully on disk before the panel is loaded from it.
        std::ofstream(path) << LayerPanelWithDefectControls();
        // The program's own panel is kept for the tear-down and for the test that looks at its
        // controls.
        savedLayerPanel_ = layerdefpanelhandle;
        layerdefpanelhandle = ui::LoadPanel(0, path, 32);
        // Removed before the handle is checked, so that a failed load leaves no file behind.
        std::remove(path.c_str());
        ASSERT_GT(layerdefpanelhandle, 0);
        // These globals outlive a test, so each one starts from the same modes.
        IPV_Mode = 0;
        Generation_Mode = 0;
        paneltype = DEFPANEL_SINGLE;
    }
    void TearDown() override {
        // The program's handle goes back before the base class tears down, which then finds the
        // panel it set up.
        layerdefpanelhandle = savedLayerPanel_;
        navtest::EditorNavigator::TearDown();
    }
    // Puts one user action at the end of the queue and returns at once. With a value the action
    // also carries the control's new content; without one it is a plain click.
    static void Click(int panel, int control, const ui::Value* value = nullptr) {
        ui::HeadlessBackend::UserAction a;
        a.panel = panel;
        a.control = control;
        if (value != nullptr) {
            a.hasValue = true;
            a.value = *value;
        }
        ui::Headless()->pushUserAction(a);
    }
    static void Set(int panel, int control, const ui::Value& v) { Click(panel, control, &v); }
    static double D(int panel, int control) {
        double v = 0.0;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    static int I(int panel, int control) {
        int v = 0;
        ui::GetCtrlVal(panel, control, v);
        return v;
    }
    static std::string Label(int panel, int control) {
        std::string s;
        ui::GetCtrlAttributeString(panel, control, ui::ATTR_LABEL_TEXT, s);
        return s;
    }
    // Looks for the text in all messages since the transcript was last cleared, so an older
    // message can match too where a test has not cleared it.
    bool Transcribed(const std::string& part) const {
        for (const std::string& t : ui::Headless()->transcript())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    // Layer L under edit on the layer panel, as the layer panel holds it.
    void EditLayer(int L) {
        // Works on a copy, so edits reach current_layer and leave the cell's layer alone. Filling
        // the rings afterwards brings the buttons and summaries in line with the new layer.
        current_layer = current_cell.layer[static_cast<std::size_t>(L)];
        FillDefectSummaryRings(layerdefpanelhandle, &current_layer, DEFECTACTION_NONE, 0);
    }
    int Button(int slot) { return LAYERDEFPANEL_DEFECT_1 + slot; }
    int savedLayerPanel_ = 0;
};

// Every control of the defect and interface panels that names a callback finds it.
TEST_F(DefectEditors, EveryNamedCallbackIsThere) {
    // The level-insertion callbacks are registered apart from the set-up's; the multi-level panel
    // has buttons that need them.
    RegisterLevelInsertionCallbacks();
    int named = 0;
    for (int panel :
         {defectdefpanelhandle, defectdef2panelhandle, editmenu2panelhandle, ifpanelhandle, multileveldefpanelhandle}) {
        // A panel without controls would pass the loop below without a single check.
        ASSERT_FALSE(ui::PanelControls(panel).empty()) << ui::GetPanelTitle(panel);
        for (int control : ui::PanelControls(panel)) {
            std::string name;
            ui::GetCtrlAttributeString(panel, control, ui::ATTR_CALLBACK_NAME, name);
            if (name.empty()) continue;
            ++named;
            EXPECT_NE(nullptr, ui::FindControlCallback(name)) << name;
            // Finding the name is not enough: the function bound to the control must be the very
            // one registered under it.
            EXPECT_EQ(ui::FindControlCallback(name), ui::GetCtrlCallback(panel, control)) << name;
        }
    }
    // Guards against names that all read as empty, in which case the loop would have checked
    // nothing.
    EXPECT_GT(named, 30);
}

// The program's own layer panel carries every defect control the editor serves, bound to it, the
// summary rings bound to the refresh of the summary texts, and the transport inputs the summaries
// read.
TEST_F(DefectEditors, TheLayerPanelCarriesTheDefectControls) {
    // Uses the handle saved in the set-up, because layerdefpanelhandle now points to the panel
    // made from text.
    ASSERT_GT(savedLayerPanel_, 0);
    for (int id : {LAYERDEFPANEL_SUMMARY_RING_1, LAYERDEFPANEL_SUMMARY_RING_2}) {
        std::string callback;
        ASSERT_EQ(ui::GetCtrlAttributeString(savedLayerPanel_, id, ui::ATTR_CALLBACK_NAME, callback), ui::UI_OK);
        EXPECT_EQ(callback, "RefreshDefectText") << id;
    }
    // The summary texts share the callback of the buttons, since a click on a text also leads to
    // its defect.
    std::vector<int> served = {LAYERDEFPANEL_SUMMARY_TEXT_1, LAYERDEFPANEL_SUMMARY_TEXT_2};
    for (int i = 0; i < MAX_NUM_DEFECTS; ++i) {
        served.push_back(LAYERDEFPANEL_DEFECT_1 + i);
        served.push_back(LAYERDEFPANEL_REMOVE_DEFECT_1 + i);
    }
    for (int id : served) {
        SCOPED_TRACE(id);
        std::string callback;
        ASSERT_EQ(ui::GetCtrlAttributeString(savedLayerPanel_, id, ui::ATTR_CALLBACK_NAME, callback), ui::UI_OK);
        EXPECT_EQ(callback, "DefDefect");
    }
    const LayerTransportInputs& in = LAYERDEFPANEL_TRANSPORT_INPUTS;
    // The ids come from the table the summaries read their transport values through, so a changed
    // id on the panel is noticed here.
    for (int id : {in.vthnA, in.vthnB, in.vthpA, in.vthpB, in.munA, in.munB, in.mupA, in.mupB})
        EXPECT_TRUE(ui::ControlExists(savedLayerPanel_, id)) << id;
}

TEST_F(DefectEditors, ALayerWithoutDefectsOffersOnlyTheFirst) {
    // The layer has no defects, so the first button offers to add one. The slots after it stay
    // dimmed, as filling one would leave a gap in the list, and there is nothing for the rings to
    // show.
    current_layer = current_cell.layer[2];
    ASSERT_EQ(0, current_layer.srhteller);
    FillDefectSummaryRings(layerdefpanelhandle, &current_layer, DEFECTACTION_NONE, 0);
    const int p = layerdefpanelhandle;
    EXPECT_EQ("Add a\nDefect 1", Label(p, Button(0)));
    EXPECT_EQ(DEFECT_BUTTON_ADD_COLOUR, CtrlInt(p, Button(0), ui::ATTR_TEXT_BGCOLOR));
    EXPECT_EQ(0, CtrlInt(p, Button(0), ui::ATTR_DIMMED));
    for (int i = 1; i < MAX_NUM_DEFECTS; ++i) EXPECT_EQ(1, CtrlInt(p, Button(i), ui::ATTR_DIMMED)) << i;
    for (int id : {LAYERDEFPANEL_SUMMARY_RING_1, LAYERDEFPANEL_SUMMARY_RING_2})
        EXPECT_EQ(0, CtrlInt(p, id, ui::ATTR_VISIBLE));
}

// The summaries follow the rings: a defect's seven lines, or "none" for the index past the last.
TEST_F(DefectEditors, SummaryTextsFollowTheirRings) {
    // The layer has two defects, so the first text shows defect 0 and the second defect 1.
    EditLayer(1);
    const int p = layerdefpanelhandle;
    ASSERT_EQ(2, current_layer.srhteller);
    update_defect_text(p, &current_layer, 0);
    std::string line;
    ui::GetTextBoxLine(p, LAYERDEFPANEL_SUMMARY_TEXT_2, 0, line);
    EXPECT_EQ(BulkDefectSummaryLines(current_layer, 1)[0], line);
    // Lines count from 0, which makes 6 the last of the seven.
    ui::GetTextBoxLine(p, LAYERDEFPANEL_SUMMARY_TEXT_1, 6, line);
    EXPECT_EQ(BulkDefectSummaryLines(current_layer, 0)[6], line);

    // The new item has value 2, one past the last index of a layer with two defects. Choosing it
    // gives two lines, the second of which reads none.
    ui::InsertListItem(p, LAYERDEFPANEL_SUMMARY_RING_2, -1, "Defect 3", ui::Value(2));
    ui::SetCtrlVal(p, LAYERDEFPANEL_SUMMARY_RING_2, 2);
    RefreshDefectText(p, LAYERDEFPANEL_SUMMARY_RING_2, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    int lines = 0;
    ui::GetNumTextBoxLines(p, LAYERDEFPANEL_SUMMARY_TEXT_2, lines);
    ASSERT_EQ(2, lines);
    ui::GetTextBoxLine(p, LAYERDEFPANEL_SUMMARY_TEXT_2, 1, line);
    EXPECT_EQ("none", line);
    ui::GetTextBoxLine(p, LAYERDEFPANEL_SUMMARY_TEXT_1, 0, line);
    EXPECT_EQ(BulkDefectSummaryLines(current_layer, 0)[0], line);  // the other text is left alone
}

TEST_F(DefectEditors, SevenDefectsLeaveNoRoomToDuplicate) {
    current_layer = current_cell.layer[1];
    // The count alone is raised to the capacity, which is enough for the buttons and the menu to
    // treat the list as full.
    current_layer.srhteller = MAX_NUM_DEFECTS;
    FillDefectSummaryRings(layerdefpanelhandle, &current_layer, DEFECTACTION_NONE, 0);
    for (int i = 0; i < MAX_NUM_DEFECTS; ++i) EXPECT_EQ(0u, Label(layerdefpanelhandle, Button(i)).find("Edit\nDefect"));
    // Queued before the menu opens, since the menu takes its answer from the queue while the next
    // call runs. A cancelled menu makes DefDefect return 0.
    Click(editmenu2panelhandle, EDITMENU2PANEL_CANCEL);
    EXPECT_EQ(0, DefDefect(layerdefpanelhandle, LAYERDEFPANEL_SUMMARY_TEXT_1, ui::EVENT_RIGHT_CLICK, nullptr, 0, 0));
    EXPECT_EQ("No space for duplicating a defect", Label(editmenu2panelhandle, EDITMENU2PANEL_DUPLICATE));
    // The entry is both renamed and dimmed, so a full list cannot be asked to grow from this menu.
    EXPECT_EQ(1, CtrlInt(editmenu2panelhandle, EDITMENU2PANEL_DUPLICATE, ui::ATTR_DIMMED));
    EXPECT_EQ(MAX_NUM_DEFECTS, current_layer.srhteller);
}

TEST_F(DefectEditors, RemovingTheLastOfFourKeepsItsRingOnTheNewLast) {
    current_layer = current_cell.layer[1];
    current_layer.srhteller = 4;
    FillDefectSummaryRings(layerdefpanelhandle, &current_layer, DEFECTACTION_NONE, 0);
    // The second ring is put on defect index 3, the one removed next. Afterwards that index is
    // outside the list and the ring has to fall back to 2, while the first ring stays on 0.
    ui::SetCtrlVal(layerdefpanelhandle, LAYERDEFPANEL_SUMMARY_RING_2, 3);
    ASSERT_EQ(1,
              DefDefect(layerdefpanelhandle, LAYERDEFPANEL_REMOVE_DEFECT_1 + 3, ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    EXPECT_EQ(3, current_layer.srhteller);
    EXPECT_EQ(0, I(layerdefpanelhandle, LAYERDEFPANEL_SUMMARY_RING_1));
    EXPECT_EQ(2, I(layerdefpanelhandle, LAYERDEFPANEL_SUMMARY_RING_2));
    // The freed slot becomes the next one that can be filled, so its button turns from editing to
    // adding.
    EXPECT_EQ("Add a\nDefect 4", Label(layerdefpanelhandle, Button(3)));
}

TEST_F(DefectEditors, ANewDefectCountsOnlyWhenAccepted) {
    EditLayer(2);
    // The first visit is cancelled and the second accepted. The call returns 1 in both cases, so
    // the return value does not tell whether a defect was added; the count does.
    Click(defectdefpanelhandle, DEFECTDEFPANEL_CANCEL);
    ASSERT_EQ(1, DefDefect(layerdefpanelhandle, Button(0), ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    EXPECT_EQ(0, current_layer.srhteller);
    EXPECT_EQ("add", Label(defectdefpanelhandle, DEFECTDEFPANEL_OK));
    Click(defectdefpanelhandle, DEFECTDEFPANEL_OK);
    ASSERT_EQ(1, DefDefect(layerdefpanelhandle, Button(0), ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    EXPECT_EQ(1, current_layer.srhteller);
    // An accepted defect is also written to the stored layers, not only to the layer under edit.
    EXPECT_EQ(1, current_layers[2].srhteller);
    EXPECT_EQ("Edit\nDefect 1", Label(layerdefpanelhandle, Button(0)));
    // An empty queue proves that the panels really opened and took both clicks.
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
}

// Peak = total x r: r = 1/(sqrt(pi) Ekar) for gauss, 1/Ekar for uniform and the tails.
TEST_F(DefectEditors, PeaksFollowTotalsAndTotalsFollowPeaks) {
    EditLayer(2);
    for (auto& l : current_defect) {
        InitialiseBulkRecombinationParameters(&l, 2, 0);
        BulkRecombinationParameters1_to_2(&l);
        l.energydistribution.type = ENERGYDISTR_GAUSS;
        l.energydistribution.Ekar = 0.1;
        l.Nt.dependence = DEPENDENCE_UNIFORM;
        // Equal values at both ends keep the density uniform, so the first total and peak stand
        // for the whole defect.
        l.Nt.pureA = l.Nt.pureB = l.Nt.left = l.Nt.right = 1e14;
    }
    const int p = defectdefpanelhandle;
    ASSERT_EQ(DEFPANEL_SINGLE, prepare_bulkrecombinationdef_panel(current_defect.data(), DEFTYPE_ACCEPTOR, -1));
    // 1e14 / (sqrt(pi) x 0.1) = 5.641896e14, computed while the panel is being filled.
    EXPECT_NEAR(5.641896e14, D(p, DEFECTDEFPANEL_NT_PEAK_1), 1e8);
    EXPECT_EQ(1, CtrlInt(p, DEFECTDEFPANEL_NT_PEAK_1, ui::ATTR_VISIBLE));

    // The new value has to be on the panel before the callback runs, as the callback reads it from
    // there. The control passed to it decides the direction: an edited peak gives the total 1e15 x
    // 0.1 x sqrt(pi) = 1.772454e14.
    ui::SetCtrlVal(p, DEFECTDEFPANEL_NT_PEAK_1, 1e15);
    NtPeak_Total(p, DEFECTDEFPANEL_NT_PEAK_1, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_NEAR(1.772454e14, D(p, DEFECTDEFPANEL_NT_TOTAL_1), 1e8);
    // The density belongs to the defect as a whole, so the new total goes to all elements of the
    // array.
    for (const auto& l : current_defect) EXPECT_NEAR(1.772454e14, l.Nt.pureA, 1e8);

    ui::SetCtrlVal(p, DEFECTDEFPANEL_ENERGY_DISTRIBUTION, ENERGYDISTR_UNIFORM);
    ui::SetCtrlVal(p, DEFECTDEFPANEL_EKAR, 0.05);
    // For a uniform distribution the total is peak x Ekar = 1e15 x 0.05 = 5e13. The event is a
    // commit this time, which works like a changed value.
    ui::SetCtrlVal(p, DEFECTDEFPANEL_NT_PEAK_1, 1e15);
    NtPeak_Total(p, DEFECTDEFPANEL_NT_PEAK_1, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_NEAR(5.0e13, D(p, DEFECTDEFPANEL_NT_TOTAL_1), 1e3);

    ui::SetCtrlVal(p, DEFECTDEFPANEL_ENERGY_DISTRIBUTION, ENERGYDISTR_CBTAIL);
    ui::SetCtrlVal(p, DEFECTDEFPANEL_EKAR, 0.03);
    // Now the total is the one edited, so the peak follows: 1e14 / 0.03 = 3.333333e15.
    ui::SetCtrlVal(p, DEFECTDEFPANEL_NT_TOTAL_1, 1e14);
    NtPeak_Total(p, DEFECTDEFPANEL_NT_TOTAL_1, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_NEAR(3.333333e15, D(p, DEFECTDEFPANEL_NT_PEAK_1), 1e9);

    // Without a width the ratio is 1. The peak then repeats the total and is hidden, the Ekar is
    // dimmed, and both the multi-level panel and the defect under edit take over the new kind.
    ui::SetCtrlVal(p, DEFECTDEFPANEL_ENERGY_DISTRIBUTION, ENERGYDISTR_SINGLE);
    EnergyDistrCallBack(p, DEFECTDEFPANEL_ENERGY_DISTRIBUTION, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_EQ(0, CtrlInt(p, DEFECTDEFPANEL_NT_PEAK_1, ui::ATTR_VISIBLE));
    EXPECT_DOUBLE_EQ(D(p, DEFECTDEFPANEL_NT_TOTAL_1), D(p, DEFECTDEFPANEL_NT_PEAK_1));
    EXPECT_EQ(1, CtrlInt(p, DEFECTDEFPANEL_EKAR, ui::ATTR_DIMMED));
    EXPECT_EQ(ENERGYDISTR_SINGLE, I(multileveldefpanelhandle, MULTILEVELDEFPANEL_ENERGY_DISTRIBUTION));
    for (const auto& l : current_defect) EXPECT_EQ(ENERGYDISTR_SINGLE, l.energydistribution.type);
}

TEST_F(DefectEditors, AnOpticalCaptureWithoutItsFileIsNotStored) {
    EditLayer(2);
    Set(defectdefpanelhandle, DEFECTDEFPANEL_ELECTRON_OPTCAPT, ui::Value(1));
    // This OK is refused because capture is on without a data file. The panel stays open after it,
    // so a Cancel is queued behind it to let the call return.
    Click(defectdefpanelhandle, DEFECTDEFPANEL_OK);
    Click(defectdefpanelhandle, DEFECTDEFPANEL_CANCEL);
    ASSERT_EQ(1, DefDefect(layerdefpanelhandle, Button(0), ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    EXPECT_TRUE(Transcribed("Please choose an optical capture data file, or uncheck the corresponding checkbox!"));
    // Neither the layer under edit nor the stored layer may have grown.
    EXPECT_EQ(0, current_layer.srhteller);
    EXPECT_EQ(0, current_layers[2].srhteller);
}

TEST_F(DefectEditors, OpticalCaptureAndTheGenerationFile) {
    EditLayer(1);
    current_defect = current_layer.srh[0];
    current_defect[0].optCaptElectrons.enabled = 1;
    current_defect[0].optCaptHoles.enabled = 1;
    // With this mode at 0 the panel shows both switches off, although the defect itself has them
    // enabled.
    IPV_Mode = 0;
    prepare_bulkrecombinationdef_panel(current_defect.data(), current_defect[0].defecttype, -1);
    EXPECT_EQ(0, I(defectdefpanelhandle, DEFECTDEFPANEL_ELECTRON_OPTCAPT));
    EXPECT_EQ(0, I(defectdefpanelhandle, DEFECTDEFPANEL_HOLE_OPTCAPT));

    // The generation mode and optical capture exclude each other, so switching capture on asks
    // first. The answer is queued before the call; 0 declines, which puts the switch back and
    // leaves both modes as they were.
    Generation_Mode = 1;
    ui::SetCtrlVal(defectdefpanelhandle, DEFECTDEFPANEL_ELECTRON_OPTCAPT, 1);
    ui::Headless()->pushConfirm(0);
    ToggleOpticalCapture(defectdefpanelhandle, DEFECTDEFPANEL_ELECTRON_OPTCAPT, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(0, I(defectdefpanelhandle, DEFECTDEFPANEL_ELECTRON_OPTCAPT));
    EXPECT_EQ(0, I(defectdefpanelhandle, DEFECTDEFPANEL_HOLE_OPTCAPT));
    EXPECT_EQ(0, IPV_Mode);
    EXPECT_EQ(1, Generation_Mode);

    ui::SetCtrlVal(defectdefpanelhandle, DEFECTDEFPANEL_HOLE_OPTCAPT, 1);
    // The same question with 1 as its answer: the switch stays on and the modes change places,
    // IPV_Mode to 1 and Generation_Mode to 0.
    ui::Headless()->pushConfirm(1);
    ToggleOpticalCapture(defectdefpanelhandle, DEFECTDEFPANEL_HOLE_OPTCAPT, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(1, I(defectdefpanelhandle, DEFECTDEFPANEL_HOLE_OPTCAPT));
    EXPECT_EQ(1, IPV_Mode);
    EXPECT_EQ(0, Generation_Mode);
    // The holes' source is a file: its file box and button are usable, the model's fields not.
    EXPECT_EQ(0, CtrlInt(defectdefpanelhandle, DEFECTDEFPANEL_HOLE_OPTCAPT_FILE, ui::ATTR_DIMMED));
    EXPECT_EQ(1, CtrlInt(defectdefpanelhandle, DEFECTDEFPANEL_HOLE_OPTCAPT_N, ui::ATTR_DIMMED));
    // Capture by electrons is still off, so its source cannot be chosen.
    EXPECT_EQ(1, CtrlInt(defectdefpanelhandle, DEFECTDEFPANEL_ELECTRON_OPTCAPT_SOURCE, ui::ATTR_DIMMED));
}

// A multi-level defect as its type fixes it, and custom kinds checked at the accept.
class MultiLevelPanel : public DefectEditors {
protected:
    // Brings both panels to a custom defect with the given kinds, counted from level 0. Without
    // energies the ones stored in the layer stay. The accept reads the panels, so a later change
    // to current_defect alone does not alter what it judges.
    void Custom(std::initializer_list<int> kinds, std::initializer_list<double> energies = {}) {
        EditLayer(1);
        current_defect = current_layer.srh[0];
        const int n = static_cast<int>(kinds.size());
        int k = 0;
        // Type, number of levels and reference belong to the whole defect and are written to all
        // elements, also to those past the last level in use.
        for (auto& l : current_defect) {
            l.defecttype = DEFTYPE_CUSTOMMULTILEVEL;
            l.numberoflevels = n;
            l.energydistribution.reference = EREF_ABOVE_EV;
        }
        for (int kind : kinds) current_defect[static_cast<std::size_t>(k++)].aard = kind;
        k = 0;
        for (double e : energies) current_defect[static_cast<std::size_t>(k++)].energydistribution.Et = e;
        // The level -1 asks for the defect as a whole. The multi-level panel is filled after this
        // call, once the panel kind is settled.
        ASSERT_EQ(DEFPANEL_MULTIWHOLE,
                  prepare_bulkrecombinationdef_panel(current_defect.data(), DEFTYPE_CUSTOMMULTILEVEL, -1));
        prepare_multideflev_panel();
        // Messages from filling the panels would otherwise count as messages of the accept.
        ui::Headless()->clearTranscript();
    }
    // The result comes back through the callback data: 0 for a passed check, 1 for a failed one.
    // It starts at -1 so that an accept that wrote nothing is not taken for a pass. With silent at
    // 1 no question or message is shown.
    int Accept(int silent, int& failed) {
        failed = -1;
        return acceptMultilevelPanel(multileveldefpanelhandle, MULTILEVELDEFPANEL_OK, ui::EVENT_COMMIT, &failed, silent,
                                     0);
    }
    // groupLevelProps gives the control ids by row and property, with rows counted from 0.
    int RowKind(int r) { return I(multileveldefpanelhandle, groupLevelProps[r][LEVELPROP_KIND]); }
};

TEST_F(MultiLevelPanel, TheLevelRowsAndTheirInsertButtons) {
    // The insert buttons of the rows are 28, 27, 26 and 25; the energies of rows 1 and 2 are 11 and 12.
    const int inserts[MAX_NUM_LEVELS] = {28, 27, 26, 25};
    // The ids run against the order of the rows, so an insert button is found through the table
    // and not by adding the row to a first id.
    for (int r = 0; r < MAX_NUM_LEVELS; ++r) EXPECT_EQ(inserts[r], groupLevelProps[r][LEVELPROP_INSERT]);
    EXPECT_EQ(11, groupLevelProps[0][LEVELPROP_ENERGY]);
    EXPECT_EQ(12, groupLevelProps[1][LEVELPROP_ENERGY]);

    EditLayer(1);
    current_defect = current_layer.srh[0];
    for (auto& l : current_defect) l.defecttype = DEFTYPE_DOUBLEDONOR;
    // A double donor fixes its two levels as 2+/+ and +/0. The user can then neither change a kind
    // nor insert a level, so the kind rings are dimmed and the four insert buttons hidden.
    ASSERT_EQ(DEFPANEL_MULTIWHOLE, prepare_bulkrecombinationdef_panel(current_defect.data(), DEFTYPE_DOUBLEDONOR, -1));
    prepare_multideflev_panel();
    const int m = multileveldefpanelhandle;
    EXPECT_EQ(DEFLEVTYPE_2PLUS_PLUS, RowKind(0));
    EXPECT_EQ(DEFLEVTYPE_PLUS_0, RowKind(1));
    for (int r = 0; r < 2; ++r) EXPECT_EQ(1, CtrlInt(m, groupLevelProps[r][LEVELPROP_KIND], ui::ATTR_DIMMED));
    for (int r = 0; r < MAX_NUM_LEVELS; ++r)
        EXPECT_EQ(0, CtrlInt(m, groupLevelProps[r][LEVELPROP_INSERT], ui::ATTR_VISIBLE));
    std::string title;
    ui::GetCtrlVal(m, MULTILEVELDEFPANEL_TITLE, title);
    EXPECT_EQ("Defect 1 of absorber is a Double Donor (0/+/2+)", title);
    // The whole defect on the bulk-defect panel: per-level and optical-capture controls hidden.
    EXPECT_EQ(0, CtrlInt(defectdefpanelhandle, DEFECTDEFPANEL_SIGMA_N, ui::ATTR_VISIBLE));
    EXPECT_EQ(0, CtrlInt(defectdefpanelhandle, DEFECTDEFPANEL_ELECTRON_OPTCAPT, ui::ATTR_VISIBLE));
    // With the whole defect shown the grading law is visible but cannot be changed here, and the
    // level box reads -1, the sign for no single level.
    EXPECT_EQ(1, CtrlInt(defectdefpanelhandle, DEFECTDEFPANEL_NT_LAW, ui::ATTR_DIMMED));
    EXPECT_EQ(-1, I(defectdefpanelhandle, DEFECTDEFPANEL_LEVEL));
}

TEST_F(MultiLevelPanel, ChargeStateRulesAtTheAccept) {
    int failed = 0;
    // Each level starts from the charge state the one before it ends in: +/0, 0/-, -/2-. This
    // chain passes without a message.
    Custom({DEFLEVTYPE_PLUS_0, DEFLEVTYPE_0_MIN, DEFLEVTYPE_MIN_2MIN});
    Accept(0, failed);
    EXPECT_EQ(0, failed);
    EXPECT_TRUE(ui::Headless()->transcript().empty());
    EXPECT_EQ(DEFPANEL_MULTIWHOLE, paneltype);

    Custom({DEFLEVTYPE_PLUS_0, DEFLEVTYPE_MIN_2MIN});
    current_defect[1].sigma_n = 7e-13;  // not saved when refused
    // The loud form shows the reason to the user.
    Accept(0, failed);
    EXPECT_TRUE(
        Transcribed("ERROR: The charge states of the different levels should be assigned in an increasing way."));
    EXPECT_TRUE(Transcribed("If the charge condition of level 1 equals +/0, the one of level 2 should be 0/-."));
    // The silent form meets the same rule but answers only through failed, for a caller that
    // handles the refusal itself.
    Accept(1, failed);
    EXPECT_EQ(1, failed);

    // After 2-/3- no more negative state follows, so level 2 already leaves no place for level 3.
    Custom({DEFLEVTYPE_MIN_2MIN, DEFLEVTYPE_2MIN_3MIN, DEFLEVTYPE_2MIN_3MIN});
    Accept(0, failed);
    EXPECT_TRUE(Transcribed("Hence the chargestate of level 2 should be more positive."));
    Custom({DEFLEVTYPE_NEUTRAL, DEFLEVTYPE_0_MIN});
    Accept(0, failed);
    EXPECT_TRUE(
        Transcribed("If one of the levels has a neutral charge type, all the others should be neutral as well."));
}

TEST_F(MultiLevelPanel, OneCustomLevelBecomesItsType) {
    int failed = 0;
    // One level 0/- is an ordinary acceptor. The accept says so, changes the type in all elements
    // and moves the panel kind from multi-level to single.
    Custom({DEFLEVTYPE_0_MIN});
    Accept(0, failed);
    EXPECT_TRUE(
        Transcribed("Warning while accepting miltilevel defect properties: As you defined only one level, the "
                    "defect type will be changed to acceptor."));
    for (const auto& l : current_defect) EXPECT_EQ(DEFTYPE_ACCEPTOR, l.defecttype);
    EXPECT_EQ(DEFPANEL_SINGLE, paneltype);

    // There is no single-level type for -/2-, so the defect keeps its custom type and no message
    // is needed.
    Custom({DEFLEVTYPE_MIN_2MIN});
    Accept(0, failed);
    EXPECT_TRUE(ui::Headless()->transcript().empty());
    for (const auto& l : current_defect) EXPECT_EQ(DEFTYPE_CUSTOMMULTILEVEL, l.defecttype);
}

TEST_F(MultiLevelPanel, EnergyOrderAsksBeforeStoring) {
    int failed = 0;
    // Above EV the second level lies below the first, which is the wrong order.
    Custom({DEFLEVTYPE_PLUS_0, DEFLEVTYPE_0_MIN}, {0.3, 0.2});
    // Unlike a wrong charge order, a wrong energy order is put to the user as a question; 0
    // declines it.
    ui::Headless()->pushConfirm(0);
    // The panel was filled before this and still shows 0.3. If the accept stored the panel after
    // all, the 9.0 would be gone.
    current_defect[0].energydistribution.Et = 9.0;  // a refused accept stores nothing
    Accept(0, failed);
    EXPECT_DOUBLE_EQ(9.0, current_defect[0].energydistribution.Et);
    // Without a question nobody can decline, so the silent form reports the order as failed and
    // writes the panel's 0.3 all the same.
    Accept(1, failed);
    EXPECT_EQ(1, failed);
    EXPECT_DOUBLE_EQ(0.3, current_defect[0].energydistribution.Et);  // the silent form still stores

    Custom({DEFLEVTYPE_PLUS_0, DEFLEVTYPE_0_MIN}, {0.2, 0.3});
    // The energies 0.2 and 0.3 are in order above EV. Changing the reference on the panel turns
    // them round, which shows that the check uses the panel and not the reference in the defect.
    ui::SetCtrlVal(multileveldefpanelhandle, MULTILEVELDEFPANEL_ENERGY_REFERENCE, EREF_BELOW_EC);
    Accept(1, failed);
    EXPECT_EQ(1, failed);
    // Coinciding levels pass, and the helper has set the reference back to above EV.
    Custom({DEFLEVTYPE_PLUS_0, DEFLEVTYPE_0_MIN}, {0.4, 0.4});
    Accept(1, failed);
    EXPECT_EQ(0, failed);
}

TEST_F(MultiLevelPanel, RemovingALevelMovesTheNextUp) {
    Custom({DEFLEVTYPE_PLUS_0, DEFLEVTYPE_0_MIN, DEFLEVTYPE_MIN_2MIN}, {0.2, 0.4, 0.6});
    // Queued for the menu that the right click on the second row opens.
    Click(editmenu2panelhandle, EDITMENU2PANEL_REMOVE);
    editLevelProperties(multileveldefpanelhandle, groupLevelProps[1][LEVELPROP_TEXT], ui::EVENT_RIGHT_CLICK, nullptr, 0,
                        0);
    EXPECT_EQ("Remove Level", Label(editmenu2panelhandle, EDITMENU2PANEL_REMOVE));
    EXPECT_EQ(2, current_defect[0].numberoflevels);
    // The third level, -/2- at 0.6, takes the place of the removed one. Its number drops to 1, so
    // that position and level number stay equal.
    EXPECT_EQ(DEFLEVTYPE_MIN_2MIN, current_defect[1].aard);
    EXPECT_DOUBLE_EQ(0.6, current_defect[1].energydistribution.Et);
    EXPECT_EQ(1, current_defect[1].levelnumber);
    EXPECT_EQ(DEFLEVTYPE_MIN_2MIN, RowKind(1));
    // The row left empty is cleared on the panel, kind and energy both to 0, so it cannot be read
    // as a level later.
    EXPECT_EQ(0, RowKind(2));
    EXPECT_DOUBLE_EQ(0.0, D(multileveldefpanelhandle, groupLevelProps[2][LEVELPROP_ENERGY]));
}

TEST_F(MultiLevelPanel, ATypeChangeMovesBetweenThePanels) {
    EditLayer(1);
    current_defect = current_layer.srh[0];
    for (auto& l : current_defect) l.defecttype = DEFTYPE_AMPHOTERIC;
    prepare_bulkrecombinationdef_panel(current_defect.data(), DEFTYPE_AMPHOTERIC, -1);
    prepare_multideflev_panel();
    // Shown on purpose, so that the check below finds a panel that was really hidden by the change
    // of type.
    ui::DisplayPanel(multileveldefpanelhandle);
    ui::SetCtrlVal(multileveldefpanelhandle, MULTILEVELDEFPANEL_DEFECT_TYPE, DEFTYPE_DONOR);
    changeDefectType(multileveldefpanelhandle, MULTILEVELDEFPANEL_DEFECT_TYPE, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_EQ(DEFPANEL_SINGLE, paneltype);
    // The entry for this layer and defect follows the panel kind, which tells later calls how the
    // defect is to be opened.
    EXPECT_EQ(DEFPANEL_SINGLE, temppaneltype[1][0]);
    EXPECT_FALSE(Visible(multileveldefpanelhandle));
    EXPECT_TRUE(Visible(defectdefpanelhandle));
    EXPECT_EQ(DEFTYPE_DONOR, I(defectdefpanelhandle, DEFECTDEFPANEL_DEFECT_TYPE));
    // A donor has one level, and the number is written to all elements of the array.
    for (const auto& l : current_defect) EXPECT_EQ(1, l.numberoflevels);

    // Back from the bulk-defect panel to a double acceptor: "0/-" and "-/2-".
    ui::SetCtrlVal(defectdefpanelhandle, DEFECTDEFPANEL_DEFECT_TYPE, DEFTYPE_DOUBLEACCEPTOR);
    changeDefectType(defectdefpanelhandle, DEFECTDEFPANEL_DEFECT_TYPE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_TRUE(Visible(multileveldefpanelhandle));
    EXPECT_FALSE(Visible(defectdefpanelhandle));
    EXPECT_EQ(DEFLEVTYPE_0_MIN, RowKind(0));
    EXPECT_EQ(DEFLEVTYPE_MIN_2MIN, RowKind(1));
    EXPECT_EQ(DEFPANEL_MULTIWHOLE, temppaneltype[1][0]);
}

TEST_F(MultiLevelPanel, CorrelationEnergyOnThePanel) {
    const int m = multileveldefpanelhandle;
    Custom({DEFLEVTYPE_PLUS_0, DEFLEVTYPE_0_MIN}, {0.3, 0.3});
    // The rest of the test uses the bare control numbers, so these checks stop it when the panel's
    // numbering changes.
    ASSERT_EQ(11, MULTILEVELDEFPANEL_LEVEL_1_ET);
    ASSERT_EQ(12, MULTILEVELDEFPANEL_LEVEL_2_ET);
    ASSERT_EQ(23, MULTILEVELDEFPANEL_ECOR_SWITCH);
    ASSERT_EQ(39, MULTILEVELDEFPANEL_ENERGY_REFERENCE);
    ASSERT_EQ(40, MULTILEVELDEFPANEL_ECOR);
    // Does what typing does: the value is placed first, then the handler runs for the same control
    // and so knows which energy was edited.
    auto type = [m](int control, double v) {
        ui::SetCtrlVal(m, control, v);
        editLevelProperties(m, control, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    };
    // The switch is off, so the correlation energy follows the levels: 0.5 - 0.3 = 0.2.
    type(12, 0.5);
    EXPECT_NEAR(0.2, D(m, 40), 1e-12);
    // Below EC the energies count downwards and the sign turns: 0.3 - 0.5 = -0.2. The energy is
    // typed again because the handler is what recomputes the value.
    ui::SetCtrlVal(m, 39, EREF_BELOW_EC);
    type(12, 0.5);
    EXPECT_NEAR(-0.2, D(m, 40), 1e-12);

    ui::SetCtrlVal(m, 39, EREF_ABOVE_EV);
    ui::SetCtrlVal(m, 40, 0.2);
    // The switch now makes the correlation energy the given quantity, and an edited level moves
    // the other one to keep the distance of 0.2.
    ui::SetCtrlVal(m, 23, 1);
    const double e1 = D(m, 11), e2 = D(m, 12);
    ToggleECorr(m, 23, ui::EVENT_COMMIT, nullptr, 0, 0);  // a commit changes no energy
    EXPECT_DOUBLE_EQ(e1, D(m, 11));
    EXPECT_DOUBLE_EQ(e2, D(m, 12));
    for (const auto& l : current_defect) EXPECT_EQ(1, l.energydistribution.useEcor);
    // A correlation energy that is in use has to be open for editing.
    EXPECT_EQ(0, CtrlInt(m, 40, ui::ATTR_DIMMED));
    // E2 = 0.4 + 0.2 = 0.6.
    type(11, 0.4);
    EXPECT_NEAR(0.6, D(m, 12), 1e-12);
    // E1 = 0.7 - 0.2 = 0.5; the level just typed stays and the other gives way.
    type(12, 0.7);
    EXPECT_NEAR(0.5, D(m, 11), 1e-12);
    // The energies moved by the rule reach the defect under edit as well, not only the panel.
    EXPECT_NEAR(0.5, current_defect[0].energydistribution.Et, 1e-12);
    EXPECT_NEAR(0.7, current_defect[1].energydistribution.Et, 1e-12);
    EXPECT_NEAR(0.2, current_defect[1].energydistribution.Ecor, 1e-12);
}

// The insert buttons reach the level editor of the bulk-defect panel: accept keeps the new level,
// cancel puts the defect back.
TEST_F(MultiLevelPanel, InsertingALevelThroughTheLevelEditor) {
    RegisterLevelInsertionCallbacks();
    // One level is in use, so a second can be inserted in the row after it. The row beyond that
    // stays closed until the second exists.
    Custom({DEFLEVTYPE_PLUS_0}, {0.3});
    const int m = multileveldefpanelhandle;
    EXPECT_EQ(1, CtrlInt(m, groupLevelProps[1][LEVELPROP_INSERT], ui::ATTR_VISIBLE));
    EXPECT_EQ(0, CtrlInt(m, groupLevelProps[2][LEVELPROP_INSERT], ui::ATTR_VISIBLE));
    // These actions wait for the level editor, which opens only when the insert button is
    // dispatched below.
    Set(defectdefpanelhandle, DEFECTDEFPANEL_SIGMA_N, ui::Value(5e-14));
    Click(defectdefpanelhandle, DEFECTDEFPANEL_OK);
    ui::DispatchControlEvent(m, groupLevelProps[1][LEVELPROP_INSERT], ui::EVENT_COMMIT);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(2, current_defect[0].numberoflevels);
    // The new level continues the chain of charge states: after +/0 comes 0/-.
    EXPECT_EQ(DEFLEVTYPE_0_MIN, current_defect[1].aard);
    EXPECT_DOUBLE_EQ(5e-14, current_defect[1].sigma_n);
    // While the level editor is open one level is shown; once it closes the defect must be back to
    // its whole view.
    EXPECT_EQ(DEFPANEL_MULTIWHOLE, temppaneltype[1][0]);
    EXPECT_EQ(1, CtrlInt(m, groupLevelProps[2][LEVELPROP_INSERT], ui::ATTR_VISIBLE));

    // The next insertion is in front of the first level, which would move both levels down. Cancel
    // has to undo that, so level 0 is still +/0 and level 1 still has the cross section given
    // above.
    Click(defectdefpanelhandle, DEFECTDEFPANEL_CANCEL);
    ui::DispatchControlEvent(m, groupLevelProps[0][LEVELPROP_INSERT], ui::EVENT_COMMIT);
    EXPECT_EQ(2, current_defect[0].numberoflevels);
    EXPECT_EQ(DEFLEVTYPE_PLUS_0, current_defect[0].aard);
    EXPECT_DOUBLE_EQ(5e-14, current_defect[1].sigma_n);
}

// Reading a level while the whole multi-level defect is shown is a fault of the program: it is
// reported and ends as a cancel (a debug build also stops at its assertion).
TEST_F(MultiLevelPanel, ALevelIsNotReadWhileTheWholeDefectIsShown) {
    Custom({DEFLEVTYPE_PLUS_0, DEFLEVTYPE_0_MIN}, {0.3, 0.5});
    ASSERT_EQ(DEFPANEL_MULTIWHOLE, paneltype);
    const auto before = current_defect;
    // A start value apart from the 0 of a cancel, so it can be told whether the call ran in this
    // process.
    int answer = -7;
    // A debug build runs the statement in a child process and expects it to die with this text.
    // With NDEBUG the statement runs here, so answer gets its value only in that build.
    EXPECT_DEBUG_DEATH(answer = DefineLevel(current_defect.data(), 0, 1), "paneltype != DEFPANEL_MULTIWHOLE");
#ifdef NDEBUG
    EXPECT_EQ(0, answer);
    EXPECT_TRUE(Transcribed("paneltype!=DEFPANEL_MULTIWHOLE"));
#else
    EXPECT_EQ(-7, answer);  // the level was read in the dying child only
#endif
    EXPECT_DOUBLE_EQ(before[0].sigma_n, current_defect[0].sigma_n);
}

// Adds the opening of an interface to the fixture; the tests then click on the texts of its
// defects.
class InterfacePanels : public DefectEditors {
protected:
    // Takes a copy of the interface, so the cell changes only when a test writes it back. Changes
    // to the cell's interface must come before this call. The title counts layers from 1:
    // interface 0 reads 1/2.
    void Open(int I) {
        current_interface = current_cell.interface[static_cast<std::size_t>(I)];
        prepare_interfacedef_panel(&current_interface, I);
        ui::SetCtrlVal(ifpanelhandle, IFPANEL_TITLE, ui::Format("%s<INTERFACE %i/%i", I + 1, I + 2));
    }
};

TEST_F(InterfacePanels, AnInterfaceWithoutDefectsGetsItsFirst) {
    // The removal comes before the copy is taken, so the panel opens on an empty list.
    current_cell.interface[0].numberofIFdefects = 0;
    Open(0);
    EXPECT_EQ("add", Label(ifpanelhandle, IFPANEL_OK));
    // As with a bulk defect, a cancelled visit returns 1 but adds nothing, and the button for
    // accepting reads add.
    Click(defectdef2panelhandle, DEFECTDEF2PANEL_CANCEL);
    EXPECT_EQ(1, DefInterfaceDefect(ifpanelhandle, IFPANEL_IFDEFECT_TEXT_1, ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    EXPECT_EQ("add", Label(defectdef2panelhandle, DEFECTDEF2PANEL_OK));
    EXPECT_EQ(0, current_interface.numberofIFdefects);
    Click(defectdef2panelhandle, DEFECTDEF2PANEL_OK);
    EXPECT_EQ(1, DefInterfaceDefect(ifpanelhandle, IFPANEL_IFDEFECT_TEXT_1, ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    EXPECT_EQ(1, current_interface.numberofIFdefects);
    // The accepted defect is in the stored interfaces too.
    EXPECT_EQ(1, current_interfaces[0].numberofIFdefects);
    std::string line;
    ui::GetTextBoxLine(ifpanelhandle, IFPANEL_IFDEFECT_TEXT_1, 2, line);
    // A new interface defect starts as neutral; its charge type is on the third line of the
    // summary.
    EXPECT_EQ(0u, line.find("chargetype: neutral"));
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
}

TEST_F(InterfacePanels, PeakAndTotalOfAnInterfaceDefect) {
    const int p = defectdef2panelhandle;
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_ENERGY_DISTRIBUTION, ENERGYDISTR_UNIFORM);
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_EKAR, 0.1);
    // The edited peak gives the total 1e12 x 0.1 = 1e11 per cm^2.
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_PEAK, 1e12);
    NiPeak_Total(p, DEFECTDEF2PANEL_PEAK, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_NEAR(1e11, D(p, DEFECTDEF2PANEL_TOTAL), 1.0);
    // A single level has the ratio 1, so the peak repeats the total and is hidden.
    ui::SetCtrlVal(p, DEFECTDEF2PANEL_ENERGY_DISTRIBUTION, ENERGYDISTR_SINGLE);
    IFEnergyDistrCallBack(p, DEFECTDEF2PANEL_ENERGY_DISTRIBUTION, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_DOUBLE_EQ(D(p, DEFECTDEF2PANEL_TOTAL), D(p, DEFECTDEF2PANEL_PEAK));
    EXPECT_EQ(0, CtrlInt(p, DEFECTDEF2PANEL_PEAK, ui::ATTR_VISIBLE));
}

TEST_F(InterfacePanels, TunnellingToATrapThatIsNotAllowed) {
    // The stored defect tunnels although the settings forbid it. Opening it shows the switch off,
    // and the OK then stores that state.
    parameterset1.convParas.Tunneliface_allowed = 0;
    current_cell.interface[1].IFdefect[0].tunnelingToTrap = 1;
    Open(1);
    Click(defectdef2panelhandle, DEFECTDEF2PANEL_OK);
    EXPECT_EQ(1, DefInterfaceDefect(ifpanelhandle, IFPANEL_IFDEFECT_TEXT_1, ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    EXPECT_EQ(0, I(defectdef2panelhandle, DEFECTDEF2PANEL_TUNNELING));
    EXPECT_EQ(0, current_interface.IFdefect[0].tunnelingToTrap);
    // An existing defect was edited, so the count stays at 1.
    EXPECT_EQ(1, current_interface.numberofIFdefects);
    // Switching it on allows tunnelling to traps and moves the path mode from none to individual.
    parameterset1.convParas.allowedtunnelpaths = 1;
    // Here the order is turned round: the switch changes the settings, lifting the ban and taking
    // the path mode from 1 to 2.
    ui::SetCtrlVal(defectdef2panelhandle, DEFECTDEF2PANEL_TUNNELING, 1);
    IFTunnelingToTraps(defectdef2panelhandle, DEFECTDEF2PANEL_TUNNELING, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_EQ(1, parameterset1.convParas.Tunneliface_allowed);
    EXPECT_EQ(2, parameterset1.convParas.allowedtunnelpaths);
}

TEST_F(InterfacePanels, ThreeDefectsLeaveNoRoomToDuplicate) {
    // Three defects fill an interface, so the menu dims duplicating, and removing becomes the way
    // to make room.
    current_cell.interface[0].numberofIFdefects = 3;
    Open(0);
    Click(editmenu2panelhandle, EDITMENU2PANEL_CANCEL);
    DefInterfaceDefect(ifpanelhandle, IFPANEL_IFDEFECT_TEXT_2, ui::EVENT_RIGHT_CLICK, nullptr, 0, 0);
    EXPECT_EQ("No space for duplicating a defect", Label(editmenu2panelhandle, EDITMENU2PANEL_DUPLICATE));
    // The menu counts defects from 1, as the second text shows slot 1.
    EXPECT_EQ("Remove IF defect  2", Label(editmenu2panelhandle, EDITMENU2PANEL_REMOVE));
    // The menu is opened a second time, now with a removal queued, and the count drops to 2.
    Click(editmenu2panelhandle, EDITMENU2PANEL_REMOVE);
    DefInterfaceDefect(ifpanelhandle, IFPANEL_IFDEFECT_TEXT_2, ui::EVENT_RIGHT_CLICK, nullptr, 0, 0);
    EXPECT_EQ(2, current_interface.numberofIFdefects);
}

// Cancel keeps the cell: every field edited, then Cancel, and the definition reads the same.
TEST_F(InterfacePanels, CancelKeepsTheCell) {
    // The cell's lines of the definition: from the first contact on (opening an interface defect
    // may move the numerical settings' tunnel-path mode, as a click on its switch does).
    auto text = [this] {
        // The text is written from the program's parameter set and not from the cell, so the cell
        // has to be converted back each time before the text is asked for.
        parameterset2_to_1(current_cell);
        std::vector<std::string> lines;
        std::istringstream in(DefinitionFileText(1, "cancel.def"));
        bool cell = false;
        for (std::string line; std::getline(in, line);) {
            // Once the first contact has been met the flag stays true, so that line and all after
            // it are kept.
            cell = cell || line == "back contact";
            if (cell) lines.push_back(line);
        }
        return lines;
    };
    const std::vector<std::string> before = text();
    // An empty or cut-off text would make the comparison at the end pass without meaning.
    ASSERT_GT(before.size(), 100u);
    EditLayer(1);
    const int b = defectdefpanelhandle;
    // Each pair queues one edit. None takes effect until the panel opens further down, and the
    // Cancel after them ends that visit.
    for (auto [c, v] : std::initializer_list<std::pair<int, ui::Value>>{
             {DEFECTDEFPANEL_SIGMA_N, ui::Value(3e-13)},
             {DEFECTDEFPANEL_SIGMA_P, ui::Value(4e-13)},
             {DEFECTDEFPANEL_ET, ui::Value(0.9)},
             {DEFECTDEFPANEL_ENERGY_DISTRIBUTION, ui::Value(ENERGYDISTR_GAUSS)},
             {DEFECTDEFPANEL_EKAR, ui::Value(0.07)},
             {DEFECTDEFPANEL_ENERGY_REFERENCE, ui::Value(EREF_BELOW_EC)},
             {DEFECTDEFPANEL_NT_TOTAL_1, ui::Value(3e16)},
             {DEFECTDEFPANEL_HOLE_OPTCAPT, ui::Value(1)}})
        Set(b, c, v);
    Click(b, DEFECTDEFPANEL_CANCEL);
    ASSERT_EQ(1, DefDefect(layerdefpanelhandle, Button(0), ui::EVENT_LEFT_CLICK, nullptr, 0, 0));
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    // The layer under edit goes back into the cell, as it would on leaving the layer panel.
    // Without this an edit that survived the Cancel would stay in the copy and never reach the
    // text.
    current_cell.layer[1] = current_layer;

    Open(0);
    const int f = defectdef2panelhandle;
    for (auto [c, v] : std::initializer_list<std::pair<int, ui::Value>>{
             {DEFECTDEF2PANEL_DEFECT_TYPE, ui::Value(DEFTYPE_DONOR)},
             {DEFECTDEF2PANEL_SIGMA_N, ui::Value(3e-13)},
             {DEFECTDEF2PANEL_SIGMA_P, ui::Value(4e-13)},
             {DEFECTDEF2PANEL_ENERGY_DISTRIBUTION, ui::Value(ENERGYDISTR_UNIFORM)},
             {DEFECTDEF2PANEL_EKAR, ui::Value(0.2)},
             {DEFECTDEF2PANEL_ET, ui::Value(0.1)},
             {DEFECTDEF2PANEL_TOTAL, ui::Value(5e12)},
             {DEFECTDEF2PANEL_HOLE_MASS, ui::Value(0.3)}})
        Set(f, c, v);
    Click(f, DEFECTDEF2PANEL_CANCEL);
    DefInterfaceDefect(ifpanelhandle, IFPANEL_IFDEFECT_TEXT_1, ui::EVENT_LEFT_CLICK, nullptr, 0, 0);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    // The same for the interface: only what is written back can show in the definition.
    current_cell.interface[0] = current_interface;
    const std::vector<std::string> after = text();
    // The shorter text sets the limit, so the first differing line is reported before the lengths
    // are compared.
    for (std::size_t k = 0; k < std::min(before.size(), after.size()); ++k)
        ASSERT_EQ(before[k], after[k]) << "line " << k;
    EXPECT_EQ(before.size(), after.size());
}

// A gauss defect and an interface defect added through the rules alone survive a save and a load.
TEST(DefectsSavedAndLoaded, KeepTheirDensitiesRatiosAndSummaries) {
    // This test has no fixture, so it loads the panels and sets the defaults itself and resets the
    // user-interface model at its end.
    ASSERT_NO_FATAL_FAILURE(programtest::LoadProgramPanels());
    SetDefaultValues();
    auto input = std::make_unique<InputParameters>();
    // A negative result means the file could not be read.
    ASSERT_LE(0, lees_structuurfile(std::string(VELDO_SOURCE_DIR) + "/data/def/example.def", input.get()));
    auto cell = std::make_unique<CellDefinition>();
    parameterset1_to_2(cell.get(), input.get());
    LayerParameters& absorber = cell->layer[0];
    auto levels = std::make_unique<DefectLevels>();
    for (auto& l : *levels) {
        InitialiseBulkRecombinationParameters(&l, 0, 1);
        BulkRecombinationParameters1_to_2(&l);
        l.defecttype = DEFTYPE_ACCEPTOR;
        l.aard = DEFLEVTYPE_0_MIN;
        l.sigma_n = 2e-15;
        l.sigma_p = 3e-16;
        l.energydistribution.type = ENERGYDISTR_GAUSS;
        l.energydistribution.Ekar = 0.1;
        l.energydistribution.Et = 0.45;
        l.Nt.law = 0;
        l.Nt.dependence = DEPENDENCE_UNIFORM;
        l.Nt.pureA = l.Nt.pureB = 2e15;
    }
    // Slot 1 is the next free one in this layer, so the gauss defect is added behind the defect
    // from the file.
    ASSERT_EQ(1, AcceptBulkDefect(absorber, 1, *levels));
    // Starts from a copy of the existing interface defect, so that the fields not set below have
    // usable values.
    InterfaceRecombinationParameters f = cell->interface[0].IFdefect[0];
    f.energydistribution.type = ENERGYDISTR_UNIFORM;
    f.energydistribution.Ekar = 0.1;
    f.N = 1e12;
    f.Ntotal = TotalFromPeak(f.energydistribution.type, f.energydistribution.Ekar, f.N);
    ASSERT_EQ(1, AcceptInterfaceDefect(cell->interface[0], 1, f));

    // Converts the edited cell back into the parameter set that the definition text is written
    // from; without it the file would hold the cell as first loaded.
    parameterset2_to_1(*cell);
    const std::string path = ProcessTempPath("defects_saved.def");
    // The temporary stream closes here, before the file is read again. Binary mode keeps the line
    // ends as the text has them.
    std::ofstream(path, std::ios::binary) << DefinitionFileText(1, path);
    auto back = std::make_unique<InputParameters>();
    ASSERT_LE(0, lees_structuurfile(path, back.get()));
    auto loaded = std::make_unique<CellDefinition>();
    // A second cell is built from the file alone, so nothing of the first one can hide a value
    // lost on the way.
    parameterset1_to_2(loaded.get(), back.get());
    std::remove(path.c_str());

    const LayerParameters& a = loaded->layer[0];
    ASSERT_EQ(2, a.srhteller);
    const BulkRecombinationParameters& g = a.srh[1][0];
    EXPECT_EQ(ENERGYDISTR_GAUSS, g.energydistribution.type);
    // The value went through two unit conversions and decimal text, so it is compared with a
    // relative tolerance instead of exactly.
    EXPECT_NEAR(2e15, g.Nt.left, 2e15 * 1e-9);
    EXPECT_NEAR(1.0 / (std::sqrt(std::numbers::pi) * 0.1), g.energydistribution.peaktototal, 1e-9);
    // The summaries bring many fields together, so equal lines cover values not checked one by
    // one. Both sides get the same last argument, since the lines may depend on it.
    EXPECT_EQ(BulkDefectSummaryLines(absorber, 1, 0.0259), BulkDefectSummaryLines(a, 1, 0.0259));
    EXPECT_EQ(BulkDefectSummaryLines(absorber, 0, 0.0259), BulkDefectSummaryLines(a, 0, 0.0259));
    const InterfaceParameters& i = loaded->interface[0];
    ASSERT_EQ(2, i.numberofIFdefects);
    EXPECT_NEAR(1e11, i.IFdefect[1].Ntotal, 1e11 * 1e-9);
    EXPECT_NEAR(1e12, i.IFdefect[1].N, 1e12 * 1e-9);
    // The uniform distribution of width 0.1 has the ratio 1/0.1 = 10, and 1e12 x 0.1 gives the
    // total of 1e11 above.
    EXPECT_NEAR(10.0, i.IFdefect[1].energydistribution.peaktototal, 1e-9);
    EXPECT_EQ(InterfaceDefectSummaryLines(cell->interface[0], 1, *cell).lines,
              InterfaceDefectSummaryLines(i, 1, *loaded).lines);
    ui::ResetModel();
}

// The density of a defect graded on the bulk-defect and multi-level panels.
class DefectDensityGrading : public DefectEditors {
protected:
    // Defect 1 of the absorber (graded composition `compositionLaw`) with its density on `mode`,
    // distributed as `kind`, on both panels.
    void Open(int compositionLaw, int mode, int kind = ENERGYDISTR_SINGLE) {
        EditLayer(1);
        // Set in the layer before the panels are filled, since the modes they offer depend on the
        // composition.
        current_layer.composition.law = compositionLaw;
        current_defect = current_layer.srh[0];
        for (auto& l : current_defect) {
            l.defecttype = DEFTYPE_ACCEPTOR;
            l.energydistribution.type = kind;
            l.energydistribution.Ekar = 0.1;
            l.Nt.dependence = mode;
            l.Nt.law = LAW_LINEAR;
            // The pure-A value equals the left one and the pure-B value the right one, so a change
            // between composition and position keeps the densities 1e14 and 1e16.
            l.Nt.pureA = l.Nt.left = 1e14;
            l.Nt.pureB = l.Nt.right = 1e16;
        }
        ASSERT_EQ(DEFPANEL_SINGLE, prepare_bulkrecombinationdef_panel(current_defect.data(), DEFTYPE_ACCEPTOR, -1));
        prepare_multideflev_panel();
    }
    // True if the ring has an item with this value, selected or not. Both the status and the index
    // must be non-negative to count as found.
    static bool Offers(int panel, int ring, int value) {
        int index = -1;
        return ui::GetIndexFromValue(panel, ring, index, ui::Value(value)) >= 0 && index >= 0;
    }
    // Choosing means placing the value and then running the callback, which rebuilds the law rings
    // from the mode it reads.
    static void ChooseMode(int panel, int ring, int mode) {
        ui::SetCtrlVal(panel, ring, mode);
        SetNtGradingMode(panel, ring, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    // Panel selector, mode ring and law ring. Panel handles exist only at run time, so this
    // constant table holds 0 or 1 and PanelOf turns that into the handle.
    static constexpr int kPanels[2][3] = {{0, DEFECTDEFPANEL_NT_MODE, DEFECTDEFPANEL_NT_LAW},
                                          {1, MULTILEVELDEFPANEL_NT_MODE, MULTILEVELDEFPANEL_NT_LAW}};
    static int PanelOf(int k) { return k == 0 ? defectdefpanelhandle : multileveldefpanelhandle; }
};

// A uniform composition (pure A or pure B) leaves no grading on the composition to offer.
TEST_F(DefectDensityGrading, ModeRingsOfferTheCompositionOnlyWhenItIsGraded) {
    struct Case {
        int compositionLaw;
        bool onComposition;
    };
    // A composition uniform at pure A or pure B has nothing to grade along. A uniform mixture and
    // a linear grading do offer it, so the offer does not depend on a varying composition alone.
    for (const Case c : {Case{LAW_UNIFORM, false}, Case{LAW_UNIFORM_PURE_B, false}, Case{LAW_UNIFORM_Y, true},
                         Case{LAW_LINEAR, true}}) {
        ASSERT_NO_FATAL_FAILURE(Open(c.compositionLaw, DEPENDENCE_POSITION));
        for (const auto& k : kPanels) {
            const int p = PanelOf(k[0]);
            EXPECT_EQ(c.onComposition, Offers(p, k[1], DEPENDENCE_COMPOSITION)) << c.compositionLaw;
            EXPECT_TRUE(Offers(p, k[1], DEPENDENCE_POSITION)) << c.compositionLaw;
            EXPECT_TRUE(Offers(p, k[1], DEPENDENCE_UNIFORM)) << c.compositionLaw;
            // Rebuilding the ring must not lose the mode that was chosen.
            EXPECT_EQ(DEPENDENCE_POSITION, I(p, k[1]));
        }
    }
}

// On position the law ring carries the diffusion laws and no effective medium, on the composition
// the reverse; uniform leaves one field and law 0. Both panels follow the one that changed.
TEST_F(DefectDensityGrading, ModeChangesTheLawsLabelsAndColours) {
    ASSERT_NO_FATAL_FAILURE(Open(LAW_LINEAR, DEPENDENCE_COMPOSITION));
    struct Case {
        int mode;
        bool diffusion, effectiveMedium;
        int colour;
        const char* labelA;
    };
    // The rows run in order from a defect on the composition, so each step is a real change of
    // mode and starts from the state the one before left.
    for (const Case c : {Case{DEPENDENCE_POSITION, true, false, 0xFF0000, "Left (x=0)"},
                         Case{DEPENDENCE_COMPOSITION, false, true, 0x0000FF, "pure A (y=0)"},
                         Case{DEPENDENCE_UNIFORM, false, true, 0x000000, "uniform Nt"}}) {
        // The change is made on the bulk-defect panel, and the checks below then cover the
        // multi-level panel as the one that has to follow.
        ChooseMode(defectdefpanelhandle, DEFECTDEFPANEL_NT_MODE, c.mode);
        for (const auto& k : kPanels) {
            const int p = PanelOf(k[0]);
            EXPECT_EQ(c.diffusion, Offers(p, k[2], LAW_DIFFUSION_GAUSS)) << c.mode;
            EXPECT_EQ(c.diffusion, Offers(p, k[2], LAW_DIFFUSION_ERFC)) << c.mode;
            EXPECT_EQ(c.effectiveMedium, Offers(p, k[2], LAW_EFFECTIVE_MEDIUM)) << c.mode;
            EXPECT_EQ(c.colour, CtrlInt(p, k[2], ui::ATTR_TEXT_COLOR)) << c.mode;
            EXPECT_EQ(c.mode, I(p, k[1]));
        }
        EXPECT_EQ(c.labelA, Label(defectdefpanelhandle, DEFECTDEFPANEL_NT_TOTAL_1));
        EXPECT_EQ(c.labelA, Label(multileveldefpanelhandle, MULTILEVELDEFPANEL_NT_TOTAL_1));
        for (const auto& l : current_defect) EXPECT_EQ(c.mode, l.Nt.dependence);
    }
    // Uniform: law 0, its law ring and the second field hidden, both fields one value.
    EXPECT_EQ(LAW_UNIFORM, CurrentNtProfile.law);
    // The loop ended on the uniform mode, so these checks see its state.
    EXPECT_EQ(0, CtrlInt(defectdefpanelhandle, DEFECTDEFPANEL_NT_LAW, ui::ATTR_VISIBLE));
    EXPECT_EQ(0, CtrlInt(defectdefpanelhandle, DEFECTDEFPANEL_NT_TOTAL_2, ui::ATTR_VISIBLE));
    EXPECT_DOUBLE_EQ(D(defectdefpanelhandle, DEFECTDEFPANEL_NT_TOTAL_1),
                     D(defectdefpanelhandle, DEFECTDEFPANEL_NT_TOTAL_2));
}

// "uniform" is on the law ring exactly while the two densities agree.
TEST_F(DefectDensityGrading, UniformIsOfferedWhileTheDensitiesAgree) {
    ASSERT_NO_FATAL_FAILURE(Open(LAW_LINEAR, DEPENDENCE_COMPOSITION));
    const int p = defectdefpanelhandle;
    // The densities start at 1e14 and 1e16 and differ, which a uniform law could not describe.
    EXPECT_FALSE(Offers(p, DEFECTDEFPANEL_NT_LAW, LAW_UNIFORM));
    // Now both are 1e14 and uniform becomes possible. It is only offered: the chosen law stays
    // linear until the user changes it.
    ui::SetCtrlVal(p, DEFECTDEFPANEL_NT_TOTAL_2, 1e14);
    NtPeak_Total(p, DEFECTDEFPANEL_NT_TOTAL_2, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_TRUE(Offers(p, DEFECTDEFPANEL_NT_LAW, LAW_UNIFORM));
    EXPECT_TRUE(Offers(multileveldefpanelhandle, MULTILEVELDEFPANEL_NT_LAW, LAW_UNIFORM));
    EXPECT_EQ(LAW_LINEAR, I(p, DEFECTDEFPANEL_NT_LAW));
    // With 1e14 against 3e14 the densities differ again and the offer is withdrawn.
    ui::SetCtrlVal(p, DEFECTDEFPANEL_NT_TOTAL_2, 3e14);
    NtPeak_Total(p, DEFECTDEFPANEL_NT_TOTAL_2, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_FALSE(Offers(p, DEFECTDEFPANEL_NT_LAW, LAW_UNIFORM));
    // A density from a grading file never offers it.
    ASSERT_NO_FATAL_FAILURE(Open(LAW_LINEAR, DEPENDENCE_COMPOSITION));
    // Opening again brought the densities back to 1e14 and 1e16. The law is set to a file before
    // they are made equal, so only the law can keep uniform off the ring.
    CurrentNtProfile.law = LAW_FROM_FILE;
    ui::SetCtrlVal(p, DEFECTDEFPANEL_NT_TOTAL_2, 1e14);
    NtPeak_Total(p, DEFECTDEFPANEL_NT_TOTAL_2, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_FALSE(Offers(p, DEFECTDEFPANEL_NT_LAW, LAW_UNIFORM));
}

// Which density controls show, by composition, mode, law, energy distribution and metastability.
TEST_F(DefectDensityGrading, VisibilityOfTheDensityControls) {
    // The first five fields are what goes into the function, the other eight what must come out.
    // The trailing underscore sets the expected visibility of the mode and law rings apart from
    // the inputs of the same name.
    struct Case {
        int compositionLaw, mode, law, distributed, meta;
        int mode_, law_, a, b, peakA, peakB, note, dimmed;
    };
    const Case cases[] = {
        // graded on position, single level: both totals, no peaks
        {LAW_LINEAR, DEPENDENCE_POSITION, LAW_LINEAR, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0},
        // distributed: the peaks with their totals
        {LAW_LINEAR, DEPENDENCE_COMPOSITION, LAW_LINEAR, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0},
        // uniform: one field and no law; on a pure-B layer the B field
        {LAW_LINEAR, DEPENDENCE_UNIFORM, LAW_UNIFORM, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0},
        {LAW_UNIFORM_PURE_B, DEPENDENCE_UNIFORM, LAW_UNIFORM, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0},
        // from a grading file: fields dimmed
        {LAW_LINEAR, DEPENDENCE_POSITION, LAW_FROM_FILE, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1},
        // set by a metastable transition: only its note
        {LAW_LINEAR, DEPENDENCE_POSITION, LAW_LINEAR, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0},
    };
    const int p = defectdefpanelhandle;
    for (const Case& c : cases) {
        // The calls follow each other on one panel, so the function must set each checked
        // attribute both ways: the row with the file dims the fields and the next one has to undo
        // it.
        SetVisibilityNtControls(c.compositionLaw, c.mode, c.law, c.distributed, c.meta, p);
        // The row number comes from the address, which works because c refers to the element in
        // the array and is not a copy.
        const int row = static_cast<int>(&c - cases);
        EXPECT_EQ(c.mode_, CtrlInt(p, DEFECTDEFPANEL_NT_MODE, ui::ATTR_VISIBLE)) << row;
        EXPECT_EQ(c.law_, CtrlInt(p, DEFECTDEFPANEL_NT_LAW, ui::ATTR_VISIBLE)) << row;
        EXPECT_EQ(c.a, CtrlInt(p, DEFECTDEFPANEL_NT_TOTAL_1, ui::ATTR_VISIBLE)) << row;
        EXPECT_EQ(c.b, CtrlInt(p, DEFECTDEFPANEL_NT_TOTAL_2, ui::ATTR_VISIBLE)) << row;
        EXPECT_EQ(c.peakA, CtrlInt(p, DEFECTDEFPANEL_NT_PEAK_1, ui::ATTR_VISIBLE)) << row;
        EXPECT_EQ(c.peakB, CtrlInt(p, DEFECTDEFPANEL_NT_PEAK_2, ui::ATTR_VISIBLE)) << row;
        EXPECT_EQ(c.note, CtrlInt(p, DEFECTDEFPANEL_META_NOTE, ui::ATTR_VISIBLE)) << row;
        EXPECT_EQ(c.dimmed, CtrlInt(p, DEFECTDEFPANEL_NT_TOTAL_1, ui::ATTR_DIMMED)) << row;
        EXPECT_EQ(c.dimmed, CtrlInt(p, DEFECTDEFPANEL_NT_PEAK_2, ui::ATTR_DIMMED)) << row;
    }
}

// The peaks shown after a mode change are the totals times the distribution's peak-to-total
// ratio: 1/(Ekar sqrt(pi)) for a gauss level.
TEST_F(DefectDensityGrading, PeaksAreTotalsTimesThePeakToTotalRatio) {
    ASSERT_NO_FATAL_FAILURE(Open(LAW_LINEAR, DEPENDENCE_COMPOSITION, ENERGYDISTR_GAUSS));
    // Changed on the multi-level panel this time, so the bulk-defect panel is the one that
    // follows. With an Ekar of 0.1 the ratio is about 5.64.
    ChooseMode(multileveldefpanelhandle, MULTILEVELDEFPANEL_NT_MODE, DEPENDENCE_POSITION);
    const double ratio = 1.0 / (0.1 * std::sqrt(std::numbers::pi));
    for (const auto& k : kPanels) {
        const int p = PanelOf(k[0]);
        const int a = k[0] == 0 ? DEFECTDEFPANEL_NT_TOTAL_1 : MULTILEVELDEFPANEL_NT_TOTAL_1;
        const int pa = k[0] == 0 ? DEFECTDEFPANEL_NT_PEAK_1 : MULTILEVELDEFPANEL_NT_PEAK_1;
        const int pb = k[0] == 0 ? DEFECTDEFPANEL_NT_PEAK_2 : MULTILEVELDEFPANEL_NT_PEAK_2;
        EXPECT_NEAR(D(p, a) * ratio, D(p, pa), 1e-9 * D(p, pa));
        // The second end is checked against its number, 1e16 x 5.64 = 5.64e16, so a total changed
        // along with its peak would show.
        EXPECT_NEAR(1e16 * ratio, D(p, pb), 1e-9 * D(p, pb));
        EXPECT_EQ(1, CtrlInt(p, pa, ui::ATTR_VISIBLE));
    }
}

// The law ring opens the grading panel; its OK makes the profile the density of every level of
// the defect under edit, while the layer under edit keeps its stored defect until the accept.
TEST_F(DefectDensityGrading, TheLawRingGradesTheDensityThroughTheGradingPanel) {
    ASSERT_NO_FATAL_FAILURE(Open(LAW_LINEAR, DEPENDENCE_POSITION));
    // A copy by value, because a reference would later be compared with itself.
    const Profile stored = current_layer.srh[0][0].Nt;
    const int p = multileveldefpanelhandle;
    // The densities and the law are on the panel before the callback runs; it takes them from
    // there into the grading panel.
    ui::SetCtrlVal(p, MULTILEVELDEFPANEL_NT_TOTAL_1, 2e14);
    ui::SetCtrlVal(p, MULTILEVELDEFPANEL_NT_TOTAL_2, 5e15);
    ui::SetCtrlVal(p, MULTILEVELDEFPANEL_NT_LAW, LAW_EXPONENTIAL);
    // Queued for the grading panel, which the callback opens and waits for.
    Click(gradingpanelhandle, GRADINGPANEL_OK);
    SetGradingParameters(p, MULTILEVELDEFPANEL_NT_LAW, ui::EVENT_COMMIT, &current_layer, 0, 0);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    for (const auto& l : current_defect) {
        EXPECT_EQ(LAW_EXPONENTIAL, l.Nt.law);
        EXPECT_EQ(DEPENDENCE_POSITION, l.Nt.dependence);
        EXPECT_DOUBLE_EQ(2e14, l.Nt.left);
        EXPECT_DOUBLE_EQ(5e15, l.Nt.right);
    }
    for (const auto& k : kPanels) EXPECT_EQ(LAW_EXPONENTIAL, I(PanelOf(k[0]), k[2]));
    // The change was made on the multi-level panel and has to reach the other one too.
    EXPECT_DOUBLE_EQ(5e15, D(defectdefpanelhandle, DEFECTDEFPANEL_NT_TOTAL_2));
    const Profile& kept = current_layer.srh[0][0].Nt;
    // The layer still has the linear law with its old ends, so cancelling the defect afterwards
    // would lose nothing.
    EXPECT_EQ(stored.law, kept.law);
    EXPECT_EQ(stored.left, kept.left);
    EXPECT_EQ(stored.right, kept.right);
}

// The distribution on both panels; the correlation energy and its switch on the multi-level one.
TEST_F(DefectDensityGrading, EnergyPropertiesOnBothPanels) {
    ASSERT_NO_FATAL_FAILURE(Open(LAW_LINEAR, DEPENDENCE_POSITION));
    EnergyDistribution e;
    e.type = ENERGYDISTR_GAUSS;
    e.reference = 2;
    e.Ekar = 0.07;
    e.Ecor = 0.2;
    e.Et = 0.9;
    // Read before the call, to be compared with the box afterwards; the 0.9 in the distribution
    // must not turn up there.
    const double EtShown = D(defectdefpanelhandle, DEFECTDEFPANEL_ET);
    // On first and then off, so that the switch is seen to be set in both directions and the field
    // to be opened and dimmed with it.
    for (int on : {1, 0}) {
        SetEnergyPropertiesOnPanels(e, on, 1);
        // Both panels must show the same distribution, so one set of checks runs over the matching
        // controls of each.
        for (auto [p, kind, ref, ekar] : {std::tuple{defectdefpanelhandle, DEFECTDEFPANEL_ENERGY_DISTRIBUTION,
                                                     DEFECTDEFPANEL_ENERGY_REFERENCE, DEFECTDEFPANEL_EKAR},
                                          std::tuple{multileveldefpanelhandle, MULTILEVELDEFPANEL_ENERGY_DISTRIBUTION,
                                                     MULTILEVELDEFPANEL_ENERGY_REFERENCE, MULTILEVELDEFPANEL_EKAR}}) {
            EXPECT_EQ(ENERGYDISTR_GAUSS, I(p, kind));
            EXPECT_EQ(2, I(p, ref));
            EXPECT_DOUBLE_EQ(0.07, D(p, ekar));
        }
        const int m = multileveldefpanelhandle;
        EXPECT_DOUBLE_EQ(0.2, D(m, MULTILEVELDEFPANEL_ECOR));
        EXPECT_EQ(on, I(m, MULTILEVELDEFPANEL_ECOR_SWITCH));
        EXPECT_EQ(on == 1 ? 0 : 1, CtrlInt(m, MULTILEVELDEFPANEL_ECOR, ui::ATTR_DIMMED));
        // The third argument of the call arrives here as it was given.
        EXPECT_EQ(1, I(m, MULTILEVELDEFPANEL_DEGENERACY));
        EXPECT_DOUBLE_EQ(EtShown, D(defectdefpanelhandle, DEFECTDEFPANEL_ET));  // the level energy is not shown
    }
}

}  // namespace
