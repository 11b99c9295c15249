// The more numerical settings panel (schemes 11 and 13) and the u and v popup at the desktop:
// each window fits the screen without scrolling, every control lies inside it and every label,
// check box and button shows its text whole. Screenshots go to the build's screenshots folder.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <string>

#include "app/more_numerical_panel.h"
#include "app/panel_loading.h"
#include "model/directories.h"
#include "model/ids_an_ap_panel.h"
#include "model/ids_morenumericalpanel.h"
#include "model/panels.h"
#include "qt_fixture.h"
#include "ui/files.h"

namespace {

// A panel is brought into the state to be tested by setting a control and calling its handler; one
// shared check then displays it, saves its picture, measures the window and its contents and hides
// it again. The check works on the live widgets, so the panel has to be displayed and the events
// processed before anything is measured. A fatal failure leaves only the check, so the remaining
// panels are still looked at.
void ExpectWholeInside(ui::qt::QtBackend& qt, int panel, const std::string& shot) {
    SCOPED_TRACE(shot);
    ASSERT_EQ(ui::DisplayPanel(panel), ui::UI_OK);
    QWidget* window = qt.panelWidget(panel);
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    const std::filesystem::path shots = std::filesystem::path(VELDO_TEST_BIN_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(shots);
    ASSERT_EQ(ui::SavePanelImage(panel, (shots / (shot + ".png")).string(), ui::IMAGE_PNG), ui::UI_OK);
    // Only an X server has a real screen to grab. The window must be exposed first, for at most 10
    // seconds, or the grab could show what lay there before.
    if (QGuiApplication::platformName() == "xcb") {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000));
        const QPixmap shown = window->screen()->grabWindow(window->winId());
        EXPECT_TRUE(shown.save(QString::fromStdString((shots / (shot + "-x11.png")).string())));
    }

    // The available area leaves out what the desktop reserves, such as task bars, so it can be
    // smaller than the screen.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(window->width(), avail.width());
    EXPECT_LE(window->height(), avail.height());
    // A panel without a scroll area passes; where there is one, a maximum of 0 in both directions
    // means the contents fit the view.
    if (auto* scroll = window->findChild<QScrollArea*>()) {
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    }
    const QRect inside = window->rect();
    for (int control : ui::PanelControls(panel)) {
        QWidget* w = qt.controlWidget(panel, control);
        // Controls that are hidden in the present state are skipped, since their place does not
        // matter to the user.
        if (w == nullptr || !w->isVisible()) continue;
        EXPECT_TRUE(inside.contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size()))) << "control " << control;
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // The advance measures a single line, so wrapped and multi-line labels would be judged too
        // wide.
        if (!label->isVisible() || label->wordWrap() || label->text().contains('\n')) continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString();
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        // A check box with a text of 100 pixels must be at least 124 wide, a push button with the
        // same text only 100.
        const int box = qobject_cast<QCheckBox*>(button) ? 24 : 0;  // room of the check mark
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + box, button->width())
            << button->text().toStdString();
    }
    ui::HidePanel(panel);
}

// Both panels are loaded once and share the check above; the first is looked at once for each
// scheme.
TEST(QtNumericalPanels, MorePanelAndUVPopupShowWholeInsideTheirWindows) {
    ui::ResetModel();
    ui::qt::QtBackend& qt = qttest::InstallQt();
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(ui::GetProjectDir());
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());

    const int m = morenumericalpanelhandle;
    for (int scheme : {11, 13}) {
        ui::SetCtrlVal(m, MORENUMERICALPANEL_COUPLING_SCHEME, scheme);
        // The handler is called directly with a commit event, so that the panel is arranged for
        // the scheme just set. The pictures are named after it, as in more-numerical-11, so the
        // second does not overwrite the first.
        GummelCouplingScheme(m, MORENUMERICALPANEL_COUPLING_SCHEME, ui::EVENT_COMMIT, nullptr, 0, 0);
        ExpectWholeInside(qt, m, "more-numerical-" + std::to_string(scheme));
    }
    const int u = an_ap_panelhandle;
    ui::SetCtrlVal(u, AN_AP_PANEL_CHOICE, 0);
    // As with the schemes, the choice is set first, because the handler is to act on the new
    // value.
    SelectEquation_an_and_ap(u, AN_AP_PANEL_CHOICE, ui::EVENT_COMMIT, nullptr, 0, 0);
    ExpectWholeInside(qt, u, "uv-choice");

    qttest::InstallHeadless();
    ui::ResetModel();
}

}  // namespace
