/*
 * Checks the GUI panels that InitialisePanels creates through the ui layer. The fixture builds a
 * fresh ui model for each test, points the program at the directory holding the resource file and
 * loads the panels, after which the tests read the global handles and PanelTable() and compare
 * them with that file or with fixed values. All of them work on global state, so the ui model is
 * reset before and after each load. The last test goes without the fixture, because it needs a
 * load that fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/panel_loading.h"
#include "model/directories.h"
#include "model/panels.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace {

constexpr int POINT_COUNT_CONTROLS[] = {109, 110, 111, 113, 116};

// The titles stored in the resource file, by resource number.
std::map<int, std::string> ResourceTitles(const std::string& path) {
    // A file that can't be opened isn't tested for here: the parser then meets an empty stream and
    // throws, which fails the calling test.
    std::ifstream in(path);
    const auto doc = nlohmann::json::parse(in);
    std::map<int, std::string> titles;
    // Titles are keyed by resource number, so a repeated number would overwrite the earlier title
    // and make the map smaller than the panel list.
    for (const auto& panel : doc.at("panels"))
        titles[panel.at("resource").get<int>()] = panel.at("title").get<std::string>();
    return titles;
}

class PanelSet : public ::testing::Test {
protected:
    // The order matters: the directories must be set before InitialisePanels looks for the
    // resource file, and VERSION must hold its text before the load, since the information panel
    // is expected to show it.
    void SetUp() override {
        ui::ResetModel();
        ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
        SetVELDODirectories(ui::GetProjectDir());
        // The second number is printed first and each is padded to two digits, so 7 and 5 come out
        // as 05-07 and 14, 7, 9 as 14:07:09.
        VERSION = MakeVersionText("veldo", 7, 5, 2019, 14, 7, 9);
        InitialisePanels();
    }
    void TearDown() override { ui::ResetModel(); }
};

TEST_F(PanelSet, LoadsFiftyFourDistinctPanels) {
    ASSERT_TRUE(AllPanelsLoaded());
    // A set drops duplicates, so its size reaches 54 only if no two table entries share a handle.
    std::set<int> handles;
    for (const auto& entry : PanelTable()) {
        EXPECT_GT(*entry.handle, 0) << "resource " << entry.resourceNumber;
        EXPECT_TRUE(ui::PanelExists(*entry.handle));
        EXPECT_EQ(ui::PanelResourceNumber(*entry.handle), entry.resourceNumber);
        handles.insert(*entry.handle);
    }
    EXPECT_EQ(handles.size(), 54u);
    EXPECT_EQ(ui::AllPanels().size(), 54u);
}

TEST_F(PanelSet, ResourceNumbersOneToFiftyFourEachOnce) {
    // A multiset keeps duplicates. With 54 entries in total and each of 1 to 54 found once, no
    // other number can be present.
    std::multiset<int> numbers;
    for (const auto& entry : PanelTable()) numbers.insert(entry.resourceNumber);
    ASSERT_EQ(numbers.size(), 54u);
    for (int n = 1; n <= 54; ++n) EXPECT_EQ(numbers.count(n), 1u) << n;
    // The resource file holds the same 54 panels.
    const auto titles = ResourceTitles(std::string(VELDO_TEST_BIN_DIR) + "/gui3307.json");
    // The keys are distinct integers, so 54 of them running from 1 to 54 leave no room for a gap.
    EXPECT_EQ(titles.size(), 54u);
    EXPECT_EQ(titles.begin()->first, 1);
    EXPECT_EQ(titles.rbegin()->first, 54);
}

TEST_F(PanelSet, TitlesCarryTheProductTextAndThreeKeepTheirOwn) {
    EXPECT_EQ(ui::GetPanelTitle(actiepanelhandle), "VELDO 3.3.07 Action Panel");
    EXPECT_EQ(ui::GetPanelTitle(curveinfohandle), "VELDO 3.3.07 Graph, curve and point info");
    EXPECT_EQ(ui::GetPanelTitle(CDiagnosehandle), "VELDO 3.3.07 Numerical Diagnostics Panel");

    const auto resourceTitles = ResourceTitles(std::string(VELDO_TEST_BIN_DIR) + "/gui3307.json");
    int titled = 0;
    for (const auto& entry : PanelTable()) {
        const std::string title = ui::GetPanelTitle(*entry.handle);
        // A null title in the table means that the panel keeps the title from the resource file,
        // without the product prefix. 51 titled entries and the 3 checked below make up the 54.
        if (entry.title != nullptr) {
            ++titled;
            EXPECT_EQ(title, std::string("VELDO 3.3.07 ") + entry.title);
        } else {
            EXPECT_EQ(title, resourceTitles.at(entry.resourceNumber));
            EXPECT_FALSE(title.empty());
        }
    }
    EXPECT_EQ(titled, 51);
    // begin() and end() come from separate PanelTable() calls, so the search relies on the same
    // container being returned each time.
    for (int number : {47, 5, 7}) {
        const auto kept = std::find_if(PanelTable().begin(), PanelTable().end(),
                                       [&](const PanelEntry& e) { return e.resourceNumber == number; });
        ASSERT_NE(kept, PanelTable().end());
        EXPECT_EQ(kept->title, nullptr) << number;
    }
}

TEST_F(PanelSet, PointCountsAllowTheLargestSweep) {
    for (int control : POINT_COUNT_CONTROLS) {
        int max = 0;
        ASSERT_EQ(ui::GetCtrlAttributeInt(actiepanelhandle, control, ui::ATTR_MAX_VALUE, max), ui::UI_OK) << control;
        EXPECT_EQ(max, 2001) << control;
        // The largest count is accepted as a value.
        ASSERT_GE(ui::SetCtrlVal(actiepanelhandle, control, 2001), 0);
        // The status of the read is not checked, but starting from 0 makes a read that stores
        // nothing fail the comparison with 2001.
        int value = 0;
        ui::GetCtrlVal(actiepanelhandle, control, value);
        EXPECT_EQ(value, 2001) << control;
    }
}

TEST_F(PanelSet, InformationPanelShowsTheVersionText) {
    std::string text;
    ASSERT_EQ(ui::GetCtrlVal(infopanelhandle, 3, text), ui::UI_OK);
    EXPECT_EQ(text, VERSION);
    EXPECT_EQ(text, "VELDO 3.3.07 ORBU-Rivak: Version veldo, dated 05-07-2019, 14:07:09");
}

TEST_F(PanelSet, StartUpVisibilityOfControls) {
    struct Case {
        int* panel;
        int control;
        int visible;
    };
    const Case cases[] = {
        {&actiepanelhandle, 121, 0}, {&editmenupanelhandle, 2, 1},      {&numericalpanelhandle, 17, 0},
        {&cellpanelhandle, 30, 1},   {&morenumericalpanelhandle, 7, 0}, {&layerdefpanelhandle, 121, 0},
        {&actiepanelhandle, 8, 0},
    };
    for (const auto& c : cases) {
        int visible = -1;
        ASSERT_EQ(ui::GetCtrlAttributeInt(*c.panel, c.control, ui::ATTR_VISIBLE, visible), ui::UI_OK)
            << "control " << c.control;
        EXPECT_EQ(visible, c.visible) << "panel " << ui::PanelResourceNumber(*c.panel) << " control " << c.control;
    }
}

TEST_F(PanelSet, LayoutAttributesOfTableAndGraphs) {
    int v = -1;
    ASSERT_EQ(ui::GetCtrlAttributeInt(batchfiletablepanelhandle, 9, 551, v), ui::UI_OK);
    EXPECT_EQ(v, 2);
    ASSERT_EQ(ui::GetCtrlAttributeInt(batchfiletablepanelhandle, 6, 1531, v), ui::UI_OK);
    EXPECT_EQ(v, 1);
    for (int graph : {22, 10, 24, 25}) {
        // Put back to -1 for each graph, so that a 0 left by the previous one can't pass for this
        // one's value.
        v = -1;
        ASSERT_EQ(ui::GetCtrlAttributeInt(ebpanelhandle, graph, 1147, v), ui::UI_OK) << graph;
        EXPECT_EQ(v, 0);
    }
    for (int graph : {14, 16, 9, 15}) {
        v = -1;
        ASSERT_EQ(ui::GetCtrlAttributeInt(acpanelhandle, graph, 1147, v), ui::UI_OK) << graph;
        EXPECT_EQ(v, 0);
    }
}

TEST_F(PanelSet, EveryPanelScalesContentsAndNoneIsShown) {
    EXPECT_EQ(CurveInformation, 0);
    for (const auto& entry : PanelTable()) {
        int scale = -1, visible = -1;
        ui::Value v;
        ASSERT_EQ(ui::GetPanelAttribute(*entry.handle, ui::PATTR_SCALE_CONTENTS_ON_RESIZE, v), ui::UI_OK);
        // std::get<int> throws if the attribute holds another type, so this also checks that the
        // value is an integer.
        scale = std::get<int>(v);
        ASSERT_EQ(ui::GetPanelAttribute(*entry.handle, ui::PATTR_VISIBLE, v), ui::UI_OK);
        visible = std::get<int>(v);
        EXPECT_EQ(scale, 1) << entry.resourceNumber;
        EXPECT_EQ(visible, 0) << entry.resourceNumber;
    }
}

TEST_F(PanelSet, ScaleContentsSwitchCountsTopLevelPanels) {
    int count = 0;
    SetScaleContentsOnResizeAllPanels(0, count);
    EXPECT_EQ(count, 54);
    ui::Value v;
    ui::GetPanelAttribute(ebpanelhandle, ui::PATTR_SCALE_CONTENTS_ON_RESIZE, v);
    EXPECT_EQ(std::get<int>(v), 0);
    // The duplicate counts as a panel of its own, which raises the total from 54 to 55 in the
    // second call.
    const int copy = ui::DuplicatePanel(ebpanelhandle);
    ASSERT_GT(copy, 0);
    SetScaleContentsOnResizeAllPanels(1, count);
    EXPECT_EQ(count, 55);
}

// A program directory without the resource file: no panel loads, one clear message, no crash.
TEST(PanelSetMissingResource, ReportsOnceAndLeavesHandlesInvalid) {
    const auto dir = std::filesystem::temp_directory_path() / "veldo_panels_missing_resource";
    std::filesystem::create_directories(dir);
    ui::ResetModel();
    ui::SetProjectDirForTests(dir.string());
    SetVELDODirectories(dir.string());
    ui::HeadlessBackend* headless = ui::Headless();
    ASSERT_NE(headless, nullptr);
    // Messages from earlier tests must go first, since the size check below expects exactly the
    // one message that InitialisePanels writes.
    headless->clearTranscript();
    InitialisePanels();
    EXPECT_FALSE(AllPanelsLoaded());
    EXPECT_LT(actiepanelhandle, 0);
    ASSERT_EQ(headless->transcript().size(), 1u);
    EXPECT_NE(headless->transcript()[0].find("gui3307.json"), std::string::npos);
    ui::ResetModel();
    std::filesystem::remove_all(dir);
}

}  // namespace
