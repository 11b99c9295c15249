// Shared set-up of the tests of the result panels' display modes: the program's panels, an empty
// result list and measurement list, records made as a calculation makes them and the curves of a
// graph read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/requests.h"
#include "model/measurement.h"
#include "model/simulation_record.h"
#include "tests/support/program_fixture.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace displaytest {

class DisplayTest : public programtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(programtest::ProgramTest::SetUp());
        ClearLists();
    }
    void TearDown() override {
        ClearLists();
        programtest::ProgramTest::TearDown();
    }
    static void ClearLists() {
        pointer_naar_huidige = nullptr;
        pointer_naar_eerste.reset();
        actie = {};
        eerstemeting.next.reset();
        static_cast<MeasurementContents&>(eerstemeting) = MeasurementContents{};
        eerstemeting.previous = nullptr;
        eerstemeting.listindex = -1;
    }
    // A new record at the end of the result list with only the request of `kind` enabled.
    static SimulationRecord& Append(int kind) {
        actie = {};
        actie[static_cast<std::size_t>(kind)].enabled = 1;
        SimulationRecord* r = AppendSimulationRecord(nullptr, nullptr);
        EXPECT_NE(nullptr, r);
        return *r;
    }
    // The x-y curves of a graph in drawing order.
    static std::vector<const ui::PlotInfo*> Curves(int panel, int graph) {
        std::vector<const ui::PlotInfo*> curves;
        for (int h : ui::GetGraphPlots(panel, graph)) curves.push_back(ui::GetPlotInfo(panel, graph, h));
        return curves;
    }
    static std::string AxisName(int panel, int graph, int axis) {
        ui::AxisInfo info;
        ui::GetAxisInfo(panel, graph, axis, info);
        return info.name;
    }
    static int Attribute(int panel, int control, int attribute) {
        int v = -1;
        ui::GetCtrlAttributeInt(panel, control, attribute, v);
        return v;
    }
};

}  // namespace displaytest
