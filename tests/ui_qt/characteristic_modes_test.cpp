// The I-V and QE panels at the desktop in their display modes: the curves in the colours of the
// colour table, and every shown label and the current-mode warning button inside the window.
// Images of each state go to the build's screenshots directory.
#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/panel_loading.h"
#include "characteristics/iv_modes_panel.h"
#include "characteristics/qe_modes_panel.h"
#include "control/requests.h"
#include "model/directories.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "qt_fixture.h"
#include "ui/files.h"

namespace {

// Every shown label and button of the window lies inside it.
void ExpectInside(QWidget* window) {
    // The window's area in its own coordinates, with the origin at its top left corner.
    const QRect all(QPoint(0, 0), window->size());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisible is false for every widget while the window is hidden, so the window must be
        // displayed first; otherwise the loop would check nothing.
        if (!w->isVisible() || (qobject_cast<QLabel*>(w) == nullptr && qobject_cast<QAbstractButton*>(w) == nullptr))
            continue;
        // A widget's own position is relative to its parent. Mapping it to the window makes labels
        // nested in containers comparable with the window's rectangle.
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(all.contains(at)) << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

TEST(QtCharacteristicModes, CurvesInTableColoursAndControlsInsideTheWindow) {
    ui::ResetModel();
    ui::qt::QtBackend& qt = qttest::InstallQt();
    // The next call takes its directory from GetProjectDir, so the override has to be in place
    // before it.
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(ui::GetProjectDir());
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());
    // The colour table is global. It is saved here and put back at the end, so the three test
    // colours do not reach later tests.
    const std::array<int, NUMBER_OF_PLOT_COLOURS> saved = kleur;
    kleur[1] = MakeColour(255, 0, 0);
    kleur[2] = MakeColour(0, 0, 255);
    kleur[3] = MakeColour(0, 255, 0);
    const std::filesystem::path shots = std::filesystem::path(VELDO_TEST_BIN_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(shots);

    // Three illuminated diodes, J = J0 (exp(V / Vt) - 1) - Jsc, and a QE curve on each record.
    for (int k = 0; k < 3; ++k) {
        // Clears whatever an earlier pass left, so that just the I-V and QE requests are enabled
        // when the record is appended.
        actie = {};
        actie[REQUEST_IV].enabled = 1;
        actie[REQUEST_QE].enabled = 1;
        SimulationRecord* r = AppendSimulationRecord(nullptr, nullptr);
        ASSERT_NE(nullptr, r);
        // Gives 20, 25 and 30 for the three records, which keeps the curves apart.
        const double jsc = 20.0 + 5.0 * k;
        for (int i = 0; i < 21; ++i) {
            // Runs from -0.2 to 0.8 in 21 steps. At v = 0 the exponential term vanishes and the
            // current is -jsc.
            const double v = -0.2 + 0.05 * i;
            r->iv_as.push_back(v);
            r->ivcurrent.push_back(1e-9 * std::expm1(v / 0.0259) - jsc);
        }
        // Has to equal the number of points pushed above, since the count is stored apart from the
        // vectors.
        r->requests[REQUEST_IV].ndone = 21;
        r->ivparameters.Jsc = jsc;
        r->ivparameters.Jscvalid = 1;
        r->ivparameters.Jscextrapolated = k == 2 ? 1 : 0;  // J/Jsc then shows the warning button
        for (int i = 0; i < 11; ++i) {
            const double lambda = 400.0 + 40.0 * i;
            r->qe_as.push_back(lambda);
            // Photon energy in eV from a wavelength in nm: 400 nm gives about 3.1 eV.
            r->hv_as.push_back(1239.84 / lambda);
            // A parabola with its top at 600 nm, at 90, 85 and 80 for the three records. At 400
            // and 800 nm it is 8 lower: 0.002 * 200 * 200 / 10.
            r->qe.push_back(90.0 - 5.0 * k - 0.002 * (lambda - 600.0) * (lambda - 600.0) / 10.0);
        }
        r->requests[REQUEST_QE].npoints = 11;
        // The QE colour is stored on the record, whereas no colour is set for the I-V curve; the
        // I-V checks below expect it to follow the table by record order, kleur[1] for the first.
        r->qecolour = kleur[k + 1];
    }

    struct IVState {
        const char* name;
        int mode, absolute;
    } ivStates[] = {{"J", 0, 0}, {"JoverJsc", 1, 0}, {"absJ", 0, 1}};
    for (const IVState& s : ivStates) {
        SCOPED_TRACE(s.name);
        ui::SetCtrlVal(ivpanelhandle, IVPANEL_CURRENT_MODE, s.mode);
        ui::SetCtrlVal(ivpanelhandle, IVPANEL_ABSOLUTE_J, s.absolute);
        // Called directly once both controls are set, so that both new values are in place when it
        // runs.
        SetCurrentMode(ivpanelhandle, IVPANEL_CURRENT_MODE, ui::EVENT_COMMIT, nullptr, 0, 0);
        ASSERT_EQ(ui::DisplayPanel(ivpanelhandle), ui::UI_OK);
        const std::vector<int> plots = ui::GetGraphPlots(ivpanelhandle, IVPANEL_GRAPH);
        ASSERT_EQ(3u, plots.size());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(kleur[k + 1], ui::GetPlotInfo(ivpanelhandle, IVPANEL_GRAPH, plots[k])->color);
        QWidget* window = qt.panelWidget(ivpanelhandle);
        ASSERT_NE(window, nullptr);
        int warning = 0;
        ui::GetCtrlAttributeInt(ivpanelhandle, IVPANEL_MODE_WARNING, ui::ATTR_VISIBLE, warning);
        // Only the J/Jsc state may show the button, and one extrapolated Jsc among the three
        // records is enough for it.
        EXPECT_EQ(s.mode == 1 ? 1 : 0, warning);
        ExpectInside(window);
        EXPECT_EQ(ui::SavePanelImage(ivpanelhandle, (shots / ("iv-mode-" + std::string(s.name) + ".png")).string(),
                                     ui::IMAGE_PNG),
                  ui::UI_OK);
        // Hidden only after the position check and the picture, both of which concern the
        // displayed window.
        ui::HidePanel(ivpanelhandle);
    }

    for (int mode : {0, 9}) {
        SCOPED_TRACE(mode);
        ui::SetCtrlVal(qepanelhandle, QEPANEL_QUANTITY, mode);
        // As with the I-V panel, the new mode is applied by calling the callback after the control
        // is set.
        ToggleQEmode(qepanelhandle, QEPANEL_QUANTITY, ui::EVENT_COMMIT, nullptr, 0, 0);
        ASSERT_EQ(ui::DisplayPanel(qepanelhandle), ui::UI_OK);
        const std::vector<int> plots = ui::GetGraphPlots(qepanelhandle, QEPANEL_GRAPH);
        ASSERT_EQ(3u, plots.size());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(kleur[k + 1], ui::GetPlotInfo(qepanelhandle, QEPANEL_GRAPH, plots[k])->color);
        QWidget* window = qt.panelWidget(qepanelhandle);
        ASSERT_NE(window, nullptr);
        ExpectInside(window);
        EXPECT_EQ(ui::SavePanelImage(qepanelhandle, (shots / ("qe-mode-" + std::to_string(mode) + ".png")).string(),
                                     ui::IMAGE_PNG),
                  ui::UI_OK);
        ui::HidePanel(qepanelhandle);
    }

    kleur = saved;
    // Cleared before the reset below releases the records, so that it is not left pointing at one
    // of them.
    pointer_naar_huidige = nullptr;
    pointer_naar_eerste.reset();
    actie = {};
    // The headless backend goes back in before the model is emptied, leaving later tests neither
    // the Qt backend nor these panels.
    qttest::InstallHeadless();
    ui::ResetModel();
}

}  // namespace
