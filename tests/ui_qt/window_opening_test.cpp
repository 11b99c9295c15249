// A panel's window as it first opens: no widget of it shows as a window of its own while the
// contents are built, a window the model centres opens centred, and the model learns the place the
// window really has; a window taller than the screen opens with its top in view.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/panel_loading.h"
#include "app/startup.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/ids_actiepanel.h"
#include "model/panels.h"
#include "qt_fixture.h"
#include "ui/appearance.h"
#include "ui/files.h"

namespace {

// A panel with the kinds of controls the contents size before they lay them out: rows of buttons,
// fields with labels, and a graph with controls of its own in a strip under it.
const char* const kResource = R"json({"panels": [
 {"resource": 1, "name": "OPENING", "title": "Opening", "width": 500, "height": 300,
  "controls": [
   {"id": 2, "kind": "numeric", "label": "temperature", "value": 300},
   {"id": 3, "kind": "string", "label": "name", "value": "cell"},
   {"id": 4, "kind": "command", "label": "run"},
   {"id": 5, "kind": "command", "label": "stop"}
  ]},
 {"resource": 2, "name": "GRAPHS", "title": "Graphs", "width": 600, "height": 400,
  "controls": [
   {"id": 2, "kind": "graph", "label": "I-V", "width": 400, "row": 0, "column": 0},
   {"id": 3, "kind": "toggle", "label": "log", "row": 0, "column": 0},
   {"id": 4, "kind": "numeric", "label": "scale", "value": 1, "row": 0, "column": 0},
   {"id": 5, "kind": "command", "label": "show"},
   {"id": 6, "kind": "command", "label": "print"}
  ]}
]})json";

// Counts the widgets other than the panel windows that are shown as windows of their own.
class StrayWindows : public QObject {
public:
    StrayWindows() { QApplication::instance()->installEventFilter(this); }
    ~StrayWindows() override { QApplication::instance()->removeEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && !w->inherits("ui::qt::PanelWindow")) ++count_;
        }
        return false;
    }

private:
    int count_ = 0;
};

class QtWindowOpening : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ResetModel();
        const std::string res = dir_.write("gui.json", kResource);
        qt_ = &qttest::InstallQt();
        ui::LoadResourceFile(res);
        panels_ = {ui::LoadPanel(0, res, 1), ui::LoadPanel(0, res, 2)};
        ASSERT_GT(panels_[0], 0);
        ASSERT_GT(panels_[1], 0);
    }
    void TearDown() override {
        for (int p : panels_) ui::HidePanel(p);
        qttest::InstallHeadless();
        ui::ResetModel();
    }
    int intAttribute(int panel, int attr) {
        ui::Value v;
        ui::GetPanelAttribute(panel, attr, v);
        const int* i = std::get_if<int>(&v);
        return i != nullptr ? *i : -1;
    }

    qttest::TempDir dir_;
    ui::qt::QtBackend* qt_ = nullptr;
    std::vector<int> panels_;
};

// The contents are built (and built anew for the program's fonts) at the first showing: none of
// their widgets flashes up as a window of its own on the way.
TEST_F(QtWindowOpening, NoWidgetShowsAsAWindowOfItsOwn) {
    for (int panel : panels_) {
        SCOPED_TRACE("panel " + std::to_string(panel));
        // The fonts the program gives its controls, set before the first showing.
        for (int control : ui::PanelControls(panel)) {
            ui::SetCtrlAttribute(panel, control, ui::ATTR_TEXT_FONT, std::string(ui::DIALOG_FONT));
            ui::SetCtrlAttribute(panel, control, ui::ATTR_TEXT_POINT_SIZE, 15);
            ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_FONT, std::string(ui::DIALOG_FONT));
            ui::SetCtrlAttribute(panel, control, ui::ATTR_LABEL_POINT_SIZE, 17);
        }
        StrayWindows strays;
        ASSERT_EQ(ui::DisplayPanel(panel), ui::UI_OK);
        QApplication::processEvents();
        EXPECT_EQ(strays.count(), 0);
        EXPECT_TRUE(qt_->panelWidget(panel)->isVisible());
    }
}

