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
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/panel_loading.h"
#include "app/panel_sizes.h"
#include "batch/batch_layout.h"
#include "fitting/curve_fitter_panel.h"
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

// The label shown for a field.
QLabel* LabelOf(QWidget* window, QWidget* field) {
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == field) return label;
    return nullptr;
}

// The base pixel sizes of a control's label and text by its kind (0: the kind's own font is kept),
// and the sizes the texts take on a shrunk panel: the largest whole pixel size not above base x
// factor, as worked out by hand for the factors of the screens the tests run on.
struct KindSizes {
    ui::ControlKind kind;
    int label, text;
};
constexpr KindSizes kKindSizes[] = {
    {ui::ControlKind::Numeric, 15, 15}, {ui::ControlKind::String, 0, 15},  {ui::ControlKind::TextMessage, 0, 15},
    {ui::ControlKind::TextBox, 15, 15}, {ui::ControlKind::Command, 17, 0}, {ui::ControlKind::Toggle, 15, 15},
    {ui::ControlKind::Ring, 15, 15},    {ui::ControlKind::ListBox, 15, 13}, {ui::ControlKind::Tree, 15, 13},
};
struct ScaledRow {
    double factor;
    int large, normal, small, particular;  // 17, 15, 13 and 14 pixels at this factor
};
constexpr ScaledRow kScaled[] = {{1.0, 17, 15, 13, 14}, {0.8, 13, 12, 10, 11}, {0.64, 10, 9, 8, 8}};

int ScaledByHand(const ScaledRow& row, int base) {
    switch (base) {
        case 17: return row.large;
        case 15: return row.normal;
        case 13: return row.small;
        case 14: return row.particular;
        default: return 0;
    }
}

// Controls of a panel with a size of their own: label or text, base size.
struct OwnSize {
    int* panel;
    bool label;
    int base;
    std::vector<int> controls;
};
std::vector<OwnSize> OwnSizes() {
    std::vector<OwnSize> rows = {
        {&ivpanelhandle, true, 13, {35, 23, 16}},
        {&ebpanelhandle, true, 13, {35, 20, 34, 7}},
        {&actiepanelhandle, true, 14, {47, 46, 51, 50, 76, 78, 75, 77, 8}},
        {&actiepanelhandle, false, 17, {82, 87, 83, 85, 73, 80}},
        {&actiepanelhandle, true, 13, {66, 120, 119}},
        {&actiepanelhandle, false, 13, {21}},
        {&cvpanelhandle, true, 13, {19, 18, 20, 7, 6}},
        {&cfpanelhandle, true, 13, {27, 26, 8, 25}},
        {&qepanelhandle, true, 13, {4}},
        {&acpanelhandle, true, 13, {6, 29, 27}},
        {&generationpanelhandle, true, 13, {11, 5}},
        {&recresultpanelhandle, true, 13, {18}},
        {&scriptplotpanelhandle, true, 13, {9}},
        {&curvefitplotpanelhandle, true, 13, {5}},
        {&ASpanelhandle, true, 13, {31}},
        {&NWanalysispanelhandle, true, 13, {66}},
        {&layerdefpanelhandle, true, 15, {123, 124, 122, 35}},
        {&multileveldefpanelhandle, false, 17, {22}},
    };
    OwnSize batch{&batchpanelhandle, true, 14, {}};
    for (const auto& row : batchControls) {
        batch.controls.push_back(row[BATCHCOL_BUTTON]);
        batch.controls.push_back(row[BATCHCOL_DESCRIPTION]);
    }
    rows.push_back(batch);
    // The curve-fitting panel's measurement rows: first, second and seventh column.
    OwnSize measurements{&curvefittingpanelhandle, true, 14, {}};
    for (const auto& row : CurveFitMeasurementControls)
        for (int column : {0, 1, 6}) measurements.controls.push_back(row[static_cast<std::size_t>(column)]);
    rows.push_back(measurements);
    return rows;
}

// The pixel size a control's label (or text) is drawn at, -1 when the desktop does not draw it
// with a font of its own: a button or a check box shows its label in the widget itself, the other
// kinds in a label beside the field.
int DrawnPixelSize(QWidget* window, QWidget* w, ui::ControlKind kind, bool label) {
    const QLabel* beside = LabelOf(window, w);
    const bool ownLabel = kind == ui::ControlKind::Command || kind == ui::ControlKind::Toggle;
    if (label) {
        if (beside != nullptr) return QFontInfo(beside->font()).pixelSize();
        return ownLabel ? QFontInfo(w->font()).pixelSize() : -1;
    }
    if (ownLabel && beside == nullptr) return -1;  // the widget shows the label
    return QFontInfo(w->font()).pixelSize();
}

