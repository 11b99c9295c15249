// The N(W) graph of the C-V panel: apparent doping against depletion width or position.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "characteristics/cv_sweep_panel.h"
#include "model/ids_cvpanel.h"
#include "model/panels.h"
#include "tests/characteristics/display_fixture.h"

namespace {

// Each test fills global state with simulation records and at most one measured curve, calls the
// redraw callback as a control would, and reads the curves back from the graph to compare data,
// style and stored plot handles.
class NWPlot : public displaytest::DisplayTest {
protected:
    static SimulationRecord& Analysed(const std::vector<double>& W, const std::vector<double>& x,
                                      const std::vector<double>& N, int epsilonMode, int colour) {
        // Tests keep the returned reference across later calls, so a record must stay at its
        // address when another one is appended.
        SimulationRecord& r = Append(REQUEST_CV);
        // The count of finished points follows W, so x and N must be at least as long; a test that
        // needs a shorter sweep lowers ndone afterwards.
        r.requests[REQUEST_CV].ndone = static_cast<int>(W.size());
        r.cvW = W;
        r.cvx = x;
        r.cvN = N;
        r.nwsettings.epsilonMode = epsilonMode;
        r.cvNcolour = colour;
        return r;
    }
    // Abscissa 1 plots against W and 0 against position; ordinate 0 keeps the sign of the doping
    // and 1 takes its magnitude. Setting the controls does not redraw by itself, hence the
    // explicit commit event. A failed assertion here leaves only this helper, and the test goes
    // on.
    static void Choose(int abscissa, int ordinate) {
        ASSERT_GE(ui::SetCtrlVal(cvpanelhandle, CVPANEL_DOPING_ABSCISSA, abscissa), 0);
        ASSERT_GE(ui::SetCtrlVal(cvpanelhandle, CVPANEL_DOPING_ORDINATE, ordinate), 0);
        RedrawNWplot(cvpanelhandle, CVPANEL_DOPING_ABSCISSA, ui::EVENT_COMMIT, nullptr, 0, 0);
    }
    static std::vector<const ui::PlotInfo*> Drawn() { return Curves(cvpanelhandle, CVPANEL_DOPING); }
    // A shown measured C-V curve at the head of the measurement list.
    static void Measured(const std::vector<double>& W, const std::vector<double>& Napp) {
        eerstemeting.listindex = 0;
        eerstemeting.type = MEAS_CV;
        eerstemeting.show = 1;
        eerstemeting.npoints = static_cast<int>(W.size());
        // A new data object also drops the plot handles of an earlier measured curve.
        eerstemeting.cvmeasdata = std::make_unique<CVMeasData>();
        eerstemeting.cvmeasdata->W = W;
        eerstemeting.cvmeasdata->Napp = Napp;
    }
};

// In epsilon(x) mode the depletion edge lies at the junction minus W; at constant permittivity the
// position is W itself.
TEST_F(NWPlot, PositionShowsOnlyRecordsOfThePermittivityProfile) {
    // The numbers put the junction at 1.0: 1.0 - 0.1 = 0.9 and 1.0 - 0.2 = 0.8. Since x differs
    // from W, the checks can tell which of the two was plotted.
    SimulationRecord& profile = Analysed({0.1, 0.2}, {0.9, 0.8}, {1e16, 2e16}, 1, 0xFF0000);
    SimulationRecord& constant = Analysed({0.3, 0.4}, {0.3, 0.4}, {-1e16, 3e16}, 0, 0x0000FF);
    Measured({0.15, 0.25, 0.35}, {-4e15, 5e15, 6e15});
    Choose(1, 0);
    auto drawn = Drawn();
    ASSERT_EQ(3u, drawn.size());
    EXPECT_EQ("depletion width W (\xB5m)", AxisName(cvpanelhandle, CVPANEL_DOPING, ui::XAXIS));
    EXPECT_EQ("Napp /cm3", AxisName(cvpanelhandle, CVPANEL_DOPING, ui::YAXIS));
    // Curves are expected in drawing order: the records as appended, then the measurement.
    EXPECT_EQ(profile.cvW, drawn[0]->x);
    EXPECT_EQ(0xFF0000, drawn[0]->color);
    EXPECT_EQ(ui::FAT_LINE, drawn[0]->plotStyle);
    EXPECT_EQ(constant.cvN, drawn[1]->y);
    EXPECT_EQ(0x0000FF, drawn[1]->color);
    // The measured curve: black empty squares, unconnected.
    EXPECT_EQ(ui::SCATTER, drawn[2]->plotStyle);
    EXPECT_EQ(ui::POINT_EMPTY_SQUARE, drawn[2]->pointStyle);
    EXPECT_EQ(0x000000, drawn[2]->color);
    EXPECT_EQ(3u, drawn[2]->x.size());
    EXPECT_EQ(drawn[2]->handle, eerstemeting.cvmeasdata->plothandle[3]);

    // Of the three curves only the profile record may remain. The other two had handles from the
    // first drawing, which must be reset because their plots are gone.
    Choose(0, 0);
    drawn = Drawn();
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ("absolute position x (\xB5m)", AxisName(cvpanelhandle, CVPANEL_DOPING, ui::XAXIS));
    EXPECT_EQ(profile.cvx, drawn[0]->x);
    EXPECT_EQ(drawn[0]->handle, profile.cvNplothandle);
    EXPECT_EQ(ui::NO_PLOT, constant.cvNplothandle);
    EXPECT_EQ(ui::NO_PLOT, eerstemeting.cvmeasdata->plothandle[3]);
}

TEST_F(NWPlot, MagnitudesZerosAndRepeatedRedraws) {
    Analysed({0.3, 0.4}, {0.3, 0.4}, {-1e16, 3e16}, 0, 0x0000FF);
    // A sweep with no more points than one fit window leaves zeros: drawn at the origin.
    Analysed({0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, 0, 0x00FF00);
    Measured({0.15}, {-4e15});
    Choose(1, 1);
    // The second, identical redraw must replace the curves: three are expected, not six.
    Choose(1, 1);
    const auto drawn = Drawn();
    ASSERT_EQ(3u, drawn.size());
    EXPECT_EQ("|Napp| /cm3", AxisName(cvpanelhandle, CVPANEL_DOPING, ui::YAXIS));
    // Only the sign goes: -1e16 becomes 1e16, while 3e16 stays as it is.
    EXPECT_EQ((std::vector<double>{1e16, 3e16}), drawn[0]->y);
    EXPECT_EQ((std::vector<double>{0.0, 0.0}), drawn[1]->x);
    EXPECT_EQ((std::vector<double>{0.0, 0.0}), drawn[1]->y);
    EXPECT_EQ((std::vector<double>{4e15}), drawn[2]->y);
}

TEST_F(NWPlot, RecordsWithoutResultsAreNotDrawnAndOtherEventsChangeNothing) {
    SimulationRecord& none = Append(REQUEST_IV);
    // The made-up handles 77 and 78 show that a redraw resets the handle even of a record it
    // skips, whether that has no C-V request or no finished points.
    none.cvNplothandle = 77;
    SimulationRecord& noPoints = Analysed({}, {}, {}, 0, 0);
    noPoints.cvNplothandle = 78;
    SimulationRecord& cut = Analysed({0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, {1e16, 2e16, 3e16}, 0, 0);
    cut.requests[REQUEST_CV].ndone = 2;  // a sweep cut short: its computed points only
    Choose(1, 0);
    auto drawn = Drawn();
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(2u, drawn[0]->x.size());
    EXPECT_EQ(ui::NO_PLOT, none.cvNplothandle);
    EXPECT_EQ(ui::NO_PLOT, noPoints.cvNplothandle);
    const int handle = cut.cvNplothandle;
    // The ordinate now asks for magnitudes, so a redraw made by mistake would show up as a changed
    // axis name.
    ui::SetCtrlVal(cvpanelhandle, CVPANEL_DOPING_ORDINATE, 1);
    // The first call has the right panel but not a commit event, the second a commit event but
    // another panel; neither may redraw.
    RedrawNWplot(cvpanelhandle, CVPANEL_DOPING_ORDINATE, ui::EVENT_VAL_CHANGED, nullptr, 0, 0);
    RedrawNWplot(ivpanelhandle, CVPANEL_DOPING_ORDINATE, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(handle, cut.cvNplothandle);
    EXPECT_EQ("Napp /cm3", AxisName(cvpanelhandle, CVPANEL_DOPING, ui::YAXIS));
    EXPECT_EQ(1u, Drawn().size());
}

}  // namespace