// A window the model centres opens in the middle of the screen's area for windows, and the model
// then holds the place it really has (code that puts a window beside one of its controls reads it).
TEST_F(QtWindowOpening, ACentredWindowOpensCentredAndTheModelLearnsItsPlace) {
    // The window's own area: the screen's area for windows less a window manager's title bar
    // above and borders around.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry().adjusted(4, 32, -4, -4);
    for (int panel : panels_) {
        SCOPED_TRACE("panel " + std::to_string(panel));
        ui::SetPanelAttribute(panel, ui::PATTR_LEFT, ui::AUTO_CENTER);
        ui::SetPanelAttribute(panel, ui::PATTR_TOP, ui::AUTO_CENTER);
        ASSERT_EQ(ui::DisplayPanel(panel), ui::UI_OK);
        QApplication::processEvents();
        QWidget* window = qt_->panelWidget(panel);
        // As far on the left of the window as on its right, above as below (the window's place is
        // that of its frame).
        EXPECT_LE(std::abs(window->x() - avail.x() - (avail.right() + 1 - window->x() - window->width())), 1);
        EXPECT_LE(std::abs(window->y() - avail.y() - (avail.bottom() + 1 - window->y() - window->height())), 1);
        EXPECT_EQ(intAttribute(panel, ui::PATTR_LEFT), window->x());
        EXPECT_EQ(intAttribute(panel, ui::PATTR_TOP), window->y());
    }
}

// A place the model gives is the window's place, and stays the model's.
TEST_F(QtWindowOpening, AGivenPlaceIsKept) {
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const int panel = panels_[0];
    ui::SetPanelAttribute(panel, ui::PATTR_LEFT, avail.x() + 40);
    ui::SetPanelAttribute(panel, ui::PATTR_TOP, avail.y() + 30);
    // Within the screen, below the room a title bar takes.
    ASSERT_EQ(ui::DisplayPanel(panel), ui::UI_OK);
    QApplication::processEvents();
    EXPECT_EQ(qt_->panelWidget(panel)->pos(), QPoint(avail.x() + 40, avail.y() + 32));
    ui::HidePanel(panel);
    ui::SetPanelAttribute(panel, ui::PATTR_LEFT, avail.x() + 40);
    ui::SetPanelAttribute(panel, ui::PATTR_TOP, avail.y() + 60);
    ASSERT_EQ(ui::DisplayPanel(panel), ui::UI_OK);
    QApplication::processEvents();
    QWidget* window = qt_->panelWidget(panel);
    EXPECT_EQ(window->pos(), QPoint(avail.x() + 40, avail.y() + 60));
    EXPECT_EQ(intAttribute(panel, ui::PATTR_LEFT), avail.x() + 40);
    EXPECT_EQ(intAttribute(panel, ui::PATTR_TOP), avail.y() + 60);
}

}  // namespace

namespace {

// A panel whose contents are taller than the screen opens with its first rows in view: the action
// panel (a tall column of settings above the buttons that start a calculation) after the
// program's own start-up, at the tests' screen.
TEST(QtWindowOpeningTall, APanelTallerThanTheScreenOpensWithItsTopInView) {
    ui::ResetModel();
    ui::qt::QtBackend& qt = qttest::InstallQt();
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(ui::GetProjectDir());
    SetDefaultValues();
    Initialise();
    ASSERT_TRUE(AllPanelsLoaded());
    ASSERT_EQ(ui::DisplayPanel(actiepanelhandle), ui::UI_OK);
    QWidget* window = qt.panelWidget(actiepanelhandle);
    ASSERT_NE(window, nullptr);
    if (QGuiApplication::platformName() == "xcb") {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000));
    }
    QTest::qWait(300);  // whatever the window does once it is shown and active
    auto* area = window->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    // (Its sections now stand in columns with its buttons under them, and it may fit the screen.)
    EXPECT_EQ(bar->value(), 0);
    // The first row (the spectrum model's ring) within the visible part.
    QWidget* first = qt.controlWidget(actiepanelhandle, ACTIEPANEL_SPECTRUM_MODEL);
    ASSERT_NE(first, nullptr);
    const QPoint at = first->mapTo(area->viewport(), QPoint(0, 0));
    EXPECT_GE(at.y(), 0);
    EXPECT_LE(at.y() + first->height(), area->viewport()->height());
    ui::HidePanel(actiepanelhandle);
    Terminate();
    qttest::InstallHeadless();
    ui::ResetModel();
    SetVELDODirectories(VELDO_TEST_BIN_DIR);
}

}  // namespace