// Every control of a shown panel draws its texts at the sizes the text pass gave for the panel's
// factor `scale`; where the factor is one of the worked rows, at that row's sizes. Returns the
// number of texts checked.
int CheckDrawnTextSizes(ui::qt::QtBackend& qt, int panel, double scale) {
    QWidget* window = qt.panelWidget(panel);
    const ScaledRow* row = nullptr;
    for (const ScaledRow& r : kScaled)
        if (std::fabs(r.factor - scale) < 1e-12) row = &r;
    std::map<std::pair<int, bool>, int> own;
    for (const OwnSize& o : OwnSizes())
        if (*o.panel == panel)
            for (int c : o.controls) own[{c, o.label}] = o.base;
    int checked = 0;
    for (int control : ui::PanelControls(panel)) {
        QWidget* w = qt.controlWidget(panel, control);
        const ui::ControlKind kind = ui::GetControlKind(panel, control);
        const KindSizes* sizes = nullptr;
        for (const KindSizes& k : kKindSizes)
            if (k.kind == kind) sizes = &k;
        if (w == nullptr || sizes == nullptr) continue;
        for (const bool label : {true, false}) {
            SCOPED_TRACE("control " + std::to_string(control) + (label ? " label" : " text"));
            const auto found = own.find({control, label});
            const int base = found != own.end() ? found->second : label ? sizes->label : sizes->text;
            if (base == 0) continue;
            const int drawn = DrawnPixelSize(window, w, kind, label);
            if (drawn < 0) continue;
            int given = 0;
            EXPECT_EQ(ui::GetCtrlAttributeInt(panel, control,
                                              label ? ui::ATTR_LABEL_POINT_SIZE : ui::ATTR_TEXT_POINT_SIZE, given),
                      ui::UI_OK);
            EXPECT_EQ(drawn, given);
            EXPECT_EQ(given, static_cast<int>(std::floor(base * scale + 1e-9)));
            if (row != nullptr) {
                EXPECT_EQ(drawn, ScaledByHand(*row, base));
            }
            ++checked;
        }
    }
    return checked;
}

TEST(QtPanelSizes, WrittenOnALargerScreenEveryWindowOpensWithinThisOne) {
    qttest::TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(VELDO_TEST_BIN_DIR) / PANEL_RESOURCE_FILE,
                               dir.file(PANEL_RESOURCE_FILE));
    SetVELDODirectories(dir.file(""));

    // Recorded on a 1920x1200 screen: the I-V and action panels at 1600x1000 with margins of 160
    // and 100 (factor 0.8 on a 1280x800 screen), the energy-band panel at 2000x1100 and the batch
    // panel at 1000x1250 (factor 0.64 there, and shrunk on a 1080 pixel high screen too), a panel
    // at 1500x1100, the others of various sizes and places.
    struct Recorded {
        int* panel;
        int width, height, left, top;
    };
    const Recorded large[] = {{&ivpanelhandle, 1600, 1000, 160, 100},
                              {&actiepanelhandle, 1600, 1000, 160, 100},
                              {&ebpanelhandle, 2000, 1100, 0, 0},
                              {&batchpanelhandle, 1000, 1250, 0, 0},
                              {&qepanelhandle, 1500, 1100, 200, 50}};
    ui::ResetModel();
    ui::InstallBackend(std::make_unique<ScreenBackend>(1920, 1200));
    InitialisePanels();
    ASSERT_TRUE(AllPanelsLoaded());
    int i = 0;
    for (const PanelSizeCode& row : PanelSizeCodes()) {
        const int panel = *row.handle;
        const Recorded* big = nullptr;
        for (const Recorded& r : large)
            if (*r.panel == panel) big = &r;
        ui::SetPanelAttribute(panel, ui::PATTR_WIDTH, big != nullptr ? big->width : 500 + 20 * i);
        ui::SetPanelAttribute(panel, ui::PATTR_HEIGHT, big != nullptr ? big->height : 400 + 12 * i);
        ui::SetPanelAttribute(panel, ui::PATTR_LEFT, big != nullptr ? big->left : 30 + 5 * i);
        ui::SetPanelAttribute(panel, ui::PATTR_TOP, big != nullptr ? big->top : 40 + 3 * i);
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

    int checkedTexts = 0;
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
        // Its recorded (or shrunk) size, not the size its contents would ask for, within the screen
        // with room for a window manager's title bar (32 pixels) and borders (4).
        const QRect room = screen->availableGeometry().adjusted(4, 32, -4, -4);
        EXPECT_EQ(window->width(), std::min(place.width, room.width()));
        EXPECT_EQ(window->height(), std::min(place.height, room.height()));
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
        // Every text of the window drawn at its size for the panel's factor.
        checkedTexts += CheckDrawnTextSizes(qt, panel, place.scale);
        if (area.width() == 1280 && area.height() == 800) {
            // The factors worked out by hand for this screen.
            if (panel == ivpanelhandle || panel == actiepanelhandle) {
                EXPECT_DOUBLE_EQ(place.scale, 0.8);
            }
            if (panel == ebpanelhandle || panel == batchpanelhandle) {
                EXPECT_DOUBLE_EQ(place.scale, 0.64);
            }
            if (panel == ivpanelhandle) {
                // 1600x1000 with equal margins: 1280x800, less the room a window manager's title
                // bar (32 pixels) and borders (4) take.
                EXPECT_EQ(window->width(), 1280 - 8);
                EXPECT_EQ(window->height(), 800 - 36);
                EXPECT_EQ(window->x(), 4);
                EXPECT_EQ(window->y(), 32);
            }
        }
        if (panel == ebpanelhandle || panel == batchpanelhandle || panel == qepanelhandle) {
            // Too large for a 1080 or 800 pixel screen: shrunk, the texts with it.
            EXPECT_LT(place.scale, 1.0);
        }
        if (panel == ivpanelhandle || panel == ebpanelhandle) {
            const std::string name = std::string(panel == ivpanelhandle ? "iv" : "energy-bands") + "-sizes-" + size;
            ASSERT_EQ(ui::SavePanelImage(panel, (shots / (name + ".png")).string(), ui::IMAGE_PNG), ui::UI_OK);
            if (QGuiApplication::platformName() == "xcb") {
                const QPixmap shown = window->screen()->grabWindow(window->winId());
                EXPECT_TRUE(shown.save(QString::fromStdString((shots / (name + "-x11.png")).string())));
            }
        }
        ui::HidePanel(panel);
    }
    EXPECT_GT(checkedTexts, 500);

    qttest::InstallHeadless();
    ui::ResetModel();
    SetVELDODirectories(VELDO_TEST_BIN_DIR);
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
