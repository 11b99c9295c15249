// The recorded panel sizes at the desktop: a file written on a 1920x1200 screen, read at the start
// on the screen the tests run on (1920x1080 offscreen, 1280x800 at its own X server): every listed
// window opens at its recorded size, shrunk where it does not fit, within the screen, its texts at
// the scaled sizes.
#include <QFont>
#include <QFontInfo>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/panel_loading.h"
#include "app/panel_sizes.h"
#include "model/directories.h"
#include "model/panels.h"
#include "qt_fixture.h"
#include "ui/files.h"
#include "ui/headless.h"

namespace {

class ScreenBackend : public ui::HeadlessBackend {
public:
    ScreenBackend(int width, int height) : width_(width), height_(height) {}
    int screenSize(int& width, int& height) override {
        width = width_;
        height = height_;
        return ui::UI_OK;
    }

private:
    int width_, height_;
};

TEST(QtPanelSizes, WrittenOnALargerScreenEveryWindowOpensWithinThisOne) {
    qttest::TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(VELDO_TEST_BIN_DIR) / PANEL_RESOURCE_FILE,
                               dir.file(PANEL_RESOURCE_FILE));
    SetVELDODirectories(dir.file(""));

    // Recorded on a 1920x1200 screen: the I-V and energy-band panels large and placed, the others
    // of various sizes and places.
    ui::ResetModel();
    ui::InstallBackend(std::make_unique<ScreenBackend>(1920, 1200));
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());
    int i = 0;
    for (const PanelSizeCode& row : PanelSizeCodes()) {
        const int panel = *row.handle;
        const bool large = panel == ivpanelhandle || panel == ebpanelhandle;
        ui::SetPanelAttribute(panel, ui::PATTR_WIDTH, large ? 1500 : 500 + 20 * i);
        ui::SetPanelAttribute(panel, ui::PATTR_HEIGHT, large ? 1100 : 400 + 12 * i);
        ui::SetPanelAttribute(panel, ui::PATTR_LEFT, large ? 200 : 30 + 5 * i);
        ui::SetPanelAttribute(panel, ui::PATTR_TOP, large ? 50 : 40 + 3 * i);
        ++i;
    }
    ASSERT_EQ(GetPanelDimension(infopanelhandle, 4, ui::EVENT_COMMIT, nullptr, 0, 0), 0);
    std::vector<PanelSizeLine> recorded;
    {
        std::ifstream in(dir.file(PANEL_SIZE_FILE));
        std::string line;
        for (int k = 0; std::getline(in, line); ++k) {
            if (k < 8) continue;
            PanelSizeLine v;
            ASSERT_TRUE(ParsePanelSizeLine(line, v)) << line;
            recorded.push_back(v);
        }
    }
    ASSERT_EQ(recorded.size(), PanelSizeCodes().size());

    // The next start, at the desktop.
    ui::ResetModel();
    ui::qt::QtBackend& qt = qttest::InstallQt();
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->geometry();
    const std::filesystem::path shots = std::filesystem::path(VELDO_TEST_BIN_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(shots);
    const std::string size = std::to_string(area.width()) + "x" + std::to_string(area.height());

    for (size_t k = 0; k < PanelSizeCodes().size(); ++k) {
        const int panel = *PanelSizeCodes()[k].handle;
        SCOPED_TRACE(PanelSizeCodes()[k].code);
        const PanelPlacement place = PlaceRecordedPanel(recorded[k], area.width(), area.height());
        ASSERT_EQ(ui::DisplayPanel(panel), ui::UI_OK);
        QWidget* window = qt.panelWidget(panel);
        ASSERT_NE(window, nullptr);
        if (QGuiApplication::platformName() == "xcb") {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000));
        }
        // Its recorded (or shrunk) size, not the size its contents would ask for, within the screen.
        EXPECT_EQ(window->width(), std::min(place.width, screen->availableGeometry().width()));
        EXPECT_EQ(window->height(), std::min(place.height, screen->availableGeometry().height()));
        EXPECT_GE(window->x(), area.left());
        EXPECT_GE(window->y(), area.top());
        EXPECT_LE(window->x() + window->width(), area.right() + 1);
        EXPECT_LE(window->y() + window->height(), area.bottom() + 1);
        // The command buttons' labels at the large size times the panel's factor (the largest of
        // them: a few particular ones are smaller).
        int largest = 0;
        for (int control : ui::PanelControls(panel)) {
            if (ui::GetControlKind(panel, control) != ui::ControlKind::Command) continue;
            int pixels = 0;
            ASSERT_EQ(ui::GetCtrlAttributeInt(panel, control, ui::ATTR_LABEL_POINT_SIZE, pixels), ui::UI_OK);
            largest = std::max(largest, pixels);
        }
        if (largest > 0) {
            EXPECT_EQ(largest, static_cast<int>(std::floor(17 * place.scale + 1e-9)));
        }
        if (panel == ivpanelhandle || panel == ebpanelhandle) {
            // Too high for a 1080 or 800 pixel screen: shrunk, the texts with it.
            EXPECT_LT(place.scale, 1.0);
            const std::string name = std::string(panel == ivpanelhandle ? "iv" : "energy-bands") + "-sizes-" + size;
            ASSERT_EQ(ui::SavePanelImage(panel, (shots / (name + ".png")).string(), ui::IMAGE_PNG), ui::UI_OK);
            if (QGuiApplication::platformName() == "xcb") {
                const QPixmap shown = window->screen()->grabWindow(window->winId());
                EXPECT_TRUE(shown.save(QString::fromStdString((shots / (name + "-x11.png")).string())));
            }
        }
        ui::HidePanel(panel);
    }

    qttest::InstallHeadless();
    ui::ResetModel();
    SetVELDODirectories(VELDO_TEST_BIN_DIR);
}

