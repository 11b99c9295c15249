// The panel resource against the program's handlers: every callback the resource names has a
// handler, and every handler the program registers is reached by a control of the resource or,
// for the few that are not, by the routine named in the table below.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "model/panels.h"
#include "tests/support/started_program.h"
#include "ui/headless.h"
#include "ui/registry.h"
#include "ui/ui.h"

namespace {

using json = nlohmann::json;

// Handlers registered by name that no control of the resource names, and what reaches them.
const std::map<std::string, std::string> kReachedOtherwise = {
    {"BrowseForFile", "installed on the file-check panel's browse buttons as they are made"},
    {"CheckUnfoundFiles", "called by name from the status routines after a file check"},
    {"SetToModel", "installed on the file-check panel's repair buttons as they are made"},
    {"StandardSpectrumToWP", "installed on the file-check panel's repair button of the spectrum"},
    {"StandardSpectrumToWP2", "installed on the file-check panel's repair button of the second working point"},
    {"ClearPreviousModelPlots", "installed on the model panels' clear button and axis rings"},
    {"RecalculateModel", "installed on the model panels' parameter fields"},
    {"SetModelLaw", "installed on the model panels' model ring"},
    {"SetAbsorptionPath", "installed on the layer panel's absorption buttons by SetAbsorptionMode"},
    {"ShowGradingData", "installed on the cell panel's grading show and save buttons"},
    {"correlationEnergy", "called by the multilevel panel's energy fields and correlation switch"},
};

std::set<std::string> Names(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

class HandlerRegistry : public programtest::StartedProgram {
protected:
    void SetUp() override {
        StartedProgram::SetUp();
        std::ifstream in(std::string(VELDO_TEST_BIN_DIR) + "/gui3307.json");
        ASSERT_TRUE(in.good());
        const json resource = json::parse(in);
        for (const json& panel : resource.at("panels")) {
            const std::string where = "panel " + std::to_string(panel.at("resource").get<int>());
            if (panel.contains("callback")) panelCallbacks_[panel.at("callback").get<std::string>()] = where;
            for (const json& control : panel.at("controls"))
                if (control.contains("callback"))
                    controlCallbacks_.emplace(control.at("callback").get<std::string>(),
                                              where + " control " + std::to_string(control.at("id").get<int>()));
        }
    }
    std::map<std::string, std::string> panelCallbacks_;
    std::multimap<std::string, std::string> controlCallbacks_;
};

TEST_F(HandlerRegistry, EveryCallbackOfTheResourceHasAHandler) {
    const std::set<std::string> controls = Names(ui::RegisteredControlCallbacks());
    const std::set<std::string> panels = Names(ui::RegisteredPanelCallbacks());
    for (const auto& [name, where] : controlCallbacks_)
        EXPECT_TRUE(controls.count(name) == 1) << where << " names " << name << ", which has no handler";
    for (const auto& [name, where] : panelCallbacks_)
        EXPECT_TRUE(panels.count(name) == 1) << where << " names " << name << ", which has no handler";
}

TEST_F(HandlerRegistry, EveryHandlerIsReachedByAControlOrARoutine) {
    for (const std::string& name : ui::RegisteredControlCallbacks()) {
        const bool bound = controlCallbacks_.count(name) > 0;
        const bool otherwise = kReachedOtherwise.count(name) == 1;
        EXPECT_TRUE(bound || otherwise) << name << " is registered but no control or routine reaches it";
        EXPECT_FALSE(bound && otherwise) << name << " is bound in the resource: drop it from the table";
    }
    for (const std::string& name : ui::RegisteredPanelCallbacks())
        EXPECT_EQ(1u, panelCallbacks_.count(name)) << name << " is registered but no panel names it";
    // The table names no handler the program has dropped.
    const std::set<std::string> registered = Names(ui::RegisteredControlCallbacks());
    for (const auto& [name, how] : kReachedOtherwise)
        EXPECT_EQ(1u, registered.count(name)) << name << " (" << how << ") is no longer registered";
}

// The handlers that once had no control: each is bound to a control of the resource now.
TEST_F(HandlerRegistry, EveryHandlerThatHadNoControlIsBound) {
    for (const char* name :
         {"ShowBatch", "LoadBatchSettings", "SaveBatchSettings", "LoadSingleShotBatch", "LoadAllVELDOSettings",
          "SaveAllVELDOSettings", "LoadMaterial", "SaveMaterial", "GenerationOK", "ScaleRecord", "SchaalRecordX",
          "SchaalRecordY", "ScaleViewGrading", "SchaalViewGrading", "RefreshDefectText", "UpdateDefects"})
        EXPECT_GT(controlCallbacks_.count(name), 0u) << name << " is bound to no control";
    EXPECT_EQ(1u, panelCallbacks_.count("ActionPanelCallback"));
}

// Closing the main window ends the event loop, through the action panel's own callback.
using MainWindow = programtest::StartedProgram;
TEST_F(MainWindow, ClosingEndsTheEventLoop) {
    ui::DispatchPanelEvent(actiepanelhandle, ui::EVENT_CLOSE);
    EXPECT_TRUE(ui::Headless()->quitRequested());
    EXPECT_EQ(0, ui::Headless()->quitCode());
    EXPECT_TRUE(ui::Headless()->transcript().empty());
}

}  // namespace