// The label shown for a field.
QLabel* LabelOf(QWidget* window, QWidget* field) {
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == field) return label;
    return nullptr;
}

// The desktop draws the texts at the sizes the text pass gave, as pixel sizes of the dialog font: a
// button's label at 17 pixels, a number field and its label at 15 (a few particular controls
// smaller).
TEST(QtPanelSizes, ControlsDrawTheirTextsAtThePixelSizesGiven) {
    ui::ResetModel();
    ui::qt::QtBackend& qt = qttest::InstallQt();
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    SetVELDODirectories(ui::GetProjectDir());
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());
    int largeButtons = 0, normalFields = 0;
    for (int panel : {numericalpanelhandle, actiepanelhandle}) {
        ASSERT_EQ(ui::DisplayPanel(panel), ui::UI_OK);
        QWidget* window = qt.panelWidget(panel);
        ASSERT_NE(window, nullptr);
        for (int control : ui::PanelControls(panel)) {
            SCOPED_TRACE("panel " + std::to_string(panel) + " control " + std::to_string(control));
            QWidget* w = qt.controlWidget(panel, control);
            const ui::ControlKind kind = ui::GetControlKind(panel, control);
            if (w == nullptr || (kind != ui::ControlKind::Command && kind != ui::ControlKind::Numeric)) continue;
            int label = 0, text = 0;
            ASSERT_EQ(ui::GetCtrlAttributeInt(panel, control, ui::ATTR_LABEL_POINT_SIZE, label), ui::UI_OK);
            ASSERT_EQ(ui::GetCtrlAttributeInt(panel, control, ui::ATTR_TEXT_POINT_SIZE, text), ui::UI_OK);
            if (kind == ui::ControlKind::Command) {
                EXPECT_EQ(QFontInfo(w->font()).pixelSize(), label);
                largeButtons += label == 17;
            } else {
                EXPECT_EQ(QFontInfo(w->font()).pixelSize(), text);
                QLabel* shown = LabelOf(window, w);
                ASSERT_NE(shown, nullptr);
                EXPECT_EQ(QFontInfo(shown->font()).pixelSize(), label);
                normalFields += label == 15 && text == 15;
            }
        }
        ui::HidePanel(panel);
    }
    EXPECT_GT(largeButtons, 0);
    EXPECT_GT(normalFields, 0);

    qttest::InstallHeadless();
    ui::ResetModel();
    SetVELDODirectories(VELDO_TEST_BIN_DIR);
}

}  // namespace
